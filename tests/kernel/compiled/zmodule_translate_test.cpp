// The analog module translator on small sources: the defines of each declaration kind, the
// prototype and counts GetPrototype gives, the structural file, and the refused sources.
#include <gtest/gtest.h>

#include <string>

#include "kernel/compiled/zmodule.h"
#include "support/captured.h"
#include "support/scratch.h"

namespace {

struct T_Translated {
    int16_t mDone;
    std::string mC;
    std::string mStructural;
    std::string mMessages;
};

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
        "/* BEHAVIORAL */\n   OUT1 = K * A0;\n}\n"};
    for (const char *define : defines)
        EXPECT_TRUE(holds(t.mC, define)) << define << "\n" << t.mC;
    // Without a STRUCTURAL: block the structural file holds its source line alone.
    EXPECT_EQ(t.mStructural.find('\n'), t.mStructural.size() - 1) << t.mStructural;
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
    EXPECT_TRUE(holds(t.mStructural, ".SUBCKT Smod\n+ IN\n+ OUT\n\nR1 IN OUT 1K\n.ENDS Smod\n"))
        << t.mStructural;
    EXPECT_TRUE(holds(t.mC, "   strcpy(str_internals, \" HSF\");\n")) << t.mC;
}

TEST(ZmoduleTranslator, RefusedSources) {
    struct Case {
        const char *source;
        const char *message;
    };
    const Case cases[] = {{"INPUTS: IN\nBEHAVIOR:\n", "DECLARATIONS keyword not found..."},
                          {"DECLARATIONS:\nINPUTS: IN\n", "BEHAVIOR keyword not found..."}};
    for (const Case &c : cases) {
        T_Translated t = translate(c.source);
        EXPECT_EQ(t.mDone, 0) << c.source;
        EXPECT_TRUE(holds(t.mMessages, c.message)) << c.source << t.mMessages;
    }
}

} // namespace
