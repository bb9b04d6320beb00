// board.json's reader on any text. A refusal is a BoardError and nothing
// else; what it accepts passes the same rules in code, and its saved form
// reads back as the same board, written the same way again.
//
// Two forms are made from each input as well, since random bytes seldom
// reach them: the input nested deeper than the reader allows (refused for
// its depth before the input itself is read), and the saved form of an
// accepted board with one of its keys given twice (refused naming that key).
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "targets/board/BoardConfig.h"

namespace {

using namespace splash::board;

constexpr std::string_view kNestingRefusal = "board.json: nested deeper than 16 levels (a board needs 3)";
// The keys of a saved board, each on a line of its own.
constexpr const char* kTopKeys[] = {"format", "flash", "kernel_route", "nand_device", "stores", "usbdisk", "faults"};
constexpr const char* kFlashKeys[] = {"flash_type", "blocks", "sectors_per_block", "sector_bytes", "spare_bytes"};

// The refusal's message, or "" when the text was accepted.
std::string Refusal(std::string_view text) {
    try {
        ParseBoardConfig(text);
    } catch (const BoardError& error) {
        return error.what();
    }
    return {};
}

// Under "flash", 16 lists and more make the 17th level at least.
void CheckDeepNesting(std::string_view text, std::size_t size) {
    const std::size_t levels = 16 + size % 48;
    const std::string deep = "{\"flash\": " + std::string(levels, '[') + std::string(text) + std::string(levels, ']') + "}";
    FUZZ_CHECK(Refusal(deep) == kNestingRefusal, "a board nested too deep was not refused for its depth");
}

// `key` of a saved board (indented as the saver writes it) given once more
// just before itself, with a value of its own: the repetition alone must be refused.
void CheckRepeatedKey(const std::string& saved, const std::string& key, const std::string& indent,
                      const std::string& path) {
    const std::size_t at = saved.find("\n" + indent + "\"" + key + "\": ");
    FUZZ_CHECK(at != std::string::npos, "a saved board lacks one of its keys");
    const std::string repeated = saved.substr(0, at) + "\n" + indent + "\"" + key + "\": 0," + saved.substr(at);
    const std::string message = Refusal(repeated);
    FUZZ_CHECK(message == "board.json: \"" + path + "\" is given twice", "a key given twice was not refused by name");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckDeepNesting(text, size);

    BoardConfig config;
    try {
        config = ParseBoardConfig(text);
    } catch (const BoardError& error) {
        FUZZ_CHECK(std::string_view(error.what()).rfind("board.json: ", 0) == 0,
                   "a refusal that does not name board.json");
        return 0;
    }
    // Any other exception leaves here and ends the run as a crash.
    ValidateBoardConfig(config);
    const std::string saved = BoardConfigToJson(config);
    const BoardConfig reread = ParseBoardConfig(saved);
    FUZZ_CHECK(reread == config, "the saved board reads back as another board");
    FUZZ_CHECK(BoardConfigToJson(reread) == saved, "the saved board is written differently the second time");

    const std::uint8_t pick = size == 0 ? 0 : data[0];
    const std::string top = kTopKeys[pick % std::size(kTopKeys)];
    CheckRepeatedKey(saved, top, "  ", top);
    const std::string flash = kFlashKeys[pick % std::size(kFlashKeys)];
    CheckRepeatedKey(saved, flash, "    ", "flash." + flash);
    return 0;
}
