// The host-file seam itself: one contract for POSIX, for Windows and for
// the memory host. This source is built into the tests of each (os_tests,
// os_memory_tests), so that every host is held to the same cases; where a
// host may differ, the case says so and which.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include "HostUnderTest.h"
#include "os/HostFile.h"

namespace splash::os {
namespace {

using namespace testing;

using Bytes = std::vector<std::uint8_t>;

// Bytes i+start (mod 256), so that every byte tells where it came from.
Bytes Pattern(std::size_t bytes, std::uint8_t start) {
    Bytes data(bytes);
    for (std::size_t i = 0; i < bytes; ++i) data[i] = static_cast<std::uint8_t>(start + i);
    return data;
}

class HostFileTest : public ::testing::Test {
protected:
    os::HostFile OpenFile(const std::filesystem::path& path, const os::HostFile::Options& options) {
        std::error_code error;
        os::HostFile file = os::HostFile::Open(path, options, error);
        EXPECT_TRUE(file.is_open()) << os::PathText(path) << ": " << error.message();
        return file;
    }

    ScratchDir dir_;
    std::filesystem::path file_ = dir_ / "file.bin";
    const os::HostFile::Options readWrite_{.access = os::HostFile::Access::ReadWrite,
                                       .creation = os::HostFile::Creation::OrCreate};
};

TEST_F(HostFileTest, PositionedReadsAndWritesMeetTheirOffsetsAndTheEndIsNoError) {
    os::HostFile file = OpenFile(file_, readWrite_);
    std::error_code error;
    const Bytes pattern = Pattern(100, 1);
    ASSERT_TRUE(file.WriteAt(pattern, 50, error)) << error.message();
    ASSERT_TRUE(file.WriteAt(Bytes{0xAA, 0xBB}, 10, error));
    EXPECT_EQ(file.Size(error), 150u);

    Bytes back(4);
    ASSERT_TRUE(file.ReadAt(back, 9, error));
    EXPECT_EQ(back, (Bytes{0x00, 0xAA, 0xBB, 0x00}));  // the gap reads as zeros
    ASSERT_TRUE(file.ReadAt(back, 146, error));
    EXPECT_EQ(back, Bytes(pattern.end() - 4, pattern.end()));
    // Past the end: false, and no error to tell.
    EXPECT_FALSE(file.ReadAt(back, 148, error));
    EXPECT_FALSE(error);
    EXPECT_FALSE(file.ReadAt(back, 1000, error));
    EXPECT_FALSE(error);

    EXPECT_TRUE(file.Reserve(4096, error)) << error.message();
    EXPECT_TRUE(file.Flush(error)) << error.message();
    EXPECT_TRUE(file.IsRegular(error));
    EXPECT_TRUE(file.Close(error));
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(ReadBytes(file_, 50, 100), pattern);
}

// Writes that start and end anywhere, over one another, in runs of one byte
// (0xFF, as erased flash is, or 0x00) or of changing bytes, with the file
// cut and grown between them: every byte reads back as a plain model of
// the file says. (The memory host keeps its bytes in chunks of a few KiB,
// sharing the runs of 0xFF.)
TEST_F(HostFileTest, WritesAnywhereReadBackAsTheModelOfTheFileSays) {
    struct Step {
        std::uint64_t offset;
        std::size_t bytes;
        int fill;  // the byte of the run, or -1 for changing bytes
    };
    const Step steps[] = {
        {0, 12288, 0xFF},     // three whole chunks of 0xFF
        {100, 50, -1},        // into the first one
        {4000, 200, 0xFF},    // across a chunk's edge
        {4096, 4096, 0x00},   // a whole chunk of zeros
        {20000, 10, -1},      // past the end: a gap of zeros before it
        {8190, 5000, -1},     // across two edges
        {0, 4096, 0xFF},      // the first chunk all 0xFF again
        {4096, 100, 0xFF},    // the start of a chunk that was written
    };
    os::HostFile file = OpenFile(file_, readWrite_);
    std::error_code error;
    Bytes model;
    std::uint8_t seed = 1;
    const auto apply = [&](const Step& step) {
        Bytes bytes = step.fill < 0 ? Pattern(step.bytes, seed++) : Bytes(step.bytes, static_cast<std::uint8_t>(step.fill));
        ASSERT_TRUE(file.WriteAt(bytes, step.offset, error)) << error.message();
        if (model.size() < step.offset + step.bytes) model.resize(step.offset + step.bytes, 0);
        std::copy(bytes.begin(), bytes.end(), model.begin() + static_cast<std::ptrdiff_t>(step.offset));
    };
    for (const Step& step : steps) apply(step);
    EXPECT_EQ(file.Size(error), model.size());
    EXPECT_EQ(ReadBytes(file_, 0, model.size()), model);

    // Emptied and grown again: nothing of what it held comes back, the gaps read as zeros.
    file = os::HostFile();
    file = OpenFile(file_, {.access = os::HostFile::Access::ReadWrite, .creation = os::HostFile::Creation::Truncated});
    EXPECT_EQ(file.Size(error), 0u);
    model.clear();
    apply({0, 6000, 0xFF});
    apply({0, 5000, -1});
    file = os::HostFile();
    file = OpenFile(file_, {.access = os::HostFile::Access::ReadWrite, .creation = os::HostFile::Creation::Truncated});
    model.clear();
    apply({10, 1, 0xFF});
    apply({8999, 1, 0xFF});
    EXPECT_EQ(ReadBytes(file_, 0, model.size()), model);
}

// An open file cut short or grown in place, as the board's lock file is when
// its holder writes who it is: what lay past the new end is gone, even when
// the file grows over it again, and the lock the file holds stays.
TEST_F(HostFileTest, AnOpenFileIsCutAndGrownInPlace) {
    os::HostFile file = OpenFile(file_, readWrite_);
    std::error_code error;
    ASSERT_EQ(file.TryLock(error), os::HostFile::LockResult::Taken) << error.message();
    ASSERT_TRUE(file.WriteAt(Pattern(5000, 1), 0, error)) << error.message();
    const struct {
        std::uint64_t size;
        Bytes start;  // the first bytes it then holds
    } steps[] = {{3, {1, 2, 3}}, {0, {}}, {6, Bytes(6, 0)}};
    for (const auto& step : steps) {
        ASSERT_TRUE(file.SetSize(step.size, error)) << error.message();
        EXPECT_EQ(file.Size(error), step.size);
        EXPECT_EQ(ReadBytes(file_, 0, step.start.size()), step.start) << step.size;
    }
    os::HostFile other = OpenFile(file_, readWrite_);
    EXPECT_EQ(other.TryLock(error), os::HostFile::LockResult::Busy);

    os::HostFile reader = OpenFile(file_, {});
    EXPECT_FALSE(reader.SetSize(0, error));
    EXPECT_TRUE(error);
    EXPECT_EQ(file.Size(error), 6u);
}

// The number a lock's holder is named by: the process's own, as the C
// run-time tells it too, or the memory host's one number.
TEST_F(HostFileTest, TheProcessIsNamedByItsOwnNumber) {
#ifdef _WIN32
    const auto own = static_cast<std::uint64_t>(::_getpid());
#else
    const auto own = static_cast<std::uint64_t>(::getpid());
#endif
    EXPECT_EQ(os::CurrentProcessId(), OnMemoryHost() ? os::kMemoryHostProcessId : own);
}

TEST_F(HostFileTest, SequentialReadsGoOnFromWhereTheLastEnded) {
    WriteText(file_, "0123456789");
    os::HostFile file = OpenFile(file_, {});
    std::error_code error;
    std::uint8_t buffer[4];
    std::string text;
    while (const std::size_t got = file.Read(buffer, error)) text.append(reinterpret_cast<char*>(buffer), got);
    EXPECT_FALSE(error);
    EXPECT_EQ(text, "0123456789");
    // A file opened for reading takes no write.
    EXPECT_FALSE(file.WriteAt(Bytes{1}, 0, error));
    EXPECT_TRUE(error);
    EXPECT_EQ(ReadText(file_), "0123456789");
}

TEST_F(HostFileTest, HowAFileIsMadeOrFound) {
    std::error_code error;
    EXPECT_FALSE(os::HostFile::Open(file_, {}, error).is_open());  // Existing: nothing there
    EXPECT_TRUE(error);
    EXPECT_EQ(os::LookAt(file_, error)->kind, os::EntryKind::Missing);

    const os::HostFile::Options fresh{.access = os::HostFile::Access::Write, .creation = os::HostFile::Creation::New};
    EXPECT_TRUE(os::HostFile::Open(file_, fresh, error).is_open());
    error.clear();
    EXPECT_FALSE(os::HostFile::Open(file_, fresh, error).is_open());  // New: something there already
    EXPECT_TRUE(error);

    WriteText(file_, "old text");
    EXPECT_TRUE(OpenFile(file_, readWrite_).is_open());  // OrCreate keeps what is there
    EXPECT_EQ(ReadText(file_), "old text");
    EXPECT_TRUE(OpenFile(file_, {.access = os::HostFile::Access::Write, .creation = os::HostFile::Creation::Truncated})
                    .is_open());
    EXPECT_EQ(ReadText(file_), "");
}

TEST_F(HostFileTest, NamesAreLookedAtRemovedAndReplacedThemselves) {
    std::error_code error;
    WriteText(file_, "old");
    MakeDirectory(dir_ / "sub");
    EXPECT_EQ(os::LookAt(file_, error)->kind, os::EntryKind::Regular);
    EXPECT_EQ(os::LookAt(dir_ / "sub", error)->kind, os::EntryKind::Directory);

    // Replaced while open for reading: the open file stays readable, the name is the new file's.
    os::HostFile old = OpenFile(file_, {});
    WriteText(dir_ / "file.new", "new");
    if (os::ReplaceEntry(dir_ / "file.new", file_, error)) {
        EXPECT_EQ(ReadText(file_), "new");
        EXPECT_EQ(os::LookAt(dir_ / "file.new", error)->kind, os::EntryKind::Missing);
        Bytes back(3);
        EXPECT_TRUE(old.ReadAt(back, 0, error));
        EXPECT_EQ(back, (Bytes{'o', 'l', 'd'})) << "the open file is the old one still";
    } else if (OnWindowsFiles()) {
        // Windows (and Wine) refuse to replace a file that is open: the board
        // keeps none open while it is not held.
        EXPECT_EQ(ReadText(file_), "old");
    } else {
        ADD_FAILURE() << error.message();
    }
    old = os::HostFile();
    WriteText(dir_ / "file.new", "newer");
    ASSERT_TRUE(os::ReplaceEntry(dir_ / "file.new", file_, error)) << error.message();
    EXPECT_EQ(ReadText(file_), "newer");

    EXPECT_TRUE(os::RemoveEntry(file_, error));
    EXPECT_EQ(os::LookAt(file_, error)->kind, os::EntryKind::Missing);
    EXPECT_TRUE(os::RemoveEntry(file_, error)) << "nothing there is no failure";
}

TEST_F(HostFileTest, AnythingAtANameIsToldWithoutFollowingALink) {
    EXPECT_FALSE(os::AnythingAt(file_));
    WriteText(file_, "");
    EXPECT_TRUE(os::AnythingAt(file_));
    EXPECT_TRUE(os::AnythingAt(dir_.path()));
    EXPECT_FALSE(os::AnythingAt(dir_ / "missing" / "below")) << "under a directory that is not there";
    EXPECT_FALSE(os::AnythingAt(file_ / "below")) << "under a file";
    if (!MakesLinks()) return;
    MakeLink(dir_ / "nowhere", dir_ / "dangling");
    EXPECT_TRUE(os::AnythingAt(dir_ / "dangling")) << "a link that leads nowhere is something";
}

TEST_F(HostFileTest, DirectoriesAreMadeWithEveryOneAboveThem) {
    std::error_code error;
    const std::filesystem::path deep = dir_ / "a" / "b" / "c";
    EXPECT_TRUE(os::MakeDirectories(deep, error)) << error.message();
    EXPECT_EQ(os::LookAt(dir_ / "a" / "b", error)->kind, os::EntryKind::Directory);
    EXPECT_EQ(os::LookAt(deep, error)->kind, os::EntryKind::Directory);
    EXPECT_TRUE(os::MakeDirectories(deep, error)) << "one that is there already";

    WriteText(file_, "");
    EXPECT_FALSE(os::MakeDirectories(file_, error));
    if (!OnWindowsFiles()) {
        EXPECT_EQ(error, std::errc::not_a_directory) << error.message();
    }
    error.clear();
    EXPECT_FALSE(os::MakeDirectories(file_ / "below", error));
    EXPECT_TRUE(error);
    EXPECT_EQ(ReadText(file_), "");
    if (!MakesLinks()) return;
    MakeLink(dir_ / "a", dir_ / "link");
    EXPECT_TRUE(os::MakeDirectories(dir_ / "link" / "b" / "d", error)) << error.message();
    EXPECT_EQ(os::LookAt(dir_ / "a" / "b" / "d", error)->kind, os::EntryKind::Directory) << "made through the link";
}

TEST_F(HostFileTest, APathResolvesToTheOneNameOfWhatItLeadsTo) {
    MakeDirectory(dir_ / "real" / "sub");
    WriteText(dir_ / "real" / "sub" / "a.txt", "");
    std::error_code error;
    const std::optional<std::filesystem::path> real = os::CanonicalPath(dir_ / "real" / "sub" / "a.txt", error);
    ASSERT_TRUE(real) << error.message();
    EXPECT_TRUE(real->has_root_directory());
    EXPECT_EQ(real->filename(), "a.txt");
    EXPECT_EQ(os::CanonicalPath(dir_ / "real" / "." / "sub" / ".." / "sub" / "a.txt", error), real);
    EXPECT_EQ(os::CanonicalPath(dir_ / "real" / "missing.txt", error), std::nullopt);
    if (!OnWindowsFiles()) {
        EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    }
    // Weakly: as much as is there resolved, the rest as given.
    EXPECT_EQ(os::WeaklyCanonicalPath(dir_ / "real" / "sub" / "new" / ".." / "b.txt", error),
              real->parent_path() / "b.txt");
    EXPECT_EQ(os::WeaklyCanonicalPath(dir_ / "real" / "sub" / "a.txt", error), real);

    const std::optional<std::filesystem::path> absolute = os::AbsolutePath("relative.txt", error);
    ASSERT_TRUE(absolute) << error.message();
    EXPECT_TRUE(absolute->has_root_directory());
    EXPECT_EQ(absolute->filename(), "relative.txt");
    EXPECT_EQ(os::AbsolutePath(*real, error), real) << "an absolute path is as it is";

    if (!MakesLinks()) return;
    MakeLink(dir_ / "real", dir_ / "link");
    MakeLink("sub/a.txt", dir_ / "real" / "relative");
    EXPECT_EQ(os::CanonicalPath(dir_ / "link" / "sub" / "a.txt", error), real);
    EXPECT_EQ(os::CanonicalPath(dir_ / "link" / "relative", error), real) << "a relative link from its own directory";
    EXPECT_EQ(os::WeaklyCanonicalPath(dir_ / "link" / "sub" / "b.txt", error), real->parent_path() / "b.txt");
    MakeLink(dir_ / "loop", dir_ / "loop");
    EXPECT_EQ(os::CanonicalPath(dir_ / "loop", error), std::nullopt);
    EXPECT_EQ(error, std::errc::too_many_symbolic_link_levels);
}

// The reasons a failure carries are POSIX's own on POSIX and on the memory
// host alike; Windows gives its own words (no std::errc to compare them with).
TEST_F(HostFileTest, FailuresCarryThePosixReasons) {
    if (OnWindowsFiles()) GTEST_SKIP() << "Windows' reasons are its own";
    WriteText(file_, "text");
    MakeDirectory(dir_ / "sub");
    MakeLink(file_, dir_ / "link");
    const os::HostFile::Options write{.access = os::HostFile::Access::Write, .creation = os::HostFile::Creation::OrCreate};
    struct Case {
        const char* what;
        std::function<bool(std::error_code&)> call;
        std::errc reason;
    };
    const Case cases[] = {
        {"open a missing file", [&](std::error_code& e) { return os::HostFile::Open(dir_ / "missing", {}, e).is_open(); },
         std::errc::no_such_file_or_directory},
        {"make a file in a missing directory",
         [&](std::error_code& e) { return os::HostFile::Open(dir_ / "missing" / "f", write, e).is_open(); },
         std::errc::no_such_file_or_directory},
        {"make a new file over one",
         [&](std::error_code& e) {
             return os::HostFile::Open(file_, {.access = os::HostFile::Access::Write, .creation = os::HostFile::Creation::New},
                                       e)
                 .is_open();
         },
         std::errc::file_exists},
        {"make a new file over a link",
         [&](std::error_code& e) {
             return os::HostFile::Open(dir_ / "link",
                                       {.access = os::HostFile::Access::Write, .creation = os::HostFile::Creation::New}, e)
                 .is_open();
         },
         std::errc::file_exists},
        {"open a link not followed",
         [&](std::error_code& e) { return os::HostFile::Open(dir_ / "link", {.followLinks = false}, e).is_open(); },
         std::errc::too_many_symbolic_link_levels},
        {"write a directory", [&](std::error_code& e) { return os::HostFile::Open(dir_ / "sub", write, e).is_open(); },
         std::errc::is_a_directory},
        {"open below a file", [&](std::error_code& e) { return os::HostFile::Open(file_ / "below", {}, e).is_open(); },
         std::errc::not_a_directory},
        {"write a file opened for reading",
         [&](std::error_code& e) { return OpenFile(file_, {}).WriteAt(Bytes{1}, 0, e); }, std::errc::bad_file_descriptor},
        {"open a file as a directory", [&](std::error_code& e) { return os::HostDirectory::Open(file_, e).is_open(); },
         std::errc::not_a_directory},
        {"open a missing entry of a directory",
         [&](std::error_code& e) { return os::HostDirectory::Open(dir_.path(), e).OpenFile("missing", e).is_open(); },
         std::errc::no_such_file_or_directory},
        {"open a link in a directory",
         [&](std::error_code& e) { return os::HostDirectory::Open(dir_.path(), e).OpenFile("link", e).is_open(); },
         std::errc::too_many_symbolic_link_levels},
        {"remove a directory's name", [&](std::error_code& e) { return os::RemoveEntry(dir_ / "sub", e); },
         std::errc::is_a_directory},
        {"replace a directory with a file", [&](std::error_code& e) { return os::ReplaceEntry(file_, dir_ / "sub", e); },
         std::errc::is_a_directory},
        {"identify a missing file", [&](std::error_code& e) { return os::IdentityAt(dir_ / "missing", e).has_value(); },
         std::errc::no_such_file_or_directory},
    };
    for (const Case& c : cases) {
        std::error_code error;
        EXPECT_FALSE(c.call(error)) << c.what;
        EXPECT_EQ(error, c.reason) << c.what << ": " << error.message();
    }
    std::error_code error;
    os::HostFile::Open(dir_ / "missing", {}, error);
    EXPECT_EQ(error.message(), "No such file or directory");
    // Nothing at the name, or under a missing directory, is no failure to look at.
    EXPECT_EQ(os::LookAt(dir_ / "missing" / "below", error)->kind, os::EntryKind::Missing);
}

// A program that waited for a file's lock tells by its identity whether the
// name it opened still leads to that file.
TEST_F(HostFileTest, AnOpenFileKnowsWhetherItsNameStillLeadsToIt) {
    std::error_code error;
    WriteText(file_, "old");
    const os::HostFile open = OpenFile(file_, {});
    const std::optional<os::FileIdentity> identity = open.Identity(error);
    ASSERT_TRUE(identity) << error.message();
    EXPECT_EQ(os::IdentityAt(file_, error), identity);
    EXPECT_EQ(OpenFile(file_, {}).Identity(error), identity) << "another open of the same file";

    WriteText(dir_ / "other.bin", "old");
    EXPECT_NE(os::IdentityAt(dir_ / "other.bin", error), identity) << "the same bytes in another file";

    // Removed while open (as a board made anew lets go of its old image): nothing is there.
    ASSERT_TRUE(os::RemoveEntry(file_, error)) << error.message();
    // (Windows removes the name only once the last open of the file is closed.)
    if (!OnWindowsFiles()) {
        error.clear();
        EXPECT_EQ(os::IdentityAt(file_, error), std::nullopt);
        EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    }
    EXPECT_EQ(open.Identity(error), identity);
}

TEST_F(HostFileTest, AnOpenFileTellsWhichFileItIsAndItsSizeInOneLook) {
    std::error_code error;
    WriteText(file_, "four");
    os::HostFile open = OpenFile(file_, readWrite_);
    std::optional<os::HostFile::Facts> facts = open.IdentityAndSize(error);
    ASSERT_TRUE(facts) << error.message();
    EXPECT_EQ(facts->identity, os::IdentityAt(file_, error));
    EXPECT_EQ(facts->identity, open.Identity(error));
    EXPECT_EQ(facts->size, 4u);
    ASSERT_TRUE(open.WriteAt(Pattern(10, 0), 4, error)) << error.message();
    facts = open.IdentityAndSize(error);
    ASSERT_TRUE(facts) << error.message();
    EXPECT_EQ(facts->size, 14u);
}

TEST_F(HostFileTest, ADirectoryIsFlushedAndAMissingOneIsAFailure) {
    std::error_code error;
    WriteText(file_, "");
    EXPECT_TRUE(os::FlushDirectory(dir_.path(), error)) << error.message();
    if (!OnWindowsFiles()) {  // Windows writes renames through: it has nothing to look at
        EXPECT_FALSE(os::FlushDirectory(dir_ / "missing", error));
        EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    }
}

TEST_F(HostFileTest, ALockIsExclusiveAmongOpensAndSharedByADuplicate) {
    WriteText(file_, "");
    os::HostFile first = OpenFile(file_, readWrite_);
    os::HostFile second = OpenFile(file_, readWrite_);
    std::error_code error;
    ASSERT_EQ(first.TryLock(error), os::HostFile::LockResult::Taken) << error.message();
    EXPECT_EQ(second.TryLock(error), os::HostFile::LockResult::Busy);

    // The lock lies past any data: the locked file is read and written by another open as ever.
    EXPECT_TRUE(second.WriteAt(Bytes{7, 8}, 0, error)) << error.message();
    Bytes back(2);
    EXPECT_TRUE(first.ReadAt(back, 0, error));
    EXPECT_EQ(back, (Bytes{7, 8}));

    os::HostFile copy = first.Duplicate(error);
    ASSERT_TRUE(copy.is_open()) << error.message();
    first.Unlock();
    EXPECT_EQ(second.TryLock(error), os::HostFile::LockResult::Taken);
    EXPECT_EQ(copy.TryLock(error), os::HostFile::LockResult::Busy);
    second = os::HostFile();  // closing lets go of the lock too
    EXPECT_EQ(copy.TryLock(error), os::HostFile::LockResult::Taken);
}

// Readers together, a writer alone: a file opened for reading takes a shared lock.
TEST_F(HostFileTest, SharedLocksAreHeldTogetherAndKeepAnExclusiveOneOut) {
    using Lock = os::HostFile::LockMode;
    WriteText(file_, "");
    os::HostFile reader = OpenFile(file_, {});
    os::HostFile otherReader = OpenFile(file_, {});
    os::HostFile writer = OpenFile(file_, readWrite_);
    std::error_code error;
    ASSERT_EQ(reader.TryLock(error, Lock::Shared), os::HostFile::LockResult::Taken) << error.message();
    ASSERT_EQ(otherReader.TryLock(error, Lock::Shared), os::HostFile::LockResult::Taken) << error.message();
    EXPECT_EQ(writer.TryLock(error), os::HostFile::LockResult::Busy);
    reader.Unlock();
    EXPECT_EQ(writer.TryLock(error), os::HostFile::LockResult::Busy) << "one reader still holds it";
    otherReader = os::HostFile();  // closing lets go of a shared lock too
    EXPECT_EQ(writer.TryLock(error), os::HostFile::LockResult::Taken);
    EXPECT_EQ(reader.TryLock(error, Lock::Shared), os::HostFile::LockResult::Busy);
}

TEST_F(HostFileTest, ADirectoryListsItsNamesAndOpensItsEntriesByName) {
    const std::filesystem::path top = dir_ / "top";
    MakeDirectory(top / "Sub");
    WriteText(top / "a.txt", "A");
    WriteText(top / os::PathFromText("\xC3\x84-\xCE\xA3.txt"), "umlaut sigma");
    WriteText(top / "Sub" / "b.txt", "B");

    std::error_code error;
    const os::HostDirectory dir = os::HostDirectory::Open(top, error);
    ASSERT_TRUE(dir.is_open()) << error.message();
    std::vector<std::string> names = dir.Names(error).value();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Sub", "a.txt", "\xC3\x84-\xCE\xA3.txt"}));

    os::HostFile umlaut = dir.OpenFile("\xC3\x84-\xCE\xA3.txt", error);
    ASSERT_TRUE(umlaut.is_open()) << error.message();
    EXPECT_EQ(umlaut.Size(error), 12u);
    const os::HostDirectory sub = dir.OpenDirectory("Sub", error);
    ASSERT_TRUE(sub.is_open()) << error.message();
    EXPECT_EQ(sub.path(), top / "Sub");
    EXPECT_TRUE(sub.OpenFile("b.txt", error).is_open());
    EXPECT_FALSE(dir.OpenFile("missing.txt", error).is_open());
    EXPECT_FALSE(dir.OpenDirectory("a.txt", error).is_open());
    EXPECT_FALSE(os::HostDirectory::Open(top / "a.txt", error).is_open());
}

TEST_F(HostFileTest, LinksAreRefusedWhereTheyAreNotFollowed) {
    if (!MakesLinks()) GTEST_SKIP() << "not on Windows: makes symbolic links";
    WriteText(file_, "target");
    MakeLink(file_, dir_ / "link");
    MakeDirectory(dir_ / "real");
    MakeLink(dir_ / "real", dir_ / "linkdir");
    std::error_code error;
    EXPECT_EQ(os::LookAt(dir_ / "link", error)->kind, os::EntryKind::Link);
    EXPECT_FALSE(os::HostFile::Open(dir_ / "link", {.followLinks = false}, error).is_open());
    EXPECT_TRUE(os::HostFile::Open(dir_ / "link", {}, error).is_open());
    const os::HostDirectory dir = os::HostDirectory::Open(dir_.path(), error);
    EXPECT_FALSE(dir.OpenFile("link", error).is_open());
    EXPECT_FALSE(dir.OpenDirectory("linkdir", error).is_open());
    EXPECT_TRUE(os::HostDirectory::Open(dir_ / "linkdir", error).is_open());  // the directory itself may be a link
    EXPECT_TRUE(os::RemoveEntry(dir_ / "link", error));
    EXPECT_EQ(ReadText(file_), "target");
}

}  // namespace
}  // namespace splash::os
