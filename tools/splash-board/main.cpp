// splash-board: creates, inspects and reads back a simulated board.
#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "BadCommand.h"
#include "Command.h"
#include "CreateCommand.h"
#include "ExtractCommand.h"
#include "HelpFormatter.h"
#include "InfoCommand.h"
#include "MapCommand.h"
#include "SampleCommand.h"
#include "UnknownSubcommand.h"
#include "VerifyCommand.h"
#include "app/Resources.h"

int main(int argc, char** argv) {
    using namespace splash::tool;

    CLI::App app(
        "Create, inspect and read back a simulated board for splash-update. The board is the "
        "directory --board names, else SPLASH_BOARD, else the default board (made on first use).",
        "splash-board");
    // Before the subcommands are added: each takes its parent's formatter.
    app.formatter(std::make_shared<WrappingFormatter>());
    app.set_version_flag("--version", std::string("splash-board ") + splash::PROGRAM_VERSION,
                         "Print the version and exit");
    GlobalOptions global;
    app.add_option("--board", global.board, "the board directory")->type_name("DIR");
    app.require_subcommand(1);
    // Like every other line the tool writes on stderr, the parser's own errors
    // begin with the tool's name.
    app.failure_message([](const CLI::App*, const CLI::Error& error) {
        return "splash-board: " + std::string(error.what()) + " (see splash-board --help)\n";
    });

    const std::vector<Command> commands = {AddCreateCommand(app, global), AddInfoCommand(app, global),
                                           AddMapCommand(app, global),    AddExtractCommand(app, global),
                                           AddVerifyCommand(app, global), AddBadCommand(app, global),
                                           AddSampleCommand(app, global)};
    // --board may also follow the subcommand's name.
    for (const Command& command : commands) command.app->fallthrough();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        std::vector<std::string> names;
        for (const Command& command : commands) names.push_back(command.app->get_name());
        if (const auto message = UnknownSubcommandMessage({argv + 1, argv + argc}, names)) {
            std::cerr << "splash-board: " << *message << " (see splash-board --help)\n";
            return kExitFailure;
        }
        const int code = app.exit(error);
        return code == 0 ? kExitSuccess : kExitFailure;
    }

    try {
        for (const Command& command : commands) {
            if (command.app->parsed()) return command.run();
        }
        return kExitFailure;
    } catch (const std::exception& error) {
        // BoardError, UsageError and I/O failures alike: the message says what to fix.
        std::cerr << "splash-board: " << error.what() << std::endl;
    }
    return kExitFailure;
}
