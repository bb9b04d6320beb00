#include "CreateOptionNames.h"

#include <array>
#include <utility>

#include "targets/board/FlashFaultKinds.h"

namespace splash::tool {

namespace {

// The flash's fault kinds come from their own table.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kOptionOfKey = {{
    {"flash.flash_type", "--flash-type"},
    {"flash.blocks", "--blocks"},
    {"flash.sectors_per_block", "--sectors-per-block"},
    {"flash.sector_bytes", "--sector-bytes"},
    {"flash.spare_bytes", "--spare-bytes"},
    {"nand_device", "--nand-device"},
    {"usbdisk", "--usbdisk"},
}};

std::string Ordinal(unsigned long n) {
    const unsigned long lastTwo = n % 100;
    const unsigned long last = n % 10;
    const char* suffix = "th";
    if (lastTwo < 11 || lastTwo > 13) {
        if (last == 1) suffix = "st";
        if (last == 2) suffix = "nd";
        if (last == 3) suffix = "rd";
    }
    return std::to_string(n) + suffix;
}

// "stores[1].name" -> the NAME of the 2nd --store.
std::optional<std::string> StoreOption(std::string_view key) {
    constexpr std::string_view kStores = "stores[";
    if (!key.starts_with(kStores)) return std::nullopt;
    const std::size_t close = key.find("].");
    if (close == std::string_view::npos || close == kStores.size()) return std::nullopt;
    unsigned long index = 0;
    for (const char c : key.substr(kStores.size(), close - kStores.size())) {
        if (c < '0' || c > '9') return std::nullopt;
        index = index * 10 + static_cast<unsigned long>(c - '0');
    }
    const std::string_view field = key.substr(close + 2);
    const char* part = field == "name" ? "NAME" : field == "device" ? "DEVICE" : nullptr;
    if (part == nullptr) return std::nullopt;
    return std::string("the ") + part + " of the " + Ordinal(index + 1) + " --store";
}

}  // namespace

std::optional<std::string> OptionForConfigKey(std::string_view key) {
    if (std::optional<std::string> store = StoreOption(key)) return store;
    for (const auto& [configKey, option] : kOptionOfKey) {
        if (key == configKey) return std::string(option);
    }
    // A fault list's entries ("faults.erase_fail[3]") are the list's option.
    constexpr std::string_view kFaults = "faults.";
    if (!key.starts_with(kFaults)) return std::nullopt;
    std::string_view list = key.substr(kFaults.size());
    list = list.substr(0, list.find('['));
    for (const board::FlashFaultKind& kind : board::kFlashFaultKinds) {
        if (list == kind.key) return std::string(kind.option);
    }
    return std::nullopt;
}

std::string InTermsOfOptions(std::string_view reason) {
    if (!reason.starts_with('"')) return std::string(reason);
    const std::size_t close = reason.find('"', 1);
    if (close == std::string_view::npos) return std::string(reason);
    const std::optional<std::string> option = OptionForConfigKey(reason.substr(1, close - 1));
    if (!option) return std::string(reason);
    std::string_view rest = reason.substr(close + 1);
    if (rest.starts_with(' ')) rest.remove_prefix(1);
    // "must ..." and "is ..." read on from the option's name; anything else follows a colon.
    const bool readsOn = rest.starts_with("must ") || rest.starts_with("is ");
    return *option + (readsOn ? " " : ": ") + std::string(rest);
}

}  // namespace splash::tool
