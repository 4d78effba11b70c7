// "Add or edit a formula": an analog trace computed by a formula over the signals of a master
// trace file (the circuit's of the window's kind, or a chosen file in the generic window),
// written with the help of lists of the file's signals, the operators and the functions.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/formula.h"
#include "kernel/core/runstate.h"
#include "kernel/dialogs/conventions.h"
#include "kernel/dialogs/tracecommon.h"
#include "kernel/dialogs/tracedialogs.h"
#include "kernel/results/formulatrace.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "kernel/viewer/fit.h"
#include "kernel/viewer/select.h"
#include "kernel/viewer/wavefiles.h"
#include "korva/numbers.h"
#include "platform/windowing.h"

namespace {

constexpr int32_t kFormulaDialog = 230;
constexpr int32_t kFormulaView = 1;
constexpr int32_t kFormulaClose = 2;
constexpr int32_t kFormulaSignals = 1234;
constexpr int32_t kFormulaName = 1235;
constexpr int32_t kFormulaOperators = 1236;
constexpr int32_t kFormulaFunctions = 1237;
constexpr int32_t kFormulaMessage = 1239;
constexpr int32_t kFormulaText = 1240;

// Both sizes count the terminating zero, so applyFormula keeps at most 255 characters of a name
// and 1023 of a formula.
constexpr int32_t kFormulaNameSize = 256;
constexpr int32_t kFormulaTextSize = 1024;

// Controls with the id -1 are fixed labels that no handler addresses; the message line has an id
// because help and errors are written to it.
constexpr T_DialogControl kFormulaControls[] = {
    {kControlText, -1, "Name:"},
    {kControlEdit, kFormulaName, "", kLayoutSameRow | kLayoutStretch, 200},
    {kControlText, -1, "Formula:"},
    {kControlEdit, kFormulaText, "", kLayoutSameRow | kLayoutStretch, 360},
    {kControlText, -1, "Signals:"},
    {kControlText, -1, "Operators:", kLayoutSameRow},
    {kControlText, -1, "Functions:", kLayoutSameRow},
    {kControlList, kFormulaSignals, "", 0, 200, 200},
    {kControlList, kFormulaOperators, "", kLayoutSameRow, 60, 200},
    {kControlList, kFormulaFunctions, "", kLayoutSameRow, 120, 200},
    {kControlText, kFormulaMessage, "", kLayoutStretch},
    {kControlButton, kFormulaView, "&View"},
    {kControlButton, kFormulaClose, "&Close", kLayoutSameRow},
};

// The control count is computed from the array, so a row can be added without changing a number
// here.
constexpr T_DialogResource kFormulaResource = {
    kFormulaDialog, "Add or edit a formula", kFormulaControls,
    static_cast<int32_t>(sizeof kFormulaControls / sizeof kFormulaControls[0])};

struct T_FunctionHelp {
    const char *mName;
    const char *mHelp;
};

// Looked up by exact name, so each alias has its own row with the same text. A name added to
// functions() needs a row here, or selecting it shows an empty message.
constexpr T_FunctionHelp kFunctionHelp[] = {
    {"abs", "abs(v) -> absolute value of v"},
    {"acos", "acos(v) -> arc cosine of real/complex v"},
    {"asin", "asin(v) -> arc sine of real/complex v"},
    {"atan", "atan(v) -> arc tangent of real/complex v"},
    {"cos", "cos(v) -> cosine of real/complex v, where v is defined in radians"},
    {"cosh", "cosh(v) -> hyperbolic cosine of real/complex v"},
    {"ln", "ln(v) -> neperian logarithm of v"},
    {"log", "log(v), log10(v) -> decimal logarithm of v"},
    {"log10", "log(v), log10(v) -> decimal logarithm of v"},
    {"max", "max(v1, v2) -> maximum of v1 and v2"},
    {"min", "min(v1, v2) -> minimum of v1 and v2"},
    {"mod", "mod(v) -> modulo by 2 of v ; equivalent to v%2"},
    {"pwr", "pwr(v1, v2) -> v1 to the power of v2 ; equivalent to v1**v2 or v1^v2"},
    {"p10", "p10(v) -> 10 to the power of v; equivalent to 10**v or 10^v"},
    {"sgn", "sgn(v), sign(v) -> returns +1 if v is positive, -1 if v is negative, 0 if v is zero"},
    {"sign", "sgn(v), sign(v) -> returns +1 if v is positive, -1 if v is negative, 0 if v is zero"},
    {"sin", "sin(v) -> sine of real/complex v, where v is defined in radians"},
    {"sinh", "sinh(v) -> hyperbolic sine of real/complex v"},
    {"tan", "tan(v) -> tangent of real/complex v, where v is defined in radians"},
    {"tanh", "tanh(v) -> hyperbolic tangent of real/complex v"},
    {"exp", "exp(v) -> exponent of real/complex v"},
    {"sqr", "sqr(v) -> square of real/complex v"},
    {"sqrt", "sqrt(v) -> square root of real/complex v"},
    {"d", "d(v) -> derivative of v"},
    {"s", "s(v) -> integral of v"},
    {"x", "x() -> abcissa ; x() takes no argument"},
    {"conj", "conj(v) -> conjugate of complex number v"},
    {"db", "db(v), magdb(v) -> value in DB's of v (20*log10(v))"},
    {"magdb", "db(v), magdb(v) -> value in DB's of v (20*log10(v))"},
    {"freq", "freq() -> frequency ; freq() takes no argument"},
    {"groupdelay", "g(v), groupdelay(v) -> groupdelay of v"},
    {"im", "im(v), img(v) -> imaginary part of complex v"},
    {"img", "im(v), img(v) -> imaginary part of complex v"},
    {"m", "m(v), mag(v) -> magnitude of complex v"},
    {"mag", "m(v), mag(v) -> magnitude of complex v"},
    {"phase", "p(v), phase(v) -> phase of v"},
    {"re", "r(v), re(v) -> real part of complex v"},
};

// The dialog that runs: its window, the kind, and the file whose signals it lists.
struct T_FormulaRun {
    void *mWindow = nullptr;
    ViewerWindowContext *mContext = nullptr;
    int32_t mKind = 0;
    // Filled only in the generic kind, where the user chooses the file; otherwise it keeps its
    // default state.
    T_PreparedWaveform mFile;
    // Path of the file that supplies both the signal list and the values a formula is computed
    // from.
    std::string mSource;
};

// The dialog callbacks receive only the dialog handle, so they reach the run through this one
// object; one formula dialog can run at a time.
T_FormulaRun sFormula;

std::string upper(std::string inText) {
    // The cast to unsigned char matters: toupper is undefined for negative values other than EOF,
    // which a plain char above 127 can be.
    for (char &c : inText)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return inText;
}

// The formula trace of that name in the kind, null when none.
ViewerTrace *findFormulaTrace(const std::string &inName) {
    // Only formula traces match, so an ordinary trace of the same name is neither loaded into the
    // dialog nor replaced. Case is ignored in the comparison.
    for (ViewerTrace *trace = gResultLists.mTraces[sFormula.mKind]; trace != nullptr;
         trace = trace->mNext)
        if (trace->mOutput != nullptr && trace->mOutput->mKind == OUTPUT_FORMULA &&
            trace->mName != nullptr && strcasecmp(trace->mName, inName.c_str()) == 0)
            return trace;
    return nullptr;
}

std::vector<std::string> operators() {
    std::vector<std::string> entries = {"+", "-", "*", "/"};
    // In the AC kind the remainder and power operators are left out of the list.
    if (sFormula.mKind != kAnalysisAc)
        entries.insert(entries.end(), {"%", "^", "**"});
    entries.insert(entries.end(), {"(", ")"});
    return entries;
}

std::vector<std::string> functions() {
    std::vector<std::string> entries = {"abs", "acos", "asin",  "atan", "cos",  "cosh", "d",
                                        "ln",  "log",  "log10", "max",  "min",  "mod",  "pwr",
                                        "p10", "sgn",  "sign",  "sin",  "sinh", "tan",  "tanh",
                                        "exp", "s",    "sqr",   "sqrt"};
    // The AC kind gets the functions on complex values and freq, the other kinds get x instead.
    if (sFormula.mKind == kAnalysisAc)
        entries.insert(entries.end(), {"conj", "db", "freq", "groupdelay", "im", "img", "m", "mag",
                                       "magdb", "phase", "re"});
    else
        entries.emplace_back("x");
    return entries;
}

const char *functionHelp(const std::string &inName) {
    for (const T_FunctionHelp &help : kFunctionHelp)
        if (inName == help.mName)
            return help.mHelp;
    return "";
}

// View needs both a name and a formula. Called after each edit of either field and after each
// insertion, so the button follows their content.
void enableView(void *inDialog) {
    setup_Enable(inDialog, kFormulaView,
                 !setup_Text(inDialog, kFormulaName).empty() &&
                     !setup_Text(inDialog, kFormulaText).empty());
}

// Empty when the list has no selection, which the interface reports as a negative index, or when
// the entry cannot be fetched; callers treat the empty string as nothing to do.
std::string selectedEntry(void *inDialog, int32_t inList) {
    int32_t selected = gSetupUi->mListGetSelection(inDialog, inList);
    char entry[kFormulaNameSize] = "";
    if (selected < 0 || !gSetupUi->mListGetString(inDialog, inList, selected, entry, sizeof entry))
        return "";
    return entry;
}

// The formula's selection replaced by the text, the caret put that many characters back from
// the text's end.
void insertIntoFormula(void *inDialog, const std::string &inText, int32_t inBack) {
    std::string formula = setup_Text(inDialog, kFormulaText);
    int32_t start = 0;
    int32_t end = 0;
    gSetupUi->mGetEditSelection(inDialog, kFormulaText, &start, &end);
    const auto length = static_cast<int32_t>(formula.size());
    // The selection is limited to the text just read, because substr throws when its start lies
    // past the end. The end is limited from start on, so a reversed range becomes a plain
    // insertion point.
    start = std::clamp(start, 0, length);
    end = std::clamp(end, start, length);
    formula = formula.substr(0, static_cast<size_t>(start)) + inText +
              formula.substr(static_cast<size_t>(end));
    gSetupUi->mSetText(inDialog, kFormulaText, formula.c_str());
    // With "V(A)+" and the caret at 5, inserting "abs()" with inBack 1 gives 5 + 5 - 1 = 9,
    // between the parentheses, ready for the argument.
    const auto caret = static_cast<int32_t>(start + inText.size()) - inBack;
    gSetupUi->mSelectText(inDialog, kFormulaText, caret, caret);
    enableView(inDialog);
}

// Signals and operators go in as listed, with the caret behind them; function names also get
// parentheses.
void formulaDoubleClick(void *inDialog, int32_t *ioId) {
    if (*ioId != kFormulaSignals && *ioId != kFormulaOperators && *ioId != kFormulaFunctions)
        return;
    std::string entry = selectedEntry(inDialog, *ioId);
    if (entry.empty())
        return;
    if (*ioId != kFormulaFunctions) {
        insertIntoFormula(inDialog, entry, 0);
        return;
    }
    // Functions without an argument leave the caret after their parentheses.
    insertIntoFormula(inDialog, entry + "()", entry == "x" || entry == "freq" ? 0 : 1);
}

int16_t formulaInit(void *inDialog) {
    std::vector<std::string> names;
    // Without a readable source path the signal list stays empty, and the dialog still opens.
    if (!sFormula.mSource.empty() && file_Exists(sFormula.mSource.c_str()))
        waveform_ListSignals(sFormula.mSource.c_str(), names);
    setup_FillList(inDialog, kFormulaSignals, names);
    setup_FillList(inDialog, kFormulaOperators, operators());
    setup_FillList(inDialog, kFormulaFunctions, functions());
    // When the selected trace is a formula, the dialog starts with its name and text, so editing
    // it is the default.
    ViewerTrace *selected = viewer_GetSelectedTrace(sFormula.mKind);
    if (selected != nullptr && selected->mOutput != nullptr &&
        selected->mOutput->mKind == OUTPUT_FORMULA) {
        gSetupUi->mSetText(inDialog, kFormulaName, selected->mName);
        gSetupUi->mSetText(inDialog, kFormulaText, selected->mOutput->mFormulaText);
    }
    gSetupUi->mSetText(inDialog, kFormulaMessage, "");
    // Set after the fields are filled, so View starts disabled even when they have content; a
    // later edit or insertion lets enableView decide.
    setup_Enable(inDialog, kFormulaView, false);
    gSetupUi->mSetDoubleClick(inDialog, formulaDoubleClick);
    return 1;
}

// A failure: the new trace freed, a graph made for it deleted, the reason shown.
void dropNewTrace(void *inDialog, ViewerTrace *ioTrace, int16_t inNewGraph, const char *inReason) {
    viewer_FreeTrace(sFormula.mKind, ioTrace);
    // A negative number means the trace was to replace another one, whose graph must stay.
    if (inNewGraph >= 0)
        viewer_DeleteGraph(sFormula.mKind, inNewGraph);
    gSetupUi->mSetText(inDialog, kFormulaMessage, inReason);
}

// Builds and computes the new trace completely before the old one of that name is deleted, so a
// formula that cannot be computed leaves the old trace in place. An existing formula with the same
// text is not computed again, only selected. Errors go to the message line and the dialog stays
// open.
void applyFormula(void *inDialog) {
    const int32_t kind = sFormula.mKind;
    // The old selection goes first, so at the end only the shown trace is selected; a failed
    // formula ends with none selected.
    viewer_UnselectAll(sFormula.mContext);
    const std::string name =
        upper(setup_Text(inDialog, kFormulaName).substr(0, kFormulaNameSize - 1));
    const std::string text =
        upper(setup_Text(inDialog, kFormulaText).substr(0, kFormulaTextSize - 1));
    ViewerTrace *replaced = findFormulaTrace(name);
    ViewerTrace *shown = replaced;
    // The texts are compared without regard to case, like the names, so retyping a formula in
    // lower case does not count as a change.
    if (replaced == nullptr || strcasecmp(replaced->mOutput->mFormulaText, text.c_str()) != 0) {
        // A replacement takes over the graph of the old trace and creates none; newGraph then
        // stays -1, which tells the failure paths that there is no graph to delete.
        const int16_t newGraph = replaced != nullptr ? -1 : viewer_NewGraph(kind, 1);
        const int16_t graph = replaced != nullptr ? replaced->mGraph : newGraph;
        if (graph < 0)
            return;
        ViewerTrace *trace = trace_Create(kind, graph, kind == kTraceGenericKind ? 1 : 0,
                                          name.c_str(), nullptr, text.c_str());
        // No trace exists to be freed here, so only the graph made for it is taken back.
        if (trace == nullptr) {
            if (newGraph >= 0)
                viewer_DeleteGraph(kind, newGraph);
            return;
        }
        char message[kFormulaTextSize] = "";
        // The values come from the source file on each View, so that file must stay available as
        // long as the dialog runs.
        if (!trace_ComputeFormulaFromFile(trace, sFormula.mSource.c_str(), message,
                                          sizeof message)) {
            dropNewTrace(inDialog, trace, newGraph, message);
            return;
        }
        // The new trace keeps the number of the one it replaces.
        if (replaced != nullptr)
            trace->mNumber = replaced->mNumber;
        viewer_AppendTrace(kind, trace);
        // The running analysis computes the formula point by point from its parsed form.
        T_OutputItem *item = trace->mOutput;
        // The generic kind shows a chosen file and has no analysis behind it, so it needs no
        // parsed form; a form that already exists is kept.
        if (kind != kTraceGenericKind && item->mFormula == nullptr) {
            item->mFormula =
                formula_Parse(kind, nullptr, item->mFormulaText, nullptr, message, sizeof message);
            if (item->mFormula == nullptr) {
                dropNewTrace(inDialog, trace, newGraph, message);
                return;
            }
        }
        // Deleted only now that nothing can fail any more. From here on replaced must not be used,
        // which is why shown is set to the new trace below.
        if (replaced != nullptr)
            viewer_DeleteTrace(kind, replaced);
        gSetupUi->mSetText(inDialog, kFormulaMessage, "");
        trace_FitAfterAdding(sFormula.mContext, kind, trace->mGraph, trace);
        trace_RedrawWindow(sFormula.mWindow, trace->mGraph);
        shown = trace;
    }
    // The position is asked for after the deletion, because removing the old trace can shift the
    // places in its graph.
    viewer_SetTraceSelected(sFormula.mContext, viewer_TracePositionInGraph(kind, shown), shown, 1,
                            nullptr, 0);
}

// A result of 1 keeps the dialog open and 0 ends it, so View can be pressed repeatedly with
// different formulas.
int16_t formulaCommand(void *inDialog, int32_t *ioId, int32_t inCode) {
    switch (*ioId) {
    case kFormulaView:
        applyFormula(inDialog);
        return 1;
    case kFormulaClose:
        return 0;
    case kFormulaName:
        if (inCode != kNotifyChange)
            return 1;
        gSetupUi->mSetText(inDialog, kFormulaMessage, "");
        // Typing the name of an existing formula loads its text; changing that text and pressing
        // View then replaces the trace. For an unknown name the formula field keeps its content.
        if (ViewerTrace *trace = findFormulaTrace(upper(setup_Text(inDialog, kFormulaName))))
            gSetupUi->mSetText(inDialog, kFormulaText, trace->mOutput->mFormulaText);
        enableView(inDialog);
        return 1;
    case kFormulaText:
        if (inCode == kNotifyChange)
            enableView(inDialog);
        return 1;
    case kFormulaSignals:
    case kFormulaOperators:
    case kFormulaFunctions:
        if (inCode != kNotifySelect && inCode != kNotifyClick)
            return 1;
        // Clearing the other two lists leaves at most one selected entry, so the help shown
        // belongs to the entry just clicked.
        for (int32_t list : {kFormulaSignals, kFormulaOperators, kFormulaFunctions})
            if (list != *ioId)
                gSetupUi->mListSetSelection(inDialog, list, -1, 0);
        // functionHelp returns a pointer to constant text, not into the temporary entry name, so
        // the message stays valid for the call.
        gSetupUi->mSetText(inDialog, kFormulaMessage,
                           *ioId == kFormulaFunctions
                               ? functionHelp(selectedEntry(inDialog, kFormulaFunctions))
                               : "");
        return 1;
    default:
        return 1;
    }
}

// Nothing to release here: viewer_RunFormulaDialog cleans up after mRunModal has returned.
void formulaClose(void *, int32_t) {}

} // namespace

int16_t viewer_RunFormulaDialog(void *inWindow) {
    ViewerWindowContext *context = trace_WindowContext(inWindow);
    if (context == nullptr || gSetupUi == nullptr)
        return 0;
    const int32_t kind = context->mKind;
    // The kind later indexes the trace lists, so a window of another kind is turned away before
    // the dialog opens.
    if (kind != kTraceGenericKind && (kind < kAnalysisPowerup || kind > kAnalysisNoise))
        return 0;
    sFormula = T_FormulaRun{};
    sFormula.mWindow = inWindow;
    sFormula.mContext = context;
    sFormula.mKind = kind;
    if (kind == kTraceGenericKind) {
        char chosen[KORVA_PATH_SIZE];
        // A cancelled choice or a file that cannot be prepared ends the run before a dialog
        // appears.
        if (!trace_ChooseFile(nullptr, "", chosen) ||
            !waveform_PrepareForReading(chosen, T_WaveformUse::kFormula, sFormula.mFile))
            return 0;
        // The path of the prepared file is used from here on, not the name that was chosen.
        sFormula.mSource = sFormula.mFile.mPath;
    } else {
        sFormula.mSource = trace_FormulaSourcePath(kind, nullptr);
    }
    const int32_t result =
        gSetupUi->mRunModal(kFormulaResource, formulaInit, formulaCommand, formulaClose, 1);
    // Released only after the modal loop, because both the signal list and each View read through
    // mSource.
    waveform_ReleasePrepared(sFormula.mFile);
    // Drops the window and context pointers, so nothing from this run is left for the next one.
    sFormula = T_FormulaRun{};
    return result == kFormulaView ? 1 : 0;
}
