#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "board/BoardLocation.h"
#include "board/NandImage.h"

namespace splash::board {
namespace {

using namespace testing;

class BoardLocationTest : public ::testing::Test {
protected:
    TempDir dir_;
    ScopedEnv board_{"SPLASH_BOARD", std::nullopt};
    ScopedEnv data_{"XDG_DATA_HOME", dir_.path().string()};
    ScopedEnv home_{"HOME", (dir_ / "home").string()};
};

TEST_F(BoardLocationTest, TheDefaultBoardIsUnderXdgDataHome) {
    EXPECT_EQ(DefaultBoardDirectory(), dir_ / "splash-update" / "board");
    const BoardDirectory chosen = ChooseBoardDirectory();
    EXPECT_EQ(chosen.path, dir_ / "splash-update" / "board");
    EXPECT_FALSE(chosen.fromEnvironment);
}

TEST_F(BoardLocationTest, WithoutXdgDataHomeTheDefaultIsUnderHome) {
    for (const std::optional<std::string>& data : {std::optional<std::string>(), std::optional<std::string>(""),
                                                  std::optional<std::string>("relative/data")}) {
        const ScopedEnv set("XDG_DATA_HOME", data);
        EXPECT_EQ(DefaultBoardDirectory(), dir_ / "home" / ".local" / "share" / "splash-update" / "board");
    }
    const ScopedEnv noData("XDG_DATA_HOME", std::nullopt);
    const ScopedEnv noHome("HOME", std::nullopt);
    EXPECT_THROW(DefaultBoardDirectory(), BoardError);
}

TEST_F(BoardLocationTest, TheDefaultBoardIsMadeOnFirstUseAndSaysSo) {
    std::vector<std::string> notices;
    const auto notice = [&](const std::string& text) { notices.push_back(text); };
    const std::filesystem::path board = dir_ / "splash-update" / "board";

    EXPECT_EQ(FindBoard(notice), board);
    EXPECT_EQ(notices, std::vector<std::string>{"splash-update: created the default board in " + board.string()});
    EXPECT_EQ(LoadBoardConfig(board / "board.json"), BoardConfig{});
    EXPECT_EQ(std::filesystem::file_size(board / "nand.img"), 276824064u);
    EXPECT_TRUE(std::filesystem::is_directory(board / "usbdisk"));
    EXPECT_TRUE(std::filesystem::is_empty(board / "usbdisk"));
    EXPECT_FALSE(std::filesystem::exists(board / "registry.reg"));
    EXPECT_FALSE(std::filesystem::exists(board / "nand.img.tmp"));
    // Erased from the first byte to the last.
    EXPECT_EQ(ReadBytes(board / "nand.img", 0, 4096), std::vector<std::uint8_t>(4096, 0xFF));
    EXPECT_EQ(ReadBytes(board / "nand.img", 276824064u - 4096, 4096), std::vector<std::uint8_t>(4096, 0xFF));

    notices.clear();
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
    EXPECT_FALSE(std::filesystem::exists(named));
    std::filesystem::create_directory(named);
    EXPECT_THROW(FindBoard(), BoardError);
    EXPECT_TRUE(std::filesystem::is_empty(named));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "splash-update"));
}

TEST_F(BoardLocationTest, ASplashBoardThatIsABoardIsTheBoard) {
    const std::filesystem::path named = dir_ / "mine";
    BoardConfig config;
    config.flash = SmallGeometry();
    CreateBoard(named, config, false);
    const ScopedEnv set("SPLASH_BOARD", named.string());
    const BoardDirectory chosen = ChooseBoardDirectory();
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
    EXPECT_EQ(UsbDiskDirectory(dir_ / "b", config), dir_ / "b" / "stick");
    config.usbdisk = "/media/stick";
    EXPECT_EQ(UsbDiskDirectory(dir_ / "b", config), std::filesystem::path("/media/stick"));
}

TEST_F(BoardLocationTest, AnExistingBoardIsReplacedOnlyWhenForced) {
    const std::filesystem::path board = dir_ / "b";
    BoardConfig config;
    config.flash = SmallGeometry();
    CreateBoard(board, config, false);
    WriteBytes(board / "nand.img", 0, {0x00, 0x01});
    WriteText(board / "usbdisk" / "kept.bmp", "kept");

    try {
        CreateBoard(board, config, false);
        FAIL();
    } catch (const BoardError& error) {
        EXPECT_EQ(std::string(error.what()), board.string() + " already holds a board; replacing it needs --force");
    }
    EXPECT_EQ(ReadBytes(board / "nand.img", 0, 2), (std::vector<std::uint8_t>{0x00, 0x01}));

    config.flash.blocks = 4;
    CreateBoard(board, config, true);
    EXPECT_EQ(LoadBoardConfig(board / "board.json").flash.blocks, 4u);
    EXPECT_EQ(ReadAll(board / "nand.img"), std::vector<std::uint8_t>(kSmallImageBytes / 2, 0xFF));
    EXPECT_EQ(ReadText(board / "usbdisk" / "kept.bmp"), "kept");
}

TEST_F(BoardLocationTest, AnInvalidConfigMakesNoBoard) {
    BoardConfig config;
    config.flash.sector_bytes = 3000;
    EXPECT_THROW(CreateBoard(dir_ / "b", config, false), BoardError);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "b"));
}

}  // namespace
}  // namespace splash::board
