// One private temporary directory per fuzzing process, for the targets
// whose code reads and writes files; removed when the process ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace splash::fuzz {

inline const std::filesystem::path& FuzzTempDir() {
    struct Dir {
        std::filesystem::path path;
        Dir() {
            std::string pattern = (std::filesystem::temp_directory_path() / "splash-fuzz-XXXXXX").string();
            if (::mkdtemp(pattern.data()) == nullptr) std::abort();
            path = pattern;
        }
        ~Dir() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Dir dir;
    return dir.path;
}

}  // namespace splash::fuzz
