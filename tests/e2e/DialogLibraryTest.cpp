// The window toolkit stays out of a headless run: the dialog's library is
// loaded only when the dialog opens, and the headless mode works where that
// library is not installed at all.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "harness/ChildProcess.h"
#include "harness/ProgramRunner.h"
#include "harness/ProgramUnderTest.h"
#include "harness/TestBoard.h"

namespace splash::testing {
namespace {

namespace fs = std::filesystem;



// A board with a three-block picture on its USB disk.
struct BoardWithPicture {
    BoardWithPicture() { board.PutFile("logo.bmp", picture); }
    TestBoard board;
    std::vector<std::uint8_t> picture = MakePicture(2 * kBlock + 1000);
};

// Every shared object the dynamic loader opened while `program` ran, as its
// debug output lists them (one file per process, the emulator's or checker's
// included when there is one).
std::string LoaderLog(const std::string& program, const std::vector<std::string>& args,
                      std::map<std::string, std::string> env, const fs::path& logDir,
                      ProgramResult& run) {
    env["LD_DEBUG"] = "files";
    env["LD_DEBUG_OUTPUT"] = (logDir / "ld").string();
    run = RunProgram(program, args, env);
    std::string log;
    for (const auto& entry : fs::directory_iterator(logDir)) log += ReadText(entry.path());
    return log;
}

TEST(DialogLibrary, AHeadlessUpdateLoadsNoQtLibrary) {
    SKIP_FOR_WINDOWS_PROGRAM("LD_DEBUG is the Linux loader's; the Windows program links its dialog in");
    BoardWithPicture setup;
    const fs::path logDir = setup.board.dir() / "loader-log";
    fs::create_directory(logDir);

    ProgramResult run;
    const std::string log =
        LoaderLog(SplashUpdateProgram(), {"\\usbdisk\\logo.bmp"},
                  {{"SPLASH_BOARD", setup.board.boardEnv()}, {"QT_QPA_PLATFORM", "offscreen"}},
                  logDir, run);

    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // The log is the loader's own: it names the C library every program loads.
    ASSERT_NE(log.find("libc.so"), std::string::npos) << log;
    EXPECT_EQ(log.find("libQt"), std::string::npos) << log;
    EXPECT_EQ(log.find("splash-update-dialog"), std::string::npos) << log;
}

// The program alone in a directory of its own, as if the dialog's library had
// never been installed beside it.
fs::path CopyProgramAlone(const fs::path& dir) {
    const fs::path bin = dir / "bin";
    fs::create_directories(bin);
    const fs::path copy = bin / "splash-update";
    fs::copy_file(SplashUpdateProgram(), copy);
    return copy;
}

TEST(DialogLibrary, TheHeadlessModeWorksWithoutTheLibraryInstalled) {
    SKIP_FOR_WINDOWS_PROGRAM("the Windows program links its dialog in: there is no dialog library to load");
    BoardWithPicture setup;
    const fs::path program = CopyProgramAlone(setup.board.dir() / "alone");

    const ProgramResult run = RunProgram(program.string(), {"\\usbdisk\\logo.bmp"},
                                         {{"SPLASH_BOARD", setup.board.boardEnv()},
                                          {"DISPLAY", ""},
                                          {"WAYLAND_DISPLAY", ""},
                                          {"QT_QPA_PLATFORM", ""}});

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("update->###\nUpdate is done, reset the system please.\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.err, "");
    for (std::uint32_t piece = 0; piece < 3; ++piece) {
        std::vector<std::uint8_t> expected(kBlock, 0xFF);
        const std::size_t from = piece * kBlock;
        const std::size_t count = std::min<std::size_t>(kBlock, setup.picture.size() - from);
        std::copy_n(setup.picture.begin() + static_cast<std::ptrdiff_t>(from), count, expected.begin());
        EXPECT_EQ(setup.board.BlockData(16 + piece), expected) << "block " << 16 + piece;
    }
}

#ifdef SPLASH_DIALOG_LIBRARY_FILE

TEST(DialogLibrary, WithoutTheLibraryTheDialogIsRefusedBeforeTheBoardIsOpened) {
    SKIP_FOR_WINDOWS_PROGRAM("the Windows program links its dialog in: there is no dialog library to load");
    BoardWithPicture setup;
    const std::uint64_t before = setup.board.ImageDigest();
    const fs::path program = CopyProgramAlone(setup.board.dir() / "alone");

    const ProgramResult run =
        RunProgram(program.string(), {},
                   {{"SPLASH_BOARD", setup.board.boardEnv()}, {"QT_QPA_PLATFORM", "offscreen"}});

    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    // The loader's reason names the file where the library belongs.
    const std::string expected = "splash-update: the dialog cannot open: " +
                                 (program.parent_path().parent_path() /
                                  fs::path(SPLASH_DIALOG_LIBRARY_FILE).lexically_relative(
                                      fs::path(SplashUpdateProgram()).parent_path().parent_path()))
                                     .string() +
                                 ": cannot open shared object file: No such file or directory\n";
    EXPECT_EQ(run.err.substr(0, expected.size()), expected) << run.err;
    EXPECT_FALSE(fs::exists(setup.board.dir() / "registry.reg"));
    EXPECT_EQ(setup.board.ImageDigest(), before);
}

// The libraries mapped into a process, as the kernel lists them.
std::string MappedFiles(pid_t pid) { return ReadText("/proc/" + std::to_string(pid) + "/maps"); }

TEST(DialogLibrary, TheDialogLoadsItsLibraryFromBesideTheProgram) {
    SKIP_FOR_WINDOWS_PROGRAM("the Windows program links its dialog in: there is no dialog library to load");
    BoardWithPicture setup;
    std::vector<std::string> argv = ProgramArgv(SplashUpdateProgram(), {});
    std::vector<std::string> envp = ChildEnvironment(
        {{"SPLASH_BOARD", setup.board.boardEnv()}, {"QT_QPA_PLATFORM", "offscreen"}});
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = SpawnProgram(pid, argv, envp, actions);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);

    // The dialog waits for its user; the test waits until the window toolkit
    // is there, then closes it the hard way.
    const std::string library = fs::canonical(SPLASH_DIALOG_LIBRARY_FILE).string();
    std::string maps;
    bool exited = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        maps = MappedFiles(pid);
        if (maps.find(library) != std::string::npos && maps.find("libQt6Widgets") != std::string::npos) {
            break;
        }
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!exited) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    EXPECT_FALSE(exited) << "the dialog ended by itself";
    EXPECT_NE(maps.find(library), std::string::npos) << maps;
    EXPECT_NE(maps.find("libQt6Widgets"), std::string::npos) << maps;
}

#endif

}  // namespace
}  // namespace splash::testing
