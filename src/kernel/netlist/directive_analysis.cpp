// The directives that set up the analyses: .TRAN, .AC, .NOISE, .OP and their companions. A
// directive is checked completely before any of its settings is stored.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <strings.h>

#include "kernel/core/circuit.h"
#include "kernel/core/devicekind.h"
#include "kernel/core/file.h"
#include "kernel/core/number.h"
#include "kernel/core/paramvalue.h"
#include "kernel/core/text.h"
#include "kernel/netlist/directive_common.h"
#include "kernel/netlist/directive_handlers.h"
#include "kernel/netlist/lookups.h"
#include "korva/messages.h"
#include "korva/numbers.h"
#include "korva/params.h"
#include "platform/paths.h"

namespace {

constexpr std::initializer_list<const char *> kTranHelp = {
    "    .TRAN <print step> <duration> [<start time>] [op=yes|no]\n",
    "    + [noise=yes|no] [noisestep=<value>] [traceBreak=yes|no]\n"};
constexpr std::initializer_list<const char *> kAcHelp = {
    "    .AC DEC|LIN <n> <fstart> <fstop> [op=yes|no] [sens=yes|no]\n"};
constexpr std::initializer_list<const char *> kNoiseHelp = {
    "    .NOISE <output> <input> <points> [<fmin> <fmax>] [op=yes|no]\n"};

// Counts a null array as empty, so the handlers can test lengths and run their option loops
// without a separate null check.
int32_t itemCount(const T_ParamValueArray *inValues) {
    return inValues != nullptr ? inValues->mCount : 0;
}

// A yes/no option: the words, or the numbers 1 and 0; -1 for anything else.
int16_t flagOf(const T_ParamValue *inItem) {
    // Only exactly 1 and 0 are taken as numbers here. Another number, such as OP=2, falls through
    // to directive_BooleanWord like a word does.
    if (KORVA_ParamIsStaticRealNamed(nullptr, inItem) &&
        (inItem->mValue == 1.0 || inItem->mValue == 0.0))
        return inItem->mValue == 1.0 ? 1 : 0;
    return directive_BooleanWord(inItem);
}

// The warnings of a named option that has a string or formula value; false when it has
// neither. Once the directive's values were evaluated, a formula that does not depend on time
// is a number like any other; before, every formula is refused.
bool refusedOptionValue(const char *inDirective, const T_ParamValue *inItem, bool inEvaluated) {
    // A true result means the warning is already out, so the caller only has to skip the item.
    if (inItem->mKind == PARAM_TEXT) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "unexpected %s directive parameter '%s=\"%s\"' ignored (unexpected "
                           "string value)\n",
                           inDirective, inItem->mName, inItem->mText);
        return true;
    }
    if (inEvaluated ? inItem->mKind == PARAM_FORMULA : directive_IsFormula(inItem)) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "unexpected %s directive parameter '%s=\"%s\"' ignored (unexpected "
                           "dynamic formula value)\n",
                           inDirective, inItem->mName, inItem->mText);
        return true;
    }
    return false;
}

void badOptionValue(const char *inDirective, const T_ParamValue *inItem) {
    KORVA_TypedWarning(WARNING_DIRECTIVE,
                       "unexpected %s directive parameter '%s=%s' ignored (bad value)\n",
                       inDirective, inItem->mName, inItem->mText);
}

void unknownOption(const char *inDirective, const T_ParamValue *inItem) {
    KORVA_TypedWarning(WARNING_DIRECTIVE, "unexpected %s directive parameter '%s=%s' ignored\n",
                       inDirective, inItem->mName, inItem->mText);
}

void extraValue(const char *inDirective, const T_ParamValue *inItem) {
    KORVA_TypedWarning(WARNING_DIRECTIVE, "unexpected %s directive parameter '%s' ignored\n",
                       inDirective, inItem->mText);
}

// A yes/no option into its local copy.
void readFlagOption(const char *inDirective, const T_ParamValue *inItem, int16_t &outFlag) {
    // A bad value costs only a warning: outFlag keeps the default the caller gave it and the
    // directive goes on.
    int16_t flag = flagOf(inItem);
    if (flag < 0)
        badOptionValue(inDirective, inItem);
    else
        outFlag = flag;
}

// The leading positional values, each a static number; false when there are not as many.
bool leadingValues(T_ParamValueArray *ioValues, int32_t inCount, double *outValues) {
    // Reads items from index 0 without testing the array's length, so the caller must have checked
    // the count. On failure the values before the failing item have already been written. Entries
    // past inCount keep the caller's defaults, which is how .TRAN gets a start time of 0.
    for (int32_t i = 0; i < inCount; i++) {
        const T_ParamValue *item = ioValues->mItems[i];
        if (!KORVA_ParamIsStaticRealValue(nullptr, item))
            return false;
        outValues[i] = item->mValue;
    }
    return true;
}

// The counterpart of leadingValues for handlers that do not run paramarray_EvaluateAll first: each
// item goes through directive_StaticValue instead. The caller must know that inFirst + inCount
// items exist; .AC, for instance, tests for at least four before asking for items 1 to 3.
bool allStatic(T_ParamValueArray *ioValues, int32_t inFirst, int32_t inCount, double *outValues) {
    for (int32_t i = 0; i < inCount; i++)
        if (!directive_StaticValue(ioValues->mItems[inFirst + i], &outValues[i]))
            return false;
    return true;
}

std::string engineering(double inValue) {
    char text[64];
    return KORVA_ConvertE3toK(inValue, text, -1);
}

// The heuristics index of the number an .OP line gives; -1 for a number that names none.
int16_t heuristicsOf(int32_t inNumber) {
    // The number is the user's code, not the index itself. readOpItem casts it to an integer
    // first, which drops the fraction: 1.9 selects HEURISTICS_DELTA_V and -0.5 selects
    // HEURISTICS_LINEAR. The index constants must stay non-negative, because the caller takes a
    // negative result as unknown.
    switch (inNumber) {
    case -4:
        return HEURISTICS_LOG;
    case -1:
        return HEURISTICS_NU_REDUCE;
    case 0:
        return HEURISTICS_LINEAR;
    case -2:
        return HEURISTICS_GAUSS;
    case 1:
        return HEURISTICS_DELTA_V;
    default:
        return -1;
    }
}

// One keyed item of .OP into the local copy of the settings.
void readOpItem(T_ParamValue *ioItem, T_OperatingPointSettings &ioOp) {
    const char *key = ioItem->mName;
    auto is = [key](const char *inKey) { return strcasecmp(key, inKey) == 0; };
    // Each clamp has two accepted keys. A non-null pointer both marks the item as a clamp and says
    // where its value goes, so the three settings share one evaluation and one store.
    double *clamp = is("CLAMPLO") || is("VMIN")     ? &ioOp.mVmin
                    : is("CLAMPHI") || is("VMAX")   ? &ioOp.mVmax
                    : is("CLAMPDV") || is("DELTAV") ? &ioOp.mDeltaV
                                                    : nullptr;
    // Only the number-valued keys are evaluated. The remaining keys expect words such as YES or
    // SHORT, which are compared as written, and an unknown key reaches its own warning instead of
    // an evaluation error.
    bool evaluated = clamp != nullptr || is("MAXITER") || is("HEURISTICS") || is("ALGO");
    char reason[kReasonSize];
    if (evaluated && !directive_Evaluate(ioItem, reason)) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "unexpected .OP directive parameter '%s=%s' ignored (%s)\n", key,
                           ioItem->mText, reason);
        return;
    }
    if (clamp != nullptr) {
        *clamp = ioItem->mValue;
    } else if (is("MAXITER")) {
        if (ioItem->mValue > 0.0)
            ioOp.mMaxIter = static_cast<int32_t>(math_RoundToLong(ioItem->mValue));
        else
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "unexpected .OP directive parameter '%s=%s' ignored (bad value)\n",
                               key, ioItem->mText);
    } else if (is("HEURISTICS") || is("ALGO")) {
        int16_t heuristics = heuristicsOf(static_cast<int32_t>(ioItem->mValue));
        if (heuristics < 0)
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               ".OP HEURISTICS=%s is not a valid heuristics (using default "
                               "instead)\n",
                               ioItem->mText);
        else
            ioOp.mHeuristics = heuristics;
    } else if (is("BOUNDED")) {
        // The switches from here to MONITOROP react to one word each: YES turns BOUNDED, MODELINFO
        // and MONITOROP on, NO turns TRYALL off. Another word changes nothing and gives no
        // warning, so the value already in ioOp stays.
        if (directive_WordIs(ioItem, "YES"))
            ioOp.mBounded = 1;
    } else if (is("TRYALL")) {
        if (directive_WordIs(ioItem, "NO"))
            ioOp.mTryAll = 0;
    } else if (is("MODELINFO")) {
        if (directive_WordIs(ioItem, "YES"))
            ioOp.mModelInfo = 1;
    } else if (is("MONITOROP")) {
        if (directive_WordIs(ioItem, "YES"))
            ioOp.mMonitorOp = 1;
    } else if (is("BIASINFO")) {
        if (directive_WordIs(ioItem, "NONE"))
            ioOp.mBiasInfo = BIASINFO_NONE;
        else if (directive_WordIs(ioItem, "SHORT"))
            ioOp.mBiasInfo = BIASINFO_SHORT;
        else if (directive_WordIs(ioItem, "LONG"))
            ioOp.mBiasInfo = BIASINFO_LONG;
    } else {
        unknownOption(".OP", ioItem);
    }
}

} // namespace

// Handles .TRAN in three stages: the shape of the leading values, the named options into locals,
// then the range tests. A malformed line also calls directive_RefuseAnalysis and returns 1, while
// values out of range return 0 with only a warning.
int16_t directive_Tran(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    if (directive_RefusedInSubckt(inDefinition, ".TRAN"))
        return 0;
    double leading[3] = {0.0, 0.0, 0.0};
    int32_t positional = paramarray_CountPositional(ioValues);
    // The order of these tests matters: evaluation comes first so that leadingValues sees numbers,
    // and the count is limited to 2 or 3 before leadingValues indexes the items or fills leading,
    // which has three entries.
    if (!paramarray_EvaluateAll(nullptr, ioValues) || positional < 2 || positional > 3 ||
        !leadingValues(ioValues, positional, leading)) {
        directive_SyntaxWarning(".TRAN", kTranHelp);
        directive_RefuseAnalysis(ANALYSIS_TRAN);
        return 1;
    }
    int16_t op = 1, noise = 0, traceBreak = 1;
    double noiseStep = 0.0;
    for (int32_t i = positional; i < itemCount(ioValues); i++) {
        const T_ParamValue *item = ioValues->mItems[i];
        const char *key = item->mName;
        if (key == nullptr) {
            extraValue(".TRAN", item);
        } else if (refusedOptionValue(".TRAN", item, true)) {
            continue;
        } else if (strcasecmp(key, "OP") == 0) {
            readFlagOption(".TRAN", item, op);
        } else if (strcasecmp(key, "NOISE") == 0) {
            readFlagOption(".TRAN", item, noise);
        } else if (strcasecmp(key, "TRACEBREAK") == 0) {
            readFlagOption(".TRAN", item, traceBreak);
        } else if (strcasecmp(key, "NOISESTEP") == 0) {
            if (KORVA_ParamIsStaticRealNamed(nullptr, item))
                noiseStep = item->mValue;
            else
                badOptionValue(".TRAN", item);
        } else {
            unknownOption(".TRAN", item);
        }
    }
    // The first failing test supplies the message. With 1n 10n 20n the first three pass and the
    // fourth fails, as 10n is not beyond 20n. Equality is refused too: a duration equal to the
    // start time or to the print step does not pass.
    double printStep = leading[0], duration = leading[1], start = leading[2];
    // Written so that a NaN (from a parameter expression) fails each test.
    const char *refusal = !(printStep > 0.0)        ? "negative or zero print step value"
                          : !(duration > 0.0)       ? "negative or zero duration value"
                          : !(start >= 0.0)         ? "negative start time value"
                          : !(duration > start)     ? "duration is less than start time"
                          : !(printStep < duration) ? "duration is less than print step"
                                                    : nullptr;
    if (refusal != nullptr) {
        KORVA_TypedWarning(WARNING_DIRECTIVE, "invalid .TRAN directive ignored (%s)\n", refusal);
        return 0;
    }
    // Print points closer than the run tells times apart would be one point: the run would end
    // at its first point, or before its end, as though it had reached it.
    if (printStep < kTransientTimeResolution) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "invalid .TRAN directive ignored (print step below the time "
                           "resolution of %g s)\n",
                           kTransientTimeResolution);
        return 0;
    }
    T_TransientSettings &t = gCircuit.mTransient;
    // Without NOISESTEP, noiseStep is 0 and always lands here because printStep is positive; it
    // becomes the print step and is then raised to mHmax if that is larger. For a print step of
    // 1e-9 and an mHmax of 5e-9 the result is 5e-9. The warnings appear only with NOISE on, so a
    // plain .TRAN is adjusted silently.
    if (noiseStep < printStep) {
        noiseStep = printStep;
        if (noise)
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               ".TRAN noise step must be greater than print step (value adjusted "
                               "to %s)\n",
                               engineering(noiseStep).c_str());
        if (noiseStep < t.mHmax) {
            noiseStep = t.mHmax;
            if (noise)
                KORVA_TypedWarning(WARNING_DIRECTIVE,
                                   ".TRAN noise step must be greater than maximum time step "
                                   "(value adjusted to %s)\n",
                                   engineering(noiseStep).c_str());
        }
    }
    // Nothing earlier in this function writes to gCircuit.mTransient, so a .TRAN refused for its
    // values leaves an earlier one's settings and mDefined as they were.
    t.mDisplayStep = printStep;
    t.mDuration = duration;
    t.mDisplayStart = start;
    t.mNoiseStep = noiseStep;
    t.mOpFirst = op;
    t.mNoiseSpecified = noise;
    t.mTraceBreak = traceBreak;
    t.mDefined = 1;
    return 1;
}

// Takes the scale word from item 0, three numbers from items 1 to 3 and options from item 4 on. A
// line of DEC 10 1 1e6 gives decade true, 10 points and a range from 1 to 1e6.
int16_t directive_Ac(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    if (directive_RefusedInSubckt(inDefinition, ".AC"))
        return 0;
    double values[3];
    // Fewer than four items leave scale null, which the tests below check first, so neither
    // scale->mName nor items 1 to 3 are touched on a short line.
    const T_ParamValue *scale = itemCount(ioValues) >= 4 ? ioValues->mItems[0] : nullptr;
    bool decade = scale != nullptr && directive_WordIs(scale, "DEC");
    if (scale == nullptr || scale->mName != nullptr ||
        (!decade && !directive_WordIs(scale, "LIN")) || !allStatic(ioValues, 1, 3, values)) {
        directive_SyntaxWarning(".AC", kAcHelp);
        directive_RefuseAnalysis(ANALYSIS_AC);
        return 1;
    }
    int16_t op = 1, sensitivities = 0;
    for (int32_t i = 4; i < itemCount(ioValues); i++) {
        const T_ParamValue *item = ioValues->mItems[i];
        const char *key = item->mName;
        if (key == nullptr) {
            if (directive_WordIs(item, "SENS"))
                sensitivities = 1;
            else
                extraValue(".AC", item);
        } else if (refusedOptionValue(".AC", item, false)) {
            continue;
        } else if (strcasecmp(key, "OP") == 0) {
            readFlagOption(".AC", item, op);
        } else if (strcasecmp(key, "SENS") == 0) {
            readFlagOption(".AC", item, sensitivities);
        } else {
            unknownOption(".AC", item);
        }
    }
    double points = values[0], start = values[1], stop = values[2];
    // Range errors return 0 without calling directive_RefuseAnalysis, unlike the syntax error
    // above. Equal start and stop frequencies pass.
    if (points < 1.0) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           ".AC point count %g must be greater or equal to 1 (set to default "
                           "values)\n",
                           points);
        return 0;
    }
    if (start > stop) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           ".AC start frequency %g must be less than stop frequency %g (set to "
                           "default values)\n",
                           start, stop);
        return 0;
    }
    T_Circuit &c = gCircuit;
    c.mAc = {points, start, stop, op, sensitivities};
    // The scale is stored for .NOISE as well: directive_Noise takes no DEC or LIN and sets no axis
    // flag of its own.
    c.mLogAxis[ANALYSIS_AC] = decade ? 1 : 0;
    c.mLogAxis[ANALYSIS_NOISE] = decade ? 1 : 0;
    return 1;
}

// The output arrives separately in inOutput, so although the usage line shows it first, item 0 of
// ioValues is the input source and item 1 the number of points. Errors after the sub-circuit test
// refuse the analysis and return 1.
int16_t directive_Noise(T_SubcktDefinition *inDefinition, const char *inOutput,
                        T_ParamValueArray *ioValues) {
    if (directive_RefusedInSubckt(inDefinition, ".NOISE"))
        return 0;
    int32_t positional = paramarray_CountPositional(ioValues);
    // -1 stands for a frequency limit that was not given; both are stored like this when only two
    // positional values are present.
    double limits[2] = {-1.0, -1.0};
    bool shaped = paramarray_EvaluateAll(nullptr, ioValues) &&
                  (positional == 2 || positional == 4) && directive_IsWord(ioValues->mItems[0]) &&
                  KORVA_ParamIsStaticRealValue(nullptr, ioValues->mItems[1]);
    // Has work to do only with four positional values: item 2 goes to limits[0], item 3 to
    // limits[1]. A limit that is not a static number ends the loop through shaped, and the line is
    // refused below.
    for (int32_t i = 2; shaped && i < positional; i++) {
        shaped = KORVA_ParamIsStaticRealValue(nullptr, ioValues->mItems[i]);
        limits[i - 2] = ioValues->mItems[i]->mValue;
    }
    if (!shaped) {
        directive_SyntaxWarning(".NOISE", kNoiseHelp);
        directive_RefuseAnalysis(ANALYSIS_NOISE);
        return 1;
    }
    int16_t op = 1;
    for (int32_t i = positional; i < itemCount(ioValues); i++) {
        const T_ParamValue *item = ioValues->mItems[i];
        if (item->mName == nullptr)
            extraValue(".NOISE", item);
        else if (refusedOptionValue(".NOISE", item, true))
            continue;
        else if (strcasecmp(item->mName, "OP") == 0)
            readFlagOption(".NOISE", item, op);
        else
            unknownOption(".NOISE", item);
    }
    int32_t outPlus = -1, outMinus = -1;
    if (!output_FindNodeOrVoltage(inOutput, &outPlus, &outMinus)) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "invalid .NOISE directive ignored (unknown output '%s')\n", inOutput);
        directive_RefuseAnalysis(ANALYSIS_NOISE);
        return 1;
    }
    const char *input = ioValues->mItems[0]->mText;
    int32_t inputKind = 0, inputIndex = -1;
    if (!device_KindFromName(input, &inputKind, &inputIndex)) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "invalid .NOISE directive ignored (unknown input source '%s')\n", input);
        directive_RefuseAnalysis(ANALYSIS_NOISE);
        return 1;
    }
    // The fraction is dropped before the test: 0.7 becomes 0 and is refused, 12.9 becomes 12.
    double points = trunc(ioValues->mItems[1]->mValue);
    if (points <= 0.0) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "invalid .NOISE directive ignored (number of points must be greater "
                           "than zero)\n");
        directive_RefuseAnalysis(ANALYSIS_NOISE);
        return 1;
    }
    // Limiting the count to the largest int32_t keeps the cast in range for huge values: 5e9 is
    // stored as 2147483647. The names of output and input are not kept, only what the lookups
    // above returned for them.
    gCircuit.mNoise = {op,        outPlus,    outMinus,
                       inputKind, inputIndex, static_cast<int32_t>(std::min(points, 2147483647.0)),
                       limits[0], limits[1]};
    return 1;
}

int16_t directive_Op(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    if (directive_RefusedInSubckt(inDefinition, ".OP"))
        return 0;
    // Works on a copy of the current settings, so .OP lines add up: VMIN=0 on one line and VMAX=5
    // on the next leave both set. A refused item is skipped while the others still take effect.
    T_OperatingPointSettings op = gCircuit.mOperatingPoint;
    for (int32_t i = 0; i < itemCount(ioValues); i++) {
        T_ParamValue *item = ioValues->mItems[i];
        if (item->mName == nullptr)
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "unexpected .OP directive parameter '%s' ignored (unexpected "
                               "value)\n",
                               item->mText);
        else if (!refusedOptionValue(".OP", item, false))
            readOpItem(item, op);
    }
    gCircuit.mOperatingPoint = op;
    return 1;
}

int16_t directive_OpHelp(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    if (directive_RefusedInSubckt(inDefinition, ".OPHELP"))
        return 0;
    struct T_HelpTarget {
        const char *mWord;
        T_ParamValue *mSetting;
    };
    T_Options &o = gCircuit.mOptions;
    // Pairs each accepted word with the address of its field in gCircuit.mOptions. The table dies
    // with the call, but the addresses and the literal words kept in mOperatingPoint do not depend
    // on it.
    const T_HelpTarget targets[] = {{"GMINDC", &o.mGmindc},
                                    {"GMINJUNC", &o.mGminjunc},
                                    {"GDSMOS", &o.mGdsmos},
                                    {"GBDSMOS", &o.mGbdsmos},
                                    {"IMAXJUNC", &o.mImaxjunc}};
    const std::initializer_list<const char *> help = {
        ".OPHELP  [GMINDC|GMINJUNC|GDSMOS|GBDSMOS|IMAXJUNC] <value> <value> <value>"};
    const T_HelpTarget *target = nullptr;
    // Exactly four items are needed. Otherwise word stays null, no target matches and only the
    // usage text appears. With four items and an unknown word, the warning below comes before the
    // usage text.
    const T_ParamValue *word = itemCount(ioValues) == 4 ? ioValues->mItems[0] : nullptr;
    for (const T_HelpTarget &candidate : targets)
        if (word != nullptr && word->mName == nullptr && directive_WordIs(word, candidate.mWord))
            target = &candidate;
    if (word != nullptr && target == nullptr)
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "unexpected .OPHELP directive parameter '%s' ignored\n",
                           KORVA_ParamGetDisplayString(word));
    double values[3];
    if (target == nullptr || !allStatic(ioValues, 1, 3, values)) {
        directive_SyntaxWarning(".OPHELP", help);
        return 1;
    }
    T_OperatingPointSettings &op = gCircuit.mOperatingPoint;
    op.mHelpName = target->mWord;
    op.mHelpTarget = target->mSetting;
    for (int i = 0; i < 3; i++)
        op.mHelpValues[i] = values[i];
    op.mHelpGiven = 1;
    return 1;
}

int16_t directive_Powerup(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    if (directive_RefusedInSubckt(inDefinition, ".POWERUP"))
        return 0;
    double values[2];
    if (itemCount(ioValues) != 2 || !allStatic(ioValues, 0, 2, values)) {
        directive_SyntaxWarning(".POWERUP", {"    .POWERUP [<value>|<param>|'<formula>'] "
                                             "[<value>|<param>|'<formula>']\n"});
        directive_RefuseAnalysis(ANALYSIS_POWERUP);
        return 1;
    }
    double rise = values[0], duration = values[1];
    // The rise is compared with the duration before the duration is tested on its own, so 0 -1 is
    // reported as a wrong rise time and 0 0 as a wrong duration. Equal positive values pass, as
    // does a rise of 0.
    if (rise < 0.0 || rise > duration) {
        KORVA_TypedWarning(WARNING_DIRECTIVE, ".POWERUP rise time value %e incorrect (ignored)\n",
                           rise);
        directive_RefuseAnalysis(ANALYSIS_POWERUP);
    } else if (duration <= 0.0) {
        KORVA_TypedWarning(WARNING_DIRECTIVE, ".POWERUP duration value %e incorrect (ignored)\n",
                           duration);
        directive_RefuseAnalysis(ANALYSIS_POWERUP);
    } else {
        // The duration comes first in the record, the reverse of the order on the line.
        gCircuit.mPowerup = {duration, rise};
    }
    return 1;
}

int16_t directive_UseOp(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    if (directive_RefusedInSubckt(inDefinition, ".USEOP"))
        return 0;
    // mUseLastOp and mUseBiasFile exclude each other, so each successful form writes both, and a
    // later .USEOP replaces an earlier one. Errors change neither flag.
    T_OperatingPointSettings &op = gCircuit.mOperatingPoint;
    int32_t count = itemCount(ioValues);
    if (count == 0) {
        op.mUseLastOp = 1;
        op.mUseBiasFile = 0;
        return 1;
    }
    const T_ParamValue *item = ioValues->mItems[0];
    if (count > 1 || item->mName != nullptr || item->mText == nullptr) {
        directive_SyntaxWarning(".USEOP", {"    .USEOP [<bias file>]\n"});
        return 1;
    }
    // Checked before anything is stored, so a missing file leaves the earlier choice and file name
    // in place.
    if (!file_Exists(item->mText)) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "bias file \"%s\" specified in .USEOP directive not found", item->mText);
        return 1;
    }
    text_Format(op.mBiasFile, sizeof op.mBiasFile, "%s", item->mText);
    op.mUseLastOp = 0;
    op.mUseBiasFile = 1;
    return 1;
}

int16_t directive_SmallOpWindow(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    if (directive_RefusedInSubckt(inDefinition, ".SMALLOPWINDOW"))
        return 0;
    if (itemCount(ioValues) != 0) {
        directive_SyntaxWarning(".SMALLOPWINDOW", {"    .SMALLOPWINDOW\n"});
        return 1;
    }
    gCircuit.mOperatingPoint.mSmallWindow = 0;
    return 1;
}

int16_t directive_ToggleTest(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    if (directive_RefusedInSubckt(inDefinition, ".TOGGLETEST"))
        return 0;
    // Stays 0 when the line gives no value, so a bare .TOGGLETEST stores 1 and 0.
    double window = 0.0;
    int32_t count = itemCount(ioValues);
    if (count > 1 || (count == 1 && !directive_StaticValue(ioValues->mItems[0], &window))) {
        directive_SyntaxWarning(".TOGGLETEST", {"    .TOGGLETEST [<value>|<param>|'<formula>']\n"});
        return 1;
    }
    gCircuit.mToggleTest = {1, window};
    return 1;
}

int16_t directive_Snr(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    if (directive_RefusedInSubckt(inDefinition, ".SNR"))
        return 0;
    double values[2];
    int32_t count = itemCount(ioValues);
    if (count < 1 || count > 2 || !allStatic(ioValues, 0, count, values)) {
        directive_SyntaxWarning(".SNR", {"    .SNR [<value>|<param>|'<formula>'] "
                                         "[<value>|<param>|'<formula>']\n"});
        return 1;
    }
    T_Options &o = gCircuit.mOptions;
    // A single value is the high limit with a low limit of 0: 20 gives 0 and 20, while 10 20 gives
    // 10 and 20. values[count - 1] is the last value in both cases.
    o.mSnrLow = count == 2 ? values[0] : 0.0;
    o.mSnrHigh = values[count - 1];
    return 1;
}

// Accepts only TRAN with a file, TOL and AUTO in that fixed order. It records the request and the
// file names in gCircuit.mCalibration; no calibration is run here, and a refused line leaves that
// record untouched.
int16_t directive_Calibrate(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    if (directive_RefusedInSubckt(inDefinition, ".CALIBRATE"))
        return 0;
    const std::initializer_list<const char *> help = {
        "    .CALIBRATE [<analysis> <file.tmf> <TOL=value%> <AUTO=ON|OFF]>'\n"};
    // Only the lower bound is tested here, so with four or more items an unsupported analysis gets
    // its own message whatever the others hold. The exact count of four is tested with the rest in
    // valid.
    const T_ParamValue *analysis = itemCount(ioValues) >= 4 ? ioValues->mItems[0] : nullptr;
    if (analysis == nullptr || analysis->mName != nullptr || !directive_IsWord(analysis)) {
        directive_SyntaxWarning(".CALIBRATE", help);
        return 1;
    }
    for (const char *unsupported : {"POWERUP", "DC", "AC", "NOISE", "MATH"})
        if (directive_WordIs(analysis, unsupported)) {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "%s analysis not yet supported for calibration directive\n",
                               analysis->mText);
            return 1;
        }
    const T_ParamValue *file = ioValues->mItems[1];
    const T_ParamValue *tolerance = ioValues->mItems[2];
    const T_ParamValue *automatic = ioValues->mItems[3];
    // The keys and ON or OFF are compared with strcmp, so lower-case spellings fail, unlike the
    // option keys of .TRAN or .OP. TOL must already be of kind PARAM_REAL, as nothing is evaluated
    // here.
    bool valid = directive_WordIs(analysis, "TRAN") && itemCount(ioValues) == 4 &&
                 file->mName == nullptr && file->mKind != PARAM_EMPTY &&
                 tolerance->mName != nullptr && strcmp(tolerance->mName, "TOL") == 0 &&
                 tolerance->mKind == PARAM_REAL && automatic->mName != nullptr &&
                 strcmp(automatic->mName, "AUTO") == 0 && directive_IsWord(automatic) &&
                 (strcmp(automatic->mText, "ON") == 0 || strcmp(automatic->mText, "OFF") == 0);
    if (!valid) {
        directive_SyntaxWarning(".CALIBRATE", help);
        return 1;
    }
    T_CalibrationSettings &calibration = gCircuit.mCalibration;
    calibration.mAnalysis = ANALYSIS_TRAN;
    // A relative reference names a file beside the netlist; an unquoted name arrives upper
    // case, so the file is looked up without regard to case.
    std::string reference = file->mText;
    char netlist[KORVA_PATH_SIZE];
    // The empty test guards front(), and a name that starts with a separator is not joined to the
    // netlist's directory. If the netlist's name cannot be built, the reference stays as written.
    if (!reference.empty() && !platform_IsSeparator(reference.front()) &&
        file_BuildCircuitFileName(netlist, nullptr) == 0)
        reference = platform_JoinPath(platform_ParentDir(netlist), reference);
    std::string found;
    // When no file matches, the name is kept as it stands and no warning is given here.
    if (platform_FindFileIgnoringCase(reference.c_str(), found))
        reference = found;
    text_Format(calibration.mFile, sizeof calibration.mFile, "%s", reference.c_str());
    calibration.mTolerance = tolerance->mValue;
    calibration.mAuto = strcmp(automatic->mText, "ON") == 0 ? 1 : 0;
    calibration.mRequested = 1;
    // Both output names are built from the circuit's name with the given extension, independent of
    // the reference file named on the line.
    file_BuildCircuitFileName(calibration.mResultFile, ".tmf");
    file_BuildCircuitFileName(calibration.mReportFile, ".calib");
    return 1;
}
