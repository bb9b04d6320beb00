// The parts of the host-file seam's files that are the same on every host,
// the memory one included.
#include "os/HostFile.h"

#include <utility>

namespace splash::os {

HostDirectory::HostDirectory(HostDirectory&& other) noexcept
    : native_(std::exchange(other.native_, -1)), path_(std::move(other.path_)) {}

HostDirectory& HostDirectory::operator=(HostDirectory&& other) noexcept {
    if (this != &other) {
        if (is_open()) Release(native_);
        native_ = std::exchange(other.native_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

HostDirectory::~HostDirectory() {
    if (is_open()) Release(native_);
}

bool HostDirectory::is_open() const { return native_ >= 0; }

bool HostFile::ReadAt(std::span<std::uint8_t> buffer, std::uint64_t offset, std::error_code& error) const {
    while (!buffer.empty()) {
        const std::optional<std::size_t> got = ReadSomeAt(buffer, offset, error);
        if (!got) return false;
        if (*got == 0) return false;  // the file was cut short under us
        buffer = buffer.subspan(*got);
        offset += *got;
    }
    return true;
}

bool HostFile::WriteAt(std::span<const std::uint8_t> bytes, std::uint64_t offset, std::error_code& error) {
    while (!bytes.empty()) {
        const std::optional<std::size_t> put = WriteSomeAt(bytes, offset, error);
        if (!put) return false;
        if (*put == 0) {
            error = std::make_error_code(std::errc::no_space_on_device);
            return false;
        }
        bytes = bytes.subspan(*put);
        offset += *put;
    }
    return true;
}

}  // namespace splash::os
