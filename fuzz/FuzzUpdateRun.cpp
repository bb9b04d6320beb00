// The whole update run, headless from a command line or interactive from
// the path box, on a board in memory whose flash geometry, per-block answers,
// store list, picture file and allocator all come from the input.
//
// Besides the sanitizers and the fake's own safety rules, it holds the run
// to what the user is told: a path the rules refuse gets its one message and
// no flash request; a run that says the update is done has put every byte of
// the picture, and 0xFF after it, into whole blocks; and every run leaves
// the context, the allocator, the handles and the registry keys as it found them.
#include <cstdint>
#include <optional>
#include <string>

#include "FakeFlashPlatform.h"
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "system/app/SplashUpdateDialog.h"
#include "system/app/WindowlessDialogWindow.h"
#include "system/platform/LogMessages.h"

namespace splash::fuzz {
namespace {

FakeBlock BlockFrom(std::uint8_t byte) {
    static constexpr std::uint32_t kUsable[] = {0, 4, 8, 12};
    FakeBlock block;
    switch (byte & 3) {
        case 0: block.status = kUsable[(byte >> 4) & 3]; break;
        case 1: block.status = BLOCK_STATUS_BAD; break;
        case 2: block.status = byte >> 4; break;  // any small word, 2 among them
        case 3: block.statusServed = false; break;
    }
    block.eraseServed = (byte & 4) == 0;
    block.writeServed = (byte & 8) == 0;
    return block;
}

// The message the path rules give `path`, or none when it passes them.
std::optional<std::u16string> PathRuleMessage(std::u16string path) {
    if (path.size() < 14) return kPathTooShort;
    if (path.size() > 259) return kPathTooLong;
    for (char16_t& c : path) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    }
    if (path.rfind(u"\\usbdisk\\", 0) != 0) return kPathWithoutPrefix;
    if (path.substr(path.size() - 4) != u".bmp") return kPathWithoutExtension;
    return std::nullopt;
}

bool EndsWith(const std::u16string& text, std::u16string_view end) {
    return text.size() >= end.size() && std::u16string_view(text).substr(text.size() - end.size()) == end;
}

void CheckWrittenPicture(const FakeFlashPlatform& platform, const FakeSetting& setting) {
    const std::uint32_t blockBytes = setting.info.NbBytePerBlock;
    const std::uint64_t size = setting.fileSize;
    const auto& blocks = platform.writtenData();
    FUZZ_CHECK(!setting.sizeFails, "done, though the picture's size could not be read");
    FUZZ_CHECK(platform.UnreadBlocksMarked(), "done, but the boot loader would step over other blocks than the writer");
    FUZZ_CHECK(blocks.size() == (size + blockBytes - 1) / blockBytes, "done, with another number of blocks than pieces");
    for (std::size_t piece = 0; piece < blocks.size(); ++piece) {
        FUZZ_CHECK(blocks[piece].size() == blockBytes, "a block written with other than NbBytePerBlock data bytes");
        for (std::uint32_t i = 0; i < blockBytes; ++i) {
            const std::uint64_t offset = std::uint64_t{piece} * blockBytes + i;
            const std::uint8_t expected = offset < size ? platform.FileByte(static_cast<std::uint32_t>(offset)) : 0xFF;
            FUZZ_CHECK(blocks[piece][i] == expected, "done, but a block does not hold its piece and fill");
        }
    }
}

void CheckEmptyContext(SplashUpdateDialog& dialog, const FakeFlashPlatform& platform) {
    const NandContext& nand = dialog.Nand();
    FUZZ_CHECK(nand.BlockDataBuffer == nullptr && nand.SectorInfoBuffer == nullptr &&
                   nand.ReservedBlockStatus == nullptr && nand.CachedFlashInfo == nullptr,
               "a buffer of the context outlives the run");
    FUZZ_CHECK(nand.DriverHandle == NULL_HANDLE && !nand.Initialized, "the route outlives the run");
    FUZZ_CHECK(platform.liveAllocations() == 0, "memory left allocated");
    FUZZ_CHECK(platform.liveMappings() == 0, "a target mapping left behind");
    FUZZ_CHECK(platform.openHandles() == 0, "a handle left open");
    FUZZ_CHECK(platform.openKeys() == 0, "a registry key left open");
}

}  // namespace
}  // namespace splash::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace splash;
    using namespace splash::fuzz;
    FuzzInput in(data, size);
    FakeSetting setting;
    const std::uint8_t routes = in.Byte();
    const std::uint8_t file = in.Byte();
    setting.kernelRoute = (routes & 1) != 0;
    setting.stores = static_cast<StoreList>((routes >> 1) % kStoreLists);
    setting.driverOpens = (routes & 0x10) == 0;
    setting.bmpHeader = (routes & 0x20) == 0;
    setting.fileOpens = (file & 1) == 0;
    setting.sizeFails = (file & 2) != 0;
    setting.shortReadFails = (file & 4) != 0;
    const bool consistentGeometry = (file & 8) == 0;
    const bool largeFile = (file & 0x10) != 0;
    const bool readsLimited = (file & 0x20) != 0;
    const bool driverInfoFails = (file & 0x40) != 0;
    setting.failAllocation = in.Byte();

    setting.info.FlashType = in.U32();
    setting.info.NbBlock = in.U32();
    setting.info.NbSectorPerBlock = in.U16();
    const std::uint16_t sectorBytes = in.U16();
    const std::uint32_t blockBytes = in.U32();
    if (consistentGeometry) {
        // Sectors of a size a board has, 512 bytes to 32 KiB: the writer then
        // meets the board's flash with the geometry it is told of.
        setting.info.NbBytePerSector = static_cast<std::uint16_t>(512u << (sectorBytes % 7));
        setting.info.NbBytePerBlock = std::uint32_t{setting.info.NbSectorPerBlock} * setting.info.NbBytePerSector;
    } else {
        // Any sector size, with a block size that disagrees: the run ends at the geometry.
        setting.info.NbBytePerSector = sectorBytes;
        const std::uint64_t sectors = std::uint64_t{setting.info.NbSectorPerBlock} * sectorBytes;
        setting.info.NbBytePerBlock = blockBytes == sectors ? blockBytes + 1 : blockBytes;
    }
    const std::uint32_t fileSize = in.U32();
    // Pictures stay small unless asked: the room check meets the large ones.
    setting.fileSize = largeFile ? fileSize : fileSize % (256 * 1024);
    setting.fileSeed = in.Byte();
    const std::uint32_t readsUntil = in.U32();
    if (readsLimited) setting.readsUntil = readsUntil;
    const std::uint16_t driverError = in.U16();
    setting.driverInfoError = driverInfoFails ? driverError : 0;

    // The path: the command line, or (high bit of its length) the path box.
    const std::uint16_t pathField = in.U16();
    const bool interactive = (pathField & 0x8000) != 0;
    std::u16string path;
    for (std::uint16_t i = 0; i < (pathField & 0x7FFF) && in.left() >= 2; ++i) {
        const char16_t unit = static_cast<char16_t>(in.U16());
        if (unit == u'\0') break;  // what follows a terminator is never seen
        path.push_back(unit);
    }
    for (const std::uint8_t byte : in.Rest()) setting.blocks.push_back(BlockFrom(byte));

    if (!interactive && path.empty()) return 0;  // the dialog would wait for a user
    if (!interactive) setting.commandLine = path;
    // The run takes the path as it is given, the box at most 259 characters of it.
    setting.picturePath = interactive ? path.substr(0, 259) : path;
    const FakeSetting held = setting;
    FakeFlashPlatform platform(std::move(setting));
    WindowlessDialogWindow window;
    std::u16string messages;
    std::optional<std::u16string> ruleMessage;
    {
        SplashUpdateDialog dialog(platform, window);
        dialog.DoModal();
        if (interactive) {
            window.path().SetWindowTextW(path.c_str());
            const std::u16string usageNote = window.log().text();
            dialog.OnBnClickedUpdate();
            messages = window.log().text();
            // The box gives the run at most 259 characters.
            ruleMessage = PathRuleMessage(path.substr(0, 259));
            if (ruleMessage) ruleMessage = usageNote + *ruleMessage;
        } else {
            messages = platform.console();
            ruleMessage = PathRuleMessage(path);
            FUZZ_CHECK(window.quitPosted(), "a headless run that does not end the program");
        }
        CheckEmptyContext(dialog, platform);
    }

    if (ruleMessage) {
        FUZZ_CHECK(messages == *ruleMessage, "a refused path without exactly its one message");
        FUZZ_CHECK(platform.flashRequests() == 0, "a flash request for a refused path");
    }
    const bool done = EndsWith(messages, kUpdateDone);
    if (done) CheckWrittenPicture(platform, held);
    // A picture the boot loader could not show, an empty one included, never reaches the flash.
    if (!platform.BootLoaderCouldShow()) {
        FUZZ_CHECK(!done, "done, though the boot loader could not show the picture");
        FUZZ_CHECK(!platform.erasedAny(), "an erase for a picture the boot loader could not show");
    }
    if (!interactive) FUZZ_CHECK(window.QuitCode() == (done ? 0 : 1), "an exit code that contradicts the log");
    return 0;
}
