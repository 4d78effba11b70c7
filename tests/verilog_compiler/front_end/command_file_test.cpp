// The command-file scanner's words.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "verilog_compiler/front_end/arrays.h"
#include "verilog_compiler/front_end/command_file.h"

namespace {

std::vector<std::string> words(const std::string &inText) {
    std::vector<std::string> result;
    FILE *file = fmemopen(const_cast<char *>(inText.data()), inText.size(), "r");
    if (inText.empty())
        file = fopen("/dev/null", "r");
    V2K_PtrArray list(10);
    EXPECT_EQ(V2K_ReadCommandFile(file, &list), 0);
    fclose(file);
    for (size_t i = 0; i < list.count(); i++) {
        result.emplace_back(static_cast<const char *>(list.at(i)));
        V2K_Free(list.at(i));
    }
    return result;
}

TEST(V2KCommandFile, Words) {
    using Words = std::vector<std::string>;
    struct Case {
        const char *mText;
        Words mWords;
    };
    const Case cases[] = {
        {"-work mylib\n+incdir+inc\n", {"-work", "mylib", "+incdir+inc"}},
        {"", {}},
        {" \t\r\n\f", {}},
        {"a\r\nb\rc\fd", {"a", "b", "c", "d"}},
        // A line comment ends the word before it; its line feed separates.
        {"abc// note\ndef", {"abc", "def"}},
        {"abc//", {"abc"}},
        // Quotes hold blanks and comment marks and mix with plain parts.
        {"\"b c.v\"", {"b c.v"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"x/*y\" z", {"x/*y", "z"}},
        {"\"\" \"\"q", {"q"}},
        // An unclosed quote on its line is an ordinary character.
        {"\"open\nnext\"", {"\"open", "next\""}},
        // Outside quotes a comment starts even inside a word, which goes on after it.
        {"ab/*c*/d e", {"abd", "e"}},
        {"-work mylib /* c */\n\"b c.v\"\n", {"-work", "mylib", "b c.v"}},
        {"/*** stars * and / ***/x", {"x"}},
        {"a/* unclosed", {"a"}},
        {"\va\v", {"\va\v"}},
    };
    for (const Case &test : cases)
        EXPECT_EQ(words(test.mText), test.mWords) << "'" << test.mText << "'";
}

TEST(V2KCommandFile, EachFileStartsOutsideAComment) {
    EXPECT_EQ(words("-y lib /* left open"), (std::vector<std::string>{"-y", "lib"}));
    EXPECT_EQ(words("top.v"), std::vector<std::string>{"top.v"});
}

TEST(V2KCommandFile, WordsHaveNoLengthLimit) {
    std::string plain(100000, 'p');
    std::string quoted(50000, 'q');
    EXPECT_EQ(words(plain + " \"" + quoted + " \"\n"),
              (std::vector<std::string>{plain, quoted + " "}));
}

} // namespace
