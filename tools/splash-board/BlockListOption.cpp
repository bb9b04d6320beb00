#include "BlockListOption.h"

#include "WholeNumber.h"
#include "text/EscapedInput.h"

namespace splash::tool {

namespace {

std::uint32_t ParseBlock(const std::string& option, const std::string& element, const std::string& text) {
    const auto shown = [](const std::string& value) { return "\"" + text::Abbreviated(value) + "\""; };
    if (element.empty()) throw BlockListError(option, "an empty block number in " + shown(text));
    std::uint32_t block = 0;
    switch (ReadWholeNumber(element, block)) {
        case NumberFault::None:
            break;
        case NumberFault::NotANumber:
            throw BlockListError(option, shown(element) + " is not a block number");
        case NumberFault::TooLarge:
            throw BlockListError(option, shown(element) + " is past any block number (at most 4294967295)");
    }
    return block;
}

}  // namespace

std::vector<std::uint32_t> ParseBlockList(const std::string& option, const std::vector<std::string>& texts) {
    std::vector<std::uint32_t> blocks;
    for (const std::string& text : texts) {
        std::size_t start = 0;
        while (true) {
            const std::size_t comma = text.find(',', start);
            const std::string element = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            blocks.push_back(ParseBlock(option, element, text));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    return blocks;
}

}  // namespace splash::tool
