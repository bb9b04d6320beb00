// One private temporary directory per fuzzing process, for the targets
// whose code reads and writes files; removed when the process ends.
#pragma once

#include <filesystem>

#include "FreshDirectory.h"

namespace splash::fuzz {

inline const std::filesystem::path& FuzzTempDir() {
    static const splash::testing::FreshDirectory dir("splash-fuzz");
    return dir.path();
}

}  // namespace splash::fuzz
