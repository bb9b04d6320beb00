/*
 * Checks how the board directory is chosen and how a board is made, replaced or refused there. The
 * fixture points the variables behind the default place into a temporary directory, so the choice
 * depends on the test and not on the user's environment. FindBoard takes the directory
 * SPLASH_BOARD names, or else the default one, and makes a board only in the latter. CreateBoard
 * lays down the files, and LoadBoardConfig reads back what it wrote. A forced create builds its
 * image under the name the old board does not use, nand.img or nand-1.img, so that a failure on
 * the way leaves the old board whole.
 */
#include <gtest/gtest.h>

#include <set>

#include "FileSizeLimit.h"
#include "support/BoardTestSupport.h"
#include "targets/board/BoardLocation.h"
#include "targets/board/NandImage.h"

namespace splash::board {
namespace {

using namespace testing;

// `dir_` comes first because the settings below take their paths from it; members end in reverse
// order, so the settings are gone before the directory is.
class BoardLocationTest : public ::testing::Test {
protected:
    TempDir dir_;
    // No value at all means unset, so a SPLASH_BOARD in the developer's shell cannot steer the
    // tests of the default board.
    ScopedEnv board_{"SPLASH_BOARD", std::nullopt};
    ScopedEnv data_{"XDG_DATA_HOME", dir_.path().string()};
    ScopedEnv home_{"HOME", (dir_ / "home").string()};
    // Where the default board is on Windows: the same place as XDG_DATA_HOME gives.
    ScopedEnv localAppData_{"LOCALAPPDATA", dir_.path().string()};
};

TEST_F(BoardLocationTest, TheDefaultBoardIsUnderXdgDataHome) {
    EXPECT_EQ(DefaultBoardDirectory(), dir_ / "splash-update" / "board");
    const BoardDirectory chosen = ChooseBoardDirectory();
    EXPECT_EQ(chosen.path, dir_ / "splash-update" / "board");
    EXPECT_FALSE(chosen.fromEnvironment);
}

TEST_F(BoardLocationTest, WithoutXdgDataHomeTheDefaultIsUnderHome) {
    SPLASH_SKIP_ON_WINDOWS("the default board is under %LOCALAPPDATA% there, whatever HOME and XDG_DATA_HOME say");
    // Unset, empty and relative all count as no XDG_DATA_HOME: each falls back to .local/share
    // under HOME.
    for (const std::optional<std::string>& data : {std::optional<std::string>(), std::optional<std::string>(""),
                                                  std::optional<std::string>("relative/data")}) {
        const ScopedEnv set("XDG_DATA_HOME", data);
        EXPECT_EQ(DefaultBoardDirectory(), dir_ / "home" / ".local" / "share" / "splash-update" / "board");
    }
    // With neither variable there is no place to derive, and the call throws instead of settling
    // on some directory such as the current one.
    const ScopedEnv noData("XDG_DATA_HOME", std::nullopt);
    const ScopedEnv noHome("HOME", std::nullopt);
    EXPECT_THROW(DefaultBoardDirectory(), BoardError);
}

#ifdef _WIN32
TEST_F(BoardLocationTest, OnWindowsTheDefaultBoardIsUnderLocalAppData) {
    {
        // With both of these unset the answer can only come from LOCALAPPDATA.
        const ScopedEnv noData("XDG_DATA_HOME", std::nullopt);
        const ScopedEnv noHome("HOME", std::nullopt);
        EXPECT_EQ(DefaultBoardDirectory(), dir_ / "splash-update" / "board");
    }
    // A non-ASCII directory is named in UTF-8 and reached as itself.
    const std::string local = os::PathText(dir_.path()) + "\\Daten-\xC3\x84";
    const ScopedEnv set("LOCALAPPDATA", local);
    // Checked in both directions: the UTF-8 text becomes the right native path, and that path
    // turns back into the same UTF-8 text.
    EXPECT_EQ(DefaultBoardDirectory(), os::PathFromText(local) / "splash-update" / "board");
    EXPECT_EQ(os::PathText(DefaultBoardDirectory()), local + "\\splash-update\\board");
    // A relative value is treated like a missing one, down to the same message.
    for (const std::optional<std::string>& none : {std::optional<std::string>(), std::optional<std::string>("relative")}) {
        const ScopedEnv unset("LOCALAPPDATA", none);
        try {
            DefaultBoardDirectory();
            ADD_FAILURE();
        } catch (const BoardError& error) {
            EXPECT_EQ(std::string(error.what()), "cannot find the default board: LOCALAPPDATA is not set; "
                                                 "set SPLASH_BOARD to a board directory");
        }
    }
}
#endif

TEST_F(BoardLocationTest, TheDefaultBoardIsMadeOnFirstUseAndSaysSo) {
    std::vector<std::string> notices;
    const auto notice = [&](const std::string& text) { notices.push_back(text); };
    const std::filesystem::path board = dir_ / "splash-update" / "board";

    EXPECT_EQ(FindBoard(notice), board);
    // Comparing the whole list also shows that the notice came exactly once.
    EXPECT_EQ(notices, std::vector<std::string>{"created the default board in " + board.string()});
    EXPECT_EQ(LoadBoardConfig(board / "board.json"), BoardConfig{});
    // The default geometry has blocks of 64 x 2112 = 135168 bytes, and 2048 of them make
    // 276824064.
    EXPECT_EQ(std::filesystem::file_size(board / "nand.img"), 276824064u);
    EXPECT_TRUE(std::filesystem::is_directory(board / "usbdisk"));
    EXPECT_TRUE(std::filesystem::is_empty(board / "usbdisk"));
    EXPECT_FALSE(std::filesystem::exists(board / "registry.reg"));
    EXPECT_FALSE(std::filesystem::exists(board / "nand.img.tmp"));
    // Erased from the first byte to the last.
    EXPECT_EQ(ReadBytes(board / "nand.img", 0, 4096), std::vector<std::uint8_t>(4096, 0xFF));
    // Only the two ends are read, as the whole image is 264 MiB.
    EXPECT_EQ(ReadBytes(board / "nand.img", 276824064u - 4096, 4096), std::vector<std::uint8_t>(4096, 0xFF));

    notices.clear();
    // The board is there now, so the second call finds it and stays silent; a notice is given only
    // when a board is made.
    EXPECT_EQ(FindBoard(notice), board);
    EXPECT_TRUE(notices.empty());
}

TEST_F(BoardLocationTest, ASplashBoardThatIsNoBoardIsAnErrorAndStaysAsItWas) {
    const std::filesystem::path named = dir_ / "elsewhere";
    const ScopedEnv set("SPLASH_BOARD", named.string());
    try {
        FindBoard();
        FAIL();
    } catch (const BoardError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "SPLASH_BOARD names " + named.string() +
                      ", which is not a board (it has no board.json); make one with `splash-board create " +
                      named.string() + "`");
    }
    // A directory the user named is not made for them: a mistyped SPLASH_BOARD gives an error, not
    // a fresh empty board.
    EXPECT_FALSE(std::filesystem::exists(named));
    // An existing directory is not enough either. What makes it a board is board.json, and the
    // refusal puts nothing into it.
    std::filesystem::create_directory(named);
    EXPECT_THROW(FindBoard(), BoardError);
    EXPECT_TRUE(std::filesystem::is_empty(named));
    // Nor does the search fall back to the default board, which would send the user's work to a
    // board they did not name.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "splash-update"));
}

TEST_F(BoardLocationTest, AWrongWaitIsRefusedBeforeAnyBoardIsFoundOrMade) {
    const ScopedEnv wait("SPLASH_BOARD_WAIT", "1.5");
    try {
        FindBoard();
        FAIL();
    } catch (const BoardError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "SPLASH_BOARD_WAIT must be a whole number of seconds from 0 to 86400, not \"1.5\"");
    }
    // The order matters: had the board been looked for first, the default one would have been made
    // before the wait was refused.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "splash-update"));
    // A long value is cut in the message: 37 nines and the three dots make 40 characters, however
    // long the variable was.
    const ScopedEnv long_("SPLASH_BOARD_WAIT", std::string(5000, '9'));
    try {
        FindBoard();
        FAIL();
    } catch (const BoardError& error) {
        EXPECT_EQ(std::string(error.what()), "SPLASH_BOARD_WAIT must be a whole number of seconds from 0 to 86400, not \"" +
                                                 std::string(37, '9') + "...\"");
    }
}

TEST_F(BoardLocationTest, ASplashBoardThatIsABoardIsTheBoard) {
    const std::filesystem::path named = dir_ / "mine";
    BoardConfig config;
    config.flash = SmallGeometry();
    CreateBoard(named, config, false);
    const ScopedEnv set("SPLASH_BOARD", named.string());
    const BoardDirectory chosen = ChooseBoardDirectory();
    // The counterpart of the default case: the flag tells that the path came from SPLASH_BOARD.
    EXPECT_TRUE(chosen.fromEnvironment);
    EXPECT_EQ(FindBoard(), named);
}

TEST_F(BoardLocationTest, CreateBoardLaysDownTheConfigTheImageAndTheDisk) {
    BoardConfig config;
    config.flash = SmallGeometry();
    config.kernel_route = false;
    config.usbdisk = "stick";
    CreateBoard(dir_ / "b", config, false);
    EXPECT_EQ(LoadBoardConfig(dir_ / "b" / "board.json"), config);
    EXPECT_EQ(ReadAll(dir_ / "b" / "nand.img"), std::vector<std::uint8_t>(kSmallImageBytes, 0xFF));
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "b" / "stick"));
    // A relative usbdisk is taken from the board directory, not from the current one; an absolute
    // one, below, is used as it stands.
    EXPECT_EQ(UsbDiskDirectory(dir_ / "b", config), dir_ / "b" / "stick");
    // An absolute path as the host writes one.
#ifdef _WIN32
    const std::filesystem::path absolute = "D:\\media\\stick";
#else
    const std::filesystem::path absolute = "/media/stick";
#endif
    config.usbdisk = os::PathText(absolute);
    EXPECT_EQ(UsbDiskDirectory(dir_ / "b", config), absolute);
}

TEST_F(BoardLocationTest, AnExistingBoardIsReplacedOnlyWhenForced) {
    const std::filesystem::path board = dir_ / "b";
    BoardConfig config;
    config.flash = SmallGeometry();
    CreateBoard(board, config, false);
    // An erased image is all 0xFF, so these two bytes show whether the refused create rewrote it.
    WriteBytes(board / "nand.img", 0, {0x00, 0x01});
    WriteText(board / "usbdisk" / "kept.bmp", "kept");

    try {
        CreateBoard(board, config, false);
        FAIL();
    } catch (const BoardError& error) {
        EXPECT_EQ(std::string(error.what()), board.string() + " already holds a board; replacing it needs --force");
    }
    EXPECT_EQ(ReadBytes(board / "nand.img", 0, 2), (std::vector<std::uint8_t>{0x00, 0x01}));

    // Made anew, the image takes the other name, and board.json names it.
    config.flash.blocks = 4;
    CreateBoard(board, config, true);
    EXPECT_EQ(LoadBoardConfig(board / "board.json").flash.blocks, 4u);
    EXPECT_EQ(LoadBoardConfig(board / "board.json").image, "nand-1.img");
    // Four blocks fill half of kSmallImageBytes, the size of the eight-block image before. The
    // size and the 0xFF bytes together show a new image, not the old one cut down.
    EXPECT_EQ(ReadAll(board / "nand-1.img"), std::vector<std::uint8_t>(kSmallImageBytes / 2, 0xFF));
    EXPECT_FALSE(std::filesystem::exists(board / "nand.img"));
    // Forcing replaces the config and the image; what the user put on the disk stays.
    EXPECT_EQ(ReadText(board / "usbdisk" / "kept.bmp"), "kept");
    // And the next time the first name again.
    CreateBoard(board, config, true);
    // `config` still carries the image name it began with, so the new name follows from the board
    // in place: nand.img, then nand-1.img, then nand.img again.
    EXPECT_EQ(LoadBoardConfig(board / "board.json").image, "nand.img");
    EXPECT_EQ(ReadAll(board / "nand.img"), std::vector<std::uint8_t>(kSmallImageBytes / 2, 0xFF));
    EXPECT_FALSE(std::filesystem::exists(board / "nand-1.img"));
}

// A create cut short, by this version or an older one, left a new image and
// board.json.tmp beside the old board; the next create removes them.
TEST_F(BoardLocationTest, TheNextCreateRemovesWhatACutCreateLeft) {
    const std::filesystem::path board = dir_ / "b";
    BoardConfig config;
    config.flash = SmallGeometry();
    CreateBoard(board, config, false);
    // nand-1.img is the very name the next create needs for its image, so that leftover must be
    // overwritten and not just tidied away.
    for (const char* leftover : {"nand-1.img", "nand.img.tmp", "board.json.tmp"}) WriteText(board / leftover, "cut");

    config.flash.blocks = 4;
    CreateBoard(board, config, true);
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(board)) names.insert(entry.path().filename().string());
    // The full set of names also proves that the old nand.img went once the new board was in
    // place.
    EXPECT_EQ(names, (std::set<std::string>{"board.json", "nand-1.img", "usbdisk"}));
    EXPECT_EQ(ReadAll(board / "nand-1.img"), std::vector<std::uint8_t>(kSmallImageBytes / 2, 0xFF));
}

// Every entry of a directory with its bytes (directories as such), to show that nothing changed.
std::map<std::string, std::vector<std::uint8_t>> Snapshot(const std::filesystem::path& dir) {
    std::map<std::string, std::vector<std::uint8_t>> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        // Names are relative to `dir`, so a file on the disk appears as usbdisk/logo.bmp and a
        // change below the top level is seen too.
        const std::string name = entry.path().lexically_relative(dir).string();
        entries[name] = entry.is_regular_file() ? ReadAll(entry.path()) : std::vector<std::uint8_t>{};
    }
    return entries;
}


// A forced create once removed the old board.json before the new image was
// written: a full disk then left no board at all, although its image was there.
class FailedCreateTest : public BoardLocationTest {
protected:
    // Each part of the old board gets content that a fresh create would not write, so a part that
    // was lost or made anew shows up against `before_`.
    void SetUp() override {
        old_.flash = SmallGeometry();
        old_.kernel_route = false;
        CreateBoard(board_, old_, false);
        WriteBytes(board_ / "nand.img", RawOffset(2, 0), {0x00, 0x11, 0x22});
        WriteText(board_ / "registry.reg", "REGEDIT4\n");
        WriteText(board_ / "usbdisk" / "logo.bmp", "BM");
        before_ = Snapshot(board_);
        large_.flash.blocks = 16;  // 16 blocks of 64 x 2112 bytes: 2 MiB, past the limit below
    }

    // Runs a forced create that must throw, then compares the whole directory with `before_`: a
    // leftover file fails the test just as a missing or changed one does. `what` names the case in
    // the test's output.
    void Failed(const char* what, const BoardConfig& config, const ImagePreparer& prepare = {}) {
        EXPECT_THROW(CreateBoard(board_, config, true, {.prepareImage = prepare}), BoardError) << what;
        EXPECT_EQ(Snapshot(board_), before_) << what;
    }

    // Then, with room, the new board replaces the old one whole.
    void ReplacedWhole() {
        // Runs on the same directory after the failures, so it also shows that they left nothing
        // in the way of a later create. The image is nand-1.img because the old board still holds
        // nand.img.
        CreateBoard(board_, large_, true);
        BoardConfig named = large_;
        named.image = "nand-1.img";
        EXPECT_EQ(LoadBoardConfig(board_ / "board.json"), named);
        EXPECT_EQ(std::filesystem::file_size(board_ / "nand-1.img"), large_.flash.ImageBytes());
        EXPECT_EQ(ReadText(board_ / "registry.reg"), "REGEDIT4\n");
        EXPECT_FALSE(std::filesystem::exists(board_ / "nand.img"));
        EXPECT_FALSE(std::filesystem::exists(board_ / "board.json.tmp"));
    }

    // Hides the base fixture's `board_`, the SPLASH_BOARD setting, which stays in force
    // underneath.
    const std::filesystem::path board_ = dir_ / "b";
    BoardConfig old_;
    BoardConfig large_;
    std::map<std::string, std::vector<std::uint8_t>> before_;
};

TEST_F(FailedCreateTest, AFailedForcedCreateLeavesTheOldBoardExactlyAsItWas) {
    BoardConfig elsewhere = old_;
    elsewhere.usbdisk = "board.json/disk";  // under a file: no directory can be made
    Failed("a usbdisk that cannot be made", elsewhere);
    // The callback runs when the new image exists but board.json still names the old one, the
    // point at which a careless order of steps would lose the old board.
    Failed("a failure while the new image is prepared", old_, [&](const std::filesystem::path& image) {
        // Built beside the old board, which is still whole meanwhile.
        EXPECT_EQ(image, board_ / "nand-1.img");
        // Erases from the temporary map, not from the disk. The count of 1 says that the new image
        // is already there under its final name.
        EXPECT_EQ(Snapshot(board_).erase("nand-1.img"), 1u);
        EXPECT_EQ(LoadBoardConfig(board_ / "board.json"), old_);
        throw BoardError("injected");
    });
    ReplacedWhole();
}

TEST_F(FailedCreateTest, AFullDiskLeavesTheOldBoardExactlyAsItWas) {
    SPLASH_SKIP_ON_WINDOWS(splash::testing::kNoFileSizeLimit);
    {
        // The limit is 1048576 bytes and the new image needs 16 x 64 x 2112 = 2162688, so writing
        // it fails partway. The limit ends with the block, before the create that must succeed.
        const splash::testing::FileSizeLimit full(1 << 20);
        Failed("disk full", large_);
    }
    try {
        const splash::testing::FileSizeLimit full(1 << 20);
        CreateBoard(board_, large_, true);
    } catch (const BoardError& error) {
        // The message names the image that did not fit and gives the host's reason.
        EXPECT_EQ(std::string(error.what()), "cannot create " + (board_ / "nand-1.img").string() + ": File too large");
    }
    ReplacedWhole();
}

TEST_F(BoardLocationTest, ALinkStandingForBoardJsonIsNotReplacedByCreate) {
    SPLASH_SKIP_ON_WINDOWS("makes a symbolic link");
    const std::filesystem::path board = dir_ / "b";
    std::filesystem::create_directories(board);
    WriteText(dir_ / "other.json", "{}");
    std::filesystem::create_symlink(dir_ / "other.json", board / "board.json");
    BoardConfig config;
    config.flash = SmallGeometry();
    try {
        // Forced, so the refusal is about the link and not about a board already being there.
        CreateBoard(board, config, true);
        FAIL();
    } catch (const BoardError& error) {
        EXPECT_EQ(std::string(error.what()), (board / "board.json").string() +
                                                 " is a symbolic link: the board's own files must be regular "
                                                 "files in the board directory");
    }
    // Link and target are both untouched and no image was begun, so the check comes before
    // anything is written.
    EXPECT_TRUE(std::filesystem::is_symlink(board / "board.json"));
    EXPECT_EQ(ReadText(dir_ / "other.json"), "{}");
    EXPECT_FALSE(std::filesystem::exists(board / "nand.img"));
}

TEST_F(BoardLocationTest, AnInvalidConfigMakesNoBoard) {
    BoardConfig config;
    // The config is checked before the directory is made, so a refused geometry leaves no trace on
    // the disk.
    config.flash.sector_bytes = 3000;
    EXPECT_THROW(CreateBoard(dir_ / "b", config, false), BoardError);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "b"));
}

}  // namespace
}  // namespace splash::board
