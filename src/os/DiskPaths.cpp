// The parts of the host-file seam that the standard library serves alike on
// every real disk: names looked at, directories made, paths resolved.
#include "os/HostFile.h"

namespace splash::os {

namespace {

std::optional<std::filesystem::path> Answer(std::filesystem::path path, const std::error_code& error) {
    if (error) return std::nullopt;
    return path;
}

}  // namespace

bool AnythingAt(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

bool MakeDirectories(const std::filesystem::path& dir, std::error_code& error) {
    std::filesystem::create_directories(dir, error);
    if (error) return false;
    std::error_code ignored;
    return std::filesystem::is_directory(dir, ignored);
}

std::optional<std::filesystem::path> AbsolutePath(const std::filesystem::path& path, std::error_code& error) {
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return Answer(std::move(absolute), error);
}

std::optional<std::filesystem::path> CanonicalPath(const std::filesystem::path& path, std::error_code& error) {
    std::filesystem::path canonical = std::filesystem::canonical(path, error);
    return Answer(std::move(canonical), error);
}

std::optional<std::filesystem::path> WeaklyCanonicalPath(const std::filesystem::path& path, std::error_code& error) {
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return Answer(std::move(canonical), error);
}

}  // namespace splash::os
