#include "CreateCommand.h"

#include <iostream>
#include <memory>
#include <string_view>
#include <system_error>

#include "BoardAccess.h"
#include "BoardFactsText.h"
#include "CreateOptionNames.h"
#include "os/HostFile.h"
#include "os/TerminationHold.h"
#include "targets/board/BoardError.h"
#include "targets/board/BoardLocation.h"
#include "targets/board/FlashFaultKinds.h"
#include "text/CountText.h"

namespace splash::tool {

namespace {

constexpr std::string_view kConfigPrefix = "board.json: ";

struct CreateOptions {
    std::string dir;
    board::BoardConfig config;
    std::vector<std::string> stores;
    std::vector<std::uint32_t> bad;
    bool noKernelRoute = false;
    bool force = false;
};

board::StoreConfig ParseStore(const std::string& text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) {
        throw UsageError("--store must be NAME=DEVICE, e.g. NANDFS=DSK1:, not \"" + text + "\"");
    }
    return {text.substr(0, equals), text.substr(equals + 1)};
}

int RunCreate(const GlobalOptions& global, CreateOptions& options) {
    // Checked on every run, before anything is made.
    board::BoardWaitFromEnvironment();
    board::BoardConfig& config = options.config;
    config.kernel_route = !options.noKernelRoute;
    if (!options.stores.empty()) {
        config.stores.clear();
        for (const std::string& store : options.stores) config.stores.push_back(ParseStore(store));
    }
    try {
        board::ValidateBoardConfig(config);
    } catch (const board::BoardError& error) {
        // The checks speak of board.json's keys; the user gave the options that set them.
        std::string_view reason = error.what();
        if (reason.starts_with(kConfigPrefix)) reason.remove_prefix(kConfigPrefix.size());
        throw UsageError("the options give no valid board: " + InTermsOfOptions(reason));
    }
    for (const std::uint32_t block : options.bad) {
        if (block >= config.flash.blocks) {
            throw UsageError("--bad: block " + std::to_string(block) + " is past the flash's " +
                             text::CountText(config.flash.blocks, "block", "blocks"));
        }
    }

    const std::filesystem::path dir = CreationDirectory(global, options.dir);
    if (board::IsBoard(dir) && !options.force) {
        throw UsageError(os::PathText(dir) + " already holds a board; replacing it needs --force");
    }
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error)
        throw board::BoardError("cannot create the directory " + os::PathText(dir) + ": " + error.message());

    // A program still at work on the old board finishes before it is replaced.
    const board::BoardLock lock(dir, TellUser);
    board::CreateBoard(dir, config, options.force,
                       {// The factory marks go on the new image before it replaces the old one.
                        .prepareImage =
                            [&](const std::filesystem::path& image) {
                                RawFlash flash(board::NandImage::Open(image, config.flash));
                                for (const std::uint32_t block : options.bad) flash.MarkBad(block);
                            },
                        .beforeSwitch = os::HoldTermination,
                        .notice = TellUser});

    std::cout << "created a board in " << os::PathText(dir) << ": " << GeometryText(config.flash)
              << "; factory bad blocks: " << BlockListText(options.bad) << "\n" << std::flush;
    os::DeliverHeldTermination();
    return kExitSuccess;
}

}  // namespace

Command AddCreateCommand(CommandLine& root, const GlobalOptions& global) {
    auto options = std::make_shared<CreateOptions>();
    board::BoardConfig& config = options->config;
    Subcommand command = root.Add(
        "create",
        "Lay a new board down: board.json, a fully erased flash image and the usbdisk directory. "
        "Options not given keep their defaults.");
    command.Option("DIR", options->dir,
                    "the board directory (default: --board, else SPLASH_BOARD, else the default board)");
    command.Option("--blocks", config.flash.blocks, "blocks of the flash").ShowDefault();
    command.Option("--sectors-per-block", config.flash.sectors_per_block, "sectors of a block")
        .ShowDefault();
    command.Option("--sector-bytes", config.flash.sector_bytes,
                    "data bytes of a sector, a power of two")
        .ShowDefault();
    command.Option("--spare-bytes", config.flash.spare_bytes,
                    "spare bytes of a sector, at least 8 for its SectorInfo")
        .ShowDefault();
    command.Option("--flash-type", config.flash.flash_type, "the FlashType the flash reports")
        .ShowDefault();
    command.BlockList("--bad", options->bad,
                      "factory bad blocks: the first sector's BadBlock spare byte set to 0x00");
    command.Flag("--no-kernel-route", options->noKernelRoute,
                  "the kernel does not serve the NAND request: only the NAND driver's route is left");
    command.Option("--nand-device", config.nand_device,
                    "the one device that answers the NAND driver's I/O controls")
        .ShowDefault();
    command.Option("--store", options->stores,
                    "a store of the store search, in order; repeat it for more. Replaces the "
                    "default list USBDISK=DSK2:, NANDFS=DSK1:")
        .TypeName("NAME=DEVICE");
    command.Option("--usbdisk", config.usbdisk,
                    "the USB disk's directory, relative to the board directory or absolute")
        .ShowDefault();
    for (const board::FlashFaultKind& kind : board::kFlashFaultKinds) {
        OptionSpec option = command.BlockList(std::string(kind.option), config.faults.*kind.list, std::string(kind.help));
        if (kind.unit == board::FaultUnit::Page) option.TypeName("PAGE[,PAGE]");
    }
    command.Flag("--force", options->force, "replace an existing board (its registry.reg stays)");
    return {command, [&global, options] { return RunCreate(global, *options); }};
}

}  // namespace splash::tool
