#include "HelpFormatter.h"

#include <string_view>

namespace splash::tool {

namespace {

void WrapParagraph(std::string_view paragraph, std::size_t width, std::string& out) {
    std::size_t lineLength = 0;
    std::size_t at = 0;
    while (at < paragraph.size()) {
        const std::size_t space = paragraph.find(' ', at);
        const std::size_t end = space == std::string_view::npos ? paragraph.size() : space;
        const std::string_view word = paragraph.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        if (lineLength > 0 && lineLength + 1 + word.size() > width) {
            out += '\n';
            lineLength = 0;
        } else if (lineLength > 0) {
            out += ' ';
            ++lineLength;
        }
        out += word;
        lineLength += word.size();
    }
}

}  // namespace

std::string WrapText(const std::string& text, std::size_t width) {
    std::string out;
    std::size_t at = 0;
    while (true) {
        const std::size_t newline = text.find('\n', at);
        const std::size_t end = newline == std::string::npos ? text.size() : newline;
        WrapParagraph(std::string_view(text).substr(at, end - at), width, out);
        if (newline == std::string::npos) break;
        out += '\n';
        at = newline + 1;
    }
    return out;
}

}  // namespace splash::tool
