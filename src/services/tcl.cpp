// The service library's own Tcl interpreter: variables, expansion of templates and paths (the
// shared variable scanner; no command is ever run) and one wildcard expression.
#include <tcl.h>

#include <cstring>
#include <string>

#include "services/tclexpand.h"
#include "korva/services.h"

// Keeps one Tcl interpreter and one compiled wildcard for the whole library, and uses them to hold
// global variables, expand text and match names. SERVICE_CreateTclInterpreter has to come first:
// without an interpreter expansion returns null, and compiling or matching returns 0. Each
// compiled wildcard replaces the one before, and matching uses the latest. Expanded text lives in
// the interpreter's result, so a caller copies it before using the interpreter again.
extern char **environ;

namespace {

Tcl_Interp *sServiceInterp = nullptr;
// Owns one reference, given up when another pattern is compiled or the interpreter is destroyed.
Tcl_Obj *sServiceWildcard = nullptr; // the last compiled expression, as its pattern object

std::string serviceEnvironmentName(const char *inEntry) {
    const char *equal = strchr(inEntry, '=');
    return equal != nullptr ? std::string(inEntry, equal) : std::string(inEntry);
}

// Returns null silently when the interpreter or the text is missing; a failed expansion is also
// reported, with the reason the scanner left in the interpreter's result.
const char *serviceExpand(const ExecuteProcessCallbacks *inCallbacks, const char *inText,
                          bool inBackslashes, bool inTilde) {
    if (sServiceInterp == nullptr || inText == nullptr)
        return nullptr;
    const char *expanded = tcl_ExpandVariables(sServiceInterp, inText, inBackslashes, inTilde);
    if (expanded == nullptr && inCallbacks != nullptr && inCallbacks->error != nullptr)
        inCallbacks->error("error during evaluation of '%s' (error %d)\n%s\n", inText,
                           Tcl_GetErrno(), Tcl_GetStringResult(sServiceInterp));
    return expanded;
}

} // namespace

int16_t SERVICE_CreateTclInterpreter(const ExecuteProcessCallbacks *inCallbacks) {
    // A repeated call keeps the existing interpreter and its variables.
    if (sServiceInterp != nullptr)
        return 1;
    // Tcl needs this call before the first interpreter is created, since it also initialises the
    // library.
    Tcl_FindExecutable(nullptr);
    sServiceInterp = Tcl_CreateInterp();
    if (sServiceInterp == nullptr) {
        if (inCallbacks != nullptr && inCallbacks->error != nullptr)
            inCallbacks->error("unable to create Tcl interpreter (internal error)\n");
        return 0;
    }
    return 1;
}

void SERVICE_DestroyTclInterpreter() {
    // Clearing both pointers makes a second call harmless and lets SERVICE_CreateTclInterpreter
    // start afresh.
    if (sServiceWildcard != nullptr) {
        Tcl_DecrRefCount(sServiceWildcard);
        sServiceWildcard = nullptr;
    }
    if (sServiceInterp != nullptr) {
        Tcl_DeleteInterp(sServiceInterp);
        sServiceInterp = nullptr;
    }
}

int16_t SERVICE_SetTclVariable(const ExecuteProcessCallbacks *inCallbacks, const char *inName,
                               const char *inValue) {
    if (sServiceInterp == nullptr)
        return 0;
    // Variables are set in the global scope because the scanner reads only there.
    if (inName == nullptr || inValue == nullptr ||
        Tcl_SetVar2(sServiceInterp, inName, nullptr, inValue, TCL_GLOBAL_ONLY) == nullptr) {
        if (inCallbacks != nullptr && inCallbacks->error != nullptr)
            inCallbacks->error("unable to set Tcl variable %s to %s (internal error)\n",
                               inName != nullptr ? inName : "", inValue != nullptr ? inValue : "");
        return 0;
    }
    return 1;
}

int16_t SERVICE_UnsetTclVariable(const ExecuteProcessCallbacks *inCallbacks, const char *inName) {
    if (sServiceInterp == nullptr)
        return 0;
    // Tcl treats unsetting a variable that does not exist as an error, so that is reported and
    // returns 0 too.
    if (inName == nullptr ||
        Tcl_UnsetVar2(sServiceInterp, inName, nullptr, TCL_GLOBAL_ONLY) != TCL_OK) {
        if (inCallbacks != nullptr && inCallbacks->error != nullptr)
            inCallbacks->error("unable to unset Tcl variable %s (internal error)\n",
                               inName != nullptr ? inName : "");
        return 0;
    }
    return 1;
}

int16_t SERVICE_SetTclEnv(const ExecuteProcessCallbacks *inCallbacks) {
    for (char **entry = environ; *entry != nullptr; entry++) {
        const char *equal = strchr(*entry, '=');
        if (equal == nullptr)
            continue;
        // The first failure ends the loop, and variables set before it stay set.
        if (!SERVICE_SetTclVariable(inCallbacks, serviceEnvironmentName(*entry).c_str(), equal + 1))
            return 0;
    }
    return 1;
}

// Walks the environment as it is now, so its names must be those SERVICE_SetTclEnv has set: a name
// added since then has no variable and ends the loop with 0.
int16_t SERVICE_UnsetTclEnv(const ExecuteProcessCallbacks *inCallbacks) {
    for (char **entry = environ; *entry != nullptr; entry++) {
        if (!SERVICE_UnsetTclVariable(inCallbacks, serviceEnvironmentName(*entry).c_str()))
            return 0;
    }
    return 1;
}

const char *SERVICE_TclExpand(const ExecuteProcessCallbacks *inCallbacks, const char *inText) {
    return serviceExpand(inCallbacks, inText, true, false);
}

const char *SERVICE_TclExpandPath(const ExecuteProcessCallbacks *inCallbacks, const char *inPath) {
    // Backslashes stay path separators: they are never substitution sequences in a path.
    return serviceExpand(inCallbacks, inPath, false, true);
}

int16_t SERVICE_TclRegExpCompile(const char *inPattern, int16_t inWholeText,
                                 int16_t inCaseSensitive) {
    if (sServiceInterp == nullptr || inPattern == nullptr)
        return 0;
    // With whole text on and case ignored, "*.c" becomes "(?i)^.*\.c$".
    std::string expression = tcl_WildcardExpression(inPattern, inWholeText, inCaseSensitive);
    Tcl_Obj *pattern = Tcl_NewStringObj(expression.c_str(), -1);
    // A new object starts without references; this one keeps it alive through compilation and
    // later becomes the one sServiceWildcard owns.
    Tcl_IncrRefCount(pattern);
    if (sServiceWildcard != nullptr)
        Tcl_DecrRefCount(sServiceWildcard);
    // The old pattern is gone before the new one is tried, so after a failed compilation matching
    // returns 0 rather than using the earlier expression.
    sServiceWildcard = nullptr;
    if (Tcl_GetRegExpFromObj(sServiceInterp, pattern, TCL_REG_ADVANCED) == nullptr) {
        Tcl_DecrRefCount(pattern);
        return 0;
    }
    sServiceWildcard = pattern;
    return 1;
}

int16_t SERVICE_TclRegExpMatch(const char *inText) {
    if (sServiceInterp == nullptr || sServiceWildcard == nullptr || inText == nullptr)
        return 0;
    // Tcl keeps the compiled form with the pattern object, so asking again for each match is
    // cheap.
    Tcl_RegExp expression =
        Tcl_GetRegExpFromObj(sServiceInterp, sServiceWildcard, TCL_REG_ADVANCED);
    if (expression == nullptr)
        return -1;
    Tcl_Obj *text = Tcl_NewStringObj(inText, -1);
    Tcl_IncrRefCount(text);
    // Tcl answers 1 for a match, 0 for none and -1 for an error, so callers must compare with 1
    // and not merely test for non-zero.
    int matched = Tcl_RegExpExecObj(sServiceInterp, expression, text, 0, 0, 0);
    Tcl_DecrRefCount(text);
    return static_cast<int16_t>(matched);
}
