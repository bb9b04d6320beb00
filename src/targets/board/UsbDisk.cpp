#include "targets/board/UsbDisk.h"

#include <utf8.h>

#include <optional>
#include <utility>
#include <vector>

#include "os/TextEncoding.h"
#include "targets/board/CaseFold.h"

namespace splash::board {

namespace {

constexpr std::u16string_view kPrefix = u"\\usbdisk\\";
constexpr std::u16string_view kChooserPrefix = u"\\USBDisk\\";

std::optional<std::string> ToUtf8(std::u16string_view text) {
    try {
        std::string out;
        utf8::utf16to8(text.begin(), text.end(), std::back_inserter(out));
        return out;
    } catch (const utf8::exception&) {
        return std::nullopt;  // an unpaired surrogate names no file
    }
}

// A name as the device could give it: one component, nothing that walks
// elsewhere or ends the string early.
bool UsableComponent(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// The entry of `dir` that `wanted` names: the one spelt exactly so if there
// is one, else the first (in byte order) that differs only in case.
std::optional<std::string> FindEntry(const os::HostDirectory& dir, const std::string& wanted, std::error_code& error) {
    const std::optional<std::vector<std::string>> names = dir.Names(error);
    if (!names) return std::nullopt;
    std::optional<std::string> found;
    for (const std::string& name : *names) {
        if (name == wanted) return name;
        if (SameIgnoringCase(name, wanted) && (!found || name < *found)) found = name;
    }
    return found;
}

std::vector<std::u16string_view> SplitComponents(std::u16string_view rest) {
    std::vector<std::u16string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = rest.find(u'\\', start);
        parts.push_back(rest.substr(start, end == std::u16string_view::npos ? rest.npos : end - start));
        if (end == std::u16string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

}  // namespace

UsbDisk::UsbDisk(std::filesystem::path directory) : directory_(std::move(directory)) {}

bool UsbDisk::Names(std::u16string_view devicePath) {
    if (devicePath.size() < kPrefix.size()) return false;
    // Each unit of the prefix's letters is a whole character, and so is any
    // that folds to one of them ("\u017F" to "s"): the prefix is as many units.
    for (std::size_t i = 0; i < kPrefix.size(); ++i) {
        if (FoldCase(devicePath[i]) != FoldCase(kPrefix[i])) return false;
    }
    return true;
}

UsbDiskFile UsbDisk::Open(std::u16string_view devicePath) const {
    lastRefusal_.reset();
    const auto failed = [](DWORD error) { return UsbDiskFile{os::HostFile(), error, {}}; };
    std::error_code error;
    const auto refused = [this, &error, &failed](const std::filesystem::path& path, DWORD platformError) {
        if (error) lastRefusal_ = UsbDiskRefusal{path, error};
        return failed(platformError);
    };
    if (!Names(devicePath)) return failed(ERROR_PATH_NOT_FOUND);
    const std::vector<std::u16string_view> parts = SplitComponents(devicePath.substr(kPrefix.size()));

    // The directory itself may be reached through links (it is the board's
    // choice); below it, nothing is followed.
    os::HostDirectory dir = os::HostDirectory::Open(directory_, error);
    if (!dir.is_open()) return refused(directory_, ERROR_PATH_NOT_FOUND);

    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        const DWORD notFound = last ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
        const std::optional<std::string> wanted = ToUtf8(parts[i]);
        if (!wanted || !UsableComponent(*wanted)) return failed(notFound);
        const std::optional<std::string> name = FindEntry(dir, *wanted, error);
        if (!name) return refused(dir.path(), notFound);

        const std::filesystem::path at = dir.path() / os::PathFromText(*name);
        if (!last) {
            os::HostDirectory next = dir.OpenDirectory(*name, error);
            if (!next.is_open()) return refused(at, ERROR_PATH_NOT_FOUND);
            dir = std::move(next);
            continue;
        }
        // The open does not wait, so that a FIFO placed on the disk cannot hang it.
        os::HostFile file = dir.OpenFile(*name, error);
        if (!file.is_open() || !file.IsRegular(error)) return refused(at, ERROR_FILE_NOT_FOUND);
        return {std::move(file), NO_ERROR, at};
    }
    return failed(ERROR_FILE_NOT_FOUND);  // not reached: there is always a last component
}

std::optional<std::u16string> UsbDisk::DevicePathFor(const std::filesystem::path& hostPath) const {
    std::error_code error;
    const std::optional<std::filesystem::path> root = os::CanonicalPath(directory_, error);
    if (!root) return std::nullopt;
    const std::optional<std::filesystem::path> given = os::AbsolutePath(hostPath, error);
    if (!given) return std::nullopt;
    const std::filesystem::path absolute = given->lexically_normal();
    if (!absolute.has_filename()) return std::nullopt;
    // The file's own name stays as given: a link there is not followed, so
    // that it names what the disk would refuse to open, not its target.
    const std::optional<std::filesystem::path> parent = os::WeaklyCanonicalPath(absolute.parent_path(), error);
    if (!parent) return std::nullopt;
    const std::filesystem::path relative = (*parent / absolute.filename()).lexically_relative(*root);
    if (relative.empty()) return std::nullopt;

    std::string joined;
    for (const std::filesystem::path& part : relative) {
        const std::string name = os::PathText(part);
        if (!UsableComponent(name) || name.find('\\') != std::string::npos) return std::nullopt;
        if (!utf8::is_valid(name.begin(), name.end())) return std::nullopt;
        if (!joined.empty()) joined += '\\';
        joined += name;
    }
    return std::u16string(kChooserPrefix) + os::Utf8ToUtf16(joined);
}

}  // namespace splash::board
