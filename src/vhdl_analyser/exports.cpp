// The library's exports: each runs one command line of the session, with the message gates
// set for what the caller wants to see.
#include "korva/tavik.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/directories.h"
#include "platform/environment.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/session/session.h"

namespace {

// Turns plain C calls into command lines for the session, passing the result back as 1 or 0. A
// call builds its words, with library paths joined by exports_Path, and exports_Run sets the
// message gates and hands the words to session_Run. The language kind is the state kept here
// between calls: TAVIK_Initialize sets it to "87", TAVIK_SetLanguageKind replaces it, and the
// commands that take "-k" read it. Initialize therefore has to come before SetLanguageKind, or the
// caller's choice is overwritten.
char sExportsKind[20] = "";

// The slash is added whatever the parts are: "/home/u" and "work" give "/home/u/work", while a
// null directory with "work" gives "/work".
std::string exports_Path(const char *inDirectory, const char *inLibrary) {
    return std::string(inDirectory != nullptr ? inDirectory : "") + "/" +
           (inLibrary != nullptr ? inLibrary : "");
}

// Runs the words after the program name; no exception leaves the library.
int16_t exports_Run(bool inNotes, bool inWarnings, bool inErrors,
                    const std::vector<std::string> &inWords) {
    // The gates are global and stay as set after the run, so every run sets all three again.
    gMessages.mNoteGate = inNotes;
    gMessages.mWarningGate = inWarnings;
    gMessages.mErrorGate = inErrors;
    try {
        // The pointers refer into inWords, which must outlive the session_Run call. No null
        // pointer ends the array, so the count is its only bound.
        std::vector<const char *> words = {"tavik"};
        for (const std::string &word : inWords)
            words.push_back(word.c_str());
        return session_Run(static_cast<int>(words.size()), words.data()) != 0 ? 1 : 0;
    } catch (const std::bad_alloc &) {
        msg_PrintSeverity(SEVERITY_FAILURE, "Permanent memory allocation failure");
    } catch (...) {
        msg_PrintSeverity(SEVERITY_FAILURE, "Internal failure of the VHDL analyser");
    }
    // Reached only after an exception, so a caller sees the same 0 as for a command that failed.
    return 0;
}

const char *exports_Text(const char *inText) {
    return inText != nullptr ? inText : "";
}

} // namespace

double TAVIK_GetVersion(void) {
    return 5.5;
}

const char *TAVIK_GetVersionString(void) {
    // The text is static so that the returned pointer stays valid after the call. The caller must
    // not free it, and a further call writes to the same buffer.
    static char text[64];
    snprintf(text, sizeof text, "TAVIK (release %d.%d.%d%s of %s)", 5, 5, 0, "", kSessionBuildDate);
    return text;
}

int16_t TAVIK_PutEnv(const char *inAssignment) {
    return platform_SetEnvironmentAssignment(inAssignment) ? 1 : 0;
}

int16_t TAVIK_Initialize(void) {
    strcpy(sExportsKind, "87");
    return exports_Run(false, true, true, {"version"});
}

int16_t TAVIK_SetLanguageKind(const char *inKind) {
    if (inKind == nullptr)
        return 0;
    // "87" and "93" have no letters, so only the longer kinds need a comparison that ignores case.
    // An unknown kind returns 0 and leaves the previous one in force.
    bool known = strcmp(inKind, "87") == 0 || strcmp(inKind, "93") == 0 ||
                 strcasecmp(inKind, "87e") == 0 || strcasecmp(inKind, "93e") == 0 ||
                 strcasecmp(inKind, "ams") == 0;
    if (!known)
        return 0;
    // The caller's spelling is kept, so "AMS" is stored and later passed on in capitals.
    snprintf(sExportsKind, sizeof sExportsKind, "%s", inKind);
    return 1;
}

int16_t TAVIK_CreateStdIeee(const char *inDirectory) {
    std::string current;
    // The current directory is fetched first. If that fails, the change is not attempted, since
    // there would be no way back.
    if (!platform_GetWorkingDir(current) || !platform_SetWorkingDir(exports_Text(inDirectory)))
        return 0;
    // The library is named just "std", so it is the working directory set above that decides where
    // it is created.
    int16_t result =
        exports_Run(false, true, true, {"createstd", "-w", "std", "-k", sExportsKind, "-f"});
    // The working directory belongs to the whole process, so it is put back whether the command
    // succeeded or not.
    platform_SetWorkingDir(current);
    return result;
}

int16_t TAVIK_SetLibrary(const char *inDirectory, const char *inLibrary) {
    // With all three gates closed, the return value is what tells the caller that the library
    // could not be set.
    return exports_Run(false, false, false, {"setlib", exports_Path(inDirectory, inLibrary)});
}

int16_t TAVIK_CreateLibrary(const char *inDirectory, const char *inLibrary) {
    return exports_Run(false, true, true, {"newlib", "-f", exports_Path(inDirectory, inLibrary)});
}

int16_t TAVIK_AddReferenceLibrary(const char *inDirectory, const char *inLibrary,
                                  const char *inLogical, const char *inPhysical) {
    return exports_Run(false, true, true,
                       {"addlib", "-w", exports_Path(inDirectory, inLibrary), "-m",
                        exports_Text(inLogical), exports_Text(inPhysical)});
}

int16_t TAVIK_Compile(const char *inDirectory, const char *inLibrary, const char *inSourceFile) {
    return exports_Run(true, true, true,
                       {"comp", "-w", exports_Path(inDirectory, inLibrary), "-k", sExportsKind,
                        exports_Text(inSourceFile)});
}

int16_t TAVIK_DeleteUnit(const char *inDirectory, const char *inLibrary, const char *inUnit) {
    return exports_Run(
        false, true, true,
        {"delete", "-w", exports_Path(inDirectory, inLibrary), exports_Text(inUnit)});
}

int16_t TAVIK_UpdateUnits(const char *inDirectory, const char *inLibrary) {
    return exports_Run(false, true, true,
                       {"update", "-w", exports_Path(inDirectory, inLibrary), "-k", sExportsKind,
                        "-o", "qelt_update"});
}

int16_t TAVIK_RecompileUnit(const char *inDirectory, const char *inLibrary, const char *inUnit) {
    return exports_Run(false, true, true,
                       {"recomp", exports_Text(inUnit), "-w", exports_Path(inDirectory, inLibrary),
                        "-k", sExportsKind});
}

int16_t TAVIK_ListContents(const char *inDirectory, const char *inLibrary) {
    return exports_Run(true, true, true, {"dir", "-w", exports_Path(inDirectory, inLibrary)});
}

int16_t TAVIK_Finalize(void) {
    return 1;
}
