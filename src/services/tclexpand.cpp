// Expansion of paths and command templates by a scanner of our own over Tcl's variables: Tcl's
// own substitution would run the commands of "[...]" and those inside an array index.
#include "services/tclexpand.h"

#include <cctype>
#include <cstring>
#include <string>

#include "platform/paths.h"

namespace {

// Length of a plain variable name: letters, digits, underscores and "::" namespace separators.
size_t expandNameLength(const char *inText) {
    size_t length = 0;
    for (;;) {
        if (isalnum(static_cast<unsigned char>(inText[length])) || inText[length] == '_') {
            length++;
        } else if (inText[length] == ':' && inText[length + 1] == ':') {
            while (inText[length] == ':')
                length++;
        } else {
            return length;
        }
    }
}

// Appends the value of the variable reference that starts after the '$' at ioCursor and moves
// the cursor past it. A '$' that starts no name is copied. False with the reason in the
// interpreter's result.
bool expandAppendVariable(Tcl_Interp *ioInterp, const char *&ioCursor, Tcl_DString *ioOut) {
    const char *start = ioCursor + 1;
    std::string name;
    std::string index;
    bool hasIndex = false;
    if (*start == '{') {
        const char *close = strchr(start + 1, '}');
        if (close == nullptr) {
            Tcl_SetObjResult(ioInterp,
                             Tcl_NewStringObj("missing close-brace for variable name", -1));
            return false;
        }
        name.assign(start + 1, close);
        ioCursor = close + 1;
    } else {
        size_t length = expandNameLength(start);
        if (length == 0) {
            Tcl_DStringAppend(ioOut, "$", 1);
            ioCursor = start;
            return true;
        }
        name.assign(start, length);
        ioCursor = start + length;
        if (*ioCursor == '(') {
            // The index is taken as written: nothing inside it is substituted.
            const char *close = strchr(ioCursor + 1, ')');
            if (close == nullptr) {
                Tcl_SetObjResult(ioInterp, Tcl_NewStringObj("missing )", -1));
                return false;
            }
            index.assign(ioCursor + 1, close);
            hasIndex = true;
            ioCursor = close + 1;
        }
    }
    const char *value = Tcl_GetVar2(ioInterp, name.c_str(), hasIndex ? index.c_str() : nullptr,
                                    TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG);
    if (value == nullptr)
        return false;
    Tcl_DStringAppend(ioOut, value, -1);
    return true;
}

} // namespace

const char *tcl_ExpandVariables(Tcl_Interp *ioInterp, const char *inText, bool inBackslashes,
                                bool inTilde) {
    if (ioInterp == nullptr || inText == nullptr)
        return nullptr;
    Tcl_DString out;
    Tcl_DStringInit(&out);
    const char *cursor = inText;
    if (inTilde && cursor[0] == '~' &&
        (cursor[1] == '\0' || cursor[1] == '/' || cursor[1] == '\\')) {
        Tcl_DStringAppend(&out, platform_GetHomeDir().c_str(), -1);
        cursor++;
    }
    while (*cursor != '\0') {
        if (*cursor == '$') {
            if (!expandAppendVariable(ioInterp, cursor, &out)) {
                Tcl_DStringFree(&out);
                return nullptr;
            }
        } else if (*cursor == '\\' && inBackslashes) {
            char character[8];
            int read = 0;
            int written = Tcl_UtfBackslash(cursor, &read, character);
            Tcl_DStringAppend(&out, character, written);
            cursor += read;
        } else {
            Tcl_DStringAppend(&out, cursor, 1);
            cursor++;
        }
    }
    Tcl_DStringResult(ioInterp, &out);
    return Tcl_GetStringResult(ioInterp);
}

std::string tcl_WildcardExpression(const char *inPattern, bool inAnchored, bool inCaseSensitive) {
    std::string expression = inCaseSensitive ? "" : "(?i)";
    if (inAnchored)
        expression += '^';
    for (const char *c = inPattern; *c != '\0'; c++) {
        if (*c == '*') {
            expression += ".*";
        } else if (*c == '?') {
            expression += '.';
        } else {
            if (*c == '.' || *c == '[' || *c == ']')
                expression += '\\';
            expression += *c;
        }
    }
    if (inAnchored)
        expression += '$';
    return expression;
}
