#include "UnknownSubcommand.h"

#include <algorithm>
#include <cstddef>

namespace splash::tool {

namespace {

// Insertions, deletions, substitutions and swaps of two neighbours that turn
// `a` into `b`, each text changed at most once (optimal string alignment).
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

std::optional<std::string> SubcommandWord(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--board") {
            ++i;  // its value
            continue;
        }
        if (args[i].empty() || args[i][0] != '-') return args[i];
    }
    return std::nullopt;
}

std::optional<std::string> NearestName(std::string_view word, const std::vector<std::string>& names) {
    if (word.empty()) return std::nullopt;
    for (const std::string& name : names) {
        if (name.starts_with(word)) return name;
    }
    constexpr std::size_t kMostEdits = 2;
    const std::string* nearest = nullptr;
    std::size_t nearestDistance = kMostEdits + 1;
    for (const std::string& name : names) {
        const std::size_t distance = EditDistance(word, name);
        if (distance < nearestDistance) {
            nearest = &name;
            nearestDistance = distance;
        }
    }
    // A short word is near every short name; it must keep more than it changes.
    if (nearest == nullptr || nearestDistance * 2 >= std::max(word.size(), nearest->size())) {
        return std::nullopt;
    }
    return *nearest;
}

std::optional<std::string> UnknownSubcommandMessage(const std::vector<std::string>& args,
                                                    const std::vector<std::string>& names) {
    const std::optional<std::string> word = SubcommandWord(args);
    if (!word || std::find(names.begin(), names.end(), *word) != names.end()) return std::nullopt;
    std::string message = "unknown subcommand \"" + *word + "\"; ";
    if (const std::optional<std::string> nearest = NearestName(*word, names)) {
        message += "did you mean \"" + *nearest + "\"?";
    } else {
        message += "the subcommands are " + Joined(names);
    }
    return message;
}

}  // namespace splash::tool
