// The console the system writes to, passed straight through to the real one
// and kept, so that the program can see afterwards what the system said.
#pragma once

#include <cstdio>
#include <string>

namespace splash::cli {

class ConsoleCopy {
public:
    // Everything written to file() goes on to `out` at once, unbuffered.
    explicit ConsoleCopy(std::FILE* out);
    ~ConsoleCopy();
    ConsoleCopy(const ConsoleCopy&) = delete;
    ConsoleCopy& operator=(const ConsoleCopy&) = delete;

    // The console to hand to the platform; stays valid while this object lives.
    std::FILE* file() const { return file_; }
    // What was written so far, as the bytes went out.
    const std::string& text() const { return text_; }

private:
    static long Write(void* cookie, const char* data, std::size_t size);

    std::FILE* out_;
    std::FILE* file_ = nullptr;
    std::string text_;
};

}  // namespace splash::cli
