#include "OptionMistakes.h"

#include "UnknownSubcommand.h"
#include "text/EscapedInput.h"

namespace splash::tool {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text::Abbreviated(text) + "\""; }

}  // namespace

std::string UnknownOptionMessage(const std::string& word, const std::vector<std::string>& names) {
    const std::string name = word.substr(0, word.find('='));
    std::string message = "unknown option " + Quoted(name);
    // Only a name of two characters or more past its dashes is compared: "-x" is
    // near every short option, and "--" begins every long one.
    const std::size_t dashes = name.find_first_not_of('-');
    if (dashes != std::string::npos && name.size() - dashes >= 2) {
        if (const auto nearest = NearestName(name, names)) message += "; did you mean " + Quoted(*nearest) + "?";
    }
    return message;
}

std::string UnexpectedArgumentMessage(const std::string& word, const std::string& subcommand,
                                      const std::vector<std::string>& positionals) {
    std::string message = "unexpected argument " + Quoted(word) + "; " + subcommand;
    if (positionals.empty()) return message + " takes no argument";
    message += " takes only ";
    for (std::size_t i = 0; i < positionals.size(); ++i) message += (i == 0 ? "" : " and ") + positionals[i];
    return message;
}

std::string MissingArgumentMessage(const std::string& subcommand, const std::string& name,
                                   const std::string& description) {
    return subcommand + " needs " + name + ", " + description;
}

std::string MissingValueMessage(const std::string& option) { return option + " needs a value"; }

std::string FlagValueMessage(const std::string& flag) { return flag + " takes no value"; }

std::string GivenTwiceMessage(const std::string& option) { return option + " is given more than once; give it once"; }

std::string NotAWholeNumberMessage(const std::string& option, const std::string& value, bool tooLarge) {
    return option + ": " + Quoted(value) + (tooLarge ? " is more than 4294967295" : " is not a whole number");
}

}  // namespace splash::tool
