#include "board/UsbDisk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utf8.h>

#include <optional>
#include <utility>
#include <vector>

#include "board/CaseFold.h"
#include "board/WideText.h"

namespace splash::board {

namespace {

constexpr std::u16string_view kPrefix = u"\\usbdisk\\";
constexpr std::u16string_view kChooserPrefix = u"\\USBDisk\\";

// A descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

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

// The entry of the directory behind `dirFd` that `wanted` names: the one spelt
// exactly so if there is one, else the first (in byte order) that differs only in case.
std::optional<std::string> FindEntry(int dirFd, const std::string& wanted) {
    const int listFd = ::dup(dirFd);
    if (listFd < 0) return std::nullopt;
    DIR* dir = ::fdopendir(listFd);
    if (dir == nullptr) {
        ::close(listFd);
        return std::nullopt;
    }
    ::rewinddir(dir);  // the duplicate shares its position with the original
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (name == wanted) {
            found = std::string(name);
            break;
        }
        if (SameIgnoringCase(name, wanted) && (!found || name < *found)) found = std::string(name);
    }
    ::closedir(dir);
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
    if (!Names(devicePath)) return {-1, ERROR_PATH_NOT_FOUND};
    const std::vector<std::u16string_view> parts = SplitComponents(devicePath.substr(kPrefix.size()));

    // The directory itself may be reached through links (it is the board's
    // choice); below it, nothing is followed.
    Fd dir(::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return {-1, ERROR_PATH_NOT_FOUND};

    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        const DWORD notFound = last ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
        const std::optional<std::string> wanted = ToUtf8(parts[i]);
        if (!wanted || !UsableComponent(*wanted)) return {-1, notFound};
        const std::optional<std::string> name = FindEntry(dir.get(), *wanted);
        if (!name) return {-1, notFound};

        if (!last) {
            Fd next(::openat(dir.get(), name->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (next.get() < 0) return {-1, ERROR_PATH_NOT_FOUND};
            dir = std::move(next);
            continue;
        }
        // Non-blocking, so that a FIFO placed on the disk cannot hang the open.
        Fd file(::openat(dir.get(), name->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (file.get() < 0) return {-1, ERROR_FILE_NOT_FOUND};
        struct stat status {};
        if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
            return {-1, ERROR_FILE_NOT_FOUND};
        }
        const int flags = ::fcntl(file.get(), F_GETFL);
        if (flags >= 0) ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
        return {file.release(), NO_ERROR};
    }
    return {-1, ERROR_FILE_NOT_FOUND};  // not reached: there is always a last component
}

std::optional<std::u16string> UsbDisk::DevicePathFor(const std::filesystem::path& hostPath) const {
    std::error_code error;
    const std::filesystem::path root = std::filesystem::canonical(directory_, error);
    if (error) return std::nullopt;
    const std::filesystem::path absolute = std::filesystem::absolute(hostPath, error).lexically_normal();
    if (error || !absolute.has_filename()) return std::nullopt;
    // The file's own name stays as given: a link there is not followed, so
    // that it names what the disk would refuse to open, not its target.
    const std::filesystem::path parent = std::filesystem::weakly_canonical(absolute.parent_path(), error);
    if (error) return std::nullopt;
    const std::filesystem::path relative = (parent / absolute.filename()).lexically_relative(root);
    if (relative.empty()) return std::nullopt;

    std::string joined;
    for (const std::filesystem::path& part : relative) {
        const std::string name = part.string();
        if (!UsableComponent(name) || name.find('\\') != std::string::npos) return std::nullopt;
        if (!utf8::is_valid(name.begin(), name.end())) return std::nullopt;
        if (!joined.empty()) joined += '\\';
        joined += name;
    }
    return std::u16string(kChooserPrefix) + Utf8ToUtf16(joined);
}

}  // namespace splash::board
