// What the memory host offers a test beyond the seam: files made whole at
// once (sharing their bytes until written), trees removed, links made.
#include <gtest/gtest.h>

#include "HostUnderTest.h"
#include "os/HostFile.h"
#include "os/memory/MemoryFiles.h"

namespace splash::os {
namespace {

using namespace testing;

// Two erased images share their bytes until written: each write is its own.
TEST(MemoryFilesTest, AFilledFileHoldsItsByteWhereverItIsNotWritten) {
    const ScratchDir dir;
    const std::size_t bytes = 3 * 65536 + 100;  // beyond a whole number of the host's chunks
    std::error_code error;
    ASSERT_TRUE(memory::FillFile(dir / "a.img", bytes, 0xFF, error)) << error.message();
    ASSERT_TRUE(memory::FillFile(dir / "b.img", bytes, 0xFF, error)) << error.message();
    ASSERT_TRUE(memory::FillFile(dir / "c.bin", 10, 0x5A, error)) << error.message();
    EXPECT_EQ(ReadText(dir / "c.bin"), std::string(10, '\x5A'));

    HostFile a = HostFile::Open(dir / "a.img", {.access = HostFile::Access::ReadWrite}, error);
    ASSERT_TRUE(a.WriteAt(std::vector<std::uint8_t>(70000, 0x12), 60000, error)) << error.message();
    EXPECT_EQ(a.Size(error), bytes);
    EXPECT_EQ(ReadText(dir / "a.img"),
              std::string(60000, '\xFF') + std::string(70000, '\x12') + std::string(bytes - 130000, '\xFF'));
    EXPECT_EQ(ReadText(dir / "b.img"), std::string(bytes, '\xFF'));
    // Grown past its end, the file reads zeros there, not its byte.
    ASSERT_TRUE(a.WriteAt(std::vector<std::uint8_t>{1}, bytes + 10, error));
    EXPECT_EQ(ReadBytes(dir / "a.img", bytes - 1, 12), (std::vector<std::uint8_t>{0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));

    EXPECT_FALSE(memory::FillFile(dir / "a.img", 1, 0, error)) << "onto a name that is taken";
    EXPECT_EQ(error, std::errc::file_exists);
    EXPECT_FALSE(memory::FillFile(dir / "missing" / "x", 1, 0, error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

TEST(MemoryFilesTest, ALinkLeadsWhereverItSaysAndTakesItsNameOnlyOnce) {
    const ScratchDir dir;
    WriteText(dir / "file", "text");
    std::error_code error;
    ASSERT_TRUE(memory::MakeLink("file", dir / "relative", error)) << error.message();
    ASSERT_TRUE(memory::MakeLink(dir / "nowhere", dir / "dangling", error)) << error.message();
    EXPECT_EQ(ReadText(dir / "relative"), "text");
    EXPECT_EQ(LookAt(dir / "dangling", error)->kind, EntryKind::Link);
    EXPECT_EQ(IdentityAt(dir / "dangling", error), std::nullopt);
    EXPECT_FALSE(memory::MakeLink("anywhere", dir / "relative", error));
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
