/*
 * Checks the two line-level steps of the translator: rewriting a behaviour line into C text and
 * recognising a section keyword. Lines to rewrite go through a temporary file, because the writer
 * takes a FILE, and the text read back is compared whole, indentation and newline included.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kernel/compiled/vord.h"

namespace {

// The writer leaves the file position at the end of its text, so ftell gives the size to allocate.
// It must be read before rewind sets the position back to 0.
std::string rewritten(const char *inLine) {
    FILE *file = tmpfile();
    vord_WriteBehaviorLine(file, inLine);
    std::string text(static_cast<size_t>(ftell(file)), '\0');
    rewind(file);
    size_t read = fread(text.data(), 1, text.size(), file);
    fclose(file);
    text.resize(read);
    return text;
}

TEST(VordTranslator, BehaviorLinesBecomeDefinesAndDerivatives) {
    struct Case {
        const char *mLine;
        const char *mWritten;
    };
    // Only known forms change: in the fourth case neither "~b" nor "X'" is one, so the line passes
    // as it is. In the last, everything from the backquote on is dropped, but the space before it
    // stays.
    const Case cases[] = {
        {"y = V'(in);", "  y = V_dot(in);\n"},
        {"out~val = R1~old + G1~noiserms;", "  out__val = R1__old + G1__noiserms;\n"},
        {"x = S'(X) + B'(R1) + Q'(Q) + C1~current;",
         "  x = S_dot(X) + B_dot(R1) + Q_dot(Q) + C1__current;\n"},
        {"a~b = X'(y);", "  a~b = X'(y);\n"},
        {"z = 1; `line 12 \"file\"", "  z = 1; \n"}};
    for (const Case &c : cases)
        EXPECT_EQ(rewritten(c.mLine), c.mWritten) << c.mLine;
}

TEST(VordTranslator, SectionKeywordsStandAloneOnTheirLine) {
    struct Case {
        const char *mLine;
        int16_t mKeyword;
    };
    // Case and surrounding blanks don't matter, but the bracketed word must be spelled exactly and
    // have nothing else on its line.
    const Case cases[] = {{"[BEHAVIOR]", 1},
                          {"  [postconv]  ", 1},
                          {"[BEHAVIOR] x", 0},
                          {"[BEHAVIOUR]", 0},
                          {"R1 A B <BEHAVIORAL>", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(vord_IsSectionKeyword(c.mLine), c.mKeyword) << c.mLine;
}

} // namespace
