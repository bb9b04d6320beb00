// What the memory host offers a test beyond the seam: trees copied (their
// files sharing bytes until written), trees removed, links made.
#include <gtest/gtest.h>

#include "HostUnderTest.h"
#include "os/HostFile.h"
#include "os/memory/MemoryFiles.h"

namespace splash::os {
namespace {

using namespace testing;

TEST(MemoryFilesTest, ACopiedTreeIsItsOwnFromTheStart) {
    const ScratchDir dir;
    MakeDirectory(dir / "board" / "usbdisk");
    WriteText(dir / "board" / "nand.img", std::string(10000, '\xFF'));
    WriteText(dir / "board" / "usbdisk" / "logo.bmp", "BM picture");
    std::error_code error;
    ASSERT_TRUE(memory::MakeLink("nand.img", dir / "board" / "image", error)) << error.message();

    ASSERT_TRUE(memory::CopyTree(dir / "board", dir / "copy", error)) << error.message();
    EXPECT_EQ(ReadText(dir / "copy" / "usbdisk" / "logo.bmp"), "BM picture");
    EXPECT_EQ(LookAt(dir / "copy" / "image", error)->kind, EntryKind::Link) << "a link copied as a link";
    EXPECT_EQ(ReadText(dir / "copy" / "image"), std::string(10000, '\xFF')) << "leading to the copy's own file";
    EXPECT_NE(IdentityAt(dir / "copy" / "nand.img", error), IdentityAt(dir / "board" / "nand.img", error));

    // Written on either side, the other stays as it was.
    HostFile copy = HostFile::Open(dir / "copy" / "nand.img", {.access = HostFile::Access::ReadWrite}, error);
    ASSERT_TRUE(copy.WriteAt(std::vector<std::uint8_t>(5000, 0x12), 4000, error)) << error.message();
    WriteText(dir / "board" / "usbdisk" / "logo.bmp", "BM other");
    EXPECT_EQ(ReadText(dir / "board" / "nand.img"), std::string(10000, '\xFF'));
    EXPECT_EQ(ReadText(dir / "copy" / "nand.img"),
              std::string(4000, '\xFF') + std::string(5000, '\x12') + std::string(1000, '\xFF'));
    EXPECT_EQ(ReadText(dir / "copy" / "usbdisk" / "logo.bmp"), "BM picture");

    EXPECT_FALSE(memory::CopyTree(dir / "board", dir / "copy", error)) << "onto a name that is taken";
    EXPECT_EQ(error, std::errc::file_exists);
    EXPECT_FALSE(memory::CopyTree(dir / "missing", dir / "other", error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    EXPECT_FALSE(memory::MakeLink("anywhere", dir / "board" / "image", error));
    EXPECT_EQ(error, std::errc::file_exists);
}

TEST(MemoryFilesTest, ARemovedTreeIsGoneButItsOpenFilesStayReadable) {
    const ScratchDir dir;
    MakeDirectory(dir / "tree" / "deep" / "er");
    WriteText(dir / "tree" / "deep" / "er" / "file", "kept");
    std::error_code error;
    HostFile open = HostFile::Open(dir / "tree" / "deep" / "er" / "file", {}, error);
    ASSERT_TRUE(memory::RemoveTree(dir / "tree", error)) << error.message();
    EXPECT_FALSE(AnythingAt(dir / "tree"));
    std::vector<std::uint8_t> back(4);
    EXPECT_TRUE(open.ReadAt(back, 0, error));
    EXPECT_EQ(std::string(back.begin(), back.end()), "kept");
    EXPECT_TRUE(memory::RemoveTree(dir / "tree", error)) << "nothing there is no failure";
}

}  // namespace
}  // namespace splash::os
