// The word-level directive interpreter. Its messages end with the line itself, so that the
// user sees which line was meant.
#include "kernel/elaboration/interpret.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/devicekind.h"
#include "kernel/core/sweep.h"
#include "kernel/logic/clock.h"
#include "kernel/logic/hdlside.h"
#include "kernel/logic/itf.h"
#include "kernel/logic/signal.h"
#include "kernel/netlist/directive_common.h"
#include "kernel/netlist/linereader.h"
#include "kernel/netlist/map.h"
#include "kernel/results/traces.h"
#include "kernel/solver/breaks.h"
#include "korva/messages.h"
#include "korva/numbers.h"
#include "korva/z3av.h"

namespace {

constexpr double kBoundLimit = 1e30;
constexpr double kBoundFloor = 1e-30;

// The words of the line being interpreted.
struct T_Line {
    // The text is the original line, kept for the messages. The words belong to the caller's
    // array, which a new split may replace, so splitAgain renews the pointer.
    const char *mText;
    T_NetlistWord *mWords;
    int32_t mCount;

    // A word past the end reads as an empty string, so the readers can test optional words without
    // looking at the count first.
    const char *word(int32_t inIndex) const { return inIndex < mCount ? mWords[inIndex] : ""; }
    bool wordIs(int32_t inIndex, const char *inWord) const {
        return strcasecmp(word(inIndex), inWord) == 0;
    }
};

bool interpretStartsWith(const char *inText, const char *inPrefix) {
    // Case counts here, unlike in wordIs and in the whole-word comparisons of the dispatcher.
    return strncmp(inText, inPrefix, strlen(inPrefix)) == 0;
}

// A number with a scale suffix, a .PARAM name or a formula; false after the error.
bool readValue(const T_Line &inLine, const char *inWord, double *outValue) {
    // The reason is filled by the conversion and goes into the message. The readers answer a false
    // from here with 0, a failure, where a refused directive gives 1.
    char reason[kReasonSize] = "";
    if (KORVA_ExtractValue(nullptr, inWord, outValue, reason, sizeof reason))
        return true;
    KORVA_Error("unable to extract %s value '%s' (%s)\n%s\n", inLine.word(0), inWord, reason,
                inLine.mText);
    return false;
}

void unrecognized(const T_Line &inLine) {
    // The origin is reported just when the warning call returns nonzero, so it does not appear by
    // itself.
    if (KORVA_TypedWarning(WARNING_DIRECTIVE, "unrecognized directive ignored\n%s\n", inLine.mText))
        netlist_ReportOrigin();
}

// The resistance a .RTOLOW_<level> or .RTOHIGH_<level> directive sets, or null for an unknown
// level.
double *verilogResistance(const char *inLevel, bool inHigh) {
    int16_t level = 0;
    if (!itf_StrengthFromName(inLevel, &level))
        return nullptr;
    T_InterfaceSettings &itf = gCircuit.mInterface;
    // Returns the address of the setting, not its value, so that readResistance can store through
    // it. The level found by name is the index into both tables.
    return &(inHigh ? itf.mVerilogRtoHigh : itf.mVerilogRtoLow)[level];
}

// The resistance of .VHDLRTOLOW_<c> or .VHDLRTOHIGH_<c>, c one of 0, 1, X and Z, or null.
double *vhdlResistance(const char *inValue, bool inHigh) {
    int16_t slot = 0;
    if (!itf_VhdlValueFromChar(inValue, &slot))
        return nullptr;
    T_InterfaceSettings &itf = gCircuit.mInterface;
    return &(inHigh ? itf.mVhdlRtoHigh : itf.mVhdlRtoLow)[slot];
}

// Word 1 of a resistance directive into its setting.
int16_t readResistance(const T_Line &inLine, double *outResistance) {
    // The two failures differ: an unknown name in the directive is a warning and the netlist goes
    // on, while a bad number is an error and gives 0. The setting is written after the number has
    // been read, so it keeps its old value then.
    if (outResistance == nullptr) {
        unrecognized(inLine);
        return 1;
    }
    double value = 0.0;
    if (!readValue(inLine, inLine.word(1), &value))
        return 0;
    *outResistance = value;
    return 1;
}

// The settings of a .DC line; false after the warning that refuses it.
bool parseDc(T_Line &ioLine) {
    T_Circuit &c = gCircuit;
    // Cleared first, so that a logarithmic scale from an earlier .DC line does not carry over to
    // one without a scale word.
    c.mDc.mLog = 0;
    c.mLogAxis[ANALYSIS_DC] = 0;
    // The index of the swept name, with start, stop and step in the three words after it. ".DC V1
    // 0 5 1" has it at 1, ".DC LIN V1 0 5 1" at 2.
    int32_t first = 1;
    if (ioLine.wordIs(1, "LIN") || ioLine.wordIs(1, "DEC")) {
        c.mDc.mLog = ioLine.wordIs(1, "DEC") ? 1 : 0;
        c.mLogAxis[ANALYSIS_DC] = c.mDc.mLog;
        first = 2;
    }
    // Device names are upper-case, as everywhere in the netlist, whatever case the line has.
    std::string name = ioLine.word(first);
    for (char &character : name)
        character = static_cast<char>(toupper(static_cast<unsigned char>(character)));
    // The field may be left out for voltage sources and the temperature: V1 becomes V1.VALUE.
    // Other devices have to name it, so R1 alone finds no point below and is refused.
    if ((name[0] == 'V' || name == "TEMPERATURE") && name.find(".VALUE") == std::string::npos)
        name += ".VALUE";
    // Split at the last point, so a device name may contain points itself.
    size_t point = name.rfind('.');
    if (point == std::string::npos) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "DC analysis directive ignored (cannot find field (.Value, .Width or "
                           ".Length) in: %s)\n%s\n",
                           name.c_str(), ioLine.mText);
        return false;
    }
    std::string device = name.substr(0, point);
    const char *field = name.c_str() + point + 1;
    // Names starting with M take Width or Length and the others Value; the two tests together
    // leave no other pair.
    if (device[0] != 'M' && strcasecmp(field, "VALUE") != 0) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "DC analysis directive ignored (cannot find field .Value: %s)\n%s\n",
                           name.c_str(), ioLine.mText);
        return false;
    }
    if (device[0] == 'M' && strcasecmp(field, "WIDTH") != 0 && strcasecmp(field, "LENGTH") != 0) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "DC analysis directive ignored (cannot find field (.Width or .Length) "
                           "in: %s)\n%s\n",
                           name.c_str(), ioLine.mText);
        return false;
    }
    int32_t kind = 0, index = -1;
    // The temperature is not a device, so the lookup that would fail for it is skipped.
    if (strcasecmp(device.c_str(), "TEMPERATURE") != 0 &&
        !device_KindFromName(device.c_str(), &kind, &index)) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "DC analysis directive ignored (cannot find device: %s)\n%s\n",
                           device.c_str(), ioLine.mText);
        return false;
    }
    // The numbers go straight into the circuit's settings, so a line refused from here on may have
    // changed some of them. readDc then refuses the analysis as a whole.
    double *targets[] = {&c.mDc.mStart, &c.mDc.mStop, &c.mDc.mIncrement};
    for (int32_t i = 0; i < 3; i++) {
        char reason[kReasonSize] = "";
        if (!KORVA_ExtractValue(nullptr, ioLine.word(first + 1 + i), targets[i], reason,
                                sizeof reason)) {
            KORVA_TypedWarning(WARNING_DIRECTIVE, "DC analysis directive ignored (%s)\n%s\n",
                               reason, ioLine.mText);
            return false;
        }
    }
    // A second sweep (".DC V1 0 5 1 V2 0 1 1" elsewhere) would otherwise be dropped unseen.
    if (ioLine.mCount > first + 4) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "DC analysis directive ignored (one swept value only, a .STEP "
                           "parameter sweep steps a second: %s)\n%s\n",
                           ioLine.word(first + 4), ioLine.mText);
        return false;
    }
    double start = c.mDc.mStart, stop = c.mDc.mStop, third = c.mDc.mIncrement;
    int64_t steps = 0;
    if (c.mDc.mLog) {
        // On a decade scale the third number is points per decade, and both ends must be positive
        // for the logarithm.
        const char *refusal = third < 1.0    ? "Number of points must be greater than 1"
                              : start <= 0.0 ? "Start value must be strictly positive"
                              : stop <= 0.0  ? "Stop value must be strictly positive"
                                             : nullptr;
        if (refusal != nullptr) {
            KORVA_TypedWarning(WARNING_DIRECTIVE, "DC analysis directive ignored (%s).\n%s\n",
                               refusal, ioLine.mText);
            return false;
        }
        // Ten points per decade from 1 to 1000 give 10 * 3 = 30 steps. The absolute value makes a
        // sweep from 1000 down to 1 count the same.
        steps = sweep_CountSteps(third * fabs(log10(stop / start)), 1.0);
    } else {
        // A zero step would give no finite number of steps.
        if (fabs(third) > fabs(stop - start) || third == 0.0) {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "DC analysis directive ignored (Step value is too large).\n%s\n",
                               ioLine.mText);
            return false;
        }
        steps = sweep_CountSteps(stop - start, fabs(third));
    }
    // Counted as .STEP counts: a quotient a few ulps above a whole number is that number.
    c.mDc.mCount = steps >= 0 ? static_cast<int32_t>(steps) : INT32_MAX;
    // Stored last, with its field, when the rest of the line has been accepted; a name too long
    // for the buffer is cut.
    snprintf(c.mDc.mName, sizeof c.mDc.mName, "%s", name.c_str());
    return true;
}

int16_t readDc(T_Line &ioLine) {
    // A refused line withdraws the analysis but still returns 1, since its warning has been given
    // and the netlist can go on.
    if (!parseDc(ioLine))
        directive_RefuseAnalysis(ANALYSIS_DC);
    return 1;
}

int32_t traceKindOf(const T_Line &inLine) {
    struct T_KindWord {
        const char *mWord;
        int32_t mKind;
    };
    // Two words lead to the power-up analysis, OPTRAN and POWERUP. A word outside the table gives
    // -1, which readTrace refuses.
    constexpr T_KindWord kKinds[] = {{"DC", ANALYSIS_DC},           {"AC", ANALYSIS_AC},
                                     {"TRAN", ANALYSIS_TRAN},       {"OPTRAN", ANALYSIS_POWERUP},
                                     {"POWERUP", ANALYSIS_POWERUP}, {"NOISE", ANALYSIS_NOISE},
                                     {"MATH", ANALYSIS_MATH}};
    for (const T_KindWord &entry : kKinds)
        if (inLine.wordIs(1, entry.mWord))
            return entry.mKind;
    return -1;
}

// A y bound of a graph, limited to +-1e30 and 0 below 1e-30.
double boundedValue(double inValue) {
    // 1e-31 becomes 0, 5e40 becomes 1e30 and -5e40 becomes -1e30.
    if (fabs(inValue) < kBoundFloor)
        return 0.0;
    return std::max(-kBoundLimit, std::min(kBoundLimit, inValue));
}

int16_t readTrace(T_Line &ioLine) {
    int32_t kind = traceKindOf(ioLine);
    if (kind < 0) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "Analysis type keyword expected... (AC, DC, TRAN or OPTRAN)\n%s\n",
                           ioLine.mText);
        return 1;
    }
    // The graph comes first because trace_Create needs its number; it is deleted at the end if no
    // word gave a trace.
    int16_t graph = viewer_NewGraph(kind, 1);
    if (graph < 0) {
        KORVA_Error("out of memory\n%s\n", ioLine.mText);
        return 0;
    }
    bool traced = false;
    for (int32_t i = 2; i < ioLine.mCount; i++) {
        char *word = ioLine.mWords[i];
        // A bound may stand anywhere among the words, in either case, and applies to the whole
        // graph: "Max=5" reads the 5 from the fifth character on.
        bool upper = strncasecmp(word, "Max=", 4) == 0;
        if (upper || strncasecmp(word, "Min=", 4) == 0) {
            double value = 0.0;
            if (!readValue(ioLine, word + 4, &value))
                return 0;
            ViewerGraph *bounds = viewer_GetGraph(kind, graph);
            (upper ? bounds->mYMax : bounds->mYMin) = boundedValue(value);
            // The range given is the one "Vertical Fit From Pattern" comes back to.
            bounds->mSavedYMin = bounds->mYMin;
            bounds->mSavedYMax = bounds->mYMax;
            bounds->mFlags |= GRAPH_SAVED_RANGE;
            // The word is used up and blanked in the caller's array, so what goes through the
            // words later finds an empty one, as the test below does.
            word[0] = '\0';
            continue;
        }
        if (word[0] == '\0')
            continue;
        std::string name = word;
        const char *expression = nullptr;
        std::string expressionText;
        // A formula in braces was cut at its blanks. The words are joined again up to the closing
        // brace, or to the end of the line if there is none: "{gain = a / b}" gives the name
        // "gain" and the expression "a / b".
        if (word[0] == '{') {
            std::string text = word + 1;
            while (text.find('}') == std::string::npos && i + 1 < ioLine.mCount)
                text += std::string(" ") + ioLine.mWords[++i];
            text = text.substr(0, text.find('}'));
            size_t equals = text.find('=');
            name = text.substr(0, equals);
            // If the name is all blanks the search gives npos, and npos + 1 is 0, so the whole
            // name is erased; the erase on the expression below empties it in the same case.
            name.erase(name.find_last_not_of(' ') + 1);
            expressionText = equals != std::string::npos ? text.substr(equals + 1) : "";
            expressionText.erase(0, expressionText.find_first_not_of(' '));
            // Points into expressionText, which is declared outside this block so that the text
            // still exists when trace_Create reads it. Braces without "=" give an empty
            // expression, a plain word gives null.
            expression = expressionText.c_str();
        }
        ViewerTrace *trace = trace_Create(kind, graph, 0, name.c_str(), nullptr, expression);
        if (trace == nullptr) {
            // An unknown element costs just its own trace; the words after it are still read.
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "analog element '%s' referenced in .TRACE directive does not "
                               "exist...\n%s\n",
                               name.c_str(), ioLine.mText);
            continue;
        }
        viewer_AppendTrace(kind, trace);
        traced = true;
    }
    if (!traced)
        viewer_DeleteGraph(kind, graph);
    // The graph and its traces come from the netlist, so building them leaves the viewer's
    // modified flag at 0.
    viewer_SetModified(kind, 0);
    return 1;
}

// A signal with a Verilog view, or null.
T_LogicSignal *verilogSignal(const char *inName) {
    // Without a table of signal names there is nothing to search.
    if (gCircuit.mLogicSignals.mNames == nullptr)
        return nullptr;
    T_LogicSignal *signal =
        logic_GetSignal(KORVA_HashGetData(gCircuit.mLogicSignals.mNames, "%s", inName));
    // A signal that exists without the Verilog language flag is treated like an unknown one, so
    // the callers have one null to test.
    return signal != nullptr && (signal->mLanguages & LANG_VERILOG) ? signal : nullptr;
}

// Splits the line again into the caller's array; false after the error.
bool splitAgain(T_Line &ioLine, const char *inText, bool inExpandBuses, T_NetlistWord **ioWords,
                int32_t *ioCapacity) {
    int16_t done =
        inExpandBuses ? netlist_SplitLineExpandBuses(inText, 1, ioWords, ioCapacity, &ioLine.mCount)
                      : netlist_SplitLine(inText, 1, ioWords, ioCapacity, &ioLine.mCount);
    // Taken over even after a failure, since the split gets the array by address and may have
    // replaced it. Pointers to earlier words must not be used after this.
    ioLine.mWords = *ioWords;
    if (!done)
        KORVA_Error("internal error: get_words_in_line\n%s\n", ioLine.mText);
    return done != 0;
}

int16_t readLogicTrace(T_Line &ioLine, T_NetlistWord **ioWords, int32_t *ioCapacity) {
    std::string text = ioLine.mText;
    // Separators and brackets become blanks, so "(A,B;C)" reads as three words.
    for (char &character : text)
        if (strchr(",;()", character) != nullptr)
            character = ' ';
    // Split with the buses left whole at first: the trace is named by the words as written, and
    // the members are expanded further down.
    if (!splitAgain(ioLine, text.c_str(), false, ioWords, ioCapacity))
        return 0;
    if (ioLine.mCount <= 2) {
        KORVA_Error(".LTRACE directive does not match the syntax\n%s\n", ioLine.mText);
        return 0;
    }
    if (!ioLine.wordIs(1, "TRAN")) {
        KORVA_Error(".LTRACE directive missing <TRAN>\n%s\n", ioLine.mText);
        return 0;
    }
    int16_t graph = viewer_NewGraph(ANALYSIS_TRAN, 0);
    if (graph < 0) {
        KORVA_Error("out of memory\n%s\n", ioLine.mText);
        return 0;
    }
    // Whatever refuses the trace leaves no empty graph behind.
    auto refuse = [graph](int16_t inResult) {
        viewer_DeleteGraph(ANALYSIS_TRAN, graph);
        return inResult;
    };
    ViewerTrace *trace = nullptr;
    // Three words are a single signal without a radix. More words start with a radix and make a
    // bus trace.
    if (ioLine.mCount == 3) {
        T_LogicSignal *signal = verilogSignal(ioLine.word(2));
        if (signal == nullptr) {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "directive .LTRACE ignored (< %s > is not a Verilog node)\n%s\n",
                               ioLine.word(2), ioLine.mText);
            return refuse(1);
        }
        int32_t type = signal->mValue.mZ3AVType;
        // Logic and strength values share one source, integers and reals have their own, and
        // another type gives -1 and is refused.
        int32_t source = type == Z3AV_LOG || type == Z3AV_STRENGTH ? TRACE_LOGIC
                         : type == Z3AV_INT                        ? TRACE_VHDL_INTEGER
                         : type == Z3AV_REAL                       ? TRACE_VHDL_REAL
                                                                   : -1;
        if (source < 0) {
            KORVA_TypedWarning(WARNING_MISC,
                               "directive .LTRACE ignored (< %s > not a valid type)\n%s\n",
                               ioLine.word(2), ioLine.mText);
            return refuse(1);
        }
        trace = trace_Allocate(ANALYSIS_TRAN, graph, ioLine.word(2), source);
        if (trace == nullptr) {
            KORVA_Error("out of memory\n%s\n", ioLine.mText);
            return refuse(0);
        }
        viewer_InitTrace(trace, ANALYSIS_TRAN, graph, signal->mIndex, 1);
    } else {
        constexpr const char *kRadixes[] = {"HEX", "DEC", "BIN", "OCT"};
        // The radix is stored counted from 1, HEX 1, DEC 2, BIN 3 and OCT 4, so 0 is free to mean
        // that no keyword was found.
        int16_t radix = 0;
        for (int16_t r = 0; r < 4; r++)
            if (ioLine.wordIs(2, kRadixes[r]))
                radix = r + 1;
        if (radix == 0) {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "BIN, DEC or HEX keyword expected... < %s ? >\n%s\n", ioLine.word(2),
                               ioLine.mText);
            return refuse(1);
        }
        int32_t end = ioLine.mCount;
        const char *alias = nullptr;
        // The alias is the last pair of words. Five words are the least that can hold it, and with
        // exactly five no signal is left, which the count after the second split catches.
        if (end >= 5 && ioLine.wordIs(end - 2, "ALIAS")) {
            // Kept in the string table and not as a pointer to the word, because the second split
            // refills the words before the alias is copied into the trace.
            alias =
                KORVA_HashString(gCircuit.mNetlistCaseWords, nullptr, "%s", ioLine.word(end - 1));
            // The alias may repeat neither the name nor the alias of a transient trace, as either
            // would make a lookup ambiguous.
            if (viewer_FindTrace(ANALYSIS_TRAN, ioLine.word(end - 1)) != nullptr ||
                viewer_FindTraceByAlias(ANALYSIS_TRAN, ioLine.word(end - 1)) != nullptr) {
                KORVA_TypedWarning(WARNING_DIRECTIVE,
                                   "directive .LTRACE ignored (alias < %s > already used)\n%s\n",
                                   ioLine.word(end - 1), ioLine.mText);
                return refuse(1);
            }
            end -= 2;
        }
        // The name joins the words with commas as they were written: "D[3:0] CLK" gives
        // "D[3:0],CLK".
        std::string name;
        for (int32_t i = 3; i < end; i++)
            name += (i > 3 ? "," : "") + std::string(ioLine.word(i));
        // Expanding the buses changes the word count but leaves the pair at the end. With D[3:0]
        // and an alias the line has 6 words and end is 4; expanded to four bits it has 9, and
        // taking off 2 leaves the members at 3 to 6.
        int32_t unexpanded = ioLine.mCount - end; // the ALIAS pair
        if (!splitAgain(ioLine, text.c_str(), true, ioWords, ioCapacity))
            return refuse(0);
        std::vector<int32_t> signals;
        if (ioLine.mCount - unexpanded <= 3) {
            KORVA_Error(".LTRACE directive does not match the syntax\n%s\n", ioLine.mText);
            return refuse(0);
        }
        for (int32_t i = 3; i < ioLine.mCount - unexpanded; i++) {
            T_LogicSignal *signal = verilogSignal(ioLine.word(i));
            // One member that is not a Verilog signal refuses the whole bus, so a trace does not
            // appear with bits missing.
            if (signal == nullptr) {
                KORVA_TypedWarning(WARNING_DIRECTIVE,
                                   "directive .LTRACE ignored (< %s > is not a Verilog node)\n%s\n",
                                   ioLine.word(i), ioLine.mText);
                return refuse(1);
            }
            signals.push_back(signal->mIndex);
        }
        trace = trace_Allocate(ANALYSIS_TRAN, graph, name.c_str(), TRACE_BUS);
        // The trace gets this array through mBusSignals. Until that assignment it belongs to this
        // function, so the failure branch frees it by itself.
        auto *members = static_cast<int32_t *>(malloc(signals.size() * sizeof(int32_t)));
        if (trace == nullptr || members == nullptr) {
            free(members);
            viewer_FreeTrace(ANALYSIS_TRAN, trace);
            KORVA_Error("Internal error: memory allocation\n%s\n", ioLine.mText);
            return refuse(0);
        }
        std::copy(signals.begin(), signals.end(), members);
        trace->mBusSignals = members;
        trace->mBusWidth = static_cast<uint16_t>(signals.size());
        trace->mRadix = radix;
        if (alias != nullptr)
            snprintf(trace->mAlias, sizeof trace->mAlias, "%s", alias);
        // A bus has no single signal, so the index is 0 and the members come from mBusSignals.
        viewer_InitTrace(trace, ANALYSIS_TRAN, graph, 0, 1);
    }
    // A trace that could not be linked is in no list, so it is freed here before refuse deletes
    // its graph.
    if (!viewer_AppendTrace(ANALYSIS_TRAN, trace)) {
        viewer_FreeTrace(ANALYSIS_TRAN, trace);
        KORVA_Error("internal error: add_in_p_traces_list\n%s\n", ioLine.mText);
        return refuse(0);
    }
    return 1;
}

int16_t readVhdlTrace(const T_Line &inLine) {
    // Unlike .LTRACE, this directive takes one signal and nothing else, and a malformed line is a
    // warning and not an error.
    if (inLine.mCount != 3) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "directive is incorrect (<.VHDLTRACE TRAN signal_name> expected)\n%s\n",
                           inLine.mText);
        return 1;
    }
    if (!inLine.wordIs(1, "TRAN")) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           ".VHDLTRACE directive does not match the syntax (missing <TRAN>)\n%s\n",
                           inLine.mText);
        return 1;
    }
    std::string name = inLine.word(2);
    std::string upper = name;
    for (char &character : upper)
        character = static_cast<char>(toupper(static_cast<unsigned char>(character)));
    int32_t index = -1;
    // The name is tried as written and then in upper case. For either spelling a signal is looked
    // for before a port, so a signal hides a port of the same name.
    for (const std::string &candidate : {name, upper}) {
        index = logic_FindHdlSignal(candidate.c_str());
        if (index >= 0)
            break;
        if (T_VhdlPort *port = vhdl_FindPort(candidate.c_str())) {
            // A hidden port ends the search at once, without trying the second spelling.
            if (port->mFlags & VHDLPORT_HIDDEN) {
                KORVA_TypedWarning(WARNING_DIRECTIVE,
                                   "directive .VHDLTRACE ignored (port < %s > is hidden)\n%s\n",
                                   name.c_str(), inLine.mText);
                return 1;
            }
            index = port->mSignal;
            break;
        }
    }
    // When neither spelling matched, index is still -1, and the null that comes back is reported
    // as an unknown signal.
    T_LogicSignal *signal = logic_GetSignal(index);
    if (signal == nullptr) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "directive .VHDLTRACE ignored (< %s > is not a VHDL signal)\n%s\n",
                           name.c_str(), inLine.mText);
        return 1;
    }
    if (signal->mFlags & kSignalInternal) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "directive .VHDLTRACE ignored (signal < %s > is hidden)\n%s\n",
                           name.c_str(), inLine.mText);
        return 1;
    }
    // The trace source follows the value type; strengths show as logic values.
    int32_t type = signal->mValue.mZ3AVType;
    int16_t graph = viewer_NewGraph(ANALYSIS_TRAN, 0);
    // Apart from strengths, the value type itself serves as the trace source, so its numbers have
    // to agree with those of the sources.
    ViewerTrace *trace = graph >= 0
                             ? trace_Allocate(ANALYSIS_TRAN, graph, name.c_str(),
                                              type == Z3AV_STRENGTH ? TRACE_VHDL_LOGIC : type)
                             : nullptr;
    if (trace == nullptr) {
        viewer_DeleteGraph(ANALYSIS_TRAN, graph);
        KORVA_Error("unable to create trace (out of memory)\n%s\n", inLine.mText);
        return 0;
    }
    viewer_InitTrace(trace, ANALYSIS_TRAN, graph, signal->mIndex, 1);
    if (!viewer_AppendTrace(ANALYSIS_TRAN, trace)) {
        viewer_FreeTrace(ANALYSIS_TRAN, trace);
        viewer_DeleteGraph(ANALYSIS_TRAN, graph);
        KORVA_TypedWarning(WARNING_MISC, "unable to create trace (linking trace)\n%s\n",
                           inLine.mText);
    }
    return 1;
}

// A decade sweep runs while its value stays below the stored stop: half a point past the given
// stop, so that a point on the stop is not lost to rounding and none runs beyond it.
double widenedStop(double inStop, double inPointsPerDecade) {
    // With 10 points per decade and a stop of 1000 the result is about 1122: the point at 1000
    // lies below it, and the next one, at about 1259, above.
    return inStop * pow(10.0, 0.5 / inPointsPerDecade);
}

int16_t readMath(const T_Line &inLine) {
    T_MathSettings &math = gCircuit.mMath;
    // The name is put into the parameter table's string store, because the settings outlive the
    // line's words.
    const char *name = KORVA_HashString(gCircuit.mParams.mKeyIndex, nullptr, "%s", inLine.word(1));
    if (name == nullptr) {
        KORVA_Error("unable to create math analysis parameter name '%s' (hash table error)\n%s\n",
                    inLine.word(1), inLine.mText);
        return 0;
    }
    // The line is read into a copy that replaces the settings when all of it is valid, so a
    // refused or failed directive leaves an earlier analysis untouched.
    T_MathSettings settings = math;
    settings.mName = name;
    double step = 0.0;
    if (inLine.wordIs(2, "LIST")) {
        settings.mMode = MATH_LIST;
        settings.mCount = 0;
        // The list ends at the end of the line, at a lone comma or at kMathMaxValues, whichever
        // comes first; ".MATH R LIST 1 2 5" stores three values.
        for (int32_t i = 3; i < inLine.mCount && strcmp(inLine.word(i), ",") != 0 &&
                            settings.mCount < kMathMaxValues;
             i++)
            if (!readValue(inLine, inLine.word(i), &settings.mValues[settings.mCount++]))
                return 0;
        math = settings;
        math.mDefined = 1;
        return 1;
    }
    bool decade = inLine.wordIs(4, "DEC");
    // The scale word is optional and shifts the step by one: ".MATH R 0 10 2" has it in word 4,
    // ".MATH R 1 10 DEC 5" in word 5. Without it the sweep is linear.
    int32_t stepWord = inLine.wordIs(4, "LIN") || decade ? 5 : 4;
    settings.mMode = decade ? MATH_DECADE : MATH_LINEAR;
    if (!readValue(inLine, inLine.word(2), &settings.mStart) ||
        !readValue(inLine, inLine.word(3), &settings.mStop) ||
        !readValue(inLine, inLine.word(stepWord), &step))
        return 0;
    // The sign of the step is dropped, so the direction of a linear sweep comes from its start and
    // stop.
    step = fabs(step);
    if (step == 0.0) {
        KORVA_TypedWarning(WARNING_DIRECTIVE, "%s directive ignored (invalid step value)\n%s\n",
                           inLine.word(0), inLine.mText);
        return 1;
    }
    if (decade) {
        if (settings.mStart <= 0.0 || settings.mStop <= 0.0) {
            KORVA_TypedWarning(WARNING_DIRECTIVE, "%s directive ignored (invalid stop value)\n%s\n",
                               inLine.word(0), inLine.mText);
            return 1;
        }
        // The stop is widened first, while step still counts points per decade; after the next
        // line it is the factor between points. Five points per decade give a factor of about
        // 1.585.
        settings.mStop = widenedStop(settings.mStop, step);
        step = pow(10.0, 1.0 / step);
    }
    // A linear sweep may fall, so just equal ends are refused. A decade sweep multiplies by a
    // factor above 1 and has to rise.
    if ((!decade && settings.mStart == settings.mStop) ||
        (decade && settings.mStart >= settings.mStop)) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "%s directive ignored (start and stop value are identical)\n%s\n",
                           inLine.word(0), inLine.mText);
        return 1;
    }
    settings.mStep = step;
    settings.mDefined = 1;
    math = settings;
    return 1;
}

} // namespace

int16_t netlist_InterpretDirective(const char *inLine, T_NetlistWord **ioWords, int32_t *ioCapacity,
                                   int32_t *ioCount) {
    T_Line line = {inLine, nullptr, 0};
    if (!netlist_SplitLineExpandBuses(inLine, 1, ioWords, ioCapacity, &line.mCount))
        return 0;
    // Read after the split, which gets the array by address and may have replaced it.
    line.mWords = *ioWords;
    int16_t result = 1;
    const char *directive = line.word(0);
    // A line without words is accepted and does nothing.
    if (line.mCount == 0) {
        result = 1;
    } else if (strcasecmp(directive, ".BREAK") == 0) {
        result = break_ParseDirective(nullptr, inLine);
    } else if (strcasecmp(directive, ".CLK") == 0) {
        // The first split expanded the buses; the clock reader gets the words with the buses as
        // written, so the line is split once more.
        if (!splitAgain(line, inLine, false, ioWords, ioCapacity))
            result = 0;
        else
            result = clock_ReadDirective(nullptr, inLine, line.mWords, line.mCount);
    } else if (strcasecmp(directive, ".DC") == 0) {
        result = readDc(line);
    } else if (strcasecmp(directive, ".TRACE") == 0 || strcasecmp(directive, ".PLOT") == 0) {
        result = readTrace(line);
    } else if (strcasecmp(directive, ".LTRACE") == 0) {
        result = readLogicTrace(line, ioWords, ioCapacity);
    } else if (strcasecmp(directive, ".VHDLTRACE") == 0) {
        result = readVhdlTrace(line);
    } else if (interpretStartsWith(directive, ".RTOLOW_")) {
        // What follows the underscore is the level name. An unknown one gives a null address,
        // which readResistance turns into the warning for an unrecognized directive.
        result = readResistance(line, verilogResistance(directive + strlen(".RTOLOW_"), false));
    } else if (interpretStartsWith(directive, ".RTOHIGH_")) {
        result = readResistance(line, verilogResistance(directive + strlen(".RTOHIGH_"), true));
    } else if (interpretStartsWith(directive, ".VHDLRTOLOW_")) {
        result = readResistance(line, vhdlResistance(directive + strlen(".VHDLRTOLOW_"), false));
    } else if (interpretStartsWith(directive, ".VHDLRTOHIGH_")) {
        result = readResistance(line, vhdlResistance(directive + strlen(".VHDLRTOHIGH_"), true));
    } else if (strcasecmp(directive, ".MATH") == 0) {
        result = readMath(line);
    } else if (strcasecmp(directive, ".ILV") == 0) {
        result = directive_Ilv(inLine);
    } else if (strcasecmp(directive, ".REF_TRACE_COMMENTS") != 0) {
        // .REF_TRACE_COMMENTS is the one name that gets past all the comparisons and is accepted
        // in silence.
        unrecognized(line);
    }
    *ioCount = line.mCount;
    return result;
}
