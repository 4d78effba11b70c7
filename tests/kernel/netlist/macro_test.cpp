/*
 * Defines macros from short bodies, expands calls to them, and compares the resulting text and
 * messages. A call goes through two steps: macro_PrepareCall rebuilds it as words separated by
 * blanks and works out its STRBIN digits, then macro_Expand writes the body with the arguments put
 * in. Definitions stay in a common table, so a test has to define a macro, or catalogue a library
 * that holds it, before it expands the call. The last tests run whole pattern files, where
 * definitions and calls are mixed with other lines and the file is replaced only on success.
 */
#include "kernel/netlist/macro.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kernel/common/circuit_files.h"
#include "kernel/common/no_line_memory.h"

namespace {

class Macros : public CircuitFilesTest {
protected:
    // Defines a macro from its DEFINE_MACRO line and the lines after it; the output of both
    // channels.
    std::string define(const std::string &inLine, const std::string &inBody,
                       int16_t inDefined = 1) {
        // The file holds only what follows the DEFINE_MACRO line, because macro_Define gets that
        // line as text and reads on from the stream.
        std::string path = file("body.txt", inBody);
        FILE *body = fopen(path.c_str(), "rb");
        // The value -1 is neither success nor refusal, so the check below also fails if the result
        // was never set.
        int16_t defined = -1;
        auto [out, err] =
            captured([&] { defined = macro_Define(inLine.c_str(), body, 0, nullptr); });
        fclose(body);
        EXPECT_EQ(defined, inDefined) << inLine << "\n" << out << err;
        return out + err;
    }

    // Prepares and expands a call: the expansion, and the messages in outMessages.
    std::string expand(const char *inCall, int16_t inExpanded, std::string *outMessages = nullptr) {
        // PrepareCall allocates or enlarges this buffer as it needs and leaves it to the caller,
        // who frees it here. If nothing was allocated, freeing null does nothing.
        char *call = nullptr;
        int32_t capacity = 0;
        FILE *output = tmpfile();
        int16_t expanded = -1;
        auto [out, err] = captured([&] {
            // A call refused in the first step is not expanded, so the messages then come from the
            // preparation alone.
            expanded = macro_PrepareCall(inCall, &call, &capacity) && macro_Expand(call, output);
        });
        EXPECT_EQ(expanded, inExpanded) << inCall << "\n" << out << err;
        if (outMessages != nullptr)
            *outMessages = out + err;
        std::string text;
        // A stream that was just written has to be repositioned before it may be read.
        rewind(output);
        // The variable must be an int: as a char, EOF could not be told from a valid byte.
        for (int c; (c = fgetc(output)) != EOF;)
            text += static_cast<char>(c);
        fclose(output);
        free(call);
        return text;
    }

    // The prepared form of a call, or the messages when it is refused.
    static std::string prepare(const char *inLine) {
        char *call = nullptr;
        int32_t capacity = 0;
        int16_t prepared = 0;
        auto [out, err] = captured([&] { prepared = macro_PrepareCall(inLine, &call, &capacity); });
        // The buffer is read only on success, since it may still be null after a refusal. Only
        // standard error is returned, so the tests also fix the channel of these messages.
        std::string result = prepared ? std::string(call) : err;
        free(call);
        return result;
    }
};

TEST_F(Macros, BinaryDigitsOfAValue) {
    struct Case {
        int32_t mValue;
        int32_t mBits;
        const char *mDigits;
    };
    // The low digits are kept, so 6 (110) in 2 bits gives 10. A count of zero or less gives an
    // empty text. For -2 the 34 digits exceed the 32 bits of the value, and the additional places
    // repeat the sign.
    const Case cases[] = {{5, 4, "0101"},
                          {15, 8, "00001111"},
                          {5, 0, ""},
                          {5, -3, ""},
                          {-1, 4, "1111"},
                          {6, 2, "10"},
                          {-2, 34, "1111111111111111111111111111111110"}};
    for (const Case &c : cases) {
        // The old content shows that the text is replaced and not appended to, also when no digits
        // result.
        std::string digits = "junk";
        macro_FormatBinary(c.mValue, c.mBits, digits);
        EXPECT_EQ(digits, c.mDigits) << c.mValue << " " << c.mBits;
    }
}

TEST_F(Macros, CallsAreRebuiltWordByWordWithTheirStrbinDigits) {
    struct Case {
        const char *mLine;
        const char *mPrepared;
    };
    // Commas and semicolons only separate, and a blank follows each word, also the last. $F and
    // 0x10 are hexadecimal (15 and 16), and 010 is octal, so 8 becomes 1000. Zero bits leave an
    // empty word between two blanks. The range B[1:0] turns into two arguments, which matters for
    // the count checked in the expansion.
    const Case cases[] = {
        {"EXPAND_MACRO M(a,b;c)", "EXPAND_MACRO M ( A B C ) "},
        {"EXPAND_MACRO M(STRBIN(5,4))", "EXPAND_MACRO M ( 0101 ) "},
        {"EXPAND_MACRO M(STRBIN($F,8), x)", "EXPAND_MACRO M ( 00001111 X ) "},
        {"EXPAND_MACRO M(STRBIN(0x10,6))", "EXPAND_MACRO M ( 010000 ) "},
        {"EXPAND_MACRO M(STRBIN(010,4))", "EXPAND_MACRO M ( 1000 ) "},
        {"EXPAND_MACRO M(STRBIN(5,0))", "EXPAND_MACRO M (  ) "},
        {"EXPAND_MACRO M(B[1:0])", "EXPAND_MACRO M ( B[1] B[0] ) "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(prepare(c.mLine), c.mPrepared) << c.mLine;
}

TEST_F(Macros, WrongStrbinCallsAreShownWithTheLine) {
    struct Case {
        const char *mLine;
        const char *mText;
    };
    // In the first case only two words follow STRBIN, fewer than the four that parentheses and two
    // arguments take, so the message is general. The second has four, and the missing parenthesis
    // can be named. In the third, a 3 stands where the closing one belongs.
    const Case cases[] = {
        {"EXPAND_MACRO M STRBIN 5 4", "strbin() function call is wrong..."},
        {"EXPAND_MACRO M STRBIN 5 4 ) X", "Opening '(' expected in strbin() function call..."},
        {"EXPAND_MACRO M(STRBIN(5,4,3))", "Closing ')' expected in strbin() function call..."},
        {"EXPAND_MACRO M(STRBIN(5,X))",
         "Number of bits is wrong (second argument of strbin() call)..."},
        // More digits than a line may hold.
        {"EXPAND_MACRO M(STRBIN(5,2000000000))",
         "Number of bits is wrong (second argument of strbin() call)..."},
        {"EXPAND_MACRO M(STRBIN(Q,4))", "Unable to process the value passed to strbin()..."},
    };
    // The line is shown as it was given and not in its rebuilt form, so the user finds it again in
    // the file.
    for (const Case &c : cases)
        EXPECT_EQ(prepare(c.mLine), std::string("ERROR: ") + c.mText + "\n" + c.mLine + "\n");
}

TEST_F(Macros, FormalsAreReplacedWhereTheyStandAsWholeWords) {
    // NODE inside V_NODE and VAL inside VALX stay, because only whole words are replaced. The
    // signs = , and ; separate words and come out with blanks around them, so A=NODE,NODE becomes
    // A = IN , IN. The comment line is not part of the expansion.
    define("DEFINE_MACRO STIM(NODE, VAL)", "V_NODE NODE 0 VAL\n"
                                           "* a comment line\n"
                                           "X1 A=NODE,NODE;VALX\n"
                                           "END_MACRO\n");
    EXPECT_EQ(expand("EXPAND_MACRO STIM(IN, 5)", 1), "V_NODE IN 0 5 \n"
                                                     "X1 A = IN , IN ; VALX \n");
}

TEST_F(Macros, ACallMustGiveAnArgumentForEachFormal) {
    define("DEFINE_MACRO STIM(A, B)", "R1 A B 1\nEND_MACRO\n");
    define("DEFINE_MACRO PLAIN", "R2 X Y 1\nEND_MACRO\n");
    std::string messages;
    expand("EXPAND_MACRO STIM(1, 2, 3)", 0, &messages);
    EXPECT_EQ(messages, "ERROR: Macro call does not match definition...\n"
                        "EXPAND_MACRO STIM ( 1 2 3 )  (3 passed, 2 defined)\n");
    // The number fits the words of the call less four, for the keyword, the name and the two
    // parentheses: 7 - 4 = 3 above, and 2 - 4 = -2 here, where the parentheses are absent. A macro
    // without formals accepts both forms, as the next two calls show.
    expand("EXPAND_MACRO STIM", 0, &messages);
    EXPECT_NE(messages.find("(-2 passed, 2 defined)"), std::string::npos) << messages;
    EXPECT_EQ(expand("EXPAND_MACRO PLAIN", 1), "R2 X Y 1 \n");
    EXPECT_EQ(expand("EXPAND_MACRO PLAIN()", 1), "R2 X Y 1 \n");
}

TEST_F(Macros, DefinitionsThatCannotBeTakenAreRefused) {
    EXPECT_NE(define("DEFINE_MACRO OPEN(A)", "R1 A 0 1\n", 0).find("Missing END_MACRO keyword..."),
              std::string::npos);
    // A definition refused halfway must not leave an entry, or its name would count as used.
    EXPECT_EQ(macro_Find("OPEN"), -1);

    define("DEFINE_MACRO TWICE", "END_MACRO\n");
    EXPECT_NE(define("DEFINE_MACRO TWICE", "END_MACRO\n", 0)
                  .find("duplicate macro name 'TWICE' already used by another macro\n"
                        "DEFINE_MACRO TWICE"),
              std::string::npos);

    // TWICE already takes one place, so the loop starts at 1 and fills the table exactly; the next
    // definition is one too many. It also shows that the end keyword may carry a leading dot.
    for (int32_t i = 1; i < kMacroCapacity; i++)
        define("DEFINE_MACRO M" + std::to_string(i), ".END_MACRO\n");
    EXPECT_NE(define("DEFINE_MACRO ONE_TOO_MANY", "END_MACRO\n", 0)
                  .find("Too many macro definitions...\nDEFINE_MACRO ONE_TOO_MANY\n"),
              std::string::npos);
}

TEST_F(Macros, RunningOutOfMemoryIsNoEndOfTheText) {
    // This object lives to the end of the test and so covers both the definition and the pattern
    // file below.
    NoLineMemory noMemory;
    std::string output = define("DEFINE_MACRO WIDE", overlongCard() + "END_MACRO\n", 0);
    EXPECT_NE(output.find("There is not enough memory available to continue.\nDEFINE_MACRO WIDE"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("Missing END_MACRO"), std::string::npos) << output;

    // A good line comes first, so the failure happens after some output may exist. The pattern
    // file must nevertheless keep its text.
    const std::string text = "V1 A 0 1\n" + overlongCard();
    std::string pattern = file("circuit-korva/circuit.pa_", text);
    int16_t expanded = 1;
    auto [out, err] = captured([&] { expanded = netlist_ExpandPatternMacros(pattern.c_str(), 0); });
    EXPECT_EQ(expanded, 0);
    EXPECT_NE(err.find("unable to expand macros (out of memory)\n"), std::string::npos) << err;
    EXPECT_EQ(readFile(pattern), text);
}

TEST_F(Macros, BodiesCallOtherMacrosWithTheirArguments) {
    define("DEFINE_MACRO BITS(B)", "DATA B\nEND_MACRO\n");
    // The formals are replaced before the inner call is prepared: STRBIN(V,N) becomes STRBIN(5,4),
    // then 0101, and that is the argument B of BITS. In the other order STRBIN would meet the
    // letters V and N and be refused.
    define("DEFINE_MACRO BUS(V, N)", "EXPAND_MACRO BITS(STRBIN(V,N))\nTAIL V\nEND_MACRO\n");
    EXPECT_EQ(expand("EXPAND_MACRO BUS(5, 4)", 1), "DATA 0101 \nTAIL 5 \n");
}

TEST_F(Macros, AMacroThatEndsUpCallingItselfIsRefusedWithItsChain) {
    // PONG does not exist yet at this point. A body is stored without looking up the macros it
    // calls, so the loop can only be found during the expansion.
    define("DEFINE_MACRO PING(X)", "A X\nEXPAND_MACRO PONG(X)\nEND_MACRO\n");
    define("DEFINE_MACRO PONG(X)", "EXPAND_MACRO PING(X)\nEND_MACRO\n");
    define("DEFINE_MACRO SELF", ".EXPAND_MACRO SELF\nEND_MACRO\n");
    std::string messages;
    expand("EXPAND_MACRO PING(1)", 0, &messages);
    EXPECT_NE(messages.find("endless recursive expansion of macro PING (PING -> PONG -> PING)"),
              std::string::npos)
        << messages;
    expand("EXPAND_MACRO SELF", 0, &messages);
    EXPECT_NE(messages.find("(SELF -> SELF)"), std::string::npos) << messages;
    // The chain is empty again after a refusal.
    define("DEFINE_MACRO FINE", "OK\nEND_MACRO\n");
    EXPECT_EQ(expand("EXPAND_MACRO FINE", 1), "OK \n");
}

TEST_F(Macros, UnknownMacrosAreLookedForInTheLibraries) {
    std::string messages;
    expand("EXPAND_MACRO NOWHERE(1)", 0, &messages);
    // The bare name is reported first and then the whole call in its rebuilt form, so the message
    // appears twice for one mistake.
    EXPECT_EQ(messages, "ERROR: Macro is unknown...\nNOWHERE\n"
                        "ERROR: Macro is unknown...\nEXPAND_MACRO NOWHERE ( 1 ) \n");
    file("libs/clock.mac", "DEFINE_MACRO CLOCK(S)\n.CLK S 0 0 5N 1\nEND_MACRO\n");
    catalog_CatalogDirectory((mDir / "libs").c_str(), CATALOG_CIRCUIT);
    // Nothing in this test defines CLOCK directly: the expansion finds it in the catalogue, loads
    // its file and goes on with the call.
    EXPECT_EQ(expand("EXPAND_MACRO CLOCK(CK)", 1), ".CLK CK 0 0 5N 1 \n");
}

TEST_F(Macros, APatternFileIsExpandedInPlace) {
    std::string pattern = file("circuit-korva/circuit.pa_", "* stimuli\n"
                                                            "define_macro Step(Node)\n"
                                                            "V1 node 0 1\n"
                                                            "end_macro\n"
                                                            ".TRAN 1n 10n\n"
                                                            "expand_macro step(in)\n"
                                                            ".END\n"
                                                            ".Print tran V(in)\n");
    int16_t expanded = 0;
    auto [out, err] = captured([&] { expanded = netlist_ExpandPatternMacros(pattern.c_str(), 0); });
    EXPECT_EQ(expanded, 1) << out << err;
    // Lines that no longer follow the line written before are marked with their own.
    auto at = [&](int inLine) {
        return "`line " + std::to_string(inLine) + " \"" + pattern + "\"\n";
    };
    EXPECT_EQ(readFile(pattern),
              at(5) + ".TRAN 1n 10n\n" + at(6) + "V1 IN 0 1 \n" + at(8) + ".Print tran V(in)\n");
    EXPECT_NE(out.find(".END directive is not allowed in pattern file (skipping directive)\n"),
              std::string::npos)
        << out;
    // Checks that no circuit.pae is left in the output directory once the expansion is done.
    EXPECT_FALSE(pathExists(outputDir() + "/circuit.pae"));
}

TEST_F(Macros, APatternFileThatFailsIsLeftAsItWas) {
    // The first line could be copied without trouble and only the second fails, so a partly
    // expanded result must not reach the pattern file.
    const std::string text = ".TRAN 1n 10n\nexpand_macro missing\n";
    std::string pattern = file("circuit-korva/circuit.pa_", text);
    int16_t expanded = 1;
    auto [out, err] = captured([&] { expanded = netlist_ExpandPatternMacros(pattern.c_str(), 0); });
    EXPECT_EQ(expanded, 0);
    EXPECT_EQ(readFile(pattern), text);
    std::tie(out, err) =
        captured([&] { expanded = netlist_ExpandPatternMacros((mDir / "none.pa_").c_str(), 0); });
    EXPECT_EQ(expanded, 0);
    EXPECT_NE(err.find("unable to open pre-processed pattern file\n"), std::string::npos);
}

} // namespace
