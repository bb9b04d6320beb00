// An image beyond 2 GiB and 4 GiB: the offsets a 32-bit build must not wrap.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "HostTestSupport.h"
#include "targets/board/NandImage.h"

namespace splash::board {
namespace {

class LargeImage : public ::testing::Test {
protected:
    void SetUp() override {
        geometry_.blocks = 32768;  // 32768 x 64 x 2112 bytes: 4.43 GB
        // Sparse: only the blocks the test writes take room on the disk.
        std::ofstream(dir_ / "nand.img", std::ios::binary).close();
        std::filesystem::resize_file(dir_ / "nand.img", geometry_.ImageBytes());
    }

    std::vector<std::uint8_t> RawAt(std::uint64_t offset, std::size_t bytes) const {
        std::vector<std::uint8_t> out(bytes);
        std::ifstream in(dir_ / "nand.img", std::ios::binary);
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(bytes));
        EXPECT_TRUE(in) << "cannot read " << bytes << " bytes at " << offset;
        return out;
    }

    FlashGeometry geometry_;
    const splash::testing::FreshDirectory dir_{"large"};
};

TEST_F(LargeImage, BlocksPastTwoAndFourGibibytesLandAtTheirOwnOffsets) {
    static_assert(sizeof(off_t) == 8, "image offsets are 64-bit on every target");
    NandImage image = NandImage::Open(dir_ / "nand.img", geometry_);

    // 15888 x 135168 = 2,147,549,184 (past 2^31); 31800 x 135168 = 4,298,342,400 (past 2^32).
    for (const std::uint32_t block : {15888u, 31800u}) {
        std::vector<std::uint8_t> raw(geometry_.RawBlockBytes());
        for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(block + i * 7);
        ASSERT_TRUE(image.WriteBlock(block, raw)) << block;

        const std::uint64_t offset = std::uint64_t{block} * 135168u;
        EXPECT_EQ(RawAt(offset, raw.size()), raw) << block;
        std::vector<std::uint8_t> back(raw.size());
        ASSERT_TRUE(image.ReadBlock(block, back));
        EXPECT_EQ(back, raw);
        if (offset >> 32 != 0) {
            // An offset wrapped to 32 bits would have landed here instead.
            EXPECT_EQ(RawAt(offset & 0xFFFFFFFFu, 16), std::vector<std::uint8_t>(16, 0x00));
        }
    }
}

}  // namespace
}  // namespace splash::board
