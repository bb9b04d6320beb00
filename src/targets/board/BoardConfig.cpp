#include "targets/board/BoardConfig.h"

#include <utf8.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "os/HostFile.h"
#include "targets/board/AtomicFile.h"
#include "targets/board/BoardLocation.h"
#include "targets/board/CaseFold.h"
#include "targets/board/FlashFaultKinds.h"
#include "text/EscapedInput.h"

namespace splash::board {

namespace {

using Json = nlohmann::ordered_json;

// No board needs more, and the limit keeps a mistyped size from filling a disk.
constexpr std::uint64_t kMaxImageBytes = std::uint64_t{1} << 40;
// What file systems allow for one name.
constexpr std::size_t kMaxFileNameUnits = 255;
// The STOREINFO record holds 8 and 32 UTF-16 units, terminator included.
constexpr std::size_t kMaxDeviceNameUnits = 7;
constexpr std::size_t kMaxStoreNameUnits = 31;

// The format needs 3 (the root, "stores", a store); the limit keeps hostile
// input from nesting deep enough to exhaust the stack of whatever walks it.
constexpr int kMaxNesting = 16;

// JSON text of a scalar; text that is not UTF-8 is shown, not thrown over.
std::string Dumped(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// A key path as it stands in a message: quoted, escaped, cut short.
std::string QuotedKey(const std::string& key) { return text::Abbreviated(Dumped(Json(key))); }

[[noreturn]] void Refuse(const std::string& key, const std::string& problem) {
    throw BoardError("board.json: " + QuotedKey(key) + " " + problem);
}

// The offending value as it was written, one level deep (an object or a list
// inside it shows as {...} or [...], so nothing recurses), cut short.
std::string Shown(const Json& value) {
    if (!value.is_structured()) return text::Abbreviated(Dumped(value));
    const auto inner = [](const Json& element) {
        if (!element.is_structured()) return Dumped(element);
        if (element.empty()) return std::string(element.is_object() ? "{}" : "[]");
        return std::string(element.is_object() ? "{...}" : "[...]");
    };
    std::string text = value.is_object() ? "{" : "[";
    bool first = true;
    for (auto it = value.begin(); it != value.end() && text.size() <= text::kShownCharacters; ++it) {
        if (!first) text += ',';
        first = false;
        if (value.is_object()) text += Dumped(Json(it.key())) + ":";
        text += inner(*it);
    }
    text += value.is_object() ? "}" : "]";
    return text::Abbreviated(text);
}

// A board.json that is not JSON at all: damaged, most likely cut short or
// edited by hand. The board names it so, and LoadBoardConfig adds what mends it.
class DamagedConfig : public BoardError {
public:
    using BoardError::BoardError;
};

// Where the JSON reader gave up, and why: it reads the text again with a
// reader that builds nothing, so that the place is known for any fault (a
// number too large for a double included), and the words are the board's own.
class DamageFinder final : public nlohmann::json_sax<Json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& error) override {
        numberTooLarge = error.id == kNumberOverflow;
        // The position counts the bytes read: up to the one the reader stopped
        // at, or for a number it could not hold, up to the number's end.
        const std::size_t back = numberTooLarge ? token.size() : 1;
        stop = position < back ? 0 : position - back;
        return false;
    }

    static constexpr int kNumberOverflow = 406;
    std::size_t stop = 0;
    bool numberTooLarge = false;
};

// "not valid JSON at line 2, column 5 (unexpected "}")" for the text that did
// not parse; lines and columns count from 1, columns in characters.
std::string Damage(std::string_view text) {
    DamageFinder finder;
    Json::sax_parse(text, &finder);
    const std::size_t stop = std::min(finder.stop, text.size());
    const std::size_t lineStart = text.rfind('\n', stop == 0 ? 0 : stop - 1);
    const std::size_t from = lineStart == std::string_view::npos || stop == 0 ? 0 : lineStart + 1;
    std::size_t column = 1;
    for (std::size_t i = from; i < stop; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;  // not inside a UTF-8 character
    }
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + from, '\n'));
    std::string what;
    if (finder.numberTooLarge) {
        what = "a number too large to read";
    } else if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        what = "it holds nothing";
    } else if (stop >= text.size()) {
        what = "the text ends before the JSON does";
    } else if (text[stop] > ' ' && text[stop] < 0x7F) {
        what = "unexpected " + Dumped(Json(std::string(1, text[stop])));
    } else {
        what = "an unexpected character";
    }
    return "not valid JSON at line " + std::to_string(line) + ", column " + std::to_string(column) + " (" + what + ")";
}

std::string JoinKey(const std::string& parent, const std::string& key) {
    return parent.empty() ? key : parent + "." + key;
}

// Watches the parse as it goes: refuses nesting past kMaxNesting before the
// parser builds it, and a key given twice in one object, which the JSON
// library would otherwise let the last one win.
class ParseGuard {
public:
    bool operator()(int depth, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start:
                if (depth >= kMaxNesting) {
                    throw BoardError("board.json: nested deeper than " + std::to_string(kMaxNesting) +
                                     " levels (a board needs 3)");
                }
                open_.push_back({event == Json::parse_event_t::array_start, ChildPath(), {}, {}, 0});
                break;
            case Json::parse_event_t::key: {
                Level& object = open_.back();
                object.key = parsed.get<std::string>();
                if (!object.keys.insert(object.key).second) Refuse(JoinKey(object.path, object.key), "is given twice");
                break;
            }
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
                open_.pop_back();
                ElementDone();
                break;
            case Json::parse_event_t::value:
                ElementDone();
                break;
        }
        return true;
    }

private:
    struct Level {
        bool array;
        std::string path;            // e.g. "stores[1]"
        std::set<std::string> keys;  // an object's keys so far
        std::string key;             // the key whose value comes next
        std::size_t index;           // a list's next element
    };

    std::string ChildPath() const {
        if (open_.empty()) return {};
        const Level& parent = open_.back();
        return parent.array ? parent.path + "[" + std::to_string(parent.index) + "]" : JoinKey(parent.path, parent.key);
    }
    void ElementDone() {
        if (!open_.empty() && open_.back().array) ++open_.back().index;
    }

    std::vector<Level> open_;
};

void RequireObject(const Json& value, const std::string& key) {
    if (!value.is_object()) Refuse(key, "must be an object, not " + Shown(value));
}

// Refuses any key of `object` outside `known`.
void RefuseUnknownKeys(const Json& object, const std::string& parent,
                       std::initializer_list<const char*> known) {
    for (const auto& [key, value] : object.items()) {
        bool found = false;
        for (const char* name : known) found = found || key == name;
        if (!found) throw BoardError("board.json: unknown key " + QuotedKey(JoinKey(parent, key)));
    }
}

std::uint32_t ReadWord(const Json& value, const std::string& key) {
    if (!value.is_number_integer()) Refuse(key, "must be a whole number, not " + Shown(value));
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > std::numeric_limits<std::uint32_t>::max()) {
            Refuse(key, "must be at most 4294967295, not " + Shown(value));
        }
        return static_cast<std::uint32_t>(number);
    }
    const auto number = value.get<std::int64_t>();
    if (number < 0) Refuse(key, "must not be negative, not " + Shown(value));
    return static_cast<std::uint32_t>(number);
}

bool ReadBool(const Json& value, const std::string& key) {
    if (!value.is_boolean()) Refuse(key, "must be true or false, not " + Shown(value));
    return value.get<bool>();
}

std::string ReadString(const Json& value, const std::string& key) {
    if (!value.is_string()) Refuse(key, "must be a string, not " + Shown(value));
    return value.get<std::string>();
}

std::vector<std::uint32_t> ReadNumberList(const Json& value, const std::string& key, std::string_view unit) {
    if (!value.is_array()) Refuse(key, "must be a list of " + std::string(unit) + " numbers, not " + Shown(value));
    std::vector<std::uint32_t> blocks;
    for (std::size_t i = 0; i < value.size(); ++i) {
        blocks.push_back(ReadWord(value[i], key + "[" + std::to_string(i) + "]"));
    }
    return blocks;
}

void ReadFlash(const Json& flash, FlashGeometry& geometry) {
    RequireObject(flash, "flash");
    RefuseUnknownKeys(flash, "flash",
                      {"flash_type", "blocks", "sectors_per_block", "sector_bytes", "spare_bytes"});
    if (flash.contains("flash_type")) geometry.flash_type = ReadWord(flash["flash_type"], "flash.flash_type");
    if (flash.contains("blocks")) geometry.blocks = ReadWord(flash["blocks"], "flash.blocks");
    if (flash.contains("sectors_per_block")) {
        geometry.sectors_per_block = ReadWord(flash["sectors_per_block"], "flash.sectors_per_block");
    }
    if (flash.contains("sector_bytes")) geometry.sector_bytes = ReadWord(flash["sector_bytes"], "flash.sector_bytes");
    if (flash.contains("spare_bytes")) geometry.spare_bytes = ReadWord(flash["spare_bytes"], "flash.spare_bytes");
}

std::vector<StoreConfig> ReadStores(const Json& stores) {
    if (!stores.is_array()) Refuse("stores", "must be a list of stores, not " + Shown(stores));
    std::vector<StoreConfig> result;
    for (std::size_t i = 0; i < stores.size(); ++i) {
        const std::string key = "stores[" + std::to_string(i) + "]";
        const Json& store = stores[i];
        RequireObject(store, key);
        RefuseUnknownKeys(store, key, {"name", "device"});
        if (!store.contains("name")) Refuse(key + ".name", "is missing");
        if (!store.contains("device")) Refuse(key + ".device", "is missing");
        result.push_back({ReadString(store["name"], key + ".name"),
                          ReadString(store["device"], key + ".device")});
    }
    return result;
}

std::string FaultKey(const FlashFaultKind& kind) { return "faults." + std::string(kind.key); }

void ReadFaults(const Json& faults, FaultConfig& result) {
    RequireObject(faults, "faults");
    for (const auto& item : faults.items()) {
        const std::string& key = item.key();
        const bool known = std::any_of(kFlashFaultKinds.begin(), kFlashFaultKinds.end(),
                                       [&key](const FlashFaultKind& kind) { return key == kind.key; });
        if (!known) throw BoardError("board.json: unknown key " + QuotedKey(JoinKey("faults", key)));
    }
    for (const FlashFaultKind& kind : kFlashFaultKinds) {
        const std::string key(kind.key);
        if (faults.contains(key)) result.*kind.list = ReadNumberList(faults[key], FaultKey(kind), UnitName(kind.unit));
    }
}

// Length in UTF-16 units, as the name will stand in a STOREINFO record.
std::size_t Utf16Units(const std::string& text) {
    std::size_t units = 0;
    for (auto it = text.begin(); it != text.end();) {
        units += utf8::next(it, text.end()) > 0xFFFF ? 2 : 1;
    }
    return units;
}

void CheckName(const std::string& name, const std::string& key, std::size_t minUnits,
               std::size_t maxUnits) {
    if (!utf8::is_valid(name.begin(), name.end())) Refuse(key, "must be valid UTF-8");
    if (name.find('\0') != std::string::npos) Refuse(key, "must not contain a NUL character");
    const std::size_t units = Utf16Units(name);
    if (units < minUnits || units > maxUnits) {
        Refuse(key, "must be " + std::to_string(minUnits) + " to " + std::to_string(maxUnits) +
                        " characters long, not " + Shown(Json(name)));
    }
}

// The image is a file of the board directory, named by itself: no path, and
// none of the names the board's own files and their temporaries take.
void CheckImageName(const std::string& image) {
    CheckName(image, "image", 1, kMaxFileNameUnits);
    if (image == "." || image == ".." || image.find_first_of("/\\") != std::string::npos) {
        Refuse("image", "must be a file name in the board directory, not " + Shown(Json(image)));
    }
    for (const std::string& own : {std::string(kConfigFileName), std::string(kRegistryFileName),
                                  std::string(BoardLock::kLockFileName), std::string(kConfigFileName) + ".tmp",
                                  std::string(kRegistryFileName) + ".tmp"}) {
        // Compared as the board's file system compares names on Windows.
        if (SameIgnoringCase(image, own)) {
            Refuse("image", "must not be one of the board's own files, not " + Shown(Json(image)));
        }
    }
}

void CheckGeometry(const FlashGeometry& flash) {
    const auto shown = [](std::uint64_t value) { return std::to_string(value); };
    if (flash.blocks == 0) Refuse("flash.blocks", "must be at least 1, not 0");
    if (flash.sectors_per_block == 0 || flash.sectors_per_block > 65535) {
        Refuse("flash.sectors_per_block", "must be from 1 to 65535, not " + shown(flash.sectors_per_block));
    }
    if (!std::has_single_bit(flash.sector_bytes)) {
        Refuse("flash.sector_bytes", "must be a power of two, not " + shown(flash.sector_bytes));
    }
    if (flash.sector_bytes < 512 || flash.sector_bytes > 65535) {
        Refuse("flash.sector_bytes", "must be from 512 to 65535, not " + shown(flash.sector_bytes));
    }
    if (flash.spare_bytes < 8) {
        Refuse("flash.spare_bytes", "must be at least 8 to hold a sector's information, not " +
                                        shown(flash.spare_bytes));
    }
    // The checks above keep a block's data within 32 bits (at most 32768 x 65535),
    // as FlashInfo's NbBytePerBlock needs; the image as a whole may still be too large.
    const std::uint64_t rawBlock = flash.RawBlockBytes();
    if (flash.blocks > kMaxImageBytes / rawBlock) {
        Refuse("flash.blocks", shown(flash.blocks) + " blocks of " + shown(rawBlock) +
                                   " bytes make an image larger than 1 TiB");
    }
}

// Every entry of a fault list names a block or page of the flash.
void CheckFaultList(const FlashFaultKind& kind, const std::vector<std::uint32_t>& list, const FlashGeometry& flash) {
    const std::uint64_t count = kind.unit == FaultUnit::Page ? flash.TotalSectors() : flash.blocks;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] >= count) {
            Refuse(FaultKey(kind) + "[" + std::to_string(i) + "]",
                   "must be a " + std::string(UnitName(kind.unit)) + " number below " + std::to_string(count) +
                       ", not " + std::to_string(list[i]));
        }
    }
}

Json NumberListJson(const std::vector<std::uint32_t>& numbers) {
    Json list = Json::array();
    for (std::uint32_t number : numbers) list.push_back(number);
    return list;
}

}  // namespace

void ValidateBoardConfig(const BoardConfig& config) {
    if (config.format != 1) Refuse("format", "must be 1, not " + std::to_string(config.format));
    CheckGeometry(config.flash);
    CheckImageName(config.image);
    CheckName(config.nand_device, "nand_device", 1, kMaxDeviceNameUnits);
    for (std::size_t i = 0; i < config.stores.size(); ++i) {
        const std::string key = "stores[" + std::to_string(i) + "]";
        CheckName(config.stores[i].name, key + ".name", 0, kMaxStoreNameUnits);
        CheckName(config.stores[i].device, key + ".device", 1, kMaxDeviceNameUnits);
    }
    if (config.usbdisk.empty()) Refuse("usbdisk", "must name a directory, not \"\"");
    if (config.usbdisk.find('\0') != std::string::npos) {
        Refuse("usbdisk", "must not contain a NUL character");
    }
    for (const FlashFaultKind& kind : kFlashFaultKinds) {
        CheckFaultList(kind, config.faults.*kind.list, config.flash);
    }
}

BoardConfig ParseBoardConfig(std::string_view jsonText) {
    Json root;
    try {
        root = Json::parse(jsonText, ParseGuard());
    } catch (const Json::exception&) {
        // Not only parse_error: a number too large for a double is out_of_range.
        throw DamagedConfig("board.json: damaged: " + Damage(jsonText));
    }
    if (!root.is_object()) {
        throw BoardError("board.json: must hold one object, not " + Shown(root));
    }
    RefuseUnknownKeys(root, "",
                      {"format", "flash", "image", "kernel_route", "nand_device", "stores", "usbdisk", "faults"});

    BoardConfig config;
    if (root.contains("format")) {
        const Json& format = root["format"];
        if (!format.is_number_integer() || format != 1) Refuse("format", "must be 1, not " + Shown(format));
    }
    if (root.contains("flash")) ReadFlash(root["flash"], config.flash);
    if (root.contains("image")) config.image = ReadString(root["image"], "image");
    if (root.contains("kernel_route")) config.kernel_route = ReadBool(root["kernel_route"], "kernel_route");
    if (root.contains("nand_device")) config.nand_device = ReadString(root["nand_device"], "nand_device");
    if (root.contains("stores")) config.stores = ReadStores(root["stores"]);
    if (root.contains("usbdisk")) config.usbdisk = ReadString(root["usbdisk"], "usbdisk");
    if (root.contains("faults")) ReadFaults(root["faults"], config.faults);
    ValidateBoardConfig(config);
    return config;
}

BoardConfig LoadBoardConfig(const std::filesystem::path& file) {
    try {
        return ParseBoardConfig(ReadTextFile(file, kMaxConfigFileBytes));
    } catch (const DamagedConfig& error) {
        throw BoardError(std::string(error.what()) + "; mend it, or make a new board with `" +
                         CreateBoardCommand(file.parent_path(), " --force") + "`");
    }
}

std::string BoardConfigToJson(const BoardConfig& config) {
    Json stores = Json::array();
    for (const StoreConfig& store : config.stores) {
        stores.push_back({{"name", store.name}, {"device", store.device}});
    }
    Json root = {
        {"format", config.format},
        {"flash",
         {{"flash_type", config.flash.flash_type},
          {"blocks", config.flash.blocks},
          {"sectors_per_block", config.flash.sectors_per_block},
          {"sector_bytes", config.flash.sector_bytes},
          {"spare_bytes", config.flash.spare_bytes}}},
        {"image", config.image},
        {"kernel_route", config.kernel_route},
        {"nand_device", config.nand_device},
        {"stores", stores},
        {"usbdisk", config.usbdisk},
        {"faults", Json::object()},
    };
    for (const FlashFaultKind& kind : kFlashFaultKinds) {
        const std::vector<std::uint32_t>& list = config.faults.*kind.list;
        if (kind.writtenWhenEmpty || !list.empty()) root["faults"][std::string(kind.key)] = NumberListJson(list);
    }
    return root.dump(2) + "\n";
}

void SaveBoardConfig(const std::filesystem::path& file, const BoardConfig& config) {
    WriteFileAtomically(file, BoardConfigToJson(config));
}

}  // namespace splash::board
