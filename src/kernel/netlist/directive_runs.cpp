// The directives of the multi-run loops: the parameter sweep (.STEP, .PARAMSWEEP), the Monte
// Carlo parameters and runs and the imbalance location.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/params.h"
#include "kernel/core/sweep.h"
#include "kernel/netlist/directive_common.h"
#include "kernel/netlist/directive_handlers.h"
#include "kernel/netlist/directives.h"
#include "korva/messages.h"

namespace {

// Turns the items of the multi-run directives into the sweep and Monte Carlo settings held in
// gCircuit. A handler first asks directive_RefusedInSubckt and returns 0 when refused; afterwards
// it returns 1 even for a badly written directive, which costs the user a warning, while running
// out of memory returns 0. Items with a null mName are positional and carry the main values; named
// items are options, read mostly through scanFlags. The sweep and .MONTECARLO handlers check their
// whole syntax before they store a sweep or add a parameter.
constexpr int32_t kMonteCarloGrowth = 10;

// Appends a .MONTECARLO parameter to the circuit's list; false when out of memory.
bool addMonteCarloParameter(int16_t inGroup, int32_t inParamIndex, double inNominal,
                            double inTolerance, int32_t inDistribution) {
    T_MonteCarloSettings &mc = gCircuit.mMonteCarlo;
    // The array grows in blocks of kMonteCarloGrowth: when 10 of 10 entries are used, the next
    // call makes room for 20.
    if (mc.mParamCount == mc.mParamCapacity) {
        auto *grown = static_cast<T_McParameter *>(
            realloc(mc.mParams, (mc.mParamCapacity + kMonteCarloGrowth) * sizeof(T_McParameter)));
        // A failed realloc leaves the old block allocated, so mParams and the capacity must stay
        // as they are; the parameters added so far remain usable.
        if (grown == nullptr)
            return false;
        mc.mParams = grown;
        mc.mParamCapacity += kMonteCarloGrowth;
    }
    // The nominal value fills two neighbouring fields, so a new entry starts with both equal. The
    // braces follow the field order of T_McParameter and must change with it.
    mc.mParams[mc.mParamCount++] = {inGroup,   inParamIndex, inNominal,
                                    inNominal, inTolerance,  inDistribution};
    return true;
}

// Pairs an option key with the setting it writes. A null mFlag marks a key the directive reads by
// itself: scanFlags then neither writes it nor reports it as unexpected. The pointer is written
// during the scan and may lead to a local candidate or straight into gCircuit.
struct T_RunFlag {
    const char *mKey;
    int16_t *mFlag;
};

// The keyed options of a multi-run directive: each named flag takes YES/ON, NO/OFF or a number;
// a key without a flag is read by the caller.
void scanFlags(const char *inDirective, T_ParamValueArray *ioValues,
               std::initializer_list<T_RunFlag> inFlags) {
    for (int32_t i = 0; i < ioValues->mCount; i++) {
        T_ParamValue *item = ioValues->mItems[i];
        // Positional items have been dealt with by the calling directive, so they draw no warning
        // here.
        if (item->mName == nullptr)
            continue;
        // The search doesn't stop at the first match, so with a key listed twice the last entry
        // would win; the lists passed in this code hold distinct keys.
        const T_RunFlag *flag = nullptr;
        for (const T_RunFlag &candidate : inFlags)
            if (directive_KeyIs(item, candidate.mKey))
                flag = &candidate;
        if (flag != nullptr && flag->mFlag == nullptr)
            continue;
        if (flag == nullptr) {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "unexpected %s directive parameter '%s=%s' ignored\n", inDirective,
                               item->mName, item->mText);
        } else if (item->mKind == PARAM_TEXT) {
            // String values are refused before their content is looked at, so a quoted yes is
            // ignored although the bare word is accepted.
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "unexpected %s directive parameter '%s=\"%s\"' ignored (unexpected "
                               "string value)\n",
                               inDirective, item->mName, item->mText);
        } else if (item->mKind == PARAM_REAL) {
            *flag->mFlag = item->mValue != 0.0 ? 1 : 0;
        } else if (directive_BooleanWord(item) >= 0) {
            *flag->mFlag = directive_BooleanWord(item);
        } else {
            // The flag keeps the value it had before the scan, as it does for a string value.
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "unexpected %s directive parameter '%s=%s' ignored (bad value)\n",
                               inDirective, item->mName, item->mText);
        }
    }
}

// Warns that the directive is malformed, with inDetail appended to the message. The help follows
// only when KORVA_TypedWarning returns true, so it never appears without its warning.
void sweepSyntax(const char *inDirective, const char *inDetail) {
    if (!KORVA_TypedWarning(WARNING_DIRECTIVE, "unexpected %s directive syntax%s\n", inDirective,
                            inDetail))
        return;
    KORVA_Message("Valid syntaxes are:\n");
    KORVA_Message("    %s <param> <start> <stop> [DEC|LIN] <step>|<number> [SAVE = yes|no] "
                  "[STATS = yes|no]\n",
                  inDirective);
    KORVA_Message("    %s <param> LIST {<value>}+ [SAVE = yes|no] [STATS = yes|no]\n", inDirective);
}

// Returns true so that a handler can warn and leave in one statement; converted to int16_t it
// becomes 1, the result of a directive that has been dealt with.
bool ignored(const char *inDirective, const char *inReason) {
    KORVA_TypedWarning(WARNING_DIRECTIVE, "%s directive ignored (%s)\n", inDirective, inReason);
    return true;
}

} // namespace

int16_t directive_Sweep(T_SubcktDefinition *ioDefinition, const char *inDirective,
                        const char *inParam, T_ParamValueArray *ioValues) {
    if (directive_RefusedInSubckt(ioDefinition, inDirective))
        return 0;
    int32_t index = param_GetIndex(&gCircuit.mParams, nullptr, inParam, 0);
    // The parameter must already be known when the directive is read; a negative index means it
    // was not found.
    if (index < 0) {
        KORVA_TypedWarning(WARNING_DIRECTIVE, "%s directive ignored (unknown parameter '%s')\n",
                           inDirective, inParam);
        return 1;
    }
    // Options are filtered out first, so they may stand anywhere among the values without shifting
    // the positions tested below.
    std::vector<T_ParamValue *> positional;
    for (int32_t i = 0; i < ioValues->mCount; i++) {
        T_ParamValue *item = ioValues->mItems[i];
        if (item->mName == nullptr)
            positional.push_back(item);
    }
    bool list = !positional.empty() && directive_WordIs(positional[0], "LIST");
    T_SweepKind kind = SWEEP_LINEAR;
    size_t first = list ? 1 : 0;
    // The subtraction cannot wrap: first is 1 only when the positional list holds at least the
    // LIST word.
    size_t count = positional.size() - first;
    if (!list) {
        // Four items need DEC or LIN in third place, and three items mean a linear sweep. With '1
        // 1000 DEC 10' the count is 4 and the third item selects the logarithmic kind.
        if (count == 4 && directive_WordIs(positional[2], "DEC"))
            kind = SWEEP_LOGARITHMIC;
        else if (count == 4 && directive_WordIs(positional[2], "LIN"))
            kind = SWEEP_LINEAR;
        else if (count != 3) {
            sweepSyntax(inDirective, "");
            return 1;
        }
    }
    std::vector<double> values;
    for (size_t i = first; i < positional.size(); i++) {
        // Skips the DEC or LIN word, so values holds start, stop and step or point count at
        // indexes 0, 1 and 2 in both written forms.
        if (!list && count == 4 && i == 2)
            continue;
        char reason[kReasonSize];
        if (!directive_Evaluate(positional[i], reason)) {
            // The eight extra bytes leave room for the space, the parentheses and the terminator
            // around a reason that fills its own buffer.
            char detail[kReasonSize + 8];
            snprintf(detail, sizeof detail, " (%s)", reason);
            sweepSyntax(inDirective, detail);
            return 1;
        }
        values.push_back(positional[i]->mValue);
    }
    // Starts from zero, so SAVE and STATS are off unless this directive names them; the flags of
    // an earlier sweep are not inherited.
    T_SweepState candidate = {};
    scanFlags(inDirective, ioValues, {{"SAVE", &candidate.mSave}, {"STATS", &candidate.mStats}});
    int64_t steps = 0;
    if (list) {
        if (values.empty())
            return ignored(inDirective, "sweep list must not be empty");
        // Steps count the moves between points, not the points: a list of 5 values gives 4 steps,
        // and a single value gives 0.
        steps = static_cast<int64_t>(values.size()) - 1;
    } else if (kind == SWEEP_LINEAR) {
        candidate.mStart = values[0];
        candidate.mStop = values[1];
        // The sign of a linear step is dropped. The direction lies in stop minus start, whose sign
        // is passed on to sweep_CountSteps.
        candidate.mStep = fabs(values[2]);
        if (candidate.mStep == 0.0)
            return ignored(inDirective, "step value must not be 0");
        if (candidate.mStart == candidate.mStop)
            return ignored(inDirective, "start and stop values must be different");
        steps = sweep_CountSteps(candidate.mStop - candidate.mStart, candidate.mStep);
    } else {
        candidate.mStart = values[0];
        candidate.mStop = values[1];
        // The number of points is made positive and whole before the range check: -10.7 becomes
        // 10, while 0.5 becomes 0 and is refused.
        double perDecade = trunc(fabs(values[2]));
        if (candidate.mStart <= 0.0)
            return ignored(inDirective, "start value must be greater than 0 in DEC mode");
        if (candidate.mStop <= 0.0)
            return ignored(inDirective, "stop value must be greater than 0 in DEC mode");
        if (perDecade < 1.0 || perDecade > INT32_MAX) {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "%s directive ignored (number of points per decade must be in "
                               "range 1 to %d)\n",
                               inDirective, INT32_MAX);
            return 1;
        }
        candidate.mPointsPerDecade = static_cast<int32_t>(perDecade);
        // In DEC mode the step is a ratio between neighbouring points: 10 points per decade give
        // 10^(1/10), about 1.259.
        candidate.mStep = pow(10.0, 1.0 / perDecade);
        if (candidate.mStart >= candidate.mStop)
            return ignored(inDirective, "stop value must be greater than start value in DEC mode");
        // The distance is measured in points, hence the step of 1.0. From 1 to 1000 at 10 points
        // per decade, log10 gives 3 decades and the distance is 30.
        steps = sweep_CountSteps(perDecade * log10(candidate.mStop / candidate.mStart), 1.0);
    }
    // A negative count is the sign of a sweep too long to be stored; this test must precede the
    // cast to int32_t below.
    if (steps < 0)
        return ignored(inDirective, "too many steps");
    double *stored = nullptr;
    if (list) {
        // The sweep owns its list as a malloc block, matching the free below. Allocating before
        // anything is replaced keeps the old sweep whole if memory runs out.
        stored = static_cast<double *>(malloc(values.size() * sizeof(double)));
        if (stored == nullptr) {
            KORVA_Error("unable to store sweep list (out of memory)\n");
            return 0;
        }
        std::copy(values.begin(), values.end(), stored);
    }
    T_SweepState &sweep = gCircuit.mSweep;
    // Frees the list of an earlier sweep. For the other kinds stored is null, so no stale list
    // survives a change of kind.
    free(sweep.mListValues);
    sweep.mListValues = stored;
    sweep.mListCount = list ? static_cast<int32_t>(values.size()) : 0;
    sweep.mKind = list ? SWEEP_LIST : kind;
    sweep.mStart = candidate.mStart;
    sweep.mStop = candidate.mStop;
    sweep.mStep = candidate.mStep;
    sweep.mPointsPerDecade = candidate.mPointsPerDecade;
    sweep.mStepCount = static_cast<int32_t>(steps);
    sweep.mSave = candidate.mSave;
    sweep.mStats = candidate.mStats;
    sweep.mParamIndex = index;
    sweep.mDefined = 1;
    return 1;
}

// Reads the parameter names up to TOL or TOLERANCE, then the tolerance, an optional percent sign
// and the distribution. A non-null detail marks a syntax error, and parameters are added only
// after that test, so a malformed directive adds none. Parameters of one directive share a group
// number.
int16_t directive_MonteCarlo(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues) {
    if (directive_RefusedInSubckt(ioDefinition, ".MONTECARLO"))
        return 0;
    T_MonteCarloSettings &mc = gCircuit.mMonteCarlo;
    int16_t group = mc.mGroupCount++;
    int32_t at = 0;
    std::vector<int32_t> params;
    const char *detail = nullptr;
    // Declared at this level because detail may point into it until the warning is printed, after
    // the block that fills it has ended.
    char evaluation[kReasonSize + 8];
    for (; at < ioValues->mCount; at++) {
        T_ParamValue *item = ioValues->mItems[at];
        if (directive_WordIs(item, "TOL") || directive_WordIs(item, "TOLERANCE"))
            break;
        if (item->mName != nullptr || !directive_IsWord(item)) {
            detail = "";
            break;
        }
        int32_t index = param_GetIndex(&gCircuit.mParams, nullptr, item->mText, 0);
        // An unknown name is dropped with a warning and the remaining names still count.
        if (index < 0)
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "unknown parameter '%s' ignored in .MONTECARLO directive\n",
                               item->mText);
        else
            params.push_back(index);
    }
    double tolerance = 0.0;
    int32_t distribution = 0;
    // Without a TOL word, at equals the item count; with TOL as the last item, at is one less. 'R1
    // TOL' has 2 items and stops at 1, so it is reported as a missing tolerance value.
    if (detail == nullptr && at + 1 >= ioValues->mCount) {
        detail = at < ioValues->mCount ? " (missing tolerance value)" : "";
    } else if (detail == nullptr) {
        char reason[kReasonSize];
        T_ParamValue *value = ioValues->mItems[++at];
        if (!directive_Evaluate(value, reason)) {
            snprintf(evaluation, sizeof evaluation, " (%s)", reason);
            detail = evaluation;
        } else {
            tolerance = value->mValue;
            // The percent sign is an item of its own. 'TOL 5 % GAUSSIAN' yields 0.05, and moving
            // at onto the sign makes at + 1 the distribution.
            if (at + 1 < ioValues->mCount && ioValues->mItems[at + 1]->mText != nullptr &&
                strcmp(ioValues->mItems[at + 1]->mText, "%") == 0) {
                tolerance *= 0.01;
                at++;
            }
            if (at + 1 >= ioValues->mCount) {
                KORVA_TypedWarning(WARNING_DIRECTIVE,
                                   "using default UNIFORM distribution in .MONTECARLO directive\n");
            } else if (directive_WordIs(ioValues->mItems[at + 1], "GAUSSIAN")) {
                distribution = 1;
            } else if (!directive_WordIs(ioValues->mItems[at + 1], "UNIFORM")) {
                detail = " (unsupported distribution)";
            }
        }
    }
    if (detail != nullptr) {
        if (KORVA_TypedWarning(WARNING_DIRECTIVE, "unexpected .MONTECARLO directive syntax%s\n",
                               detail)) {
            KORVA_Message("Valid syntaxes are:\n");
            KORVA_Message("    .MONTECARLO {<param>}+ TOL|TOLERANCE <tolerance> "
                          "UNIFORM|GAUSSIAN\n");
        }
        return 1;
    }
    for (int32_t index : params) {
        double nominal = 0.0;
        // The nominal is the value the parameter has when this directive is read.
        param_GetValue(&gCircuit.mParams, index, &nominal);
        if (!addMonteCarloParameter(group, index, nominal, tolerance, distribution)) {
            KORVA_Error("unable to create .MONTECARLO parameter '%s' (out of memory)\n",
                        param_GetEntry(&gCircuit.mParams, index)->mKey);
            return 0;
        }
    }
    return 1;
}

// Takes exactly one positional item, the number of runs, and writes the run settings directly.
// SAVE and STATS keep their former values when they are not given.
int16_t directive_RunMonteCarlo(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues) {
    const char *directive = ".RUNMONTECARLO";
    if (directive_RefusedInSubckt(ioDefinition, directive))
        return 0;
    std::vector<T_ParamValue *> positional;
    for (int32_t i = 0; i < ioValues->mCount; i++)
        if (ioValues->mItems[i]->mName == nullptr)
            positional.push_back(ioValues->mItems[i]);
    char reason[kReasonSize];
    if (positional.size() != 1 || !directive_Evaluate(positional[0], reason)) {
        if (KORVA_TypedWarning(WARNING_DIRECTIVE, "unexpected %s directive syntax\n", directive)) {
            KORVA_Message("Valid syntaxes are:\n");
            KORVA_Message("    %s <runs> [NBBINS = <value>|<param>] [SAVE = yes|no] [STATS = "
                          "yes|no]\n",
                          directive);
        }
        return 1;
    }
    T_MonteCarloSettings &mc = gCircuit.mMonteCarlo;
    // Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 runs and 3.5
    // gives 4. The result is then limited to 0 through INT32_MAX so that the cast is defined.
    double runs = nearbyint(positional[0]->mValue);
    mc.mRuns = runs < 0 ? 0 : runs > INT32_MAX ? INT32_MAX : static_cast<int32_t>(runs);
    int16_t bins = 11;
    for (int32_t i = 0; i < ioValues->mCount; i++) {
        T_ParamValue *item = ioValues->mItems[i];
        if (directive_KeyIs(item, "NBBINS") && directive_Evaluate(item, reason)) {
            double value = trunc(item->mValue);
            // Limited to the int16_t range before the cast: 40000 becomes 32767, and -3 becomes 0,
            // which the minimum below turns into 11.
            bins = value > 32767 ? 32767 : value < 0 ? 0 : static_cast<int16_t>(value);
        }
    }
    // Eleven bins are the minimum. NBBINS=10.9 is truncated to 10 and thus also replaced by 11.
    if (bins <= 10) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "invalid number of bins specified in %s directive (set to %d)\n",
                           directive, 11);
        bins = 11;
    }
    mc.mBins = bins;
    // NBBINS was read above and is listed without a flag so that the scan doesn't report it.
    scanFlags(directive, ioValues,
              {{"SAVE", &mc.mSave}, {"STATS", &mc.mStats}, {"NBBINS", nullptr}});
    return 1;
}

// Reads TYPE and the older ONE in a first pass, then SAVE in a second one through scanFlags. The
// last valid TYPE or ONE wins, and a bad value leaves the choice made so far.
int16_t directive_ImbalanceLocate(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues) {
    const char *directive = ".IMBALANCELOCATE";
    if (directive_RefusedInSubckt(ioDefinition, directive))
        return 0;
    T_MonteCarloSettings &mc = gCircuit.mMonteCarlo;
    // The choice starts from EXCEPT each time, not from the type an earlier directive stored.
    int32_t type = RUNMODE_IMBALANCE_EXCEPT;
    for (int32_t i = 0; i < ioValues->mCount; i++) {
        T_ParamValue *item = ioValues->mItems[i];
        if (item->mName == nullptr) {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "unexpected .IMBALANCELOCATE directive parameter '%s' ignored\n",
                               item->mText);
        } else if (directive_KeyIs(item, "TYPE") && directive_WordIs(item, "ALL")) {
            type = RUNMODE_IMBALANCE_ALL;
        } else if (directive_KeyIs(item, "TYPE") && directive_WordIs(item, "ONLY")) {
            type = RUNMODE_IMBALANCE_ONLY;
        } else if (directive_KeyIs(item, "TYPE") && directive_WordIs(item, "EXCEPT")) {
            type = RUNMODE_IMBALANCE_EXCEPT;
        } else if (directive_KeyIs(item, "ONE")) {
            // ONE accepts a word or a number: 0 stands for ONLY and 1 for EXCEPT, while a number
            // such as 2 matches neither and draws the bad value warning.
            bool only = directive_WordIs(item, "ONLY") ||
                        (item->mKind == PARAM_REAL && item->mValue == 0.0);
            bool except = directive_WordIs(item, "EXCEPT") ||
                          (item->mKind == PARAM_REAL && item->mValue == 1.0);
            if (only || except) {
                KORVA_TypedWarning(WARNING_DIRECTIVE,
                                   "'ONE=%s' in .IMBALANCELOCATE directive is obsolete and will "
                                   "be removed in a future release (use 'TYPE=%s' instead)\n",
                                   item->mText, only ? "ONLY" : "EXCEPT");
                type = only ? RUNMODE_IMBALANCE_ONLY : RUNMODE_IMBALANCE_EXCEPT;
            } else {
                KORVA_TypedWarning(WARNING_DIRECTIVE,
                                   "unexpected .IMBALANCELOCATE directive parameter '%s=%s' "
                                   "ignored (bad value)\n",
                                   item->mName, item->mText);
            }
        } else if (directive_KeyIs(item, "TYPE")) {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "unexpected .IMBALANCELOCATE directive parameter '%s=%s' ignored "
                               "(bad value)\n",
                               item->mName, item->mText);
        }
    }
    // TYPE and ONE are listed without a flag because the loop above has read them; other unknown
    // names are reported here, not in the loop.
    scanFlags(directive, ioValues,
              {{"SAVE", &mc.mImbalanceSave}, {"TYPE", nullptr}, {"ONE", nullptr}});
    mc.mImbalanceType = type;
    return 1;
}
