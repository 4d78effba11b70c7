// The scalar value classes of STD.STANDARD: signal attributes, value forms, 'IMAGE, 'VALUE,
// 'VAL, printed values and the kernel's value hooks.
#include <cmath>
#include <cstring>
#include <string>

#include "runtime_fixture.h"

namespace {

using namespace STD;

using ScalarClasses = RuntimeTest;

TEST_F(ScalarClasses, AssigningTheValueHeldIsAnActivityButNoEvent) {
    STANDARD_BIT bit(0L);
    at(1e-9, 1);
    ASSERT_TRUE(bit.Assign(1L));
    at(2e-9, 1);
    EXPECT_FALSE(bit.Assign(1));
    EXPECT_FALSE(bit.EVENT());
    EXPECT_EQ(bit.LAST_VALUE(), 0);
    EXPECT_DOUBLE_EQ(bit.LAST_ACTIVE(), 0.0) << "the activity is now";
    EXPECT_DOUBLE_EQ(bit.LAST_EVENT_TIME(), 1e6) << "the event was a nanosecond ago";
    EXPECT_FALSE(bit.QUIET(0.0));
    EXPECT_TRUE(bit.STABLE(0.0));
}

TEST_F(ScalarClasses, AnEventLastsOnlyItsDeltaCycle) {
    STANDARD_INTEGER count(0L);
    at(5e-9, 1);
    ASSERT_TRUE(count.Assign(1L));
    at(5e-9, 2);
    ASSERT_TRUE(count.Assign(2L));
    EXPECT_TRUE(count.EVENT());
    EXPECT_EQ(count.LAST_VALUE(), 1);
    EXPECT_FALSE(count.STABLE(0.0)) << "the delta cycle of the event";
    at(5e-9, 3);
    EXPECT_FALSE(count.EVENT());
    at(5e-9 + 1e-15, 1);
    EXPECT_TRUE(count.STABLE(0.0)) << "a femtosecond later";
    EXPECT_FALSE(count.STABLE(2.0));
}

TEST_F(ScalarClasses, AnEventOfTheAnalogSolverIsComparedWithTheLogicTimeLater) {
    STANDARD_REAL level(0.0);
    at(1e-6, 1);
    solving(0.4e-6);
    ASSERT_TRUE(level.Assign(2.5));
    EXPECT_TRUE(level.EVENT()) << "read while solving";
    at(1e-6, 1);
    EXPECT_FALSE(level.EVENT()) << "read from logic code at another time";
    EXPECT_DOUBLE_EQ(level.LAST_EVENT_REAL(), 0.6e-6);
    EXPECT_FALSE(level.Assign(NAN)) << "a NaN compares equal";
}

TEST_F(ScalarClasses, IntegersRoundHalfAwayFromZeroAndReportWhatDoesNotFit) {
    const struct {
        double mFrom;
        int32_t mValue;
        bool mReported;
    } cases[] = {
        {2.5, 3, false},
        {-2.5, -3, false},
        {-0.4, 0, false},
        {0.0, 0, false},
        {2147483647.4, INT32_MAX, false},
        {3e9, INT32_MAX, true},
        {-3e9, INT32_MIN, true},
        {NAN, 0, true},
    };
    for (const auto &c : cases) {
        KORVA_VHDL_SetStatus(0);
        long value = 1;
        std::string messages = messagesOf([&] { value = STANDARD_INTEGER(c.mFrom); });
        EXPECT_EQ(value, c.mValue) << c.mFrom;
        EXPECT_EQ(messages.find("STD.STANDARD.INTEGER: value") != std::string::npos, c.mReported)
            << c.mFrom << messages;
        EXPECT_EQ(KORVA_VHDL_GetStatus(), c.mReported ? 3 : 0);
    }
    STANDARD_INTEGER n;
    EXPECT_EQ(static_cast<long>(n), INT32_MIN) << "the type's left bound";
    n = 7;
    EXPECT_EQ(n.GetValue(), 7);
    n = 7L;
    n = static_cast<long>(-9);
    EXPECT_EQ(n.GetValue(), -9);
    n = -2.5;
    EXPECT_EQ(n.GetValue(), -3);
    EXPECT_TRUE(n.Assign(2.5));
    EXPECT_EQ(n.GetValue(), 3);
    std::string messages = messagesOf([&] { n = 5000000000L; });
    EXPECT_EQ(n.GetValue(), INT32_MAX);
    EXPECT_NE(messages.find("value 5000000000 out of range"), std::string::npos) << messages;
}

TEST_F(ScalarClasses, CopiesKeepTheHistoryButAreNoSignals) {
    STANDARD_BOOLEAN flag(0L);
    STANDARD_BIT bit(0L);
    flag.mIndex = 4;
    at(3e-9, 2);
    flag.Assign(1L);
    bit.Assign(1L);
    STANDARD_BOOLEAN flagCopy(flag);
    STANDARD_BIT bitCopy(bit);
    EXPECT_EQ(flagCopy.mIndex, -1);
    EXPECT_FALSE(flagCopy.EVENT()) << "a BOOLEAN copy forgets the delta cycle of the event";
    EXPECT_TRUE(bitCopy.EVENT());
    EXPECT_EQ(flagCopy.LAST_VALUE(), 0);
    at(3e-9, 0);
    EXPECT_TRUE(flagCopy.EVENT()) << "the delta count is 0";
    // An assignment between two objects copies the value only.
    STANDARD_BOOLEAN other(0L);
    other.mIndex = 9;
    other = flag;
    EXPECT_EQ(other.GetValue(), 1);
    EXPECT_EQ(other.mIndex, 9);
    EXPECT_EQ(other.LAST_VALUE(), 0) << "no event is recorded on it";
}

TEST_F(ScalarClasses, TypesWithARangeReportAValueOutsideItAndStoreIt) {
    STANDARD_BIT bit;
    std::string messages = messagesOf([&] { bit = 2; });
    EXPECT_EQ(messages, "ERROR: STD.STANDARD.BIT: value 2 out of range [0, 1]\n");
    EXPECT_EQ(bit.GetValue(), 2);
    EXPECT_EQ(KORVA_VHDL_GetStatus(), 3);
    STANDARD_SEVERITY_LEVEL level;
    messages = messagesOf([&] { level = STANDARD_SEVERITY_LEVEL(7L); });
    EXPECT_NE(messages.find("STD.STANDARD.SEVERITY_LEVEL: value 7 out of range [0, 3]"),
              std::string::npos);
    EXPECT_EQ(messagesOf([&] { bit = 4294967297L; }),
              "ERROR: STD.STANDARD.BIT: value 4294967297 out of range [0, 1]\n")
        << "checked before it is narrowed";
    STANDARD_BOOLEAN flag;
    EXPECT_EQ(messagesOf([&] { flag = 5; }), "") << "BOOLEAN checks no range";
    bit = '0';
    EXPECT_EQ(bit.GetValue(), 0);
    bit = 'x';
    EXPECT_EQ(bit.GetValue(), 1);
    EXPECT_EQ(STANDARD_BIT('1').GetValue(), 1) << "a literal, not its code";
    EXPECT_EQ(STANDARD_CHARACTER('a').GetValue(), 97);
    STANDARD_CHARACTER c;
    c = '\xe9';
    EXPECT_EQ(c.GetValue(), 233);
    EXPECT_TRUE(bit.IsDense() && c.IsDense() && !flag.IsDense());
}

TEST_F(ScalarClasses, ValDoesWhatEachTypeAllows) {
    const struct {
        long (*mVal)(long);
        long mPosition;
        long mValue;
    } cases[] = {
        {STANDARD_BIT_VAL, 7, 1},
        {STANDARD_BIT_VAL, -1, 0},
        {STANDARD_BOOLEAN_VAL, 7, 7},
        {STANDARD_CHARACTER_VAL, 300, 255},
        {STANDARD_SEVERITY_LEVEL_VAL, 9, 3},
        {STANDARD_FILE_OPEN_KIND_VAL, 3, 2},
        {STANDARD_FILE_OPEN_STATUS_VAL, -4, 0},
        {STANDARD_DOMAIN_TYPE_VAL, 9, 9},
        {STANDARD_INTEGER_VAL, -5, -5},
        {STANDARD_NATURAL_VAL, -3, 0},
        {STANDARD_POSITIVE_VAL, 0, 1},
        {STANDARD_POSITIVE_VAL, 12, 12},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.mVal(c.mPosition), c.mValue) << c.mPosition;
    EXPECT_EQ(STANDARD_TIME_VAL(1e12), 2147483647.0);
    EXPECT_EQ(STANDARD_TIME_VAL(-1e12), -2147483648.0);
}

TEST_F(ScalarClasses, ImagesOfLiteralsAndTheirMisses) {
    const struct {
        const char *(*mImage)(long);
        long mValue;
        const char *mText;
        const char *mWarning; // null: none
    } cases[] = {
        {STANDARD_CHARACTER_IMAGE, 10, "LF", nullptr},
        {STANDARD_CHARACTER_IMAGE, 65, "A", nullptr},
        {STANDARD_CHARACTER_IMAGE, 31, "USP", nullptr},
        {STANDARD_CHARACTER_IMAGE, 127, "DEL", nullptr},
        {STANDARD_CHARACTER_IMAGE, 130, "C130", nullptr},
        {STANDARD_CHARACTER_IMAGE, 233, "\xe9", nullptr},
        {STANDARD_CHARACTER_IMAGE, 300, "NUL",
         "STD.STANDARD.CHARACTER: IMAGE unable to convert 300"},
        {STANDARD_BOOLEAN_IMAGE, 1, "TRUE", nullptr},
        {STANDARD_BOOLEAN_IMAGE, 2, "FALSE", "STD.STANDARD.BOOLEAN: IMAGE unable to convert 2"},
        {STANDARD_BIT_IMAGE, -1, "0", "STD.STANDARD.BIT: IMAGE unable to convert -1"},
        {STANDARD_SEVERITY_LEVEL_IMAGE, 2, "ERROR", nullptr},
        {STANDARD_SEVERITY_LEVEL_IMAGE, 4, "NOTE",
         "STD.STANDARD.SEVERITY_LEVEL: IMAGE cannot convert 4"},
        {STANDARD_FILE_OPEN_KIND_IMAGE, 2, "APPEND_MODE", nullptr},
        {STANDARD_FILE_OPEN_STATUS_IMAGE, 3, "MODE_ERROR", nullptr},
        {STANDARD_FILE_OPEN_STATUS_IMAGE, 4, "OPEN_OK",
         "STD.STANDARD.FILE_OPEN_STATUS: IMAGE cannot convert 4"},
        {STANDARD_DOMAIN_TYPE_IMAGE, 2, "FREQUENCY_DOMAIN", nullptr},
        {STANDARD_DOMAIN_TYPE_IMAGE, 5, "#IND",
         "STD.STANDARD.DOMAIN_TYPE: IMAGE unable to convert 5"},
    };
    for (const auto &c : cases) {
        const char *text = nullptr;
        std::string messages = messagesOf([&] { text = c.mImage(c.mValue); });
        EXPECT_STREQ(text, c.mText) << c.mValue;
        if (c.mWarning == nullptr)
            EXPECT_EQ(messages, "") << c.mText;
        else
            EXPECT_EQ(messages, std::string("WARNING: ") + c.mWarning + "\n");
    }
    EXPECT_EQ(KORVA_VHDL_GetStatus(), 0) << "image misses leave the status";
}

TEST_F(ScalarClasses, ImagesOfNumbersAreInternedUpperCased) {
    const char *first = STANDARD_INTEGER_IMAGE(-42);
    EXPECT_STREQ(first, "-42");
    EXPECT_EQ(STANDARD_INTEGER_IMAGE(-42), first) << "the same text every time";
    EXPECT_EQ(STANDARD_NATURAL_IMAGE(-42), first);
    EXPECT_STREQ(STANDARD_REAL_IMAGE(1.0e-20), "1E-20");
    EXPECT_STREQ(STANDARD_REAL_IMAGE(2.5), "2.5");
    EXPECT_STREQ(STANDARD_TIME_IMAGE(1000000.0), "1000000");
    EXPECT_STREQ(STANDARD_DELAY_LENGTH_IMAGE(-5.0), "-5");
    // Without the table (before elaboration) the images are right all the same.
    KORVA_HashTableFree(static_cast<T_HashTable *>(STD_ImageHashTable));
    STD_ImageHashTable = nullptr;
    const char *a = STANDARD_REAL_IMAGE(1.0e-20);
    const char *b = STANDARD_INTEGER_IMAGE(12);
    EXPECT_STREQ(a, "1E-20");
    EXPECT_STREQ(b, "12");
}

TEST_F(ScalarClasses, ValuesMatchLiteralsWithoutCaseAndReadNumbersAsC) {
    EXPECT_EQ(STANDARD_BOOLEAN_VALUE("true"), 1);
    EXPECT_EQ(STANDARD_SEVERITY_LEVEL_VALUE("Failure"), 3);
    EXPECT_EQ(STANDARD_FILE_OPEN_KIND_VALUE("write_mode"), 1);
    EXPECT_EQ(STANDARD_DOMAIN_TYPE_VALUE("TIME_DOMAIN"), 1);
    EXPECT_EQ(STANDARD_INTEGER_VALUE("-17"), -17);
    EXPECT_EQ(STANDARD_REAL_VALUE("2.5e3"), 2500.0);
    EXPECT_EQ(STANDARD_TIME_VALUE("10 ns"), 10.0) << "a bare count of femtoseconds";
    EXPECT_EQ(messagesOf([] { EXPECT_EQ(STANDARD_BOOLEAN_VALUE("maybe"), 0); }),
              "WARNING: STD.STANDARD.BOOLEAN: VALUE unable to convert maybe\n");
    EXPECT_EQ(messagesOf([] { EXPECT_EQ(STANDARD_FILE_OPEN_STATUS_VALUE("x"), 0); }),
              "WARNING: STD.STANDARD.FILE_OPEN_STATUS: VALUE cannot convert 'x'\n");
    EXPECT_EQ(messagesOf([] { EXPECT_EQ(STANDARD_CHARACTER_VALUE("AB"), 65); }),
              "ERROR: STD.STANDARD.CHARACTER: VALUE(AB) ignoring extra characters\n");
    EXPECT_EQ(STANDARD_CHARACTER_VALUE(""), 0);
    EXPECT_EQ(STANDARD_CHARACTER_VALUE("\xe9"), 233);
    EXPECT_EQ(KORVA_VHDL_GetStatus(), 0);
}

// The printed value of an object into a buffer of a size: the text and the count returned.
template <class C> std::pair<std::string, unsigned long> printed(const C &inObject, size_t inSize) {
    char buffer[64];
    memset(buffer, '#', sizeof buffer);
    unsigned long count = inObject.GetValue(buffer, inSize);
    buffer[sizeof buffer - 1] = '\0';
    return {count > 0 ? std::string(buffer, count) : std::string(buffer, 1), count};
}

TEST_F(ScalarClasses, PrintedValuesFitTheirBufferOrGiveAPlus) {
    using P = std::pair<std::string, unsigned long>;
    EXPECT_EQ(printed(STANDARD_BOOLEAN(0L), 6), P("FALSE", 5));
    EXPECT_EQ(printed(STANDARD_BOOLEAN(0L), 5), P("+", 1));
    EXPECT_EQ(printed(STANDARD_BOOLEAN(0L), 2), P("+", 1));
    EXPECT_EQ(printed(STANDARD_BOOLEAN(0L), 1), P("#", 0)) << "nothing written";
    EXPECT_EQ(printed(STANDARD_INTEGER(-2147483647L - 1), 13), P("-2147483648", 11));
    EXPECT_EQ(printed(STANDARD_INTEGER(5L), 12), P("+", 1));
    EXPECT_EQ(printed(STANDARD_REAL(0.25), 31), P("0.25", 4));
    EXPECT_EQ(printed(STANDARD_REAL(0.25), 30), P("+", 1));
    EXPECT_EQ(printed(STANDARD_TIME(1e6), 20), P("1000000", 7));
    EXPECT_EQ(printed(STANDARD_BIT(1L), 2), P("1", 1));
    EXPECT_EQ(printed(STANDARD_CHARACTER(65L), 2), P("A", 1));
    EXPECT_EQ(printed(STANDARD_DOMAIN_TYPE(1L), 40), P("TIME_DOMAIN", 11));
    EXPECT_EQ(STANDARD_BIT(1L).GetValue(nullptr, 10), 0u);
}

TEST_F(ScalarClasses, TheKernelSetsReadsAndPrintsSignalsThroughTheHooks) {
    STANDARD_CHARACTER c(0L);
    T_Z3AVValue value = {};
    value.mZ3AVType = Z3AV_INT;
    value._Z3AV_INT = 65;
    EXPECT_EQ(STANDARD_CHARACTER_Assign(&c, value), 1);
    EXPECT_EQ(STANDARD_CHARACTER_Assign(&c, value), 0) << "no event the second time";
    value.mZ3AVType = Z3AV_ENUM;
    value._Z3AV_INT = 66;
    EXPECT_EQ(STANDARD_CHARACTER_Assign(&c, value), 1) << "ENUM and INT alike";
    T_Z3AVValue read = {};
    ASSERT_EQ(STANDARD_CHARACTER_GetValue(&c, &read), 1);
    EXPECT_EQ(read.mZ3AVType, Z3AV_ENUM);
    EXPECT_EQ(read._Z3AV_INT, 66);
    char text[8];
    EXPECT_EQ(STANDARD_CHARACTER_GetStringValue(&c, text, sizeof text), 1);
    EXPECT_STREQ(text, "B");

    STANDARD_INTEGER n(0L);
    value.mZ3AVType = Z3AV_REAL;
    value._Z3AV_REAL = 2.5;
    EXPECT_EQ(STANDARD_INTEGER_Assign(&n, value), 1);
    EXPECT_EQ(n.GetValue(), 3);
    ASSERT_EQ(STANDARD_INTEGER_GetValue(&n, &read), 1);
    EXPECT_EQ(read.mZ3AVType, Z3AV_INT);

    STANDARD_TIME t;
    value._Z3AV_REAL = 5e6;
    EXPECT_EQ(STANDARD_TIME_Assign(&t, value), 1);
    ASSERT_EQ(STANDARD_TIME_GetValue(&t, &read), 1);
    EXPECT_EQ(read.mZ3AVType, Z3AV_REAL);
    EXPECT_EQ(read._Z3AV_REAL, 5e6);

    STANDARD_FILE_OPEN_STATUS status;
    ASSERT_EQ(STANDARD_FILE_OPEN_STATUS_GetValue(&status, &read), 1);
    EXPECT_EQ(read.mZ3AVType, Z3AV_INT);

    STANDARD_BOOLEAN flag;
    value.mZ3AVType = Z3AV_STR;
    EXPECT_EQ(messagesOf([&] { EXPECT_EQ(STANDARD_BOOLEAN_Assign(&flag, value), 0); }),
              "ERROR: STD.STANDARD.BOOLEAN: unable to assign a value of kind 7\n");
    EXPECT_EQ(STANDARD_BOOLEAN_Assign(nullptr, value), 0);
    EXPECT_EQ(STANDARD_BOOLEAN_GetValue(&flag, nullptr), 0);
    EXPECT_EQ(STANDARD_BOOLEAN_GetStringValue(nullptr, text, sizeof text), 0);
}

TEST_F(ScalarClasses, TimeUnitsAndNowCountFemtoseconds) {
    EXPECT_EQ(STANDARD_TIME_NS(10.0), 1e7);
    EXPECT_EQ(STANDARD_TIME_SEC(1.0), 1e15);
    EXPECT_EQ(STANDARD_TIME_HR(1.0), 3600e15);
    at(2e-9, 1);
    EXPECT_DOUBLE_EQ(STANDARD_NOW_DELAY_LENGTH(), 2e6);
    solving(1e-9);
    EXPECT_DOUBLE_EQ(STANDARD_NOW_DELAY_LENGTH(), 1e6);
    EXPECT_EQ(STANDARD_INTEGER_RANGE::LEFT(), INT32_MIN);
    EXPECT_EQ(STANDARD_POSITIVE_RANGE::LEFT(), 1);
    EXPECT_EQ(STANDARD_CHARACTER_RANGE::RIGHT(), 255);
    EXPECT_TRUE(STANDARD_SEVERITY_LEVEL_RANGE::ASCENDING());
}

} // namespace
