// The flash's fault kinds are one table; what is written by hand beside it,
// the bash completion, the manual page and the board format's page, names
// every kind in it, so that a kind added by a row is not forgotten there.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "targets/board/FlashFaultKinds.h"

namespace splash::tool {
namespace {

std::string Source(const std::string& relative) {
    std::ifstream in(std::string(SPLASH_SOURCE_DIR) + "/" + relative, std::ios::binary);
    EXPECT_TRUE(in) << relative;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

// "--erase-fail" as roff writes it: every '-' escaped.
std::string Roff(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '-') out += '\\';
        out += c;
    }
    return out;
}

// "blocks whose erase fails" as a sentence of the manual page.
std::string Sentence(std::string_view help) {
    std::string out(help);
    out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out + ".";
}

TEST(FlashFaultKinds, EveryKindIsInTheCompletionTheManualPageAndTheBoardFormat) {
    const std::string completion = Source("packaging/splash-board.bash-completion");
    const std::string manual = Source("packaging/splash-board.1");
    const std::string format = Source("docs/board.md");
    for (const board::FlashFaultKind& kind : board::kFlashFaultKinds) {
        SCOPED_TRACE(std::string(kind.key));
        const std::string option(kind.option);
        // Offered among create's options, and known to take a value.
        EXPECT_EQ(Count(completion, option), 2u) << option;
        EXPECT_NE(manual.find(".BI " + Roff(option) + " "), std::string::npos) << option;
        EXPECT_NE(manual.find(Sentence(kind.help)), std::string::npos) << kind.help;
        EXPECT_NE(format.find("`" + std::string(kind.key) + "`"), std::string::npos) << kind.key;
        // Its row of the table of board.json's keys, with the row's own words.
        const std::string row = "| `faults." + std::string(kind.key) + "` | none | " + std::string(kind.doc) + " |";
        EXPECT_NE(format.find(row), std::string::npos) << row;
        EXPECT_NE(format.find("`" + option), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace splash::tool
