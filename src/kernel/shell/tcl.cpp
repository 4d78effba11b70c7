#include "kernel/shell/tcl.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/paths.h"

namespace {

std::string sExpanded;

bool isNameCharacter(char inChar) {
    return isalnum(static_cast<unsigned char>(inChar)) || inChar == '_';
}

bool appendVariable(const std::string &inName, std::string &ioResult) {
    const char *value = getenv(inName.c_str());
    if (inName.empty() || value == nullptr)
        return false;
    ioResult += value;
    return true;
}

} // namespace

// STANDIN: the kernel's Tcl interpreter is not built yet; until then $NAME, ${NAME} and
// $env(NAME) are replaced by environment variables and a leading ~ or ~user by the home
// directory. An undefined variable or user fails the expansion, as Tcl would.
const char *KORVA_TclExpandPath(const char *inPath) {
    if (inPath == nullptr)
        return nullptr;
    std::string path = inPath;
    std::string result;
    size_t i = 0;
    if (!path.empty() && path[0] == '~') {
        size_t end = 1;
        while (end < path.size() && !platform_IsSeparator(path[end]))
            end++;
        std::string user = path.substr(1, end - 1);
        std::string home;
        if (user.empty())
            home = platform_GetHomeDir();
        else if (!platform_GetUserHomeDir(user.c_str(), home))
            return nullptr;
        result = home;
        i = end;
    }
    while (i < path.size()) {
        if (path[i] != '$') {
            result += path[i++];
            continue;
        }
        std::string name;
        if (path.compare(i, 5, "$env(") == 0) {
            size_t close = path.find(')', i);
            if (close == std::string::npos)
                return nullptr;
            name = path.substr(i + 5, close - i - 5);
            i = close + 1;
        } else if (path.compare(i, 2, "${") == 0) {
            size_t close = path.find('}', i);
            if (close == std::string::npos)
                return nullptr;
            name = path.substr(i + 2, close - i - 2);
            i = close + 1;
        } else {
            size_t end = i + 1;
            while (end < path.size() && isNameCharacter(path[end]))
                end++;
            if (end == i + 1) {
                result += path[i++]; // a lone '$' stays
                continue;
            }
            name = path.substr(i + 1, end - i - 1);
            i = end;
        }
        if (!appendVariable(name, result))
            return nullptr;
    }
    sExpanded = result;
    return sExpanded.c_str();
}
