/*
 * Answers the Windows file and registry calls from POSIX descriptors and in-memory maps. Opening a
 * file or key hands out a made-up number, and files_ or openKeys_ ties it to a descriptor or a key
 * path until it is closed. Later calls look the number up first and treat an unknown one as an
 * error, except CloseFile, which ignores it. The public fault flags make chosen calls fail, and
 * the recorded lists show what was asked for.
 */
#include "FakeHostApi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "os/TextEncoding.h"

namespace splash::win32::testing {

namespace {

std::string Narrow(const std::u16string& text) { return os::Utf16ToUtf8(text); }

}  // namespace

FakeHostApi::~FakeHostApi() {
    // Descriptors a test left open are closed here, so they do not outlive the fake.
    for (const auto& [handle, fd] : files_) ::close(fd);
}

std::string FakeHostApi::HostPath(const std::u16string& path) const {
    std::string host = Narrow(path);
    // Replacing byte by byte is sound after the conversion, because UTF-8 never uses the
    // backslash's byte inside a longer character.
    for (char& c : host) {
        if (c == '\\') c = '/';
    }
    return host;
}

os::windows::HostOpened FakeHostApi::OpenForReading(const std::u16string& directory, const std::u16string& relative) {
    const std::u16string path = directory + u"\\" + relative;
    // Recorded before the attempt, so refused paths show up in the list too.
    opened.push_back(path);
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer. O_NOFOLLOW refuses a link
    // only as the last name; links further up are left to the comparison below.
    const int fd = ::open(HostPath(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {0, 2};
    struct stat status {};
    std::error_code error;
    // As the real layer: the file reached must be that one below the directory as it resolves.
    const std::filesystem::path root = std::filesystem::canonical(HostPath(directory), error);
    // The right side is not resolved, so a relative path with a link or ".." in it differs:
    // Pics\..\Logo.BMP resolves to root/Logo.BMP, not root/Pics/../Logo.BMP. Testing error first
    // also keeps the second call from clearing a failure of the first.
    const bool there = !error && std::filesystem::canonical(HostPath(path), error) == root / HostPath(relative);
    // A directory opens for reading without complaint, so the type is checked on the descriptor
    // itself.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || error || !there) {
        ::close(fd);
        return {0, 2};
    }
    // Numbers only go up and are not reused, so a handle used after its close is found unknown.
    const os::windows::HostHandle handle = nextFile_;
    nextFile_ += 0x10;
    files_.emplace(handle, fd);
    return {handle, 0};
}

bool FakeHostApi::ReadBytes(os::windows::HostHandle file, void* buffer, std::uint32_t bytes, std::uint32_t& read,
                            std::uint32_t& error) {
    read = 0;
    const auto found = files_.find(file);
    if (found == files_.end() || failReads) {
        // An unknown handle gives 6 even while failReads is set; 23 is the scripted failure of a
        // known one.
        error = found == files_.end() ? 6 : 23;
        return false;
    }
    const ssize_t got = ::read(found->second, buffer, bytes);
    if (got < 0) {
        error = 30;
        return false;
    }
    // At the end of the file got is 0, which is a success with no bytes, not an error.
    read = static_cast<std::uint32_t>(got);
    error = 0;
    return true;
}

std::optional<std::uint64_t> FakeHostApi::FileSize(os::windows::HostHandle file, std::uint32_t& error) {
    const auto found = files_.find(file);
    struct stat status {};
    if (found == files_.end() || failSizes || ::fstat(found->second, &status) != 0) {
        error = 6;
        return std::nullopt;
    }
    error = 0;
    return static_cast<std::uint64_t>(status.st_size);
}

void FakeHostApi::CloseFile(os::windows::HostHandle file) {
    const auto found = files_.find(file);
    if (found == files_.end()) return;
    ::close(found->second);
    files_.erase(found);
}

std::u16string FakeHostApi::KeyPath(os::windows::HostKey parent, const std::u16string& subKey) const {
    std::u16string base;
    // at() throws for a key that is not open, so callers check the parent first.
    if (parent != kCurrentUser) base = openKeys_.at(parent);
    if (subKey.empty()) return base;
    // "X" below an open key "Software" becomes "Software\X"; directly below the current user it
    // stays "X".
    return base.empty() ? subKey : base + u"\\" + subKey;
}

std::int32_t FakeHostApi::OpenKey(os::windows::HostKey parent, const std::u16string& subKey, std::uint32_t, std::uint32_t,
                                  os::windows::HostKey& result) {
    if (parent != kCurrentUser && openKeys_.count(parent) == 0) return 6;
    const std::u16string path = KeyPath(parent, subKey);
    registryCalls.push_back("open " + Narrow(path));
    // The call is already recorded here, whereas one with an unknown parent returns before it is.
    if (keys.count(path) == 0) return 2;
    result = nextKey_;
    nextKey_ += 0x20;
    openKeys_.emplace(result, path);
    return 0;
}

std::int32_t FakeHostApi::CreateKey(os::windows::HostKey parent, const std::u16string& subKey, std::uint32_t, std::uint32_t,
                                    os::windows::HostKey& result, std::uint32_t& disposition) {
    if (parent != kCurrentUser && openKeys_.count(parent) == 0) return 6;
    const std::u16string path = KeyPath(parent, subKey);
    registryCalls.push_back("create " + Narrow(path));
    // A scripted failure leaves the registry and the open keys as they were, but the call stays
    // recorded.
    if (createFails != 0) return createFails;
    // Must be worked out before the next line adds the key: 1 means newly created, 2 already
    // there.
    disposition = keys.count(path) == 0 ? 1 : 2;
    // Adds an empty key or leaves an existing one with its values. Only this exact path is added:
    // after creating "A\B", opening "A" still gives 2 unless it was added itself.
    keys[path];
    result = nextKey_;
    nextKey_ += 0x20;
    openKeys_.emplace(result, path);
    return 0;
}

std::int32_t FakeHostApi::SetValue(os::windows::HostKey key, const std::u16string& name, std::uint32_t type,
                                   const std::uint8_t* data, std::uint32_t bytes) {
    if (key != kCurrentUser && openKeys_.count(key) == 0) return 6;
    const std::u16string path = KeyPath(key, u"");
    registryCalls.push_back("set " + Narrow(path) + "\\" + Narrow(name) + "=" + std::to_string(type) + ":" +
                            std::to_string(bytes));
    // Replaces an earlier value of that name. The type is kept only in the recorded call, not
    // here.
    keys[path][name] = std::vector<std::uint8_t>(data, data + bytes);
    return 0;
}

std::int32_t FakeHostApi::CloseKey(os::windows::HostKey key) {
    const auto found = openKeys_.find(key);
    // kCurrentUser is not among the open keys, so closing it also gives 6 and is not recorded.
    if (found == openKeys_.end()) return 6;
    registryCalls.push_back("close " + Narrow(found->second));
    openKeys_.erase(found);
    return 0;
}

}  // namespace splash::win32::testing
