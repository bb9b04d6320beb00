// The command line as the subcommands describe it. The parser behind it is
// CLI11, a header-only library that is slow to compile: only CommandLine.cpp
// includes it, so that it is compiled once and not again in every
// subcommand's file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
class ParseError;
}  // namespace CLI

namespace splash::tool {

// One option as it is being described; each call returns it for the next.
class OptionSpec {
public:
    explicit OptionSpec(CLI::Option* option) : option_(option) {}
    OptionSpec& Required();
    // A list option also takes its values joined by `separator`.
    OptionSpec& Delimiter(char separator);
    // The placeholder the help shows for the value.
    OptionSpec& TypeName(const std::string& name);
    // The help shows the value the option has before parsing as its default.
    OptionSpec& ShowDefault();

private:
    CLI::Option* option_;
};

// A subcommand: its options and whether the command line named it. A name
// that begins with a dash is an option, any other a positional argument.
class Subcommand {
public:
    explicit Subcommand(CLI::App* app) : app_(app) {}
    OptionSpec Option(const std::string& name, std::string& value, const std::string& description);
    OptionSpec Option(const std::string& name, std::uint32_t& value, const std::string& description);
    OptionSpec Option(const std::string& name, std::vector<std::string>& values,
                      const std::string& description);
    // Block numbers, given separately or comma-separated (BlockListOption.h).
    OptionSpec BlockList(const std::string& name, std::vector<std::uint32_t>& blocks,
                         const std::string& description);
    void Flag(const std::string& name, bool& value, const std::string& description);
    // Text the help shows after the options; its own line breaks stay.
    void Footer(const std::string& text);

    bool Parsed() const;

private:
    CLI::App* app_;
};

// Whether a subcommand works on a board, so that its help names the global
// --board option, which may also follow the subcommand's name.
enum class BoardUse { Board, NoBoard };

// The program's command line: global options before or after exactly one
// subcommand, --help and --version, the help wrapped to a terminal's width.
class CommandLine {
public:
    CommandLine(const std::string& description, const std::string& program, const std::string& version);
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    Subcommand Global() { return Subcommand(app_.get()); }
    Subcommand Add(const std::string& name, const std::string& description, BoardUse use = BoardUse::Board);

    // Parses the arguments. When that ends the program (help or the version
    // asked for, or a usage error, which is explained on stderr in the tool's
    // own words, never the parser's) answers its exit code.
    std::optional<int> Parse(int argc, char** argv);

private:
    struct Problem {
        std::string text;
        const CLI::App* helpOf;  // the subcommand whose help tells more; null for the tool's
    };

    // The subcommand the command line named, if any.
    const CLI::App* ParsedSubcommand() const;
    // What is wrong with `args` once the parser has read them (and maybe
    // stopped with `error`), in the tool's words; none when nothing is.
    std::optional<Problem> Mistake(const std::vector<std::string>& args, const CLI::ParseError* error) const;

    std::unique_ptr<CLI::App> app_;
    std::vector<std::string> names_;      // the subcommands'
    std::vector<std::string> boardless_;  // the subcommands that need no board
};

}  // namespace splash::tool
