// The one way a test or a fuzzer gets a directory of its own: new, empty,
// under the system's temporary directory, and removed with everything in it
// when it goes. The standard library's calls alone, so that it works the same
// on POSIX and on Windows (which has no mkdtemp), and a fuzzer can use it
// without gtest.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace splash::testing {

// A new, empty directory "PREFIX-N" under the system's temporary directory,
// N a random number. create_directory fails on a name that is taken, so the
// directory is this caller's alone, even against other processes.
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

// A directory from MakeFreshDirectory, removed with everything in it when the
// object goes.
class FreshDirectory {
public:
    explicit FreshDirectory(const std::string& prefix) : path_(MakeFreshDirectory(prefix)) {}
    ~FreshDirectory() {
        std::error_code ignored;
        // A test may have taken the directory's own permissions away to see
        // a write refused; without them nothing in it could be removed.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    FreshDirectory(const FreshDirectory&) = delete;
    FreshDirectory& operator=(const FreshDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace splash::testing
