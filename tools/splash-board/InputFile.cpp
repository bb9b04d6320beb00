#include "InputFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Command.h"
#include "os/HostFile.h"

namespace splash::tool {

std::vector<std::uint8_t> ReadInputFile(const std::string& path) {
    const std::filesystem::path file = os::PathFromText(path);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        throw UsageError("cannot read " + path + ": not a regular file");
    }
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw UsageError("cannot read " + path + ": " +
                         (errno != 0 ? std::string(std::strerror(errno)) : std::string("it does not open")));
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw UsageError("cannot read " + path + ": the read failed");
    return bytes;
}

}  // namespace splash::tool
