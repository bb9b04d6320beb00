// Nand_UpdateSplash after a successful Nand_Init: which blocks receive the
// pieces, the exact bytes and sector information on flash, and every way the
// write can stop.
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "system/flash/FlashMedia.h"
#include "system/splash/SplashUpdate.h"

namespace splash {
namespace {

using splash::testing::EngineFixture;
using splash::testing::FakeFile;
using splash::testing::FakeFlash;
using splash::testing::Geometry;
using splash::testing::Pattern;
using splash::testing::PicturePattern;
using Bytes = std::vector<std::uint8_t>;
using Blocks = std::vector<std::uint32_t>;
using Lines = std::vector<std::string>;

// At 64 sectors a block, a sector holds 2048 bytes, and block 16 starts at sector 1024. Splash
// blocks are counted from 2 MiB into the flash: 16 blocks of this size or 8 of 256 KiB.
constexpr std::uint32_t kBlock = 0x20000;  // 128 KiB of 64 sectors
const char16_t kPath[] = u"\\usbdisk\\a.bmp";
// Every run that gets the file's size logs this line first, so most expected logs start with it;
// the byte count and the rest of the line are appended by each test.
const std::string kSizeOf = "Nand_UpdateSplash: size of \\usbdisk\\a.bmp = ";

// What every sector of a written block carries: reserved, read-only, not bad.
const FakeFlash::InfoBytes kPrepared{0xFF, 0xFF, 0xFF, 0xFF, 0xFC, 0xFF, 0xFF, 0xFF};
// What a block that failed to erase is sent in its first sector.
const FakeFlash::InfoBytes kBadMark{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF};

// The erase request as the platform logs it on the kernel route. Its second field is the block's
// first sector, not its number: block 16 gives 1024. `served` is the result the fake returns, so a
// scripted failure is matched with false.
std::string Erase(std::uint32_t block, bool served = true) {
    return "KernelIoControl(0x1013e80, req{3," + std::to_string(block * 64) + ",0,0,0}, 20, null, 0, null) -> " +
           (served ? "1" : "0");
}
// A whole-block write has the same control code as an erase but 2 in the first field. The third
// field is the sector count, 64, and the last two are the addresses of the data and of the sector
// information.
std::string Write(std::uint32_t block, bool served = true) {
    return "KernelIoControl(0x1013e80, req{2," + std::to_string(block * 64) +
           ",64,0x10000000,0x10021000}, 20, null, 0, null) -> " + (served ? "1" : "0");
}
// A bad mark is a write of one sector with no data: the count is 1 and the data field is 0, so
// only sector information reaches the flash. This form expects success; RefusedMark below is the
// same request answered with 0.
std::string Mark(std::uint32_t block) {
    return "KernelIoControl(0x1013e80, req{2," + std::to_string(block * 64) +
           ",1,0,0x10000000}, 20, null, 0, null) -> 1";
}

// Piece `index` of `file` as a block holds it: the file's bytes, then 0xFF.
Bytes Piece(const Bytes& file, std::size_t index, std::size_t blockBytes = kBlock) {
    const std::size_t begin = index * blockBytes;
    const std::size_t end = std::min(file.size(), begin + blockBytes);
    Bytes piece(file.begin() + static_cast<std::ptrdiff_t>(begin), file.begin() + static_cast<std::ptrdiff_t>(end));
    piece.resize(blockBytes, 0xFF);
    return piece;
}

// Shared base of the update tests. A test scripts the fake flash and the file, calls Init, then
// Update, and compares the log, the requests and the flash contents. Scripting of block status has
// to come before Init, because the update works from the table that Init's scan builds.
class Writer : public EngineFixture {
protected:
    // The block buffers and the flash route are given back while the base fixture is still up, so
    // the base TearDown has to come last.
    void TearDown() override {
        ReleaseNandBuffers(dialog);
        ReleaseFlashRoute(dialog);
        EngineFixture::TearDown();
    }

    // The scan of the flash as scripted so far; the log and calls of it are forgotten.
    void Init() {
        // A failed ASSERT leaves only this helper, not the calling test, so after a failed scan
        // the checks in the test still run and may report follow-on failures.
        ASSERT_EQ(Nand_Init(dialog), 1);
        // A copy by value, taken after the scan and before the update, so that later changes in
        // the context's table show up in ExpectTableUnchanged.
        tableBefore.assign(nand().ReservedBlockStatus, nand().ReservedBlockStatus + nand().ReservedBlockCount);
        // With the log and the call list emptied here, the tests can compare them whole: what they
        // hold afterwards comes from the update alone.
        ClearLog();
        platform.ClearCalls();
    }
    // Both ends are included, and the status is only scripted: it reaches the table when Init
    // scans the flash.
    void MarkBad(std::uint32_t first, std::uint32_t last) {
        for (std::uint32_t b = first; b <= last; ++b) platform.flash.status[b] = BLOCK_STATUS_BAD;
    }
    // Returns a reference to the bytes the platform serves, not a copy, so tests build their
    // expected pieces from the same data. PicturePattern supplies a start that passes the header
    // check for a picture of normal size; Headers builds its own starts instead.
    Bytes& PutFile(std::size_t bytes, std::uint8_t seed = 1) {
        return platform.PutFile(kPath, PicturePattern(bytes, seed)).bytes;
    }
    int Update(const char16_t* path = kPath) { return Nand_UpdateSplash(dialog, path); }

    // `data` has to be a full block long, fill included, because it is compared with the whole
    // block. The sector range comes from the fake's geometry, so this also works for 256 KiB
    // blocks; for block 16 of 64 sectors it covers sectors 1024 to 1087.
    void ExpectBlockHolds(std::uint32_t block, const Bytes& data) {
        EXPECT_EQ(platform.flash.BlockData(block), data) << "data of block " << block;
        const std::uint32_t perBlock = platform.flash.SectorsPerBlock();
        for (std::uint32_t s = block * perBlock; s < (block + 1) * perBlock; ++s) {
            EXPECT_EQ(platform.flash.SectorInfoBytes(s), kPrepared) << "sector " << s;
        }
    }
    // The update may mark blocks bad on flash, but the table in memory has to stay as the scan
    // left it, even after failed erases.
    void ExpectTableUnchanged() {
        EXPECT_EQ(Blocks(nand().ReservedBlockStatus, nand().ReservedBlockStatus + nand().ReservedBlockCount),
                  tableBefore);
    }
    // Compares against an empty list, so a handle of any kind that is still open fails the test
    // and is shown by name.
    void ExpectFileClosed() {
        EXPECT_EQ(platform.OpenHandles(), Lines{});
    }

    // Filled by Init; before that it is empty and ExpectTableUnchanged has nothing to compare
    // with.
    Blocks tableBefore;
};

// ---- Where the first piece goes --------------------------------------------------

struct StartBlock {
    const char* name;
    FlashInfo geometry;
    std::set<std::uint32_t> bad;
    std::uint32_t start;
};

// GoogleTest prints the parameter through this when a case fails; without it the report would show
// the raw bytes of the struct.
void PrintTo(const StartBlock& c, std::ostream* out) { *out << c.name; }

class StartBlocks : public Writer, public ::testing::WithParamInterface<StartBlock> {};

TEST_P(StartBlocks, FirstPieceGoesToTheMappedBlock) {
    const StartBlock& c = GetParam();
    platform.flash.geometry = c.geometry;
    for (const std::uint32_t b : c.bad) platform.flash.status[b] = BLOCK_STATUS_BAD;
    // 100 bytes make a single piece, so the first block is also the only one erased and
    // programmed, and the lists below can be compared with one entry.
    const Bytes& file = PutFile(100);
    Init();

    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(Log(), kSizeOf + "100 bytes\nupdate->#\n");
    EXPECT_EQ(platform.flash.erased, Blocks{c.start});
    EXPECT_EQ(platform.flash.ProgrammedBlocks(), Blocks{c.start});
    ExpectBlockHolds(c.start, Piece(file, 0, c.geometry.NbBytePerBlock));
}

// With 3 and 10 bad, blocks 0 to 17 hold 16 good ones, so the picture starts at 18. If 18 is bad
// as well, it moves to 19. Bad blocks 17 and 18 alone lie above the start and leave it at 16,
// whereas a bad 16 pushes it to 17.
INSTANTIATE_TEST_SUITE_P(
    NandUpdateSplash, StartBlocks,
    ::testing::Values(StartBlock{"NoBadBlocks", Geometry(kBlock), {}, 16},
                      StartBlock{"Bad3And10", Geometry(kBlock), {3, 10}, 18},
                      StartBlock{"Bad3And10And18", Geometry(kBlock), {3, 10, 18}, 19},
                      StartBlock{"BadAboveTheStartDoNotCount", Geometry(kBlock), {17, 18}, 16},
                      StartBlock{"TheStartItselfBad", Geometry(kBlock), {16}, 17},
                      StartBlock{"Blocks256KiBStartAt8", Geometry(0x40000, 1024), {}, 8},
                      StartBlock{"Blocks256KiBBad0", Geometry(0x40000, 1024), {0}, 9}),
    [](const ::testing::TestParamInfo<StartBlock>& info) { return std::string(info.param.name); });

// `allStatus` becomes the status of every block that has no entry of its own, which makes the
// whole region bad without listing its blocks. `message` is the log after the size line.
struct NoStart {
    const char* name;
    FlashInfo geometry;
    std::uint32_t allStatus;
    std::size_t fileBytes;
    std::string message;
};

void PrintTo(const NoStart& c, std::ostream* out) { *out << c.name; }

class NoStartBlock : public Writer, public ::testing::WithParamInterface<NoStart> {};

// The size line comes first, so the file is open and measured when the search for the start fails.
// Files of 10 and 0 bytes would not pass the header check either; the expected message shows that
// the start is looked for before that check.
TEST_P(NoStartBlock, FailsNamingTheLogicalStartBlock) {
    const NoStart& c = GetParam();
    platform.flash.geometry = c.geometry;
    platform.flash.defaultStatus = c.allStatus;
    PutFile(c.fileBytes);
    Init();

    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(Log(), kSizeOf + std::to_string(c.fileBytes) + " bytes\n" + c.message);
    EXPECT_EQ(platform.flash.erased, Blocks{});
    EXPECT_EQ(platform.flash.writes.size(), 0u);
    ExpectFileClosed();
}

// The region is 1024 blocks of 128 KiB, or 0x8000000 bytes. A block of 0x8020000 bytes is larger
// than that, so no whole block fits, and 2 MiB divided by it gives logical start 0. With all
// blocks bad the message still names the logical start, 16, since there is no mapped one.
INSTANTIATE_TEST_SUITE_P(
    NandUpdateSplash, NoStartBlock,
    ::testing::Values(
        NoStart{"NoReservedBlocks", Geometry(0x8020000, 2, 4096), 0, 10,
                "Nand_UpdateSplash: can not find a good block for block[0]!\n"},
        NoStart{"EveryBlockBad", Geometry(kBlock), BLOCK_STATUS_BAD, 10,
                "Nand_UpdateSplash: can not find a good block for block[16]!\n"},
        NoStart{"EmptyFileStillNeedsTheStart", Geometry(kBlock), BLOCK_STATUS_BAD, 0,
                "Nand_UpdateSplash: can not find a good block for block[16]!\n"}),
    [](const ::testing::TestParamInfo<NoStart>& info) { return std::string(info.param.name); });

// ---- Sizes ---------------------------------------------------------------------

// Nothing in it for the boot loader to find: the old picture stays, and the run says it failed.
TEST_F(Writer, EmptyFileIsRefusedAsOneWithoutBm) {
    PutFile(0);
    Init();
    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(Log(), kSizeOf +
                         "0 bytes\nNand_UpdateSplash: \\usbdisk\\a.bmp does not begin with BM, the boot loader "
                         "would not show it!\n");
    // An empty file is refused on its size alone: it is opened, measured and closed, with no
    // ReadFile and no flash request in between.
    EXPECT_EQ(platform.FlashTraffic(),
              (Lines{"CreateFileW(\\usbdisk\\a.bmp, 0x80000000, 0x3, null, 3, 0x10000000, null) -> 0x4000",
                     "GetFileSize(0x4000, ptr) -> 0 [high 0]", "CloseHandle(0x4000) -> 1"}));
    EXPECT_EQ(platform.flash.ProgrammedSectors(), Blocks{});
}

TEST_F(Writer, ExactlyOneBlockNeedsNoFollowingBlock) {
    // Block 16 is the last usable one, so the room is exactly one block. A search for a next block
    // after the final piece would find none and fail the run.
    MarkBad(17, 1023);
    const Bytes& file = PutFile(kBlock);
    Init();

    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(Log(), kSizeOf + "131072 bytes\nupdate->#\n");
    // With a single piece the header block is the whole picture, so its erase is followed directly
    // by its write.
    EXPECT_EQ(platform.Requests(), (Lines{Erase(16), Write(16)}));
    EXPECT_EQ(platform.CallsNamed({"ReadFile"}), Lines{"ReadFile(0x4000, ptr, 131072, ptr, null) -> 1 [131072]"});
    ExpectBlockHolds(16, file);
    EXPECT_EQ(platform.flash.ProgrammedBlocks(), Blocks{16});
    ExpectTableUnchanged();
    ExpectFileClosed();
}

TEST_F(Writer, OneByteMoreThanABlockFillsTheSecondWithFF) {
    // Blocks around the splash area hold something already; it must stay.
    const Bytes before(kBlock, 0x5A);
    // Eight bytes of sector information for each of the 64 sectors. The value 0x77 differs from
    // both the prepared and the bad-mark pattern, so any rewrite of these sectors would show.
    std::vector<std::uint8_t> info(64 * 8, 0x77);
    platform.flash.Program(15 * 64, 64, before.data(), info.data());
    platform.flash.Program(18 * 64, 64, before.data(), info.data());
    // Filling the fake by hand is recorded as writes too; they are dropped so that only the
    // update's own remain.
    platform.flash.writes.clear();
    // The first piece's tail is what the buffer would still hold without the fill.
    const Bytes& file = PutFile(kBlock + 1, 7);
    Init();

    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(Log(), kSizeOf + "131073 bytes\nupdate->##\n");
    EXPECT_EQ(platform.Requests(), (Lines{Erase(16), Erase(17), Write(17), Write(16)}));
    EXPECT_EQ(platform.CallsNamed({"ReadFile"}),
              (Lines{"ReadFile(0x4000, ptr, 131072, ptr, null) -> 1 [131072]",
                     "ReadFile(0x4000, ptr, 1, ptr, null) -> 1 [1]"}));

    ExpectBlockHolds(16, Bytes(file.begin(), file.begin() + kBlock));
    // The second piece is one byte of the file and then fill. The buffer was last used for a full
    // piece, so leftovers from it would appear from offset 1 on.
    Bytes second(kBlock, 0xFF);
    second[0] = file[kBlock];
    ExpectBlockHolds(17, second);

    // Blocks 15 and 18 are listed although the write list was cleared: this reports what is
    // programmed on flash, not what the update wrote.
    EXPECT_EQ(platform.flash.ProgrammedBlocks(), (Blocks{15, 16, 17, 18}));
    EXPECT_EQ(platform.flash.BlockData(15), before);
    EXPECT_EQ(platform.flash.BlockData(18), before);
    EXPECT_EQ(platform.flash.SectorInfoBytes(18 * 64), (FakeFlash::InfoBytes{0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77}));
}

TEST_F(Writer, BadBlockInsideTheSplashAreaIsSteppedOver) {
    MarkBad(17, 17);
    // 267144 bytes make three pieces: two of 131072 and one of 5000. With 17 bad they go to 16, 18
    // and 19, and the last block is filled up with 0xFF.
    const Bytes& file = PutFile(2 * kBlock + 5000, 3);
    Init();

    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(Log(), kSizeOf + "267144 bytes\nupdate->###\n");
    EXPECT_EQ(platform.Requests(), (Lines{Erase(16), Erase(18), Write(18), Erase(19), Write(19), Write(16)}));
    ExpectBlockHolds(16, Piece(file, 0));
    ExpectBlockHolds(18, Piece(file, 1));
    ExpectBlockHolds(19, Piece(file, 2));
    EXPECT_EQ(platform.flash.ProgrammedBlocks(), (Blocks{16, 18, 19}));
}

// ---- Erase and write failures ---------------------------------------------------

TEST_F(Writer, FailedEraseMarksTheBlockAndMovesThePieceOn) {
    platform.flash.eraseFail = {16};
    const Bytes& file = PutFile(kBlock + 10);
    Init();

    EXPECT_EQ(Update(), 1);
    // The marks are printed one for each written block, after its write, so the erase message
    // comes directly behind the arrow and both marks follow it.
    EXPECT_EQ(Log(), kSizeOf + "131082 bytes\nupdate->Nand_UpdateSplash: erase block[16] failed!\n##\n");
    EXPECT_EQ(platform.Requests(), (Lines{Erase(16, false), Mark(16), Erase(17), Erase(18), Write(18), Write(17)}));
    // One bad mark and two pieces. The first entry must carry sector information only, so the data
    // of block 16 stays untouched.
    ASSERT_EQ(platform.flash.writes.size(), 3u);
    EXPECT_FALSE(platform.flash.writes[0].withData);
    EXPECT_EQ(platform.flash.writes[0].info, Bytes(kBadMark.begin(), kBadMark.end()));
    // The piece is read once and goes to the next block whole.
    EXPECT_EQ(platform.CallsNamed({"ReadFile"}).size(), 2u);
    ExpectBlockHolds(17, Piece(file, 0));
    ExpectBlockHolds(18, Piece(file, 1));
    EXPECT_EQ(platform.flash.SectorInfoBytes(16 * 64), kBadMark);
    EXPECT_EQ(platform.flash.BlockData(16), Bytes(kBlock, 0xFF));
    ExpectTableUnchanged();
}

// One piece passes three blocks: 16 and 17 fail to erase and are marked, and 18 is already bad, so
// it is skipped without any request. The piece ends up in 19.
TEST_F(Writer, SeveralFailedErasesStepOverBadBlocksToo) {
    platform.flash.eraseFail = {16, 17};
    MarkBad(18, 18);
    const Bytes& file = PutFile(1000);
    Init();

    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(Log(), kSizeOf +
                         "1000 bytes\nupdate->Nand_UpdateSplash: erase block[16] failed!\n"
                         "Nand_UpdateSplash: erase block[17] failed!\n#\n");
    EXPECT_EQ(platform.Requests(), (Lines{Erase(16, false), Mark(16), Erase(17, false), Mark(17), Erase(19),
                                    Write(19)}));
    ExpectBlockHolds(19, Piece(file, 0));
    ExpectTableUnchanged();
}

TEST_F(Writer, FailedEraseOnTheDriverRouteSendsTheSameMark) {
    platform.DisableKernelRoute();
    platform.flash.eraseFail = {16};
    PutFile(100);
    Init();

    EXPECT_EQ(Update(), 1);
    // On this route the erase has its own control code and takes the block number, 16, while the
    // mark and the write take sector numbers: 1024 is block 16 and 1088 is block 17.
    EXPECT_EQ(platform.Requests(),
              (Lines{"DeviceIoControl(0x3000, 0x71fdc, u32{16}, 4, null, 0, null, null) -> 0",
                     "DeviceIoControl(0x3000, 0x71fe0, req{2,1024,1,0,0x10000000}, 20, null, 0, null, null) -> 1",
                     "DeviceIoControl(0x3000, 0x71fdc, u32{17}, 4, null, 0, null, null) -> 1",
                     "DeviceIoControl(0x3000, 0x71fe0, req{2,1088,64,0x10000000,0x10021000}, 20, null, 0, null, null) -> 1"}));
    EXPECT_EQ(platform.flash.SectorInfoBytes(16 * 64), kBadMark);
}

// ---- The header last -----------------------------------------------------------

TEST_F(Writer, HeaderBlockIsReadBeforeAnyEraseErasedFirstAndWrittenLast) {
    const Bytes& file = PutFile(2 * kBlock + 7, 9);
    Init();

    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(Log(), kSizeOf + "262151 bytes\nupdate->###\n");
    const std::string read = "ReadFile(0x4000, ptr, 131072, ptr, null) -> 1 [131072]";
    // Reads and requests are compared as one list because their interleaving is the point: each
    // later piece is read before its block is erased, then written before the next read.
    EXPECT_EQ(platform.CallsNamed({"ReadFile", "KernelIoControl"}),
              (Lines{read, Erase(16), read, Erase(17), Write(17),
                     "ReadFile(0x4000, ptr, 7, ptr, null) -> 1 [7]", Erase(18), Write(18), Write(16)}));
    ExpectBlockHolds(16, Piece(file, 0));
    ExpectBlockHolds(17, Piece(file, 1));
    ExpectBlockHolds(18, Piece(file, 2));
    // The header's own buffer is gone again; the context's are still held.
    EXPECT_EQ(platform.LiveAllocations(), 5u);
}

// Unlike a failed erase, a failed write ends the update: no bad mark is sent and no other block is
// tried. Blocks 17 and 18 are complete by then, hence the two marks in the log, but block 16 stays
// blank.
TEST_F(Writer, FailedHeaderWriteLeavesNoPictureAndIsNotRetried) {
    platform.flash.writeFail = {16};
    const Bytes& file = PutFile(3 * kBlock);
    Init();

    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(Log(), kSizeOf + "393216 bytes\nupdate->##Nand_UpdateSplash: write block[16] failed!\n");
    EXPECT_EQ(platform.Requests(), (Lines{Erase(16), Erase(17), Write(17), Erase(18), Write(18), Write(16, false)}));
    EXPECT_EQ(platform.flash.BlockData(16), Bytes(kBlock, 0xFF)) << "erased: no header at the start";
    ExpectBlockHolds(17, Piece(file, 1));
    ExpectBlockHolds(18, Piece(file, 2));
    EXPECT_EQ(platform.flash.ProgrammedBlocks(), (Blocks{17, 18}));
    ExpectFileClosed();
}

// Pieces after the first are written in order, so 17 is done when 18 fails. The held-back header
// is then never written, and block 16 remains erased.
TEST_F(Writer, WriteFailurePartWayLeavesTheHeaderBlockErased) {
    platform.flash.writeFail = {18};
    const Bytes& file = PutFile(3 * kBlock);
    Init();

    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(Log(), kSizeOf + "393216 bytes\nupdate->#Nand_UpdateSplash: write block[18] failed!\n");
    EXPECT_EQ(platform.Requests(), (Lines{Erase(16), Erase(17), Write(17), Erase(18), Write(18, false)}));
    EXPECT_EQ(platform.flash.BlockData(16), Bytes(kBlock, 0xFF));
    ExpectBlockHolds(17, Piece(file, 1));
    EXPECT_EQ(platform.flash.ProgrammedBlocks(), Blocks{17});
}

TEST_F(Writer, HeaderBufferThatCannotBeAllocatedStopsBeforeAnyErase) {
    PutFile(2 * kBlock);
    Init();
    // Makes the next allocation fail. It has to be set after Init, because the scan's own
    // allocations are part of the count.
    platform.failAllocation = platform.AllocationCount() + 1;

    EXPECT_EQ(Update(), 0);
    // The comparison is exact, and the expected text of this message ends in \r\n where the others
    // end in \n.
    EXPECT_EQ(Log(), kSizeOf + "262144 bytes\nupdate->Nand_UpdateSplash: allocate header block buffer failed!\r\n");
    EXPECT_EQ(platform.Requests(), Lines{});
    EXPECT_EQ(platform.CallsNamed({"ReadFile"}), Lines{});
    ExpectFileClosed();
}

// ---- Pictures the boot loader could not show --------------------------------------

// The first piece, read before anything is erased, must begin with "BM" and
// give a length from 54 bytes up to the file's own size. What fails is named
// and nothing is erased, written or read again.
struct HeaderCase {
    const char* name;
    Bytes start;             // the file's first bytes; Pattern after them
    std::size_t fileBytes;
    std::string refusal;     // empty: written
};

void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }

// Lowest byte first, whatever the machine's own byte order: 5001 is 0x1389 and gives 89 13 00 00.
Bytes Le32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}
// The length sits directly behind the two letters, in bytes 2 to 5. A file therefore needs at
// least six bytes before its length can be read at all.
Bytes BmWithLength(std::uint32_t length) {
    Bytes start{'B', 'M'};
    const Bytes le = Le32(length);
    start.insert(start.end(), le.begin(), le.end());
    return start;
}

class Headers : public Writer, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(Headers, ArePicturesTheBootLoaderCanShowOrAreRefusedBeforeAnyErase) {
    const HeaderCase& c = GetParam();
    // Block 16 holds the old picture: a refusal must leave it as it is.
    const Bytes old = PicturePattern(kBlock, 5);
    const std::vector<std::uint8_t> info(64 * 8, 0xFC);
    platform.flash.Program(16 * 64, 64, old.data(), info.data());
    platform.flash.writes.clear();
    // Pattern rather than PicturePattern, so that the bytes after the given start come from no
    // ready-made header. Seed 4 differs from the old picture's 5, which keeps new and old data
    // apart in the comparisons.
    Bytes file = Pattern(c.fileBytes, 4);
    // The smaller of the two sizes bounds the copy, so a start longer than the file cannot write
    // past its end.
    std::copy_n(c.start.begin(), std::min(c.start.size(), file.size()), file.begin());
    platform.PutFile(kPath, file);
    Init();

    const std::string sizeLine = kSizeOf + std::to_string(c.fileBytes) + " bytes\n";
    const Lines reads = platform.CallsNamed({"ReadFile"});
    if (c.refusal.empty()) {
        EXPECT_EQ(Update(), 1);
        // Rounds up to whole blocks: 262147 bytes give 393218 / 131072 = 3 marks, and 54 bytes
        // give 1.
        EXPECT_EQ(Log(), sizeLine + "update->" + std::string((c.fileBytes + kBlock - 1) / kBlock, '#') + "\n");
        ExpectBlockHolds(16, Piece(file, 0));
    } else {
        EXPECT_EQ(Update(), 0);
        // A refused header is logged straight after the size line, without the arrow. A failed
        // first read or header allocation, by contrast, is logged behind it.
        EXPECT_EQ(Log(), sizeLine + c.refusal);
        EXPECT_EQ(platform.Requests(), Lines{});
        // One read of at most a block, even when the file is larger: the 393216-byte case reads
        // 131072 bytes and stops.
        EXPECT_EQ(platform.CallsNamed({"ReadFile"}),
                  Lines{"ReadFile(0x4000, ptr, " + std::to_string(std::min<std::size_t>(c.fileBytes, kBlock)) +
                        ", ptr, null) -> 1 [" + std::to_string(std::min<std::size_t>(c.fileBytes, kBlock)) + "]"});
        EXPECT_EQ(platform.flash.BlockData(16), old);
    }
    ExpectFileClosed();
}

// The letters are tested first, then whether the length field is complete, then its range. At 5000
// bytes a length of 54 passes, while 53 and 5001 are refused. A single 'B' fails on the letters,
// and five bytes starting with BM fail on the length field.
INSTANTIATE_TEST_SUITE_P(
    NandUpdateSplash, Headers,
    ::testing::Values(
        HeaderCase{"APngRenamed", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 5000,
                   "Nand_UpdateSplash: \\usbdisk\\a.bmp does not begin with BM, the boot loader would not "
                   "show it!\n"},
        HeaderCase{"LowerCaseBm", {'b', 'm'}, 5000,
                   "Nand_UpdateSplash: \\usbdisk\\a.bmp does not begin with BM, the boot loader would not "
                   "show it!\n"},
        HeaderCase{"OneByte", {'B'}, 1,
                   "Nand_UpdateSplash: \\usbdisk\\a.bmp does not begin with BM, the boot loader would not "
                   "show it!\n"},
        HeaderCase{"EndsBeforeTheLength", {'B', 'M', 0x36, 0x00, 0x00}, 5,
                   "Nand_UpdateSplash: \\usbdisk\\a.bmp ends within its BMP header, the boot loader would "
                   "not show it!\n"},
        HeaderCase{"LengthBelowTheHeaders", BmWithLength(53), 5000,
                   "Nand_UpdateSplash: the BMP header of \\usbdisk\\a.bmp gives a length of 53 bytes, less "
                   "than a BMP header, the boot loader would not show it!\n"},
        HeaderCase{"LengthZero", BmWithLength(0), 5000,
                   "Nand_UpdateSplash: the BMP header of \\usbdisk\\a.bmp gives a length of 0 bytes, less "
                   "than a BMP header, the boot loader would not show it!\n"},
        HeaderCase{"LengthOneBeyondTheFile", BmWithLength(5001), 5000,
                   "Nand_UpdateSplash: the BMP header of \\usbdisk\\a.bmp gives a length of 5001 bytes, but "
                   "the file holds 5000 bytes, the boot loader would not show it!\n"},
        // Beyond 31 bits: the length is unsigned, never a negative number.
        HeaderCase{"LengthOfAllOnes", BmWithLength(0xFFFFFFFFu), 3 * kBlock,
                   "Nand_UpdateSplash: the BMP header of \\usbdisk\\a.bmp gives a length of 4294967295 "
                   "bytes, but the file holds 393216 bytes, the boot loader would not show it!\n"},
        // A short file that says it is longer: the boot loader would read on into the fill.
        HeaderCase{"ShortFileClaimingTheHeaders", BmWithLength(54), 53,
                   "Nand_UpdateSplash: the BMP header of \\usbdisk\\a.bmp gives a length of 54 bytes, but "
                   "the file holds 53 bytes, the boot loader would not show it!\n"},
        HeaderCase{"LengthExactlyTheFile", BmWithLength(2 * kBlock + 3), 2 * kBlock + 3, ""},
        HeaderCase{"LengthOfTheHeadersAlone", BmWithLength(54), 54, ""},
        // Bytes after the picture's length are stored too; the boot loader does not read them.
        HeaderCase{"LengthBelowTheFile", BmWithLength(54), 5000, ""}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

// ---- Blocks whose status could not be read ----------------------------------------

struct UnreadBelow {
    const char* name;
    std::set<std::uint32_t> statusFail;
    std::size_t fileBytes;
    std::string message;
};

void PrintTo(const UnreadBelow& c, std::ostream* out) { *out << c.name; }

class UnreadAtOrBelowTheStart : public Writer, public ::testing::WithParamInterface<UnreadBelow> {};

// The run ends after the size line: no read, no erase and no mark. Unread blocks from here down
// are not repaired with a bad mark, unlike those passed later between pieces.
TEST_P(UnreadAtOrBelowTheStart, IsRefusedBeforeAnythingElse) {
    const UnreadBelow& c = GetParam();
    platform.flash.statusFail = c.statusFail;
    PutFile(c.fileBytes);
    Init();

    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(Log(), kSizeOf + std::to_string(c.fileBytes) + " bytes\n" + c.message);
    EXPECT_EQ(platform.Requests(), Lines{});
    EXPECT_EQ(platform.CallsNamed({"ReadFile"}), Lines{});
    ExpectFileClosed();
}

// The scan treats an unread block as unusable, so one at or below 16 moves the start to 17. With
// 3, 9 and 40 unread, only 3 and 9 lie below the start; it moves to 18 and the message names 3,
// the lowest.
INSTANTIATE_TEST_SUITE_P(
    NandUpdateSplash, UnreadAtOrBelowTheStart,
    ::testing::Values(
        UnreadBelow{"BelowTheLogicalStart", {5}, 1000,
                    "Nand_UpdateSplash: status of block[5] could not be read, the boot loader would not find "
                    "the picture at block[17]!\n"},
        UnreadBelow{"TheLogicalStartItself", {16}, 1000,
                    "Nand_UpdateSplash: status of block[16] could not be read, the boot loader would not find "
                    "the picture at block[17]!\n"},
        UnreadBelow{"TheFirstOfSeveralIsNamed", {3, 9, 40}, 1000,
                    "Nand_UpdateSplash: status of block[3] could not be read, the boot loader would not find "
                    "the picture at block[18]!\n"},
        // Comes before the room check, which this picture would fail too.
        UnreadBelow{"BeforeTheRoomCheck", {0}, 200 * 1024 * 1024,
                    "Nand_UpdateSplash: status of block[0] could not be read, the boot loader would not find "
                    "the picture at block[17]!\n"},
        // An empty picture writes nothing, but would not be found either.
        UnreadBelow{"EmptyPicture", {16}, 0,
                    "Nand_UpdateSplash: status of block[16] could not be read, the boot loader would not find "
                    "the picture at block[17]!\n"}),
    [](const ::testing::TestParamInfo<UnreadBelow>& info) { return std::string(info.param.name); });

TEST_F(Writer, UnreadBlockBetweenPiecesGetsTheBadMarkAsItIsPassed) {
    platform.flash.statusFail = {17, 18};
    const Bytes before(kBlock, 0x5A);
    // The information starts as all 0xFF, so what is read back from sector 1088 at the end is just
    // what the mark put there.
    std::vector<std::uint8_t> info(64 * 8, 0xFF);
    platform.flash.Program(17 * 64, 64, before.data(), info.data());
    platform.flash.writes.clear();
    const Bytes& file = PutFile(kBlock + 1);
    Init();

    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(Log(), kSizeOf + "131073 bytes\nupdate->##\n");
    // Both unread blocks are marked on the way from 16 to 19, before 19 is erased. Without a mark
    // on flash, a reader that steps over only bad blocks would take 17 for the second piece.
    EXPECT_EQ(platform.Requests(), (Lines{Erase(16), Mark(17), Mark(18), Erase(19), Write(19), Write(16)}));
    EXPECT_EQ(platform.flash.SectorInfoBytes(17 * 64), kBadMark);
    EXPECT_EQ(platform.flash.SectorInfoBytes(18 * 64), kBadMark);
    EXPECT_EQ(platform.flash.BlockData(17), before) << "a mark, not an erase";
    ExpectBlockHolds(16, Piece(file, 0));
    ExpectBlockHolds(19, Piece(file, 1));
    ExpectTableUnchanged();
}

// The search for a replacement block follows the same rule as the search for the next piece's
// block: 16 is marked for its failed erase, 17 because its status is unknown, and the piece goes
// to 18.
TEST_F(Writer, UnreadBlockPassedAfterAFailedEraseGetsTheBadMarkToo) {
    platform.flash.eraseFail = {16};
    platform.flash.statusFail = {17};
    const Bytes& file = PutFile(100);
    Init();

    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(Log(), kSizeOf + "100 bytes\nupdate->Nand_UpdateSplash: erase block[16] failed!\n#\n");
    EXPECT_EQ(platform.Requests(), (Lines{Erase(16, false), Mark(16), Mark(17), Erase(18), Write(18)}));
    ExpectBlockHolds(18, Piece(file, 0));
}

// The update marks an unread block only when it has to pass it. One full block ends at 16, so 17
// is never reached and receives no request.
TEST_F(Writer, UnreadBlocksAfterTheLastPieceAreLeftAlone) {
    platform.flash.statusFail = {17};
    PutFile(kBlock);
    Init();

    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(platform.Requests(), (Lines{Erase(16), Write(16)}));
}

// A bad mark is itself a write, so putting the block in `writeFail` is what makes its mark fail.
// `progress` is the log after the arrow, and `requests` is the complete request list up to the
// stop.
struct MarkFailure {
    const char* name;
    std::set<std::uint32_t> eraseFail;
    std::set<std::uint32_t> statusFail;
    std::set<std::uint32_t> writeFail;
    std::size_t fileBytes;
    std::string progress;
    Lines requests;
};

void PrintTo(const MarkFailure& c, std::ostream* out) { *out << c.name; }

class MarkFailures : public Writer, public ::testing::WithParamInterface<MarkFailure> {};

// A block that can be neither used nor marked ends the update at once. The refused mark is the
// last request in each case, and the next block is not tried.
TEST_P(MarkFailures, EndTheUpdateNamingTheBlock) {
    const MarkFailure& c = GetParam();
    platform.flash.eraseFail = c.eraseFail;
    platform.flash.statusFail = c.statusFail;
    platform.flash.writeFail = c.writeFail;
    PutFile(c.fileBytes);
    Init();

    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(Log(), kSizeOf + std::to_string(c.fileBytes) + " bytes\nupdate->" + c.progress);
    EXPECT_EQ(platform.Requests(), c.requests);
    ExpectFileClosed();
}

std::string RefusedMark(std::uint32_t block) {
    return "KernelIoControl(0x1013e80, req{2," + std::to_string(block * 64) + ",1,0,0x10000000}, 20, null, 0, null) -> 0";
}

// When the first erase of 16 fails and its mark does too, two requests are all there is. In the
// other cases 16 is already erased when 17 stops the run, and its header is never written.
INSTANTIATE_TEST_SUITE_P(
    NandUpdateSplash, MarkFailures,
    ::testing::Values(
        // Neither erased nor marked, the old header stays where the boot loader finds it.
        MarkFailure{"AfterAFailedEraseOfTheHeaderBlock", {16}, {}, {16}, 100,
                    "Nand_UpdateSplash: erase block[16] failed!\nNand_UpdateSplash: mark block[16] as bad failed!\n",
                    {Erase(16, false), RefusedMark(16)}},
        MarkFailure{"AfterAFailedEraseOfALaterBlock", {17}, {}, {17}, 2 * kBlock,
                    "Nand_UpdateSplash: erase block[17] failed!\nNand_UpdateSplash: mark block[17] as bad failed!\n",
                    {Erase(16), Erase(17, false), RefusedMark(17)}},
        MarkFailure{"OnAnUnreadBlockBetweenPieces", {}, {17}, {17}, 2 * kBlock,
                    "Nand_UpdateSplash: mark block[17] as bad failed!\n", {Erase(16), RefusedMark(17)}}),
    [](const ::testing::TestParamInfo<MarkFailure>& info) { return std::string(info.param.name); });

// ---- Reads ----------------------------------------------------------------------

struct ReadCase {
    const char* name;
    std::size_t fileBytes;
    std::optional<std::uint64_t> reportedSize;
    std::map<int, FakeFile::ScriptedRead> reads;
    std::string progress;  // after the size line
    Blocks erased;
    Blocks programmed;
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class Reads : public Writer, public ::testing::WithParamInterface<ReadCase> {};

// Every piece is read in full before its own block is erased, so a failing or short read costs
// that block nothing. What is lost depends on the header block, which is erased once the first
// read has passed its checks.
TEST_P(Reads, StopBeforeTheErase) {
    const ReadCase& c = GetParam();
    PutFile(c.fileBytes);
    platform.files[kPath].reportedSize = c.reportedSize;
    platform.files[kPath].reads = c.reads;
    Init();

    EXPECT_EQ(Update(), 0);
    const std::uint64_t size = c.reportedSize.value_or(c.fileBytes);
    EXPECT_EQ(Log(), kSizeOf + std::to_string(size) + " bytes\n" + c.progress);
    EXPECT_EQ(platform.flash.erased, c.erased);
    EXPECT_EQ(platform.flash.ProgrammedBlocks(), c.programmed);
    ExpectFileClosed();
}

// Read 1 is the header piece, read 2 goes to block 17 and read 3 to 18. If read 3 fails, 16 and 17
// have been erased and 17 written, but 18 is untouched. A file that shrank from three blocks to
// two fails the same way, with 0 bytes on its third read.
INSTANTIATE_TEST_SUITE_P(
    NandUpdateSplash, Reads,
    ::testing::Values(
        // The header piece is read before anything is erased: the old picture stays whole.
        ReadCase{"FirstReadFails", 2 * kBlock, {}, {{1, {true, 0}}},
                 "update->Nand_UpdateSplash: 131072 left in \\usbdisk\\a.bmp, but only read 0!\n", {}, {}},
        ReadCase{"FirstReadShort", 2 * kBlock, {}, {{1, {false, 99}}},
                 "update->Nand_UpdateSplash: 131072 left in \\usbdisk\\a.bmp, but only read 99!\n", {}, {}},
        // Later, the header block is erased already: no picture is left.
        ReadCase{"LaterReadFails", 3 * kBlock, {}, {{3, {true, 0}}},
                 "update->#Nand_UpdateSplash: 131072 left in \\usbdisk\\a.bmp, but only read 0!\n", {16, 17}, {17}},
        ReadCase{"ShortRead", 2 * kBlock, {}, {{2, {false, 1000}}},
                 "update->Nand_UpdateSplash: 131072 left in \\usbdisk\\a.bmp, but only read 1000!\n", {16}, {}},
        // The first number is the size of this read, not what is still to be written.
        ReadCase{"ShortLastPiece", kBlock + 100, {}, {{2, {false, 50}}},
                 "update->Nand_UpdateSplash: 100 left in \\usbdisk\\a.bmp, but only read 50!\n", {16}, {}},
        ReadCase{"FileShrankAfterItsSizeWasTaken", 2 * kBlock, 3 * kBlock, {},
                 "update->#Nand_UpdateSplash: 131072 left in \\usbdisk\\a.bmp, but only read 0!\n", {16, 17}, {17}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// ---- Running out of blocks ------------------------------------------------------

TEST_F(Writer, RunningOutAfterAWrittenBlockNamesTheRegionsLastBlock) {
    // Four usable blocks at the end, two of which fail to erase: room enough
    // on the table for three pieces, but only two blocks take one.
    MarkBad(16, 1019);
    // The header piece fails on 1020 and 1021 and gets 1022; the second piece gets 1023. The third
    // finds nothing left, and the message names 1023, the block the search started from.
    platform.flash.eraseFail = {1020, 1021};
    const Bytes& file = PutFile(3 * kBlock);
    Init();

    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(Log(), kSizeOf +
                         "393216 bytes\nupdate->Nand_UpdateSplash: erase block[1020] failed!\n"
                         "Nand_UpdateSplash: erase block[1021] failed!\n"
                         "#Nand_UpdateSplash: no good block for block[1023]!\n");
    EXPECT_EQ(platform.Requests(), (Lines{Erase(1020, false), Mark(1020), Erase(1021, false), Mark(1021), Erase(1022),
                                    Erase(1023), Write(1023)}));
    EXPECT_EQ(platform.flash.BlockData(1022), Bytes(kBlock, 0xFF)) << "the header block, erased, never written";
    ExpectBlockHolds(1023, Piece(file, 1));
    // The third piece is not read: a block is looked for first.
    EXPECT_EQ(platform.CallsNamed({"ReadFile"}).size(), 2u);
    ExpectTableUnchanged();
    ExpectFileClosed();
}

// Blocks 0 to 15 are good, so the start is 1022, and the room check passes with two blocks for 100
// bytes. Both erases fail and the only piece finds no place, so nothing but two bad marks reaches
// the flash.
TEST_F(Writer, RunningOutAfterAFailedEraseNamesTheFailedBlock) {
    MarkBad(16, 1021);
    platform.flash.eraseFail = {1022, 1023};
    PutFile(100);
    Init();

    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(Log(), kSizeOf +
                         "100 bytes\nupdate->Nand_UpdateSplash: erase block[1022] failed!\n"
                         "Nand_UpdateSplash: erase block[1023] failed!\n"
                         "Nand_UpdateSplash: no good block for block[1023]!\n");
    EXPECT_EQ(platform.Requests(), (Lines{Erase(1022, false), Mark(1022), Erase(1023, false), Mark(1023)}));
    ExpectFileClosed();
}

// ---- The room check ---------------------------------------------------------------

struct Room {
    const char* name;
    std::set<std::uint32_t> bad;
    std::uint64_t size;
    std::uint64_t room;       // usable blocks from the start to the end, in bytes
    Blocks written;           // empty when refused
};

void PrintTo(const Room& c, std::ostream* out) { *out << c.name; }

class RoomCheck : public Writer, public ::testing::WithParamInterface<Room> {};

TEST_P(RoomCheck, RefusesWhatDoesNotFitBeforeAnythingIsErased) {
    const Room& c = GetParam();
    for (const std::uint32_t b : c.bad) platform.flash.status[b] = BLOCK_STATUS_BAD;
    // Everything from 21 up is bad, which leaves 16 to 20 as at most five usable blocks and keeps
    // the test files small.
    MarkBad(21, 1023);
    PutFile(static_cast<std::size_t>(c.size));
    Init();

    const std::string sizeLine = kSizeOf + std::to_string(c.size) + " bytes";
    if (c.written.empty()) {
        EXPECT_EQ(Update(), 0);
        // The size is logged twice on a refusal: once as its own line, then again as the beginning
        // of the line that gives the room.
        EXPECT_EQ(Log(), sizeLine + "\n" + sizeLine + ", but only " + std::to_string(c.room) +
                             " bytes are left in the reserved region!\n");
        EXPECT_EQ(platform.Requests(), Lines{});
        EXPECT_EQ(platform.CallsNamed({"ReadFile"}), Lines{});
    } else {
        EXPECT_EQ(Update(), 1);
        EXPECT_EQ(Log(), sizeLine + "\nupdate->" + std::string(c.written.size(), '#') + "\n");
        EXPECT_EQ(platform.flash.ProgrammedBlocks(), c.written);
    }
    ExpectFileClosed();
}

// Five blocks hold 655360 bytes, so 655361 are refused. With 17 bad, four blocks hold 524288
// bytes, and a picture of exactly that size takes 16, 18, 19 and 20.
INSTANTIATE_TEST_SUITE_P(
    NandUpdateSplash, RoomCheck,
    ::testing::Values(Room{"FiveBlocksFit", {}, 5 * kBlock, 5 * kBlock, {16, 17, 18, 19, 20}},
                      Room{"OneByteMoreIsRefused", {}, 5 * kBlock + 1, 5 * kBlock, {}},
                      Room{"BadBlocksGiveNoRoom", {17}, 4 * kBlock + 1, 4 * kBlock, {}},
                      Room{"BadBlocksAreSteppedOver", {17}, 4 * kBlock, 4 * kBlock, {16, 18, 19, 20}},
                      // Counted from the mapped start, 17, not from the logical one.
                      Room{"RoomStartsAtTheMappedBlock", {3}, 4 * kBlock + 1, 4 * kBlock, {}}),
    [](const ::testing::TestParamInfo<Room>& info) { return std::string(info.param.name); });

TEST_F(Writer, SizeBeyond32BitsIsTakenWholeAndRefused) {
    PutFile(0);
    // The low word of this size is 0 and the high word 1. Taken without the high word, it would
    // look like an empty file. The room in the message is blocks 16 to 1023: 1008 times 131072 is
    // 132120576.
    platform.files[kPath].reportedSize = 0x100000000ull;
    Init();

    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(Log(), kSizeOf + "4294967296 bytes\n" + kSizeOf +
                         "4294967296 bytes, but only 132120576 bytes are left in the reserved region!\n");
    EXPECT_EQ(platform.CallsNamed({"GetFileSize"}), Lines{"GetFileSize(0x4000, ptr) -> 0 [high 1]"});
    EXPECT_EQ(platform.Requests(), Lines{});
}

TEST_F(Writer, AllOnesLowWordWithoutAnErrorIsASize) {
    PutFile(0);
    // The low word equals the value GetFileSize also returns on failure, so only the error code
    // tells the two apart. Here none is set, and the number has to be taken as a size.
    platform.files[kPath].reportedSize = 0xFFFFFFFFull;
    Init();

    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(Log(), kSizeOf + "4294967295 bytes\n" + kSizeOf +
                         "4294967295 bytes, but only 132120576 bytes are left in the reserved region!\n");
}

TEST_F(Writer, FailedGetFileSize) {
    PutFile(100);
    platform.files[kPath].sizeError = ERROR_ACCESS_DENIED;
    Init();

    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(Log(), "Nand_UpdateSplash: can not get size of \\usbdisk\\a.bmp!\n");
    // The same return value as for a size of 4294967295 bytes, but GetLastError gives 5, access
    // denied. The file is still closed, and no size line is logged.
    EXPECT_EQ(platform.FlashTraffic(),
              (Lines{"CreateFileW(\\usbdisk\\a.bmp, 0x80000000, 0x3, null, 3, 0x10000000, null) -> 0x4000",
                     "GetFileSize(0x4000, ptr) -> 4294967295", "GetLastError() -> 5",
                     "CloseHandle(0x4000) -> 1"}));
}

// ---- Opening --------------------------------------------------------------------

// The board's disk is mounted read-only: the picture is read-only too.
TEST_F(Writer, ReadOnlyPictureOpensForReading) {
    PutFile(100);
    Init();

    EXPECT_EQ(Update(), 1);
    // 0x80000000 is GENERIC_READ alone; asking for write access as well would fail on a read-only
    // file.
    EXPECT_EQ(platform.CallsNamed({"CreateFileW"}),
              Lines{"CreateFileW(\\usbdisk\\a.bmp, 0x80000000, 0x3, null, 3, 0x10000000, null) -> 0x4000"});
}

TEST_F(Writer, MissingPicture) {
    Init();
    EXPECT_EQ(Update(u"\\usbdisk\\none.bmp"), 0);
    EXPECT_EQ(Log(), "Nand_UpdateSplash: Open device file \\usbdisk\\none.bmp failed!\n");
    // The open failed, so there is no handle to measure or close, and the call list ends here.
    EXPECT_EQ(platform.FlashTraffic(),
              Lines{"CreateFileW(\\usbdisk\\none.bmp, 0x80000000, 0x3, null, 3, 0x10000000, null) -> INVALID"});
}

TEST_F(Writer, PercentSignsInThePathAreQuotedUnchanged) {
    // The path must go into messages as an argument, not as part of a format string: %d and %s
    // stay as typed and %% is not shortened to one sign. Both the size line and the open failure
    // are checked.
    const char16_t* path = u"\\usbdisk\\100%d%s%%x.bmp";
    platform.PutFile(path, PicturePattern(100));
    Init();

    EXPECT_EQ(Update(path), 1);
    EXPECT_EQ(Update(u"\\usbdisk\\%s%d.bmp"), 0);
    EXPECT_EQ(Log(),
              "Nand_UpdateSplash: size of \\usbdisk\\100%d%s%%x.bmp = 100 bytes\nupdate->#\n"
              "Nand_UpdateSplash: Open device file \\usbdisk\\%s%d.bmp failed!\n");
}

TEST_F(Writer, ChangesNothingInTheContextButTheBlockBuffer) {
    // The bad block 3 moves the start to 17, so the context is checked after a run that had to map
    // the start as well.
    platform.flash.status = {{3, BLOCK_STATUS_BAD}};
    PutFile(3 * kBlock);
    Init();
    // A copy of the context's members from before the update. The status table's contents are
    // compared separately, by ExpectTableUnchanged.
    const NandContext before = nand();

    EXPECT_EQ(Update(), 1);
    const NandContext& after = nand();
    EXPECT_EQ(after.BlockDataBuffer, before.BlockDataBuffer);
    EXPECT_EQ(after.SectorInfoBuffer, before.SectorInfoBuffer);
    EXPECT_EQ(after.ReservedBlockStatus, before.ReservedBlockStatus);
    EXPECT_EQ(after.ReservedBlockCount, before.ReservedBlockCount);
    EXPECT_EQ(after.CachedFlashInfo, before.CachedFlashInfo);
    EXPECT_EQ(after.Initialized, before.Initialized);
    EXPECT_EQ(after.ScanStart, 0u);
    ExpectTableUnchanged();
    const auto* info = reinterpret_cast<const std::uint8_t*>(after.SectorInfoBuffer);
    // The information buffer covers 64 sectors of 8 bytes and must end up holding the prepared
    // pattern throughout: 0xFC in byte 4 of each sector, 0xFF elsewhere.
    for (std::size_t i = 0; i < 64 * 8; ++i) EXPECT_EQ(info[i], i % 8 == 4 ? 0xFC : 0xFF) << i;
}

}  // namespace
}  // namespace splash
