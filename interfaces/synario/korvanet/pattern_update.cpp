#include "pattern_update.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "design_tree.h"
#include "design_values.h"
#include "environment_settings.h"
#include "kit_messages.h"
#include "netlister_options.h"
#include "platform/files.h"
#include "tree_walks.h"

namespace {

// The key begins the line and ends where a word of the line ends.
bool lineHasKey(const std::string &inLine, const std::string &inKey) {
    if (inLine.size() < inKey.size() ||
        strncasecmp(inLine.c_str(), inKey.c_str(), inKey.size()) != 0)
        return false;
    if (inLine.size() == inKey.size())
        return true;
    char next = inLine[inKey.size()];
    return next == ' ' || next == '\t' || next == '=' || next == '\n' || next == '\r';
}

// A line with its newline, the last one of a file perhaps without.
bool readLine(FILE *inFile, std::string &outLine) {
    outLine.clear();
    int character;
    while ((character = getc(inFile)) != EOF) {
        outLine += static_cast<char>(character);
        if (character == '\n')
            break;
    }
    return !outLine.empty();
}

std::string withNewline(const std::string &inLine) {
    return !inLine.empty() && inLine.back() == '\n' ? inLine : inLine + "\n";
}

// The new content of the file: the key's line replaced or kept, or the new line appended.
bool updatedText(FILE *inFile, const std::string &inKey, const std::string &inLine, bool inKeep,
                 std::string &outText) {
    int depth = 0;
    bool found = false;
    std::string line;
    while (readLine(inFile, line)) {
        if (found) {
            outText += line;
            continue;
        }
        if (line.compare(0, 2, "/*") == 0)
            depth++;
        if (depth < 1 && lineHasKey(line, inKey)) {
            found = true;
            // The last line of a file may lack its newline; a later append must not join it.
            outText += inKeep ? withNewline(line) : withNewline(inLine);
        } else {
            outText += line;
        }
        if (line.find("*/") != std::string::npos)
            depth--;
    }
    if (ferror(inFile))
        return false;
    if (!found) {
        if (!outText.empty() && outText.back() != '\n')
            outText += '\n';
        outText += withNewline(inLine);
    }
    return true;
}

void showFailure(const std::string &inPatternPath, int inError) {
    ShowError("Unable to update the pattern file '" + inPatternPath + "' (" + strerror(inError) +
              ")");
}

} // namespace

bool UpdatePatternFile(const std::string &inPatternPath, const std::string &inKey,
                       const std::string &inLine, bool inKeep) {
    // A pattern file reached through a link is updated where it lies; the link stays.
    char *target = realpath(inPatternPath.c_str(), nullptr);
    std::string path = target != nullptr ? target : inPatternPath;
    free(target);
    struct stat status;
    bool exists = stat(path.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) {
        showFailure(inPatternPath, errno);
        return false;
    }
    // A file the user may not write, or that nobody may (the read-only mark, which even the
    // superuser is to respect), is the user's to protect.
    if (exists && (access(path.c_str(), W_OK) != 0 || (status.st_mode & 0222) == 0)) {
        ShowError("Unable to update the pattern file '" + inPatternPath +
                  "' because it is protected as read-only");
        return false;
    }
    std::string text;
    if (exists) {
        FILE *pattern = fopen(path.c_str(), "rb");
        if (pattern == nullptr) {
            ShowError("Unable to open the pattern file '" + inPatternPath + "' in read mode");
            return false;
        }
        bool read = updatedText(pattern, inKey, inLine, inKeep, text);
        fclose(pattern);
        if (!read) {
            ShowError("Unable to open the pattern file '" + inPatternPath + "' in read mode");
            return false;
        }
    } else {
        text = withNewline(inLine);
    }
    T_FileReplacement replacement;
    if (!platform_BeginReplacement(path.c_str(), replacement)) {
        ShowError("Unable to open a temporary file beside '" + inPatternPath + "' in write mode");
        return false;
    }
    if (fwrite(text.data(), 1, text.size(), replacement.mFile) != text.size()) {
        int error = errno;
        platform_AbandonReplacement(replacement);
        showFailure(inPatternPath, error);
        return false;
    }
    if (!platform_CommitReplacement(replacement)) {
        showFailure(inPatternPath, errno);
        return false;
    }
    return true;
}

void WriteGlobalDirective(const std::string &inPatternPath) {
    std::string text;
    ForEachGlobalNet([&](const char *inName) {
        if (FindNetNamed(inName) != 0)
            text += (text.empty() ? ".GLOBAL " : " ") + std::string(inName);
        return 0;
    });
    if (!text.empty())
        UpdatePatternFile(inPatternPath, ".GLOBAL", text, false);
}

namespace {

// Every pin on the net inside the block belongs to an analog instance.
bool onlyAnalogReaders(T_TreeHandle inNet) {
    bool analog = true;
    ForEachNetLocalPin(inNet, [&](T_TreeHandle inPin) {
        T_TreeHandle instance = InstanceContainingPin(inPin);
        std::string type =
            instance != 0 ? InstanceValue(instance, gAttributeNumbers.mKorvaType) : std::string();
        if (instance != 0 && type.empty())
            type = SymbolValue(DescriptorOfInstance(instance), gAttributeNumbers.mKorvaType);
        analog = instance != 0 && !type.empty() && type[0] == 'A';
        return analog ? 0 : 1;
    });
    return analog;
}

} // namespace

void AddDcSources(const std::string &inPatternPath) {
    ForEachBlockNet(kTopDescriptor, [&](T_TreeHandle inNet) {
        if (NetLocExtGbl(inNet) != 1)
            return 0;
        T_TreeHandle defining = PinDefiningNet(inNet);
        if (defining == 0)
            return 0;
        std::string use = PinUse(defining);
        if (!(use.empty() || use == "*" || use == "I") || !onlyAnalogReaders(inNet))
            return 0;
        std::string name = NetNameOf(inNet);
        std::string key = "V_" + name;
        UpdatePatternFile(inPatternPath, key, key + " " + name + " 0 DC 0.0\n", true);
        return 0;
    });
}

void AddLibraryLines(const std::string &inPatternPath) {
    for (const std::string &path : ReadLibraryPaths()) {
        std::string line = ".LIB \"" + path + "\"";
        UpdatePatternFile(inPatternPath, line, line, true);
    }
}
