#include "CommandLine.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <sstream>

#include "BlockListOption.h"
#include "Command.h"
#include "HelpFormatter.h"
#include "UnknownSubcommand.h"

namespace splash::tool {

namespace {

// CLI11's layout (names in the left column, descriptions in the right), with
// every description wrapped so that no line passes kHelpColumns.
class WrappingFormatter final : public CLI::Formatter {
public:
    WrappingFormatter() { column_width(30); }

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
};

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
    return OptionSpec(app_->add_option(name, value, description));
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
                throw CLI::ValidationError(error.option, error.what());
            }
        },
        description);
    option->type_name("BLOCK[,BLOCK]");
    return OptionSpec(option);
}

void Subcommand::Flag(const std::string& name, bool& value, const std::string& description) {
    app_->add_flag(name, value, description);
}

bool Subcommand::Parsed() const { return app_->parsed(); }

CommandLine::CommandLine(const std::string& description, const std::string& program, const std::string& version)
    : app_(std::make_unique<CLI::App>(description, program)) {
    // Before the subcommands are added: each takes its parent's formatter.
    app_->formatter(std::make_shared<WrappingFormatter>());
    app_->set_version_flag("--version", version, "Print the version and exit");
    app_->require_subcommand(1);
    // Like every other line the tool writes on stderr, the parser's own errors
    // begin with the tool's name.
    app_->failure_message([program](const CLI::App*, const CLI::Error& error) {
        return program + ": " + std::string(error.what()) + " (see " + program + " --help)\n";
    });
}

CommandLine::~CommandLine() = default;

Subcommand CommandLine::Add(const std::string& name, const std::string& description) {
    CLI::App* app = app_->add_subcommand(name, description);
    names_.push_back(name);
    // The global options may also follow the subcommand's name.
    app->fallthrough();
    return Subcommand(app);
}

std::optional<int> CommandLine::Parse(int argc, char** argv) {
    try {
        app_->parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (const auto message = UnknownSubcommandMessage({argv + 1, argv + argc}, names_)) {
            std::cerr << app_->get_name() << ": " << *message << " (see " << app_->get_name() << " --help)\n";
            return kExitFailure;
        }
        const int code = app_->exit(error);
        return code == 0 ? kExitSuccess : kExitFailure;
    }
    return std::nullopt;
}

}  // namespace splash::tool
