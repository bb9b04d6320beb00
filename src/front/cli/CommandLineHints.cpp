#include "front/cli/CommandLineHints.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "front/cli/PictureNotOpened.h"
#include "text/ShellQuoting.h"
#include "front/cli/SystemSaid.h"
#include "os/HostFile.h"
#include "os/TextEncoding.h"
#include "system/platform/LogMessages.h"
#include "system/platform/Utf16Strings.h"
#include "targets/board/UsbDisk.h"
#include "text/EscapedInput.h"
#include "text/PictureHeader.h"

namespace splash::cli {

namespace {

// Every rule of the path that the system may find broken.
constexpr std::u16string_view kPathRules[] = {kPathTooShort, kPathWithoutPrefix, kPathWithoutExtension, kPathTooLong};

constexpr std::string_view kProgram = "splash-update: ";
constexpr std::string_view kUsbDiskPrefix = "\\usbdisk\\";
constexpr std::size_t kClosestShown = 3;

bool BeginsWithPrefix(std::string_view path) {
    return LowerAsTheSystemDoes(path.substr(0, kUsbDiskPrefix.size())) == kUsbDiskPrefix;
}

std::string Joined(const std::vector<std::string>& args) {
    std::string joined;
    for (std::size_t i = 0; i < args.size(); ++i) joined += (i ? " " : "") + args[i];
    return joined;
}

std::string Arrived(std::string_view path) { return "the path arrived as <" + std::string(path) + ">"; }

// The last name of a path, whichever separator it uses; "logo.bmp" when it names no picture.
std::string PictureName(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/");
    std::string name(separator == std::string_view::npos ? path : path.substr(separator + 1));
    if (name.size() < 5 || LowerAsTheSystemDoes(name).substr(name.size() - 4) != ".bmp") name = "logo.bmp";
    return name;
}

std::string Joined(const std::vector<std::string>& names, std::string_view separator) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : std::string(separator)) + name;
    return text;
}

// The file of the disk that `unquoted` names once the shell has taken the
// backslashes out of its path: "usbdiskpicslogo.bmp" is \usbdisk\pics\logo.bmp
// when the disk holds that. None when no file or more than one fits.
std::optional<std::string> FileWithoutItsBackslashes(std::string_view unquoted, const board::UsbDisk& disk) {
    std::optional<std::string> found;
    for (const std::string& file : FilesOnDisk(disk.directory()).value_or(std::vector<std::string>{})) {
        std::string squeezed;
        for (const char c : file) {
            if (c != '\\') squeezed += c;
        }
        if (LowerAsTheSystemDoes(squeezed) != LowerAsTheSystemDoes(unquoted)) continue;
        if (found) return std::nullopt;
        found = file;
    }
    return found;
}

// The path broke the prefix rule (or was too short to be one): where it
// leads, in words that fit a path however it was given (typed into the
// dialog, chosen there, or given to the shell), and the command that does
// what was meant. None when nothing is known about it.
std::optional<std::string> WhereThePathLeads(std::string_view path, bool prefixRule, const board::UsbDisk& disk) {
    if (path.empty()) return std::nullopt;
    // A file of this computer, given by its own path; backslashes separate
    // its names only where cmd is the shell.
    const bool hostPathLike = text::kHostShell == text::Shell::Cmd || path.find('\\') == std::string_view::npos;
    std::error_code error;
    if (hostPathLike && std::filesystem::is_regular_file(os::PathFromText(path), error)) {
        if (const auto device = disk.DevicePathFor(os::PathFromText(path))) {
            const std::string name = os::Utf16ToUtf8(*device);
            return Arrived(path) + ", a path on this computer; the board names that file " + name + ": " +
                   text::UpdateCommand(name);
        }
        return Arrived(path) + ", a path on this computer; the picture must be on the board's USB disk, " +
               os::PathText(disk.directory()) + ": copy it there and run " +
               text::UpdateCommand(std::string(kUsbDiskPrefix) + PictureName(path));
    }
    if (path.find('/') != std::string_view::npos) {
        std::string backslashed(path);
        for (char& c : backslashed) c = c == '/' ? '\\' : c;
        if (BeginsWithPrefix(backslashed)) {
            return Arrived(path) + "; the board's paths use backslashes: " + text::UpdateCommand(backslashed);
        }
    }
    if (!prefixRule) return std::nullopt;
    return Arrived(path) + "; it must begin with \\usbdisk\\, the board's USB disk (" +
           os::PathText(disk.directory()) + "), e.g. " + text::UpdateCommand(std::string(kUsbDiskPrefix) + PictureName(path));
}

// The path broke the prefix rule (or was too short to be one): how it may
// have got so on its way through the shell, else where it leads; none when
// nothing is known about it.
std::optional<std::string> WhyThePathIsRefused(std::string_view path, bool prefixRule,
                                               const board::UsbDisk& disk) {
    if (path.empty()) return std::nullopt;
    const bool backslashes = path.find('\\') != std::string_view::npos;
    // The shell takes unquoted backslashes away: \usbdisk\logo.bmp arrives as usbdisklogo.bmp.
    if (!backslashes && LowerAsTheSystemDoes(path.substr(0, 7)) == "usbdisk" && path.size() > 7) {
        const std::string meant = FileWithoutItsBackslashes(path, disk)
                                      .value_or(std::string(kUsbDiskPrefix) + std::string(path.substr(7)));
        return Arrived(path) + ": the shell took its backslashes away; quote it: " + text::UpdateCommand(meant);
    }
    if (path.front() == '"' || path.front() == '\'') {
        std::string_view inner = path.substr(1);
        if (!inner.empty() && inner.back() == path.front()) inner.remove_suffix(1);
        return Arrived(path) + ", quotes and all: quote it once: " + text::UpdateCommand(inner);
    }
    return WhereThePathLeads(path, prefixRule, disk);
}

// The path broke the ending rule yet holds ".bmp": what follows the last one
// (a word more, which the joining of the arguments made part of the path, a
// space inside the quotes, a second extension). None without a ".bmp".
std::optional<std::string> WhatFollowsThePicture(std::string_view path) {
    const std::size_t at = LowerAsTheSystemDoes(path).rfind(".bmp");
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view picture = path.substr(0, at + 4);
    const std::string_view rest = path.substr(at + 4);
    std::string what;
    if (rest.find_first_not_of(' ') == std::string_view::npos) {
        what = rest.size() == 1 ? "a space follows it" : "spaces follow it";
    } else {
        what = "\"" + std::string(rest) + "\" follows it";
        if (rest.find(' ') != std::string_view::npos) what += ": the arguments are joined into one path by spaces";
    }
    return Arrived(path) + ": it must end with .bmp, but " + what + "; the picture alone: " + text::UpdateCommand(picture);
}

// Whether a person gave `word` of `args` as an option: it begins with '-',
// or, where cmd is the shell, it is a lone "/?", which asks a Windows program
// for its help (on Linux, "/?" may be a file's path).
bool GivenAsAnOption(const std::vector<std::string>& args, const std::string& word) {
    return word.starts_with('-') || (text::kHostShell == text::Shell::Cmd && args.size() == 1 && word == "/?");
}

// A word given as an option is part of the path. The first word is no path
// then; a later one is named when the path broke a rule, since a file that
// did not open may well have such a word in its name.
std::optional<std::string> DashWordHint(const std::vector<std::string>& args, std::string_view said) {
    const auto dashed = std::find_if(args.begin(), args.end(),
                                     [&args](const std::string& word) { return GivenAsAnOption(args, word); });
    if (dashed == args.end()) return std::nullopt;
    const bool refused = std::any_of(std::begin(kPathRules), std::end(kPathRules),
                                     [said](std::u16string_view rule) { return Said(said, rule); });
    if (dashed != args.begin() && !refused) return std::nullopt;
    const bool option = *dashed == "--help" || *dashed == "-h" || *dashed == "--version";
    return text::ShellQuoted(*dashed) +
           (option ? " is an option only when given alone" : " is no option") +
           ", so it was taken for the picture's path; the options are --help (or -h) and --version, "
           "each alone";
}

std::string WhyThePictureDidNotOpen(std::string_view path, const board::UsbDisk& disk) {
    const std::u16string devicePath = os::Utf8ToUtf16(path);
    std::string hint = std::string(path) + " did not open: " +
                       WhyNotOpened(devicePath, disk.directory(), disk.lastRefusal());
    // A disk that cannot be listed has no near names to show; the reason above says why.
    const std::optional<std::vector<std::string>> closest = ClosestFiles(devicePath, disk.directory(), kClosestShown);
    if (!closest) return hint;
    if (closest->empty()) {
        hint += "; the USB disk holds no files";
    } else {
        hint += "; the closest names there: " + Joined(*closest, ", ");
    }
    return hint;
}

// The hint's words, names and paths as they are.
std::optional<std::string> HintWords(const std::vector<std::string>& args, std::string_view said,
                                     const board::UsbDisk& disk) {
    const std::string path = Joined(args);
    if (const auto hint = DashWordHint(args, said)) return hint;
    const bool prefixRule = Said(said, kPathWithoutPrefix);
    if (prefixRule || Said(said, kPathTooShort)) return WhyThePathIsRefused(path, prefixRule, disk);
    if (Said(said, kPathWithoutExtension)) return WhatFollowsThePicture(path);
    return UpdateNote(os::Utf8ToUtf16(path), said, disk);
}

}  // namespace

std::optional<std::string> HeadlessHint(const std::vector<std::string>& args, std::string_view said,
                                        const board::UsbDisk& disk) {
    const std::optional<std::string> words = HintWords(args, said, disk);
    if (!words) return std::nullopt;
    // A name may hold a line end or a terminal's escape: the hint stays one line of text.
    return std::string(kProgram) + text::Escaped(*words);
}

std::optional<std::string> UpdateNote(std::u16string_view path, std::string_view said, const board::UsbDisk& disk) {
    // The dialog's path box takes any text: a path the system refused by its
    // beginning is told where it leads (the shell had no part in it).
    const bool prefixRule = Said(said, kPathWithoutPrefix);
    if (prefixRule || Said(said, kPathTooShort)) {
        const std::optional<std::string> words = WhereThePathLeads(os::Utf16ToUtf8(path), prefixRule, disk);
        return words ? std::optional<std::string>(text::Escaped(*words)) : std::nullopt;
    }
    if (Said(said, kPictureOpenFailed)) return text::Escaped(WhyThePictureDidNotOpen(os::Utf16ToUtf8(path), disk));
    if (auto warning = PictureWarning(path, said, disk)) return "warning: " + *warning;
    return std::nullopt;
}

std::optional<std::string> PictureWarning(std::u16string_view path, std::string_view said,
                                          const board::UsbDisk& disk) {
    // Only a picture the writer went on to store: one it opened and did not
    // refuse, which puts out its progress header.
    if (!Said(said, kUpdateStarts) || Said(said, kPictureOpenFailed) || !Said(said, kWriteProgressStarts)) {
        return std::nullopt;
    }
    board::UsbDiskFile file = disk.Open(path);
    if (!file.opened()) return std::nullopt;
    const std::optional<text::FileHead> head = text::ReadFileHead(file.file);
    if (!head) return std::nullopt;
    const std::string name = os::Utf16ToUtf8(path);
    if (const std::optional<std::string> why = text::WhyNotAnEightBitBmp(head->header(), head->size)) {
        return text::Escaped(name + " is not an 8-bit BMP: " + *why + "; the boot loader may not show it") +
               "; make one with: splash-board picture IN OUT.bmp (or netpbm: " + std::string(text::kMakeEightBitBmp) +
               ")";
    }
    // An 8-bit BMP with more after it: the boot loader shows the picture alone.
    if (const std::uint64_t after = text::BytesAfterThePicture(head->header(), head->size)) {
        return text::Escaped(name + ": " + text::BytesAfterThePictureText(after));
    }
    return std::nullopt;
}

}  // namespace splash::cli
