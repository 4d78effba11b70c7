// Macros: define and undef directives, macro uses and calls in the main scanner, and the
// expansion engine, which expands a text recursively, substituting the formal arguments of the
// macro it expands and expanding the macro uses it meets.
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <optional>
#include <string>

#include "korva/vprep.h"
#include "vprep/prep.h"

namespace {

// Takes a definition, an undefinition or a macro call from the main scanner one step at a time,
// with gPrep.mState selecting the step, and expands texts recursively with one T_MacroExpansion
// per text. Calls read from the source and calls met inside a text share macroReadArgument and
// macroFinishCall. Argument values are stored in the macro record itself, so they must be bound
// before its text is expanded. The words in this table cannot be defined as macros, and an
// undefined use of one passes through without a warning.
constexpr const char *kMacroReserved[] = {
    "line",
    "celldefine",
    "endcelldefine",
    "default_nettype",
    "define",
    "undef",
    "ifdef",
    "else",
    "endif",
    "include",
    "resetall",
    "timescale",
    "unconnected_drive",
    "nounconnected_drive",
    "signed",
    "unsigned",
    "accelerate",
    "noaccelerate",
    "protect",
    "endprotect",
    "protected",
    "endprotected",
    "expand_vectornets",
    "noexpand_vectornets",
    "autoexpand_vectornets",
    "remove_gatenames",
    "noremove_gatenames",
    "remove_netnames",
    "noremove_netnames",
    "scale_capacitor",
    "marginal_delay_coefficient",
    "end_marginal_delay_coefficient",
    "scale_marginal_delay_coefficient",
};

// A use of a macro with formals moves the scan from EXP_TEXT to EXP_CALL_OPEN, an opening
// parenthesis to EXP_CALL_ARGUMENTS, and the closing one back to EXP_TEXT.
enum T_ExpansionState { EXP_TEXT, EXP_STRING, EXP_CALL_OPEN, EXP_CALL_ARGUMENTS };

// One active expansion; the chain of parents finds recursive uses.
struct T_MacroExpansion {
    // Points to an expansion on the caller's stack, which outlives this one because the nested
    // call returns first.
    const T_MacroExpansion *mParent;
    // Holds the text being expanded, not a macro name; the messages print it.
    std::string mLabel;
    // The macro whose formals are replaced in this text; null for an argument read by the main
    // scanner, where no formals apply.
    const T_PrepMacro *mEnclosing;
    std::string mResult;
    T_PrepCall mCall; // the call being read, when its macro is set
    T_ExpansionState mState = EXP_TEXT;
};

// Reading past the end gives NUL, so the scanners can look one character ahead at the end of a
// text without a separate check.
char macroAt(const std::string &inText, size_t inPos) {
    return inPos < inText.size() ? inText[inPos] : '\0';
}

// Binds a value to argument number inNumber (from 1); false after reporting.
bool macroBind(T_PrepMacro &ioMacro, int16_t inNumber, const std::string &inValue) {
    if (inNumber > static_cast<int16_t>(ioMacro.mArguments.size())) {
        VPREP_Error("macro '%s' called with too many arguments\n", ioMacro.mName.c_str());
        return false;
    }
    // Numbers start at 1 and indexes at 0, so argument 1 goes to mArguments[0]. The value replaces
    // the one left by an earlier call.
    ioMacro.mArguments[static_cast<size_t>(inNumber) - 1].mValue = inValue;
    return true;
}

// Callers that find no opening parenthesis pass -1, a count that matches no argument list, just to
// get the message with the expected number.
bool macroCountMatches(const T_PrepMacro &inMacro, int16_t inCount) {
    if (inCount == static_cast<int16_t>(inMacro.mArguments.size()))
        return true;
    VPREP_Error("expected %d arguments for macro '%s'\n",
                static_cast<int>(inMacro.mArguments.size()), inMacro.mName.c_str());
    return false;
}

std::optional<std::string> macroExpand(const std::string &inText, const T_PrepMacro *inEnclosing,
                                       const T_MacroExpansion *inParent);

// A backquoted name met while expanding; false after an error.
bool macroExpandUse(T_MacroExpansion &ioExpansion, const std::string &inName) {
    T_PrepMacro *macro = prep_FindMacro(inName);
    if (macro == nullptr) {
        if (!prep_IsReserved(inName))
            VPREP_Warning("unknown directive or macro '%s' ignored\n", inName.c_str());
        // The name stays in the result with its backquote, and the expansion goes on; this is not
        // a failure.
        ioExpansion.mResult += "`" + inName;
        return true;
    }
    // The walk starts at the parent because prep_UseMacro expands the matched name with the macro
    // itself as the enclosing one; checking ioExpansion too would reject a plain first use. A
    // macro that uses itself is therefore caught one level deeper, when its text is expanded
    // again.
    for (const T_MacroExpansion *up = ioExpansion.mParent; up != nullptr; up = up->mParent) {
        if (up->mEnclosing == macro) {
            VPREP_Error("unable to perform recursive macro expansion of macro '%s'\n",
                        inName.c_str());
            return false;
        }
    }
    if (!macro->mArguments.empty()) {
        // Nothing is expanded yet: the characters that follow in the same text must supply the
        // whole call.
        ioExpansion.mCall.mMacro = macro;
        ioExpansion.mState = EXP_CALL_OPEN;
        return true;
    }
    std::optional<std::string> text = macroExpand(macro->mText, macro, &ioExpansion);
    if (!text) {
        VPREP_Error("unable to expand macro '%s'\n", inName.c_str());
        return false;
    }
    ioExpansion.mResult += *text;
    return true;
}

// The closing parenthesis of a call: the last argument is expanded (in the expansion that
// read the call, if any) and bound, then the macro's text expanded. None after reporting.
std::optional<std::string> macroFinishCall(T_PrepCall &ioCall, const T_PrepMacro *inEnclosing,
                                           const T_MacroExpansion *inParent) {
    // The reference is taken first because resetting ioCall below clears its macro pointer.
    T_PrepMacro &macro = *ioCall.mMacro;
    // Counts the last argument, which no comma has ended. In a call with (a,b) the comma binds a
    // as number 1, and the parenthesis makes b number 2.
    ioCall.mCount++;
    // Formals of the enclosing macro that stand in this argument are replaced here, before the
    // value is bound. Empty text expands to none, so an empty last argument ends the call with
    // this message.
    std::optional<std::string> last = macroExpand(ioCall.mArgument, inEnclosing, inParent);
    if (!last) {
        VPREP_Error("unable to expand argument '%s' of macro '%s'\n", ioCall.mArgument.c_str(),
                    macro.mName.c_str());
        return std::nullopt;
    }
    // Binding reports a surplus argument and the count check a shortage: with three formals and
    // two arguments, number 2 binds and the count of 2 then fails against 3.
    if (!macroBind(macro, ioCall.mCount, *last) || !macroCountMatches(macro, ioCall.mCount))
        return std::nullopt;
    // The expansion scanner sets only the macro pointer when it meets the next call, so the count
    // and the argument text must start afresh here.
    ioCall = T_PrepCall();
    // The macro becomes the enclosing one, so its formals find the values just bound; inParent
    // keeps the chain that the recursion check walks.
    std::optional<std::string> text = macroExpand(macro.mText, &macro, inParent);
    if (!text)
        VPREP_Error("unable to expand macro '%s'\n", macro.mName.c_str());
    return text;
}

enum T_CallStep { CALL_READ, CALL_CLOSED, CALL_FAILED };

// One character (or escape) of a call's arguments, for the main scanner and the expansion
// alike: a comma binds the argument read so far, unexpanded; the closing parenthesis ends the
// call. outLength receives the length read.
T_CallStep macroReadArgument(T_PrepCall &ioCall, const std::string &inText, size_t inPos,
                             size_t &outLength) {
    char c = inText[inPos];
    char next = macroAt(inText, inPos + 1);
    outLength = 1;
    if (ioCall.mInString) {
        if (c == '\\' && (next == '\n' || next == '\0')) {
            VPREP_Error("unexpected backslash in macro argument string\n");
            return CALL_FAILED;
        }
        if (c == '\n') {
            VPREP_Error("unexpected newline in macro argument string\n");
            return CALL_FAILED;
        }
        // A backslash takes the next character with it, so an escaped quote does not end the
        // string. Parentheses and commas inside the string are plain argument text.
        ioCall.mInString = c != '"';
        outLength = c == '\\' ? 2 : 1;
        ioCall.mArgument += inText.substr(inPos, outLength);
        return CALL_READ;
    }
    // Only a parenthesis at depth 0 ends the call: for ((a)) the depth goes to 1 and back to 0,
    // the argument is (a), and the second closing parenthesis closes the call.
    if (c == ')' && ioCall.mNesting == 0)
        return CALL_CLOSED;
    if (c == ',') {
        ioCall.mSeparatorRead = true;
        if (!macroBind(*ioCall.mMacro, ++ioCall.mCount, ioCall.mArgument))
            return CALL_FAILED;
        ioCall.mArgument.clear();
        return CALL_READ;
    }
    ioCall.mNesting += c == '(' ? 1 : c == ')' ? -1 : 0;
    ioCall.mInString = c == '"';
    ioCall.mArgument += c;
    return CALL_READ;
}

// One step of the expansion scanner at inPos; the length consumed, 0 after an error.
size_t macroExpandStep(T_MacroExpansion &ioExpansion, const std::string &inText, size_t inPos) {
    char c = inText[inPos];
    char next = macroAt(inText, inPos + 1);
    const char *label = ioExpansion.mLabel.c_str();
    switch (ioExpansion.mState) {
    case EXP_TEXT: {
        // Whole identifiers are compared, so a formal named a leaves the word abc alone. Words
        // inside strings never get here, since EXP_STRING copies them unchanged.
        size_t length = prep_IdentifierLength(inText.c_str() + inPos);
        if (length > 0) {
            std::string word = inText.substr(inPos, length);
            const T_PrepArgument *formal = nullptr;
            if (ioExpansion.mEnclosing != nullptr) {
                // The loop keeps the last match, but macroDefineStep refuses duplicate formals, so
                // at most one can match.
                for (const T_PrepArgument &argument : ioExpansion.mEnclosing->mArguments)
                    formal = argument.mName == word ? &argument : formal;
            }
            if (formal != nullptr && !formal->mValue) {
                VPREP_Error(
                    "unable to expand argument '%s' for macro '%s' (internal error - value NULL)\n",
                    word.c_str(), label);
                return 0;
            }
            // The value is appended as it is and not scanned again.
            ioExpansion.mResult += formal != nullptr ? *formal->mValue : word;
            return length;
        }
        // The length returned includes the backquote. A backquote with no name after it falls
        // through and is copied like other characters.
        if (c == '`' && (length = prep_IdentifierLength(inText.c_str() + inPos + 1)) > 0)
            return macroExpandUse(ioExpansion, inText.substr(inPos + 1, length)) ? length + 1 : 0;
        if (c == '\\') {
            if (next == '\0') {
                VPREP_Error("unexpected character '%c' during macro expansion of '%s'\n", c, label);
                return 0;
            }
            // A continued definition line is stored as backslash and line feed, and becomes a
            // plain line feed here. Other pairs are copied whole, so an escaped quote does not
            // open a string.
            ioExpansion.mResult += next == '\n' ? std::string("\n") : inText.substr(inPos, 2);
            return 2;
        }
        // A definition's text holds a line feed only behind a backslash, so a bare one comes from
        // the last argument of a call.
        if (c == '\n') {
            VPREP_Error("unexpected newline during macro expansion of '%s'\n", label);
            return 0;
        }
        if (c == '"')
            ioExpansion.mState = EXP_STRING;
        ioExpansion.mResult += c;
        return 1;
    }
    case EXP_STRING:
        if (c == '\\' && (next == '\n' || next == '\0')) {
            VPREP_Error("unexpected backslash in string during macro expansion of '%s'\n", label);
            return 0;
        }
        if (c == '\n') {
            VPREP_Error("unexpected newline in string during macro expansion of '%s'\n", label);
            return 0;
        }
        if (c == '"')
            ioExpansion.mState = EXP_TEXT;
        ioExpansion.mResult += inText.substr(inPos, c == '\\' ? 2 : 1);
        return c == '\\' ? 2 : 1;
    case EXP_CALL_OPEN:
        // The parenthesis must follow the name directly; even a blank between them is an error.
        if (c != '(') {
            macroCountMatches(*ioExpansion.mCall.mMacro, -1);
            return 0;
        }
        ioExpansion.mState = EXP_CALL_ARGUMENTS;
        return 1;
    case EXP_CALL_ARGUMENTS: {
        size_t length = 0;
        T_CallStep step = macroReadArgument(ioExpansion.mCall, inText, inPos, length);
        if (step != CALL_CLOSED)
            return step == CALL_READ ? length : 0;
        // The current enclosing macro is passed on so that its formals are resolved in the last
        // argument, and this expansion becomes the parent of the called macro's text.
        std::optional<std::string> text =
            macroFinishCall(ioExpansion.mCall, ioExpansion.mEnclosing, &ioExpansion);
        if (!text)
            return 0;
        ioExpansion.mResult += *text;
        ioExpansion.mState = EXP_TEXT;
        return 1;
    }
    }
    return 0;
}

// The expanded text; none after an error or when the expansion gives no text.
std::optional<std::string> macroExpand(const std::string &inText, const T_PrepMacro *inEnclosing,
                                       const T_MacroExpansion *inParent) {
    T_MacroExpansion expansion{inParent, inText, inEnclosing, "", {}, EXP_TEXT};
    for (size_t pos = 0; pos < inText.size();) {
        size_t length = macroExpandStep(expansion, inText, pos);
        if (length == 0)
            return std::nullopt;
        pos += length;
    }
    // An unfinished call or string at the end of the text is dropped.
    if (expansion.mResult.empty())
        return std::nullopt;
    return expansion.mResult;
}

// Expects mCollected to hold just this definition's text; it was cleared after the name or after
// the formals.
void macroEndDefinition() {
    gPrep.mCurrentMacro->mText = gPrep.mCollected;
    gPrep.mCurrentMacro = nullptr;
    gPrep.mState = MAIN_TEXT;
}

void macroWriteExpansion(const std::optional<std::string> &inText, const std::string &inName) {
    if (!inText) {
        VPREP_Error("unable to expand macro '%s'\n", inName.c_str());
        return;
    }
    prep_Write(*inText);
    // The expansion may contain line feeds from continued definition lines that the source does
    // not have at this point, so a position marker is left pending.
    gPrep.mMarkerPending = true;
    // When macroEndCall is the caller, inName refers to the name inside the macro record; clearing
    // this pointer leaves that record, and so the name, intact.
    gPrep.mCurrentMacro = nullptr;
}

// The closing parenthesis of a call in the main scanner.
void macroEndCall() {
    // Source text outside a macro has no formals and no expansion above it, hence the two nulls.
    std::optional<std::string> text = macroFinishCall(gPrep.mCall, nullptr, nullptr);
    if (!text)
        return;
    gPrep.mState = MAIN_TEXT;
    macroWriteExpansion(text, gPrep.mCurrentMacro->mName);
}

void macroDefinitionError(char inChar) {
    if (inChar == '\n')
        VPREP_Error("unexpected newline in macro definition\n");
    else
        VPREP_Error("unexpected character '%c' in macro definition\n", inChar);
}

// Steps of the define states; the length consumed (0 after an error).
size_t macroDefineStep(const std::string &inText, size_t inPos) {
    char c = inText[inPos];
    char next = macroAt(inText, inPos + 1);
    size_t length = prep_IdentifierLength(inText.c_str() + inPos);
    T_PrepMacro *macro = gPrep.mCurrentMacro;
    switch (gPrep.mState) {
    case MAIN_DEFINE_NAME:
        if (prep_IsBlank(c))
            return 1;
        if (length == 0)
            break;
        if (prep_IsReserved(inText.substr(inPos, length))) {
            VPREP_Error("macro '%s' cannot be redefined\n", inText.substr(inPos, length).c_str());
            return 0;
        }
        // Going to the front makes this definition hide an older one of the same name, because
        // prep_FindMacro stops at the first match.
        gPrep.mMacros.push_front({inText.substr(inPos, length), {}, ""});
        // A list does not move its elements, so the pointer stays valid when further macros are
        // added.
        gPrep.mCurrentMacro = &gPrep.mMacros.front();
        gPrep.mState = MAIN_DEFINE_AFTER_NAME;
        return length;
    case MAIN_DEFINE_AFTER_NAME:
        gPrep.mCollected.clear();
        // Only a parenthesis directly after the name opens a list of formals. "A(x)" defines a
        // formal x, while "A (x)" defines a macro without formals whose text is "(x)".
        if (c == '(' || prep_IsBlank(c)) {
            gPrep.mState = c == '(' ? MAIN_DEFINE_PARAM : MAIN_DEFINE_TEXT;
            return 1;
        }
        if (c != '\n')
            break;
        macroEndDefinition();
        gPrep.mLine++;
        prep_EndDirectiveLine();
        return 1;
    case MAIN_DEFINE_PARAM:
    case MAIN_DEFINE_PARAM_NEXT:
        if (prep_IsBlank(c))
            return 1;
        if (c == '\\' && next == '\n') {
            gPrep.mLine++;
            return 2;
        }
        // Accepted before any name as well: an empty list leaves the macro without formals, so its
        // uses are expanded at once and read no call.
        if (c == ')') {
            gPrep.mCollected.clear();
            gPrep.mState = MAIN_DEFINE_TEXT;
            return 1;
        }
        if (gPrep.mState == MAIN_DEFINE_PARAM_NEXT && c == ',') {
            gPrep.mState = MAIN_DEFINE_PARAM;
            return 1;
        }
        if (gPrep.mState == MAIN_DEFINE_PARAM && length > 0) {
            std::string name = inText.substr(inPos, length);
            for (const T_PrepArgument &argument : macro->mArguments) {
                if (argument.mName == name) {
                    VPREP_Error("argument '%s' is defined more than once\n", name.c_str());
                    return 0;
                }
            }
            // The formal has no value until a call binds one.
            macro->mArguments.push_back({name, std::nullopt});
            gPrep.mState = MAIN_DEFINE_PARAM_NEXT;
            return length;
        }
        break;
    case MAIN_DEFINE_TEXT:
        if (c == '\\') {
            if (next == '\0') {
                VPREP_Error("unexpected character '%c' in macro definition\n", c);
                return 0;
            }
            gPrep.mLine += next == '\n' ? 1 : 0;
            // Both characters are kept; macroExpandStep later turns the continuation into a line
            // feed.
            gPrep.mCollected += inText.substr(inPos, 2);
            return 2;
        }
        if (c == '/' && next == '/') {
            // The comment goes back to the text, which drops it.
            macroEndDefinition();
            gPrep.mMarkerPending = true;
            // Here 0 is not an error: the state is already MAIN_TEXT, so the main scanner resumes
            // at the first slash and the line feed is still to be read.
            return 0;
        }
        if (c == '\n') {
            macroEndDefinition();
            gPrep.mLine++;
            prep_EndDirectiveLine();
            return 1;
        }
        gPrep.mCollected += c;
        return 1;
    default:
        return 0;
    }
    macroDefinitionError(c);
    return 0;
}

// Steps of the call states of the main scanner; the length consumed (0 after an error).
size_t macroCallStep(const std::string &inText, size_t inPos) {
    if (gPrep.mState == MAIN_CALL_OPEN) {
        if (inText[inPos] != '(') {
            macroCountMatches(*gPrep.mCurrentMacro, -1);
            return 0;
        }
        gPrep.mCall = T_PrepCall();
        gPrep.mCall.mMacro = gPrep.mCurrentMacro;
        gPrep.mState = MAIN_CALL_ARGUMENTS;
        return 1;
    }
    size_t length = 0;
    T_CallStep step = macroReadArgument(gPrep.mCall, inText, inPos, length);
    if (step == CALL_CLOSED)
        macroEndCall();
    // The closing parenthesis counts as consumed too, since macroReadArgument sets the length to 1
    // before it returns CALL_CLOSED.
    return step == CALL_FAILED ? 0 : length;
}

} // namespace

bool prep_IsReserved(const std::string &inWord) {
    return std::find_if(std::begin(kMacroReserved), std::end(kMacroReserved),
                        [&](const char *inReserved) { return inWord == inReserved; }) !=
           std::end(kMacroReserved);
}

// The pointer refers into gPrep.mMacros and is valid until an undef erases that entry.
T_PrepMacro *prep_FindMacro(const std::string &inName) {
    for (T_PrepMacro &macro : gPrep.mMacros) {
        if (macro.mName == inName)
            return &macro;
    }
    return nullptr;
}

void prep_StepMacroState(const std::string &inText, size_t &ioPos) {
    if (gPrep.mState == MAIN_UNDEF) {
        char c = inText[ioPos];
        size_t length = prep_IdentifierLength(inText.c_str() + ioPos);
        if (prep_IsBlank(c)) {
            ioPos++;
        } else if (length > 0) {
            std::string name = inText.substr(ioPos, length);
            auto newest =
                std::find_if(gPrep.mMacros.begin(), gPrep.mMacros.end(),
                             [&](const T_PrepMacro &inMacro) { return inMacro.mName == name; });
            // Only the newest definition goes, so an older one of the same name becomes visible
            // again. An unknown name is ignored without a message.
            if (newest != gPrep.mMacros.end())
                gPrep.mMacros.erase(newest);
            ioPos += length;
            gPrep.mState = MAIN_TEXT;
        } else if (c == '\n') {
            VPREP_Error("unexpected newline in macro undefinition\n");
        } else {
            VPREP_Error("unexpected character '%c' in macro undefinition\n", c);
        }
        return;
    }
    // Relies on the define states being adjacent in T_PrepState, from MAIN_DEFINE_NAME to
    // MAIN_DEFINE_TEXT; a new define state must be placed between them, or it would be handled as
    // a call state.
    bool defining = gPrep.mState >= MAIN_DEFINE_NAME && gPrep.mState <= MAIN_DEFINE_TEXT;
    ioPos += defining ? macroDefineStep(inText, ioPos) : macroCallStep(inText, ioPos);
}

void prep_UseMacro(const std::string &inName, const std::string &inMatched) {
    T_PrepMacro *macro = prep_FindMacro(inName);
    if (macro == nullptr) {
        // In Verilog an unknown name is copied to the output without a warning.
        if (!prep_IsReserved(inName) && gPrep.mLanguage != PREP_VERILOG)
            VPREP_Warning("unknown directive or macro '%s' ignored\n", inName.c_str());
        prep_Write(inMatched);
        return;
    }
    if (!macro->mArguments.empty()) {
        // Nothing is written yet; the output comes from macroEndCall once the closing parenthesis
        // is read.
        gPrep.mCurrentMacro = macro;
        gPrep.mState = MAIN_CALL_OPEN;
        return;
    }
    // Expands the matched use rather than the macro's text, so the name is looked up again in
    // macroExpandUse, which then expands the text as a child of this expansion.
    macroWriteExpansion(macroExpand(inMatched, macro, nullptr), inName);
}
