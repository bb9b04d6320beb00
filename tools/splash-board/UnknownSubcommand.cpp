#include "UnknownSubcommand.h"

#include <algorithm>
#include <cstddef>

#include "text/EditDistance.h"

namespace splash::tool {

namespace {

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
        const std::size_t distance = text::EditDistance(word, name);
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

std::string MissingSubcommandMessage(const std::vector<std::string>& names) {
    return "no subcommand given; the subcommands are " + Joined(names);
}

}  // namespace splash::tool
