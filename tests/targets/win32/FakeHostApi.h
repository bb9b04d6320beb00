// The thin Windows API layer, answered on any host: files from a real
// directory tree of the host (the backslashes of its paths read as the host's
// separators), the registry from a map. Every path that reaches it and every
// registry call is recorded, so that a test sees exactly what would have
// reached the real system.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "os/windows/HostApi.h"

namespace splash::win32::testing {

class FakeHostApi : public os::windows::HostApi {
public:
    ~FakeHostApi() override;

    os::windows::HostOpened OpenForReading(const std::u16string& directory, const std::u16string& relative) override;
    bool ReadBytes(os::windows::HostHandle file, void* buffer, std::uint32_t bytes, std::uint32_t& read,
                   std::uint32_t& error) override;
    std::optional<std::uint64_t> FileSize(os::windows::HostHandle file, std::uint32_t& error) override;
    void CloseFile(os::windows::HostHandle file) override;

    os::windows::HostKey CurrentUserKey() override { return kCurrentUser; }
    std::int32_t OpenKey(os::windows::HostKey parent, const std::u16string& subKey, std::uint32_t options, std::uint32_t access,
                         os::windows::HostKey& result) override;
    std::int32_t CreateKey(os::windows::HostKey parent, const std::u16string& subKey, std::uint32_t options,
                           std::uint32_t access, os::windows::HostKey& result, std::uint32_t& disposition) override;
    std::int32_t SetValue(os::windows::HostKey key, const std::u16string& name, std::uint32_t type, const std::uint8_t* data,
                          std::uint32_t bytes) override;
    std::int32_t CloseKey(os::windows::HostKey key) override;

    void Pause(std::uint32_t milliseconds) override { pauses.push_back(milliseconds); }

    // The real HKEY_CURRENT_USER of a 64-bit Windows: the 32-bit value, sign-extended.
    static constexpr os::windows::HostKey kCurrentUser = static_cast<os::windows::HostKey>(0xFFFFFFFF80000001ull);

    // What reached the layer.
    std::vector<std::u16string> opened;  // the directory and the relative path, joined by a backslash
    std::vector<std::uint32_t> pauses;
    std::vector<std::string> registryCalls;  // "open K", "create K", "set K\\name=type:bytes", "close K"
    // The registry: key paths (below HKEY_CURRENT_USER) that exist, and values set.
    std::map<std::u16string, std::map<std::u16string, std::vector<std::uint8_t>>> keys;
    std::size_t OpenFileCount() const { return files_.size(); }
    std::size_t OpenKeyCount() const { return openKeys_.size(); }
    // Faults to script.
    bool failReads = false;
    bool failSizes = false;
    std::int32_t createFails = 0;  // the registry's answer to every create when not 0

private:
    std::string HostPath(const std::u16string& path) const;
    std::u16string KeyPath(os::windows::HostKey parent, const std::u16string& subKey) const;

    // Real handles and keys as wide as the host's pointers, and on a 64-bit
    // host wider than the system's 32 bits, so that a handle cut short shows.
    static constexpr bool kWideHost = sizeof(std::uintptr_t) > 4;
    std::map<os::windows::HostHandle, int> files_;  // handle -> descriptor
    os::windows::HostHandle nextFile_ = static_cast<os::windows::HostHandle>(kWideHost ? 0x7F0000001000ull : 0x7F001000u);
    std::map<os::windows::HostKey, std::u16string> openKeys_;
    os::windows::HostKey nextKey_ = static_cast<os::windows::HostKey>(kWideHost ? 0x7F0000100000ull : 0x7F100000u);
};

}  // namespace splash::win32::testing
