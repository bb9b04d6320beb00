#include <gtest/gtest.h>

#include <fstream>

#include "support/BoardTestSupport.h"
#include "targets/board/BoardConfig.h"

namespace splash::board {
namespace {

using testing::TempDir;

TEST(BoardConfigTest, EmptyObjectTakesEveryDefault) {
    const BoardConfig config = ParseBoardConfig("{}");
    EXPECT_EQ(config.format, 1);
    EXPECT_EQ(config.flash.flash_type, 2u);
    EXPECT_EQ(config.flash.blocks, 2048u);
    EXPECT_EQ(config.flash.sectors_per_block, 64u);
    EXPECT_EQ(config.flash.sector_bytes, 2048u);
    EXPECT_EQ(config.flash.spare_bytes, 64u);
    EXPECT_TRUE(config.kernel_route);
    EXPECT_EQ(config.nand_device, "DSK1:");
    ASSERT_EQ(config.stores.size(), 2u);
    EXPECT_EQ(config.stores[0], (StoreConfig{"USBDISK", "DSK2:"}));
    EXPECT_EQ(config.stores[1], (StoreConfig{"NANDFS", "DSK1:"}));
    EXPECT_EQ(config.usbdisk, "usbdisk");
    // A board from before the image was named keeps its nand.img.
    EXPECT_EQ(config.image, "nand.img");
    EXPECT_TRUE(config.faults.erase_fail.empty());
    EXPECT_TRUE(config.faults.write_fail.empty());
    EXPECT_TRUE(config.faults.status_fail.empty());
    // The default image: 2048 x 64 x (2048 + 64) bytes.
    EXPECT_EQ(config.flash.ImageBytes(), 276824064u);
    EXPECT_EQ(config.flash.DataBlockBytes(), 131072u);
}

TEST(BoardConfigTest, OmittedKeysInsideASectionKeepTheirDefaults) {
    const BoardConfig config = ParseBoardConfig(
        R"({"flash": {"blocks": 16, "spare_bytes": 8}, "faults": {"write_fail": [3, 15]}, "stores": []})");
    EXPECT_EQ(config.flash.blocks, 16u);
    EXPECT_EQ(config.flash.spare_bytes, 8u);
    EXPECT_EQ(config.flash.sectors_per_block, 64u);
    EXPECT_EQ(config.flash.sector_bytes, 2048u);
    EXPECT_EQ(config.flash.flash_type, 2u);
    EXPECT_EQ(config.faults.write_fail, (std::vector<std::uint32_t>{3, 15}));
    EXPECT_TRUE(config.faults.erase_fail.empty());
    EXPECT_TRUE(config.stores.empty());  // given, even if empty, replaces the default list
    EXPECT_EQ(config.nand_device, "DSK1:");
}

TEST(BoardConfigTest, TheLimitsThemselvesAreAccepted) {
    const BoardConfig config = ParseBoardConfig(
        R"({"flash": {"flash_type": 4294967295, "blocks": 1, "sectors_per_block": 65535,)"
        R"( "sector_bytes": 32768, "spare_bytes": 8},)"
        R"( "nand_device": "ABCDEF:", "stores": [{"name": "", "device": "D:"},)"
        R"( {"name": "1234567890123456789012345678901", "device": "ABCDEF:"}]})");
    EXPECT_EQ(config.flash.sectors_per_block, 65535u);
    EXPECT_EQ(config.flash.DataBlockBytes(), 32768u * 65535u);
    EXPECT_EQ(config.stores[1].name.size(), 31u);
    // 29 letters and one character outside the basic plane: 31 UTF-16 units.
    EXPECT_NO_THROW(ParseBoardConfig(
        "{\"stores\": [{\"name\": \"AAAAAAAAAAAAAAAAAAAAAAAAAAAAA\xF0\x9F\x98\x80\", \"device\": \"D:\"}]}"));
}

struct Malformed {
    const char* json;
    const char* message;
};

class MalformedConfigTest : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedConfigTest, IsRefusedNamingTheKey) {
    try {
        ParseBoardConfig(GetParam().json);
        FAIL() << "accepted " << GetParam().json;
    } catch (const BoardError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedConfigTest,
    ::testing::Values(
        Malformed{R"({"flash": {"sector_bytes": 3000}})",
                  R"(board.json: "flash.sector_bytes" must be a power of two, not 3000)"},
        Malformed{R"({"flash": {"sector_bytes": 256}})",
                  R"(board.json: "flash.sector_bytes" must be from 512 to 65535, not 256)"},
        Malformed{R"({"flash": {"sector_bytes": 65536}})",
                  R"(board.json: "flash.sector_bytes" must be from 512 to 65535, not 65536)"},
        Malformed{R"({"flash": {"sector_bytes": 0}})",
                  R"(board.json: "flash.sector_bytes" must be a power of two, not 0)"},
        Malformed{R"({"flash": {"blocks": 0}})", R"(board.json: "flash.blocks" must be at least 1, not 0)"},
        Malformed{R"({"flash": {"blocks": -1}})", R"(board.json: "flash.blocks" must not be negative, not -1)"},
        Malformed{R"({"flash": {"blocks": "2048"}})",
                  R"(board.json: "flash.blocks" must be a whole number, not "2048")"},
        Malformed{R"({"flash": {"blocks": 1.5}})", R"(board.json: "flash.blocks" must be a whole number, not 1.5)"},
        Malformed{R"({"flash": {"blocks": 4294967296}})",
                  R"(board.json: "flash.blocks" must be at most 4294967295, not 4294967296)"},
        Malformed{R"({"flash": {"blocks": 4294967295}})",
                  R"(board.json: "flash.blocks" 4294967295 blocks of 135168 bytes make an image larger than 1 TiB)"},
        // Each factor fits its field; their product does not fit 64 bits at all.
        Malformed{R"({"flash": {"blocks": 4294967295, "sectors_per_block": 65535, "sector_bytes": 32768,)"
                  R"( "spare_bytes": 4294967295}})",
                  R"(board.json: "flash.blocks" 4294967295 blocks of 281472829128705 bytes make an image larger than 1 TiB)"},
        Malformed{R"({"flash": {"sectors_per_block": 0}})",
                  R"(board.json: "flash.sectors_per_block" must be from 1 to 65535, not 0)"},
        Malformed{R"({"flash": {"sectors_per_block": 65536}})",
                  R"(board.json: "flash.sectors_per_block" must be from 1 to 65535, not 65536)"},
        Malformed{R"({"flash": {"spare_bytes": 7}})",
                  R"(board.json: "flash.spare_bytes" must be at least 8 to hold a sector's information, not 7)"},
        Malformed{R"({"flash": {"flash_type": true}})",
                  R"(board.json: "flash.flash_type" must be a whole number, not true)"},
        Malformed{R"({"flash": {"bloks": 3}})", R"(board.json: unknown key "flash.bloks")"},
        Malformed{R"({"flash": []})", R"(board.json: "flash" must be an object, not [])"},
        Malformed{R"({"colour": "blue"})", R"(board.json: unknown key "colour")"},
        Malformed{R"({"format": 2})", R"(board.json: "format" must be 1, not 2)"},
        Malformed{R"({"format": "1"})", R"(board.json: "format" must be 1, not "1")"},
        Malformed{R"({"kernel_route": 1})", R"(board.json: "kernel_route" must be true or false, not 1)"},
        Malformed{R"({"nand_device": "DSK10000"})",
                  R"(board.json: "nand_device" must be 1 to 7 characters long, not "DSK10000")"},
        Malformed{R"({"nand_device": ""})", R"(board.json: "nand_device" must be 1 to 7 characters long, not "")"},
        Malformed{R"({"nand_device": null})", R"(board.json: "nand_device" must be a string, not null)"},
        Malformed{R"({"stores": {}})", R"(board.json: "stores" must be a list of stores, not {})"},
        Malformed{R"({"stores": ["NANDFS"]})", R"(board.json: "stores[0]" must be an object, not "NANDFS")"},
        Malformed{R"({"stores": [{"name": "N", "device": "DSK1:", "kind": 3}]})",
                  R"(board.json: unknown key "stores[0].kind")"},
        Malformed{R"({"stores": [{"name": "A", "device": "DSK2:"}, {"name": "NANDFS"}]})",
                  R"(board.json: "stores[1].device" is missing)"},
        Malformed{R"({"stores": [{"device": "DSK2:"}]})", R"(board.json: "stores[0].name" is missing)"},
        Malformed{R"({"stores": [{"name": "12345678901234567890123456789012", "device": "DSK2:"}]})",
                  R"(board.json: "stores[0].name" must be 0 to 31 characters long, not "12345678901234567890123456789012")"},
        // 30 letters and one character outside the basic plane are 32 UTF-16 units.
        Malformed{"{\"stores\": [{\"name\": \"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\xF0\x9F\x98\x80\", \"device\": \"D:\"}]}",
                  "board.json: \"stores[0].name\" must be 0 to 31 characters long, not "
                  "\"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\xF0\x9F\x98\x80\""},
        Malformed{R"({"stores": [{"name": "NANDFS", "device": "DSK1:\u0000"}]})",
                  R"(board.json: "stores[0].device" must not contain a NUL character)"},
        Malformed{R"({"image": ""})", R"(board.json: "image" must be 1 to 255 characters long, not "")"},
        Malformed{R"({"image": 1})", R"(board.json: "image" must be a string, not 1)"},
        Malformed{R"({"image": "../nand.img"})",
                  R"(board.json: "image" must be a file name in the board directory, not "../nand.img")"},
        Malformed{R"({"image": "/tmp/nand.img"})",
                  R"(board.json: "image" must be a file name in the board directory, not "/tmp/nand.img")"},
        Malformed{R"({"image": "sub\\nand.img"})",
                  R"(board.json: "image" must be a file name in the board directory, not "sub\\nand.img")"},
        Malformed{R"({"image": ".."})", R"(board.json: "image" must be a file name in the board directory, not "..")"},
        Malformed{R"({"image": "Board.JSON"})",
                  R"(board.json: "image" must not be one of the board's own files, not "Board.JSON")"},
        Malformed{R"({"image": "registry.reg.tmp"})",
                  R"(board.json: "image" must not be one of the board's own files, not "registry.reg.tmp")"},
        Malformed{R"({"image": ".lock"})", R"(board.json: "image" must not be one of the board's own files, not ".lock")"},
        Malformed{R"({"usbdisk": ""})", R"(board.json: "usbdisk" must name a directory, not "")"},
        Malformed{R"({"usbdisk": 7})", R"(board.json: "usbdisk" must be a string, not 7)"},
        Malformed{R"({"faults": {"erase_fail": [1, -2]}})",
                  R"(board.json: "faults.erase_fail[1]" must not be negative, not -2)"},
        Malformed{R"({"faults": {"write_fail": [2048]}})",
                  R"(board.json: "faults.write_fail[0]" must be a block number below 2048, not 2048)"},
        Malformed{R"({"faults": {"status_fail": 3}})",
                  R"(board.json: "faults.status_fail" must be a list of block numbers, not 3)"},
        // Pages are global page numbers: the default flash has 2048 x 64 of them.
        Malformed{R"({"faults": {"program_fail": [131071, 131072]}})",
                  R"(board.json: "faults.program_fail[1]" must be a page number below 131072, not 131072)"},
        Malformed{R"({"faults": {"program_fail": 3}})",
                  R"(board.json: "faults.program_fail" must be a list of page numbers, not 3)"},
        Malformed{R"({"faults": {"read_fail": []}})", R"(board.json: unknown key "faults.read_fail")"},
        Malformed{R"([1, 2])", R"(board.json: must hold one object, not [1,2])"}));

std::string RefusalOf(const std::string& json) {
    try {
        ParseBoardConfig(json);
    } catch (const BoardError& error) {
        return error.what();
    }
    return "accepted";
}


// Text that is not JSON is damage, not a wrong setting: the board says where it
// is, in characters from 1, and in its own words, never the JSON library's.
TEST(BoardConfigTest, TextThatIsNotJsonIsRefusedAsDamagedWithItsLineAndColumn) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"flash": )", "line 1, column 11 (the text ends before the JSON does)"},
        {R"({"flash": })", R"(line 1, column 11 (unexpected "}"))"},
        {"{\n  \"format\": 1\n}\n}", R"(line 4, column 1 (unexpected "}"))"},
        // Columns count characters, not bytes.
        {"{\n  \"nand_device\": \"\xC3\xA9\xE2\x82\xACx\" x}", R"(line 2, column 24 (unexpected "x"))"},
        {"{\"usbdisk\": \"a\nb\"}", "line 1, column 15 (an unexpected character)"},
        // Refused as out of range, not as a syntax error, by the JSON library; the place is the number's.
        {R"({"flash": {"blocks": 1e999}})", "line 1, column 22 (a number too large to read)"},
        {"", "line 1, column 1 (it holds nothing)"},
        {" \n\n", "line 3, column 1 (it holds nothing)"},
    };
    for (const auto& [json, where] : cases) {
        EXPECT_EQ(RefusalOf(json), "board.json: damaged: not valid JSON at " + where) << json;
    }
}

std::string Nested(std::size_t levels, const char* inside = "") {
    return std::string(levels, '[') + inside + std::string(levels, ']');
}

// A file nested tens of thousands of levels deep once crashed both programs:
// the message that showed the offending value walked it recursively.
TEST(BoardConfigTest, NestingDeeperThanSixteenLevelsIsRefusedBeforeItIsBuilt) {
    const std::string deep = R"({"flash": )" + Nested(70000) + "}";
    EXPECT_EQ(RefusalOf(deep), "board.json: nested deeper than 16 levels (a board needs 3)");
    EXPECT_EQ(RefusalOf(Nested(70000)), "board.json: nested deeper than 16 levels (a board needs 3)");
    std::string objects;
    for (int i = 0; i < 100000; ++i) objects += R"({"a": )";
    EXPECT_EQ(RefusalOf(R"({"stores": [{"name": )" + objects),
              "board.json: nested deeper than 16 levels (a board needs 3)");
    // The root and 15 lists under "flash" are 16 levels: judged as a wrong type.
    EXPECT_EQ(RefusalOf(R"({"flash": )" + Nested(15) + "}"),
              R"(board.json: "flash" must be an object, not [[...]])");
    EXPECT_EQ(RefusalOf(R"({"flash": )" + Nested(16) + "}"),
              "board.json: nested deeper than 16 levels (a board needs 3)");
}

TEST(BoardConfigTest, ValuesInMessagesAreShownOneLevelDeepAndCutShort) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"flash": [1, [2, 3], {"a": 4}, [], {}]})",
         R"(board.json: "flash" must be an object, not [1,[...],{...},[],{}])"},
        {R"({"stores": {"a": {"b": 1}, "c": [true]}})",
         R"(board.json: "stores" must be a list of stores, not {"a":{...},"c":[...]})"},
        {R"({"flash": {"blocks": ")" + std::string(5000, '7') + R"("}})",
         R"(board.json: "flash.blocks" must be a whole number, not ")" + std::string(36, '7') + "..."},
        {R"({"flash": )" + Nested(3, ('"' + std::string(3000, 'a') + '"').c_str()) + "}",
         R"(board.json: "flash" must be an object, not [[...]])"},
        {R"({"kernel_route": [)" + [] {
             std::string many = "1";
             for (int i = 0; i < 5000; ++i) many += ",1";
             return many;
         }() + "]}",
         R"(board.json: "kernel_route" must be true or false, not [1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,...)"},
        {R"({")" + std::string(3000, 'k') + R"(": 1})",
         R"(board.json: unknown key ")" + std::string(36, 'k') + "..."},
        {R"({"nand_device": "line one\nline two\u0001"})",
         R"(board.json: "nand_device" must be 1 to 7 characters long, not "line one\nline two\u0001")"},
        // UTF-8 is cut between characters, never inside one.
        {"{\"nand_device\": \"" + std::string(3, 'a') + [] {
             std::string e;
             for (int i = 0; i < 50; ++i) e += "\xC3\xA9";
             return e;
         }() + "\"}",
         "board.json: \"nand_device\" must be 1 to 7 characters long, not \"aaa" + [] {
             std::string e;
             for (int i = 0; i < 33; ++i) e += "\xC3\xA9";
             return e;
         }() + "..."},
    };
    for (const auto& [json, message] : cases) EXPECT_EQ(RefusalOf(json), message) << json.substr(0, 80);
}

TEST(BoardConfigTest, ALongLineIsNamedByItsPlaceAloneNotShown) {
    // A raw line break is found only after 10000 characters of the string have been read.
    EXPECT_EQ(RefusalOf(R"({"usbdisk": ")" + std::string(10000, 'x') + "\n\"}"),
              "board.json: damaged: not valid JSON at line 1, column 10014 (an unexpected character)");
}

// The JSON library keeps the last of two equal keys without a word; the
// board refuses the file instead, naming the key.
TEST(BoardConfigTest, AKeyGivenTwiceIsRefusedNamingIt) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"flash": {"blocks": 8}, "flash": {"blocks": 16}})", R"(board.json: "flash" is given twice)"},
        {R"({"flash": {"blocks": 8, "blocks": 16}})", R"(board.json: "flash.blocks" is given twice)"},
        {R"({"stores": [{"name": "A", "device": "D:"}, {"name": "B", "name": "C", "device": "D:"}]})",
         R"(board.json: "stores[1].name" is given twice)"},
        {R"({"faults": {"erase_fail": [1, 2], "write_fail": [], "erase_fail": []}})",
         R"(board.json: "faults.erase_fail" is given twice)"},
        {R"({"usbdisk": "a", "kernel_route": true, "usbdisk": "a"})", R"(board.json: "usbdisk" is given twice)"},
    };
    for (const auto& [json, message] : cases) EXPECT_EQ(RefusalOf(json), message) << json;
    // The same key in two different objects is no repetition.
    EXPECT_EQ(RefusalOf(R"({"stores": [{"name": "A", "device": "D:"}, {"name": "B", "device": "E:"}]})"), "accepted");
}

TEST(BoardConfigTest, ValidateAppliesTheLoadersRulesToAConfigBuiltInCode) {
    BoardConfig config;
    config.flash.blocks = 16;
    config.faults.erase_fail = {15, 16};
    try {
        ValidateBoardConfig(config);
        FAIL();
    } catch (const BoardError& error) {
        EXPECT_STREQ(error.what(),
                     R"(board.json: "faults.erase_fail[1]" must be a block number below 16, not 16)");
    }
    config.faults.erase_fail = {15};
    EXPECT_NO_THROW(ValidateBoardConfig(config));
}

TEST(BoardConfigTest, DefaultsAreWrittenAsPrettyJsonInTheBoardsKeyOrder) {
    EXPECT_EQ(BoardConfigToJson(BoardConfig{}), R"({
  "format": 1,
  "flash": {
    "flash_type": 2,
    "blocks": 2048,
    "sectors_per_block": 64,
    "sector_bytes": 2048,
    "spare_bytes": 64
  },
  "image": "nand.img",
  "kernel_route": true,
  "nand_device": "DSK1:",
  "stores": [
    {
      "name": "USBDISK",
      "device": "DSK2:"
    },
    {
      "name": "NANDFS",
      "device": "DSK1:"
    }
  ],
  "usbdisk": "usbdisk",
  "faults": {
    "erase_fail": [],
    "write_fail": [],
    "status_fail": []
  }
}
)");
}

// A page fault list is written only when it lists a page: a board without
// one reads as before in a build that does not know the key.
TEST(BoardConfigTest, PageFaultsAreWrittenOnlyWhenListed) {
    BoardConfig config;
    EXPECT_EQ(BoardConfigToJson(config).find("program_fail"), std::string::npos);
    config.faults = {.program_fail = {130, 7}};
    const std::string json = BoardConfigToJson(config);
    EXPECT_NE(json.find("\"program_fail\": [\n      130,\n      7\n    ]"), std::string::npos) << json;
    EXPECT_EQ(ParseBoardConfig(json), config);
    EXPECT_EQ(ParseBoardConfig(R"({"faults": {"program_fail": [5]}})").faults, FaultConfig{.program_fail = {5}});
}

TEST(BoardConfigTest, SavedConfigLoadsBackEqual) {
    TempDir dir;
    BoardConfig config;
    config.flash = testing::SmallGeometry();
    config.kernel_route = false;
    config.nand_device = "DSK3:";
    config.stores = {{"NANDFS", "DSK3:"}, {"Grüße", "DSK4:"}};
    config.usbdisk = "/media/stick";
    config.image = "flash-Ã©.bin";
    config.faults = {.erase_fail = {1}, .write_fail = {2, 3}, .status_fail = {7}};
    SaveBoardConfig(dir / "board.json", config);
    EXPECT_EQ(LoadBoardConfig(dir / "board.json"), config);
    EXPECT_FALSE(std::filesystem::exists(dir / "board.json.tmp"));
}

// Read from its file, a damaged board.json also tells what makes a new board there.
TEST(BoardConfigTest, ADamagedFileNamesTheCommandThatMakesANewBoard) {
    TempDir dir;
    {
        std::ofstream file(dir / "board.json", std::ios::binary);
        file << "{\"format\": 1,";
    }
    try {
        LoadBoardConfig(dir / "board.json");
        FAIL();
    } catch (const BoardError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "board.json: damaged: not valid JSON at line 1, column 14 (the text ends before the JSON does); "
                  "mend it, or make a new board with `splash-board create " + os::PathText(dir.path()) + " --force`");
    }
}

TEST(BoardConfigTest, AMissingFileIsABoardError) {
    TempDir dir;
    try {
        LoadBoardConfig(dir / "board.json");
        FAIL();
    } catch (const BoardError& error) {
        EXPECT_TRUE(splash::testing::IsFailureMessage(error.what(), "cannot read " + os::PathText(dir / "board.json"),
                                                      "No such file or directory"));
    }
}

}  // namespace
}  // namespace splash::board
