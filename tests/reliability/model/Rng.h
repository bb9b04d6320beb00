// A small, fast, reproducible random source: the same seed gives the same
// boards on every machine, which std::uniform_int_distribution does not promise.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace splash::reliability {

class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}

    // splitmix64: every seed, zero included, gives a full-period stream.
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, bound); bound 0 gives 0. The slight bias of a modulo is
    // of no account for choosing test boards.
    std::uint64_t Below(std::uint64_t bound) { return bound == 0 ? 0 : Next() % bound; }

    // Uniform in [low, high], both included.
    std::int64_t Between(std::int64_t low, std::int64_t high) {
        return low + static_cast<std::int64_t>(Below(static_cast<std::uint64_t>(high - low) + 1));
    }

    // True with probability percent / 100.
    bool Percent(unsigned percent) { return Below(100) < percent; }

    template <typename T>
    const T& Pick(const std::vector<T>& choices) {
        return choices[static_cast<std::size_t>(Below(choices.size()))];
    }

private:
    std::uint64_t state_;
};

// Fills `out` with bytes that depend on `seed` alone, a word at a time, each
// word's lowest byte first. (On a little-endian machine that is the word as it
// stands in memory, copied whole: a byte at a time, the pictures and old
// contents of the random boards took a third of the property test's time.)
inline void FillPseudoRandom(std::uint8_t* out, std::size_t bytes, std::uint64_t seed) {
    Rng rng(seed);
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= bytes; i += 8) {
            const std::uint64_t word = rng.Next();
            std::memcpy(out + i, &word, 8);
        }
    }
    while (i < bytes) {
        std::uint64_t word = rng.Next();
        for (int k = 0; k < 8 && i < bytes; ++k, ++i) {
            out[i] = static_cast<std::uint8_t>(word);
            word >>= 8;
        }
    }
}

}  // namespace splash::reliability
