// The directives that set one solver or simulator setting, or a small group of them: minimum
// conductances, tolerances, time steps, the integration method, relaxation, the dialect and
// the hierarchy separator. A directive that fails its checks changes none of its settings.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "kernel/core/circuit.h"
#include "kernel/core/number.h"
#include "kernel/core/paramvalue.h"
#include "kernel/netlist/directive_common.h"
#include "kernel/netlist/directive_handlers.h"
#include "kernel/netlist/tolerance.h"
#include "korva/messages.h"
#include "korva/params.h"

namespace {

// Writes the values of solver and simulator directives into gCircuit. Directives of one value or
// none hand a small setter to readSingleValue or readFlag, which do the subcircuit, count and
// value checks before the setter runs. Directives with several values evaluate them into locals or
// a copy of the settings and store them after the checks. A result of 0 means refused inside a
// subcircuit or, for .TOLERANCE, that no tolerance could be obtained; a syntax or range error
// warns and returns 1.
constexpr const char *kValueSyntax = "<value>|<param>|'<formula>'";

int32_t directiveSettingsItemCount(const T_ParamValueArray *inValues) {
    // A null array counts as empty, so the handlers can test the count first and index the items
    // only after it fits.
    return inValues != nullptr ? inValues->mCount : 0;
}

// A setting given as a value keeps the item (kind, text, value), so that a parameter name
// stays visible.
void keepItem(T_ParamValue &outSetting, const T_ParamValue *inItem) {
    // Copies the evaluated number along with the kind and text, so this must run after
    // directive_StaticValue has accepted the item, as readSingleValue ensures.
    outSetting = {inItem->mKind, nullptr, inItem->mText, inItem->mValue};
}

// Rounds to a whole number and limits it to the int32_t range, so that 3e9 is stored as 2147483647
// instead of being cut by the cast.
int32_t roundedInt(double inValue) {
    int64_t rounded = math_RoundToLong(inValue);
    return static_cast<int32_t>(rounded > INT32_MAX ? INT32_MAX
                                                    : (rounded < INT32_MIN ? INT32_MIN : rounded));
}

void valueSyntaxWarning(const char *inDirective) {
    char help[128];
    snprintf(help, sizeof help, "    %s %s\n", inDirective, kValueSyntax);
    // The list refers to the local buffer, which is valid just for the duration of this call.
    directive_SyntaxWarning(inDirective, {help});
}

using T_ValueSetter = void (*)(const T_ParamValue *inItem, double inValue);

// A directive of one value; the setter receives the item and its evaluated value.
int16_t readSingleValue(const T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues,
                        const char *inDirective, T_ValueSetter inSetter) {
    if (directive_RefusedInSubckt(inDefinition, inDirective))
        return 0;
    double value = 0.0;
    // The count is tested first, so the item is not touched when the array is null or empty.
    if (directiveSettingsItemCount(ioValues) != 1 ||
        !directive_StaticValue(ioValues->mItems[0], &value)) {
        valueSyntaxWarning(inDirective);
        return 1;
    }
    // The setter is a plain function pointer, so the lambdas passed in cannot capture anything and
    // reach their target through gCircuit. It runs after both checks, which is why a bad value
    // leaves the setting alone.
    inSetter(ioValues->mItems[0], value);
    return 1;
}

// A directive without values that sets a flag.
int16_t readFlag(const T_SubcktDefinition *inDefinition, const T_ParamValueArray *inValues,
                 const char *inDirective, void (*inSetter)()) {
    if (directive_RefusedInSubckt(inDefinition, inDirective))
        return 0;
    // A flag directive takes no values at all; one stray item is enough to leave the flag
    // unchanged.
    if (directiveSettingsItemCount(inValues) != 0) {
        char help[64];
        snprintf(help, sizeof help, "    %s\n", inDirective);
        directive_SyntaxWarning(inDirective, {help});
        return 1;
    }
    inSetter();
    return 1;
}

// Every value of the array evaluated and static, in order; false when one is not.
bool staticValues(T_ParamValueArray *ioValues, double *outValues, int32_t inCount) {
    // Stops at the first item that fails, with the earlier results already written. Callers
    // therefore pass a local array and check inCount against both the items and that array
    // beforehand.
    for (int32_t i = 0; i < inCount; i++)
        if (!directive_StaticValue(ioValues->mItems[i], &outValues[i]))
            return false;
    return true;
}

// The .METHOD settings, changed together or not at all.
struct T_MethodSettings {
    // directive_Method fills this structure by position from gCircuit.mTransient, so the order of
    // the fields is part of that code: a field inserted here shifts the values after it unless the
    // initializer changes too.
    int16_t mSync;
    // Once set, this stays set for the rest of the directive: readMethodWord and selectMethodWord
    // turn it on, but neither clears it.
    int16_t mLteControl;
    int16_t mCurrents;
    int16_t mVoltages;
    int16_t mGlobal;
    int16_t mScale;
    double mCurrentScale;
    double mVoltageScale;
    double mFactor;
    // Holds one of the METHOD_ constants that selectMethodWord chooses, or the method already in
    // force.
    int16_t mMethod;
};

constexpr std::initializer_list<const char *> kMethodHelp = {
    "    .METHOD [INTEGRATION METHOD]\n",
    "            [SYNC=backtrack|lockstep]\n",
    "            [CURRENTS=yes|no] [VOLTAGES=yes|no] [GLOBAL=yes|no] [SCALE=yes|no]\n",
    "            [CURRENT_SCALE=<value>|<param>|'<formula>']\n",
    "            [VOLTAGE_SCALE=<value>|<param>|'<formula>']\n",
    "            [FACTOR       =<value>|<param>|'<formula>']\n"};

constexpr std::initializer_list<const char *> kRelaxHelp = {
    "    .RELAX [LAT=yes|no] [UND=yes|no] [NUMDIFFDV=<value>|<param>|'<formula>']\n",
    "           [ICW=<value>|<param>|'<formula>'] [MAXRELAX=<value>|<param>|'<formula>']\n"};

// True for the kinds whose number is settled when the directive is read. PARAM_FORMULA is left out
// because its value is dynamic.
bool isNumeric(const T_ParamValue *inItem) {
    return inItem->mKind == PARAM_REAL || inItem->mKind == PARAM_PARAMETER ||
           inItem->mKind == PARAM_STATIC_FORMULA;
}

// A named word value of .METHOD; false after the warning.
bool readMethodWord(const T_ParamValue *inItem, T_MethodSettings &ioSettings) {
    // A negative flag means the word is no yes or no; the tests on flag then fail and the item
    // reaches the SYNC cases or the warning.
    int16_t flag = directive_BooleanWord(inItem);
    const char *key = inItem->mName;
    auto is = [key](const char *inKey) { return strcasecmp(key, inKey) == 0; };
    // An error checked on currents or voltages is a truncation-error control, whatever the
    // method: the line the transient dialog writes for the trapezoidal rule reloads as written.
    if (flag >= 0 && (is("CURRENT") || is("CURRENTS"))) {
        ioSettings.mCurrents = flag;
        // CURRENTS=yes turns the error control on, while CURRENTS=no leaves it as it was, because
        // VOLTAGES or the method may need it.
        ioSettings.mLteControl = ioSettings.mLteControl || flag;
    } else if (flag >= 0 && (is("VOLTAGE") || is("VOLTAGES"))) {
        ioSettings.mVoltages = flag;
        ioSettings.mLteControl = ioSettings.mLteControl || flag;
    } else if (flag >= 0 && is("GLOBAL")) {
        ioSettings.mGlobal = flag;
    } else if (flag >= 0 && is("SCALE")) {
        ioSettings.mScale = flag;
    } else if (is("SYNC") && directive_WordIs(inItem, "LOCKSTEP")) {
        ioSettings.mSync = 1;
    } else if (is("SYNC") && directive_WordIs(inItem, "BACKTRACK")) {
        ioSettings.mSync = 0;
    } else {
        // Reached both by a known key with an unsuitable word and by an unknown key with a word
        // value.
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "unexpected .METHOD directive parameter '%s=%s' ignored (bad value)\n",
                           key, inItem->mText);
        return false;
    }
    return true;
}

// Stores a scale or factor as given; the range is tested once, at the end of directive_Method. The
// yes or no options take words alone, so CURRENTS=1 ends in the warning here.
void readMethodNumber(const T_ParamValue *inItem, T_MethodSettings &ioSettings) {
    const char *key = inItem->mName;
    if (strcasecmp(key, "CURRENT_SCALE") == 0)
        ioSettings.mCurrentScale = inItem->mValue;
    else if (strcasecmp(key, "VOLTAGE_SCALE") == 0)
        ioSettings.mVoltageScale = inItem->mValue;
    else if (strcasecmp(key, "FACTOR") == 0)
        ioSettings.mFactor = inItem->mValue;
    else
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "unexpected .METHOD directive parameter '%s=%s' ignored\n", key,
                           inItem->mText);
}

// The integration method of a bare word; false for a word that names none.
bool selectMethodWord(const T_ParamValue *inItem, T_MethodSettings &ioSettings) {
    if (directive_WordIs(inItem, "BE")) {
        ioSettings.mMethod = METHOD_BACKWARD_EULER;
    } else if (directive_WordIs(inItem, "TRAP")) {
        ioSettings.mMethod = METHOD_TRAP;
    } else if (directive_WordIs(inItem, "GEAR") || directive_WordIs(inItem, "GEAR2") ||
               directive_WordIs(inItem, "BDF")) {
        ioSettings.mMethod = directive_WordIs(inItem, "BDF") ? METHOD_BDF : METHOD_GEAR;
        // These methods bring voltage error control with them, and the order of the items matters.
        // 'GEAR VOLTAGES=no' ends with mVoltages 0 and mLteControl still 1, whereas 'VOLTAGES=no
        // GEAR' ends with both at 1. BE and TRAP leave the two settings as they find them.
        ioSettings.mLteControl = 1;
        ioSettings.mVoltages = 1;
    } else {
        return false;
    }
    return true;
}

// A scale of .METHOD must lie within 0.1 and 100; false after the warning.
bool scaleInRange(double inValue, const char *inWhat) {
    // Both limits belong to the range: 100 and 0.1 are accepted.
    if (inValue > 100.0) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           ".METHOD %s %e greater than 100 (using default values)\n", inWhat,
                           inValue);
        return false;
    }
    if (inValue < 0.1) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           ".METHOD %s %e less than 0.1 (using default values)\n", inWhat, inValue);
        return false;
    }
    return true;
}

} // namespace

// Keeps the item itself, so the setting remembers the parameter or formula it was given by as well
// as the number. Several directives below do the same, while those that use inValue store the bare
// number.
int16_t directive_Gmin(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readSingleValue(inDefinition, ioValues, ".GMIN", [](const T_ParamValue *inItem, double) {
        keepItem(gCircuit.mOptions.mGmin, inItem);
    });
}

// Same handling as .GMIN for a separate setting; neither directive touches the other's value.
int16_t directive_Gmindc(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readSingleValue(
        inDefinition, ioValues, ".GMINDC",
        [](const T_ParamValue *inItem, double) { keepItem(gCircuit.mOptions.mGmindc, inItem); });
}

int16_t directive_Gminjunc(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readSingleValue(inDefinition, ioValues, ".GMINJUNC",
                           [](const T_ParamValue *inItem, double) {
                               keepItem(gCircuit.mOptions.mGminjunc, inItem);
                               // Records that the value came from the netlist, which the number
                               // alone could not show if it equalled the one already there. It is
                               // set after the checks, so a malformed directive does not raise it.
                               gCircuit.mOptions.mGminjuncGiven = 1;
                           });
}

int16_t directive_Gdsmos(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readSingleValue(inDefinition, ioValues, ".GDSMOS",
                           [](const T_ParamValue *inItem, double) {
                               keepItem(gCircuit.mOptions.mGdsmos, inItem);
                               // Raised together with the value, as for .GMINJUNC.
                               gCircuit.mOptions.mGdsmosGiven = 1;
                           });
}

int16_t directive_Gbdsmos(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readSingleValue(inDefinition, ioValues, ".GBDSMOS",
                           [](const T_ParamValue *inItem, double) {
                               keepItem(gCircuit.mOptions.mGbdsmos, inItem);
                               // A flag separate from the one of .GDSMOS, so the two directives
                               // can be given independently.
                               gCircuit.mOptions.mGbdsmosGiven = 1;
                           });
}

// .IMAXJUNC has no given flag of its own: it sets the one of .GDSMOS.
int16_t directive_Imaxjunc(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readSingleValue(inDefinition, ioValues, ".IMAXJUNC",
                           [](const T_ParamValue *inItem, double) {
                               keepItem(gCircuit.mOptions.mImaxjunc, inItem);
                               gCircuit.mOptions.mGdsmosGiven = 1;
                           });
}

// Keeps the item with its text, without a given flag.
int16_t directive_Capamin(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readSingleValue(
        inDefinition, ioValues, ".CAPAMIN",
        [](const T_ParamValue *inItem, double) { keepItem(gCircuit.mOptions.mCapamin, inItem); });
}

int16_t directive_Temp(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readSingleValue(inDefinition, ioValues, ".TEMP", [](const T_ParamValue *inItem, double) {
        // One directive sets both temperatures to the same item. Code that needs them to differ
        // has to change mNominalTemperature after this has run.
        keepItem(gCircuit.mOptions.mTemperature, inItem);
        keepItem(gCircuit.mOptions.mNominalTemperature, inItem);
    });
}

// The item is unused here: the option is a plain number, so the name of a parameter it came from
// isn't kept.
int16_t directive_Filt(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readSingleValue(
        inDefinition, ioValues, ".FILT",
        [](const T_ParamValue *, double inValue) { gCircuit.mOptions.mFilt = inValue; });
}

int16_t directive_Dv(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readSingleValue(inDefinition, ioValues, ".DV", [](const T_ParamValue *, double inValue) {
        gCircuit.mOptions.mDv = inValue;
        // Raised with the value, so that a .DV repeating the number already stored still counts as
        // given.
        gCircuit.mOptions.mDvGiven = 1;
    });
}

// Stores the number as evaluated, without a range check of its own.
int16_t directive_Pivmin(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readSingleValue(
        inDefinition, ioValues, ".PIVMIN",
        [](const T_ParamValue *, double inValue) { gCircuit.mOptions.mPivmin = inValue; });
}

// Accepts a single static value; a dynamic formula fails in readSingleValue and leaves the option
// as it was.
int16_t directive_DelayShrink(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readSingleValue(
        inDefinition, ioValues, ".DELAYSHRINK",
        [](const T_ParamValue *, double inValue) { gCircuit.mOptions.mDelayShrink = inValue; });
}

// The value goes to the options, not to the transient settings that .H and .METHOD write.
int16_t directive_InitialTime(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readSingleValue(
        inDefinition, ioValues, ".INITIALTIME",
        [](const T_ParamValue *, double inValue) { gCircuit.mOptions.mInitialTime = inValue; });
}

int16_t directive_Vstart(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readSingleValue(
        inDefinition, ioValues, ".VSTART",
        [](const T_ParamValue *, double inValue) { gCircuit.mOptions.mVstart = inValue; });
}

// Stores the factor alone; values read by other directives are not rescaled here.
int16_t directive_TimeScale(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readSingleValue(
        inDefinition, ioValues, ".TIMESCALE",
        [](const T_ParamValue *, double inValue) { gCircuit.mOptions.mTimeScale = inValue; });
}

// Keeps a whole number: the value is rounded by roundedInt, not truncated, and limited to the
// int32_t range.
int16_t directive_Lufreq(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readSingleValue(inDefinition, ioValues, ".LUFREQ",
                           [](const T_ParamValue *, double inValue) {
                               gCircuit.mOptions.mLufreq = roundedInt(inValue);
                           });
}

int16_t directive_Iteracc(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readSingleValue(inDefinition, ioValues, ".ITERACC",
                           [](const T_ParamValue *, double inValue) {
                               gCircuit.mOptions.mIteracc = roundedInt(inValue);
                           });
}

// Rounded and limited like .LUFREQ, so a huge value such as 1e12 becomes INT32_MAX.
int16_t directive_Itermax(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readSingleValue(inDefinition, ioValues, ".ITERMAX",
                           [](const T_ParamValue *, double inValue) {
                               gCircuit.mOptions.mItermax = roundedInt(inValue);
                           });
}

int16_t directive_Digits(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readSingleValue(
        inDefinition, ioValues, ".DIGITS", [](const T_ParamValue *, double inValue) {
            // Truncates, then limits the result to 1 through 12: 6.9 gives 6, 0.5 gives 1, 11.7
            // gives 11 and 50 gives 12. The limits come before the cast, so the number fits an
            // int16_t.
            double digits = trunc(inValue);
            gCircuit.mOptions.mDigits =
                static_cast<int16_t>(digits < 1.0 ? 1.0 : (digits > 11.0 ? 12.0 : digits));
        });
}

int16_t directive_Rand(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readSingleValue(inDefinition, ioValues, ".RAND",
                           [](const T_ParamValue *, double inValue) {
                               // The fraction is dropped: 3.9 gives the seed 3.
                               gCircuit.mOptions.mSeed = static_cast<int32_t>(inValue);
                           });
}

// Can't go through readSingleValue because the value is optional: .BYPASS alone is valid and
// stores the number preset in value.
int16_t directive_Bypass(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    if (directive_RefusedInSubckt(inDefinition, ".BYPASS"))
        return 0;
    double value = 1e-10;
    // More than one item is an error, one item must evaluate to a static value, and with no item
    // the evaluation is skipped so that value keeps 1e-10.
    if (directiveSettingsItemCount(ioValues) > 1 ||
        (directiveSettingsItemCount(ioValues) == 1 &&
         !directive_StaticValue(ioValues->mItems[0], &value))) {
        directive_SyntaxWarning(".BYPASS", {"    .BYPASS [<value>|<param>|'<formula>']\n"});
        return 1;
    }
    gCircuit.mOptions.mBypass = value;
    return 1;
}

// Needs exactly two static values. Both are evaluated into a local array first, so a bad second
// value doesn't leave the first one stored on its own.
int16_t directive_VinRange(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    if (directive_RefusedInSubckt(inDefinition, ".VINRANGE"))
        return 0;
    double values[2];
    if (directiveSettingsItemCount(ioValues) != 2 || !staticValues(ioValues, values, 2)) {
        directive_SyntaxWarning(".VINRANGE", {"    .VINRANGE <value>|<param>|'<formula>' "
                                              "<value>|<param>|'<formula>'\n"});
        return 1;
    }
    T_Options &o = gCircuit.mOptions;
    o.mVinMin = values[0];
    o.mVinMax = values[1];
    // Marks the pair as given, after both ends have been stored.
    o.mVinRangeGiven = 1;
    return 1;
}

// This directive and the ones down to .UNKZONE write gCircuit.mInterface rather than mOptions;
// they keep the number, not the item.
int16_t directive_HighCapa(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readSingleValue(
        inDefinition, ioValues, ".HIGHCAPA",
        [](const T_ParamValue *, double inValue) { gCircuit.mInterface.mHighCapa = inValue; });
}

// One of four independent settings, with .HIGHCAPA, .LOWCAPA and .LOWLEVEL: no comparison is made
// between the high and the low level here.
int16_t directive_HighLevel(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readSingleValue(
        inDefinition, ioValues, ".HIGHLEVEL",
        [](const T_ParamValue *, double inValue) { gCircuit.mInterface.mHighLevel = inValue; });
}

int16_t directive_LowCapa(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readSingleValue(
        inDefinition, ioValues, ".LOWCAPA",
        [](const T_ParamValue *, double inValue) { gCircuit.mInterface.mLowCapa = inValue; });
}

int16_t directive_LowLevel(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readSingleValue(
        inDefinition, ioValues, ".LOWLEVEL",
        [](const T_ParamValue *, double inValue) { gCircuit.mInterface.mLowLevel = inValue; });
}

// Stored as evaluated, through the same checks as the capacitances and levels above.
int16_t directive_LRiseDual(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readSingleValue(
        inDefinition, ioValues, ".LRISEDUAL",
        [](const T_ParamValue *, double inValue) { gCircuit.mInterface.mRiseDual = inValue; });
}

// Takes the low bound first and the high bound second, both static. A wrong count or a bad value
// leaves the two bounds as they were.
int16_t directive_UnkZone(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    if (directive_RefusedInSubckt(inDefinition, ".UNKZONE"))
        return 0;
    double values[2];
    if (directiveSettingsItemCount(ioValues) != 2 || !staticValues(ioValues, values, 2)) {
        directive_SyntaxWarning(".UNKZONE", {"    .UNKZONE <value>|<param>|'<formula>' "
                                             "<value>|<param>|'<formula>'\n"});
        return 1;
    }
    gCircuit.mInterface.mUnknownLow = values[0];
    gCircuit.mInterface.mUnknownHigh = values[1];
    // Equal bounds are kept despite the warning: '2.5 2.5' is stored and simply leaves no zone
    // between them.
    if (values[0] == values[1])
        KORVA_TypedWarning(WARNING_DIRECTIVE, "no 'X' zone defined by .UNKZONE directive (low "
                                              "and high values are equal)\n");
    return 1;
}

// Takes exactly three values in a fixed order: voltage, relative and current tolerance. The three
// must be positive, and they are tested before the first one is stored, so a bad current tolerance
// doesn't let a new voltage tolerance through.
int16_t directive_Eps(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    if (directive_RefusedInSubckt(inDefinition, ".EPS"))
        return 0;
    double values[3];
    if (directiveSettingsItemCount(ioValues) != 3 || !staticValues(ioValues, values, 3)) {
        directive_SyntaxWarning(".EPS", {"    .EPS <epsv> <epsrel> <epsi>\n"});
        return 1;
    }
    // The relative tolerance is written in percent and stored as a fraction: 0.1 becomes 0.001.
    // The warning below prints the fraction, not the number the user wrote.
    double relative = values[1] * 0.01;
    if (values[0] <= 0.0) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           ".EPS voltage tolerance value %e negative or zero ignored (using "
                           "default values)\n",
                           values[0]);
        return 1;
    }
    if (relative <= 0.0) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           ".EPS relative tolerance value %e negative or zero ignored (using "
                           "default values)\n",
                           relative);
        return 1;
    }
    if (values[2] <= 0.0) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           ".EPS current tolerance value %e negative or zero ignored (using "
                           "default values)\n",
                           values[2]);
        return 1;
    }
    gCircuit.mTransient.mRelativeAccuracy = relative;
    // The voltage and current tolerances live in the named tolerances, under these two names, and
    // not beside the relative one in mTransient.
    directive_SetTolerance("DEFAULT_VOLTAGE", values[0]);
    directive_SetTolerance("DEFAULT_CURRENT", values[2]);
    return 1;
}

// Takes one to five values, of which the trailing ones may be left out. The chain of tests runs on
// the complete set, given and current values together, and ends in the store when none of them
// fails.
int16_t directive_H(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    if (directive_RefusedInSubckt(inDefinition, ".H"))
        return 0;
    T_TransientSettings &t = gCircuit.mTransient;
    // Omitted values fall back on the current settings: '.H 1n 1p' replaces the start and the
    // minimum and keeps the maximum and both factors. The start has no fallback because the count
    // must be at least 1.
    double values[5] = {0.0, t.mHmin, t.mHmax, t.mBrakingFactor, t.mAcceleratorFactor};
    int32_t count = directiveSettingsItemCount(ioValues);
    // The upper limit on the count also protects values, since staticValues writes one element per
    // item.
    if (count < 1 || count > 5 || !staticValues(ioValues, values, count)) {
        directive_SyntaxWarning(".H", {"    .H <start> [<min> [<max> [<div> [<mul>]]]]\n"},
                                "Valid syntaxe is:\n");
        return 1;
    }
    double start = values[0], minimum = values[1], maximum = values[2];
    double divider = values[3], multiplier = values[4];
    if (start <= 0.0) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           ".H start value %e negative or zero ignored (using default values)\n",
                           start);
    } else if (start < minimum) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           ".H start value %e less than minimum %e ignored (using default "
                           "values)\n",
                           start, minimum);
        t.mHGiven = 0;
    } else if (start > maximum) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           ".H start value %e greater than maximum %e ignored (using default "
                           "values)\n",
                           start, maximum);
    } else if (divider > 1.0) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           ".H divider value %e greater than 1.0 ignored (using default values)\n",
                           divider);
    } else if (multiplier < 1.0) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           ".H multiplier %e less than 1.0 ignored (using default values)\n",
                           multiplier);
    } else {
        // Reached with a positive start between minimum and maximum, both ends included, a divider
        // of at most 1 and a multiplier of at least 1.
        t.mHstart = start;
        t.mHmin = minimum;
        t.mHmax = maximum;
        t.mBrakingFactor = divider;
        t.mAcceleratorFactor = multiplier;
        t.mHGiven = 1;
    }
    return 1;
}

// Works on a copy of the current settings and writes it back after the last check, so options that
// aren't named keep their values. Items are applied in order, so a later one can override an
// earlier one; a bad named option is dropped with a warning and the rest go on.
int16_t directive_Method(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    if (directive_RefusedInSubckt(inDefinition, ".METHOD"))
        return 0;
    // Evaluates the items in place before they are sorted by kind: the loop reads mValue and
    // relies on it being up to date. A failure ends the directive before a setting is copied.
    if (!paramarray_EvaluateAll(nullptr, ioValues)) {
        KORVA_TypedWarning(WARNING_DIRECTIVE, "unexpected .METHOD directive syntax ignored\n");
        directive_SyntaxWarning(".METHOD", kMethodHelp);
        return 1;
    }
    T_TransientSettings &t = gCircuit.mTransient;
    // The initializers must stand in the order of the fields of T_MethodSettings; most fields
    // share a type, so a swap would compile without a complaint.
    T_MethodSettings settings = {
        t.mSync,        t.mLteControl,   t.mMethodCurrents, t.mMethodVoltages, t.mMethodGlobal,
        t.mMethodScale, t.mCurrentScale, t.mVoltageScale,   t.mMethodFactor,   t.mMethod};
    for (int32_t i = 0; i < directiveSettingsItemCount(ioValues); i++) {
        const T_ParamValue *item = ioValues->mItems[i];
        if (item->mName == nullptr) {
            if (selectMethodWord(item, settings))
                continue;
            // What was read so far exists just in the local copy, so leaving the function here
            // discards it: '.METHOD TRAP FOO' keeps the former method.
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "unexpected .METHOD directive parameter '%s' ignored\n",
                               item->mText);
            // A word that names no method ends the directive; a number or formula does not.
            if (directive_IsWord(item))
                return 1;
        } else if (item->mKind == PARAM_TEXT) {
            // Strings and dynamic formulas are taken out before the tests for numbers and words,
            // and the loop then goes on with the next item.
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "unexpected .METHOD directive parameter '%s=\"%s\"' ignored "
                               "(unexpected string value)\n",
                               item->mName, item->mText);
        } else if (item->mKind == PARAM_FORMULA) {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "unexpected .METHOD directive parameter '%s=\"%s\"' ignored "
                               "(unexpected dynamic formula value)\n",
                               item->mName, item->mText);
        } else if (isNumeric(item)) {
            readMethodNumber(item, settings);
        } else {
            // The result isn't needed: on false the warning has been given and settings is
            // unchanged.
            readMethodWord(item, settings);
        }
    }
    // Tests the three scales in the copy, including those this directive did not name. The first
    // one out of range ends the directive, and with it the method and flags read from the same
    // line are discarded.
    if (!scaleInRange(settings.mCurrentScale, "current scale") ||
        !scaleInRange(settings.mVoltageScale, "voltage scale") ||
        !scaleInRange(settings.mFactor, "factor"))
        return 1;
    t.mSync = settings.mSync;
    t.mLteControl = settings.mLteControl;
    t.mMethodCurrents = settings.mCurrents;
    t.mMethodVoltages = settings.mVoltages;
    t.mMethodGlobal = settings.mGlobal;
    t.mMethodScale = settings.mScale;
    t.mCurrentScale = settings.mCurrentScale;
    t.mVoltageScale = settings.mVoltageScale;
    t.mMethodFactor = settings.mFactor;
    t.mMethod = settings.mMethod;
    return 1;
}

// Like .METHOD, edits a copy and stores it at the end. Unknown or unsuitable options are skipped
// with a warning and don't prevent the others from taking effect.
int16_t directive_Relax(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    if (directive_RefusedInSubckt(inDefinition, ".RELAX"))
        return 0;
    if (!paramarray_EvaluateAll(nullptr, ioValues)) {
        KORVA_TypedWarning(WARNING_DIRECTIVE, "unexpected .RELAX directive syntax ignored\n");
        directive_SyntaxWarning(".RELAX", kRelaxHelp);
        return 1;
    }
    T_RelaxSettings settings = gCircuit.mRelax;
    for (int32_t i = 0; i < directiveSettingsItemCount(ioValues); i++) {
        const T_ParamValue *item = ioValues->mItems[i];
        const char *key = item->mName;
        // Safe to create before the null test because key is merely captured here; strcasecmp runs
        // in the branches that follow the test.
        auto is = [key](const char *inKey) { return strcasecmp(key, inKey) == 0; };
        if (key == nullptr) {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "unexpected .RELAX directive parameter '%s' ignored\n", item->mText);
        } else if (item->mKind == PARAM_TEXT) {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "unexpected .RELAX directive parameter '%s=\"%s\"' ignored "
                               "(unexpected string value)\n",
                               key, item->mText);
        } else if (item->mKind == PARAM_NAME) {
            // Words matter to UND, and LAT=NO turns latency off.
            int16_t flag = directive_BooleanWord(item);
            // UND accepts a word alone; a number such as UND=1 passes this branch by and is
            // reported as an unexpected parameter at the end of the chain.
            if (is("UND") && flag >= 0)
                settings.mUnd = flag;
            else if ((is("LAT") || is("LATENCY")) && flag == 0)
                settings.mLatency = 0.0;
            else if (is("UND"))
                KORVA_TypedWarning(WARNING_DIRECTIVE,
                                   "unexpected .RELAX directive parameter '%s=%s' ignored (bad "
                                   "value)\n",
                                   key, item->mText);
        } else if (is("LAT") || is("LATENCY")) {
            settings.mLatency = item->mValue;
        } else if (is("NUMDIFFDV")) {
            settings.mNumDiffDv = item->mValue;
        } else if (is("ICW")) {
            settings.mIcw = item->mValue;
        } else if (is("MAXRELAX")) {
            // The fraction is dropped, so 4.8 gives 4.
            settings.mMaxRelax = static_cast<int32_t>(item->mValue);
        } else {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "unexpected .RELAX directive parameter '%s=%s' ignored\n", key,
                               item->mText);
        }
    }
    // ICW has to lie above 0 and at most at 1; 0, -0.5 and 1.5 all become 1.0. This corrects the
    // value instead of refusing the directive, and it is tested even if ICW was not given.
    if (settings.mIcw <= 0.0) {
        KORVA_TypedWarning(WARNING_DIRECTIVE, ".RELAX ICW %e is negative (set to 1.0)\n",
                           settings.mIcw);
        settings.mIcw = 1.0;
    } else if (settings.mIcw > 1.0) {
        KORVA_TypedWarning(WARNING_DIRECTIVE, ".RELAX ICW %e is greater than 1.0 (set to 1.0)\n",
                           settings.mIcw);
        settings.mIcw = 1.0;
    }
    // Reaching this point enables relaxation, even when the options were all ignored.
    settings.mEnabled = 1;
    gCircuit.mRelax = settings;
    return 1;
}

// Takes a single bare word and stores it as a number, 0, 1 or 2 for MIN, TYP and MAX. A wrong
// number of items leaves the selection alone.
int16_t directive_SelectDelay(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    if (directive_RefusedInSubckt(inDefinition, ".SELECTDELAY"))
        return 0;
    const std::initializer_list<const char *> help = {"    .SELECTDELAY MIN|TYP|MAX\n"};
    if (directiveSettingsItemCount(ioValues) != 1) {
        directive_SyntaxWarning(".SELECTDELAY", help);
        return 1;
    }
    const T_ParamValue *item = ioValues->mItems[0];
    // Named items and items without text get a literal instead, which keeps a null pointer out of
    // strcmp.
    const char *text = item->mName == nullptr && item->mText != nullptr ? item->mText : "";
    T_Options &o = gCircuit.mOptions;
    if (strcmp(text, "MIN") == 0) {
        o.mDelaySelect = 0;
    } else if (strcmp(text, "TYP") == 0) {
        o.mDelaySelect = 1;
    } else if (strcmp(text, "MAX") == 0) {
        o.mDelaySelect = 2;
    } else {
        // An unknown word doesn't keep the former selection: it selects 1, the same as TYP, and
        // then warns.
        o.mDelaySelect = 1;
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           ".SELECTDELAY unknown delay selection type '%s' ignored\n",
                           KORVA_ParamGetDisplayString(item));
        directive_SyntaxWarning(".SELECTDELAY", help);
    }
    return 1;
}

// Chooses the dialect by its place in a table. An unknown word, a named item or a wrong count ends
// in the syntax warning and keeps the current dialect.
int16_t directive_Flavor(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    if (directive_RefusedInSubckt(inDefinition, ".FLAVOR"))
        return 0;
    // The order is tied to the FLAVOR_ constants, since the index is added to FLAVOR_ELDO: PSPICE
    // has index 2 and stores FLAVOR_ELDO + 2. A new dialect needs its place in both, along with
    // the loop limit.
    constexpr const char *kFlavors[] = {"ELDO", "HSPICE", "PSPICE", "KORVA"};
    if (directiveSettingsItemCount(ioValues) == 1 && ioValues->mItems[0]->mName == nullptr)
        for (int32_t i = 0; i < 4; i++)
            if (directive_WordIs(ioValues->mItems[0], kFlavors[i])) {
                gCircuit.mOptions.mFlavor = FLAVOR_ELDO + i;
                return 1;
            }
    directive_SyntaxWarning(".FLAVOR", {"    .FLAVOR ELDO|HSPICE|PSPICE|KORVA\n"});
    return 1;
}

int16_t directive_HierChar(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    if (directive_RefusedInSubckt(inDefinition, ".HIERCHAR"))
        return 0;
    // Null stands for a wrong number of items, so that a single test below covers the count and
    // the content.
    const T_ParamValue *item =
        directiveSettingsItemCount(ioValues) == 1 ? ioValues->mItems[0] : nullptr;
    // The order of the tests matters: the length is measured after the item is known to exist and
    // to be a word. strlen counts bytes, so a character encoded in several bytes is refused.
    if (item == nullptr || item->mName != nullptr || !directive_IsWord(item) ||
        strlen(item->mText) != 1) {
        directive_SyntaxWarning(".HIERCHAR", {"    .HIERCHAR <char>\n"});
        return 1;
    }
    gCircuit.mOptions.mHierChar = item->mText[0];
    return 1;
}

int16_t directive_Exclusive(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readFlag(inDefinition, ioValues, ".EXCLUSIVE", [] {
        // The two options are set together: .EXCLUSIVE also clears mFullExclusive, so it undoes a
        // full exclusive choice made before it.
        gCircuit.mOptions.mExclusive = 1;
        gCircuit.mOptions.mFullExclusive = 0;
    });
}

// Can turn the option on but not off; a value such as 'no' is a syntax error and leaves it
// unchanged.
int16_t directive_ViewSpikes(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readFlag(inDefinition, ioValues, ".VIEWSPIKES",
                    [] { gCircuit.mOptions.mViewSpikes = 1; });
}

// A flag without values, handled like .VIEWSPIKES.
int16_t directive_Info(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    return readFlag(inDefinition, ioValues, ".INFO", [] { gCircuit.mOptions.mInfo = 1; });
}

// Takes a name and a value, in that order, and settles the value before it asks for the tolerance,
// so a refused value never reaches tolerance_Instantiate.
int16_t directive_Tolerance(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    if (directive_RefusedInSubckt(inDefinition, ".TOLERANCE"))
        return 0;
    const std::initializer_list<const char *> help = {"    .TOLERANCE <name> <value>\n"};
    if (directiveSettingsItemCount(ioValues) != 2 || !paramarray_EvaluateAll(nullptr, ioValues)) {
        directive_SyntaxWarning(".TOLERANCE", help);
        return 1;
    }
    const T_ParamValue *item = ioValues->mItems[1];
    double value = 0.0;
    // Evaluation may succeed and still leave a word, a string or a dynamic formula; mValue is used
    // for the three kinds that hold a settled number.
    switch (item->mKind) {
    case PARAM_REAL:
    case PARAM_PARAMETER:
    case PARAM_STATIC_FORMULA:
        value = item->mValue;
        break;
    case PARAM_CONSUMED:
    case PARAM_NAME:
    case PARAM_TEXT:
    case PARAM_FORMULA:
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "unexpected .TOLERANCE directive value '%s' ignored (unexpected "
                           "value)\n",
                           item->mText);
        directive_SyntaxWarning(".TOLERANCE", help);
        return 1;
    default:
        break;
    }
    T_Tolerance *tolerance = tolerance_Instantiate(ioValues->mItems[0]->mText);
    // Returns 0 here, unlike the syntax errors above, because the tolerance itself could not be
    // obtained.
    if (tolerance == nullptr)
        return 0;
    tolerance->mValue = value;
    return 1;
}
