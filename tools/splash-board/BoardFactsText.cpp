#include "BoardFactsText.h"

#include <sstream>

#include "text/CountText.h"

namespace splash::tool {

std::string GeometryText(const board::FlashGeometry& g) {
    return text::CountText(g.blocks, "block", "blocks") + " of " +
           text::CountText(g.sectors_per_block, "sector", "sectors") + " of " + std::to_string(g.sector_bytes) +
           " + " + text::CountText(g.spare_bytes, "spare byte", "spare bytes") + ", flash type " + std::to_string(g.flash_type);
}

std::string BlockListText(const std::vector<std::uint32_t>& blocks) {
    if (blocks.empty()) return "none";
    std::string text;
    for (const std::uint32_t block : blocks) {
        if (!text.empty()) text += ", ";
        text += std::to_string(block);
    }
    return text;
}

std::string NumberWithHex(std::uint64_t value) {
    std::ostringstream text;
    text << value << " (0x" << std::hex << value << ")";
    return text.str();
}

}  // namespace splash::tool
