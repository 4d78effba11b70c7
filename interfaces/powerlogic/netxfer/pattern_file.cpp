// Line-by-line updates of the shared pattern file.
#include <cerrno>
#include <cstring>
#include <strings.h>
#include <unistd.h>

#include "netxfer.h"
#include "platform/files.h"

namespace {

// The key matches the line's start (case ignored) and ends a word there: the key ends with a
// blank, or the line goes on with a blank, "=", a tab or its end, so the key V1 leaves V10 alone.
bool keyMatches(const std::string &inLine, const std::string &inKey) {
    if (inKey.empty() || strncasecmp(inLine.c_str(), inKey.c_str(), inKey.size()) != 0)
        return false;
    if (inKey.back() == ' ')
        return true;
    const char next = inLine.c_str()[inKey.size()];
    return next == '\0' || next == ' ' || next == '=' || next == '\t' || next == '\n' ||
           next == '\r';
}

} // namespace

bool UpdatePatternLine(const std::string &inPath, const std::string &inKey,
                       const std::string &inLine) {
    // The rename would replace a file the user may not write.
    if (access(inPath.c_str(), F_OK) == 0 && access(inPath.c_str(), W_OK) != 0)
        return false;
    FILE *in = fopen(inPath.c_str(), "r");
    if (in == nullptr && errno != ENOENT)
        return false;
    T_FileReplacement out;
    if (!platform_BeginReplacement(inPath.c_str(), out)) {
        if (in != nullptr)
            fclose(in);
        return false;
    }
    std::string replacement = inLine;
    if (!replacement.empty() && replacement.back() != '\n')
        replacement += '\n';
    bool matched = false;
    bool inBlock = false;
    std::string line;
    char chunk[1024];
    bool written = true;
    while (in != nullptr && fgets(chunk, sizeof chunk, in) != nullptr) {
        line += chunk;
        if (line.back() != '\n' && !feof(in))
            continue;
        const bool outside = !inBlock;
        if (strncmp(line.c_str(), "/*", 2) == 0)
            inBlock = true;
        if (line.find("*/") != std::string::npos)
            inBlock = false;
        if (outside && !inBlock && keyMatches(line, inKey)) {
            if (!matched)
                written = written && fputs(replacement.c_str(), out.mFile) >= 0;
            matched = true;
            line.clear();
            continue;
        }
        written = written && fputs(line.c_str(), out.mFile) >= 0;
        line.clear();
    }
    bool readFailed = in != nullptr && ferror(in);
    if (in != nullptr)
        fclose(in);
    if (!matched)
        written = written && fputs(replacement.c_str(), out.mFile) >= 0;
    if (!written || readFailed) {
        platform_AbandonReplacement(out);
        return false;
    }
    return platform_CommitReplacement(out);
}
