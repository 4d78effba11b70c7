// The kernel's Tcl interpreter. Expansion of paths and templates is the shared variable scanner:
// text from netlists, libraries and ini files must never run a Tcl command.
#include "kernel/shell/tcl.h"
#include "services/tclexpand.h"

#include <tcl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "korva/messages.h"
#include "korva/shell.h"
#include "platform/environment.h"
#include "platform/paths.h"

// Keeps a single Tcl interpreter for the process and wraps it in plain functions for variables,
// text expansion, script files and wildcard matching. tcl_CreateInterpreter must come first; until
// then the functions that need the interpreter return 0 or null, or do nothing. tcl_InitLibrary
// only marks the script library as due, and tcl_EvalFile has tcl_EnsureLibrary set it up before
// the first script. One compiled wildcard is held at a time: tcl_CompileWildcard replaces it and
// tcl_MatchWildcard tests texts against it.
extern char **environ;

namespace {

// Limits the translated expression, not the pattern the caller passes: 1023 bytes are accepted,
// 1024 are refused.
constexpr size_t kWildcardSize = 1024;

Tcl_Interp *sInterp = nullptr;
Tcl_Obj *sWildcard = nullptr; // the last compiled expression, as its pattern object
// The library (init.tcl and what it sets up) is for scripts: it is set up before the first one
// runs, which a batch run usually never does.
bool sLibraryPending = false;

// Hands inCode back so that a command can set its result and return in one statement. The length
// -1 makes Tcl read up to the terminating null.
int setResultText(Tcl_Interp *ioInterp, const char *inText, int inCode) {
    Tcl_SetObjResult(ioInterp, Tcl_NewStringObj(inText, -1));
    return inCode;
}

int runMenuCommandCmd(ClientData, Tcl_Interp *ioInterp, int inCount, Tcl_Obj *const inArgs[]) {
    // The count includes the command's own name, so 2 means one argument.
    if (inCount != 2)
        return setResultText(
            ioInterp, "KORVA_RunMenuCommand: wrong # of arguments, expected <string>", TCL_ERROR);
    KORVA_RunMenuCommand(Tcl_GetString(inArgs[1]));
    return setResultText(ioInterp, "KORVA_RunMenuCommand: Ok", TCL_OK);
}

// Arguments are checked from left to right and nothing is shown until all have passed. For example
// "KORVA_ShowNet out show ac" gives add 0 and kind 4.
int showNetCmd(ClientData, Tcl_Interp *ioInterp, int inCount, Tcl_Obj *const inArgs[]) {
    if (inCount < 2 || inCount > 4)
        return setResultText(
            ioInterp,
            "KORVA_ShowNet: wrong # of arguments, expected <name> [<add|show> [<analysis>]]",
            TCL_ERROR);
    int16_t add = 1;
    if (inCount > 2) {
        const char *mode = Tcl_GetString(inArgs[2]);
        if (strcasecmp(mode, "show") == 0)
            add = 0;
        else if (strcasecmp(mode, "add") != 0)
            return setResultText(ioInterp, "KORVA_ShowNet: invalid argument, expected add or show",
                                 TCL_ERROR);
    }
    // 5 is the place of "tran" in kWords counted from 1, so leaving the analysis out means the
    // same as naming tran.
    int16_t kind = 5;
    if (inCount > 3) {
        static const char *const kWords[] = {"op", "powerup", "dc", "ac", "tran", "noise"};
        const char *word = Tcl_GetString(inArgs[3]);
        // Matches are stored as index + 1, which leaves 0 free to mean that no word matched.
        kind = 0;
        for (int16_t i = 0; i < 6; i++)
            if (strcasecmp(word, kWords[i]) == 0)
                kind = static_cast<int16_t>(i + 1);
        if (kind == 0)
            return setResultText(
                ioInterp,
                "KORVA_ShowNet: invalid argument, expected op, powerup, dc, ac, tran or noise",
                TCL_ERROR);
    }
    KORVA_ShowNet(Tcl_GetString(inArgs[1]), kind, add);
    return setResultText(ioInterp, "KORVA_ShowNet: Ok", TCL_OK);
}

int promptBarCmd(ClientData, Tcl_Interp *ioInterp, int inCount, Tcl_Obj *const inArgs[]) {
    if (inCount != 2)
        return setResultText(ioInterp,
                             "KORVA_SetMessageInPromptBar: wrong # of arguments, expected <string>",
                             TCL_ERROR);
    // The text goes in as an argument, not as the format, so a percent sign in it is not read as a
    // conversion.
    KORVA_SetMessageInPromptBar("%s", Tcl_GetString(inArgs[1]));
    return setResultText(ioInterp, "KORVA_SetMessageInPromptBar: Ok", TCL_OK);
}

// Null comes back for a missing interpreter, a null text or a failed expansion; only the failure
// is reported, with the message left in the interpreter's result.
const char *tclExpand(const char *inText, bool inBackslashes, bool inTilde) {
    if (sInterp == nullptr || inText == nullptr)
        return nullptr;
    const char *expanded = tcl_ExpandVariables(sInterp, inText, inBackslashes, inTilde);
    if (expanded == nullptr)
        KORVA_Error("error during evaluation of '%s' (error %d)\n%s\n", inText, Tcl_GetErrno(),
                    Tcl_GetStringResult(sInterp));
    return expanded;
}

} // namespace

// Calling it again keeps the existing interpreter, with its variables and commands, and returns 1.
int16_t tcl_CreateInterpreter() {
    if (sInterp != nullptr)
        return 1;
    // Tcl 8.6 sets up its encodings here; no interpreter may be created before.
    Tcl_FindExecutable(nullptr);
    Tcl_SetServiceMode(TCL_SERVICE_ALL);
    sInterp = Tcl_CreateInterp();
    if (sInterp == nullptr) {
        KORVA_Error("unable to create Tcl interpreter (internal error)\n");
        return 0;
    }
    Tcl_CreateObjCommand(sInterp, "KORVA_RunMenuCommand", runMenuCommandCmd, nullptr, nullptr);
    Tcl_CreateObjCommand(sInterp, "KORVA_ShowNet", showNetCmd, nullptr, nullptr);
    Tcl_CreateObjCommand(sInterp, "KORVA_SetMessageInPromptBar", promptBarCmd, nullptr, nullptr);
    return 1;
}

void tcl_DeleteInterpreter() {
    // The pattern object is held by our own reference, not by the interpreter, so deleting the
    // interpreter would not release it.
    if (sWildcard != nullptr) {
        Tcl_DecrRefCount(sWildcard);
        sWildcard = nullptr;
    }
    if (sInterp != nullptr) {
        Tcl_DeleteInterp(sInterp);
        sInterp = nullptr;
    }
    // Without this, an interpreter created later would inherit set-up requested for the old one.
    sLibraryPending = false;
}

// Needs the interpreter to exist already. A 1 means only that set-up is now due; whether the
// library can be loaded shows in tcl_EnsureLibrary.
int16_t tcl_InitLibrary(const char *inProgramPath) {
    if (sInterp == nullptr)
        return 0;
    Tcl_FindExecutable(inProgramPath);
    sLibraryPending = true;
    return 1;
}

int16_t tcl_EnsureLibrary() {
    if (sInterp == nullptr)
        return 0;
    if (!sLibraryPending)
        return 1;
    // Cleared before the attempt, so set-up is tried once per tcl_InitLibrary; later calls return
    // 1 without trying again.
    sLibraryPending = false;
    // Tcl_Init finds the library and sources its init.tcl; where it cannot, the library
    // directory Tcl knows is tried by hand.
    if (Tcl_Init(sInterp) == TCL_OK)
        return 1;
    if (Tcl_Eval(sInterp, "info library") != TCL_OK)
        return 0;
    std::string script = std::string(Tcl_GetStringResult(sInterp)) + "/init.tcl";
    // The command is passed as ready-made words, which Tcl does not parse again, so spaces,
    // brackets or dollar signs in the library path stay literal.
    Tcl_Obj *words[2] = {Tcl_NewStringObj("source", -1), Tcl_NewStringObj(script.c_str(), -1)};
    // New objects start with a count of zero; holding a reference keeps them alive during the
    // evaluation and lets the loop below free them.
    for (Tcl_Obj *word : words)
        Tcl_IncrRefCount(word);
    int code = Tcl_EvalObjv(sInterp, 2, words, TCL_EVAL_GLOBAL);
    for (Tcl_Obj *word : words)
        Tcl_DecrRefCount(word);
    return code == TCL_OK;
}

// Each entry becomes a global Tcl variable, replacing one of the same name. The first failure ends
// the import, and variables set before it stay.
int16_t tcl_ImportEnvironment() {
    if (sInterp == nullptr)
        return 0;
    for (char **entry = environ; *entry != nullptr; entry++) {
        // Splitting at the first equals sign keeps later ones in the value: "A=b=c" sets A to
        // "b=c".
        const char *equal = strchr(*entry, '=');
        if (equal == nullptr)
            continue;
        std::string name(*entry, static_cast<size_t>(equal - *entry));
        if (!tcl_SetVariable(name.c_str(), equal + 1))
            return 0;
        // Tcl variable names are case-sensitive, so scripts that write $Path need a second
        // variable.
        if (name == "PATH" && !tcl_SetVariable("Path", equal + 1))
            return 0;
    }
    return 1;
}

int16_t tcl_EvalFile(const char *inPath) {
    if (sInterp == nullptr)
        return 0;
    // The outcome is not checked, so the file is evaluated even if library set-up failed.
    tcl_EnsureLibrary();
    if (Tcl_EvalFile(sInterp, inPath) != TCL_OK) {
        KORVA_TypedWarning(WARNING_MISC, "unable to load Tcl file %s (%s)\n", inPath,
                           Tcl_GetStringResult(sInterp));
        return 0;
    }
    return 1;
}

void tcl_DrainEvents() {
    if (sInterp == nullptr)
        return;
    // TCL_DONT_WAIT makes the call return 0 once nothing is ready, which ends the loop. A handler
    // that keeps making new events ready keeps it running.
    while (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT) != 0) {
    }
}

int16_t tcl_SetVariable(const char *inName, const char *inValue) {
    if (sInterp == nullptr)
        return 0;
    // The global flag makes this work the same when called from inside a Tcl procedure. With no
    // separate element name, a name such as "a(b)" sets element b of array a.
    if (Tcl_SetVar2(sInterp, inName, nullptr, inValue, TCL_GLOBAL_ONLY) == nullptr) {
        KORVA_Error("unable to set Tcl variable %s to %s (internal error)\n", inName, inValue);
        return 0;
    }
    return 1;
}

int16_t tcl_UnsetVariable(const char *inName) {
    if (sInterp == nullptr)
        return 0;
    // Tcl treats unsetting a variable that does not exist as an error, so that case is reported
    // and returns 0 too.
    if (Tcl_UnsetVar2(sInterp, inName, nullptr, TCL_GLOBAL_ONLY) != TCL_OK) {
        KORVA_Error("unable to unset Tcl variable %s (internal error)\n", inName);
        return 0;
    }
    return 1;
}

// The held pattern is replaced only after the new one has compiled; after a 0, tcl_MatchWildcard
// still uses the previous one.
int16_t tcl_CompileWildcard(const char *inPattern, int16_t inAnchored, int16_t inCaseSensitive) {
    if (sInterp == nullptr || inPattern == nullptr)
        return 0;
    std::string expression = tcl_WildcardExpression(inPattern, inAnchored, inCaseSensitive);
    // The expression text keeps the size it has always had.
    if (expression.size() >= kWildcardSize)
        return 0;
    Tcl_Obj *pattern = Tcl_NewStringObj(expression.c_str(), -1);
    Tcl_IncrRefCount(pattern);
    // Tcl caches the compiled form inside the pattern object, which is why the object is kept and
    // not just its text.
    if (Tcl_GetRegExpFromObj(sInterp, pattern, TCL_REG_ADVANCED) == nullptr) {
        Tcl_DecrRefCount(pattern);
        return 0;
    }
    if (sWildcard != nullptr)
        Tcl_DecrRefCount(sWildcard);
    sWildcard = pattern;
    return 1;
}

// Returns 1 for a match, 0 for none and -1 when Tcl reports an error. 0 also covers a null text
// and no compiled pattern.
int16_t tcl_MatchWildcard(const char *inText) {
    if (sInterp == nullptr || sWildcard == nullptr || inText == nullptr)
        return 0;
    // The same flags as in tcl_CompileWildcard let Tcl reuse the cached form; different flags
    // would force a new compilation.
    Tcl_RegExp expression = Tcl_GetRegExpFromObj(sInterp, sWildcard, TCL_REG_ADVANCED);
    if (expression == nullptr)
        return -1;
    Tcl_Obj *text = Tcl_NewStringObj(inText, -1);
    Tcl_IncrRefCount(text);
    // The zeros start the search at the first character, ask for no match positions and set no
    // execution flags.
    int matched = Tcl_RegExpExecObj(sInterp, expression, text, 0, 0, 0);
    Tcl_DecrRefCount(text);
    return static_cast<int16_t>(matched);
}

void env_ReportVariables() {
    for (const std::string &line : platform_EnvironmentListing())
        KORVA_Message("%s", line.c_str());
}

// Asks the Tcl library itself, so it works without an interpreter. A beta numbered 8, 6, 2 prints
// as 8.6.2b; a final release has no letter.
void tcl_ReportVersion() {
    int major = 0;
    int minor = 0;
    int patch = 0;
    int type = TCL_FINAL_RELEASE;
    Tcl_GetVersion(&major, &minor, &patch, &type);
    const char *letter = type == TCL_ALPHA_RELEASE ? "a" : type == TCL_BETA_RELEASE ? "b" : "";
    KORVA_Message("    Tcl (release %d.%d.%d%s)\n", major, minor, patch, letter);
}

const char *KORVA_TclExpand(const char *inString) {
    return tclExpand(inString, true, false);
}

const char *KORVA_TclExpandPath(const char *inPath) {
    return tclExpand(inPath, false, true);
}
