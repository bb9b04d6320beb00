#include "HelpFormatter.h"

#include <sstream>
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

WrappingFormatter::WrappingFormatter() { column_width(30); }

std::size_t WrappingFormatter::RightColumnWidth() const {
    return kHelpColumns - get_column_width();
}

std::string WrappingFormatter::make_description(const CLI::App* app) const {
    return WrapText(CLI::Formatter::make_description(app), kHelpColumns);
}

std::string WrappingFormatter::make_footer(const CLI::App* app) const {
    return WrapText(CLI::Formatter::make_footer(app), kHelpColumns);
}

std::string WrappingFormatter::make_subcommand(const CLI::App* sub) const {
    std::stringstream out;
    CLI::detail::format_help(out, sub->get_display_name(true),
                             WrapText(sub->get_description(), RightColumnWidth()), get_column_width());
    return out.str();
}

std::string WrappingFormatter::make_option_desc(const CLI::Option* opt) const {
    return WrapText(CLI::Formatter::make_option_desc(opt), RightColumnWidth());
}

}  // namespace splash::tool
