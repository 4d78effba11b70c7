// The library's fifteen exports. All but the version functions and VHDL_PutEnv work on the one
// generator object of the loaded circuit; without it they fail quietly. No exception leaves the
// library.
#include <cstring>
#include <new>
#include <strings.h>

#include "korva/files.h"
#include "korva/messages.h"
#include "korva/results.h"
#include "korva/settings.h"
#include "korva/shell.h"
#include "korva/tavik.h"
#include "korva/vhdlgen.h"
#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "platform/environment.h"
#include "platform/paths.h"

// Owned by this file's functions: VHDL_InitializeCompiler creates the object, and VHDL_Finalize or
// a second initialization deletes it. It is null at other times, and the exports rely on that to
// recognise a missing circuit.
VHDL_Compiler *gVhdlCompiler = nullptr;

namespace {

// Runs an operation of the object: 0 without an object, and 0 after the message of a failure
// that would otherwise leave the library as an exception.
template <typename F> int16_t exports_Run(F inOperation) {
    // Tested before the operation runs, so the operations passed in can use gVhdlCompiler without
    // a test of their own.
    if (gVhdlCompiler == nullptr)
        return 0;
    // Lack of memory is reported here. A VHDL_Exception ends without further text, because its
    // message belongs to the place that throws it.
    try {
        return inOperation() ? 1 : 0;
    } catch (const std::bad_alloc &) {
        KORVA_Error("out of memory (internal error in %s:%d)\n", VHDL_HERE);
    } catch (const VHDL_Exception &) {
    }
    return 0;
}

// The value of a word that is its key followed by at least one character; null otherwise.
const char *exports_Value(const char *inWord, const char *inKey) {
    // For the word "LIBRARY=WORK" and the key "LIBRARY=" the length is 8 and the result points at
    // "WORK". The bare word "LIBRARY=" is not longer than its key and gives null. The result
    // points into inWord and lives no longer than it does.
    size_t length = strlen(inKey);
    return strlen(inWord) > length && strncasecmp(inWord, inKey, length) == 0 ? inWord + length
                                                                              : nullptr;
}

// "incorrect VHDL <what>" with the line, then the directive's syntax.
bool exports_SyntaxError(const char *inWhat, const char *inSyntax, const char *inLine) {
    // Returns false in each case, so a directive can report and leave in one return statement. The
    // line must not be null, which VHDL_UseOption sees to.
    KORVA_Error("incorrect VHDL %s\n%s\n", inWhat, inLine);
    KORVA_Message("%s", inSyntax);
    return false;
}

// Library names become directories and file names: anything but a basic identifier fails the
// directive.
bool exports_IsLibraryName(const char *inName, const char *inLine) {
    // Callers check names before they change anything, so a refused directive leaves no trace in
    // the generator.
    if (vhdl_IsBasicIdentifier(inName))
        return true;
    KORVA_Error("incorrect VHDL library name '%s' (a basic identifier is expected)\n%s\n", inName,
                inLine);
    return false;
}

// Expects exactly three words, as in .VHDL SET KIND=93. The kind has to reach both the generator
// and the analyser, since the two work on the same sources.
bool exports_SetKind(const char *inLine, const T_VhdlWord *inWords, int32_t inCount) {
    const char *kind = inCount == 3 ? exports_Value(inWords[2], "KIND=") : nullptr;
    if (kind == nullptr)
        return exports_SyntaxError("option", "syntax is: .VHDL SET KIND=<87|93|AMS>\n", inLine);
    // The columns are the accepted spelling, the name the analyser knows and the generator's code.
    // "87" and "87e" are two spellings of one kind, and the comparison ignores case, so "AMS"
    // finds "ams".
    static const struct {
        const char *mValue;
        const char *mAnalyserKind;
        int mKind;
    } kKinds[] = {{"87", "87e", VHDL_KIND_87},
                  {"87e", "87e", VHDL_KIND_87},
                  {"93", "93e", VHDL_KIND_93},
                  {"93e", "93e", VHDL_KIND_93},
                  {"ams", "ams", VHDL_KIND_AMS}};
    for (const auto &known : kKinds)
        if (strcasecmp(kind, known.mValue) == 0) {
            gVhdlCompiler->mVhdlKind = known.mKind;
            return TAVIK_SetLanguageKind(known.mAnalyserKind) != 0;
        }
    // Only a warning, yet the directive still returns false. The kind set earlier stays in force.
    KORVA_Warning("incorrect VHDL kind specification ignored (default is 87)\n%s\n", inLine);
    return false;
}

// The keys are positional: LIBRARY= has to be the third word and REFLIB= the fourth, so swapping
// them is a syntax error.
bool exports_AddReference(const char *inLine, const T_VhdlWord *inWords, int32_t inCount) {
    // The count is tested before the words are indexed, so a short directive never reads past the
    // end of the array.
    const char *library = inCount == 4 ? exports_Value(inWords[2], "LIBRARY=") : nullptr;
    const char *reference = inCount == 4 ? exports_Value(inWords[3], "REFLIB=") : nullptr;
    if (library == nullptr || reference == nullptr)
        return exports_SyntaxError(
            "source compilation specification",
            "syntax is: .VHDL ADD LIBRARY=<library name> REFLIB=<library name>\n", inLine);
    // The second name is looked at only if the first passes, so a directive with two bad names
    // gets one message.
    if (!exports_IsLibraryName(library, inLine) || !exports_IsLibraryName(reference, inLine))
        return false;
    return gVhdlCompiler->AddReferenceLibrary(library, reference,
                                              gVhdlCompiler->mOutputDirectory.c_str()) != nullptr;
}

// Words of a directive arrive upper-cased: a source that does not exist as written is the file
// of its directory whose name matches without regard to case.
std::string exports_SourcePath(const char *inSource) {
    // The matched name is used only if it differs from the expanded path. When the file exists as
    // written, or nothing matches, the result is the source as given, without expansion.
    const char *expanded = KORVA_TclExpandPath(inSource);
    std::string found;
    if (expanded != nullptr && platform_FindFileIgnoringCase(expanded, found) && found != expanded)
        return found;
    return inSource;
}

// Checks the words first, then resolves the source, puts it in the archive, notes it in the
// dependency file and last hands it to the generator. The archive and dependency entries are
// therefore made even when AddSourceFile then fails.
bool exports_Compile(const char *inDependencyFile, const char *inSection, const char *inLine,
                     const T_VhdlWord *inWords, int32_t inCount) {
    bool counted = inCount == 4 || inCount == 5;
    const char *library = counted ? exports_Value(inWords[2], "LIBRARY=") : nullptr;
    const char *source = counted ? exports_Value(inWords[3], "SOURCE=") : nullptr;
    // Four words mean the protection "NONE". A fifth word must start with PROTECT=, otherwise the
    // null is caught below as a syntax error.
    const char *protection = inCount == 5 ? exports_Value(inWords[4], "PROTECT=") : "NONE";
    if (library == nullptr || source == nullptr || protection == nullptr)
        return exports_SyntaxError(
            "source compilation specification",
            "syntax is: .VHDL COMPILE LIBRARY=<library name> SOURCE=<source name>\n", inLine);
    if (!exports_IsLibraryName(library, inLine))
        return false;
    std::string path = exports_SourcePath(source);
    KORVA_ArchiveAddFile(path.c_str(), "VHDL-AMS source file");
    char full[1025];
    // The source is the key of the entry, by its full path where one can be had and by the
    // resolved path otherwise. The value "yes" carries no further information.
    KORVA_WritePrivateProfileString(
        inSection,
        KORVA_GetFullPathName(path.c_str(), 1024, full, nullptr) > 0 ? full : path.c_str(), "yes",
        inDependencyFile);
    return gVhdlCompiler->AddSourceFile(library, path.c_str(), protection) != nullptr;
}

// The options build on each other: LIBRARY= is accepted only as the fifth word, after UNIT=.
// ENTITY=TOP alone passes null for both unit and library, which AddElaboration turns into an empty
// unit and WORK.
bool exports_Elaborate(const char *inLine, const T_VhdlWord *inWords, int32_t inCount) {
    bool counted = inCount >= 3 && inCount <= 5;
    const char *entity = counted ? exports_Value(inWords[2], "ENTITY=") : nullptr;
    const char *unit = inCount >= 4 ? exports_Value(inWords[3], "UNIT=") : nullptr;
    const char *library = inCount == 5 ? exports_Value(inWords[4], "LIBRARY=") : nullptr;
    // Tells a missing option from a malformed one. A null unit is fine with three words but an
    // error with four. Counts outside 3 to 5 leave the entity null and end here too.
    if (entity == nullptr || (inCount >= 4 && unit == nullptr) ||
        (inCount == 5 && library == nullptr))
        return exports_SyntaxError(
            "elaboration specification",
            "syntax is: .VHDL ELABORATE ENTITY=<entity> [UNIT=<architecture> "
            "[LIBRARY=<library>]]\n",
            inLine);
    return gVhdlCompiler->AddElaboration(library, entity, unit);
}

} // namespace

// VHDL_InitializeCompiler compares this number with the analyser's for equality, which works
// because 5.5 is exact in binary. It has to agree with the digits in VHDL_GetVersionString.
double VHDL_GetVersion(void) {
    return 5.5;
}

// The text lives in one static buffer that each call fills again, so the caller must not free it.
// With the eleven characters of the compilation date it is 35 characters long and fits in the 64.
const char *VHDL_GetVersionString(void) {
    static char text[64];
    snprintf(text, sizeof text, "VHDL (release %d.%d.%d%s of %s)", 5, 5, 0, "", __DATE__);
    return text;
}

// Needs no generator object and so can be called before VHDL_InitializeCompiler.
int16_t VHDL_PutEnv(const char *inAssignment) {
    return platform_SetEnvironmentAssignment(inAssignment) ? 1 : 0;
}

// Has to succeed before the exports that work on the generator. The analyser is checked first, so
// a failure there leaves an existing object in place, while a failure after the previous object is
// destroyed leaves none.
int16_t VHDL_InitializeCompiler(const char *inCircuit, const char *inOutputDirectory) {
    if (!TAVIK_Initialize()) {
        KORVA_Error("unable to initialize VHDL compiler DLL needed by VHDL DLL\n");
        return 0;
    }
    if (TAVIK_GetVersion() != VHDL_GetVersion()) {
        KORVA_Error("VHDL compiler DLL and VHDL DLL must have same version numbers\n");
        KORVA_Message("    %s\n", VHDL_GetVersionString());
        KORVA_Message("    %s\n", TAVIK_GetVersionString());
        return 0;
    }
    if (gVhdlCompiler != nullptr) {
        KORVA_Warning("destroying previous VHDL compiler (internal warning - bad API sequence)\n");
        delete gVhdlCompiler;
        // Cleared at once because the argument check and the construction below can still fail,
        // and the other exports would then use a deleted object.
        gVhdlCompiler = nullptr;
    }
    if (inCircuit == nullptr || inOutputDirectory == nullptr) {
        KORVA_Error("unable to create VHDL compiler (internal error - bad API arguments)\n");
        return 0;
    }
    try {
        // If the constructor throws, the assignment never happens and the pointer stays null.
        gVhdlCompiler = new VHDL_Compiler(inCircuit, inOutputDirectory);
    } catch (const std::bad_alloc &) {
        KORVA_Error("unable to initialize VHDL compiler in directory %s (out of memory)\n",
                    inOutputDirectory);
        return 0;
    }
    return 1;
}

// Handles one directive already split into words: word 0 is .VHDL, word 1 the verb and the rest
// its options. The result is 1 only if the verb is known and its handler succeeds.
int16_t VHDL_UseOption(const char *inDependencyFile, const char *inSection, const char *inLine,
                       const T_VhdlWord *inWords, int32_t inCount) {
    // The line is quoted in each message through %s, which must not receive a null pointer.
    const char *line = inLine != nullptr ? inLine : "";
    if (gVhdlCompiler == nullptr) {
        KORVA_Error("no VHDL work library to set option for (internal error - bad API "
                    "sequence)\n%s\n",
                    line);
        return 0;
    }
    if (inCount < 1 || inWords == nullptr) {
        KORVA_Error("no words for this option (internal error - bad API arguments)\n%s\n", line);
        return 0;
    }
    if (strcasecmp(inWords[0], ".VHDL") != 0) {
        KORVA_Error("expected a VHDL option (internal error)\n%s\n", line);
        return 0;
    }
    // A lone .VHDL gets an empty verb, which matches nothing and ends in the unknown-option
    // warning.
    const char *verb = inCount > 1 ? inWords[1] : "";
    // An unknown verb and a failed handler both give 0, and this flag tells them apart. It is set
    // before the handler runs, so a handler that leaves by an exception does not get the
    // unknown-option warning on top of its own message.
    bool known = false;
    int16_t result = exports_Run([&] {
        known = true;
        if (strcasecmp(verb, "SET") == 0)
            return exports_SetKind(line, inWords, inCount);
        if (strcasecmp(verb, "ADD") == 0)
            return exports_AddReference(line, inWords, inCount);
        if (strcasecmp(verb, "COMPILE") == 0)
            return exports_Compile(inDependencyFile, inSection, line, inWords, inCount);
        if (strcasecmp(verb, "ELABORATE") == 0)
            return exports_Elaborate(line, inWords, inCount);
        known = false;
        return false;
    });
    if (!known)
        KORVA_Warning("unknown VHDL option ignored\n%s\n", line);
    return result;
}

// Nothing here can throw, so it does without exports_Run. It turns true with the first recorded
// request, before anything is elaborated.
int16_t VHDL_HasElaboration(void) {
    return gVhdlCompiler != nullptr && !gVhdlCompiler->mElaborations.empty();
}

int16_t VHDL_HasCompiledLibraries(void) {
    return gVhdlCompiler != nullptr && !gVhdlCompiler->mLibraries.empty();
}

// A null entity fails without a message, while null library and unit are passed on for
// AddElaboration to replace.
int16_t VHDL_AddElaboration(const char *inLibrary, const char *inEntity, const char *inUnit) {
    return exports_Run([&] {
        return inEntity != nullptr && gVhdlCompiler->AddElaboration(inLibrary, inEntity, inUnit);
    });
}

// The rebuild flag is only ever raised here: a zero argument leaves it as it is, so a rebuild
// asked for once also holds for later calls on the same object.
int16_t VHDL_LoadCircuit(const char *inNetlist, const char *inVhdlSource,
                         int16_t inRebuildBuiltIns) {
    return exports_Run([&] {
        if (inRebuildBuiltIns != 0)
            gVhdlCompiler->mRebuildBuiltIns = true;
        return gVhdlCompiler->LoadCircuit(inNetlist, inVhdlSource);
    });
}

// Comes before the initialization, analog elaboration, matrix fill and convergence exports, which
// refuse entries that have no instance.
int16_t VHDL_Elaborate(int32_t inStamp) {
    return exports_Run([&] { return gVhdlCompiler->ElaborateTopLevel(inStamp); });
}

int16_t VHDL_InitializeCircuit(double *ioVt, int32_t inStamp) {
    return exports_Run([&] { return gVhdlCompiler->InitializeTopLevel(ioVt, inStamp); });
}

int16_t VHDL_AmsLink(int32_t *ioRow, int32_t inStamp) {
    return exports_Run([&] { return gVhdlCompiler->AmsLinkTopLevel(ioRow, inStamp); });
}

int16_t VHDL_AmsBim(TRANS_PARAM_BIM *inBim, int32_t *ioRow, int32_t inStamp) {
    return exports_Run([&] { return gVhdlCompiler->AmsBimTopLevel(inBim, ioRow, inStamp); });
}

// A 0 does not have to be an error: it is also the answer of a model that has not converged yet.
int16_t VHDL_AmsConverge(int32_t *ioRow, double *inResidual, uint8_t *ioFlags, int32_t inAnalysis,
                         int32_t inStamp) {
    return exports_Run([&] {
        return gVhdlCompiler->AmsConvergeTopLevel(ioRow, inResidual, ioFlags, inAnalysis, inStamp);
    });
}

// Returns 1 even without an object or after a failed unloading, whose messages are already out.
// The models are finalized before the delete because the object holds their instances and callback
// tables. exports_Run keeps exceptions in, so the delete is reached after a failure too.
int16_t VHDL_Finalize(int32_t inStamp) {
    exports_Run([&] { return gVhdlCompiler->FinalizeTopLevel(inStamp); });
    delete gVhdlCompiler;
    gVhdlCompiler = nullptr;
    return 1;
}
