/*
 * Checks how values given to the parameters of circuit elements are stored, compared, evaluated
 * and queried. Values sit in growable arrays that free what they hold; a value's kind decides
 * whether its text is a number, a name, a formula or plain text. Evaluation can rewrite that kind,
 * turning a name into a parameter or a formula into a constant, while the query functions leave it
 * alone. The tests share the global circuit through the fixture, and several depend on the order
 * of definitions and evaluations within them.
 */
#include "kernel/core/paramvalue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "kernel/common/circuit_fixture.h"
#include "kernel/common/describe.h"

namespace {

// Builds the values under test against the word table of the global circuit.
class ParamValues : public CircuitTest {
protected:
    // Returns a heap value that the caller either appends to an array, which then frees it, or
    // passes to paramvalue_Free. The text pointer is stored as given, so callers pass literals
    // that outlive the value. A null name makes the value positional.
    T_ParamValue *value(uint32_t inKind, const char *inName, const char *inText,
                        double inValue = 0.0) {
        T_ParamValue *value = paramvalue_New();
        value->mKind = inKind;
        value->mName = inName != nullptr ? netlist(inName) : nullptr;
        value->mText = inText;
        value->mValue = inValue;
        return value;
    }
    // Enters the word in the circuit's netlist word table and returns the table's pointer. The
    // word goes through "%s" so that a percent sign in it is not read as a format.
    static const char *netlist(const char *inWord) {
        return KORVA_HashString(gCircuit.mNetlistWords, nullptr, "%s", inWord);
    }
};

TEST_F(ParamValues, ArraysGrowByDoubling) {
    T_ParamValueArray *array = paramarray_New();
    EXPECT_EQ(array->mCapacity, 0);
    for (int i = 0; i < 8; i++)
        ASSERT_EQ(paramarray_Append(array, value(PARAM_REAL, nullptr, "1", 1)), 1);
    // Eight values fill the capacity of 8 exactly, so growth has to wait for the ninth, which
    // doubles it to 16.
    EXPECT_EQ(array->mCapacity, 8);
    ASSERT_EQ(paramarray_Append(array, value(PARAM_REAL, nullptr, "1", 1)), 1);
    EXPECT_EQ(array->mCapacity, 16);
    EXPECT_EQ(array->mCount, 9);
    // Appending to a null array reports failure through its result instead of dereferencing it.
    EXPECT_EQ(paramarray_Append(nullptr, nullptr), 0);
    paramarray_Free(array);
}

TEST_F(ParamValues, ArrayOperations) {
    T_ParamValueArray *array = paramarray_New();
    paramarray_Append(array, value(PARAM_REAL, nullptr, "1", 1));
    paramarray_Append(array, value(PARAM_NAME, nullptr, "NCH"));
    paramarray_Append(array, value(PARAM_REAL, "W", "1U", 1e-6));
    paramarray_Append(array, value(PARAM_REAL, nullptr, "5", 5));
    // Three of the four values have no name, yet the count is 2, so it is not simply the number of
    // unnamed values.
    EXPECT_EQ(paramarray_CountPositional(array), 2);
    EXPECT_EQ(paramarray_CountPositional(nullptr), 0);
    EXPECT_EQ(paramarray_HasName(array, "W"), 1);
    EXPECT_EQ(paramarray_HasName(array, "L"), 0);

    // This array lives on the stack and starts with no storage. It is therefore ended with
    // paramarray_ClearInPlace, which releases the contents but not the struct, where
    // paramarray_Free would also release the struct.
    T_ParamValueArray defaults = {0, 0, nullptr};
    paramarray_Append(&defaults, value(PARAM_REAL, "W", "2U", 2e-6));
    paramarray_Append(&defaults, value(PARAM_REAL, "L", "1U", 1e-6));
    paramarray_Append(&defaults, value(PARAM_REAL, nullptr, "9", 9));
    // Only named values that the target lacks are taken over: W is present and keeps 1U instead of
    // 2U, L is added at the end, and the unnamed 9 is left out.
    ASSERT_EQ(paramarray_MergeMissing(array, &defaults), 1);
    EXPECT_EQ(describeValues(*array), "1#1, NCH#3, W=1U#1, 5#1, L=1U#1");

    // Removing index 1 takes out NCH and moves the later values down without changing their order.
    paramarray_RemoveAt(array, 1);
    EXPECT_EQ(describeValues(*array), "1#1, W=1U#1, 5#1, L=1U#1");

    T_ParamValueArray *copy = KORVA_ParamValueArrayClone(array);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(paramarray_Equal(copy, array), 1);
    // The clone has its own items, so the change to the copy below cannot reach the original
    // array.
    EXPECT_NE(copy->mItems[0], array->mItems[0]);
    // Item 3 is L, whose text stays "1U" while its number changes from 1e-6 to 2e-6. The number
    // alone must make the arrays unequal.
    copy->mItems[3]->mValue = 2e-6;
    EXPECT_EQ(paramarray_Equal(copy, array), 0);

    // The merge above copied L rather than moving it, so defaults still holds three values. Moving
    // them gives 4 + 3 = 7 and does not drop the duplicate names W and L. The source must end up
    // empty, or both arrays would free the same values.
    ASSERT_EQ(paramarray_MoveAll(copy, &defaults), 1);
    EXPECT_EQ(defaults.mCount, 0);
    EXPECT_EQ(copy->mCount, 7);
    paramarray_ClearInPlace(&defaults);
    KORVA_ParamValueArrayFree(copy);
    paramarray_Free(array);
}

TEST_F(ParamValues, EqualityComparesKindValueNameAndText) {
    T_ParamValue a = {PARAM_REAL, netlist("W"), "1U", 1e-6};
    T_ParamValue same = {PARAM_REAL, "W", "1U", 1e-6}; // equal texts, other pointers
    // This and the next three values each differ from a in a single field: the kind, the number,
    // the name, and a name against none.
    T_ParamValue otherKind = {PARAM_STATIC_FORMULA, netlist("W"), "1U", 1e-6};
    T_ParamValue otherValue = {PARAM_REAL, netlist("W"), "1U", 2e-6};
    T_ParamValue otherName = {PARAM_REAL, netlist("L"), "1U", 1e-6};
    T_ParamValue positional = {PARAM_REAL, nullptr, "1U", 1e-6};
    EXPECT_EQ(paramvalue_Equal(&a, &same), 1);
    // Two null values count as equal, while a null and a real value do not.
    EXPECT_EQ(paramvalue_Equal(nullptr, nullptr), 1);
    for (const T_ParamValue *other : {&otherKind, &otherValue, &otherName, &positional})
        EXPECT_EQ(paramvalue_Equal(&a, other), 0);
    EXPECT_EQ(paramvalue_Equal(&a, nullptr), 0);
    // Left uninitialized on purpose of the check: the copy has to fill in every field that the
    // comparison reads.
    T_ParamValue copy;
    paramvalue_Copy(&copy, &a);
    EXPECT_EQ(paramvalue_Equal(&copy, &a), 1);
    // Copying from null gives an empty value, so the destination is still valid to use afterwards.
    paramvalue_Copy(&copy, nullptr);
    EXPECT_EQ(copy.mKind, PARAM_EMPTY);
    // Setting a number also changes the kind, here from PARAM_EMPTY to PARAM_REAL.
    paramvalue_SetReal(&copy, 2.5);
    EXPECT_EQ(copy.mKind, PARAM_REAL);
    EXPECT_EQ(copy.mValue, 2.5);
}

TEST_F(ParamValues, EvaluationByKind) {
    // mDone is the expected result and mMessage the expected buffer contents after the call.
    struct Case {
        uint32_t mKind;
        const char *mText;
        int16_t mDone;
        const char *mMessage;
    };
    // "unchanged" means that the message buffer was not touched, which holds for the empty value
    // too although it returns 0. An unresolved PARAM_NAME clears the buffer, so it fails without a
    // reason, whereas an unresolved PARAM_PARAMETER names the missing parameter.
    const Case cases[] = {
        {PARAM_EMPTY, "", 0, "unchanged"},
        {PARAM_REAL, "1", 1, "unchanged"},
        {PARAM_CONSUMED, "2", 1, "unchanged"},
        {PARAM_NAME, "NOPARAM", 0, ""},
        {PARAM_PARAMETER, "NOPARAM", 0, "unknown parameter 'NOPARAM'"},
        {PARAM_TEXT, "hello", 0, "unable to evaluate \"hello\""},
    };
    for (const Case &c : cases) {
        T_ParamValue value = {c.mKind, nullptr, c.mText, 0.0};
        char message[64] = "unchanged";
        EXPECT_EQ(paramvalue_EvaluateReal(nullptr, &value, message, sizeof message), c.mDone)
            << c.mKind;
        EXPECT_STREQ(message, c.mMessage) << c.mKind;
        // None of these evaluations may rewrite the kind, in particular not the failed ones, so
        // that a later attempt starts from the same value.
        EXPECT_EQ(value.mKind, c.mKind);
    }
}

TEST_F(ParamValues, NamesResolveToParametersAndFormulasToConstants) {
    ASSERT_NE(param_Create(&gCircuit.mParams, nullptr, "W", 3.0, "3", 1), nullptr);
    char message[256] = "";
    T_ParamValue name = {PARAM_NAME, nullptr, "W", 0.0};
    // The name matches a parameter, so the value becomes a PARAM_PARAMETER and takes the number 3.
    ASSERT_EQ(paramvalue_EvaluateReal(nullptr, &name, message, sizeof message), 1) << message;
    EXPECT_EQ(name.mKind, PARAM_PARAMETER);
    EXPECT_EQ(name.mValue, 3.0);
    // Defining W again replaces its value; the capture keeps anything printed by this out of the
    // test's own output. The next evaluation must give 5, which shows that the number is looked up
    // each time and not kept from the first call.
    captured([] { param_Create(&gCircuit.mParams, nullptr, "W", 5.0, "5", 1); });
    ASSERT_EQ(paramvalue_EvaluateReal(nullptr, &name, message, sizeof message), 1);
    EXPECT_EQ(name.mValue, 5.0);

    // With W now 5 the formula gives 5*2+1 = 11. It depends on nothing that varies during a run,
    // so its kind becomes PARAM_STATIC_FORMULA.
    T_ParamValue constant = {PARAM_FORMULA, nullptr, "W*2+1", 0.0};
    ASSERT_EQ(paramvalue_EvaluateReal(nullptr, &constant, message, sizeof message), 1) << message;
    EXPECT_EQ(constant.mKind, PARAM_STATIC_FORMULA);
    EXPECT_EQ(constant.mValue, 11.0);
    T_ParamValue timed = {PARAM_FORMULA, nullptr, "2*TIME()", 0.0};
    // The result is not checked because only the kind matters here: a formula that uses TIME()
    // must stay a PARAM_FORMULA and not be frozen at one value.
    paramvalue_EvaluateReal(nullptr, &timed, message, sizeof message);
    EXPECT_EQ(timed.mKind, PARAM_FORMULA);

    EXPECT_EQ(KORVA_ParamIsStaticReal(nullptr, &timed), 0);
    T_ParamValue unparsed = {PARAM_FORMULA, nullptr, "W*2", 0.0};
    EXPECT_EQ(KORVA_ParamIsStaticReal(nullptr, &unparsed), 1);
    // The query finds that the formula is constant but does not record this in the kind, unlike
    // paramvalue_EvaluateReal.
    EXPECT_EQ(unparsed.mKind, PARAM_FORMULA);
    T_ParamValue broken = {PARAM_FORMULA, nullptr, "2*(", 0.0};
    // A formula that cannot be parsed is not static, and the query itself prints the warning to
    // standard output.
    auto [out, err] = captured([&] { EXPECT_EQ(KORVA_ParamIsStaticReal(nullptr, &broken), 0); });
    EXPECT_EQ(out.rfind("WARNING: ", 0), 0u) << out;

    // A time formula that cannot be evaluated now is no failure of the array.
    T_ParamValueArray array = {0, 0, nullptr};
    // The array frees its items, so it gets a heap clone and not the stack value.
    paramarray_Append(&array, paramvalue_Clone(&timed));
    paramarray_Append(&array, value(PARAM_FORMULA, nullptr, "W%0"));
    // One line break in the output means one message, the one for W%0; the time formula adds none.
    std::tie(out, err) = captured([&] { EXPECT_EQ(paramarray_EvaluateAll(nullptr, &array), 0); });
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    paramarray_ClearInPlace(&array);
}

TEST_F(ParamValues, EvaluateAllCountsOnlyRealFailures) {
    T_ParamValueArray array = {0, 0, nullptr};
    paramarray_Append(&array, value(PARAM_NAME, nullptr, "NODE1"));
    paramarray_Append(&array, value(PARAM_TEXT, nullptr, "text"));
    paramarray_Append(&array, value(PARAM_REAL, "W", "1", 1));
    // Evaluated alone, a name without a parameter and a plain text both return 0. In an array they
    // may be node or model names, so the whole still succeeds and prints nothing.
    auto [out, err] = captured([&] { EXPECT_EQ(paramarray_EvaluateAll(nullptr, &array), 1); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(array.mItems[0]->mKind, PARAM_NAME);

    // A PARAM_PARAMETER has to exist, so this one makes the array fail and its message appears as
    // a warning.
    paramarray_Append(&array, value(PARAM_PARAMETER, nullptr, "GONE"));
    std::tie(out, err) = captured([&] { EXPECT_EQ(paramarray_EvaluateAll(nullptr, &array), 0); });
    EXPECT_EQ(out, "WARNING: unknown parameter 'GONE'\n");
    paramarray_ClearInPlace(&array);
    // No array means nothing to evaluate, which counts as success.
    EXPECT_EQ(paramarray_EvaluateAll(nullptr, nullptr), 1);
}

// A formula that calls a function the engine does not have, or whose value is not a finite
// number, can never be had: an error, counted for the load; a name not known here is not a
// fault.
TEST_F(ParamValues, ValuesThatCanNeverBeHadAreFaults) {
    // mFault tells whether the failure is final or may go away once the name is known.
    struct Case {
        const char *mName;
        const char *mFormula;
        const char *mReason;
        bool mFault;
    };
    // 1E300*1E300 would be 1E600, beyond the largest double of about 1.8E308. LOG(-1) has no real
    // value and LOG10(0) is minus infinity. These messages quote the name with the formula, while
    // the ones about unknown functions and names quote the formula alone.
    const Case cases[] = {
        {"X", "ASINH(2)", "unknown function 'ASINH' in formula 'ASINH(2)'", true},
        {"IS", "1E300*1E300", "value of 'IS=1E300*1E300' is not a finite number", true},
        {"IS", "P10(400)", "value of 'IS=P10(400)' is not a finite number", true},
        {"IS", "LOG(-1)", "value of 'IS=LOG(-1)' is not a finite number", true},
        {"X", "LOG10(0)", "value of 'X=LOG10(0)' is not a finite number", true},
        {"X", "GONE+1", "unknown parameter or signal 'GONE' in formula 'GONE+1'", false},
    };
    for (const Case &c : cases) {
        T_ParamValue *item = value(PARAM_FORMULA, c.mName, c.mFormula);
        char reason[1024] = "";
        EXPECT_EQ(paramvalue_EvaluateReal(nullptr, item, reason, sizeof reason), 0) << c.mFormula;
        EXPECT_STREQ(reason, c.mReason);
        // This reports on the latest evaluation, so it has to be read before anything else is
        // evaluated.
        EXPECT_EQ(paramvalue_LastFailureIsFault(), c.mFault ? 1 : 0) << c.mFormula;
        paramvalue_Free(item);
        // A formula that does not resolve may still depend on time: it waits for its run.
        if (!c.mFault)
            continue;
        T_ParamValueArray array = {0, 0, nullptr};
        paramarray_Append(&array, value(PARAM_FORMULA, c.mName, c.mFormula));
        // The fault count is kept outside the array and carries over between cases, so it is
        // cleared for the expected count of 1 to belong to this array.
        paramvalue_ClearFaults();
        auto [out, err] = captured([&] { EXPECT_EQ(paramarray_EvaluateAll(nullptr, &array), 0); });
        // The two streams are joined, so the test requires the message once but does not fix which
        // stream carries it.
        EXPECT_EQ(err + out, std::string("ERROR: ") + c.mReason + "\n");
        EXPECT_EQ(paramvalue_FaultCount(), 1) << c.mFormula;
        paramarray_ClearInPlace(&array);
    }
}

TEST_F(ParamValues, PluginQueriesByKind) {
    // The fields after mNamed are the expected answers of the six queries, in the order in which
    // they are called below.
    struct Case {
        uint32_t mKind;
        bool mNamed;
        int16_t mIdentifier, mFormula, mFormulaNamed, mStatic, mStaticNamed, mStaticValue;
    };
    // A name moves a value from the positional queries to the named ones: an unnamed PARAM_REAL
    // answers 1 to the value query and 0 to the named one, and a named PARAM_REAL the reverse. An
    // identifier must be unnamed, so PARAM_NAME loses that answer once it has a name.
    // PARAM_PARAMETER is both identifier and formula.
    const Case cases[] = {
        {PARAM_EMPTY, false, 0, 0, 0, 0, 0, 0},         {PARAM_REAL, false, 0, 1, 0, 1, 0, 1},
        {PARAM_REAL, true, 0, 1, 1, 1, 1, 0},           {PARAM_CONSUMED, false, 1, 0, 0, 0, 0, 0},
        {PARAM_NAME, false, 1, 0, 0, 0, 0, 0},          {PARAM_NAME, true, 0, 0, 0, 0, 0, 0},
        {PARAM_PARAMETER, false, 1, 1, 0, 1, 0, 1},     {PARAM_TEXT, false, 1, 0, 0, 0, 0, 0},
        {PARAM_STATIC_FORMULA, true, 0, 1, 1, 1, 1, 0},
    };
    for (const Case &c : cases) {
        T_ParamValue value = {c.mKind, c.mNamed ? "W" : nullptr, "X", 0.0};
        EXPECT_EQ(KORVA_ParamIsIdentifier(nullptr, &value), c.mIdentifier) << c.mKind;
        EXPECT_EQ(KORVA_ParamIsFormula(nullptr, &value), c.mFormula) << c.mKind;
        EXPECT_EQ(KORVA_ParamIsFormulaNamed(nullptr, &value), c.mFormulaNamed) << c.mKind;
        EXPECT_EQ(KORVA_ParamIsStaticReal(nullptr, &value), c.mStatic) << c.mKind;
        EXPECT_EQ(KORVA_ParamIsStaticRealNamed(nullptr, &value), c.mStaticNamed) << c.mKind;
        EXPECT_EQ(KORVA_ParamIsStaticRealValue(nullptr, &value), c.mStaticValue) << c.mKind;
    }
    T_ParamValue positional = {PARAM_REAL, nullptr, "1K", 1e3};
    T_ParamValue named = {PARAM_REAL, "W", "2U", 2e-6};
    // The display uses the text as written, so 1e3 appears as "1K", with the name in front if
    // there is one.
    EXPECT_STREQ(KORVA_ParamGetDisplayString(&positional), "1K");
    EXPECT_STREQ(KORVA_ParamGetDisplayString(&named), "W=2U");
}

TEST_F(ParamValues, ExtractFromText) {
    char message[128] = "";
    // A space followed by a tab separates the values just as a single space would.
    T_ParamValueArray *array = paramarray_ExtractFromText("W=2 \t3", message, sizeof message);
    ASSERT_NE(array, nullptr) << message;
    ASSERT_EQ(array->mCount, 2);
    EXPECT_STREQ(array->mItems[0]->mName, "W");
    EXPECT_EQ(array->mItems[0]->mValue, 2.0);
    EXPECT_EQ(array->mItems[1]->mName, nullptr);
    EXPECT_EQ(array->mItems[1]->mValue, 3.0);
    // This compares pointers, not texts: the extracted name comes from the model parameter name
    // table, where "w" and "W" share one entry.
    EXPECT_EQ(array->mItems[0]->mName, KORVA_HashModelParamName("w"));
    paramarray_Free(array);
    EXPECT_EQ(paramarray_ExtractFromText(nullptr, message, sizeof message), nullptr);
    EXPECT_STREQ(message, "no string from which to extract parameters");
}

TEST_F(ParamValues, TypeNamesByKind) {
    EXPECT_STREQ(model_GetTypeName(DEVICE_UNKNOWN), "UNKNOWN");
    EXPECT_STREQ(model_GetTypeName(DEVICE_V), "V");
    EXPECT_STREQ(model_GetTypeName(DEVICE_Z), "Z");
    struct Case {
        int32_t mKind;
        int16_t mPolarity;
        const char *mName;
    };
    // A polarity of 0 gives PNP just as a negative one gives PJF or PMOS, so only a positive
    // polarity selects the N type in these rows. A resistor has no such pair and keeps its plain
    // type name.
    const Case cases[] = {{DEVICE_J, 1, "NJF"},   {DEVICE_J, -1, "PJF"}, {DEVICE_M, 1, "NMOS"},
                          {DEVICE_M, -1, "PMOS"}, {DEVICE_Q, 1, "NPN"},  {DEVICE_Q, 0, "PNP"},
                          {DEVICE_R, 1, "R"}};
    for (const Case &c : cases)
        EXPECT_STREQ(model_GetPolarityTypeName(c.mKind, c.mPolarity), c.mName);
}

TEST_F(ParamValues, PolynomArraysAreZeroed) {
    // All four requested entries are read back, since callers may rely on the array starting at
    // zero.
    double *array = KORVA_AllocatePolynomArray(4);
    ASSERT_NE(array, nullptr);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(array[i], 0.0);
}

} // namespace
