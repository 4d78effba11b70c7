// .OPTIONS, .PARAM and .SETVALUE. Each item of these directives is handled by itself: a bad one
// is skipped with its warning and the others still apply.
#include <algorithm>
#include <cmath>
#include <strings.h>

#include "kernel/core/circuit.h"
#include "kernel/core/number.h"
#include "kernel/core/paramvalue.h"
#include "kernel/netlist/directive_common.h"
#include "kernel/netlist/directive_handlers.h"
#include "kernel/netlist/linereader.h"
#include "kernel/netlist/reader_services.h"
#include "kernel/netlist/setvalue.h"
#include "korva/messages.h"

namespace {

// These four constants replace a value of 0: GMIN=0 and GMINDC=0 store 1e-12, EPS=0 gives 1e-6,
// and HMIN=0 or HMAX=0 gives 1e-15. DVLIN, SWIFT and FAST go further and take 0.001 for anything
// not above 0, so DVLIN=-2 stores 0.001 as well.
constexpr double kGminDefault = 1e-12;
constexpr double kVoltageAccuracyDefault = 1e-6;
constexpr double kDvlinDefault = 0.001;
constexpr double kStepFloor = 1e-15;

// The position of a name is the index of its counter in gCircuit.mWarnings, so the order here must
// follow the order of the warning classes. A class added without a name would leave a null pointer
// at the end, which warningClassOf would hand on to a string comparison.
constexpr const char *kWarningClassNames[KORVA_WARNING_CLASS_COUNT] = {
    "DEVGEO", "DEVPARAM",  "SHORT",   "MODPARAM", "MODLIM",
    "HZ",     "DIRECTIVE", "VERILOG", "VHDL",     "MISC"};

// The .OPTIONS items of one directive line.
class OptionReader {
public:
    // Only the pointer is kept, so the directive's name must outlive the reader. directive_Options
    // uses the reader within one call, which satisfies this.
    explicit OptionReader(const char *inDirective) : mDirective(inDirective) {}

    // Items marked empty or consumed pass without a message. For the others the presence of a name
    // decides, and the same word can mean different things on each side: NOWARN=HZ silences one
    // warning class, a bare NOWARN silences each of them.
    void read(T_ParamValue *ioItem) {
        if (ioItem->mKind == PARAM_EMPTY || ioItem->mKind == PARAM_CONSUMED)
            return;
        if (ioItem->mName != nullptr)
            readKey(ioItem);
        else
            readWord(ioItem);
    }

private:
    const char *mDirective;

    // The settings of the analyses are set back between the passes, after .OPTIONS has been
    // read and before the directives that set them for the analyses: the item is taken and
    // reaches nothing, which is said once, with where it was read and what does reach them.
    void unreached(const T_ParamValue *inItem, const char *inWhatWorks) const {
        // The origin is reported only when the warning was written, so it does not appear on its
        // own. Callers store the setting first and call this afterwards; the warning does not undo
        // the store.
        if (KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "%s directive parameter '%s=%s' has no effect on the analyses "
                               "(use %s)\n",
                               mDirective, inItem->mName, inItem->mText, inWhatWorks))
            netlist_ReportOrigin();
    }

    void badValue(const T_ParamValue *inItem) const {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "unexpected %s directive parameter '%s=%s' ignored (bad value)\n",
                           mDirective, inItem->mName, inItem->mText);
    }

    // The item's value at the top level; false after the warning.
    bool evaluate(T_ParamValue *ioItem, double *outValue) const {
        // Needs no initial value, because directive_Evaluate empties it before evaluating.
        char reason[kReasonSize];
        if (!directive_Evaluate(ioItem, reason)) {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "unexpected %s directive parameter '%s=%s' ignored (%s)\n",
                               mDirective, ioItem->mName, ioItem->mText, reason);
            return false;
        }
        *outValue = ioItem->mValue;
        return true;
    }

    // Text and formulas are refused before the key is looked at, so this holds for known and
    // unknown keys alike, and a static formula is turned away with the dynamic ones. After that
    // the first matching branch wins, without regard to case, and an unmatched key ends in the
    // warning at the bottom.
    void readKey(T_ParamValue *ioItem) {
        if (ioItem->mKind == PARAM_TEXT) {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "unexpected %s directive parameter '%s=\"%s\"' ignored "
                               "(unexpected string value)\n",
                               mDirective, ioItem->mName, ioItem->mText);
            return;
        }
        if (directive_IsFormula(ioItem)) {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "unexpected %s directive parameter '%s=\"%s\"' ignored "
                               "(unexpected dynamic formula value)\n",
                               mDirective, ioItem->mName, ioItem->mText);
            return;
        }
        T_Circuit &c = gCircuit;
        T_Options &o = c.mOptions;
        const char *key = ioItem->mName;
        auto is = [key](const char *inKey) { return strcasecmp(key, inKey) == 0; };
        double value = 0.0;
        if (is("ACCT") || is("PROBE")) {
            return;
        } else if (is("SEED")) {
            // The cast drops the fraction, so SEED=12.9 stores 12. A value that cannot be
            // evaluated leaves the earlier seed in place.
            if (evaluate(ioItem, &value))
                o.mSeed = static_cast<int32_t>(value);
        } else if (is("GMINDC") || is("GMIN")) {
            // One branch serves both keys, and the key is tested again to choose the setting and
            // the directive named in the warning. Neither happens when the evaluation fails.
            if (evaluate(ioItem, &value)) {
                setConductance(is("GMIN") ? o.mGmin : o.mGmindc, ioItem, value);
                unreached(ioItem, is("GMIN") ? ".GMIN" : ".GMINDC");
            }
        } else if (is("GMINUSEM") || is("GMININCURRENT")) {
            // Only words count here: a plain number such as 1 is not a word, gives -1 and is
            // reported as a bad value. The -1 has to be caught before the assignment, or it would
            // be stored as a flag.
            int16_t flag = directive_BooleanWord(ioItem);
            if (flag < 0) {
                badValue(ioItem);
            } else {
                (is("GMINUSEM") ? o.mGminUseMultiplicity : o.mGminInDeviceCurrent) = flag;
                unreached(ioItem, is("GMINUSEM") ? "the preference GminUseMultiplicity"
                                                 : "the preference GminInDeviceCurrent");
            }
        } else if (is("SWIFT") || is("DVLIN") || is("FAST")) {
            // The three keys are synonyms, and the number sets mDvlin without switching the mode
            // off: SWIFT=0.01 stores 0.01, SWIFT=0 stores 0.001, and both set mSwift to 1. In this
            // reader TUNING=ACCURATE is what clears it.
            if (evaluate(ioItem, &value)) {
                o.mDvlin = value > 0.0 ? value : kDvlinDefault;
                o.mSwift = 1;
            }
        } else if (is("TUNING")) {
            readTuning(ioItem);
        } else if (netlist_ReaderServices().mReadExportOption(ioItem)) {
            // The export reader took the key. Its place in the chain matters: the keys above never
            // get to it, while one it accepts is kept from the branches below and from the final
            // warning.
            return;
        } else if (is("EPS")) {
            if (evaluate(ioItem, &value))
                directive_SetTolerance("DEFAULT_VOLTAGE",
                                       value == 0.0 ? kVoltageAccuracyDefault : value);
        } else if (is("HMIN") || is("HMAX")) {
            if (evaluate(ioItem, &value)) {
                (is("HMIN") ? c.mTransient.mHmin : c.mTransient.mHmax) =
                    value == 0.0 ? kStepFloor : value;
                unreached(ioItem, ".H");
            }
        } else if (is("METHOD")) {
            // The value must be a word as well as spell a method. On success selectMethod has
            // already changed the transient settings by the time the warning is given.
            if (!selectMethod(ioItem->mText, directive_IsWord(ioItem)))
                badValue(ioItem);
            else
                unreached(ioItem, ".METHOD");
        } else if (is("BE") || is("TRAP") || is("GEAR") || is("GEAR2") || is("BDF")) {
            // The key itself is the method word and the item's value is not read. The result can
            // be dropped because the condition lists exactly the words that selectMethod knows; a
            // word added to one must be added to the other.
            selectMethod(key, true);
            unreached(ioItem, ".METHOD");
        } else if (is("PARHIER")) {
            if (directive_WordIs(ioItem, "LOCAL")) {
                c.mTransient.mMethod = METHOD_BACKWARD_EULER;
                unreached(ioItem, ".METHOD");
            } else if (directive_WordIs(ioItem, "GLOBAL"))
                KORVA_Error("unexpected %s directive parameter value '%s=%s'\n", mDirective, key,
                            ioItem->mText);
            else
                badValue(ioItem);
        } else if (is("WARNLIMIT")) {
            if (evaluate(ioItem, &value))
                lowerWarningLimits(value);
        } else if (is("NOWARN")) {
            // A value that is no class name gives -1, which must not reach silence, where it would
            // be used as an array index.
            int32_t warningClass = warningClassOf(ioItem);
            if (warningClass < 0)
                badValue(ioItem);
            else
                silence(warningClass);
        } else {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "unexpected %s directive parameter '%s=%s' ignored\n", mDirective,
                               key, ioItem->mText);
        }
    }

    // Handles items without a name. Numbers, text and formulas are sorted out first so that each
    // gets a message of its own kind; what remains is compared as a word.
    void readWord(const T_ParamValue *inItem) {
        const char *text = inItem->mText;
        if (inItem->mKind == PARAM_REAL) {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "unexpected %s directive parameter %s ignored (unexpected real "
                               "value)\n",
                               mDirective, text);
            return;
        }
        if (inItem->mKind == PARAM_TEXT) {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "unexpected %s directive parameter \"%s\" ignored (unexpected "
                               "string value)\n",
                               mDirective, text);
            return;
        }
        if (directive_IsFormula(inItem)) {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "unexpected %s directive parameter '%s' ignored (unexpected "
                               "formula value)\n",
                               mDirective, text);
            return;
        }
        T_Options &o = gCircuit.mOptions;
        auto is = [inItem](const char *inWord) { return directive_WordIs(inItem, inWord); };
        // Accepted without effect and without a message, so that netlists carrying these words
        // load quietly.
        if (is("ACCT") || is("OPTS") || is("ENGNOT") || is("MODWL") || is("PROBE")) {
            return;
        } else if (netlist_ReaderServices().mReadExportOption(inItem)) {
            // As with the keys, a word taken by the export reader is not compared further and
            // draws no warning.
            return;
        } else if (is("COMPARE")) {
            o.mCompare = 1;
        } else if (is("NOWARN")) {
            for (int32_t i = 0; i < KORVA_WARNING_CLASS_COUNT; i++)
                silence(i);
        } else {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "unexpected %s directive parameter '%s' ignored (unexpected "
                               "identifier value)\n",
                               mDirective, text);
        }
    }

    // 0 stands for the default; any other value keeps the item as given.
    static void setConductance(T_ParamValue &outSetting, const T_ParamValue *inItem,
                               double inValue) {
        // GMIN=0 stores a plain real of 1e-12 without text, while GMIN=1e-9 keeps the item's kind
        // and text beside the number 1e-9. The text is shared by pointer and not copied, so it
        // must live as long as the setting.
        if (inValue == 0.0)
            outSetting = {PARAM_REAL, nullptr, nullptr, kGminDefault};
        else
            outSetting = {inItem->mKind, nullptr, inItem->mText, inValue};
    }

    // The two modes do not mirror each other. SWIFT and FAST set mDvlin and leave the voltage
    // tolerance alone; ACCURATE sets the tolerance to 1e-6 and clears mSwift but leaves mDvlin, so
    // FAST followed by ACCURATE still has 0.001 there. A value that is none of these words changes
    // nothing and gives no message.
    static void readTuning(const T_ParamValue *inItem) {
        T_Options &o = gCircuit.mOptions;
        if (directive_WordIs(inItem, "SWIFT") || directive_WordIs(inItem, "FAST")) {
            o.mDvlin = kDvlinDefault;
            o.mSwift = 1;
        } else if (directive_WordIs(inItem, "ACCURATE")) {
            o.mSwift = 0;
            directive_SetTolerance("DEFAULT_VOLTAGE", kVoltageAccuracyDefault);
        }
    }

    // The integration method of a word; false for a word that names none.
    static bool selectMethod(const char *inWord, bool inIsWord) {
        T_TransientSettings &t = gCircuit.mTransient;
        // The caller says whether the text came from a word, since the text alone cannot show it.
        // Nothing is changed before this test.
        if (!inIsWord)
            return false;
        if (strcasecmp(inWord, "BE") == 0) {
            t.mMethod = METHOD_BACKWARD_EULER;
        } else if (strcasecmp(inWord, "TRAP") == 0) {
            t.mMethod = METHOD_TRAP;
        } else if (strcasecmp(inWord, "GEAR") == 0 || strcasecmp(inWord, "GEAR2") == 0 ||
                   strcasecmp(inWord, "BDF") == 0) {
            // GEAR and GEAR2 both mean METHOD_GEAR; only BDF gives METHOD_BDF. The three also set
            // the two flags below, which BE and TRAP leave as they find them.
            t.mMethod = strcasecmp(inWord, "BDF") == 0 ? METHOD_BDF : METHOD_GEAR;
            t.mLteControl = 1;
            t.mMethodVoltages = 1;
        } else {
            return false;
        }
        return true;
    }

    // A limit only goes down, and never below the warnings already counted.
    static void lowerWarningLimits(double inValue) {
        // The rounded number is clamped while it is still 64 bits wide and narrowed only then, so
        // WARNLIMIT=3e9 becomes 2147483647 instead of wrapping to some other limit.
        int32_t limit = static_cast<int32_t>(
            std::max(static_cast<int64_t>(INT32_MIN),
                     std::min(static_cast<int64_t>(INT32_MAX), math_RoundToLong(inValue))));
        // With 3 warnings counted and a limit of 10, WARNLIMIT=5 gives 5, WARNLIMIT=20 keeps 10,
        // and WARNLIMIT=1 gives 3. The outer maximum must stay outside: it is what holds the limit
        // at the count.
        for (T_WarningCounter &counter : gCircuit.mWarnings)
            counter.mLimit = std::max(counter.mCount, std::min(counter.mLimit, limit));
    }

    static int32_t warningClassOf(const T_ParamValue *inItem) {
        for (int32_t i = 0; i < KORVA_WARNING_CLASS_COUNT; i++)
            if (directive_WordIs(inItem, kWarningClassNames[i]))
                return i;
        return -1;
    }

    static void silence(int32_t inClass) {
        T_WarningCounter &counter = gCircuit.mWarnings[inClass];
        // The limit becomes the count and not 0, which keeps the rule of lowerWarningLimits that a
        // limit is not below its count. A class with 4 warnings counted gets a limit of 4.
        counter.mLimit = counter.mCount;
    }
};

} // namespace

// Items are read from left to right and a later one overwrites an earlier one, so METHOD=TRAP
// METHOD=BDF ends with METHOD_BDF. Once past the refusal the answer is 1, even if items were
// ignored.
int16_t directive_Options(T_SubcktDefinition *inDefinition, const char *inDirective,
                          T_ParamValueArray *ioValues) {
    if (directive_RefusedInSubckt(inDefinition, ".OPTIONS"))
        return 0;
    OptionReader reader(inDirective);
    for (int32_t i = 0; ioValues != nullptr && i < ioValues->mCount; i++)
        reader.read(ioValues->mItems[i]);
    return 1;
}

// Takes a scope instead of a definition and so has no refusal inside a sub-circuit. Each
// definition is created before the next item is read, which lets a later one use it: with A=2 B=A,
// the name A is already known when B is evaluated.
int16_t directive_Param(const char *inScope, T_ParamValueArray *ioValues) {
    bool faulty = false;
    for (int32_t i = 0; ioValues != nullptr && i < ioValues->mCount; i++) {
        T_ParamValue *item = ioValues->mItems[i];
        // A name already known from this scope is turned into a parameter reference before the
        // evaluation below sees it. An index of 0 or more means it was found.
        if (item->mKind == PARAM_NAME &&
            param_GetIndex(&gCircuit.mParams, inScope, item->mText, 1) >= 0)
            item->mKind = PARAM_PARAMETER;
        // A name alone declares the parameter with the value 0 and the text "0.0". The step above
        // may have just made it a reference, so the test accepts both word kinds and a repeated
        // declaration is not reported as a missing name.
        if (item->mName == nullptr) {
            if (directive_IsWord(item)) {
                if (param_Create(&gCircuit.mParams, inScope, item->mText, 0.0, "0.0", 1) == nullptr)
                    KORVA_TypedWarning(WARNING_DIRECTIVE, ".PARAM definition '%s' ignored\n",
                                       item->mText);
            } else {
                KORVA_TypedWarning(WARNING_DIRECTIVE,
                                   ".PARAM definition '%s' ignored (expected parameter name)\n",
                                   item->mText);
            }
            continue;
        }
        if (item->mKind == PARAM_TEXT) {
            KORVA_TypedWarning(WARNING_DIRECTIVE, ".PARAM definition '%s=%s' ignored (bad value)\n",
                               item->mName, item->mText);
            continue;
        }
        // Emptied here because the evaluation is called directly, with the scope;
        // directive_Evaluate, which would empty it, works only at the top level.
        char reason[kReasonSize] = "";
        if (!paramvalue_EvaluateReal(inScope, item, reason, sizeof reason)) {
            // A value that can never be had fails the load; one that names what is missing
            // here is dropped.
            if (paramvalue_LastFailureIsFault()) {
                KORVA_Error(".PARAM definition '%s=%s' ignored (%s)\n", item->mName, item->mText,
                            reason);
                paramvalue_NoteFault();
                // The loop goes on after a fault, so the remaining definitions are still read and
                // their own problems reported; the flag carries the failure to the return value.
                faulty = true;
            } else {
                KORVA_TypedWarning(WARNING_DIRECTIVE, ".PARAM definition '%s=%s' ignored (%s)\n",
                                   item->mName, item->mText, reason);
            }
        } else if (item->mKind == PARAM_FORMULA) {
            // The kind is tested only after the evaluation, so a dynamic formula is refused even
            // though a number was obtained for it. A static formula has its own kind and goes on
            // to param_Create.
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               ".PARAM definition '%s=%s' ignored (unexpected dynamic formula "
                               "value)\n",
                               item->mName, item->mText);
        } else if (param_Create(&gCircuit.mParams, inScope, item->mName, item->mValue, item->mText,
                                1) == nullptr) {
            KORVA_TypedWarning(WARNING_DIRECTIVE, ".PARAM definition '%s=%s' ignored\n",
                               item->mName, item->mText);
        }
    }
    // Only a fault gives 0; definitions dropped with a warning leave the answer at 1.
    return faulty ? 0 : 1;
}

int16_t directive_SetValue(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues) {
    if (directive_RefusedInSubckt(inDefinition, ".SETVALUE"))
        return 0;
    for (int32_t i = 0; ioValues != nullptr && i < ioValues->mCount; i++) {
        T_ParamValue *item = ioValues->mItems[i];
        if (item->mName == nullptr) {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               ".SETVALUE definition '%s' ignored (expected <name>=<value>)\n",
                               item->mText);
            continue;
        }
        // Refused before the evaluation, static formulas included, although .PARAM accepts those.
        if (item->mKind == PARAM_TEXT || directive_IsFormula(item) || item->mKind == PARAM_EMPTY) {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               ".SETVALUE definition '%s=%s' ignored (bad value)\n", item->mName,
                               item->mText);
            continue;
        }
        char reason[kReasonSize];
        // A failed evaluation or a refused store drops this item alone. What is stored is the text
        // as written together with the evaluated number.
        if (!directive_Evaluate(item, reason))
            KORVA_TypedWarning(WARNING_DIRECTIVE, ".SETVALUE definition '%s=%s' ignored (%s)\n",
                               item->mName, item->mText, reason);
        else if (!setvalue_Store(item->mName, item->mText, item->mValue))
            KORVA_TypedWarning(WARNING_DIRECTIVE, ".SETVALUE definition '%s=%s' ignored\n",
                               item->mName, item->mText);
    }
    return 1;
}
