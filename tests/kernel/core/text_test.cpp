/*
 * Checks string helpers, the splitting of netlist lines into words and the escaping of text for C
 * literals. The splitter tests share one word array through their fixture, which passes it from
 * call to call as the splitter allocates, grows and clears it. The same helper drives plain
 * splitting and bus expansion. Failures are judged by the return value and by the message captured
 * from stderr.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/core/text.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

TEST(StringUtilities, SpacesAroundSeparatorsOutsideTicks) {
    // In the second case the asterisk is a separator too, but it stands between ticks and stays as
    // it is.
    const struct {
        const char *mSource;
        const char *mSeparators;
        const char *mResult;
    } cases[] = {
        {"a=b,c", "=,", "a = b , c"},
        {"W='2*L',X=1", "=,*", "W = '2*L' , X = 1"},
        // The opening tick is quoted text; the closing one is an ordinary character again.
        {"x'a=b'y", "='", "x'a=b ' y"},
        {"", "=", ""},
    };
    for (const auto &c : cases) {
        // The result is longer than the source, by up to two spaces for each separator, so the
        // destination needs room for that.
        char destination[64];
        KORVA_str_add_space_around(destination, c.mSource, c.mSeparators);
        EXPECT_STREQ(destination, c.mResult) << c.mSource;
    }
}

TEST(StringUtilities, ReplaceAndCompact) {
    // An array rather than a pointer to a literal, because the text is changed in place.
    char text[] = "a,b;c,";
    KORVA_str_replace_with_space(text, ",;");
    EXPECT_STREQ(text, "a b c ");

    // Outside quotes separators become spaces. Inside them white space is removed and separators
    // stay, so "{p = 1,\tq = 2}" becomes "{p=1,q=2}". With null quotes braces mean nothing, and
    // "{c d}" keeps its space.
    const struct {
        const char *mText;
        const char *mSeparators;
        const char *mQuotes;
        const char *mResult;
    } cases[] = {
        {"X1 a b {p = 1,\tq = 2} c,d", ",", "{}", "X1 a b {p=1,q=2} c d"},
        {"a,b 'c d'", ",", "'", "a b 'cd'"},
        {"a,b c", nullptr, nullptr, "a,b c"},
        {"a,b {c d}", ",", nullptr, "a b {c d}"},
    };
    for (const auto &c : cases) {
        std::string copy = c.mText;
        KORVA_str_replace_with_space_outside_remove_space_inside(copy.data(), c.mSeparators,
                                                                 c.mQuotes);
        // The edit can shorten the text without the string object knowing, so the result is
        // compared up to its null and not by size().
        EXPECT_STREQ(copy.c_str(), c.mResult) << c.mText;
    }

    char mixed[] = "Node_1.x";
    // Both calls change the buffer and return it, so the second one starts from the upper-cased
    // text.
    EXPECT_STREQ(KORVA_str_to_upper(mixed), "NODE_1.X");
    EXPECT_STREQ(KORVA_str_to_lower(mixed), "node_1.x");
}

class Splitter : public testing::Test {
protected:
    // The splitter allocates the array and the caller owns it, hence the plain free, which also
    // accepts the null of a test that never split.
    ~Splitter() override { free(mWords); }

    // Words are copied out because the next call reuses the array. The count starts at -1, so a
    // call that never set it would yield no words.
    std::vector<std::string> split(const std::string &inLine, bool inBuses = false,
                                   int16_t inKeepCase = 0) {
        int32_t count = -1;
        int16_t done =
            inBuses ? netlist_SplitLineExpandBuses(inLine.c_str(), inKeepCase, &mWords, &mCapacity,
                                                   &count)
                    : netlist_SplitLine(inLine.c_str(), inKeepCase, &mWords, &mCapacity, &count);
        mDone = done;
        std::vector<std::string> words;
        for (int32_t i = 0; i < count; i++)
            words.emplace_back(mWords[i]);
        return words;
    }

    // Null and zero ask the first call to allocate. From then on the pointer and the capacity
    // belong together and have to be passed on as a pair.
    T_NetlistWord *mWords = nullptr;
    int32_t mCapacity = 0;
    int16_t mDone = -1;
};

using Words = std::vector<std::string>;

TEST_F(Splitter, WordsAtWhiteSpaceUpperCased) {
    EXPECT_EQ(split("  R1   a\tB  1k  \r\n"), (Words{"R1", "A", "B", "1K"}));
    EXPECT_EQ(mDone, 1);
    EXPECT_EQ(mCapacity, 64);
    EXPECT_EQ(split("  r1 a ", false, 1), (Words{"r1", "a"}));
    EXPECT_EQ(split(""), Words{});
    EXPECT_EQ(split(" \t\r\n"), Words{});
    EXPECT_EQ(mDone, 1);
}

TEST_F(Splitter, LineMarkersGiveNoWords) {
    EXPECT_EQ(split("`LINE 12 \"amp.v\" 0"), Words{});
    EXPECT_EQ(mDone, 1);
    // Only the complete word is a marker: one letter more and the line is split as usual.
    EXPECT_EQ(split("`lines"), Words{"`LINES"});
}

TEST_F(Splitter, WordLengthLimit) {
    // 255 characters and the terminating null fill a word of 256.
    std::string longest(255, 'w');
    EXPECT_EQ(split("a " + longest + " b"), (Words{"A", std::string(255, 'W'), "B"}));

    std::string line = "a " + std::string(256, 'w');
    CaptureStderr();
    // One word too long fails the whole line, so the "a" before it is not returned either.
    EXPECT_EQ(split(line), Words{});
    std::string messages = GetCapturedStderr();
    EXPECT_EQ(mDone, 0);
    EXPECT_EQ(messages, "ERROR: word \"" + std::string(254, 'W') +
                            "\" too long (exceeds 256 character internal parser limit)\n");
}

TEST_F(Splitter, ArrayGrowsBySixtyFourEmptySlots) {
    std::string line;
    for (int i = 0; i < 70; i++)
        line += "w" + std::to_string(i) + " ";
    Words words = split(line);
    ASSERT_EQ(words.size(), 70u);
    EXPECT_EQ(words[69], "W69");
    // 70 words do not fit in 64 slots, so a second block of 64 is added.
    EXPECT_EQ(mCapacity, 128);
    for (int32_t i = 70; i < mCapacity; i++)
        EXPECT_EQ(mWords[i][0], '\0');
    // A shorter line reuses the array and leaves no stale words.
    EXPECT_EQ(split("x y"), (Words{"X", "Y"}));
    // This slot held "W2" from the longer line.
    EXPECT_EQ(mWords[2][0], '\0');
}

TEST_F(Splitter, BusExpansion) {
    // Expansion runs from the first bound to the second, up or down. Only a bracket with a colon
    // expands, so M[0] stays part of the name. Text after the closing bracket is dropped, as with
    // the x in the last case.
    const struct {
        const char *mLine;
        Words mWords;
    } cases[] = {
        {"X1 D[1:3] Q", {"X1", "D[1]", "D[2]", "D[3]", "Q"}},
        {"x1 d[3:0]", {"X1", "D[3]", "D[2]", "D[1]", "D[0]"}},
        {"A[2:2]", {"A[2]"}},
        {"D[2] E", {"D[2]", "E"}},
        {"M[0][1:2]", {"M[0][1]", "M[0][2]"}},
        {"Q[-1:1]x", {"Q[-1]", "Q[0]", "Q[1]"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(split(c.mLine, true), c.mWords) << c.mLine;
        EXPECT_EQ(mDone, 1);
    }
    // Plain splitting leaves buses alone.
    EXPECT_EQ(split("D[1:3]"), Words{"D[1:3]"});

    Words wide = split("B[0:99] Z", true);
    ASSERT_EQ(wide.size(), 101u);
    EXPECT_EQ(wide[99], "B[99]");
    EXPECT_EQ(wide[100], "Z");
    EXPECT_EQ(mCapacity, 128);
}

TEST_F(Splitter, BadBusFails) {
    CaptureStderr();
    split("X1 d[a:b] Q", true);
    // The message shows the word upper-cased but repeats the line as it was typed.
    EXPECT_EQ(GetCapturedStderr(), "ERROR: incorrect node name 'D[A:B]'\nX1 d[a:b] Q\n");
    EXPECT_EQ(mDone, 0);
    // A bus that would take the memory, alone or with the words before it.
    for (const char *line :
         {"X1 d[0:2000000000]", "X1 Q d[-2147483648:2147483647]", "X1 A B d[16382:0]"}) {
        // The second range spans 4294967296 values, more than 32 bits can count. In the third,
        // 16383 bus words and the three before them make 16386, over the limit of 16384.
        CaptureStderr();
        split(line, true);
        EXPECT_NE(GetCapturedStderr().find("too wide (a line expands to at most 16384 words)"),
                  std::string::npos)
            << line;
        EXPECT_EQ(mDone, 0) << line;
    }
    // Exactly at the limit: two words and 16382 bus members.
    EXPECT_EQ(split("X1 A d[16381:0]", true).size(), 16384u);
}

// A file name inside the quotes of generated C: whatever the name holds, the literal ends where
// it should.
TEST(CLiteral, EscapesWhatWouldEndOrBendTheLiteral) {
    // Control characters become octal escapes of three digits, the most C reads, so a digit
    // following in the name cannot join them. The byte 0xe9 passes through unchanged.
    struct Case {
        const char *mText;
        const char *mLiteral;
    } cases[] = {
        {"/home/u/amp.ca", "/home/u/amp.ca"},
        {"/tmp/we\"ird/a.ca", "/tmp/we\\\"ird/a.ca"},
        {"c:\\mods\\a.ca", "c:\\\\mods\\\\a.ca"},
        {"a\nb\tc\x7f", "a\\012b\\011c\\177"},
        {"caf\xe9", "caf\xe9"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text_CLiteral(c.mText), c.mLiteral) << c.mText;
}

} // namespace
