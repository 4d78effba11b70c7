/*
 * Turns the netlist directives that choose what is saved, dumped, archived or checked into flags,
 * options and rules of the kernel. output_RegisterDirectives binds the names to the handlers,
 * which take the enclosing sub-circuit definition (null at the top level) and the parsed items. A
 * handler first refuses a sub-circuit, then checks the items, then changes gResultLists,
 * gCircuit's options, the flags of logic signals or the rule checker. A return of 0 goes with an
 * error message, while a directive that draws only warnings still returns 1. Signal and net names
 * are looked up at once, so what they name has to exist when the handler runs.
 */
#include "kernel/results/output_directives.h"

#include <strings.h>

#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/paramvalue.h"
#include "kernel/core/runstate.h"
#include "kernel/logic/hdlside.h"
#include "kernel/logic/signal.h"
#include "kernel/netlist/directives.h"
#include "kernel/netlist/linereader.h"
#include "kernel/netlist/nodehistory.h"
#include "kernel/netlist/subckt.h"
#include "kernel/results/archive.h"
#include "kernel/results/erc.h"
#include "kernel/results/export.h"
#include "kernel/results/output.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/z3av.h"

namespace {

constexpr int32_t kOutputsMessageSize = 1024;
// Bits tested against a signal's mLanguages, so one signal may carry both languages.
constexpr uint8_t kVerilogLanguage = 0x2;
constexpr uint8_t kVhdlLanguage = 0x8;

// The directive with its syntax line, for the refusals that name it.
struct T_Directive {
    const char *mName;
    // Null for .TRACE and .PLOT, which therefore must not reach syntaxFailure: it prints this text
    // with %s.
    const char *mSyntax;
};

constexpr T_Directive kPrint = {".PRINT",
                                "    .PRINT [<analysis>] {<voltage>|<current>|<variable>}*\n"};
constexpr T_Directive kPrintAll = {".PRINTALL", "    .PRINTALL\n"};
constexpr T_Directive kLprint = {".LPRINT", "    .LPRINT {<signal>}+\n"};
constexpr T_Directive kLprintAll = {".LPRINTALL", "    .LPRINTALL\n"};
constexpr T_Directive kVhdlPrint = {".VHDLPRINT", "    .VHDLPRINT {<signal>}+\n"};
constexpr T_Directive kVhdlPrintAll = {".VHDLPRINTALL", "    .VHDLPRINTALL\n"};
constexpr T_Directive kHist = {".HIST", "    .HIST {<net>}+\n"};
constexpr T_Directive kCreateHisFile = {".CREATEHISFILE", "    .CREATEHISFILE\n"};
constexpr T_Directive kCreateIcdFile = {".CREATEICDFILE", "    .CREATEICDFILE\n"};
constexpr T_Directive kArchive = {".ARCHIVE", "    .ARCHIVE\n"};
// checkItem takes more spellings than the syntax line shows: ON and OFF for ERC, and WARNLIMIT for
// WLIMIT.
constexpr T_Directive kCheck = {
    ".CHECK", "    .CHECK [ERC=YES|NO] [TSTART=<start>] [TSTOP=<stop>] [WLIMIT=<wlimit>]\n"};
// The reading of the items also accepts TW=<value>, WARNLIMIT for WLIMIT and TRANSIENT for TRAN.
constexpr T_Directive kErc = {
    ".ERC", "    .ERC [NAME=<name>|\"<description>\"] NET|DEVICE=<device>|MODEL=<model> "
            "{CHECK='<expression>'}+ {[ANALYSIS=DC|TRAN]}+ [WLIMIT=<value>] "
            "[DEBUG=WARNING|PAUSE|ABORT]\n"};
constexpr T_Directive kTrace = {".TRACE", nullptr};
constexpr T_Directive kPlot = {".PLOT", nullptr};

// Directives of this kind belong to the top level; inside a sub-circuit they are refused.
bool refusedInSubcircuit(const T_Directive &inDirective, const T_SubcktDefinition *inDefinition) {
    if (inDefinition == nullptr)
        return false;
    KORVA_Error("unexpected %s directive found in sub-circuit %s\n", inDirective.mName,
                inDefinition->mName);
    return true;
}

// The syntax warning, and the syntax when the warning was written; the directive is taken.
int16_t syntaxFailure(const T_Directive &inDirective) {
    if (KORVA_TypedWarning(WARNING_DIRECTIVE, "unexpected %s directive syntax\n",
                           inDirective.mName)) {
        KORVA_Message("Valid syntaxes are:\n");
        KORVA_Message("%s", inDirective.mSyntax);
    }
    return 1;
}

// PARAM_PARAMETER counts as a word here and as a number in isEvaluated, so the caller's order of
// tests decides how such a value is read.
bool isWord(const T_ParamValue *inValue) {
    return inValue->mKind == PARAM_NAME || inValue->mKind == PARAM_PARAMETER ||
           inValue->mKind == PARAM_TEXT;
}

// An empty value is put with the numbers, so .PRINT refuses it in the same way.
bool outputsIsNumeric(const T_ParamValue *inValue) {
    return inValue->mKind == PARAM_EMPTY || inValue->mKind == PARAM_REAL ||
           inValue->mKind == PARAM_FORMULA || inValue->mKind == PARAM_STATIC_FORMULA;
}

bool isFormula(const T_ParamValue *inValue) {
    return inValue->mKind == PARAM_FORMULA || inValue->mKind == PARAM_STATIC_FORMULA;
}

// A null text equals no word, so callers need not test mText first.
bool is(const char *inText, const char *inWord) {
    return inText != nullptr && strcasecmp(inText, inWord) == 0;
}

// A directive that takes no item, with the action it runs.
template <typename F>
int16_t withoutItems(const T_Directive &inDirective, const T_SubcktDefinition *inDefinition,
                     const T_ParamValueArray *inValues, F inAction) {
    // The place is checked before the items: inside a sub-circuit the result is 0 even when there
    // are stray items too, and the action has not run.
    if (refusedInSubcircuit(inDirective, inDefinition))
        return 0;
    if (inValues->mCount > 0)
        return syntaxFailure(inDirective);
    inAction();
    return 1;
}

// The analysis kind a leading .PRINT word names; -1 for NOISE, 0 for no analysis word.
int32_t printAnalysis(const T_ParamValue *inValue) {
    struct T_Word {
        const char *mWord;
        int32_t mKind;
    };
    // The caller reads 0 as "no analysis word" and -1 as NOISE, so a kind added here must have
    // neither value.
    constexpr T_Word kWords[] = {{"TRAN", kAnalysisTransient}, {"POWERUP", kAnalysisPowerup},
                                 {"DC", kAnalysisDc},          {"AC", kAnalysisAc},
                                 {"MATH", kAnalysisMath},      {"NOISE", -1}};
    // A named item such as DC=1 is not an analysis word; it stays in the list for directive_Print
    // to refuse.
    if (inValue->mName != nullptr || !isWord(inValue))
        return 0;
    for (const T_Word &word : kWords)
        if (is(inValue->mText, word.mWord))
            return word.mKind;
    return 0;
}

// Sets a flag on every signal of a language that is not hidden.
void flagAllSignals(uint8_t inLanguage, uint32_t inFlag) {
    // Reaches the signals that are in the table at this moment; one added later does not get the
    // flag from here.
    const T_LogicSignalTable &signals = gCircuit.mLogicSignals;
    for (int32_t i = 0; i < signals.mCount; i++) {
        T_LogicSignal *signal = signals.mSignals[i];
        if ((signal->mLanguages & inLanguage) != 0 && (signal->mFlags & kSignalInternal) == 0)
            signal->mFlags |= inFlag;
    }
}

void lprintItem(const T_ParamValue *inValue) {
    // The name goes in as an argument of "%s", so a percent sign in it is not read as a format. An
    // unknown name is recognised by the null signal below, not by the index.
    int32_t index = KORVA_GetLogicNodeIndex("%s", inValue->mText);
    T_LogicSignal *signal = logic_GetSignal(index);
    if (signal == nullptr)
        KORVA_TypedWarning(WARNING_DIRECTIVE, ".LPRINT unknown Verilog signal '%s' ignored\n",
                           inValue->mText);
    else if ((signal->mLanguages & kVerilogLanguage) == 0)
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           ".LPRINT unknown Verilog signal '%s' ignored (not a Verilog signal)\n",
                           inValue->mText);
    else
        signal->mFlags |= kSignalInHistory;
}

// Looks the name up among the HDL signals first and among the VHDL ports second, where the port
// leads to its signal.
void vhdlPrintItem(const T_ParamValue *inValue) {
    int32_t index = logic_FindHdlSignal(inValue->mText);
    if (index < 0) {
        const T_VhdlPort *port = vhdl_FindPort(inValue->mText);
        // A hidden port ends the lookup without a warning, unlike a name that is not found at all.
        if (port != nullptr && (port->mFlags & VHDLPORT_HIDDEN) != 0)
            return;
        // Without a port the index becomes -1, which leads to the unknown-signal warning below.
        index = port != nullptr ? port->mSignal : -1;
    }
    T_LogicSignal *signal = logic_GetSignal(index);
    // There are three outcomes: an unknown signal is warned about, an internal one is passed over
    // silently, and any other is marked for the dump.
    if (signal == nullptr)
        KORVA_TypedWarning(WARNING_DIRECTIVE, ".VHDLPRINT unknown VHDL signal '%s' (ignored)\n",
                           inValue->mText);
    else if ((signal->mFlags & kSignalInternal) == 0)
        signal->mFlags |= kSignalInVhdlDump;
}

// A directive that lists signals of a language by name: each bare name goes to the item's
// action, a named value is warned about.
int16_t signalItems(const T_Directive &inDirective, const T_SubcktDefinition *inDefinition,
                    const T_ParamValueArray *inValues, const char *inLanguage,
                    void (*inItem)(const T_ParamValue *)) {
    if (refusedInSubcircuit(inDirective, inDefinition))
        return 0;
    if (inValues->mCount == 0)
        return syntaxFailure(inDirective);
    for (int32_t i = 0; i < inValues->mCount; i++) {
        const T_ParamValue *value = inValues->mItems[i];
        // Empty items are skipped but do count for the test above, so a list of nothing but empty
        // items is accepted and marks nothing.
        if (value->mKind == PARAM_EMPTY)
            continue;
        // One bad item does not stop the directive; the signals before and after it are still
        // handled.
        if (value->mName != nullptr)
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "%s invalid %s signal specification ignored (%s=%s)\n",
                               inDirective.mName, inLanguage, value->mName, value->mText);
        else
            inItem(value);
    }
    return 1;
}

// ---- .CHECK ----

// A value that is a number once evaluated.
bool isEvaluated(const T_ParamValue *inValue) {
    // Tests the kind alone. mValue may be relied on because directive_Check evaluates the whole
    // array before it passes the first item on.
    return inValue->mKind == PARAM_REAL || inValue->mKind == PARAM_PARAMETER || isFormula(inValue);
}

// Writes one item into the options. A refused item leaves its option as it was, and when a key is
// repeated the last good value wins.
void checkItem(const T_ParamValue *inValue, T_ErcOptions &ioOptions) {
    const char *name = inValue->mName;
    if (name == nullptr) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "unexpected .CHECK directive parameter '%s' ignored\n", inValue->mText);
        return;
    }
    bool number = isEvaluated(inValue);
    // Quoted text is refused before any key is looked at, so ERC="YES" is ignored where the bare
    // ERC=YES is accepted.
    if (inValue->mKind == PARAM_TEXT) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "unexpected .CHECK directive parameter '%s=\"%s\"' ignored\n", name,
                           inValue->mText);
    } else if (is(name, "ERC") && number) {
        // Any non-zero number switches the checks on: 2.5 gives 1, 0 gives 0. This test precedes
        // the words, so a parameter counts by its value.
        ioOptions.mEnabled = inValue->mValue != 0.0;
    } else if (is(name, "ERC") && (is(inValue->mText, "YES") || is(inValue->mText, "ON"))) {
        ioOptions.mEnabled = 1;
    } else if (is(name, "ERC") && (is(inValue->mText, "NO") || is(inValue->mText, "OFF"))) {
        ioOptions.mEnabled = 0;
    } else if (is(name, "ERC")) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "unexpected .CHECK directive parameter '%s=%s' ignored (bad value)\n",
                           name, inValue->mText);
    } else if (is(name, "TSTART") && number) {
        ioOptions.mStart = inValue->mValue;
    } else if (is(name, "TSTOP") && number) {
        ioOptions.mStop = inValue->mValue;
    } else if ((is(name, "WLIMIT") || is(name, "WARNLIMIT")) && number) {
        // The fraction is dropped: 10.9 becomes a limit of 10.
        ioOptions.mLimit = static_cast<int32_t>(inValue->mValue);
    } else {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "unexpected .CHECK directive parameter '%s=%s' ignored\n", name,
                           inValue->mText);
    }
}

// ---- .ERC ----

enum T_Selection { SELECT_NONE, SELECT_NET, SELECT_DEVICE, SELECT_MODEL, SELECT_SEVERAL };

// What the first reading of the items found: the rule's name and what it applies to.
struct T_ErcTarget {
    // Stays null when the directive has no NAME, and is handed to the rule's creation like that.
    const char *mName = nullptr;
    T_Selection mSelection = SELECT_NONE;
    // Points into the item's text without a copy, so the target must not outlive the item array.
    // It stays null for NET.
    const char *mPattern = nullptr;
};

// A second selection makes it SELECT_SEVERAL even when it repeats the first: DEVICE=a then
// DEVICE=b gives SELECT_DEVICE, then SELECT_SEVERAL. From there it cannot go back, and
// directive_Erc refuses it without using the pattern.
void select(T_ErcTarget &ioTarget, T_Selection inSelection, const char *inPattern) {
    ioTarget.mSelection = ioTarget.mSelection == SELECT_NONE ? inSelection : SELECT_SEVERAL;
    ioTarget.mPattern = inPattern;
}

// A pass of its own over the items, because the rule must exist before checks can be added to it,
// while NET, DEVICE or MODEL may stand after the CHECK items.
T_ErcTarget readErcTarget(const T_ParamValueArray *inValues) {
    T_ErcTarget target;
    for (int32_t i = 0; i < inValues->mCount; i++) {
        const T_ParamValue *value = inValues->mItems[i];
        const char *name = value->mName;
        if (name == nullptr) {
            // Other bare words are passed over here; readErcItem warns about them in the second
            // pass.
            if (is(value->mText, "NET"))
                select(target, SELECT_NET, nullptr);
        } else if (is(name, "NAME")) {
            // The last NAME wins when there are several.
            target.mName = value->mText;
        } else if (is(name, "DEVICE") || is(name, "MODEL")) {
            if (isWord(value))
                select(target, is(name, "DEVICE") ? SELECT_DEVICE : SELECT_MODEL, value->mText);
            else
                KORVA_TypedWarning(WARNING_DIRECTIVE,
                                   "unexpected .ERC directive parameter '%s=\"%s\"' ignored "
                                   "(unexpected %s value)\n",
                                   name, value->mText, isFormula(value) ? "formula" : "real");
        }
    }
    return target;
}

// Null means that there is no rule to fill. For a device or model pattern that selects nothing,
// the warning is given here, so the caller need not add one.
ErcRule *createRule(const T_ErcTarget &inTarget) {
    switch (inTarget.mSelection) {
    case SELECT_NET:
        return erc_CreateNetRule(inTarget.mName);
    case SELECT_DEVICE: {
        ErcRule *rule = erc_CreateDeviceRule(inTarget.mName, inTarget.mPattern);
        if (rule == nullptr)
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "no device(s) selected by '%s' in .ERC directive\n",
                               inTarget.mPattern);
        return rule;
    }
    case SELECT_MODEL: {
        ErcRule *rule = erc_CreateModelRule(inTarget.mName, inTarget.mPattern);
        if (rule == nullptr)
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "no model(s) selected by '%s' in .ERC directive\n",
                               inTarget.mPattern);
        return rule;
    }
    default:
        // Reached for SELECT_NONE and SELECT_SEVERAL, which directive_Erc has already refused
        // before the call.
        return nullptr;
    }
}

// The rule's settings from the items; false when an evaluation failed (the rule is then bad).
struct T_ErcReading {
    // Belongs to directive_Erc, which either deletes the rule or passes it to erc_AddRule after
    // the reading.
    ErcRule *mRule;
    // Set when a value could not be evaluated. Items that are merely ignored with a warning leave
    // it false, and the rule can still be added.
    bool mBad = false;
    // Tells directive_Erc whether the transient default is needed.
    bool mAnalysisGiven = false;
};

// Each of these formats takes two strings, the key and then the text, because ERC_WARNING passes
// exactly these. A new format must keep to that, and the macro must be given a value that has a
// name.
#define ERC_IGNORED "unexpected .ERC directive parameter '%s=%s' ignored\n"
#define ERC_IGNORED_STRING "unexpected .ERC directive parameter '%s=\"%s\"' ignored\n"
#define ERC_REAL "unexpected .ERC directive parameter '%s=\"%s\"' ignored (unexpected real value)\n"
#define ERC_IDENTIFIER                                                                             \
    "unexpected .ERC directive parameter '%s=%s' ignored (unexpected indentifier value)\n"
#define ERC_STRING                                                                                 \
    "unexpected .ERC directive parameter '%s=\"%s\"' ignored (unexpected string value)\n"
#define ERC_BAD_VALUE "unexpected .ERC directive parameter '%s=%s' ignored (bad value)\n"
#define ERC_DYNAMIC                                                                                \
    "unexpected .ERC directive parameter %s='%s' ignored (unexpected dynamic formula value)\n"
// Warns about an item with its key and its text.
#define ERC_WARNING(format, value)                                                                 \
    KORVA_TypedWarning(WARNING_DIRECTIVE, format, (value)->mName, (value)->mText)

// A number or a parameter, evaluated; false (the rule bad) when that failed.
bool evaluateErcValue(T_ErcReading &ioReading, T_ParamValue *ioValue, double *outValue) {
    // Starts empty, so the warning below has a valid string to print even if the evaluation leaves
    // no message.
    char message[kOutputsMessageSize] = "";
    if (paramvalue_EvaluateReal(nullptr, ioValue, message, kOutputsMessageSize)) {
        *outValue = ioValue->mValue;
        return true;
    }
    KORVA_TypedWarning(WARNING_DIRECTIVE,
                       "unexpected .ERC directive parameter '%s=\"%s\"' ignored (%s)\n",
                       ioValue->mName, ioValue->mText, message);
    // Makes directive_Erc drop the whole rule once the remaining items have been read, so their
    // warnings still appear.
    ioReading.mBad = true;
    return false;
}

// A word of ANALYSIS or DEBUG: true when it is one of the key's words.
bool ercWord(T_ErcReading &ioReading, const T_ParamValue *inValue) {
    ErcRule *rule = ioReading.mRule;
    // Analyses add up: ANALYSIS=TRAN and ANALYSIS=DC together set both entries. A key other than
    // ANALYSIS is taken as DEBUG, which the caller ensures through its word test.
    if (is(inValue->mName, "ANALYSIS")) {
        if (is(inValue->mText, "TRAN") || is(inValue->mText, "TRANSIENT"))
            rule->mAnalyses[kAnalysisTransient] = 1;
        else if (is(inValue->mText, "DC"))
            rule->mAnalyses[kAnalysisDc] = 1;
        else
            return false;
        // Not reached for an unknown word, so ANALYSIS=AC alone draws a warning and the rule still
        // gets the transient default.
        ioReading.mAnalysisGiven = true;
        return true;
    }
    // WARNING clears what earlier DEBUG items set, whereas PAUSE and ABORT each set their own
    // field and leave the other alone.
    if (is(inValue->mText, "WARNING"))
        rule->mPause = rule->mAbort = 0;
    else if (is(inValue->mText, "PAUSE"))
        rule->mPause = 1;
    else if (is(inValue->mText, "ABORT"))
        rule->mAbort = 1;
    else
        return false;
    return true;
}

// Second pass over the items: the key tells what is expected and the value's kind tells what was
// written. A pair that does not fit is warned about and leaves the rule unchanged.
void readErcItem(T_ErcReading &ioReading, T_ParamValue *ioValue) {
    const char *name = ioValue->mName;
    ErcRule *rule = ioReading.mRule;
    if (name == nullptr) {
        // NET was already consumed by readErcTarget, so it is accepted here without a word.
        if (!is(ioValue->mText, "NET"))
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "unexpected .ERC directive parameter '%s' ignored\n",
                               ioValue->mText);
        return;
    }
    bool check = is(name, "CHECK");
    // Lets a formula through for CHECK alone. The formula cases of the switch rely on this and add
    // the text without testing the key again.
    if (isFormula(ioValue) && !check) {
        ERC_WARNING(ERC_DYNAMIC, ioValue);
        return;
    }
    if (is(name, "NAME") || is(name, "DEVICE") || is(name, "MODEL"))
        return;
    bool width = is(name, "TW");
    bool limit = is(name, "WLIMIT") || is(name, "WARNLIMIT");
    bool word = is(name, "ANALYSIS") || is(name, "DEBUG");
    bool known = check || width || limit || word;
    double value = 0.0;
    switch (ioValue->mKind) {
    case PARAM_REAL:
    case PARAM_PARAMETER:
        // CHECK with a parameter keeps the text as the expression instead of its value. WLIMIT=5
        // is evaluated and stored as 5. When the evaluation fails, none of the later branches
        // applies to a width or limit, so the one warning from evaluateErcValue is not followed by
        // a second.
        if (check && ioValue->mKind == PARAM_PARAMETER)
            erc_AddCheck(rule, ioValue->mText);
        else if ((width || limit) && evaluateErcValue(ioReading, ioValue, &value)) {
            if (width)
                rule->mTimeWidth = value;
            else
                rule->mLimit = static_cast<int32_t>(value);
        } else if (word && ioValue->mKind == PARAM_PARAMETER) {
            if (!ercWord(ioReading, ioValue))
                ERC_WARNING(ERC_BAD_VALUE, ioValue);
        } else if (check || word) {
            ERC_WARNING(ERC_REAL, ioValue);
        } else if (!width && !limit) {
            ERC_WARNING(ERC_IGNORED, ioValue);
        }
        return;
    case PARAM_TEXT:
        // No key takes quoted text. The keys other than the limit get the message that names the
        // string as the reason; the limit and unknown keys get the plain one.
        ERC_WARNING(known && !limit ? ERC_STRING : ERC_IGNORED_STRING, ioValue);
        return;
    case PARAM_FORMULA:
    case PARAM_STATIC_FORMULA:
        erc_AddCheck(rule, ioValue->mText);
        return;
    default:
        // Plain identifiers arrive here. They suit ANALYSIS and DEBUG, while for CHECK and TW the
        // warning names the identifier as the reason.
        if (word) {
            if (!ercWord(ioReading, ioValue))
                ERC_WARNING(ERC_BAD_VALUE, ioValue);
        } else {
            ERC_WARNING(check || width ? ERC_IDENTIFIER : ERC_IGNORED, ioValue);
        }
        return;
    }
}

} // namespace

// Requests the listed outputs for saving in one analysis kind. A name that does not resolve is
// warned about and skipped, but a named or numeric item ends the directive; items resolved before
// it keep their request.
int16_t directive_Print(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues) {
    if (refusedInSubcircuit(kPrint, ioDefinition))
        return 0;
    if (ioValues->mCount == 0)
        return syntaxFailure(kPrint);
    int32_t analysis = printAnalysis(ioValues->mItems[0]);
    // Noise outputs are saved by the noise analysis's own traces, never by .PRINT.
    if (analysis == -1) {
        // Starts after the word NOISE, so .PRINT NOISE without names gives no warning. The origin
        // is reported only if the warning was really written.
        for (int32_t i = 1; i < ioValues->mCount; i++)
            if (KORVA_TypedWarning(WARNING_DIRECTIVE,
                                   ".PRINT NOISE %s saves nothing (use .TRACE NOISE %s)\n",
                                   ioValues->mItems[i]->mText, ioValues->mItems[i]->mText))
                netlist_ReportOrigin();
        return 1;
    }
    // Must be worked out before the default replaces 0. For ".PRINT AC V(out)" the kind is AC and
    // first is 1; for ".PRINT V(out)" the kind is 0, so first stays 0 and the output is saved for
    // the transient analysis.
    int32_t first = analysis != 0 ? 1 : 0;
    if (analysis == 0)
        analysis = kAnalysisTransient;
    for (int32_t i = first; i < ioValues->mCount; i++) {
        const T_ParamValue *value = ioValues->mItems[i];
        if (value->mName != nullptr)
            return syntaxFailure(kPrint);
        if (outputsIsNumeric(value)) {
            KORVA_TypedWarning(WARNING_DIRECTIVE, "invalid analog element '%s' cannot be saved\n",
                               value->mText);
            return syntaxFailure(kPrint);
        }
        // The null scope is the top level, which fits the refusal of sub-circuits above; the final
        // 1 marks the request as one for saving.
        if (output_ResolveName(&gResultLists, analysis, nullptr, value->mText, 1) == nullptr)
            KORVA_TypedWarning(WARNING_DIRECTIVE, "analog element '%s' cannot be saved\n",
                               value->mText);
    }
    return 1;
}

int16_t directive_PrintAll(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues) {
    return withoutItems(kPrintAll, ioDefinition, ioValues,
                        [] { output_SetPrintAll(&gResultLists, 1); });
}

int16_t directive_Lprint(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues) {
    return signalItems(kLprint, ioDefinition, ioValues, "Verilog", lprintItem);
}

int16_t directive_LprintAll(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues) {
    return withoutItems(kLprintAll, ioDefinition, ioValues, [] {
        flagAllSignals(kVerilogLanguage, kSignalInHistory);
        // The loop above marks the signals known so far; the option records the request itself.
        gCircuit.mOptions.mLprintAll = 1;
    });
}

int16_t directive_VhdlPrint(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues) {
    return signalItems(kVhdlPrint, ioDefinition, ioValues, "VHDL", vhdlPrintItem);
}

int16_t directive_VhdlPrintAll(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues) {
    return withoutItems(kVhdlPrintAll, ioDefinition, ioValues, [] {
        flagAllSignals(kVhdlLanguage, kSignalInVhdlDump);
        gCircuit.mOptions.mVhdlPrintAll = 1;
    });
}

// Node names may be numbers as well as words.
int16_t directive_Hist(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues) {
    if (refusedInSubcircuit(kHist, ioDefinition))
        return 0;
    // The whole list is checked before any net is touched, so a malformed item cannot leave the
    // history switched on for just some of the nets.
    for (int32_t i = 0; i < ioValues->mCount; i++) {
        const T_ParamValue *value = ioValues->mItems[i];
        bool bareName = value->mName == nullptr &&
                        (value->mKind == PARAM_NAME || value->mKind == PARAM_PARAMETER ||
                         value->mKind == PARAM_REAL);
        if (!bareName) {
            // A syntax fault is an error with result 0 here, not the warning with result 1 that
            // syntaxFailure gives.
            KORVA_Error("unexpected .HIST directive syntax\n");
            KORVA_Message("Valid syntaxes are:\n");
            KORVA_Message("%s", kHist.mSyntax);
            return 0;
        }
    }
    for (int32_t i = 0; i < ioValues->mCount; i++) {
        // The text is used even for a number, so net 12 is looked up by the name "12" and not by
        // an index.
        const char *net = ioValues->mItems[i]->mText;
        int32_t node = nametable_GetIndex(&gCircuit.mAnalogNodes, "%s", net);
        if (node < 0)
            KORVA_TypedWarning(WARNING_DIRECTIVE, "unknown net %s in .HIST directive ignored\n",
                               net);
        else
            logic_EnableSignalHistory(node);
    }
    return 1;
}

int16_t directive_CreateHisFile(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues) {
    return withoutItems(kCreateHisFile, ioDefinition, ioValues,
                        [] { gCircuit.mOptions.mCreateHisFile = 1; });
}

int16_t directive_CreateIcdFile(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues) {
    return withoutItems(kCreateIcdFile, ioDefinition, ioValues, [] {
        // Added with an OR, so export formats chosen earlier stay selected. The directive still
        // takes effect despite the warning.
        gCircuit.mOptions.mExportFormats |= kExportIcd;
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           ".CREATEICDFILE directive is obsolete and will be removed in a future "
                           "release (use .OPTIONS ICD instead)\n");
    });
}

int16_t directive_Archive(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues) {
    return withoutItems(kArchive, ioDefinition, ioValues, [] {
        char path[KORVA_PATH_SIZE];
        // When no file name can be built, the archive options keep their values and the directive
        // still returns 1.
        if (file_BuildCircuitFileName(path, ".zip") != 0)
            return;
        // Both flags follow from the pointer: when the creation yields null they become 0 and the
        // run goes on without an archive.
        gCircuit.mOptions.mArchive = archive_Create(path);
        gCircuit.mOptions.mArchiveOpen = gCircuit.mOptions.mArchive != nullptr;
        gCircuit.mOptions.mArchiveCreated = gCircuit.mOptions.mArchiveOpen;
    });
}

int16_t directive_Check(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues) {
    if (refusedInSubcircuit(kCheck, ioDefinition))
        return 0;
    // Evaluates the items in place before any is read. If this fails, the options are not passed
    // on at all.
    if (!paramarray_EvaluateAll(nullptr, ioValues))
        return syntaxFailure(kCheck);
    // What is passed on for keys that are not given: ".CHECK" alone sends 1, -1, -1, -1, and
    // ".CHECK ERC=NO WLIMIT=20" sends 0, -1, -1, 20.
    T_ErcOptions options = {1, -1.0, -1.0, -1};
    for (int32_t i = 0; i < ioValues->mCount; i++)
        checkItem(ioValues->mItems[i], options);
    // All four go out together, so a later .CHECK does not carry over values from an earlier one.
    erc_SetOptions(options.mEnabled, options.mStart, options.mStop, options.mLimit);
    return 1;
}

// Works in two passes: the first finds the rule's target and name, the second fills the created
// rule with checks and settings. Only a rule that passes validation is added.
int16_t directive_Erc(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues) {
    if (refusedInSubcircuit(kErc, ioDefinition))
        return 0;
    T_ErcTarget target = readErcTarget(ioValues);
    if (target.mSelection == SELECT_NONE || target.mSelection == SELECT_SEVERAL) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           target.mSelection == SELECT_NONE
                               ? "no NET, DEVICE or MODEL parameter in .ERC directive (must "
                                 "specify one)\n"
                               : "more than one NET, DEVICE or MODEL parameter in .ERC directive "
                                 "(must specify only one)\n");
        return syntaxFailure(kErc);
    }
    ErcRule *rule = createRule(target);
    // Nothing was created, so there is nothing to free; the directive counts as taken.
    if (rule == nullptr)
        return 1;
    T_ErcReading reading = {rule};
    for (int32_t i = 0; i < ioValues->mCount; i++)
        readErcItem(reading, ioValues->mItems[i]);
    // Has to wait until the loop is done, since ANALYSIS may be the last item. With ANALYSIS=DC
    // the transient entry is not set here.
    if (!reading.mAnalysisGiven)
        rule->mAnalyses[kAnalysisTransient] = 1;
    // A rule with a failed evaluation is not validated any more. It has not been handed over yet,
    // so it is deleted here.
    if (reading.mBad || !erc_ValidateRule(rule)) {
        delete rule;
        return syntaxFailure(kErc);
    }
    // The rule is handed over at this point and must not be deleted here afterwards.
    erc_AddRule(rule);
    return 1;
}

// Accepts the directive without looking at its items; the one thing checked is that it stands at
// the top level.
int16_t directive_Trace(T_SubcktDefinition *ioDefinition, T_ParamValueArray *) {
    return refusedInSubcircuit(kTrace, ioDefinition) ? 0 : 1;
}

int16_t directive_Plot(T_SubcktDefinition *ioDefinition, T_ParamValueArray *) {
    return refusedInSubcircuit(kPlot, ioDefinition) ? 0 : 1;
}

// Adds a file that was read to the archive. The path as written decides whether the entry gets a
// name relative to the circuit's directory.
void directive_ArchiveReadFile(const char *inWritten, const char *inFile,
                               const char *inCircuitDirectory, const char *inDescription) {
    std::string entry;
    // A path starting with a slash, backslash, tilde or dollar sign gets no name of its own:
    // "models/a.lib" is given one, "/lib/a.lib" is not. An empty path gets none either, because
    // strchr also finds the terminating zero.
    if (strchr("/\\~$", inWritten[0]) == nullptr)
        entry = archive_PathFrom(inCircuitDirectory, inFile);
    // The entry name points into the local string, which lives until the call has returned.
    archive_AddFile(gCircuit.mOptions.mArchive, inFile, inDescription, nullptr,
                    entry.empty() ? nullptr : entry.c_str());
}

// The names are written out again here, apart from the T_Directive constants used in messages, so
// a renamed directive has to be changed in both places.
void output_RegisterDirectives() {
    directive_RegisterHandler(".ARCHIVE", directive_Archive);
    directive_RegisterHandler(".CHECK", directive_Check);
    directive_RegisterHandler(".CREATEHISFILE", directive_CreateHisFile);
    directive_RegisterHandler(".CREATEICDFILE", directive_CreateIcdFile);
    directive_RegisterHandler(".ERC", directive_Erc);
    directive_RegisterHandler(".HIST", directive_Hist);
    directive_RegisterHandler(".LPRINT", directive_Lprint);
    directive_RegisterHandler(".LPRINTALL", directive_LprintAll);
    directive_RegisterHandler(".PLOT", directive_Plot);
    directive_RegisterHandler(".PRINT", directive_Print);
    directive_RegisterHandler(".PRINTALL", directive_PrintAll);
    directive_RegisterHandler(".TRACE", directive_Trace);
    directive_RegisterHandler(".VHDLPRINT", directive_VhdlPrint);
    directive_RegisterHandler(".VHDLPRINTALL", directive_VhdlPrintAll);
}
