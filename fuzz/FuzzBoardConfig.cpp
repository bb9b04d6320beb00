// board.json's reader on any text. A refusal is a BoardError and nothing
// else; what it accepts passes the same rules in code, and its saved form
// reads back as the same board, written the same way again.
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "board/BoardConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace splash::board;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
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
    return 0;
}
