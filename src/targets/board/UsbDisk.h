// The board's USB disk: a host directory seen by the program as \usbdisk\.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "os/HostFile.h"
#include "system/platform/PlatformTypes.h"

namespace splash::board {

// An open file of the disk (read-only), or why there is none.
struct UsbDiskFile {
    os::HostFile file;
    DWORD error = NO_ERROR;  // ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND when !file.is_open()
    // Where the opened file is on the host (the disk's directory and the
    // names as stored), for a platform that opens it with the host's own
    // calls after the disk's rules; empty when nothing opened.
    std::filesystem::path hostPath;

    bool opened() const { return file.is_open(); }
};

// A call of the host that failed on the way to a file of the disk: the
// folder it would not list or open, or the file it would not open, and why.
struct UsbDiskRefusal {
    std::filesystem::path path;
    std::error_code error;
};

class UsbDisk {
public:
    explicit UsbDisk(std::filesystem::path directory);

    const std::filesystem::path& directory() const { return directory_; }

    // True for a path that starts with "\usbdisk\" in any case: the disk
    // answers it, found or not.
    static bool Names(std::u16string_view devicePath);

    // Opens a file of the disk read-only. Every component is matched against
    // the directory's entries without regard to case, for every letter
    // (Unicode simple case folding; an exact match wins over others that
    // differ only in case), as the disk's FAT file system would. ".", "..", empty components, names with '/' or NUL,
    // symbolic links of any kind and anything but a regular file do not open.
    UsbDiskFile Open(std::u16string_view devicePath) const;

    // Why the host failed the last Open that opened nothing, when a call of
    // the host failed on its way (too many files open, no permission, a name
    // gone since the listing); none when it opened, or no name fitted. A hint
    // after the update names it: by then the file may open.
    const std::optional<UsbDiskRefusal>& lastRefusal() const { return lastRefusal_; }

    // The reverse, for a file chooser: "\USBDisk\" and the components of a
    // host path inside the directory as they are stored, joined by
    // backslashes; none for a path outside it (or one that the device could not name).
    std::optional<std::u16string> DevicePathFor(const std::filesystem::path& hostPath) const;

private:
    std::filesystem::path directory_;
    mutable std::optional<UsbDiskRefusal> lastRefusal_;
};

}  // namespace splash::board
