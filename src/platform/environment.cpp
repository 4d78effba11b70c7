/*
 * Reads and changes the process environment and formats it for reports. The text listing is built
 * on the list of pairs, and that list passes each value through the masking function, so both
 * listings hide the same values. Assignments go the other way, straight into the environment, and
 * show up in the next listing.
 */
#include "platform/environment.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

extern char **environ;

std::string platform_ShownEnvironmentValue(const std::string &inName, const std::string &inValue) {
    // Reports are mailed and archived: they must not carry credentials.
    std::string name = inName;
    for (char &character : name)
        character = static_cast<char>(toupper(static_cast<unsigned char>(character)));
    // The size test comes first because the subtraction would wrap for names under three
    // characters. "ApiKey" is masked, "KEYBOARD" is not.
    bool secret = name.size() >= 3 && name.compare(name.size() - 3, 3, "KEY") == 0;
    for (const char *part : {"TOKEN", "SECRET", "PASSW", "CREDENTIAL"})
        secret = secret || name.find(part) != std::string::npos;
    return secret ? "********" : inValue;
}

bool platform_SetEnvironmentAssignment(const char *inAssignment) {
    const char *equals = inAssignment != nullptr ? strchr(inAssignment, '=') : nullptr;
    // Refuses null, a text without "=" and one that starts with it, such as "=x".
    if (equals == nullptr || equals == inAssignment)
        return false;
    // setenv keeps its own copies: a putenv text replaced later could never be freed.
    std::string name(inAssignment, static_cast<size_t>(equals - inAssignment));
    // Only the first "=" separates, so "A=b=c" gives A the value "b=c"; an earlier value is
    // overwritten.
    return setenv(name.c_str(), equals + 1, 1) == 0;
}

std::vector<std::pair<std::string, std::string>> platform_ListEnvironment() {
    std::vector<std::pair<std::string, std::string>> entries;
    for (char **entry = environ; *entry != nullptr; entry++) {
        const char *equal = strchr(*entry, '=');
        if (equal == nullptr)
            continue;
        std::string name(*entry, static_cast<size_t>(equal - *entry));
        entries.emplace_back(name, platform_ShownEnvironmentValue(name, equal + 1));
    }
    // Names compare as unsigned bytes.
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::vector<std::string> platform_EnvironmentListing() {
    std::vector<std::pair<std::string, std::string>> entries = platform_ListEnvironment();
    size_t width = 0;
    for (const auto &entry : entries)
        width = std::max(width, entry.first.size());
    std::vector<std::string> lines = {"Environment variables:\n"};
    // The width is that of the longest name, so the subtraction cannot wrap: beside "PATH", the
    // name "A" gets three spaces.
    for (const auto &[name, value] : entries)
        lines.push_back("    " + name + std::string(width - name.size(), ' ') + " = " + value +
                        "\n");
    lines.push_back("\n");
    return lines;
}
