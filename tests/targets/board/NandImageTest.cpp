/*
 * Exercises NandImage against a real file in a temporary directory: creating, opening, reading and
 * writing it, and refusing or failing requests. Each test starts from a fresh erased image, acts
 * through a NandImage, and in many cases then reads the file by its path, so that a wrong offset
 * cannot hide behind a matching read. Host failures are provoked from outside the object, by
 * resizing the file under it or by limiting the file size. The small geometry is 8 blocks of 4
 * sectors of 512 + 16 bytes: 528 bytes a sector, 2112 a block, 16896 in all.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#endif

#include <filesystem>

#include "FileSizeLimit.h"
#include "support/BoardTestSupport.h"
#include "targets/board/NandImage.h"

namespace splash::board {
namespace {

using namespace testing;

class NandImageTest : public ::testing::Test {
protected:
    void SetUp() override { NandImage::Create(file_, SmallGeometry()); }

    TempDir dir_;
    // Built from dir_, so it must stay declared after it: members are initialised in declaration
    // order.
    std::filesystem::path file_ = dir_ / "nand.img";
};

TEST_F(NandImageTest, AFreshImageIsExactlyTheGeometryAndAllErased) {
    const std::vector<std::uint8_t> bytes = ReadAll(file_);
    // A wrong size ends the test here, before the whole contents are compared.
    ASSERT_EQ(bytes.size(), kSmallImageBytes);
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(kSmallImageBytes, 0xFF));
}

TEST_F(NandImageTest, CreateReplacesWhatWasThere) {
    // Makes the file differ from an erased one; a Create that kept an existing file would fail the
    // comparison below.
    WriteBytes(file_, 100, {0x00, 0x11});
    NandImage::Create(file_, SmallGeometry());
    EXPECT_EQ(ReadAll(file_), std::vector<std::uint8_t>(kSmallImageBytes, 0xFF));
}

TEST_F(NandImageTest, BlocksAreReadAndWrittenWhereTheLayoutPutsThem) {
    NandImage image = NandImage::Open(file_, SmallGeometry());
    // The offset of block 1 is also the size of one raw block: 4 x 528 = 2112 bytes.
    const std::size_t rawBlock = RawOffset(1, 0);
    const std::vector<std::uint8_t> raw = Pattern(rawBlock, 7);
    ASSERT_TRUE(image.WriteBlock(5, raw));
    // Block 5 starts at 5 x 2112 = 10560. Its neighbours must still be erased, which catches an
    // offset wrong by a block and a write that runs on.
    EXPECT_EQ(ReadBytes(file_, RawOffset(5, 0), rawBlock), raw);
    EXPECT_EQ(ReadBytes(file_, RawOffset(4, 0), rawBlock), std::vector<std::uint8_t>(rawBlock, 0xFF));
    EXPECT_EQ(ReadBytes(file_, RawOffset(6, 0), rawBlock), std::vector<std::uint8_t>(rawBlock, 0xFF));

    std::vector<std::uint8_t> back(rawBlock);
    ASSERT_TRUE(image.ReadBlock(5, back));
    EXPECT_EQ(back, raw);

    std::vector<std::uint8_t> spare(kSpareBytes);
    ASSERT_TRUE(image.ReadSpare(5, 2, spare));
    // A sector's spare follows its 512 data bytes: 10560 + 2 x 528 + 512 = 12128 in the file.
    EXPECT_EQ(spare, ReadBytes(file_, RawOffset(5, 2) + kSectorBytes, kSpareBytes));
}

TEST_F(NandImageTest, SectorsOfABlockAreReadAndWrittenAloneAndNoFurther) {
    NandImage image = NandImage::Open(file_, SmallGeometry());
    const std::size_t rawSector = kSectorBytes + kSpareBytes;
    const std::vector<std::uint8_t> two = Pattern(2 * rawSector, 3);
    // Sectors 1 and 2 fill bytes 528 to 1583 of the block; sectors 0 and 3 around them must stay
    // 0xFF.
    ASSERT_TRUE(image.WriteSectors(5, 1, two));
    std::vector<std::uint8_t> expected(RawOffset(1, 0), 0xFF);
    std::copy(two.begin(), two.end(), expected.begin() + static_cast<std::ptrdiff_t>(rawSector));
    EXPECT_EQ(ReadBytes(file_, RawOffset(5, 0), RawOffset(1, 0)), expected);
    std::vector<std::uint8_t> back(2 * rawSector);
    ASSERT_TRUE(image.ReadSectors(5, 1, back));
    EXPECT_EQ(back, two);

    // Nothing past the block's last sector, nothing but whole sectors, nothing past the flash.
    const std::vector<std::uint8_t> before = ReadAll(file_);
    // Two sectors from sector 3 would spill into block 6, which directly follows in the file. The
    // calls after it try 529 bytes, the first sector number past the block, the first block past
    // the flash, and no data at all.
    EXPECT_FALSE(image.WriteSectors(5, kSectorsPerBlock - 1, two));
    EXPECT_FALSE(image.WriteSectors(5, 0, std::vector<std::uint8_t>(rawSector + 1, 0)));
    EXPECT_FALSE(image.WriteSectors(5, kSectorsPerBlock, std::vector<std::uint8_t>(rawSector, 0)));
    EXPECT_FALSE(image.WriteSectors(kBlocks, 0, std::vector<std::uint8_t>(rawSector, 0)));
    EXPECT_FALSE(image.WriteSectors(5, 0, {}));
    EXPECT_FALSE(image.ReadSectors(5, kSectorsPerBlock - 1, back));
    // A refused write must change nothing, not even the part that would have fitted.
    EXPECT_EQ(ReadAll(file_), before);
}

// Every write of the program's image is synchronous: a block is on the disk
// when its request returns, as on a real chip.
TEST_F(NandImageTest, AWritableImageIsOpenedForSynchronousWrites) {
    SPLASH_SKIP_ON_WINDOWS("reads the open file's flags through /proc/self/fd");
#ifndef _WIN32
    // Must stay open during the loop, which finds its descriptor by looking for a link to the
    // image's path.
    NandImage image = NandImage::Open(file_, SmallGeometry());
    bool dsync = false;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // An entry whose link cannot be read gives an empty path and is passed over rather than
        // throwing. The image's path is made canonical because the links hold resolved paths.
        if (std::filesystem::read_symlink(entry.path(), error) != std::filesystem::canonical(file_)) continue;
        const int flags = ::fcntl(std::stoi(entry.path().filename().string()), F_GETFL);
        // Compared with the whole mask, so a file opened with O_SYNC passes too, as its bits
        // include those of O_DSYNC on Linux.
        dsync = dsync || (flags & O_DSYNC) == O_DSYNC;
    }
    EXPECT_TRUE(dsync);
#endif
}

TEST_F(NandImageTest, FailedReadsAndWritesAreReportedWithTheirReason) {
    SPLASH_SKIP_ON_WINDOWS(splash::testing::kNoFileSizeLimit);
    NandImage image = NandImage::Open(file_, SmallGeometry());
    std::vector<std::string> reports;
    image.ReportIoErrorsTo([&reports](const std::string& line) { reports.push_back(line); });
    const std::vector<std::uint8_t> raw(RawOffset(1, 0), 0x00);

    // A file size limit below block 3 makes its write fail as a full disk or
    // a failing flush would: with an error from the system.
    {
        // The limit, 3 x 2112 = 6336, is exactly where block 3 starts, so not one byte of it can
        // be written.
        const splash::testing::FileSizeLimit limit(RawOffset(3, 0));
        EXPECT_FALSE(image.WriteBlock(3, raw));
    }
    EXPECT_EQ(reports, (std::vector<std::string>{"cannot write " + file_.string() + ": File too large"}));
}

TEST_F(NandImageTest, AnImageCutShortUnderTheProgramIsReportedAsEndingEarly) {
    NandImage image = NandImage::Open(file_, SmallGeometry());
    std::vector<std::string> reports;
    image.ReportIoErrorsTo([&reports](const std::string& line) { reports.push_back(line); });
    // Leaves 4224 bytes, while block 4 starts at 8448. A read there meets the end of the file
    // without a system error, so the report carries a reason of its own.
    std::filesystem::resize_file(file_, RawOffset(2, 0));
    std::vector<std::uint8_t> back(RawOffset(1, 0));
    EXPECT_FALSE(image.ReadBlock(4, back));
    EXPECT_EQ(reports, (std::vector<std::string>{"cannot read " + os::PathText(file_) + ": the file ends early"}));
}

// Once the host has failed one read or write, nothing more reaches the file,
// though the host would take it now: what the failed write left is unknown,
// and the image must stay as the failure left it, as a cut would leave it.
TEST_F(NandImageTest, AfterAFailedReadOrWriteNothingMoreReachesTheFile) {
    struct Case {
        const char* what;
        bool needsSizeLimit;
        // Makes the first failure happen on `image`; the host works again afterwards.
        void (*fail)(NandImage& image, const std::filesystem::path& file);
        const char* report;  // after "cannot ", before ": " and the reason
        const char* reason;
        // What the failure leaves: block 3's first bytes written, the file's size.
        std::size_t written;
        std::uint64_t imageBytes;
    };
    const Case cases[] = {
        {"a write the host refuses", true,
         [](NandImage& image, const std::filesystem::path&) {
             const splash::testing::FileSizeLimit limit(RawOffset(3, 0));
             EXPECT_FALSE(image.WriteBlock(3, std::vector<std::uint8_t>(RawOffset(1, 0), 0x00)));
         },
         "write", "File too large", 0, kSmallImageBytes},
        // The host takes the first 100 bytes, then refuses the rest.
        {"a short write", true,
         [](NandImage& image, const std::filesystem::path&) {
             // The limit is 6336 + 100 = 6436. The 100 bytes taken before the refusal stay in the
             // file; they are not rolled back.
             const splash::testing::FileSizeLimit limit(RawOffset(3, 0) + 100);
             EXPECT_FALSE(image.WriteBlock(3, std::vector<std::uint8_t>(RawOffset(1, 0), 0x00)));
         },
         "write", "File too large", 100, kSmallImageBytes},
        {"a read past the end of a file cut short", false,
         [](NandImage& image, const std::filesystem::path& file) {
             // Cuts the file at 14784, where block 7 starts, so that its read finds no bytes.
             std::filesystem::resize_file(file, RawOffset(7, 0));
             std::vector<std::uint8_t> back(RawOffset(1, 0));
             EXPECT_FALSE(image.ReadBlock(7, back));
         },
         "read", "the file ends early", 0, RawOffset(7, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
#ifdef _WIN32
        if (c.needsSizeLimit) continue;  // splash::testing::kNoFileSizeLimit
#endif
        // Each case needs a whole, erased file and a newly opened image, since the case before
        // leaves both in their failed state.
        NandImage::Create(file_, SmallGeometry());
        NandImage image = NandImage::Open(file_, SmallGeometry());
        std::vector<std::string> reports;
        image.ReportIoErrorsTo([&reports](const std::string& line) { reports.push_back(line); });
        EXPECT_FALSE(image.HostFailed());

        c.fail(image, file_);
        EXPECT_TRUE(image.HostFailed());
        // The expected file: erased up to the size the case leaves, with zeros only where the
        // failed write got through. For the short write these are bytes 6336 to 6435.
        std::vector<std::uint8_t> left(static_cast<std::size_t>(c.imageBytes), 0xFF);
        std::fill_n(left.begin() + static_cast<std::ptrdiff_t>(RawOffset(3, 0)), c.written, 0x00);
        EXPECT_EQ(ReadAll(file_), left);
        std::vector<std::uint8_t> raw(RawOffset(1, 0), 0x00);
        // Blocks 0 to 2 lie below every limit and cut used above, so only the image's own failed
        // state can refuse these requests.
        EXPECT_FALSE(image.WriteBlock(1, raw));
        EXPECT_FALSE(image.WriteSectors(2, 1, std::vector<std::uint8_t>(kSectorBytes + kSpareBytes, 0x00)));
        EXPECT_FALSE(image.ReadBlock(0, raw));
        std::vector<std::uint8_t> spare(kSpareBytes);
        EXPECT_FALSE(image.ReadSpare(0, 0, spare));
        EXPECT_EQ(ReadAll(file_), left);
        // One line for five failed requests: the first failure is reported, the four refused after
        // it are not.
        EXPECT_EQ(reports, (std::vector<std::string>{std::string("cannot ") + c.report + " " + os::PathText(file_) +
                                                     ": " + c.reason}));
    }
}

TEST_F(NandImageTest, OutOfRangeBlocksAndWrongBufferSizesAreRefused) {
    NandImage image = NandImage::Open(file_, SmallGeometry());
    const std::size_t rawBlock = RawOffset(1, 0);
    std::vector<std::uint8_t> raw(rawBlock, 0);
    // Blocks are numbered 0 to 7, so kBlocks is the first number out of range.
    EXPECT_FALSE(image.ReadBlock(kBlocks, raw));
    EXPECT_FALSE(image.WriteBlock(kBlocks, raw));
    std::vector<std::uint8_t> shortBlock(rawBlock - 1, 0);
    EXPECT_FALSE(image.ReadBlock(0, shortBlock));
    EXPECT_FALSE(image.WriteBlock(0, shortBlock));
    std::vector<std::uint8_t> spare(kSpareBytes);
    EXPECT_FALSE(image.ReadSpare(0, kSectorsPerBlock, spare));
    EXPECT_EQ(ReadAll(file_), std::vector<std::uint8_t>(kSmallImageBytes, 0xFF));
}

TEST_F(NandImageTest, ASizeThatDoesNotMatchTheGeometryIsRefusedWithBothSizes) {
    std::filesystem::resize_file(file_, kSmallImageBytes - 1);
    try {
        NandImage::Open(file_, SmallGeometry());
        // Reached only if Open does not throw.
        FAIL();
    } catch (const BoardError& error) {
        EXPECT_EQ(std::string(error.what()),
                  file_.string() + " holds 16895 bytes, but the board's flash "
                                   "(8 blocks x 4 sectors x (512 + 16) bytes) needs 16896 bytes");
    }
    // One byte too many is refused as well: the size must match exactly, not merely suffice.
    std::filesystem::resize_file(file_, kSmallImageBytes + 1);
    EXPECT_THROW(NandImage::Open(file_, SmallGeometry()), BoardError);
}

TEST_F(NandImageTest, AMissingImageIsRefusedWithTheReason) {
    try {
        NandImage::Open(dir_ / "none.img", SmallGeometry());
        FAIL();
    } catch (const BoardError& error) {
        EXPECT_TRUE(splash::testing::IsFailureMessage(error.what(), "cannot open " + os::PathText(dir_ / "none.img"),
                                                      "No such file or directory"));
    }
}

TEST_F(NandImageTest, AReadOnlyImageReadsButNeverWrites) {
    NandImage image = NandImage::Open(file_, SmallGeometry(), NandImage::Access::ReadOnly);
    EXPECT_FALSE(image.writable());
    std::vector<std::uint8_t> raw(RawOffset(1, 0), 0);
    EXPECT_TRUE(image.ReadBlock(0, raw));
    // The block number and buffer size are valid, so the read-only access alone makes this fail.
    EXPECT_FALSE(image.WriteBlock(0, raw));
    EXPECT_EQ(ReadAll(file_), std::vector<std::uint8_t>(kSmallImageBytes, 0xFF));
}

TEST_F(NandImageTest, AnImageCutShortAfterOpeningFailsTheReadInsteadOfCrashing) {
    NandImage image = NandImage::Open(file_, SmallGeometry());
    // Cuts at 7 x 2112 + 528 = 15312: block 6 is whole, block 7 keeps only its first sector.
    std::filesystem::resize_file(file_, RawOffset(7, 1));
    std::vector<std::uint8_t> raw(RawOffset(1, 0), 0);
    // Read before block 7, because after a failed read the image serves nothing more.
    EXPECT_TRUE(image.ReadBlock(6, raw));
    EXPECT_FALSE(image.ReadBlock(7, raw));
}

TEST_F(NandImageTest, OffsetsPastFourGibibytesReachTheRightBytes) {
    FlashGeometry large = SmallGeometry();
    large.blocks = 2100000;  // 2100000 x 2112 bytes: 4.4 GB, a sparse file but for one block
    const std::filesystem::path file = dir_ / "large.img";
    WriteText(file, "");
    // Open demands the exact size, so the empty file is extended to the full geometry first.
    std::filesystem::resize_file(file, large.ImageBytes());
    NandImage image = NandImage::Open(file, large);
    const std::vector<std::uint8_t> raw = Pattern(static_cast<std::size_t>(large.RawBlockBytes()), 3);
    ASSERT_TRUE(image.WriteBlock(large.blocks - 1, raw));
    // The last block starts at 4,435,197,888, past 2^32; cut to 32 bits it would be 140,230,592.
    // The 64-bit factor keeps this product from wrapping where size_t has 32 bits.
    EXPECT_EQ(ReadBytes(file, std::uint64_t{2112} * (2100000 - 1), raw.size()), raw);
    std::vector<std::uint8_t> back(raw.size());
    ASSERT_TRUE(image.ReadBlock(large.blocks - 1, back));
    EXPECT_EQ(back, raw);
}

}  // namespace
}  // namespace splash::board
