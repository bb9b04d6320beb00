#include "CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "BlockListOption.h"
#include "Command.h"
#include "HelpFormatter.h"
#include "OptionMistakes.h"
#include "UnknownSubcommand.h"
#include "WholeNumber.h"
#include "text/EscapedInput.h"

namespace splash::tool {

namespace {

// CLI11's layout (names in the left column, descriptions in the right), with
// every description wrapped so that no line passes kHelpColumns.
class WrappingFormatter final : public CLI::Formatter {
public:
    // `boardless` names the subcommands whose help leaves out the global options.
    explicit WrappingFormatter(const std::vector<std::string>& boardless) : boardless_(boardless) {
        column_width(30);
    }

    // A subcommand's help as CLI11 lays it out, with the global options that
    // may stand after its name (--board) in a group of their own: CLI11 lists
    // only the subcommand's own.
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override {
        const CLI::App* parent = app->get_parent();
        if (mode == CLI::AppFormatMode::Sub || parent == nullptr ||
            std::find(boardless_.begin(), boardless_.end(), app->get_name()) != boardless_.end()) {
            return CLI::Formatter::make_help(app, std::move(name), mode);
        }
        const std::vector<const CLI::Option*> global = parent->get_options([parent](const CLI::Option* option) {
            return option->nonpositional() && option != parent->get_help_ptr() &&
                   option != parent->get_help_all_ptr() && option != parent->get_version_ptr();
        });
        std::stringstream out;
        out << make_description(app) << make_usage(app, name) << make_positionals(app)
            << make_groups(app, mode)
            << make_group("Global options (before or after the subcommand)", false, global)
            << make_subcommands(app, mode) << '\n'
            << make_footer(app);
        return out.str();
    }

    std::string make_description(const CLI::App* app) const override {
        return WrapText(CLI::Formatter::make_description(app), kHelpColumns);
    }
    std::string make_footer(const CLI::App* app) const override {
        return WrapText(CLI::Formatter::make_footer(app), kHelpColumns);
    }
    std::string make_subcommand(const CLI::App* sub) const override {
        std::stringstream out;
        CLI::detail::format_help(out, sub->get_display_name(true),
                                 WrapText(sub->get_description(), RightColumnWidth()), get_column_width());
        return out.str();
    }
    std::string make_option_desc(const CLI::Option* opt) const override {
        return WrapText(CLI::Formatter::make_option_desc(opt), RightColumnWidth());
    }

private:
    std::size_t RightColumnWidth() const { return kHelpColumns - get_column_width(); }

    const std::vector<std::string>& boardless_;
};

// A value that an option's own reading refused; the message is the tool's.
class OptionValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool IsOptionWord(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

// The names by which the options of `app` are given: "--blocks", "-h".
std::vector<std::string> OptionNames(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options()) {
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
        for (const std::string& name : option->get_snames()) names.push_back("-" + name);
    }
    return names;
}

std::vector<std::string> PositionalNames(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options()) {
        if (option->get_positional()) names.push_back(option->get_name());
    }
    return names;
}

}  // namespace

OptionSpec& OptionSpec::Required() {
    option_->required();
    return *this;
}

OptionSpec& OptionSpec::Delimiter(char separator) {
    option_->delimiter(separator);
    return *this;
}

OptionSpec& OptionSpec::TypeName(const std::string& name) {
    option_->type_name(name);
    return *this;
}

OptionSpec& OptionSpec::ShowDefault() {
    option_->capture_default_str();
    return *this;
}

OptionSpec Subcommand::Option(const std::string& name, std::string& value, const std::string& description) {
    return OptionSpec(app_->add_option(name, value, description));
}

OptionSpec Subcommand::Option(const std::string& name, std::uint32_t& value, const std::string& description) {
    // Read by the tool itself, so that a value it cannot take is refused in its own words.
    CLI::Option* option = app_->add_option_function<std::string>(
        name,
        [&value, name](const std::string& text) {
            std::uint32_t number = 0;
            const NumberFault fault = ReadWholeNumber(text, number);
            if (fault != NumberFault::None) {
                throw OptionValueError(NotAWholeNumberMessage(name, text, fault == NumberFault::TooLarge));
            }
            value = number;
        },
        description);
    option->type_name("UINT");
    option->default_function([&value] { return std::to_string(value); });
    return OptionSpec(option);
}

OptionSpec Subcommand::Option(const std::string& name, std::vector<std::string>& values,
                              const std::string& description) {
    return OptionSpec(app_->add_option(name, values, description));
}

OptionSpec Subcommand::BlockList(const std::string& name, std::vector<std::uint32_t>& blocks,
                                 const std::string& description) {
    CLI::Option* option = app_->add_option_function<std::vector<std::string>>(
        name,
        [&blocks, name](const std::vector<std::string>& texts) {
            try {
                blocks = ParseBlockList(name, texts);
            } catch (const BlockListError& error) {
                throw OptionValueError(error.option + ": " + error.what());
            }
        },
        description);
    option->type_name("BLOCK[,BLOCK]");
    return OptionSpec(option);
}

void Subcommand::Flag(const std::string& name, bool& value, const std::string& description) {
    app_->add_flag(name, value, description);
}

void Subcommand::Footer(const std::string& text) { app_->footer(text); }

bool Subcommand::Parsed() const { return app_->parsed(); }

CommandLine::CommandLine(const std::string& description, const std::string& program, const std::string& version)
    : app_(std::make_unique<CLI::App>(description, program)) {
    // Before the subcommands are added: each takes its parent's formatter.
    app_->formatter(std::make_shared<WrappingFormatter>(boardless_));
    app_->set_version_flag("--version", version, "Print the version and exit");
    app_->require_subcommand(1);
    // Words the parser does not know are kept, not refused, so that the tool
    // can say what they are most likely meant to be (Parse).
    app_->allow_extras();
    // Windows-style options (/x) are off on every host: a word that begins with
    // a slash or a backslash is a path, as on the board.
    app_->allow_windows_style_options(false);
}

CommandLine::~CommandLine() = default;

Subcommand CommandLine::Add(const std::string& name, const std::string& description, BoardUse use) {
    CLI::App* app = app_->add_subcommand(name, description);
    names_.push_back(name);
    if (use == BoardUse::NoBoard) boardless_.push_back(name);
    // The global options may also follow the subcommand's name.
    app->fallthrough();
    return Subcommand(app);
}

std::optional<int> CommandLine::Parse(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<Problem> problem;
    try {
        app_->parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Help and the version, which end the program well, are the parser's to print.
        if (error.get_exit_code() == 0) {
            app_->exit(error);
            return kExitSuccess;
        }
        problem = Mistake(args, &error);
    } catch (const OptionValueError& error) {
        problem = Problem{error.what(), ParsedSubcommand()};
    }
    if (!problem) problem = Mistake(args, nullptr);
    if (!problem) return std::nullopt;

    const std::string help = app_->get_name() + (problem->helpOf ? " " + problem->helpOf->get_name() : "") + " --help";
    std::cerr << app_->get_name() << ": " << text::Escaped(problem->text) << " (see " << help << ")\n";
    return kExitFailure;
}

const CLI::App* CommandLine::ParsedSubcommand() const {
    const std::vector<CLI::App*> parsed = app_->get_subcommands([](const CLI::App*) { return true; });
    for (const CLI::App* app : parsed) {
        if (app->parsed()) return app;
    }
    return nullptr;
}

std::optional<CommandLine::Problem> CommandLine::Mistake(const std::vector<std::string>& args,
                                                         const CLI::ParseError* error) const {
    const CLI::App* subcommand = ParsedSubcommand();
    // The options that apply: the global ones and the subcommand's own.
    std::vector<const CLI::App*> apps = {app_.get()};
    if (subcommand) apps.push_back(subcommand);
    const auto aboutOptions = [subcommand](std::string text) { return Problem{std::move(text), subcommand}; };
    const auto aboutSubcommands = [this, &args]() -> std::optional<Problem> {
        if (auto message = UnknownSubcommandMessage(args, names_)) return Problem{*message, nullptr};
        return std::nullopt;
    };

    // A word left over, the first of them as they were given: the likeliest slip.
    std::vector<std::string> extras = app_->remaining(true);
    const auto given = [&args](const std::string& word) {
        return std::find(args.begin(), args.end(), word) - args.begin();
    };
    std::sort(extras.begin(), extras.end(),
              [&given](const std::string& a, const std::string& b) { return given(a) < given(b); });
    if (!extras.empty()) {
        const std::string& word = extras.front();
        if (IsOptionWord(word)) {
            std::vector<std::string> names;
            for (auto app = apps.rbegin(); app != apps.rend(); ++app) {
                const std::vector<std::string> own = OptionNames(**app);
                names.insert(names.end(), own.begin(), own.end());
            }
            return aboutOptions(UnknownOptionMessage(word, names));
        }
        if (!subcommand || !app_->remaining().empty()) {
            if (auto problem = aboutSubcommands()) return problem;
        }
        if (subcommand) {
            return aboutOptions(UnexpectedArgumentMessage(word, subcommand->get_name(), PositionalNames(*subcommand)));
        }
    }
    if (error == nullptr) return std::nullopt;

    // The parser stops for a missing value only when the arguments run out.
    for (const CLI::App* app : apps) {
        for (const CLI::Option* option : app->get_options()) {
            if (args.empty() || !IsOptionWord(args.back()) || !option->check_name(args.back())) continue;
            if (option->get_items_expected_max() > 0) return aboutOptions(MissingValueMessage(args.back()));
        }
    }
    if (!subcommand) {
        if (auto problem = aboutSubcommands()) return problem;
        return Problem{MissingSubcommandMessage(names_), nullptr};
    }
    for (const CLI::App* app : apps) {
        for (const CLI::Option* option : app->get_options()) {
            if (option->get_required() && option->count() == 0) {
                return aboutOptions(
                    MissingArgumentMessage(app->get_name(), option->get_name(), option->get_description()));
            }
            if (option->get_items_expected_max() == 1 && option->count() > 1) {
                return aboutOptions(GivenTwiceMessage(option->get_name()));
            }
            // A flag given a value it cannot read, as in --force=maybe.
            const bool flag = option->get_items_expected_max() == 0 && !option->get_lnames().empty();
            for (const std::string& word : args) {
                if (flag && word.starts_with(option->get_name() + "=")) {
                    return aboutOptions(FlagValueMessage(option->get_name()));
                }
            }
        }
    }
    return aboutOptions("the command line is not one " + app_->get_name() + " can read");
}

}  // namespace splash::tool
