#include "front/cli/ConsoleCopy.h"

#include <cerrno>
#include <stdexcept>

namespace splash::cli {

ConsoleCopy::ConsoleCopy(std::FILE* out) : out_(out) {
    cookie_io_functions_t functions{};
    functions.write = [](void* cookie, const char* data, std::size_t size) -> ssize_t {
        return static_cast<ssize_t>(Write(cookie, data, size));
    };
    file_ = ::fopencookie(this, "w", functions);
    if (file_ == nullptr) throw std::runtime_error("cannot set up the console");
    // Each message shows as the system writes it, as on the real console.
    std::setvbuf(file_, nullptr, _IONBF, 0);
}

ConsoleCopy::~ConsoleCopy() {
    std::fclose(file_);
}

long ConsoleCopy::Write(void* cookie, const char* data, std::size_t size) {
    auto& self = *static_cast<ConsoleCopy*>(cookie);
    self.text_.append(data, size);
    const std::size_t written = std::fwrite(data, 1, size, self.out_);
    if (std::fflush(self.out_) != 0 || written != size) {
        // The real console's failure (a closed pipe, a full disk) is the copy's too.
        if (errno == 0) errno = EIO;
        return -1;
    }
    return static_cast<long>(size);
}

}  // namespace splash::cli
