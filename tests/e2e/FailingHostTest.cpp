// splash-update on a host that fails a write of nand.img: strace makes each
// write of the image fail in turn, with the errors a failing disk gives. The
// program sees the failure as a request the flash did not serve; it must end
// failed all the same, with the host's reason on stderr, no block marked bad
// for it, and the boot loader showing the old picture or none. The Windows
// program's writes under Wine are the host's writes too, and fail the same way.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>

#include "harness/BootLoaderReader.h"
#include "harness/ProgramRunner.h"
#include "harness/ProgramUnderTest.h"
#include "harness/SplashShown.h"
#include "harness/TestBoard.h"
#include "harness/UnderStrace.h"

namespace splash::testing {
namespace {

constexpr std::uint32_t kFactoryBad = 18;
constexpr std::uint32_t kEraseFails = 19;

// splash-update under strace, which makes the `when`-th pwrite64 of the
// board's image fail with `error` (or none when `when` is 0); `trace`, when
// given, gets every pwrite64 of the image. The board's other files may be
// written too (its lock), and are not counted.
ProgramResult UpdateUnderStrace(const TestBoard& board, int when, const std::string& error,
                                const std::string& trace = "/dev/null") {
    // Only the traced call stops the program (a filter of the kernel's picks
    // it out), and no signal is listed: Wine makes many thousands of other
    // calls and takes as many signals, which would take a Wine start from a
    // second to a quarter of a minute.
    std::vector<std::string> args{"-f", "--seccomp-bpf", "-qq", "-o", trace, "-e", "signal=none", "-e", "trace=pwrite64",
                                  "-P", board.image().string()};
    if (when > 0) args.insert(args.end(), {"-e", "inject=pwrite64:error=" + error + ":when=" + std::to_string(when)});
    const std::vector<std::string> start = ProgramStart(SplashUpdateProgram());
    args.insert(args.end(), start.begin(), start.end());
    args.push_back("\\usbdisk\\logo.bmp");
    return RunUnderStrace(args, {{"SPLASH_BOARD", board.boardEnv()}});
}

int LinesIn(const std::filesystem::path& file) {
    std::ifstream in(file);
    return static_cast<int>(std::count(std::istreambuf_iterator<char>(in), {}, '\n'));
}

std::set<std::uint32_t> BadBlocks(const TestBoard& board) {
    const std::vector<bool> bad = BootLoaderBadBlocks(board.image(), board.geometry());
    std::set<std::uint32_t> blocks;
    for (std::uint32_t block = 0; block < board.geometry().blocks; ++block) {
        if (bad[block]) blocks.insert(block);
    }
    return blocks;
}

TEST(FailingHost, EveryWriteOfTheImageFailedInTurnEndsTheUpdateFailed) {
    if (const std::string why = WhyNoStrace(); !why.empty()) GTEST_SKIP() << why;
    TestBoard board({32, 64, 2048, 64}, "  \"faults\": {\"erase_fail\": [19]},");
    board.MarkBad(kFactoryBad);
    // Five pieces each: 16, 17, then 18 is factory bad and 19 fails its erase
    // (the first update marks it bad), 20, 21 and 22.
    const std::vector<std::uint8_t> old = MakePicture(4 * kBlock + 1000, 1);
    const std::vector<std::uint8_t> picture = MakePicture(4 * kBlock + 1000, 2);
    board.PutFile("logo.bmp", old);
    // By this build's program, which leaves the Windows program's flash byte
    // for byte (WindowsProgram) and starts in a fraction of Wine's time.
    ASSERT_EQ(RunProgram(ThisBuildsUpdateProgram(), {"\\usbdisk\\logo.bmp"}, {{"SPLASH_BOARD", board.dir().string()}})
                  .exitCode,
              0);
    const std::filesystem::path oldImage = board.dir() / "old.img";
    std::filesystem::copy_file(board.image(), oldImage);
    board.PutFile("logo.bmp", picture);

    // How many times an update that the host lets through writes the image.
    const std::filesystem::path trace = board.dir() / "pwrite64.txt";
    const ProgramResult whole = UpdateUnderStrace(board, 0, "", trace.string());
    ASSERT_EQ(whole.exitCode, 0) << whole.out << whole.err;
    const int writes = LinesIn(trace);
    ASSERT_GE(writes, 10);

    struct Failure {
        const char* error;
        const char* reason;
        const char* wineReason;  // the Windows program's: the error Wine maps it to, in Wine's words
        int windowsWrite;        // the one write it fails for the Windows program, or 0
    };
    const Failure failures[] = {{"EIO", "Input/output error", "Not ready", writes},
                                {"ENOSPC", "No space left on device", "Disk full", 1},
                                {"EROFS", "Read-only file system", "Access denied", 0},
                                {"EFBIG", "File too large", "General failure", 0}};
    const bool windows = UpdateIsWindowsProgram();
    for (const Failure& failure : failures) {
        // Each write in turn with EIO; the other errors at the first, a middle and the last write. The
        // Windows program, which under strace takes two seconds and more to start and end, has two of
        // them, at the first write and at the last (the header block's): its host files fail as this
        // build's do, with Wine's words for the reason.
        const bool every = std::strcmp(failure.error, "EIO") == 0;
        for (int when = 1; when <= writes; ++when) {
            if (windows && when != failure.windowsWrite) continue;
            if (!every && when != 1 && when != writes / 2 && when != writes) continue;
            SCOPED_TRACE(std::string(failure.error) + " on write " + std::to_string(when) + " of " +
                         std::to_string(writes));
            std::filesystem::copy_file(oldImage, board.image(), std::filesystem::copy_options::overwrite_existing);
            const ProgramResult run = UpdateUnderStrace(board, when, failure.error);
            EXPECT_EQ(run.exitCode, 1) << run.out;
            EXPECT_EQ(run.err, "splash-update: cannot write " + ProgramPath(board.image()) + ": " +
                                   (windows ? failure.wineReason : failure.reason) + "\n");
            const std::string failed = "splash upadte failed!\n";
            EXPECT_TRUE(run.out.ends_with(failed)) << run.out.substr(run.out.size() - std::min<std::size_t>(200, run.out.size()));
            EXPECT_EQ(BadBlocks(board), (std::set<std::uint32_t>{kFactoryBad, kEraseFails}))
                << "a block the fault lists do not name came to look bad";
            EXPECT_EQ(ShownName(SplashShown(board, old, picture)), ShownName(when == 1 ? Shown::Old : Shown::None));
        }
    }
}

}  // namespace
}  // namespace splash::testing
