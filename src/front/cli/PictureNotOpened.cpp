#include "front/cli/PictureNotOpened.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <utility>

#include "os/HostFile.h"
#include "os/TextEncoding.h"
#include "system/platform/Utf16Strings.h"
#include "text/EditDistance.h"

namespace splash::cli {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPrefixUnits = 9;  // "\usbdisk\"
constexpr char kDevicePrefix[] = "\\usbdisk\\";
// The search for near names stops somewhere on a disk that holds a great deal.
constexpr int kDeepestFolder = 4;
constexpr std::size_t kMostFilesLooked = 10000;

std::vector<std::string> Components(std::string_view rest) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = rest.find('\\', start);
        parts.emplace_back(rest.substr(start, end == std::string_view::npos ? rest.npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// The entry of `dir` that `wanted` names as the disk matches it: spelt exactly
// so, else the first in byte order that differs only in case.
std::optional<std::string> FindEntry(const fs::path& dir, const std::string& wanted, std::error_code& error) {
    std::optional<std::string> found;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        const std::string name = os::PathText(it->path().filename());
        if (name == wanted) return name;
        if (LowerAsTheSystemDoes(name) == LowerAsTheSystemDoes(wanted) && (!found || name < *found)) found = name;
    }
    return found;
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

std::string WhyNotOpened(std::u16string_view devicePath, const fs::path& diskDirectory,
                         const std::optional<board::UsbDiskRefusal>& refused) {
    const std::string path = os::Utf16ToUtf8(devicePath);
    if (LowerAsTheSystemDoes(path.substr(0, kPrefixUnits)) != kDevicePrefix) return "it does not begin with \\usbdisk\\";
    std::error_code error;
    if (!fs::is_directory(diskDirectory, error)) {
        return "the USB disk's directory " + os::PathText(diskDirectory) + " is not there";
    }

    const std::vector<std::string> parts = Components(std::string_view(path).substr(kPrefixUnits));
    fs::path at = diskDirectory;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& wanted = parts[i];
        const bool last = i + 1 == parts.size();
        if (wanted.empty()) return "it holds an empty name (two backslashes in a row, or one at the end)";
        if (wanted == "." || wanted == "..") return "a \".\" or \"..\" in the path does not open on the board";
        if (wanted.find('/') != std::string::npos) return "a name with \"/\" in it does not open on the board";
        const std::optional<std::string> name = FindEntry(at, wanted, error);
        if (error) return os::PathText(at) + " cannot be read: " + error.message();
        if (!name) {
            if (last) return "no such file on the USB disk (" + os::PathText(diskDirectory) + ")";
            return "there is no folder " + Quoted(wanted) + " in " + os::PathText(at);
        }
        at /= *name;
        const fs::file_status status = fs::symlink_status(at, error);
        if (fs::is_symlink(status)) return Quoted(*name) + " is a link, which the USB disk does not follow";
        if (!last) {
            if (!fs::is_directory(status)) return Quoted(*name) + " is not a folder";
            continue;
        }
        if (fs::is_directory(status)) return Quoted(*name) + " is a folder, not a file";
        if (!fs::is_regular_file(status)) return Quoted(*name) + " is not a regular file";
        os::HostFile::Options reading;
        reading.followLinks = false;
        reading.openWithoutWaiting = true;
        const os::HostFile file = os::HostFile::Open(at, reading, error);
        if (!file.is_open()) return os::PathText(at) + " cannot be read: " + error.message();
        // It opens now: the host may have failed the update's open for a
        // reason of its own (too many files open), or the file was not there then.
        if (refused && refused->error != std::errc::no_such_file_or_directory) {
            return os::PathText(refused->path) + " could not be read: " + refused->error.message();
        }
        return os::PathText(at) + " opens now; it may have changed while the update ran";
    }
    return "no such file on the USB disk (" + os::PathText(diskDirectory) + ")";
}

std::optional<std::vector<std::string>> FilesOnDisk(const fs::path& diskDirectory) {
    std::vector<std::string> files;
    std::error_code error;
    fs::recursive_directory_iterator it(diskDirectory, fs::directory_options::skip_permission_denied, error);
    if (error) return std::nullopt;
    std::size_t looked = 0;
    for (const fs::recursive_directory_iterator end; !error && it != end && looked < kMostFilesLooked;
         it.increment(error), ++looked) {
        const fs::file_status status = it->symlink_status(error);
        if (error) break;
        if (fs::is_directory(status) && it.depth() + 1 >= kDeepestFolder) it.disable_recursion_pending();
        if (!fs::is_regular_file(status)) continue;
        std::string name = os::PathText(it->path().lexically_relative(diskDirectory));
        std::replace(name.begin(), name.end(), '/', '\\');
        files.push_back(kDevicePrefix + name);
    }
    return files;
}

std::optional<std::vector<std::string>> ClosestFiles(std::u16string_view devicePath, const fs::path& diskDirectory,
                                                     std::size_t count) {
    std::optional<std::vector<std::string>> files = FilesOnDisk(diskDirectory);
    if (!files) return std::nullopt;
    const std::string wanted = LowerAsTheSystemDoes(os::Utf16ToUtf8(devicePath));
    std::vector<std::pair<std::size_t, std::string>> ranked;
    for (std::string& file : *files) {
        ranked.emplace_back(text::EditDistance(wanted, LowerAsTheSystemDoes(file)), std::move(file));
    }
    std::sort(ranked.begin(), ranked.end());
    std::vector<std::string> closest;
    for (std::size_t i = 0; i < ranked.size() && i < count; ++i) closest.push_back(ranked[i].second);
    return closest;
}

}  // namespace splash::cli
