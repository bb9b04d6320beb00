// The flash image a board directory's board.json names, read from the board
// format alone (its "image" key, nand.img without one), for tests that
// check a board's bytes without the board's own code.
#pragma once

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace splash::testing {

inline std::filesystem::path ImageNamedByBoard(const std::filesystem::path& boardDir) {
    // A board.json no board would take (a test's huge one) names nothing.
    std::error_code error;
    if (std::filesystem::file_size(boardDir / "board.json", error) > (1u << 20)) return boardDir / "nand.img";
    std::ifstream in(boardDir / "board.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json config = nlohmann::json::parse(text.str(), nullptr, false);
    if (config.is_object() && config.contains("image") && config["image"].is_string()) {
        return boardDir / std::filesystem::u8path(config["image"].get<std::string>());
    }
    return boardDir / "nand.img";
}

}  // namespace splash::testing
