// The READ and WRITE procedures of STD.TEXTIO on lines, called as generated code calls them, and
// a process's text file compared byte for byte with what ghdl -r writes for the same process.
#include <stdio.h>

#include <string>
#include <vector>

#include "files_fixture.h"

namespace {

using namespace STD;

using TextRead = RuntimeTest;
using TextWrite = RuntimeTest;
using TextProcess = FilesTest;

const long kRight = 0, kLeft = 1;

// Readers: each reads a value of its type with GOOD into a VALUE that starts as a known value,
// and gives that value as text.
std::string readBit(const TEXTIO_LINE &L, STANDARD_BOOLEAN &GOOD) {
    STANDARD_BIT value(1L);
    TEXTIO_READ_LINE_BIT_BOOLEAN(L, value, GOOD);
    return std::to_string(value.GetValue());
}
std::string readBits(const TEXTIO_LINE &L, STANDARD_BOOLEAN &GOOD) {
    STANDARD_BIT_VECTOR value(3L, 0L, false, "0110");
    TEXTIO_READ_LINE_BIT_VECTOR_BOOLEAN(L, value, GOOD);
    return image(value);
}
std::string readBitsDownTo(const TEXTIO_LINE &L, STANDARD_BOOLEAN &GOOD) {
    STANDARD_BIT_VECTOR value(7L, 4L, false, "0000");
    TEXTIO_READ_LINE_BIT_VECTOR_BOOLEAN(L, value, GOOD);
    return image(value) + " " + bounds(value);
}
std::string readBoolean(const TEXTIO_LINE &L, STANDARD_BOOLEAN &GOOD) {
    STANDARD_BOOLEAN value(1L);
    TEXTIO_READ_LINE_BOOLEAN_BOOLEAN(L, value, GOOD);
    return STANDARD_BOOLEAN_IMAGE(value.GetValue());
}
std::string readCharacter(const TEXTIO_LINE &L, STANDARD_BOOLEAN &GOOD) {
    STANDARD_CHARACTER value('#');
    TEXTIO_READ_LINE_CHARACTER_BOOLEAN(L, value, GOOD);
    return std::to_string(value.GetValue());
}
std::string readInteger(const TEXTIO_LINE &L, STANDARD_BOOLEAN &GOOD) {
    STANDARD_INTEGER value(7L);
    TEXTIO_READ_LINE_INTEGER_BOOLEAN(L, value, GOOD);
    return std::to_string(value.GetValue());
}
std::string readReal(const TEXTIO_LINE &L, STANDARD_BOOLEAN &GOOD) {
    STANDARD_REAL value(0.5);
    TEXTIO_READ_LINE_REAL_BOOLEAN(L, value, GOOD);
    char text[40];
    snprintf(text, sizeof text, "%.17g", value.GetValue());
    return text;
}
std::string readString(const TEXTIO_LINE &L, STANDARD_BOOLEAN &GOOD) {
    STANDARD_STRING value("---");
    TEXTIO_READ_LINE_STRING_BOOLEAN(L, value, GOOD);
    return image(value);
}
std::string readTime(const TEXTIO_LINE &L, STANDARD_BOOLEAN &GOOD) {
    STANDARD_TIME value(5.0);
    TEXTIO_READ_LINE_TIME_BOOLEAN(L, value, GOOD);
    char text[40];
    snprintf(text, sizeof text, "%.17g", value.GetValue());
    return text;
}
typedef std::string (*Reader)(const TEXTIO_LINE &, STANDARD_BOOLEAN &);

TEST_F(TextRead, ReadTakesTheValueFromTheFrontOfTheLine) {
    const struct {
        Reader mRead;
        std::string mLine;
        std::string mValue;
        bool mGood;
        std::string mRest;
    } cases[] = {
        {readInteger, "  42 rest", "42", true, " rest"},
        {readInteger, "-7", "-7", true, ""},
        {readInteger, "abc", "7", false, "abc"},
        {readInteger, "99999999999", "7", false, "99999999999"},
        {readInteger, "   ", "7", false, "   "},
        {readBoolean, "trueX", "TRUE", true, "X"},
        {readBoolean, "\tFalse,", "FALSE", true, ","},
        {readBoolean, "maybe", "TRUE", false, "maybe"},
        {readCharacter, " a", "32", true, "a"},
        {readCharacter, "\xe9", "233", true, ""},
        {readCharacter, "", "35", false, ""},
        {readBit, " 1x", "1", true, "x"},
        {readBit, "2", "1", false, "2"},
        {readBits, "1001 z", "1001", true, " z"},
        {readBits, "10x1", "1010", false, "10x1"},
        {readBits, "1 001", "1110", false, "1 001"},
        {readBitsDownTo, " 1010z", "1010 7 downto 4", true, "z"},
        {readReal, " 3.25e1 r", "32.5", true, " r"},
        {readReal, "-.5", "-0.5", true, ""},
        {readReal, "e5", "0.5", false, "e5"},
        {readString, "  xyzw", "xyz", true, "w"},
        {readString, "a b c", "a b", true, " c"},
        {readString, " ab", "ab-", false, " ab"},
        {readTime, "10 ns", "10000000", true, ""},
        {readTime, "2.5 Sec", "2500000000000000", true, ""},
        {readTime, "1.5nsx", "1500000", true, "x"},
        {readTime, "3 min;", "1.8e+17", true, ";"},
        {readTime, "5 ms", "5000000000000", true, ""},
        {readTime, "1 HR", "3.6e+18", true, ""},
        {readTime, "10", "5", false, "10"},
        {readTime, "10 xs", "5", false, "10 xs"},
    };
    for (const auto &c : cases) {
        TEXTIO_LINE line = lineOf(c.mLine);
        STANDARD_BOOLEAN good(!c.mGood ? 1L : 0L);
        std::string value;
        EXPECT_EQ(messagesOf([&] { value = c.mRead(line, good); }), "") << "GOOD tells";
        EXPECT_EQ(value, c.mValue) << c.mLine;
        EXPECT_EQ(static_cast<bool>(good), c.mGood) << c.mLine;
        EXPECT_EQ(lineText(line), c.mRest) << c.mLine;
        line.DEALLOCATE();
    }
}

TEST_F(TextRead, ANullLineGivesTheLeftValueOfTheType) {
    const TEXTIO_LINE none;
    const struct {
        Reader mRead;
        std::string mValue;
    } cases[] = {
        {readBit, "0"},
        {readBits, "0000"},
        {readBoolean, "FALSE"},
        {readCharacter, "0"},
        {readInteger, "-2147483648"},
        {readReal, "-1.7976931348623157e+308"},
        {readString, std::string(3, '\0')},
        {readTime, "-2147483648"},
    };
    for (const auto &c : cases) {
        STANDARD_BOOLEAN good(1L);
        EXPECT_EQ(c.mRead(none, good), c.mValue);
        EXPECT_FALSE(good);
        EXPECT_EQ(none, nullptr);
    }
}

TEST_F(TextRead, ReadWithoutGoodReportsWhatItCouldNotRead) {
    TEXTIO_LINE line = lineOf("abc");
    STANDARD_INTEGER integer(7L);
    EXPECT_EQ(messagesOf([&] { TEXTIO_READ_LINE_INTEGER(line, integer); }),
              "ERROR: STD.TEXTIO.READ: unable to read INTEGER value from line 'abc'\n");
    EXPECT_EQ(KORVA_VHDL_GetStatus(), 3);
    EXPECT_EQ(lineText(line), "abc");
    EXPECT_EQ(integer.GetValue(), 7);
    KORVA_VHDL_SetStatus(0);
    EXPECT_EQ(messagesOf([&] {
                  STANDARD_TIME time;
                  TEXTIO_READ_LINE_TIME(line, time);
              }),
              "ERROR: STD.TEXTIO.READ: unable to read TIME value from line 'abc'\n");
    const TEXTIO_LINE none;
    const STANDARD_BIT_VECTOR bits(7L, 4L, false);
    EXPECT_EQ(messagesOf([&] { TEXTIO_READ_LINE_BIT_VECTOR(none, bits); }),
              "ERROR: STD.TEXTIO.READ: unable to read BIT_VECTOR[7, 4] value from NULL line\n");
    EXPECT_EQ(messagesOf([&] { TEXTIO_READ_LINE_BIT_VECTOR(line, bits); }),
              "ERROR: STD.TEXTIO.READ: unable to read BIT_VECTOR[7, 4] value from line 'abc'\n");
    STANDARD_BOOLEAN boolean;
    EXPECT_EQ(messagesOf([&] { TEXTIO_READ_LINE_BOOLEAN(none, boolean); }),
              "ERROR: STD.TEXTIO.READ: unable to read BOOLEAN value from NULL line\n");
    KORVA_VHDL_SetStatus(0);
    STANDARD_CHARACTER character;
    EXPECT_EQ(messagesOf([&] { TEXTIO_READ_LINE_CHARACTER(line, character); }), "");
    EXPECT_EQ(character.GetValue(), 'a');
    EXPECT_EQ(lineText(line), "bc");
    EXPECT_EQ(KORVA_VHDL_GetStatus(), 0);
    line.DEALLOCATE();
}

// The text a WRITE appends, as its own line.
template <typename W> std::string written(W inWrite, const char *inStart = nullptr) {
    const TEXTIO_LINE line = inStart != nullptr ? lineOf(inStart) : TEXTIO_LINE();
    inWrite(line);
    const std::string text = lineText(line);
    line.DEALLOCATE();
    return text;
}

TEST_F(TextWrite, WriteAppendsTheValueJustifiedInItsField) {
    const STANDARD_BIT_VECTOR byte(7L, 0L, false, "10100101");
    const STANDARD_STRING empty;
    const struct {
        std::string mText;
        std::string mExpected;
    } cases[] = {
        {written([](auto &L) { TEXTIO_WRITE_LINE_INTEGER_SIDE_WIDTH(L, 42, kLeft, 5); }), "42   "},
        {written([](auto &L) { TEXTIO_WRITE_LINE_INTEGER_SIDE_WIDTH(L, 42, kRight, 5); }), "   42"},
        {written([](auto &L) { TEXTIO_WRITE_LINE_INTEGER_SIDE_WIDTH(L, 42, 7, 3); }), " 42"},
        {written([](auto &L) { TEXTIO_WRITE_LINE_INTEGER_SIDE_WIDTH(L, -7, kRight, 1); }), "-7"},
        {written([](auto &L) { TEXTIO_WRITE_LINE_INTEGER_SIDE_WIDTH(L, 42, kRight, -4); }), "42"},
        {written([](auto &L) { TEXTIO_WRITE_LINE_INTEGER_SIDE_WIDTH(L, 5, kRight, 0); }, "ab"),
         "ab5"},
        {written([](auto &L) { TEXTIO_WRITE_LINE_BIT_SIDE_WIDTH(L, 1, kRight, 3); }), "  1"},
        {written([](auto &L) { TEXTIO_WRITE_LINE_BIT_SIDE_WIDTH(L, 0, kLeft, 0); }), "0"},
        {written([](auto &L) { TEXTIO_WRITE_LINE_CHARACTER_SIDE_WIDTH(L, 'x', kLeft, 3); }), "x  "},
        {written([](auto &L) { TEXTIO_WRITE_LINE_BOOLEAN_SIDE_WIDTH(L, 0, kRight, 7); }),
         "  FALSE"},
        {written([&](auto &L) { TEXTIO_WRITE_LINE_BIT_VECTOR_SIDE_WIDTH(L, byte, kRight, 0); }),
         "10100101"},
        {written([](auto &L) {
             TEXTIO_WRITE_LINE_STRING_SIDE_WIDTH(L, STANDARD_STRING("ab"), kRight, 4);
         }),
         "  ab"},
        {written([&](auto &L) { TEXTIO_WRITE_LINE_STRING_SIDE_WIDTH(L, empty, kLeft, 2); }), "  "},
        {written([&](auto &L) { TEXTIO_WRITE_LINE_STRING_SIDE_WIDTH(L, empty, kLeft, 0); }), ""},
        {written([](auto &L) { TEXTIO_WRITE_LINE_REAL_SIDE_WIDTH_NATURAL(L, 1.5, kRight, 0, 2); }),
         "1.50"},
        {written([](auto &L) { TEXTIO_WRITE_LINE_REAL_SIDE_WIDTH_NATURAL(L, 1.5, kRight, 0, 0); }),
         "1.500000e+00"},
        {written(
             [](auto &L) { TEXTIO_WRITE_LINE_REAL_SIDE_WIDTH_NATURAL(L, 3.14159, kLeft, 10, 3); }),
         "3.142     "},
        {written([](auto &L) { TEXTIO_WRITE_LINE_TIME_SIDE_WIDTH_TIME(L, 1e6, kRight, 0, 1.0); }),
         "1000000 fs"},
        {written([](auto &L) { TEXTIO_WRITE_LINE_TIME_SIDE_WIDTH_TIME(L, 1500, kRight, 0, 1e6); }),
         "0.0015 ns"},
        {written(
             [](auto &L) { TEXTIO_WRITE_LINE_TIME_SIDE_WIDTH_TIME(L, 1500, kRight, 0, 1000.0); }),
         "1.5 ps"},
        {written([](auto &L) { TEXTIO_WRITE_LINE_TIME_SIDE_WIDTH_TIME(L, 0, kLeft, 6, 1e15); }),
         "0 sec "},
        {written(
             [](auto &L) { TEXTIO_WRITE_LINE_TIME_SIDE_WIDTH_TIME(L, -2.5e12, kRight, 0, 1e12); }),
         "-2.5 ms"},
        {written([](auto &L) {
             TEXTIO_WRITE_LINE_TIME_SIDE_WIDTH_TIME(L, 9e16, kRight, 0, STANDARD_TIME_MIN(1.0));
         }),
         "1.5 min"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.mText, c.mExpected);
}

// Texts of any length are written whole: a large REAL with many decimals, a long TIME.
TEST_F(TextWrite, LongNumbersAreWrittenWhole) {
    char expected[400];
    snprintf(expected, sizeof expected, "%.40f", 1e300);
    EXPECT_EQ(written([](auto &L) {
                  TEXTIO_WRITE_LINE_REAL_SIDE_WIDTH_NATURAL(L, 1e300, kRight, 0, 40);
              }),
              expected);
    EXPECT_GT(strlen(expected), 340u);
    snprintf(expected, sizeof expected, "%.0f fs", 1e40);
    EXPECT_EQ(
        written([](auto &L) { TEXTIO_WRITE_LINE_TIME_SIDE_WIDTH_TIME(L, 1e40, kRight, 0, 1.0); }),
        expected);
    EXPECT_GT(strlen(expected), 39u);
}

TEST_F(TextWrite, ATimeUnitThatIsNoUnitLeavesTheLineAlone) {
    std::string text;
    EXPECT_EQ(
        messagesOf([&] {
            text = written(
                [](auto &L) { TEXTIO_WRITE_LINE_TIME_SIDE_WIDTH_TIME(L, 1e6, kRight, 0, 2.0); },
                "kept");
        }),
        "ERROR: STD.TEXTIO.WRITE: specified unit '2' doesn't match with predefined TIME units\n");
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(KORVA_VHDL_GetStatus(), 3);
}

TEST_F(TextWrite, WritingAfterReadingReusesTheSharedBuffer) {
    const TEXTIO_LINE line;
    for (int i = 0; i < 300; i++)
        TEXTIO_WRITE_LINE_INTEGER_SIDE_WIDTH(line, i % 10, kRight, 0);
    ASSERT_EQ(line->LENGTH(), 300);
    STANDARD_STRING head("-----");
    TEXTIO_READ_LINE_STRING(line, head);
    EXPECT_EQ(image(head), "01234");
    TEXTIO_WRITE_LINE_CHARACTER_SIDE_WIDTH(line, '!', kRight, 0);
    EXPECT_EQ(lineText(line).substr(290), "56789!");
    EXPECT_EQ(line->LENGTH(), 296);
    line.DEALLOCATE();
}

// The process of the text milestone: what it writes, through a TEXT file opened for writing,
// and the bytes ghdl -r writes for the same VHDL process.
void writeMilestone(const TEXTIO_TEXT &f) {
    const TEXTIO_LINE l;
    TEXTIO_WRITE_LINE_INTEGER_SIDE_WIDTH(l, 42, kRight, 0);
    f.WRITE(l);
    TEXTIO_WRITE_LINE_INTEGER_SIDE_WIDTH(l, 42, kLeft, 5);
    TEXTIO_WRITE_LINE_CHARACTER_SIDE_WIDTH(l, '|', kRight, 0);
    f.WRITE(l);
    TEXTIO_WRITE_LINE_INTEGER_SIDE_WIDTH(l, 42, kRight, 5);
    f.WRITE(l);
    TEXTIO_WRITE_LINE_INTEGER_SIDE_WIDTH(l, -7, kRight, 0);
    f.WRITE(l);
    TEXTIO_WRITE_LINE_REAL_SIDE_WIDTH_NATURAL(l, 1.5, kRight, 0, 2);
    f.WRITE(l);
    TEXTIO_WRITE_LINE_REAL_SIDE_WIDTH_NATURAL(l, 3.14159, kLeft, 10, 3);
    TEXTIO_WRITE_LINE_CHARACTER_SIDE_WIDTH(l, '|', kRight, 0);
    f.WRITE(l);
    const double fs = STANDARD_TIME_FS(1.0), ps = STANDARD_TIME_PS(1.0), ns = STANDARD_TIME_NS(1.0),
                 us = STANDARD_TIME_US(1.0);
    const double times[][2] = {{STANDARD_TIME_FS(1500), ns}, {STANDARD_TIME_FS(1500), ps},
                               {STANDARD_TIME_FS(1500), fs}, {STANDARD_TIME_NS(10), ns},
                               {STANDARD_TIME_NS(1), fs},    {STANDARD_TIME_NS(2500), us}};
    for (const auto &time : times) {
        TEXTIO_WRITE_LINE_TIME_SIDE_WIDTH_TIME(l, time[0], kRight, 0, time[1]);
        f.WRITE(l);
    }
    TEXTIO_WRITE_LINE_BIT_VECTOR_SIDE_WIDTH(l, STANDARD_BIT_VECTOR("10100101"), kRight, 0);
    f.WRITE(l);
    TEXTIO_WRITE_LINE_BIT_SIDE_WIDTH(l, 1, kRight, 0);
    f.WRITE(l);
    TEXTIO_WRITE_LINE_BOOLEAN_SIDE_WIDTH(l, 1, kRight, 0);
    f.WRITE(l);
    TEXTIO_WRITE_LINE_BOOLEAN_SIDE_WIDTH(l, 0, kRight, 7);
    f.WRITE(l);
    TEXTIO_WRITE_LINE_CHARACTER_SIDE_WIDTH(l, 'x', kRight, 0);
    f.WRITE(l);
    TEXTIO_WRITE_LINE_STRING_SIDE_WIDTH(l, STANDARD_STRING("hello world"), kRight, 0);
    f.WRITE(l);
    f.WRITE(l);
    TEXTIO_WRITE_LINE_INTEGER_SIDE_WIDTH(l, 1, kLeft, 3);
    TEXTIO_WRITE_LINE_INTEGER_SIDE_WIDTH(l, 22, kRight, 4);
    TEXTIO_WRITE_LINE_STRING_SIDE_WIDTH(l, STANDARD_STRING("ab"), kRight, 4);
    TEXTIO_WRITE_LINE_BIT_VECTOR_SIDE_WIDTH(l, STANDARD_BIT_VECTOR("01"), kLeft, 3);
    TEXTIO_WRITE_LINE_CHARACTER_SIDE_WIDTH(l, 'c', kRight, 2);
    f.WRITE(l);
    TEXTIO_WRITE_LINE_REAL_SIDE_WIDTH_NATURAL(l, 0.0, kRight, 0, 2);
    TEXTIO_WRITE_LINE_CHARACTER_SIDE_WIDTH(l, ' ', kRight, 0);
    TEXTIO_WRITE_LINE_REAL_SIDE_WIDTH_NATURAL(l, -2.25, kRight, 8, 1);
    f.WRITE(l);
    TEXTIO_WRITE_LINE_TIME_SIDE_WIDTH_TIME(l, STANDARD_TIME_SEC(1), kRight, 0,
                                           STANDARD_TIME_MS(1.0));
    TEXTIO_WRITE_LINE_CHARACTER_SIDE_WIDTH(l, ' ', kRight, 0);
    TEXTIO_WRITE_LINE_TIME_SIDE_WIDTH_TIME(l, STANDARD_TIME_SEC(90), kRight, 0,
                                           STANDARD_TIME_MIN(1.0));
    TEXTIO_WRITE_LINE_CHARACTER_SIDE_WIDTH(l, ' ', kRight, 0);
    TEXTIO_WRITE_LINE_TIME_SIDE_WIDTH_TIME(l, STANDARD_TIME_HR(1), kRight, 0,
                                           STANDARD_TIME_HR(1.0));
    f.WRITE(l);
}

// What ghdl -r (GHDL 2.0) writes for this VHDL process into "out.txt":
//   file f : text open write_mode is "out.txt";  variable l : line;
//   write(l, 42); writeline(f, l);
//   write(l, 42, left, 5); write(l, character'('|')); writeline(f, l);
//   write(l, 42, right, 5); writeline(f, l);  write(l, -7); writeline(f, l);
//   write(l, 1.5, right, 0, 2); writeline(f, l);
//   write(l, 3.14159, left, 10, 3); write(l, character'('|')); writeline(f, l);
//   1500 fs in ns, ps and fs, 10 ns, 1 ns in fs, 2500 ns in us, each on a line;
//   write(l, bit_vector'("10100101")); write(l, bit'('1')); write(l, true);
//   write(l, false, right, 7); write(l, character'('x')); write(l, string'("hello world")),
//   each on a line, then writeline(f, l) of the empty line;
//   write(l, 1, left, 3); write(l, 22, right, 4); write(l, string'("ab"), right, 4);
//   write(l, bit_vector'("01"), left, 3); write(l, 'c', right, 2); writeline(f, l);
//   write(l, 0.0, right, 0, 2); write(l, ' '); write(l, -2.25, right, 8, 1); writeline(f, l);
//   write(l, 1 sec, right, 0, ms); write(l, ' '); write(l, 90 sec, right, 0, min);
//   write(l, ' '); write(l, 1 hr, right, 0, hr); writeline(f, l);
const char kGhdlMilestone[] = "42\n"
                              "42   |\n"
                              "   42\n"
                              "-7\n"
                              "1.50\n"
                              "3.142     |\n"
                              "0.0015 ns\n"
                              "1.5 ps\n"
                              "1500 fs\n"
                              "10 ns\n"
                              "1000000 fs\n"
                              "2.5 us\n"
                              "10100101\n"
                              "1\n"
                              "TRUE\n"
                              "  FALSE\n"
                              "x\n"
                              "hello world\n"
                              "\n"
                              "1    22  ab01  c\n"
                              "0.00     -2.2\n"
                              "1000 ms 1.5 min 1 hr\n";

TEST_F(TextProcess, ATextFileIsWrittenAsGhdlWritesIt) {
    const std::string name = path("out.txt");
    std::string messages = messagesOf([&] {
        TEXTIO_TEXT f(STANDARD_STRING(name.c_str()), kWrite);
        writeMilestone(f);
    });
    EXPECT_EQ(messages, "");
    EXPECT_EQ(bytesOf(name), kGhdlMilestone);
}

TEST_F(TextProcess, ATextFileIsReadBackValueByValue) {
    const std::string name = withBytes("out.txt", kGhdlMilestone);
    TEXTIO_TEXT f(STANDARD_STRING(name.c_str()), kRead);
    const TEXTIO_LINE l;
    STANDARD_INTEGER integer;
    STANDARD_TIME time;
    STANDARD_BOOLEAN boolean, good;
    const STANDARD_BIT_VECTOR byte(7L, 0L, false);
    auto skipLines = [&](int inCount) {
        for (int i = 0; i < inCount; i++)
            ASSERT_TRUE(f.READ(l));
    };
    ASSERT_TRUE(f.READ(l));
    TEXTIO_READ_LINE_INTEGER(l, integer);
    EXPECT_EQ(integer.GetValue(), 42);
    skipLines(3);
    TEXTIO_READ_LINE_INTEGER(l, integer);
    EXPECT_EQ(integer.GetValue(), -7);
    skipLines(4);
    TEXTIO_READ_LINE_TIME(l, time);
    EXPECT_EQ(time.GetValue(), 1500.0);
    skipLines(2);
    TEXTIO_READ_LINE_TIME(l, time);
    EXPECT_EQ(time.GetValue(), 1e7) << "10 ns";
    skipLines(3);
    TEXTIO_READ_LINE_BIT_VECTOR(l, byte);
    EXPECT_EQ(image(byte), "10100101");
    skipLines(2);
    TEXTIO_READ_LINE_BOOLEAN(l, boolean);
    EXPECT_TRUE(boolean);
    skipLines(1);
    TEXTIO_READ_LINE_BOOLEAN(l, boolean);
    EXPECT_FALSE(boolean);
    skipLines(2);
    TEXTIO_READ_LINE_INTEGER_BOOLEAN(l, integer, good);
    EXPECT_FALSE(good) << "hello world";
    EXPECT_EQ(lineText(l), "hello world");
    EXPECT_EQ(KORVA_VHDL_GetStatus(), 0);
    skipLines(4);
    EXPECT_TRUE(f.ENDFILE());
    ASSERT_TRUE(f.READ(l));
    EXPECT_EQ(l, nullptr);
}

} // namespace
