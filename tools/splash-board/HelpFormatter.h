// The help of splash-board and its subcommands, wrapped to a terminal's 80 columns.
#pragma once

#include <CLI/CLI.hpp>

#include <cstddef>
#include <string>

namespace splash::tool {

inline constexpr std::size_t kHelpColumns = 80;

// Breaks `text` at spaces into lines of at most `width` characters (a longer
// word keeps a line of its own); its own line breaks stay.
std::string WrapText(const std::string& text, std::size_t width);

// CLI11's layout (names in the left column, descriptions in the right), with
// every description wrapped so that no line passes kHelpColumns.
class WrappingFormatter final : public CLI::Formatter {
public:
    WrappingFormatter();

    std::string make_description(const CLI::App* app) const override;
    std::string make_footer(const CLI::App* app) const override;
    std::string make_subcommand(const CLI::App* sub) const override;
    std::string make_option_desc(const CLI::Option* opt) const override;

private:
    std::size_t RightColumnWidth() const;
};

}  // namespace splash::tool
