#include "InfoCommand.h"

#include <iostream>
#include <memory>

#include "BoardAccess.h"
#include "BoardFactsText.h"
#include "JsonOutput.h"
#include "PictureFacts.h"
#include "SplashReader.h"
#include "os/HostFile.h"
#include "targets/board/BoardLocation.h"
#include "targets/board/FlashFaultKinds.h"

namespace splash::tool {

namespace {

void Line(const std::string& label, const std::string& value) {
    constexpr std::size_t kLabelWidth = 16;
    std::cout << label << ':' << std::string(kLabelWidth - label.size(), ' ') << value << '\n';
}

std::string ReservedText(const RawFlash& flash) {
    const std::uint32_t count = flash.ReservedBlockCount();
    std::string text = CountText(count, "block", "blocks");
    if (count == 0) return text + " (a block is larger than the region's 128 MiB)";
    text += ", 0 to " + std::to_string(count - 1);
    if (count > flash.BlockCount()) {
        text += " (the flash ends after block " + std::to_string(flash.BlockCount() - 1) + ")";
    }
    return text;
}

std::string SplashStartText(const RawFlash& flash) {
    const std::optional<std::uint32_t> start = SplashStartBlock(flash);
    return "logical block " + std::to_string(flash.LogicalSplashStart()) + " -> " +
           (start ? "block " + std::to_string(*start) : std::string("no good block"));
}

// What the boot loader would find at the start: a picture, its blocks and
// what its header says, or why there is none.
std::string PictureText(const PictureFacts& picture) {
    if (!picture.location) return picture.erased ? "none yet (the splash area is erased)" : picture.whyNone;
    const SplashLocation& splash = *picture.location;
    return std::to_string(splash.length) + " bytes in " + CountText(splash.blocks.size(), "block", "blocks") + " (" +
           BlockRunsText(splash.blocks) + "); " + HeaderText(picture.header);
}

std::string StoresText(const board::BoardConfig& config) {
    if (config.stores.empty()) return "none";
    std::string text;
    for (const board::StoreConfig& store : config.stores) {
        if (!text.empty()) text += ", ";
        text += store.name + "=" + store.device;
    }
    return text;
}

// Only the reserved region is read, so that info costs the same on a flash of
// any size; the line says so where the flash goes on past it.
std::string BadBlocksText(const RawFlash& flash) {
    const std::vector<std::uint32_t> bad = flash.ReservedBadBlockList();
    std::string text = BlockListText(bad) + " in the reserved region";
    if (flash.BlockCount() > flash.ReservedBlockCount()) text += " (the blocks past it are not read)";
    return text;
}

// The same facts for a script. The board's settings are board.json's own keys,
// as the board writes them, but for the USB disk, which is given resolved.
void PrintInfoJson(const OpenBoard& board, const PictureFacts& picture, const std::string& sha256) {
    const RawFlash& flash = board.flash();
    const std::filesystem::path usbdisk = board::UsbDiskDirectory(board.dir(), board.config());
    Json document = {{"board", os::PathText(board.dir())}};
    const Json settings = Json::parse(board::BoardConfigToJson(board.config()));
    for (const auto& [key, value] : settings.items()) {
        if (key != "format") document[key] = value;
    }
    document["usbdisk"] = os::PathText(usbdisk);
    document["block_bytes"] = flash.DataBlockBytes();
    document["reserved_blocks"] = flash.ReservedBlockCount();
    document["splash_start"] = SplashStartJson(flash);
    document["picture"] = PictureJson(picture);
    if (picture.location) document["picture"]["sha256"] = sha256;
    document["bad_blocks"] = flash.ReservedBadBlockList();
    PrintJson(document);
}

int RunInfo(const GlobalOptions& global, bool json) {
    const OpenBoard board(LocateBoard(global), board::NandImage::Access::ReadOnly);
    const board::BoardConfig& config = board.config();
    const RawFlash& flash = board.flash();
    const PictureFacts picture = FindPicture(flash);
    const std::string sha256 = picture.location ? PictureSha256(flash, *picture.location) : std::string();
    if (json) {
        PrintInfoJson(board, picture, sha256);
        return kExitSuccess;
    }
    Line("board", os::PathText(board.dir()));
    Line("flash", GeometryText(config.flash));
    Line("NbBytePerBlock", NumberWithHex(flash.DataBlockBytes()));
    Line("reserved region", ReservedText(flash));
    Line("splash start", SplashStartText(flash));
    Line("splash picture", PictureText(picture));
    if (picture.location) Line("picture SHA-256", sha256);
    Line("kernel route", config.kernel_route ? "served" : "not served");
    Line("nand device", config.nand_device);
    Line("stores", StoresText(config));
    Line("usbdisk", os::PathText(board::UsbDiskDirectory(board.dir(), config)));
    for (const board::FlashFaultKind& kind : board::kFlashFaultKinds) {
        // A later kind's line shows only when it lists something, as board.json holds it.
        const std::vector<std::uint32_t>& list = config.faults.*kind.list;
        if (kind.writtenWhenEmpty || !list.empty()) Line(std::string(kind.key), BlockListText(list));
    }
    Line("bad blocks", BadBlocksText(flash));
    return kExitSuccess;
}

}  // namespace

Command AddInfoCommand(CommandLine& root, const GlobalOptions& global) {
    auto json = std::make_shared<bool>(false);
    Subcommand command = root.Add(
        "info",
        "Show the board: its directory, the flash geometry, NbBytePerBlock, the reserved region, "
        "where the splash starts and the picture there with its blocks, size, bits a pixel and "
        "SHA-256 (or why there is none), the routes, stores, USB disk, faults and the bad blocks "
        "found.");
    command.Flag("--json", *json, kJsonFlagHelp);
    return {command, [&global, json] { return RunInfo(global, *json); }};
}

}  // namespace splash::tool
