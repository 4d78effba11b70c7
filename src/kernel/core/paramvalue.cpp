// Parameter values: the records, their arrays and the evaluation of a value in the scope of a
// sub-circuit instance.
#include "kernel/core/paramvalue.h"

#include <fenv.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "kernel/core/circuit.h"
#include "kernel/core/formula.h"
#include "kernel/core/number.h"
#include "korva/messages.h"
#include "korva/params.h"

namespace {

constexpr int32_t kFirstCapacity = 8;
constexpr int32_t kParamvalueMessageSize = 1024;

// The pointer test comes first because it settles two nulls as equal and spares the comparison
// when both share one string. A single null is unequal to any text.
bool sameText(const char *inFirst, const char *inSecond) {
    if (inFirst == inSecond)
        return true;
    return inFirst != nullptr && inSecond != nullptr && strcmp(inFirst, inSecond) == 0;
}

// Makes room for inCount entries by doubling from 8: a full array of 16 that needs 17 grows to 32.
// If realloc fails, the old block and capacity still stand, so the array stays usable.
bool reserve(T_ParamValueArray *ioArray, int32_t inCount) {
    if (inCount <= ioArray->mCapacity)
        return true;
    int32_t capacity = ioArray->mCapacity == 0 ? kFirstCapacity : ioArray->mCapacity;
    while (capacity < inCount)
        capacity *= 2;
    auto **items = static_cast<T_ParamValue **>(
        realloc(ioArray->mItems, static_cast<size_t>(capacity) * sizeof(T_ParamValue *)));
    if (items == nullptr)
        return false;
    ioArray->mItems = items;
    ioArray->mCapacity = capacity;
    return true;
}

// Looks a name up as a .PARAM of the scope, then globally.
bool paramvalueLookUpParameter(const char *inScope, T_ParamValue *ioValue) {
    int32_t index = param_GetIndex(&gCircuit.mParams, inScope, ioValue->mText, 1);
    if (index < 0)
        return false;
    // The text keeps the name, so a later evaluation can look the parameter up again, in another
    // scope or after its value changed.
    ioValue->mKind = PARAM_PARAMETER;
    param_GetValue(&gCircuit.mParams, index, &ioValue->mValue);
    return true;
}

// Whether the last failed evaluation met a fault of the value itself, and how many of those the
// load met.
bool sLastFailureIsFault = false;
int32_t sFaultCount = 0;

// Parses and evaluates the formula afresh on each call and leaves the number in the value.
int16_t paramvalueEvaluateFormula(const char *inScope, T_ParamValue *ioValue, char *outMessage,
                                  int32_t inSize) {
    Formula *formula = formula_Parse(0, inScope, ioValue->mText, nullptr, outMessage, inSize);
    if (formula == nullptr) {
        // Only an unknown function makes a parse failure a fault; other parse errors stay ordinary
        // failures.
        sLastFailureIsFault = formula_LastParseMetUnknownFunction() != 0;
        return 0;
    }
    // Set before the evaluation and kept even if that fails: paramarray_EvaluateAll uses the kind
    // afterwards to decide whether the failure counts.
    if (!formula->DependsOnTime())
        ioValue->mKind = PARAM_STATIC_FORMULA;
    // An overflow is a value like any other here, refused below as not finite, never a trap
    // that would leave the formula behind.
    fenv_t caller;
    feholdexcept(&caller);
    // The old flag is kept and put back after the evaluation, so an evaluation already under way
    // finds its own setting again.
    bool runningFormula =
        std::exchange(gFormulaContext.mLoadTimeValue, ioValue->mKind == PARAM_STATIC_FORMULA);
    int16_t done = formula_Evaluate(formula, 0, 0.0, &ioValue->mValue, outMessage, inSize);
    gFormulaContext.mLoadTimeValue = runningFormula;
    // Restores the caller's floating-point environment and drops the exception flags raised by the
    // formula.
    fesetenv(&caller);
    formula_Delete(formula);
    // The evaluation can succeed and still give infinity or NaN. That counts as a fault of the
    // value, even for a formula that depends on time.
    if (done && !std::isfinite(ioValue->mValue)) {
        if (ioValue->mName != nullptr)
            snprintf(outMessage, inSize, "value of '%s=%s' is not a finite number", ioValue->mName,
                     ioValue->mText);
        else
            snprintf(outMessage, inSize, "value of '%s' is not a finite number", ioValue->mText);
        sLastFailureIsFault = true;
        return 0;
    }
    return done;
}

// Appends the value of one word (a value or name=value) of an extracted text.
bool extractWord(T_ParamValueArray *ioArray, char *ioWord, char *outMessage, int32_t inSize) {
    T_ParamValue *value = paramvalue_New();
    if (value == nullptr) {
        snprintf(outMessage, inSize, "unable to allocate memory needed to extract parameter '%s'",
                 ioWord);
        return false;
    }
    // The name is interned where value names are; the rest is read as a value.
    const char *name = nullptr;
    const char *text = ioWord;
    char *equals = strchr(ioWord, '=');
    // An equals sign in first place names nothing, so =5 is read whole as a value. Only the first
    // sign splits: A=B=C has the name A and the value B=C.
    if (equals != nullptr && equals != ioWord) {
        *equals = '\0';
        // The word is cut at the sign just for this call and then made whole again, so the
        // messages below can show all of it.
        name = KORVA_HashModelParamName(ioWord);
        *equals = '=';
        text = equals + 1;
    }
    // Starts empty so that a parse failure without a reason can be told apart and gets the shorter
    // message.
    char reason[kParamvalueMessageSize] = "";
    if (!paramvalue_ParseText(nullptr, value, text, reason, kParamvalueMessageSize)) {
        if (reason[0] != '\0')
            snprintf(outMessage, inSize, "unable to extract parameter '%s' (%s)", ioWord, reason);
        else
            snprintf(outMessage, inSize, "unable to extract parameter '%s'", ioWord);
        paramvalue_Free(value);
        return false;
    }
    value->mName = name;
    // The array owns the value only once the append succeeds; until then each way out has to free
    // it.
    if (!paramarray_Append(ioArray, value)) {
        snprintf(outMessage, inSize, "unable to append extracted parameter '%s'", ioWord);
        paramvalue_Free(value);
        return false;
    }
    return true;
}

} // namespace

// The record starts zeroed, with null name and text; null when memory runs out.
T_ParamValue *paramvalue_New() {
    return static_cast<T_ParamValue *>(calloc(1, sizeof(T_ParamValue)));
}

// Frees the record only. Name and text may be shared with clones, which copy just the pointers.
void paramvalue_Free(T_ParamValue *ioValue) {
    free(ioValue);
}

T_ParamValue *paramvalue_Clone(const T_ParamValue *inValue) {
    T_ParamValue *copy = paramvalue_New();
    if (copy != nullptr)
        *copy = *inValue;
    return copy;
}

// A null source clears the destination instead of leaving it as it was.
void paramvalue_Copy(T_ParamValue *ioDestination, const T_ParamValue *inSource) {
    if (inSource != nullptr)
        *ioDestination = *inSource;
    else
        *ioDestination = T_ParamValue{};
}

// Drops the name as well, which turns the value into a positional one; a caller that wants a name
// has to set it afterwards.
void paramvalue_SetReal(T_ParamValue *ioValue, double inValue) {
    ioValue->mKind = PARAM_REAL;
    ioValue->mName = nullptr;
    ioValue->mText = nullptr;
    ioValue->mValue = inValue;
}

// Two nulls are equal, one null is not. With a NaN on either side both order tests are false, so
// the numbers count as equal and kind, name and text decide.
int16_t paramvalue_Equal(const T_ParamValue *inFirst, const T_ParamValue *inSecond) {
    if (inFirst == nullptr || inSecond == nullptr)
        return inFirst == inSecond;
    // Values compare as "not ordered apart", as the original comparison did.
    return inFirst->mKind == inSecond->mKind && !(inFirst->mValue < inSecond->mValue) &&
           !(inFirst->mValue > inSecond->mValue) && sameText(inFirst->mName, inSecond->mName) &&
           sameText(inFirst->mText, inSecond->mText);
}

// Brings a value up to date in place: names and parameters from the table, formulas by parsing. It
// may change the kind, from name to parameter or from formula to static formula.
int16_t paramvalue_EvaluateReal(const char *inScope, T_ParamValue *ioValue, char *outMessage,
                                int32_t inSize) {
    // Cleared first so that the flag describes this call and not an earlier failure.
    sLastFailureIsFault = false;
    switch (ioValue->mKind) {
    case PARAM_REAL:
    case PARAM_CONSUMED:
        return 1;
    case PARAM_NAME:
        if (paramvalueLookUpParameter(inScope, ioValue))
            return 1;
        // An unresolved name leaves an empty message, since it need not be an error; an unresolved
        // parameter below gets a text.
        if (inSize > 0)
            outMessage[0] = '\0';
        return 0;
    case PARAM_PARAMETER:
        if (paramvalueLookUpParameter(inScope, ioValue))
            return 1;
        snprintf(outMessage, inSize, "unknown parameter '%s'", ioValue->mText);
        return 0;
    case PARAM_TEXT:
        snprintf(outMessage, inSize, "unable to evaluate \"%s\"", ioValue->mText);
        return 0;
    case PARAM_FORMULA:
    case PARAM_STATIC_FORMULA:
        return paramvalueEvaluateFormula(inScope, ioValue, outMessage, inSize);
    default:
        return 0;
    }
}

// Speaks of the latest paramvalue_EvaluateReal only, so it must be asked before the next value is
// evaluated.
int16_t paramvalue_LastFailureIsFault() {
    return sLastFailureIsFault ? 1 : 0;
}

// Lets code outside the evaluation add to the count, as KORVA_ParamIsStaticReal does when its own
// parse meets an unknown function.
void paramvalue_NoteFault() {
    sFaultCount++;
}

int32_t paramvalue_FaultCount() {
    return sFaultCount;
}

void paramvalue_ClearFaults() {
    sFaultCount = 0;
}

T_ParamValueArray *paramarray_New() {
    return static_cast<T_ParamValueArray *>(calloc(1, sizeof(T_ParamValueArray)));
}

void paramarray_InitInPlace(T_ParamValueArray *outArray) {
    *outArray = T_ParamValueArray{};
}

// For an array held inside another structure: frees the values and the item block but not the
// array record. Afterwards it is empty and can be filled again.
void paramarray_ClearInPlace(T_ParamValueArray *ioArray) {
    for (int32_t i = 0; i < ioArray->mCount; i++)
        paramvalue_Free(ioArray->mItems[i]);
    free(ioArray->mItems);
    paramarray_InitInPlace(ioArray);
}

// Frees the array record too, so it is meant for arrays from paramarray_New; null is ignored.
void paramarray_Free(T_ParamValueArray *ioArray) {
    if (ioArray == nullptr)
        return;
    paramarray_ClearInPlace(ioArray);
    free(ioArray);
}

// On success the array owns the value and will free it. On 0 the value still belongs to the
// caller.
int16_t paramarray_Append(T_ParamValueArray *ioArray, T_ParamValue *inValue) {
    if (ioArray == nullptr || !reserve(ioArray, ioArray->mCount + 1))
        return 0;
    ioArray->mItems[ioArray->mCount++] = inValue;
    return 1;
}

// Frees the value and closes the gap, keeping the order of the rest. Removing position 1 of 5
// moves 5 - 1 - 1 = 3 pointers. A position out of range does nothing.
void paramarray_RemoveAt(T_ParamValueArray *ioArray, int32_t inPosition) {
    if (inPosition < 0 || inPosition >= ioArray->mCount)
        return;
    paramvalue_Free(ioArray->mItems[inPosition]);
    memmove(&ioArray->mItems[inPosition], &ioArray->mItems[inPosition + 1],
            static_cast<size_t>(ioArray->mCount - inPosition - 1) * sizeof(T_ParamValue *));
    ioArray->mCount--;
}

int16_t paramarray_MoveAll(T_ParamValueArray *ioDestination, T_ParamValueArray *ioSource) {
    // All the room is reserved up front, so a failure leaves both arrays as they were.
    if (!reserve(ioDestination, ioDestination->mCount + ioSource->mCount))
        return 0;
    for (int32_t i = 0; i < ioSource->mCount; i++) {
        ioDestination->mItems[ioDestination->mCount++] = ioSource->mItems[i];
        ioSource->mItems[i] = nullptr;
    }
    // With a count of zero the source no longer frees the values it gave away; it keeps its item
    // block for reuse.
    ioSource->mCount = 0;
    return 1;
}

// Values already in ioArray win, and positional ones are skipped because they have no name to
// match. If inOther repeats a name, its first value is taken. On failure the copies added so far
// remain.
int16_t paramarray_MergeMissing(T_ParamValueArray *ioArray, const T_ParamValueArray *inOther) {
    if (inOther == nullptr)
        return 1;
    for (int32_t i = 0; i < inOther->mCount; i++) {
        const T_ParamValue *value = inOther->mItems[i];
        if (value->mName == nullptr || paramarray_HasName(ioArray, value->mName))
            continue;
        T_ParamValue *copy = paramvalue_Clone(value);
        if (copy == nullptr || !paramarray_Append(ioArray, copy)) {
            paramvalue_Free(copy);
            return 0;
        }
    }
    return 1;
}

int16_t paramarray_HasName(const T_ParamValueArray *inArray, const char *inName) {
    for (int32_t i = 0; i < inArray->mCount; i++) {
        const char *name = inArray->mItems[i]->mName;
        if (name != nullptr && strcmp(name, inName) == 0)
            return 1;
    }
    return 0;
}

// Compares position by position, so the same values in another order are not equal.
int16_t paramarray_Equal(const T_ParamValueArray *inFirst, const T_ParamValueArray *inSecond) {
    if (inFirst == nullptr || inSecond == nullptr)
        return inFirst == inSecond;
    if (inFirst->mCount != inSecond->mCount)
        return 0;
    for (int32_t i = 0; i < inFirst->mCount; i++)
        if (!paramvalue_Equal(inFirst->mItems[i], inSecond->mItems[i]))
            return 0;
    return 1;
}

// Counts only the leading values without a name: 10 20 W=1 30 gives 2, as the count stops at W.
int32_t paramarray_CountPositional(const T_ParamValueArray *inArray) {
    if (inArray == nullptr)
        return 0;
    int32_t count = 0;
    while (count < inArray->mCount && inArray->mItems[count]->mName == nullptr)
        count++;
    return count;
}

// Goes on after a failure so that one call reports all the values that can't be evaluated. The
// result is 0 if at least one of them counted.
int16_t paramarray_EvaluateAll(const char *inScope, T_ParamValueArray *ioArray) {
    if (ioArray == nullptr)
        return 1;
    int16_t result = 1;
    char message[kParamvalueMessageSize];
    for (int32_t i = 0; i < ioArray->mCount; i++) {
        T_ParamValue *value = ioArray->mItems[i];
        bool counted;
        switch (value->mKind) {
        case PARAM_NAME:
            // An unresolved name may still be a node or a model: it stays a name.
            paramvalue_EvaluateReal(inScope, value, message, kParamvalueMessageSize);
            continue;
        case PARAM_PARAMETER:
            counted = !paramvalue_EvaluateReal(inScope, value, message, kParamvalueMessageSize);
            break;
        // The kind is tested after the evaluation, which may just have turned PARAM_FORMULA into
        // PARAM_STATIC_FORMULA.
        case PARAM_FORMULA:
        case PARAM_STATIC_FORMULA:
            // A formula that depends on time is evaluated at run time, not here; one that calls
            // an unknown function never will be.
            counted = !paramvalue_EvaluateReal(inScope, value, message, kParamvalueMessageSize) &&
                      (value->mKind == PARAM_STATIC_FORMULA || sLastFailureIsFault);
            break;
        default:
            continue;
        }
        // Faults are errors and enter the load's count; other counted failures only warn. Both
        // make the result 0.
        if (counted && sLastFailureIsFault) {
            KORVA_Error("%s\n", message);
            sFaultCount++;
            result = 0;
        } else if (counted) {
            KORVA_TypedWarning(WARNING_DIRECTIVE, "%s\n", message);
            result = 0;
        }
    }
    return result;
}

// Splits at blanks and tabs, so 10 W=1u gives two values, while W = 1 falls into three words.
// Empty text gives an empty array; null means failure, with the reason in outMessage.
T_ParamValueArray *paramarray_ExtractFromText(const char *inText, char *outMessage,
                                              int32_t inSize) {
    if (inText == nullptr) {
        snprintf(outMessage, inSize, "no string from which to extract parameters");
        return nullptr;
    }
    // strtok_r writes terminators into the text it splits, so it works on a copy.
    char *copy = strdup(inText);
    T_ParamValueArray *array = paramarray_New();
    if (copy == nullptr || array == nullptr) {
        free(copy);
        paramarray_Free(array);
        snprintf(outMessage, inSize, "unable to allocate memory needed to extract parameters");
        return nullptr;
    }
    char *rest = nullptr;
    bool failed = false;
    for (char *word = strtok_r(copy, " \t", &rest); word != nullptr && !failed;
         word = strtok_r(nullptr, " \t", &rest))
        failed = !extractWord(array, word, outMessage, inSize);
    free(copy);
    if (failed) {
        paramarray_Free(array);
        return nullptr;
    }
    return array;
}

namespace {

bool paramNamed(const T_ParamValueArray *inValues, int32_t inPosition) {
    return inValues->mItems[inPosition] != nullptr &&
           inValues->mItems[inPosition]->mName != nullptr;
}

// A copy without the values at the positions (second -1: one alone) passes.
bool paramPassesWithout(const T_ParamValueArray *inValues, int32_t inFirst, int32_t inSecond,
                        bool (*inPasses)(T_ParamValueArray *ioCopy, void *inContext),
                        void *inContext) {
    // The test gets a copy that it may change; inValues stays intact for the next try. Running out
    // of memory counts as not passing.
    T_ParamValueArray *without = KORVA_ParamValueArrayClone(inValues);
    if (without == nullptr)
        return false;
    // The later position goes first: removing position 1 before position 3 would shift the latter
    // to 2. This needs inFirst to be below inSecond.
    if (inSecond >= 0)
        paramarray_RemoveAt(without, inSecond);
    paramarray_RemoveAt(without, inFirst);
    bool passed = inPasses(without, inContext);
    paramarray_Free(without);
    return passed;
}

} // namespace

// Looks for the named value, or else the pair of named values, whose removal makes the test pass.
// Four named values take at most 4 single tries and 6 pairs. The text returned is static and lasts
// until the next call that finds a culprit; null means no such value or pair.
const char *paramarray_FindCulprit(const T_ParamValueArray *inValues,
                                   bool (*inPasses)(T_ParamValueArray *ioCopy, void *inContext),
                                   void *inContext) {
    static std::string sCulprit;
    if (inValues == nullptr)
        return nullptr;
    for (int32_t i = 0; i < inValues->mCount; i++)
        if (paramNamed(inValues, i) && paramPassesWithout(inValues, i, -1, inPasses, inContext)) {
            sCulprit = std::string("parameter ") + KORVA_ParamGetDisplayString(inValues->mItems[i]);
            return sCulprit.c_str();
        }
    for (int32_t i = 0; i < inValues->mCount; i++)
        for (int32_t j = i + 1; paramNamed(inValues, i) && j < inValues->mCount; j++)
            if (paramNamed(inValues, j) &&
                paramPassesWithout(inValues, i, j, inPasses, inContext)) {
                sCulprit = std::string("parameters ") +
                           KORVA_ParamGetDisplayString(inValues->mItems[i]) + " and ";
                // Appended in a statement of its own because both display texts share one static
                // string; the first must be copied before the second is built.
                sCulprit += KORVA_ParamGetDisplayString(inValues->mItems[j]);
                return sCulprit.c_str();
            }
    return nullptr;
}
