#include "kernel/shell/vprep.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/file.h"
#include "kernel/netlist/linereader.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/settings.h"

// STANDIN: the preprocessor library is not built yet; its environment is the process's.
int32_t VPREP_PutEnv(const char *) {
    return 1;
}

// STANDIN: the preprocessor library's release text, until the library exists.
const char *VPREP_GetVersionString() {
    return "Verilog preprocessor (not built yet)";
}

namespace {

std::string vprepFullPath(const char *inPath) {
    char buffer[KORVA_PATH_SIZE];
    return KORVA_GetFullPathName(inPath, sizeof buffer, buffer, nullptr) > 0 ? buffer : inPath;
}

// The file named by a `include line, without its quotes; empty for another line.
std::string includedName(const std::string &inLine) {
    size_t start = inLine.find_first_not_of(" \t");
    if (start == std::string::npos || inLine.compare(start, 9, "`include ") != 0)
        return "";
    std::string name = inLine.substr(start + 9);
    name.erase(0, name.find_first_not_of(" \t"));
    name.erase(name.find_last_not_of(" \t\r\n") + 1);
    if (!name.empty() && (name.front() == '"' || name.front() == '\''))
        name.erase(0, 1);
    if (!name.empty() && (name.back() == '"' || name.back() == '\''))
        name.pop_back();
    return name;
}

// Copies one source to the output, included files in place of their `include lines; with
// markers, each source's text and the text after an include start with a position marker.
bool copySource(const char *inDependencyFile, const std::string &inPath, FILE *ioOutput,
                bool inMarkers, std::vector<std::string> &ioStack) {
    FILE *input = file_OpenText(inPath.c_str());
    if (input == nullptr) {
        KORVA_Error("unable to open file '%s'\n", inPath.c_str());
        return false;
    }
    // The top source's lines keep their numbers; an included one's are counted from its start.
    bool done = !inMarkers || ioStack.empty() || netlist_WriteOrigin(ioOutput, inPath.c_str(), 1);
    ioStack.push_back(vprepFullPath(inPath.c_str()));
    char *line = nullptr;
    size_t capacity = 0;
    int32_t number = 0;
    while (done && getline(&line, &capacity, input) >= 0) {
        number++;
        std::string name = includedName(line);
        if (name.empty()) {
            done = fputs(line, ioOutput) >= 0;
            continue;
        }
        std::string included = vprepFullPath(name.c_str());
        for (const std::string &open : ioStack) {
            if (open == included) {
                KORVA_Error("recursive include of file '%s'\n", name.c_str());
                done = false;
            }
        }
        if (done && inDependencyFile != nullptr)
            KORVA_WritePrivateProfileString(ioStack.back().c_str(), included.c_str(), "yes",
                                            inDependencyFile);
        done = done && copySource(inDependencyFile, name, ioOutput, inMarkers, ioStack) &&
               (!inMarkers || netlist_WriteOrigin(ioOutput, inPath.c_str(), number + 1));
    }
    free(line);
    fclose(input);
    ioStack.pop_back();
    return done;
}

} // namespace

// STANDIN: the preprocessor library is not built yet: the text is copied through, with the
// files of `include lines in their place and recorded in the dependency file, and position
// markers around them when asked for; no macro or conditional is handled.
int16_t VPREP_PreProcess(const char *inDependencyFile, const char *inInput, const char *inOutput,
                         int16_t inLineMarkers, int16_t) {
    if (inInput == nullptr || inOutput == nullptr) {
        KORVA_Error("unable to start pre-processing (internal error - bad API arguments)\n");
        return 0;
    }
    FILE *output = fopen(inOutput, "wb");
    if (output == nullptr) {
        KORVA_Error("unable to open output file '%s'\n", inOutput);
        return 0;
    }
    std::vector<std::string> stack;
    bool done = copySource(inDependencyFile, inInput, output, inLineMarkers == 1, stack);
    return fclose(output) == 0 && done;
}
