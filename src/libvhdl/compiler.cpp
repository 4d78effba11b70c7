// The generator object's life: the settings it reads once at creation, what it frees at its end,
// the report notes and the include files recorded for the unit being generated.
#include "libvhdl/compiler.h"

#include <cstdarg>
#include <strings.h>
#include <unistd.h>

#include "korva/messages.h"
#include "korva/settings.h"
#include "korva/shell.h"

// Only the whole word counts: "YES" gives true, while "y", "1" and "true" give false.
bool vhdl_PreferenceIsYes(const char *inKey, const char *inDefault) {
    char value[20] = "";
    KORVA_GetPrivateProfileString("VHDL", inKey, inDefault, value, sizeof value,
                                  KORVA_GetPreferenceFile());
    return strcasecmp(value, "yes") == 0;
}

std::string vhdl_SourceName(const char *inPath) {
    std::string path = inPath;
    for (const char *root : {"/src/", "/tests/"}) {
        // The last match wins, so "/a/src/b/src/c.cpp" becomes "src/c". "/tests/" is tried only
        // when the path has no "/src/".
        size_t found = path.rfind(root);
        if (found != std::string::npos) {
            path.erase(0, found + 1);
            break;
        }
    }
    // The dot counts only within the last path component; in "lib.d/file" it belongs to a
    // directory and nothing is cut.
    size_t dot = path.rfind('.');
    if (dot != std::string::npos && path.find('/', dot) == std::string::npos)
        path.erase(dot);
    return path;
}

// mDependencyFile is built from mOutputDirectory, which must therefore stay declared before it in
// the class.
VHDL_Compiler::VHDL_Compiler(const char *inCircuit, const char *inOutputDirectory)
    : mCircuitName(inCircuit), mOutputDirectory(inOutputDirectory),
      mDependencyFile(mOutputDirectory + "/dependencies.ini") {
    mWarnUnconnectedPorts = vhdl_PreferenceIsYes("warning_unconnected_port", "yes");
    mWarnOpenPorts = vhdl_PreferenceIsYes("warning_opened_port", "no");
    // The call below takes one size for these buffers, so all three must keep the same length.
    char search[10] = "";
    char objects[10] = "";
    char searchExtension[10] = "";
    KORVA_CompileGetOptions(nullptr, nullptr, nullptr, nullptr, search, nullptr, objects, nullptr,
                            searchExtension, sizeof search, nullptr, nullptr);
    mLibrarySearchOption = search;
    mObjectExtension = objects;
    mLibrarySearchExtension = searchExtension;
}

VHDL_Compiler::~VHDL_Compiler() {
    AbandonUnitFiles();
}

void VHDL_Compiler::AbandonUnitFiles() {
    // A unit abandoned half-way leaves no open stream and no fragment behind.
    for (int slot = 0; slot < kVhdlFragments; slot++)
        if (mFragments[slot] != nullptr) {
            fclose(mFragments[slot]);
            // Clearing the slot lets this run again, as from the destructor, without closing a
            // stream twice.
            mFragments[slot] = nullptr;
            unlink(mFragmentPaths[slot].c_str());
        }
    if (mHeaderFile.mFile != nullptr)
        platform_AbandonReplacement(mHeaderFile);
    // Reset so that no later write goes through a pointer left from the abandoned unit.
    mHeaderStream = nullptr;
    mStream = nullptr;
}

void VHDL_Compiler::Print(FILE *inStream, const char *inFormat, ...) {
    va_list arguments;
    va_start(arguments, inFormat);
    vfprintf(inStream, inFormat, arguments);
    va_end(arguments);
}

void VHDL_Compiler::AddReportItem(int16_t inCategory, const char *inText) {
    // A category already present keeps its place and gains the text, even a repeated one; a new
    // category goes to the end.
    for (auto &[category, texts] : mReportNotes)
        if (category == inCategory) {
            texts.emplace_back(inText);
            return;
        }
    mReportNotes.emplace_back(inCategory, std::vector<std::string>{inText});
}

void VHDL_Compiler::RecordInclude(const char *inFileName) {
    char key[32];
    // Keys count up as include0, include1 and so on in the section mBaseName, which must be set
    // before the first call.
    snprintf(key, sizeof key, "include%d", mIncludeCount);
    KORVA_WritePrivateProfileString(mBaseName.c_str(), key, inFileName, mDependencyFile.c_str());
    mIncludeCount++;
}
