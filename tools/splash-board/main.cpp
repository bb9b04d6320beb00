// splash-board: creates, inspects and reads back a simulated board.
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "Command.h"
#include "CommandLine.h"
#include "CreateCommand.h"
#include "ExtractCommand.h"
#include "InfoCommand.h"
#include "MapCommand.h"
#include "MarkBadCommand.h"
#include "PictureCommand.h"
#include "ProgramStart.h"
#include "SampleCommand.h"
#include "ShowCommand.h"
#include "VerifyCommand.h"
#include "os/TerminationHold.h"
#include "text/EscapedInput.h"

int main(int argc, char** argv) {
    using namespace splash::tool;
    std::vector<std::string> arguments;
    try {
        arguments = StartProgram(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "splash-board: " << splash::text::Escaped(error.what()) << std::endl;
        return kExitFailure;
    }
    std::vector<char*> utf8Argv;
    for (std::string& argument : arguments) utf8Argv.push_back(argument.data());
    utf8Argv.push_back(nullptr);

    CommandLine commandLine(
        "Create, inspect and read back a simulated board for splash-update. The board is the "
        "directory --board names, else SPLASH_BOARD, else the default board (made on first use).",
        "splash-board", std::string("splash-board ") + SPLASH_VERSION);
    GlobalOptions global;
    commandLine.Global().Option("--board", global.board, "the board directory").TypeName("DIR");

    const std::vector<Command> commands = {
        AddCreateCommand(commandLine, global), AddInfoCommand(commandLine, global),
        AddMapCommand(commandLine, global),    AddExtractCommand(commandLine, global),
        AddVerifyCommand(commandLine, global), AddMarkBadCommand(commandLine, global),
        AddSampleCommand(commandLine, global), AddPictureCommand(commandLine, global),
        AddShowCommand(commandLine, global)};
    if (const std::optional<int> ended = commandLine.Parse(static_cast<int>(arguments.size()), utf8Argv.data())) return *ended;

    try {
        for (const Command& command : commands) {
            if (command.subcommand.Parsed()) return command.run();
        }
        return kExitFailure;
    } catch (const std::exception& error) {
        // BoardError, UsageError and I/O failures alike: the message says what to fix.
        std::cerr << "splash-board: " << splash::text::Escaped(error.what()) << std::endl;
    }
    // A create that failed after it began to swap boards has said so now.
    splash::os::DeliverHeldTermination();
    return kExitFailure;
}
