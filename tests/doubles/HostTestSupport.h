// What the tests need of the host apart from the board's own seam: fresh
// temporary directories and environment settings, the same on POSIX and on
// Windows (where names and values are UTF-8 here, wide to the system).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

// A test of what Windows does not have (symbolic links, FIFOs, inode
// numbers, POSIX paths, fork, signals, file size limits) skips itself there,
// with the reason, rather than being left out unseen.
#ifdef _WIN32
#define SPLASH_SKIP_ON_WINDOWS(reason) GTEST_SKIP() << "not on Windows: " << (reason)
#else
#define SPLASH_SKIP_ON_WINDOWS(reason) static_cast<void>(0)
#endif

namespace splash::testing {

// A new, empty directory "PREFIX-XXXXXX" under the system's temporary directory.
inline std::filesystem::path MakeFreshDirectory(const std::string& prefix) {
    // Seeded apart in each process, so that tests run at once seldom meet.
    static std::mt19937_64 random{std::random_device{}() ^
                                  static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path dir = base / (prefix + "-" + std::to_string(random() % 1000000000));
        std::error_code error;
        if (std::filesystem::create_directory(dir, error)) return dir;
    }
    throw std::runtime_error("cannot make a temporary directory in " + base.string());
}

// A whole file's bytes, read at once (a byte at a time, an image of a few
// megabytes took most of a test's time under emulation).
inline std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(in ? static_cast<std::size_t>(std::filesystem::file_size(file)) : 0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return bytes;
}

// A directory from MakeFreshDirectory, removed with everything in it when the object goes.
class FreshDirectory {
public:
    explicit FreshDirectory(const std::string& prefix) : path_(MakeFreshDirectory(prefix)) {}
    ~FreshDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    FreshDirectory(const FreshDirectory&) = delete;
    FreshDirectory& operator=(const FreshDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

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
