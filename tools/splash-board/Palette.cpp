#include "Palette.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <stdexcept>

namespace splash::tool {

namespace {

// Rounds of k-means after the median cut. Each moves every colour of the
// palette to the mean of the picture's colours nearest to it; on photos the
// error stops falling by more than a hundredth of a decibel after about ten.
constexpr int kRefiningRounds = 16;

using Key = std::uint32_t;  // red << 16 | green << 8 | blue

Key KeyOf(Rgb colour) {
    return Key{colour.red} << 16 | Key{colour.green} << 8 | colour.blue;
}

Rgb ColourOf(Key key) {
    return {static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key)};
}

int Channel(Rgb colour, int channel) {
    return channel == 0 ? colour.red : channel == 1 ? colour.green : colour.blue;
}

std::uint32_t SquaredDistance(Rgb a, Rgb b) {
    const int red = a.red - b.red, green = a.green - b.green, blue = a.blue - b.blue;
    return static_cast<std::uint32_t>(red * red + green * green + blue * blue);
}

// The keys of every pixel, sorted: three passes of a byte each, least significant first.
std::vector<Key> SortedKeys(const RgbPicture& picture) {
    const std::size_t count = std::size_t{picture.size.width} * picture.size.height;
    std::vector<Key> keys(count), spare(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* pixel = &picture.pixels[i * 3];
        keys[i] = KeyOf({pixel[0], pixel[1], pixel[2]});
    }
    for (int shift = 0; shift < 24; shift += 8) {
        std::array<std::size_t, 257> starts{};
        for (const Key key : keys) ++starts[(key >> shift & 0xFF) + 1];
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        for (const Key key : keys) spare[starts[key >> shift & 0xFF]++] = key;
        keys.swap(spare);
    }
    return keys;
}

// The palette colour nearest to a colour, found among the palette sorted by
// green: from the colours nearest in green outwards, until the difference in
// green alone is more than the best distance found.
class NearestColour {
public:
    explicit NearestColour(const std::vector<Rgb>& palette) {
        if (palette.empty() || palette.size() > 256) throw std::invalid_argument("a palette holds 1 to 256 colours");
        for (std::size_t i = 0; i < palette.size(); ++i) byGreen_.push_back({palette[i], static_cast<std::uint8_t>(i)});
        std::sort(byGreen_.begin(), byGreen_.end(), [](const Entry& a, const Entry& b) {
            return a.colour.green != b.colour.green ? a.colour.green < b.colour.green : a.index < b.index;
        });
    }

    struct Found {
        std::uint8_t index;
        std::uint32_t distance;
    };

    Found Find(Rgb colour) const {
        const auto start = std::lower_bound(byGreen_.begin(), byGreen_.end(), colour.green,
                                            [](const Entry& entry, int green) { return entry.colour.green < green; });
        Found best{0, std::numeric_limits<std::uint32_t>::max()};
        const auto consider = [&best, colour](const Entry& entry) {
            const int green = entry.colour.green - colour.green;
            if (static_cast<std::uint32_t>(green * green) > best.distance) return false;
            const std::uint32_t distance = SquaredDistance(entry.colour, colour);
            if (distance < best.distance || (distance == best.distance && entry.index < best.index)) {
                best = {entry.index, distance};
            }
            return true;
        };
        for (auto entry = start; entry != byGreen_.end() && consider(*entry); ++entry) {
        }
        for (auto entry = start; entry != byGreen_.begin() && consider(*(entry - 1)); --entry) {
        }
        return best;
    }

private:
    struct Entry {
        Rgb colour;
        std::uint8_t index;
    };
    std::vector<Entry> byGreen_;
};

// The pixels of a run of counted colours, their sums and sums of squares by channel.
struct Totals {
    std::uint64_t pixels = 0;
    std::array<std::uint64_t, 3> sum{};
    std::array<std::uint64_t, 3> squares{};

    void Add(const ColourCount& count) {
        pixels += count.pixels;
        for (int c = 0; c < 3; ++c) {
            const std::uint64_t value = static_cast<std::uint64_t>(Channel(count.colour, c));
            sum[c] += value * count.pixels;
            squares[c] += value * value * count.pixels;
        }
    }
    Totals Minus(const Totals& part) const {
        Totals rest = *this;
        rest.pixels -= part.pixels;
        for (int c = 0; c < 3; ++c) {
            rest.sum[c] -= part.sum[c];
            rest.squares[c] -= part.squares[c];
        }
        return rest;
    }
    // The squared error of the run's colours to their mean, in one channel.
    double Error(int c) const {
        if (pixels == 0) return 0;
        const double total = static_cast<double>(sum[c]);
        return static_cast<double>(squares[c]) - total * total / static_cast<double>(pixels);
    }
    double Error() const { return Error(0) + Error(1) + Error(2); }
    Rgb Mean() const {
        std::array<std::uint8_t, 3> mean{};
        for (int c = 0; c < 3; ++c) mean[c] = static_cast<std::uint8_t>((sum[c] + pixels / 2) / pixels);
        return {mean[0], mean[1], mean[2]};
    }
};

// A box of the median cut: the counted colours [begin, end).
struct Box {
    std::size_t begin = 0;
    std::size_t end = 0;
    Totals totals;
};

Box MakeBox(const std::vector<ColourCount>& counts, std::size_t begin, std::size_t end) {
    Box box{begin, end, {}};
    for (std::size_t i = begin; i < end; ++i) box.totals.Add(counts[i]);
    return box;
}

// Splits a box of two or more colours across the channel in which its
// colours spread most, where the two halves' squared error is least.
std::pair<Box, Box> Split(std::vector<ColourCount>& counts, const Box& box) {
    int channel = 0;
    for (int c = 1; c < 3; ++c) {
        if (box.totals.Error(c) > box.totals.Error(channel)) channel = c;
    }
    const auto first = counts.begin() + static_cast<std::ptrdiff_t>(box.begin);
    const auto last = counts.begin() + static_cast<std::ptrdiff_t>(box.end);
    std::sort(first, last, [channel](const ColourCount& a, const ColourCount& b) {
        const int x = Channel(a.colour, channel), y = Channel(b.colour, channel);
        return x != y ? x < y : KeyOf(a.colour) < KeyOf(b.colour);
    });
    Totals below;
    std::size_t bestAt = box.begin + 1;
    double bestError = std::numeric_limits<double>::infinity();
    for (std::size_t at = box.begin + 1; at < box.end; ++at) {
        below.Add(counts[at - 1]);
        // Only between two values of the channel, so that the halves do not overlap in it.
        if (Channel(counts[at - 1].colour, channel) == Channel(counts[at].colour, channel)) continue;
        const double error = below.Error() + box.totals.Minus(below).Error();
        if (error < bestError) {
            bestError = error;
            bestAt = at;
        }
    }
    return {MakeBox(counts, box.begin, bestAt), MakeBox(counts, bestAt, box.end)};
}

std::vector<Rgb> MedianCut(std::vector<ColourCount>& counts, std::size_t colours) {
    std::vector<Box> boxes = {MakeBox(counts, 0, counts.size())};
    while (boxes.size() < colours) {
        // The box whose colours stand furthest from their mean, of those that can be split.
        std::size_t worst = boxes.size();
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].end - boxes[i].begin < 2) continue;
            if (worst == boxes.size() || boxes[i].totals.Error() > boxes[worst].totals.Error()) worst = i;
        }
        if (worst == boxes.size()) break;
        auto [low, high] = Split(counts, boxes[worst]);
        boxes[worst] = low;
        boxes.push_back(high);
    }
    std::vector<Rgb> palette;
    for (const Box& box : boxes) palette.push_back(box.totals.Mean());
    return palette;
}

// Rounds of k-means: each colour of the palette moves to the mean of the
// counted colours nearest to it. A colour nearest to none takes the place of
// the counted colour that stands furthest from its nearest, weighted by its
// pixels, so that no colour of the palette is left unused.
void Refine(const std::vector<ColourCount>& counts, std::vector<Rgb>& palette) {
    std::vector<std::uint32_t> errors(counts.size());
    for (int round = 0; round < kRefiningRounds; ++round) {
        const NearestColour nearest(palette);
        std::vector<Totals> members(palette.size());
        for (std::size_t i = 0; i < counts.size(); ++i) {
            const NearestColour::Found found = nearest.Find(counts[i].colour);
            members[found.index].Add(counts[i]);
            errors[i] = found.distance;
        }
        std::vector<Rgb> moved = palette;
        std::vector<std::size_t> unused;
        for (std::size_t j = 0; j < palette.size(); ++j) {
            if (members[j].pixels == 0) {
                unused.push_back(j);
            } else {
                moved[j] = members[j].Mean();
            }
        }
        if (!unused.empty()) {
            std::vector<std::size_t> furthest(counts.size());
            std::iota(furthest.begin(), furthest.end(), std::size_t{0});
            const auto weighted = [&](std::size_t i) { return std::uint64_t{errors[i]} * counts[i].pixels; };
            const std::size_t take = std::min(unused.size(), furthest.size());
            std::partial_sort(furthest.begin(), furthest.begin() + static_cast<std::ptrdiff_t>(take), furthest.end(),
                              [&](std::size_t a, std::size_t b) {
                                  return weighted(a) != weighted(b) ? weighted(a) > weighted(b) : a < b;
                              });
            for (std::size_t k = 0; k < take && weighted(furthest[k]) > 0; ++k) {
                moved[unused[k]] = counts[furthest[k]].colour;
            }
        }
        if (moved == palette) break;
        palette = std::move(moved);
    }
}

}  // namespace

std::vector<ColourCount> CountColours(const RgbPicture& picture) {
    const std::vector<Key> keys = SortedKeys(picture);
    std::vector<ColourCount> counts;
    for (std::size_t i = 0; i < keys.size();) {
        std::size_t j = i;
        while (j < keys.size() && keys[j] == keys[i]) ++j;
        counts.push_back({ColourOf(keys[i]), j - i});
        i = j;
    }
    return counts;
}

std::vector<Rgb> ChoosePalette(std::vector<ColourCount> counts, std::size_t colours) {
    if (colours == 0 || colours > 256) throw std::invalid_argument("a palette holds 1 to 256 colours");
    std::vector<Rgb> palette;
    if (counts.size() <= colours) {
        for (const ColourCount& count : counts) palette.push_back(count.colour);
        return palette;
    }
    const std::vector<ColourCount> byColour = counts;  // the median cut reorders its own
    palette = MedianCut(counts, colours);
    Refine(byColour, palette);
    std::sort(palette.begin(), palette.end(), [](Rgb a, Rgb b) { return KeyOf(a) < KeyOf(b); });
    return palette;
}

std::vector<std::uint8_t> MapToPalette(const RgbPicture& picture, const std::vector<Rgb>& palette) {
    const NearestColour nearest(palette);
    // Each distinct colour is looked up once; each pixel then finds its colour's entry.
    const std::vector<ColourCount> counts = CountColours(picture);
    std::vector<Key> keys;
    std::vector<std::uint8_t> entries;
    keys.reserve(counts.size());
    entries.reserve(counts.size());
    for (const ColourCount& count : counts) {
        keys.push_back(KeyOf(count.colour));
        entries.push_back(nearest.Find(count.colour).index);
    }
    const std::size_t pixels = std::size_t{picture.size.width} * picture.size.height;
    std::vector<std::uint8_t> indices(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* pixel = &picture.pixels[i * 3];
        const Key key = KeyOf({pixel[0], pixel[1], pixel[2]});
        indices[i] = entries[static_cast<std::size_t>(std::lower_bound(keys.begin(), keys.end(), key) - keys.begin())];
    }
    return indices;
}

}  // namespace splash::tool
