// Reading a fuzzer's bytes as the fields of a test setting, front to back.
// Past the end every field reads as zero, so any input is a whole setting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace splash::fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t left() const { return size_ - at_; }

    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Byte() | Byte() << 8); }
    std::uint32_t U32() { return std::uint32_t{U16()} | std::uint32_t{U16()} << 16; }

    // Up to `count` bytes, fewer when the input runs out.
    std::span<const std::uint8_t> Take(std::size_t count) {
        const std::size_t n = count < left() ? count : left();
        const std::span<const std::uint8_t> taken(data_ + at_, n);
        at_ += n;
        return taken;
    }
    std::span<const std::uint8_t> Rest() { return Take(left()); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace splash::fuzz
