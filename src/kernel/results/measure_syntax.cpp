// .MEASURE and .MEAS lines: the keyword syntax, the positional syntax of the HSPICE dialect,
// their messages and the usage text.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/analysis_settings.h"
#include "kernel/core/circuit.h"
#include "kernel/core/nametable.h"
#include "kernel/core/runstate.h"
#include "kernel/netlist/subckt.h"
#include "kernel/results/measure.h"
#include "korva/messages.h"

namespace {

// Outcome of one reading: refused (0) or accepted (1), with a message when the line was
// dropped, and whether the usage text is asked for.
struct T_Reading {
    // Owns its texts and waves: measure_ReadDirective initializes it before the reading and frees
    // it afterwards.
    T_Measure mMeasure;
    // Read together with mMessage: accepted without a message means that the measurement is
    // stored, accepted with one that the line is dropped with a warning, and refused that the line
    // is an error.
    int16_t mAccepted = 1;
    int16_t mSyntaxError = 0;
    std::string mMessage;
};

std::string format(const char *inFormat, ...) KORVA_PRINTF(1, 2);
std::string format(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    va_list copy;
    va_copy(copy, args);
    // The first call only measures. It works on a copy because a va_list that has been used up
    // cannot be read a second time for the real output.
    int length = vsnprintf(nullptr, 0, inFormat, copy);
    va_end(copy);
    // A negative length reports a formatting error and must not be turned into a huge unsigned
    // size; the text is then empty.
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // The extra byte is for the terminator, which lands on the one that the string keeps behind
    // its characters.
    vsnprintf(text.data(), text.size() + 1, inFormat, args);
    va_end(args);
    return text;
}

// Returns 0, so that a parser can leave with "return refuse(...)". The syntax flag is only ever
// raised here, not taken back.
int16_t refuse(T_Reading &ioReading, bool inSyntax, std::string inMessage) {
    ioReading.mAccepted = 0;
    ioReading.mSyntaxError = inSyntax ? 1 : ioReading.mSyntaxError;
    ioReading.mMessage = std::move(inMessage);
    return 0;
}

// The line is dropped: accepted with a message.
int16_t drop(T_Reading &ioReading, bool inSyntax, std::string inMessage) {
    ioReading.mAccepted = 1;
    ioReading.mSyntaxError = inSyntax ? 1 : ioReading.mSyntaxError;
    ioReading.mMessage = std::move(inMessage);
    return 1;
}

// Maps a missing text to an empty one, so that the result can go straight into strcmp and the
// message formats.
const char *textOf(const T_ParamValue *inItem) {
    return inItem->mText != nullptr ? inItem->mText : "";
}

// The comparison is exact, case included. An item without a key matches no key.
bool keyIs(const T_ParamValue *inItem, const char *inKey) {
    return inItem->mName != nullptr && strcmp(inItem->mName, inKey) == 0;
}

// The counterpart of keyIs for items that stand alone, such as WHEN and TARG in the positional
// syntax.
bool wordIs(const T_ParamValue *inItem, const char *inWord) {
    return inItem->mName == nullptr && strcmp(textOf(inItem), inWord) == 0;
}

// A keyword-syntax value is a number when it is a constant or a formula that evaluates.
bool nativeNumber(const T_ParamValue *inItem, double *outValue) {
    if (inItem->mKind == PARAM_REAL) {
        *outValue = inItem->mValue;
        return true;
    }
    // Only these kinds are worth handing to the evaluator. Whatever fails is no error here: the
    // message is dropped, and the caller stores the item as text that is evaluated at run time.
    bool formula = inItem->mKind == PARAM_NAME || inItem->mKind == PARAM_PARAMETER ||
                   inItem->mKind == PARAM_FORMULA || inItem->mKind == PARAM_STATIC_FORMULA;
    std::string message;
    return formula && measure_EvaluateText(inItem->mText, outValue, message);
}

// In the positional syntax only constants are numbers; the rest is evaluated later.
bool hspiceNumber(const T_ParamValue *inItem, double *outValue) {
    *outValue = inItem->mValue;
    // The output is written in both cases, so callers have to go by the returned flag and not by
    // the value.
    return inItem->mKind == PARAM_REAL;
}

// The text is stored even for a number. Without a number, mNumber keeps what it held and the text
// mode marks it as not yet usable; measure_run.cpp then evaluates it or binds it to a signal.
// False means that the text could not be stored.
bool setOption(T_MeasureOption &ioOption, const T_ParamValue *inItem, bool inNumber,
               double inValue) {
    if (!measure_SetText(&ioOption.mText, textOf(inItem)))
        return false;
    ioOption.mMode = inNumber ? MEASURE_NUMBER : MEASURE_TEXT;
    ioOption.mNumber = inNumber ? inValue : ioOption.mNumber;
    return true;
}

bool setCount(T_MeasureCount &ioCount, const T_ParamValue *inItem, bool inNumber, double inValue) {
    if (!measure_SetText(&ioCount.mOption.mText, textOf(inItem)))
        return false;
    // LAST is a flag and not a number. It leaves the mode alone, since evaluateCount returns as
    // soon as it sees the flag.
    if (strcmp(textOf(inItem), "LAST") == 0) {
        ioCount.mLast = 1;
        return true;
    }
    // Takes back the flag when the same key was given as LAST earlier on the line.
    ioCount.mLast = 0;
    if (inNumber) {
        ioCount.mOption.mMode = MEASURE_COUNT;
        // The number is turned into a count at once, and mNumber receives the count too, so the
        // two agree. The count mode keeps evaluateOption from touching it later.
        ioCount.mCount = measure_CountOf(inValue);
        ioCount.mOption.mNumber = ioCount.mCount;
    } else {
        ioCount.mOption.mMode = MEASURE_TEXT;
    }
    return true;
}

bool setWave(T_MeasureWave *&ioWave, const char *inName) {
    // A key given twice replaces the earlier wave, which has to be released first because the
    // pointer is its owner.
    measure_FreeWave(ioWave);
    ioWave = measure_NewWave(inName);
    return ioWave != nullptr;
}

// Any word other than UP and DOWN, a misspelled one too, means both directions.
int32_t crossOf(const char *inText) {
    if (strcmp(inText, "UP") == 0)
        return CROSS_UP;
    if (strcmp(inText, "DOWN") == 0)
        return CROSS_DOWN;
    return CROSS_ANY;
}

struct T_KindWord {
    const char *mWord;
    int32_t mKind;
};

// Two words may share a kind, as AVERAGE and AVG do. An entry must not have kind 0, because kindOf
// uses 0 for an unknown word.
constexpr T_KindWord kExtractWords[] = {{"AVERAGE", MEASURE_AVERAGE},
                                        {"AVG", MEASURE_AVERAGE},
                                        {"MIN", MEASURE_MIN},
                                        {"MAX", MEASURE_MAX},
                                        {"PEAKTOPEAK", MEASURE_PEAKTOPEAK},
                                        {"ATMIN", MEASURE_ATMIN},
                                        {"ATMAX", MEASURE_ATMAX},
                                        {"RMS", MEASURE_RMS},
                                        {"AREA", MEASURE_AREA},
                                        {"X", MEASURE_X},
                                        {"SLOPE", MEASURE_SLOPE},
                                        {"Y", MEASURE_Y},
                                        {"SETTLING", MEASURE_SETTLING},
                                        {"STDEV", MEASURE_STDEV},
                                        {"CRESTF", MEASURE_CRESTF},
                                        {"DX", MEASURE_DX},
                                        {"TEMPLATE", MEASURE_TEMPLATE}};

// The positional words lead to the same kinds as the keyword syntax: FIND becomes MEASURE_Y, WHEN
// becomes MEASURE_X and TRIG becomes MEASURE_DX. Code behind the parsers thus need not know which
// syntax a measurement came from.
constexpr T_KindWord kHspiceFunctions[] = {
    {"AVG", MEASURE_AVERAGE},   {"MAX", MEASURE_MAX}, {"MIN", MEASURE_MIN},
    {"PP", MEASURE_PEAKTOPEAK}, {"RMS", MEASURE_RMS}, {"INTEGRAL", MEASURE_AREA},
    {"FIND", MEASURE_Y},        {"WHEN", MEASURE_X},  {"DERIVATIVE", MEASURE_SLOPE},
    {"TRIG", MEASURE_DX}};

// Takes a pair of pointers in order to serve both tables. The callers turn the 0 of an unknown
// word into a message that drops the line.
int32_t kindOf(const T_KindWord *inBegin, const T_KindWord *inEnd, const char *inWord) {
    for (const T_KindWord *entry = inBegin; entry != inEnd; entry++)
        if (strcmp(entry->mWord, inWord) == 0)
            return entry->mKind;
    return 0;
}

// Where the name is taken already; null when it is free.
const char *nameTakenBy(const char *inName) {
    // The order matters for the message: a measurement that has run also has a parameter of its
    // own name, and a second definition should be reported against the measurement, not the
    // parameter.
    if (measure_Find(inName) >= 0)
        return ".MEASURE";
    if (param_GetIndex(&gCircuit.mParams, nullptr, inName, 1) >= 0)
        return ".PARAM";
    if (nametable_GetIndex(&gCircuit.mAnalogNodes, "%s", inName) >= 0)
        return "node";
    return nullptr;
}

// The option a keyword names, or null.
T_MeasureOption *nativeOption(T_Measure &ioMeasure, const char *inKey) {
    T_Measure &m = ioMeasure;
    struct T_OptionKey {
        const char *mKey;
        T_MeasureOption *mOption;
    };
    // The table is built anew on each call because it holds addresses inside this one measurement;
    // the returned pointer is good only as long as the measurement stays where it is. VALUE and
    // the two OCCUR keys are left out, as parseNative has more to do for them than to store an
    // option.
    const T_OptionKey kOptions[] = {{"YL", &m.mYL.mOption},     {"YH", &m.mYH.mOption},
                                    {"ATY2", &m.mATY2.mOption}, {"ATY2ATX", &m.mATY2ATX},
                                    {"ATX", &m.mATX},           {"XMIN", &m.mXMIN},
                                    {"XMAX", &m.mXMAX},         {"ATY", &m.mATY.mOption},
                                    {"ATYATX", &m.mATYATX},     {"DY", &m.mDY}};
    for (const T_OptionKey &entry : kOptions)
        if (strcmp(entry.mKey, inKey) == 0)
            return entry.mOption;
    return nullptr;
}

// The checks both syntaxes open and close with: no definition inside a sub-circuit, and a
// name that nothing else uses. 0 after refusing.
int16_t refusedInSubcircuit(T_SubcktDefinition *inDefinition, const char *inDirective,
                            T_Reading &ioReading) {
    // Without an enclosing definition the line stands at the top level, where measurements are
    // allowed.
    if (inDefinition == nullptr)
        return 1;
    return refuse(ioReading, false,
                  format("unexpected %s directive found in sub-circuit %s\n", inDirective,
                         inDefinition->mName));
}

int16_t refusedName(const char *inDirective, const char *inNodeWord, bool inDirectiveOwner,
                    T_Reading &ioReading) {
    // The callers have checked that there is a name before they come here; the lookups and
    // messages below rely on it.
    const char *name = ioReading.mMeasure.mName;
    const char *owner = nameTakenBy(name);
    if (owner == nullptr)
        return 1;
    // Nodes have a message of their own, in which inNodeWord lets each syntax use its own word:
    // "node" for keywords and "net" for the positional form.
    if (strcmp(owner, "node") == 0)
        return refuse(ioReading, false,
                      format("unexpected %s directive name:\n '%s' name is already used for a "
                             "analog %s or an AMS quantity. Choose unique identifiers.\n",
                             inDirective, name, inNodeWord));
    // The positional syntax names the directive as it was written, so a clash between two .MEAS
    // lines does not speak of .MEASURE.
    if (inDirectiveOwner && strcmp(owner, ".MEASURE") == 0)
        owner = inDirective;
    return refuse(ioReading, false,
                  format("unexpected %s directive name:\n '%s' name is already used for a %s "
                         "definition. Choose unique identifiers.\n",
                         inDirective, name, owner));
}

// Reads "key = value" items in any order and checks afterwards how they fit together. Returns 1
// both for a complete measurement and for a dropped line, and the message tells them apart; 0
// means refused. Up to the end only ioReading is filled, and the shared table is not touched.
int16_t parseNative(T_SubcktDefinition *inDefinition, const char *inDirective,
                    const T_ParamValueArray *inValues, T_Reading &ioReading) {
    T_Measure &m = ioReading.mMeasure;
    if (!refusedInSubcircuit(inDefinition, inDirective, ioReading))
        return 0;
    for (int32_t i = 0; i < inValues->mCount; i++) {
        const T_ParamValue *item = inValues->mItems[i];
        if (item->mKind == PARAM_EMPTY)
            continue;
        if (item->mText == nullptr || item->mText[0] == '\0')
            return refuse(ioReading, true,
                          format("unrecognized token in directive %s\n", inDirective));
        // Keywords need a key, so a lone word ends this reading. In the HSPICE flavor that is how
        // a positional line, which starts with a lone word such as TRAN, gets to parseHspice.
        if (item->mName == nullptr)
            return drop(
                ioReading, true,
                format("unrecognized token '%s' in directive %s\n", item->mText, inDirective));
        const char *key = item->mName;
        const char *text = item->mText;
        double value = 0.0;
        bool number = nativeNumber(item, &value);
        bool stored = true;
        if (strcmp(key, "NAME") == 0 || strcmp(key, "LABEL") == 0) {
            stored = measure_SetText(&m.mName, text);
        } else if (strcmp(key, "ANALYSIS") == 0) {
            m.mAnalysis = measure_AnalysisFromText(text);
        } else if (strcmp(key, "PRINT") == 0) {
            // Anything but NO leaves printing switched on.
            m.mPrint = strcmp(text, "NO") == 0 ? 0 : 1;
        } else if (strcmp(key, "VALUE") == 0) {
            stored = setOption(m.mVALUE, item, number, value);
            // A formula is taken from the parameters alone. Zero passes makes executeLevel copy
            // the number without streaming the file.
            m.mKind = MEASURE_VALUE;
            m.mPasses = 0;
        } else if (strcmp(key, "WAVEFORM") == 0) {
            stored = setWave(m.mWave, text);
        } else if (strcmp(key, "EXTRACT") == 0) {
            int32_t kind = kindOf(std::begin(kExtractWords), std::end(kExtractWords), text);
            if (kind == 0)
                return drop(ioReading, true,
                            format("unrecognized token %s = '%s' in %s directive.\n", key, text,
                                   inDirective));
            m.mKind = kind;
            // One reading of the file is the normal case; ATYATX raises it to two after the loop.
            m.mPasses = 1;
        } else if (T_MeasureOption *option = nativeOption(m, key)) {
            stored = setOption(*option, item, number, value);
        } else if (strcmp(key, "OCCUR") == 0) {
            stored = setCount(m.mOCCUR, item, number, value);
        } else if (strcmp(key, "OCCUR2") == 0) {
            stored = setCount(m.mOCCUR2, item, number, value);
        } else if (strcmp(key, "CROSS") == 0) {
            m.mCROSS = crossOf(text);
        } else if (strcmp(key, "CROSS2") == 0) {
            // As crossOf falls back to both directions, a wrong word goes through without a
            // message.
            m.mCROSS2 = crossOf(text);
        } else if ((strcmp(key, "WAVEFORM2") == 0 || strcmp(key, "WHENWAVE") == 0) &&
                   m.mWave2 == nullptr) {
            // Both keys fill the same wave, and the first one wins: when mWave2 is set, the
            // condition above fails and the item ends up in the warning for unrecognized tokens.
            stored = setWave(m.mWave2, text);
        } else if (strcmp(key, "XSCALE") == 0) {
            m.mXSCALE = strcmp(text, "DEC") == 0   ? XSCALE_DEC
                        : strcmp(text, "OCT") == 0 ? XSCALE_OCT
                                                   : XSCALE_LIN;
        } else {
            // An unknown key costs only a warning and the line goes on. This differs from a lone
            // word or an unknown EXTRACT value, which drop the whole line.
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "unrecognized token '%s = %s' in directive %s, token will be "
                               "ignored.\n",
                               key, text, inDirective);
        }
        // A text or wave that could not be stored refuses the line with an empty message, for
        // which measure_ReadDirective prints no error.
        if (!stored)
            return refuse(ioReading, false, "");
    }
    // The checks across several keys have to wait until here, because the keys come in any order.
    // The name comes first, as refusedName needs one.
    if (m.mName == nullptr)
        return refuse(ioReading, true,
                      format("no name found in directive: %s\n name=<measure_name> expected.\n",
                             inDirective));
    if (!refusedName(inDirective, "node", false, ioReading))
        return 0;
    if (m.mAnalysis == 0)
        return refuse(ioReading, true,
                      format("ANALYSIS is not defined in %s directive.\n", inDirective));
    bool hasWave = m.mWave != nullptr;
    bool hasValue = m.mVALUE.mMode != MEASURE_NOT_GIVEN;
    // Either a wave or a formula must be there, and a wave must have a name that is not empty. The
    // next check refuses having both.
    if ((!hasWave && !hasValue) ||
        (hasWave && (m.mWave->mName == nullptr || m.mWave->mName[0] == '\0')))
        return refuse(ioReading, true,
                      format("WAVEFORM or VALUE are not defined in %s directive:\n "
                             "WAVEFORM=<wave_name> or VALUE=<formula> expected.\n",
                             inDirective));
    if (hasWave && hasValue)
        return refuse(
            ioReading, true,
            format("WAVEFORM and VALUE are defined both in %s directive.\n", inDirective));
    // Both options set the level of the crossing, one directly and one through an x position, so a
    // line may give only one of them.
    bool aty = m.mATY.mOption.mMode != MEASURE_NOT_GIVEN;
    bool atyatx = m.mATYATX.mMode != MEASURE_NOT_GIVEN;
    if (aty && atyatx)
        return refuse(ioReading, true,
                      format("ATY and ATYATX are defined both in %s directive.\n", inDirective));
    // The slope is asked for at a crossing of the wave itself, which is a kind of its own. With a
    // second wave the crossing belongs to that wave, and the kind stays MEASURE_SLOPE.
    if (m.mKind == MEASURE_SLOPE && (aty || atyatx) && m.mWave2 == nullptr) {
        // ATX fixes the position while ATY or ATYATX searches for it, so the two cannot go
        // together in this case.
        if (m.mATX.mMode != MEASURE_NOT_GIVEN)
            return refuse(ioReading, true,
                          format("Invalid SLOPE found in %s directive:\n use of both ATX and "
                                 "%s is not allowed for SLOPE measurement.\n",
                                 inDirective, aty ? "ATY" : "ATYAtX"));
        m.mKind = MEASURE_SLOPE_AT_CROSSING;
    }
    if (atyatx)
        m.mPasses = 2;
    // Must come after the lines that set a pass count. An operating point has no wave file to
    // stream, and with zero passes executeLevel takes the value from the solution instead.
    if (m.mAnalysis == kAnalysisOperatingPoint)
        m.mPasses = 0;
    return 1;
}

int16_t hspiceUnrecognized(const T_ParamValue *inItem, const char *inDirective) {
    if (inItem->mName != nullptr)
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "unrecognized token '%s = %s' in directive %s, token will be "
                           "ignored.\n",
                           inItem->mName, textOf(inItem), inDirective);
    else
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "unrecognized token '%s' in directive %s, token will be ignored.\n",
                           textOf(inItem), inDirective);
    return 1;
}

// RISE, FALL and CROSS: the direction and the occurrence.
bool readOccurrence(const T_ParamValue *inItem, int32_t &outCross, T_MeasureCount &ioCount,
                    bool &outStored) {
    // The key decides the direction and the value says which crossing counts: FALL = 2 stores
    // CROSS_DOWN with the number 2, and RISE = LAST sets the flag for the last one.
    int32_t cross = keyIs(inItem, "RISE")    ? CROSS_UP
                    : keyIs(inItem, "FALL")  ? CROSS_DOWN
                    : keyIs(inItem, "CROSS") ? CROSS_ANY
                                             : -1;
    // The return value tells whether the item was one of the three keys, and outStored whether it
    // could be stored. Callers test the first before they use the second.
    if (cross < 0)
        return false;
    outCross = cross;
    double value = 0.0;
    bool number = hspiceNumber(inItem, &value);
    outStored = setCount(ioCount, inItem, number, value);
    return true;
}

// State of the trailing items of a positional line.
struct T_HspiceTail {
    bool mWhenOpened = false; // FIND and DERIVATIVE: WHEN seen
    // The "<wave> = <value>" item behind WHEN was read; TD and the occurrence keys are accepted
    // only from then on.
    bool mWhenNamed = false;
    bool mTargetOpened = false; // TRIG: TARG seen
    // The lone wave name behind TARG was read; keys before it have no wave to belong to and are
    // ignored with a warning.
    bool mTargetNamed = false;
};

// One item from position 4 on; false when a text could not be stored.
bool readHspiceTail(T_Measure &ioMeasure, int32_t inFunction, const T_ParamValue *inItem,
                    T_HspiceTail &ioTail, const char *inDirective) {
    T_Measure &m = ioMeasure;
    double value = 0.0;
    bool number = hspiceNumber(inItem, &value);
    bool stored = true;
    // Which trailing items are known depends on the function. A case that recognizes an item
    // returns whether it could be stored, and one that does not breaks out to the warning at the
    // end, after which the line goes on.
    switch (inFunction) {
    case MEASURE_AVERAGE:
    case MEASURE_MIN:
    case MEASURE_MAX:
    case MEASURE_PEAKTOPEAK:
    case MEASURE_RMS:
    case MEASURE_AREA:
        // FROM and TO limit the x range, so they go into the options that XMIN and XMAX fill in
        // the keyword syntax.
        if (keyIs(inItem, "FROM"))
            return setOption(m.mXMIN, inItem, number, value);
        if (keyIs(inItem, "TO"))
            return setOption(m.mXMAX, inItem, number, value);
        break;
    case MEASURE_X:
        // The delay is stored as the lower limit of x, the same option that FROM uses.
        if (keyIs(inItem, "TD"))
            return setOption(m.mXMIN, inItem, number, value);
        if (readOccurrence(inItem, m.mCROSS, m.mOCCUR, stored))
            return stored;
        break;
    case MEASURE_Y:
    case MEASURE_SLOPE:
        if (!ioTail.mWhenOpened && wordIs(inItem, "WHEN")) {
            ioTail.mWhenOpened = true;
            // The wave is made without a name, which comes with the next item. If the line ends
            // here, parseHspice finds the unnamed wave and refuses the line.
            m.mWave2 = measure_NewWave(nullptr);
            return m.mWave2 != nullptr;
        }
        // One item brings both the wave and its threshold. In FIND V(OUT) WHEN V(IN) = 0.5 the key
        // V(IN) becomes the name of mWave2 and 0.5 goes into mATY.
        if (ioTail.mWhenOpened && !ioTail.mWhenNamed && inItem->mName != nullptr) {
            ioTail.mWhenNamed = true;
            return measure_SetText(&m.mWave2->mName, inItem->mName) &&
                   setOption(m.mATY.mOption, inItem, number, value);
        }
        if (ioTail.mWhenNamed) {
            if (keyIs(inItem, "TD"))
                return setOption(m.mXMIN, inItem, number, value);
            if (readOccurrence(inItem, m.mCROSS, m.mOCCUR, stored))
                return stored;
        } else if (!ioTail.mWhenOpened && keyIs(inItem, "AT")) {
            // AT is an alternative to WHEN: after WHEN was seen it is no longer recognized, so a
            // line does not get both a position and a crossing.
            return setOption(m.mATX, inItem, number, value);
        }
        break;
    case MEASURE_DX:
        // The same keys serve both halves, and TARG is the border between them. In TRIG V(IN) VAL
        // = 0.5 RISE = 1 TARG V(OUT) VAL = 0.6 FALL = 1, 0.5 goes to mATY with CROSS_UP in mCROSS,
        // and 0.6 goes to mATY2 with CROSS_DOWN in mCROSS2.
        if (!ioTail.mTargetOpened) {
            if (wordIs(inItem, "TARG")) {
                ioTail.mTargetOpened = true;
                m.mWave2 = measure_NewWave(nullptr);
                return m.mWave2 != nullptr;
            }
            if (keyIs(inItem, "VAL"))
                return setOption(m.mATY.mOption, inItem, number, value);
            if (keyIs(inItem, "TD"))
                return setOption(m.mXMIN, inItem, number, value);
            if (readOccurrence(inItem, m.mCROSS, m.mOCCUR, stored))
                return stored;
            break;
        }
        if (inItem->mName == nullptr) {
            // The first lone word behind TARG is the name of the wave; further ones are passed
            // over without a warning.
            if (!ioTail.mTargetNamed) {
                ioTail.mTargetNamed = true;
                return measure_SetText(&m.mWave2->mName, textOf(inItem));
            }
            return true;
        }
        if (!ioTail.mTargetNamed)
            break;
        if (keyIs(inItem, "VAL"))
            return setOption(m.mATY2.mOption, inItem, number, value);
        if (keyIs(inItem, "TD"))
            return setOption(m.mTD2, inItem, number, value);
        if (readOccurrence(inItem, m.mCROSS2, m.mOCCUR2, stored))
            return stored;
        break;
    default:
        break;
    }
    // Reached by items that no case has taken. Returning true keeps the line alive, since false
    // would mean that something could not be stored.
    hspiceUnrecognized(inItem, inDirective);
    return true;
}

// Reads a line by position: the analysis, the name, the function, the wave and then a tail of keys
// that depends on the function. A wrong item in the first four places usually drops the line,
// while one in the tail is only ignored with a warning.
int16_t parseHspice(T_SubcktDefinition *inDefinition, const char *inDirective,
                    const T_ParamValueArray *inValues, T_Reading &ioReading) {
    T_Measure &m = ioReading.mMeasure;
    if (!refusedInSubcircuit(inDefinition, inDirective, ioReading))
        return 0;
    int32_t position = 0;
    int32_t function = 0;
    T_HspiceTail tail;
    for (int32_t i = 0; i < inValues->mCount; i++) {
        const T_ParamValue *item = inValues->mItems[i];
        // Empty items are skipped before the position is counted, so they do not shift the ones
        // that follow.
        if (item->mKind == PARAM_EMPTY)
            continue;
        if (item->mText == nullptr || item->mText[0] == '\0')
            return refuse(ioReading, true,
                          format("unrecognized token in directive %s\n", inDirective));
        const char *text = item->mText;
        const char *key = item->mName;
        double value = 0.0;
        bool number = hspiceNumber(item, &value);
        bool stored = true;
        // The position moves on here, whatever the case does with the item.
        switch (position++) {
        case 0:
            if (key != nullptr)
                return drop(ioReading, true,
                            format("unrecognized token '%s = %s' in directive %s, TRAN|AC|DC "
                                   "expected\n",
                                   key, text, inDirective));
            // Only these three analyses exist in this syntax; noise and the operating point need
            // the keyword form.
            m.mAnalysis = strcmp(text, "TRAN") == 0 ? kAnalysisTransient
                          : strcmp(text, "AC") == 0 ? kAnalysisAc
                          : strcmp(text, "DC") == 0 ? kAnalysisDc
                                                    : 0;
            if (m.mAnalysis == 0)
                return drop(ioReading, true,
                            format("unrecognized token '%s' in directive %s, TRAN|AC|DC "
                                   "expected\n",
                                   text, inDirective));
            break;
        case 1:
            if (key != nullptr)
                return drop(ioReading, true,
                            format("unrecognized token '%s = %s' in directive %s, "
                                   "<measure_name> expected\n",
                                   key, text, inDirective));
            stored = measure_SetText(&m.mName, text);
            break;
        case 2:
            if (key != nullptr && strcmp(key, "PARAM") == 0) {
                stored = setOption(m.mVALUE, item, number, value);
                // function steers the positions that follow, mKind goes with the measurement. For
                // PARAM both are MEASURE_VALUE, and zero passes means that no wave is read.
                function = m.mKind = MEASURE_VALUE;
                m.mPasses = 0;
            } else if (key != nullptr) {
                return drop(ioReading, true,
                            format("unrecognized token '%s = %s' in directive %s, "
                                   "<measure_name> expected\n",
                                   key, text, inDirective));
            } else {
                function = kindOf(std::begin(kHspiceFunctions), std::end(kHspiceFunctions), text);
                if (function == 0)
                    return drop(
                        ioReading, true,
                        format("unrecognized token %s in %s directive.\n", text, inDirective));
                m.mKind = function;
                // There is no ATYATX in this syntax, so one pass is enough for each function.
                m.mPasses = 1;
            }
            break;
        case 3:
            if (function == MEASURE_VALUE) {
                // A formula needs nothing more. Further items here, and in the tail, are ignored
                // with a warning.
                hspiceUnrecognized(item, inDirective);
            } else if (function == MEASURE_X) {
                // WHEN needs a pair, because the key is the name of the wave and the value its
                // threshold: WHEN V(OUT) = 0.5 sets mWave and mATY in one step. The other
                // functions expect a lone wave name here and refuse a key.
                if (key == nullptr)
                    return drop(ioReading, true,
                                format("unrecognized token '%s' in directive %s, <wave_name> = "
                                       "<value>|<formula> expected\n",
                                       text, inDirective));
                stored = setWave(m.mWave, key) && setOption(m.mATY.mOption, item, number, value);
            } else {
                if (key != nullptr)
                    return drop(ioReading, true,
                                format("unrecognized token '%s = %s' in directive %s, "
                                       "<wave_name> expected\n",
                                       key, text, inDirective));
                stored = setWave(m.mWave, text);
            }
            break;
        default:
            stored = readHspiceTail(m, function, item, tail, inDirective);
            break;
        }
        if (!stored)
            return refuse(ioReading, false, "");
    }
    if (m.mName == nullptr)
        return refuse(
            ioReading, true,
            format("no name found in directive: %s\n <measure_name> expected.\n", inDirective));
    if (!refusedName(inDirective, "net", true, ioReading))
        return 0;
    // A wave without a name is left over when the line stops right after WHEN or TARG.
    bool unnamed = (m.mWave != nullptr && m.mWave->mName == nullptr) ||
                   (m.mWave2 != nullptr && m.mWave2->mName == nullptr);
    // Also catches a line that ends before its function or its wave, since such a line has neither
    // a wave nor a formula.
    if ((m.mWave == nullptr && m.mVALUE.mMode == MEASURE_NOT_GIVEN) || unnamed)
        return refuse(ioReading, true,
                      format("<wave_name> or PARAM are not defined in %s directive:\n "
                             "<wave_name> or PARAM=<formula> expected.\n",
                             inDirective));
    if (m.mWave != nullptr && m.mAnalysis == 0)
        return refuse(ioReading, true,
                      format("Invalid analysis type found in %s directive:\n "
                             "analysis=<TRAN|AC|DC> expected.\n",
                             inDirective));
    return 1;
}

void printUsage(const char *inDirective, bool inHspice) {
    const char *d = inDirective;
    // The text is passed as an argument and not as the format, so a percent sign in it would be
    // printed as it is.
    auto line = [](const std::string &inText) { KORVA_Message("%s\n", inText.c_str()); };
    const std::string first =
        format("    %s NAME = <measure_name> ANALYSIS = TRAN[SIENT]|AC|DC|NOISE WAVEFORM = "
               "<wave_name>",
               d);
    const char *cross = "    [+ CROSS = UP|DOWN|ANY";
    const char *occur = "    [+ OCCUR = <value>|<formula>|LAST";
    const char *xscale = "    [+ XSCALE = LIN|OCT|DEC]";
    const char *xmin = "    [+ XMIN = <value>|<formula>]";
    const char *xmax = "    [+ XMAX = <value>|<formula>]";
    const char *print = "    [+ PRINT = YES|NO]";
    const char *yl = "    + YL = <value>|<formula>|<wave2_name>";
    const char *yh = "    + YH = <value>|<formula>|<wave3_name>";
    // Each inner list is one complete syntax, one string for a printed line. A new form is added
    // as a further list, and the loop at the end puts the separators in by itself.
    std::vector<std::vector<std::string>> blocks = {
        {format("    %s NAME = <measure_name> ANALYSIS = OP|TRAN[SIENT]|AC|DC|NOISE VALUE = "
                "<formula>",
                d),
         "    [+PRINT = YES|NO]"},
        {format("    %s NAME = <measure_name> ANALYSIS = OP WAVEFORM = "
                "V(net1[,net2])|IN(<instance_name>.<internal_parameter>)",
                d),
         "    [+PRINT = YES|NO]"},
        {first, "    + EXTRACT = ATMIN|ATMAX|MIN|MAX|AVERAGE|RMS|AREA|PEAKTOPEAK|STDEV|CRESTF",
         xmin, xmax, print},
        {first, "    + EXTRACT = Y|SLOPE", "    + ATX = <value>|<formula>", xscale, print},
        {first, "    + EXTRACT = X|SLOPE",
         "    + ATY = <value>|<formula>|<wave2_name> | ATYATX = <value>|<formula>", cross, occur,
         xscale, xmin, xmax, print},
        {first, "    + EXTRACT = Y|SLOPE WHENWAVE = <wave2_name>",
         "    + ATY = <value>|<formula>|<wave3_name> | ATYATX = <value>|<formula>", cross, occur,
         xscale, xmin, xmax, print},
        {first, "    + EXTRACT = DX", yl, yh, cross, occur, xscale, xmin, xmax, print},
        {format("    %s NAME|LABEL = <measure_name> ANALYSIS = TRAN[SIENT]|AC|DC|NOISE "
                "WAVEFORM = <wave_name>",
                d),
         "    + EXTRACT = DX",
         "    + ATY = <value>|<formula>|<wave3_name> | ATYATX = <value>|<formula>", cross, occur,
         "    + WAVEFORM2 = <wave2_name>",
         "    + ATY2 = <value>|<formula>|<wave4_name> | ATYATX = <value>|<formula>",
         "    [+ CROSS2 = UP|DOWN|ANY", "    [+ OCCUR2 = <value>|<formula>|LAST", xscale, xmin,
         xmax, print},
        {first, "    + EXTRACT = SETTLING",
         "    + ATY = <value>|<formula>|<wave2_name> | ATYATX = <value>|<formula>",
         "    [+ DY = <value>|<formula>]", xmin, xmax, print},
        {first, "    + EXTRACT = TEMPLATE", yl, yh, xmin, xmax, print},
    };
    // The positional forms are added to the keyword forms and do not replace them, since both are
    // accepted in this flavor.
    if (inHspice) {
        const std::string when = "    + WHEN <wave2_name> = <value>|<formula>|<wave3_name>";
        const std::string occurrence = "[RISE|FALL|CROSS = <value>|<formula>|LAST]";
        blocks.push_back({format("    %s DC|TRAN|AC <measure_name> PARAM = <formula>", d)});
        blocks.push_back({format("    %s DC|TRAN|AC <measure_name> AVG|MAX|MIN|PP|RMS|INTEGRAL "
                                 "<wave_name>",
                                 d),
                          "    [+ FROM = <value>|<formula>]", "    [+ TO = <value>|<formula>]"});
        blocks.push_back({format(
            "    %s DC|TRAN|AC <measure_name> FIND <wave_name> AT = <value>|<formula>", d)});
        blocks.push_back({format("    %s DC|TRAN|AC <measure_name> FIND <wave_name>", d), when});
        blocks.push_back({format("    %s DC|TRAN|AC <measure_name> WHEN <wave_name> = "
                                 "<value>|<formula>|<wave2_name>",
                                 d),
                          "    + TD = <value>|<formula> " + occurrence});
        const std::string derivative =
            format("    %s DC|TRAN|AC <measure_name> DERIVATIVE <wave_name>", d);
        blocks.push_back({derivative, "    + AT = <value>|<formula>"});
        blocks.push_back({derivative, when});
        blocks.push_back(
            {format("    %s DC|AC|TRAN <measure_name>", d),
             "    + TRIG <wave_name> VAL = <value>|<formula> [TD = time_delay] " + occurrence,
             "    + TARG <wave2_name> VAL = <value>|<formula> [TD = time_delay] " + occurrence});
    }
    KORVA_Message("\nValid syntaxes are:\n");
    for (size_t i = 0; i < blocks.size(); i++) {
        // The separator stands between two forms, so the first one gets none.
        if (i > 0)
            line("or:");
        for (const std::string &text : blocks[i])
            line(text);
    }
}

void store(T_Measure &ioMeasure) {
    T_MeasureRun &run = gMeasureRun;
    if (run.mCount >= run.mCapacity && !measure_GrowTable()) {
        measure_Free(&ioMeasure);
        return;
    }
    // Copies the structure with its pointers, so the table becomes the owner of the texts and
    // waves.
    run.mTable[run.mCount++] = ioMeasure;
    // Resetting the source completes the handover. Without it, the measure_Free calls at the end
    // of measure_ReadDirective would release what the table now points to.
    measure_Init(&ioMeasure);
}

} // namespace

int16_t measure_ReadDirective(T_SubcktDefinition *ioDefinition, const char *inDirective,
                              T_ParamValueArray *ioValues) {
    // The keyword syntax is tried first in any flavor. Both readings are initialized whether they
    // are used or not, because both are freed at the end.
    T_Reading native;
    measure_Init(&native.mMeasure);
    parseNative(ioDefinition, inDirective, ioValues, native);
    bool hspice = gCircuit.mOptions.mFlavor == FLAVOR_HSPICE;
    T_Reading hspiceReading;
    measure_Init(&hspiceReading.mMeasure);
    T_Reading *decisive = &native;
    std::string message = native.mMessage;
    // A line that the keyword syntax dropped counts as not understood, just like a refused one, so
    // the message is tested as well.
    if ((!native.mAccepted || !native.mMessage.empty()) && hspice) {
        parseHspice(ioDefinition, inDirective, ioValues, hspiceReading);
        // Once the positional reading has been made it decides alone, even when it fails too. The
        // keyword reading then contributes only its message.
        decisive = &hspiceReading;
        // If both readings object, the user sees both reasons, the second one marked with its
        // flavor. If the positional one succeeds, the keyword message stays in this variable but
        // is not printed, as the branches below test the message of the deciding reading.
        if (!hspiceReading.mMessage.empty())
            message = native.mMessage.empty()
                          ? "(Hspice Flavor) " + hspiceReading.mMessage
                          : native.mMessage + " or: (Hspice Flavor) " + hspiceReading.mMessage;
    }
    T_Reading &reading = *decisive;
    bool usage = false;
    int16_t result = 1;
    if (!reading.mAccepted) {
        // An empty message comes from a text or wave that could not be stored; the line still
        // fails with 0.
        if (!message.empty())
            KORVA_Error("%s", message.c_str());
        // The usage text helps only against a wrong form. A name that is taken or a line inside a
        // sub-circuit does not ask for it.
        usage = reading.mSyntaxError != 0;
        result = 0;
    } else if (reading.mMessage.empty()) {
        store(reading.mMeasure);
    } else {
        // A dropped line leaves the result at 1. The usage text follows only when the warning call
        // returns nonzero, so it does not appear without its cause.
        usage = KORVA_TypedWarning(WARNING_DIRECTIVE, "%s", message.c_str()) &&
                reading.mSyntaxError != 0;
    }
    if (usage) {
        // The full text is printed once, and later lines only refer back to it. The flag lives in
        // the shared run state, so it holds across directives.
        if (gMeasureRun.mUsageNotPrinted)
            printUsage(inDirective, hspice);
        else
            KORVA_Message("See the valid syntaxes given above for %s directive.\n", inDirective);
        gMeasureRun.mUsageNotPrinted = 0;
    }
    // After store the deciding reading is empty again, so this releases what was not handed over:
    // the losing reading, or both when the line was refused or dropped.
    measure_Free(&native.mMeasure);
    measure_Free(&hspiceReading.mMeasure);
    return result;
}
