#include "board/BoardConfig.h"

#include <utf8.h>

#include <bit>
#include <limits>
#include <nlohmann/json.hpp>

#include "board/AtomicFile.h"

namespace splash::board {

namespace {

using Json = nlohmann::ordered_json;

// No board needs more, and the limit keeps a mistyped size from filling a disk.
constexpr std::uint64_t kMaxImageBytes = std::uint64_t{1} << 40;
// The STOREINFO record holds 8 and 32 UTF-16 units, terminator included.
constexpr std::size_t kMaxDeviceNameUnits = 7;
constexpr std::size_t kMaxStoreNameUnits = 31;

[[noreturn]] void Refuse(const std::string& key, const std::string& problem) {
    throw BoardError("board.json: \"" + key + "\" " + problem);
}

// The offending value as it was written, cut short when it is long.
std::string Shown(const Json& value) {
    std::string text = value.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

std::string JoinKey(const std::string& parent, const std::string& key) {
    return parent.empty() ? key : parent + "." + key;
}

void RequireObject(const Json& value, const std::string& key) {
    if (!value.is_object()) Refuse(key, "must be an object, not " + Shown(value));
}

// Refuses any key of `object` outside `known`.
void RefuseUnknownKeys(const Json& object, const std::string& parent,
                       std::initializer_list<const char*> known) {
    for (const auto& [key, value] : object.items()) {
        bool found = false;
        for (const char* name : known) found = found || key == name;
        if (!found) throw BoardError("board.json: unknown key \"" + JoinKey(parent, key) + "\"");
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

std::vector<std::uint32_t> ReadBlockList(const Json& value, const std::string& key) {
    if (!value.is_array()) Refuse(key, "must be a list of block numbers, not " + Shown(value));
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

void ReadFaults(const Json& faults, FaultConfig& result) {
    RequireObject(faults, "faults");
    RefuseUnknownKeys(faults, "faults", {"erase_fail", "write_fail", "status_fail"});
    if (faults.contains("erase_fail")) result.erase_fail = ReadBlockList(faults["erase_fail"], "faults.erase_fail");
    if (faults.contains("write_fail")) result.write_fail = ReadBlockList(faults["write_fail"], "faults.write_fail");
    if (faults.contains("status_fail")) result.status_fail = ReadBlockList(faults["status_fail"], "faults.status_fail");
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
                        " characters long, not " + Json(name).dump());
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

void CheckBlockList(const std::vector<std::uint32_t>& blocks, const std::string& key,
                    std::uint32_t blockCount) {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i] >= blockCount) {
            Refuse(key + "[" + std::to_string(i) + "]",
                   "must be a block number below " + std::to_string(blockCount) + ", not " +
                       std::to_string(blocks[i]));
        }
    }
}

Json BlockListJson(const std::vector<std::uint32_t>& blocks) {
    Json list = Json::array();
    for (std::uint32_t block : blocks) list.push_back(block);
    return list;
}

}  // namespace

void ValidateBoardConfig(const BoardConfig& config) {
    if (config.format != 1) Refuse("format", "must be 1, not " + std::to_string(config.format));
    CheckGeometry(config.flash);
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
    CheckBlockList(config.faults.erase_fail, "faults.erase_fail", config.flash.blocks);
    CheckBlockList(config.faults.write_fail, "faults.write_fail", config.flash.blocks);
    CheckBlockList(config.faults.status_fail, "faults.status_fail", config.flash.blocks);
}

BoardConfig ParseBoardConfig(std::string_view jsonText) {
    Json root;
    try {
        root = Json::parse(jsonText);
    } catch (const Json::exception& error) {
        // Not only parse_error: a number too large for a double is out_of_range.
        throw BoardError(std::string("board.json: not valid JSON: ") + error.what());
    }
    if (!root.is_object()) {
        throw BoardError("board.json: must hold one object, not " + Shown(root));
    }
    RefuseUnknownKeys(root, "",
                      {"format", "flash", "kernel_route", "nand_device", "stores", "usbdisk", "faults"});

    BoardConfig config;
    if (root.contains("format")) {
        const Json& format = root["format"];
        if (!format.is_number_integer() || format != 1) Refuse("format", "must be 1, not " + Shown(format));
    }
    if (root.contains("flash")) ReadFlash(root["flash"], config.flash);
    if (root.contains("kernel_route")) config.kernel_route = ReadBool(root["kernel_route"], "kernel_route");
    if (root.contains("nand_device")) config.nand_device = ReadString(root["nand_device"], "nand_device");
    if (root.contains("stores")) config.stores = ReadStores(root["stores"]);
    if (root.contains("usbdisk")) config.usbdisk = ReadString(root["usbdisk"], "usbdisk");
    if (root.contains("faults")) ReadFaults(root["faults"], config.faults);
    ValidateBoardConfig(config);
    return config;
}

BoardConfig LoadBoardConfig(const std::filesystem::path& file) {
    return ParseBoardConfig(ReadTextFile(file));
}

std::string BoardConfigToJson(const BoardConfig& config) {
    Json stores = Json::array();
    for (const StoreConfig& store : config.stores) {
        stores.push_back({{"name", store.name}, {"device", store.device}});
    }
    const Json root = {
        {"format", config.format},
        {"flash",
         {{"flash_type", config.flash.flash_type},
          {"blocks", config.flash.blocks},
          {"sectors_per_block", config.flash.sectors_per_block},
          {"sector_bytes", config.flash.sector_bytes},
          {"spare_bytes", config.flash.spare_bytes}}},
        {"kernel_route", config.kernel_route},
        {"nand_device", config.nand_device},
        {"stores", stores},
        {"usbdisk", config.usbdisk},
        {"faults",
         {{"erase_fail", BlockListJson(config.faults.erase_fail)},
          {"write_fail", BlockListJson(config.faults.write_fail)},
          {"status_fail", BlockListJson(config.faults.status_fail)}}},
    };
    return root.dump(2) + "\n";
}

void SaveBoardConfig(const std::filesystem::path& file, const BoardConfig& config) {
    WriteFileAtomically(file, BoardConfigToJson(config));
}

}  // namespace splash::board
