/*
 * Runs a table of command lines through platform_SplitCommandLine and compares the words it
 * returns with those the Windows rules give, with no shell involved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"

namespace {

using Words = std::vector<std::string>;

TEST(SplitCommandLine, WindowsRules) {
    // Backslashes count only before a double quote: an even run halves and the quote delimits,
    // while an odd run halves and leaves a literal quote, so three give one backslash and a quote.
    const struct {
        const char *mLine;
        Words mWords;
    } cases[] = {
        {"cc -c  file.c", {"cc", "-c", "file.c"}},
        {"\t prog\targ \t", {"prog", "arg"}},
        {"prog \"a b\" c", {"prog", "a b", "c"}},
        {"prog \"\" x", {"prog", "", "x"}},
        {"prog a\"b c\"d", {"prog", "ab cd"}},
        {R"(prog \"quoted\")", {"prog", "\"quoted\""}},
        {R"(prog "say \"hi\"")", {"prog", "say \"hi\""}},
        {R"(prog a\\"b c")", {"prog", "a\\b c"}},
        {R"(prog a\\\"b)", {"prog", "a\\\"b"}},
        {R"(prog c:\dir\file \\server\share)", {"prog", "c:\\dir\\file", "\\\\server\\share"}},
        {R"(prog "a""b" c)", {"prog", "a\"b", "c"}},
        {"prog 'single quotes' $HOME ;|&", {"prog", "'single", "quotes'", "$HOME", ";|&"}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform_SplitCommandLine(c.mLine), c.mWords) << c.mLine;
}

} // namespace
