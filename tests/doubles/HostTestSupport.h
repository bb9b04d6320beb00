// What the tests need of the host apart from the board's own seam: fresh
// temporary directories (FreshDirectory.h), whole files, failure messages
// and environment settings, the same on POSIX and on Windows (where names
// and values are UTF-8 here, wide to the system).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "FreshDirectory.h"

// A test of what Windows does not have (symbolic links, FIFOs, inode
// numbers, POSIX paths, fork, signals, file size limits) skips itself there,
// with the reason, rather than being left out unseen.
#ifdef _WIN32
#define SPLASH_SKIP_ON_WINDOWS(reason) GTEST_SKIP() << "not on Windows: " << (reason)
#else
#define SPLASH_SKIP_ON_WINDOWS(reason) static_cast<void>(0)
#endif

namespace splash::testing {

// A whole file's bytes, read at once (a byte at a time, an image of a few
// megabytes took most of a test's time under emulation).
inline std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(in ? static_cast<std::size_t>(std::filesystem::file_size(file)) : 0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return bytes;
}

// A message "WHAT: REASON" with the system's reason for a failure: on POSIX
// exactly `posixReason` (the C library's text); on Windows the system's own
// words, which differ from one version (and Wine) to the next, so only that
// there is a reason after WHAT.
inline ::testing::AssertionResult IsFailureMessage(const std::string& message, const std::string& what,
                                                    const std::string& posixReason) {
#ifdef _WIN32
    static_cast<void>(posixReason);
    const std::string start = what + ": ";
    if (message.size() > start.size() && message.compare(0, start.size(), start) == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "\"" << message << "\" is not \"" << start << "REASON\"";
#else
    if (message == what + ": " + posixReason) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << message << "\" is not \"" << what << ": " << posixReason << "\"";
#endif
}

// Sets the variable, or with none removes it.
inline void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
    const auto wide = [](const std::string& text) {
        return std::filesystem::path(std::u8string(text.begin(), text.end())).wstring();
    };
    // An empty value removes the variable there.
    _wputenv_s(wide(name).c_str(), value ? wide(*value).c_str() : L"");
#else
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
#endif
}

}  // namespace splash::testing
