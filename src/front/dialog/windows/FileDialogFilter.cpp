#include "front/dialog/windows/FileDialogFilter.h"

#include <string_view>
#include <vector>

namespace splash::dialog::windows {

std::u16string FileDialogFilter(const char16_t* pipeSeparated) {
    if (pipeSeparated == nullptr) return {};
    std::vector<std::u16string_view> parts;
    std::u16string_view rest(pipeSeparated);
    for (std::size_t bar; (bar = rest.find(u'|')) != std::u16string_view::npos;) {
        parts.push_back(rest.substr(0, bar));
        rest.remove_prefix(bar + 1);
    }
    parts.push_back(rest);  // after the last '|': the end of the list, or half a pair

    std::u16string filter;
    // The common dialog reads the list up to its first empty string.
    for (std::size_t i = 0; i + 1 < parts.size() && !parts[i].empty() && !parts[i + 1].empty(); i += 2) {
        filter.append(parts[i]).push_back(u'\0');
        filter.append(parts[i + 1]).push_back(u'\0');
    }
    if (!filter.empty()) filter.push_back(u'\0');
    return filter;
}

}  // namespace splash::dialog::windows
