#include <gtest/gtest.h>

#include <memory>

#include "support/BoardTestSupport.h"
#include "targets/board/SimulatedNand.h"

namespace splash::board {
namespace {

using namespace testing;

// SectorInfo bytes as the writer lays them: Reserved1, OemReserved, BadBlock, Reserved2.
std::vector<std::uint8_t> Info(std::uint8_t oem, std::uint8_t bad = 0xFF) {
    return {0xFF, 0xFF, 0xFF, 0xFF, oem, bad, 0xFF, 0xFF};
}

class SimulatedNandTest : public ::testing::Test {
protected:
    void SetUp() override {
        NandImage::Create(file_, SmallGeometry());
        Reopen({});
    }
    void Reopen(FaultConfig faults) {
        nand_.reset();
        nand_ = std::make_unique<SimulatedNand>(NandImage::Open(file_, SmallGeometry()), std::move(faults));
    }
    void PutSpare(std::uint32_t block, std::uint32_t sector, std::vector<std::uint8_t> bytes) {
        WriteBytes(file_, RawOffset(block, sector) + kSectorBytes, bytes);
    }
    std::vector<std::uint8_t> Image() const { return ReadAll(file_); }

    TempDir dir_;
    std::filesystem::path file_ = dir_ / "nand.img";
    std::unique_ptr<SimulatedNand> nand_;
};

TEST_F(SimulatedNandTest, InfoIsTheGeometryWithTheBlocksDataSize) {
    const FlashInfo info = nand_->GetInfo();
    EXPECT_EQ(info.FlashType, 2u);
    EXPECT_EQ(info.NbBlock, 8u);
    EXPECT_EQ(info.NbBytePerBlock, 2048u);
    EXPECT_EQ(info.NbSectorPerBlock, 4u);
    EXPECT_EQ(info.NbBytePerSector, 512u);
}

struct StatusCase {
    const char* what;
    std::uint8_t oem;
    std::uint8_t bad;
    std::uint32_t status;
};

class BlockStatusTest : public SimulatedNandTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(BlockStatusTest, ComesFromTheFirstSectorsSpare) {
    PutSpare(3, 0, Info(GetParam().oem, GetParam().bad));
    EXPECT_EQ(nand_->BlockStatus(3), std::optional<std::uint32_t>(GetParam().status)) << GetParam().what;
    EXPECT_EQ(nand_->BlockStatus(2), std::optional<std::uint32_t>(0));  // its neighbours stay erased
    EXPECT_EQ(nand_->BlockStatus(4), std::optional<std::uint32_t>(0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockStatusTest,
    ::testing::Values(StatusCase{"erased", 0xFF, 0xFF, 0},
                      StatusCase{"read-only", 0xFD, 0xFF, 4},
                      StatusCase{"reserved", 0xFE, 0xFF, 8},
                      StatusCase{"reserved and read-only", 0xFC, 0xFF, 12},
                      StatusCase{"other OEM bits only", 0x03, 0xFF, 0},
                      StatusCase{"bad mark 0x00", 0xFF, 0x00, 2},
                      StatusCase{"any bad mark but 0xFF", 0xFF, 0xFE, 2},
                      StatusCase{"bad wins over the flags", 0xFC, 0x00, 2}));

TEST_F(SimulatedNandTest, OnlyTheFirstSectorsSpareCounts) {
    PutSpare(3, 1, Info(0xFC, 0x00));
    EXPECT_EQ(nand_->BlockStatus(3), std::optional<std::uint32_t>(0));
}

TEST_F(SimulatedNandTest, StatusOfABlockOutOfRangeOrListedIsNotServed) {
    EXPECT_EQ(nand_->BlockStatus(kBlocks), std::nullopt);
    EXPECT_EQ(nand_->BlockStatus(0xFFFFFFFFu), std::nullopt);
    Reopen({.status_fail = {5}});
    EXPECT_EQ(nand_->BlockStatus(5), std::nullopt);
    EXPECT_EQ(nand_->BlockStatus(4), std::optional<std::uint32_t>(0));
}

TEST_F(SimulatedNandTest, EraseSetsTheWholeBlockDataAndSpareToFF) {
    const std::vector<std::uint8_t> written = Pattern(kRawBlock * 3, 0);
    WriteBytes(file_, RawOffset(2, 0), written);
    ASSERT_TRUE(nand_->EraseBlock(3));
    std::vector<std::uint8_t> expected = written;
    std::fill(expected.begin() + kRawBlock, expected.begin() + 2 * kRawBlock, 0xFF);
    EXPECT_EQ(ReadBytes(file_, RawOffset(2, 0), 3 * kRawBlock), expected);
}

TEST_F(SimulatedNandTest, EraseOutOfRangeOrListedChangesNothing) {
    WriteBytes(file_, 0, Pattern(kSmallImageBytes, 9));
    const std::vector<std::uint8_t> before = Image();
    Reopen({.erase_fail = {6}});
    EXPECT_FALSE(nand_->EraseBlock(6));
    EXPECT_FALSE(nand_->EraseBlock(kBlocks));
    EXPECT_EQ(Image(), before);
    EXPECT_TRUE(nand_->EraseBlock(5));  // only the listed block refuses
}

// The image cut short under the chip: the status read of a block past the
// cut fails, and from then on the chip is gone. It serves no status, erase or
// write, of blocks the file still holds too, so a failure the host caused is
// never answered with a bad mark or a write to the next block.
TEST_F(SimulatedNandTest, AChipWhoseImageFailedServesNothingMore) {
    WriteBytes(file_, 0, Pattern(kSmallImageBytes, 5));
    std::filesystem::resize_file(file_, RawOffset(6, 0));
    const std::vector<std::uint8_t> left = Image();
    EXPECT_FALSE(nand_->gone());
    EXPECT_EQ(nand_->BlockStatus(6), std::nullopt);
    EXPECT_TRUE(nand_->gone());

    EXPECT_EQ(nand_->BlockStatus(0), std::nullopt);
    EXPECT_FALSE(nand_->EraseBlock(1));
    const std::vector<std::uint8_t> mark = Info(0xFF, 0x00);
    EXPECT_FALSE(nand_->WriteSectors(2 * kSectorsPerBlock, 1, {}, mark));
    EXPECT_FALSE(nand_->WriteSectors(3 * kSectorsPerBlock, 1, std::vector<std::uint8_t>(kSectorBytes, 0), mark));
    EXPECT_EQ(nand_->ReadBlockData(0), std::nullopt);
    EXPECT_EQ(Image(), left);
}

TEST_F(SimulatedNandTest, ProgrammingABlockPutsDataAndSectorInfoInPlace) {
    const std::vector<std::uint8_t> data = Pattern(kSectorBytes * kSectorsPerBlock, 0x20, 3);
    std::vector<std::uint8_t> info;
    for (std::uint32_t s = 0; s < kSectorsPerBlock; ++s) {
        const std::vector<std::uint8_t> one = Info(0xFC);
        info.insert(info.end(), one.begin(), one.end());
    }
    ASSERT_TRUE(nand_->WriteSectors(2 * kSectorsPerBlock, kSectorsPerBlock, data, info));

    for (std::uint32_t s = 0; s < kSectorsPerBlock; ++s) {
        SCOPED_TRACE(s);
        const std::vector<std::uint8_t> sectorData(data.begin() + s * kSectorBytes,
                                                   data.begin() + (s + 1) * kSectorBytes);
        EXPECT_EQ(ReadBytes(file_, RawOffset(2, s), kSectorBytes), sectorData);
        EXPECT_EQ(ReadBytes(file_, RawOffset(2, s) + kSectorBytes, kSpareBytes),
                  (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFC, 0xFF, 0xFF, 0xFF,  //
                                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    }
    EXPECT_EQ(ReadBytes(file_, RawOffset(1, 0), kRawBlock), std::vector<std::uint8_t>(kRawBlock, 0xFF));
    EXPECT_EQ(ReadBytes(file_, RawOffset(3, 0), kRawBlock), std::vector<std::uint8_t>(kRawBlock, 0xFF));
    EXPECT_EQ(nand_->BlockStatus(2), std::optional<std::uint32_t>(12));
    EXPECT_EQ(nand_->ReadBlockData(2), std::optional<std::vector<std::uint8_t>>(data));
}

TEST_F(SimulatedNandTest, ProgrammingOnlyClearsBits) {
    // Block 1 holds bytes left there before this flash was opened: it was
    // never erased, so programming ANDs the new bits into the old ones.
    WriteBytes(file_, RawOffset(1, 1), std::vector<std::uint8_t>(kSectorBytes, 0xF0));
    PutSpare(1, 1, Info(0xFE));
    ASSERT_TRUE(nand_->WriteSectors(5, 1, std::vector<std::uint8_t>(kSectorBytes, 0x3C), Info(0xFD)));
    EXPECT_EQ(ReadBytes(file_, RawOffset(1, 1), kSectorBytes), std::vector<std::uint8_t>(kSectorBytes, 0x30));
    EXPECT_EQ(ReadBytes(file_, RawOffset(1, 1) + kSectorBytes, 8), Info(0xFC));

    // 0xFF programs nothing: what is there stays.
    const std::vector<std::uint8_t> before = Image();
    ASSERT_TRUE(nand_->WriteSectors(6, 1, std::vector<std::uint8_t>(kSectorBytes, 0xFF),
                                    std::vector<std::uint8_t>(8, 0xFF)));
    EXPECT_EQ(Image(), before);
}

// After an erase, a block's pages are programmed in ascending order only. A
// request is judged by its first sector in each block it touches, against the
// highest sector of that block programmed since its erase.
struct PageOrderCase {
    const char* what;
    std::uint32_t firstSector;  // of block 2's earlier program, block-relative
    std::uint32_t count;
    std::uint32_t nextSector;   // the request that follows, block-relative
    bool served;
};

class PageOrderTest : public SimulatedNandTest, public ::testing::WithParamInterface<PageOrderCase> {};

TEST_P(PageOrderTest, AProgramBelowAProgrammedPageOfItsBlockIsRefused) {
    const PageOrderCase& c = GetParam();
    constexpr std::uint32_t kBlock = 2 * kSectorsPerBlock;
    ASSERT_TRUE(nand_->EraseBlock(2));
    ASSERT_TRUE(nand_->WriteSectors(kBlock + c.firstSector, c.count, Pattern(c.count * kSectorBytes, 0x10),
                                    Pattern(c.count * 8, 0x20)));
    const std::vector<std::uint8_t> before = Image();
    EXPECT_EQ(nand_->WriteSectors(kBlock + c.nextSector, 1, Pattern(kSectorBytes, 0x30), Info(0xFC)), c.served)
        << c.what;
    if (!c.served) {
        EXPECT_EQ(Image(), before) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageOrderTest,
    ::testing::Values(PageOrderCase{"the next page", 0, 1, 1, true},
                      PageOrderCase{"a page further on", 0, 1, 3, true},
                      PageOrderCase{"the same page again", 1, 1, 1, false},
                      PageOrderCase{"the first page after the rest", 1, 3, 0, false},
                      PageOrderCase{"a page inside the programmed run", 0, 3, 1, false},
                      PageOrderCase{"a page below a lone higher one", 3, 1, 2, false}));

TEST_F(SimulatedNandTest, TheBlockAfterAProgrammedOneIsItsOwn) {
    ASSERT_TRUE(nand_->EraseBlock(2));
    ASSERT_TRUE(nand_->EraseBlock(3));
    ASSERT_TRUE(nand_->WriteSectors(2 * kSectorsPerBlock + 2, 2, Pattern(2 * kSectorBytes, 1), Pattern(16, 2)));
    // A run from block 2's last page into block 3 starts block 2 again: refused whole.
    const std::vector<std::uint8_t> before = Image();
    EXPECT_FALSE(nand_->WriteSectors(2 * kSectorsPerBlock + 3, 2, Pattern(2 * kSectorBytes, 3), Pattern(16, 4)));
    EXPECT_EQ(Image(), before);
    // Block 3 on its own takes its first page, then a run from block 3 into block 4.
    EXPECT_TRUE(nand_->WriteSectors(3 * kSectorsPerBlock, 1, Pattern(kSectorBytes, 5), Pattern(8, 6)));
    EXPECT_TRUE(nand_->WriteSectors(3 * kSectorsPerBlock + 3, 2, Pattern(2 * kSectorBytes, 7), Pattern(16, 8)));
    // The run went on into block 4 at its sector 0, which now counts as programmed.
    EXPECT_FALSE(nand_->WriteSectors(4 * kSectorsPerBlock, 1, Pattern(kSectorBytes, 9), Pattern(8, 10)));
}

TEST_F(SimulatedNandTest, AnEraseStartsABlocksPagesAfresh) {
    ASSERT_TRUE(nand_->EraseBlock(5));
    ASSERT_TRUE(nand_->WriteSectors(5 * kSectorsPerBlock, kSectorsPerBlock,
                                    Pattern(kSectorsPerBlock * kSectorBytes, 1), Pattern(kSectorsPerBlock * 8, 2)));
    EXPECT_FALSE(nand_->WriteSectors(5 * kSectorsPerBlock, 1, Pattern(kSectorBytes, 3), Info(0xFC)));
    // An erase the flash refuses resets nothing.
    Reopen({.erase_fail = {6}});
    ASSERT_TRUE(nand_->WriteSectors(6 * kSectorsPerBlock + 1, 1, Pattern(kSectorBytes, 4), Info(0xFC)));
    EXPECT_FALSE(nand_->EraseBlock(6));
    EXPECT_FALSE(nand_->WriteSectors(6 * kSectorsPerBlock, 1, Pattern(kSectorBytes, 5), Info(0xFC)));

    ASSERT_TRUE(nand_->EraseBlock(5));
    const std::vector<std::uint8_t> data = Pattern(kSectorBytes, 6);
    ASSERT_TRUE(nand_->WriteSectors(5 * kSectorsPerBlock, 1, data, Info(0xFC)));
    EXPECT_EQ(ReadBytes(file_, RawOffset(5, 0), kSectorBytes), data);
}

TEST_F(SimulatedNandTest, TheSpareBytesAloneMayBeProgrammedOnAnyBlock) {
    // A block programmed whole, whose erase then fails, still takes the bad mark
    // on its first sector: the mark carries no data.
    Reopen({.erase_fail = {3}});
    ASSERT_TRUE(nand_->WriteSectors(3 * kSectorsPerBlock, kSectorsPerBlock,
                                    Pattern(kSectorsPerBlock * kSectorBytes, 1), Pattern(kSectorsPerBlock * 8, 0xF0)));
    EXPECT_FALSE(nand_->EraseBlock(3));
    ASSERT_TRUE(nand_->WriteSectors(3 * kSectorsPerBlock, 1, {}, Info(0xFF, 0x00)));
    EXPECT_EQ(nand_->BlockStatus(3), std::optional<std::uint32_t>(BLOCK_STATUS_BAD));
    // Nor does a mark count as a programmed page: data may follow it in order.
    ASSERT_TRUE(nand_->EraseBlock(4));
    ASSERT_TRUE(nand_->WriteSectors(4 * kSectorsPerBlock + 1, 1, {}, Info(0xFC)));
    EXPECT_TRUE(nand_->WriteSectors(4 * kSectorsPerBlock, 1, Pattern(kSectorBytes, 2), Info(0xFF)));
}

TEST_F(SimulatedNandTest, SectorInfoAloneLeavesTheDataAsItWas) {
    const std::vector<std::uint8_t> data = Pattern(kSectorBytes, 1);
    WriteBytes(file_, RawOffset(4, 0), data);
    ASSERT_TRUE(nand_->WriteSectors(4 * kSectorsPerBlock, 1, {}, Info(0xFC)));
    EXPECT_EQ(ReadBytes(file_, RawOffset(4, 0), kSectorBytes), data);
    EXPECT_EQ(ReadBytes(file_, RawOffset(4, 0) + kSectorBytes, kSpareBytes),
              (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFC, 0xFF, 0xFF, 0xFF,  //
                                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(SimulatedNandTest, AWriteMayRunAcrossBlocks) {
    // Sectors 3, 4 and 5: the last of block 0 and the first two of block 1.
    const std::vector<std::uint8_t> data = Pattern(3 * kSectorBytes, 0x40);
    const std::vector<std::uint8_t> info = Pattern(3 * 8, 0x80);
    ASSERT_TRUE(nand_->WriteSectors(3, 3, data, info));
    const std::uint64_t places[3] = {RawOffset(0, 3), RawOffset(1, 0), RawOffset(1, 1)};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ReadBytes(file_, places[i], kSectorBytes),
                  std::vector<std::uint8_t>(data.begin() + i * kSectorBytes, data.begin() + (i + 1) * kSectorBytes));
        EXPECT_EQ(ReadBytes(file_, places[i] + kSectorBytes, 8),
                  std::vector<std::uint8_t>(info.begin() + i * 8, info.begin() + (i + 1) * 8));
    }
    EXPECT_EQ(ReadBytes(file_, RawOffset(0, 2), kRawSector), std::vector<std::uint8_t>(kRawSector, 0xFF));
    EXPECT_EQ(ReadBytes(file_, RawOffset(1, 2), kRawSector), std::vector<std::uint8_t>(kRawSector, 0xFF));
}

TEST_F(SimulatedNandTest, AListedBlockAnywhereInTheRunRefusesTheWholeWrite) {
    Reopen({.write_fail = {1}});
    const std::vector<std::uint8_t> before = Image();
    EXPECT_FALSE(nand_->WriteSectors(3, 2, Pattern(2 * kSectorBytes, 0), std::vector<std::uint8_t>(16, 0)));
    EXPECT_FALSE(nand_->WriteSectors(4, 1, {}, std::vector<std::uint8_t>(8, 0)));
    EXPECT_EQ(Image(), before);
    EXPECT_TRUE(nand_->WriteSectors(3, 1, {}, std::vector<std::uint8_t>(8, 0)));
}

// Page 6 is sector 2 of block 1 (4 sectors a block).
TEST_F(SimulatedNandTest, AWriteCoveringAListedPageIsRefusedWhole) {
    Reopen({.program_fail = {6}});
    const std::vector<std::uint8_t> before = Image();
    const struct {
        const char* what;
        std::uint32_t first, count;
        bool withData;
    } refused[] = {
        {"the page alone", 6, 1, true},
        {"a run over it", 4, 4, true},
        {"a run across blocks ending on it", 3, 4, true},
        {"its spare bytes alone", 6, 1, false},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(nand_->WriteSectors(c.first, c.count, c.withData ? Pattern(c.count * kSectorBytes, 1)
                                                                      : std::vector<std::uint8_t>{},
                                         std::vector<std::uint8_t>(c.count * 8, 0)))
            << c.what;
    }
    EXPECT_EQ(Image(), before);
    // The block's other pages and the block itself still take what they are given.
    EXPECT_TRUE(nand_->WriteSectors(4, 2, Pattern(2 * kSectorBytes, 2), std::vector<std::uint8_t>(16, 0)));
    EXPECT_TRUE(nand_->WriteSectors(7, 1, Pattern(kSectorBytes, 3), std::vector<std::uint8_t>(8, 0)));
    EXPECT_EQ(ReadBytes(file_, RawOffset(1, 2), kRawSector), std::vector<std::uint8_t>(kRawSector, 0xFF));
    EXPECT_TRUE(nand_->EraseBlock(1));
    EXPECT_EQ(nand_->BlockStatus(1), std::optional<std::uint32_t>(0));
}

TEST_F(SimulatedNandTest, SectorsOutOfRangeOrMismatchedBuffersChangeNothing) {
    const std::vector<std::uint8_t> before = Image();
    const std::uint32_t total = kBlocks * kSectorsPerBlock;
    // The last sector and one past it.
    EXPECT_FALSE(nand_->WriteSectors(total - 1, 2, {}, std::vector<std::uint8_t>(16, 0)));
    EXPECT_FALSE(nand_->WriteSectors(total, 1, {}, std::vector<std::uint8_t>(8, 0)));
    // A start that wraps 32 bits when the count is added.
    EXPECT_FALSE(nand_->WriteSectors(0xFFFFFFFFu, 2, {}, std::vector<std::uint8_t>(16, 0)));
    EXPECT_FALSE(nand_->WriteSectors(0, 2, std::vector<std::uint8_t>(2 * kSectorBytes - 1, 0),
                                     std::vector<std::uint8_t>(16, 0)));
    EXPECT_FALSE(nand_->WriteSectors(0, 2, {}, std::vector<std::uint8_t>(15, 0)));
    EXPECT_EQ(Image(), before);
    EXPECT_TRUE(nand_->WriteSectors(total - 1, 1, {}, std::vector<std::uint8_t>(8, 0)));
}

// The flash remembers the blocks it erased so as not to read them back; a
// sequence of erases, refused erases, writes over blocks that start out
// holding other bytes and writes refused for their page order must still
// leave exactly what erasing and AND-ing programming would, checked against a
// model of the image after every step.
TEST_F(SimulatedNandTest, ErasesAndWritesInAnyOrderLeaveWhatTheFlashWould) {
    WriteBytes(file_, 0, Pattern(kSmallImageBytes, 0x5A, 7));
    Reopen({.erase_fail = {4}});
    std::vector<std::uint8_t> model = Image();

    const auto erase = [&](std::uint32_t block, bool served) {
        ASSERT_EQ(nand_->EraseBlock(block), served) << "erase " << block;
        if (served) {
            std::fill_n(model.begin() + static_cast<std::ptrdiff_t>(RawOffset(block, 0)), kRawBlock, 0xFF);
        }
        ASSERT_EQ(Image(), model) << "after erasing " << block;
    };
    const auto write = [&](std::uint32_t firstSector, std::uint32_t count, std::uint8_t seed, bool served = true) {
        const std::vector<std::uint8_t> data = Pattern(count * kSectorBytes, seed, 3);
        const std::vector<std::uint8_t> info = Pattern(count * 8, seed, 5);
        ASSERT_EQ(nand_->WriteSectors(firstSector, count, data, info), served)
            << count << " sectors from " << firstSector;
        if (!served) {
            ASSERT_EQ(Image(), model) << "after refusing " << count << " sectors from " << firstSector;
            return;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t sector = firstSector + i;
            const std::uint64_t at = RawOffset(sector / kSectorsPerBlock, sector % kSectorsPerBlock);
            for (std::size_t b = 0; b < kSectorBytes; ++b) model[at + b] &= data[i * kSectorBytes + b];
            for (std::size_t b = 0; b < 8; ++b) model[at + kSectorBytes + b] &= info[i * 8 + b];
        }
        ASSERT_EQ(Image(), model) << "after writing " << count << " sectors from " << firstSector;
    };

    erase(1, true);
    erase(2, true);
    write(1 * kSectorsPerBlock, 1, 0x11);         // into the erased block 1
    write(1 * kSectorsPerBlock, 2, 0x22, false);  // block 1 again, over what was just written: refused
    write(1 * kSectorsPerBlock + 1, 2, 0x22);     // its next pages
    write(2 * kSectorsPerBlock + 3, 2, 0x33);     // the end of erased block 2 and the start of unerased block 3
    write(2 * kSectorsPerBlock, 1, 0x44, false);  // block 2's first page after its last: refused
    write(3 * kSectorsPerBlock + 2, 2, 0x45);     // unerased block 3 further on: ANDed into its old bytes
    erase(4, false);                              // refused: block 4 keeps its bytes
    write(4 * kSectorsPerBlock, kSectorsPerBlock, 0x55);
    erase(1, true);                               // written, then erased once more
    write(1 * kSectorsPerBlock, kSectorsPerBlock, 0x66);
    erase(2, true);
    erase(2, true);                               // twice in a row
    write(2 * kSectorsPerBlock + 1, 1, 0x77);
    write(2 * kSectorsPerBlock + 2, 2, 0x88);     // the rest of block 2 but its first sector
    write(2 * kSectorsPerBlock, 1, 0x99, false);  // then the first: refused
    erase(5, true);
    write(5 * kSectorsPerBlock + 1, kSectorsPerBlock - 1, 0xBB);
    write(5 * kSectorsPerBlock, 2, 0xCC, false);  // erased sector 0 and programmed sector 1: refused whole
    write(6 * kSectorsPerBlock, 3, 0xDD);         // unerased block 6, in order
    write(6 * kSectorsPerBlock + 3, 1, 0xEE);
}

TEST_F(SimulatedNandTest, SectorInfoReadsBackAsTheRecord) {
    PutSpare(6, 2, {0x01, 0x02, 0x03, 0x04, 0xFC, 0x00, 0x34, 0x12});
    const std::optional<SectorInfo> info = nand_->ReadSectorInfo(6, 2);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Reserved1, 0x04030201u);
    EXPECT_EQ(info->OemReserved, 0xFC);
    EXPECT_EQ(info->BadBlock, 0x00);
    EXPECT_EQ(info->Reserved2, 0x1234);
    EXPECT_FALSE(nand_->ReadSectorInfo(kBlocks, 0));
}

}  // namespace
}  // namespace splash::board
