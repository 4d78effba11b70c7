// The analog module translator on small sources: the defines of each declaration kind, the
// prototype and counts GetPrototype gives, the structural file, and the refused sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "kernel/compiled/zmodule.h"
#include "support/captured.h"
#include "support/scratch.h"

namespace {

// What one translation leaves: its result, 1 when done, the texts of the C file and the structural
// file, and the messages of both streams, stdout first.
struct T_Translated {
    int16_t mDone;
    std::string mC;
    std::string mStructural;
    std::string mMessages;
};

// Runs the translator on the source in a scratch directory of its own. The files are read into
// strings before returning, as the directory goes away with dir.
T_Translated translate(const std::string &inSource) {
    ScratchDir dir;
    writeFile(dir / "mod.ca", inSource);
    T_Translated t = {};
    auto [out, err] =
        captured([&] { t.mDone = zmodule_TranslateSource(dir.path().c_str(), "mod.ca", "mod"); });
    t.mMessages = out + err;
    t.mC = readFile(dir / "mod.c");
    t.mStructural = readFile(dir / "smod.ckt");
    return t;
}

bool holds(const std::string &inText, const std::string &inPart) {
    return inText.find(inPart) != std::string::npos;
}

TEST(ZmoduleTranslator, DeclarationsBecomeDefinesAndCounts) {
    // A source with every kind of declaration, and two kinds spread over two lines. PARAMS and
    // PARAMETERS are the same kind, so L follows K as param[1].
    T_Translated t = translate("* preamble, ignored\n"
                               "DECLARATIONS:\n"
                               "INPUTS: A[0:1]\n"
                               "INPUTS: C\n"
                               "OUTPUTS: OUT1 OUT2/I\n"
                               "INTERNALS: N1/I\n"
                               "PARAMS: K\n"
                               "PARAMETERS: L\n"
                               "STRINGPARAMS: F\n"
                               "GLOBAL_DOUBLE: G1 G2\n"
                               "GLOBAL_INTEGER: I1\n"
                               "GLOBAL_BOOLEAN: B1\n"
                               "#include <math.h>\n"
                               "BEHAVIOR:\n"
                               "   OUT1 = K * A0;\n");
    ASSERT_EQ(t.mDone, 1) << t.mMessages;
    // The bus A[0:1] becomes the scalars A0 and A1, so C is the third input, xin[2]. Node numbers
    // count from 1, positive for inputs and negative for outputs. Internals continue the outputs'
    // array: after OUT1 and OUT2, N1 is xout[2] with node -3, yet it is counted apart, in
    // nb_internals. In the prototype "VJ" the plain OUT1 gives V and OUT2/I gives J.
    const char *defines[] = {
        "#define A_Bus 1\n", "#define A0 xin[0]\n", "#define A0_Node 1\n", "#define A1 xin[1]\n",
        "#define A1_Node 2\n",
        // Another line of a kind numbers on.
        "#define C xin[2]\n", "#define C_Node 3\n", "#define OUT1 xout[0]\n",
        "#define OUT1_Node -1\n", "#define OUT2 xout[1]\n", "#define OUT2_Node -2\n",
        "#define N1 xout[2]\n", "#define N1_Node -3\n", "#define K inInstance->param[0]\n",
        "#define L inInstance->param[1]\n", "#define F inInstance->strparam[0]\n",
        "#define G2 inInstance->g_dbl[1]\n", "#define I1 inInstance->g_int[0]\n",
        "#define B1 inInstance->g_boo[0]\n", "#include <math.h>\n", "   strcpy(proto, \"VJ\");\n",
        "   strcpy(str_internals, \"N1 HNSF\");\n", "   *nb_inputs    = 3;\n",
        "   *nb_outputs   = 2;\n", "   *nb_internals = 1;\n", "   *nb_params    = 2;\n",
        "   *nb_strparams = 1;\n", "   *nb_gdouble   = 2;\n", "   *nb_ginteger  = 1;\n",
        "   *nb_gboolean  = 1;\n", "   int32_t        *__input   = inInstance->mInputs;\n",
        "/* BEHAVIORAL */\n", "   OUT1 = K * A0;\n"};
    for (const char *define : defines)
        EXPECT_TRUE(holds(t.mC, define)) << define << "\n" << t.mC;
    // Without a STRUCTURAL: block the structural file holds its source line alone.
    EXPECT_EQ(t.mStructural.find('\n'), t.mStructural.size() - 1) << t.mStructural;
}

// Where the compiler places each line of the C file: the file and line its last #line marker
// gives, counted on, or the C file's own line without a marker.
std::vector<std::pair<std::string, int>> compilerPlaces(const std::string &inC) {
    std::vector<std::pair<std::string, int>> places;
    std::string file = "mod.c";
    int line = 1;
    size_t at = 0;
    while (at < inC.size()) {
        size_t end = inC.find('\n', at);
        std::string text = inC.substr(at, end - at);
        // A last line without a newline is taken to the end of the text, and setting the position
        // to the size then ends the loop.
        at = end == std::string::npos ? inC.size() : end + 1;
        places.emplace_back(file, line);
        char name[512];
        int next = 0;
        // Both the number and the quoted name must be read; a marker with a number alone would
        // count as ordinary text. The width 511 leaves room for the terminator.
        if (sscanf(text.c_str(), "#line %d \"%511[^\"]\"", &next, name) == 2) {
            file = name;
            // Drops the directory, which differs from run to run. Without a slash rfind gives
            // npos, and npos + 1 wraps to 0, so the whole name is kept.
            file = file.substr(file.rfind('/') + 1);
            // The number belongs to the line after the marker, so it is not counted up here.
            line = next;
        } else {
            line++;
        }
    }
    return places;
}

// The copied lines keep their place in the module source for the compiler's messages, the
// declarations' defines stand at the line they come from, and the translator's own text keeps
// its place in the C file.
TEST(ZmoduleTranslator, CompilerMessagesPointAtTheLinesTheTextCameFrom) {
    T_Translated t = translate("* a module\n"
                               "DECLARATIONS:\n"
                               "INPUTS: IN\n"
                               "OUTPUTS: OUT\n"
                               "static double twice(double x) { return 2 * x; }\n"
                               "static double half(double x) { return x / 2; }\n"
                               "STRUCTURAL:\n"
                               "R1 IN 0 1K\n"
                               "BEHAVIOR:\n"
                               "\n"
                               "   OUT = half(twice(IN));\n");
    ASSERT_EQ(t.mDone, 1) << t.mMessages;
    std::vector<std::pair<std::string, int>> places = compilerPlaces(t.mC);
    // The newline makes the match end where the line ends. The newlines before the match give the
    // zero-based index into places. A text that isn't found is reported and falls back to index 0,
    // because an ASSERT can't be used in a lambda that returns a value.
    auto placeOf = [&](const std::string &inText) {
        size_t at = t.mC.find(inText + "\n");
        EXPECT_NE(at, std::string::npos) << inText << "\n" << t.mC;
        size_t line =
            at == std::string::npos ? 0 : std::count(t.mC.begin(), t.mC.begin() + at, '\n');
        return places[line];
    };
    using Place = std::pair<std::string, int>;
    EXPECT_EQ(placeOf("#define IN xin[0]"), Place("mod.ca", 3));
    EXPECT_EQ(placeOf("#define OUT xout[0]"), Place("mod.ca", 4));
    EXPECT_EQ(placeOf("static double twice(double x) { return 2 * x; }"), Place("mod.ca", 5));
    EXPECT_EQ(placeOf("static double half(double x) { return x / 2; }"), Place("mod.ca", 6));
    EXPECT_EQ(placeOf("   OUT = half(twice(IN));"), Place("mod.ca", 11));
    // The translator's own text after copied lines, and the closing brace of the behaviour.
    size_t version = t.mC.find("DLL_EXPORT double GetVersion()");
    ASSERT_NE(version, std::string::npos);
    // versionLine is zero-based, so line versionLine + 1 of mod.c is expected: the place must be
    // back in the C file after the lines from mod.ca.
    int versionLine = static_cast<int>(std::count(t.mC.begin(), t.mC.begin() + version, '\n'));
    EXPECT_EQ(places[versionLine], Place("mod.c", versionLine + 1));
    int last = static_cast<int>(places.size()) - 1;
    // The search starts before the final newline, so it finds the one that ends the line before;
    // what follows is the last line, the closing brace.
    EXPECT_EQ(t.mC.substr(t.mC.rfind('\n', t.mC.size() - 2) + 1), "}\n");
    EXPECT_EQ(places[last], Place("mod.c", last + 1));
}

TEST(ZmoduleTranslator, StructuralBlockBecomesASubcircuit) {
    T_Translated t = translate("DECLARATIONS:\n"
                               "INPUTS: IN\n"
                               "OUTPUTS: OUT\n"
                               "STRUCTURAL:\n"
                               "R1 IN OUT 1K\n"
                               "BEHAVIOR:\n"
                               "   OUT = IN;\n");
    ASSERT_EQ(t.mDone, 1) << t.mMessages;
    // The subcircuit's name is the module's with an S in front, its ports stand on continuation
    // lines, inputs before outputs, and the block's own lines are copied unchanged.
    EXPECT_TRUE(holds(t.mStructural, ".SUBCKT Smod\n+ IN\n+ OUT\n\nR1 IN OUT 1K\n.ENDS Smod\n"))
        << t.mStructural;
    // The string ends in HSF here, where the source without a STRUCTURAL block gave HNSF.
    EXPECT_TRUE(holds(t.mC, "   strcpy(str_internals, \" HSF\");\n")) << t.mC;
}

TEST(ZmoduleTranslator, RefusedSources) {
    struct Case {
        const char *source;
        const char *message;
    };
    // Each source lacks one of the two keywords and has the other. The result must be 0 and the
    // message must name the missing one.
    const Case cases[] = {{"INPUTS: IN\nBEHAVIOR:\n", "DECLARATIONS keyword not found..."},
                          {"DECLARATIONS:\nINPUTS: IN\n", "BEHAVIOR keyword not found..."}};
    for (const Case &c : cases) {
        T_Translated t = translate(c.source);
        EXPECT_EQ(t.mDone, 0) << c.source;
        EXPECT_TRUE(holds(t.mMessages, c.message)) << c.source << t.mMessages;
    }
}

} // namespace
