// Design units through the generator: the C++ text of entities, architectures, packages and
// configurations written from analysed sources and built into unit libraries, the calls their
// callback tables answer, and the refusals that fail a unit with its message.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <ctime>

#include "analysed_units.h"
#include "korva/plugin.h"
#include "korva/tavik.h"
#include "korva/z3av.h"
#include "libvhdl/compiler.h"
#include "support/captured.h"
#include "support/scratch.h"
#include "vhdl_analyser/library/open.h"
#include "vif_fixture.h"

namespace {

// Fixture that runs VHDL text through the whole path from source to generated C++. SetUp prepares
// built-in libraries and settings inside a scratch directory, load() analyses and builds one
// source in an output directory of its own, and generated() or expectTexts() then read back what
// that build wrote. A test therefore has to call load() before it looks at any text, and a later
// load() moves the reading helpers on to its own directory.
class Units : public testing::Test {
protected:
    // Runs after the members are constructed, so both environment variables already point into the
    // scratch directory when the libraries and the preference are written. A failed ASSERT here
    // keeps the test body from running.
    void SetUp() override {
        ASSERT_EQ(mkdir((mDir / "builtin").c_str(), 0755), 0);
        bool written = false;
        // The result comes out through the reference capture, because captured() hands back the
        // printed text, which is dropped here.
        captured([&] { written = fixture_WriteLibraries(mDir / "builtin/87", FIXTURE_VHDL87); });
        ASSERT_TRUE(written);
        lib_CloseAllLibraries();
        // Matches the FIXTURE_VHDL87 libraries written to builtin/87 just above.
        TAVIK_SetLanguageKind("87");
        // The tests read the generated .hpp and .cpp files after the load has finished, so those
        // files have to be kept.
        KORVA_WritePrivateProfileString("VHDL", "keepfiles", "YES", KORVA_GetPreferenceFile());
    }

    // Loads the source into WORK of an output directory of its own; {loaded, everything
    // printed}.
    std::pair<bool, std::string> load(const std::string &inSource) {
        // The counter goes up before use, giving x1, x2 and so on. Sources that reuse unit names
        // such as E then never share an output directory or a source file within one test.
        std::string name = "x" + std::to_string(++mLoads);
        mOutput = mDir / name;
        EXPECT_EQ(mkdir(mOutput.c_str(), 0755), 0);
        std::string source = mDir / (name + ".vhd");
        writeFile(source, inSource);
        // Times are whole seconds: a source of the second of its analysis is analysed again.
        setFileTime(source, time(nullptr) - 10);
        // Each load gets a fresh compiler. The new one is constructed before the assignment
        // destroys the previous one.
        mCompiler = std::make_unique<VHDL_Compiler>("circuit", mOutput.c_str());
        bool loaded = false;
        // Both streams are captured around adding and loading, so a message from either step ends
        // up in the returned text. The flag is set through the reference capture.
        auto [out, err] = captured([&] {
            mCompiler->AddSourceFile("WORK", source.c_str(), "NONE");
            loaded = mCompiler->LoadCircuit(nullptr, nullptr);
        });
        return {loaded, out + err};
    }

    // Reads from the output directory of the latest load(), so text from an earlier load must be
    // fetched before loading again.
    std::string generated(const char *inFile) { return readFile(mOutput + "/" + inFile); }

    // Holds bare pointers, so a text that is not a literal must outlive the expectTexts() call.
    struct Expected {
        const char *mFile;
        const char *mText;
    };
    void expectTexts(const std::vector<Expected> &inExpected) {
        for (const Expected &expected : inExpected) {
            std::string text = generated(expected.mFile);
            // A plain substring search. Lines inside one expected text must follow each other
            // exactly, while the order of separate entries in the file is not checked. EXPECT lets
            // the remaining entries be tried after a miss, and the failure prints the whole file.
            EXPECT_NE(text.find(expected.mText), std::string::npos) << expected.mFile << " lacks:\n"
                                                                    << expected.mText << "\n---\n"
                                                                    << text;
        }
    }

    // Declared first because the members below build their paths from it. Destruction runs in
    // reverse, so the compiler goes first, then the environment settings, and the directory last.
    ScratchDir mDir;
    ScopedEnv mConfig{"KORVA_CONFIG_DIR", mDir / "config"};
    ScopedEnv mBuiltIns{"VHDLLIBDIR", mDir / "builtin"};
    std::string mOutput;
    int mLoads = 0;
    std::unique_ptr<VHDL_Compiler> mCompiler;
};

} // namespace

namespace {

// An entity's class holds its generics and ports; its exports reach the architecture analysed
// last; the architecture's class holds the constants and the members the kernel drives.
TEST_F(Units, AnEntityAndItsArchitectureBecomeClassesWithTheirExports) {
    // N defaults to 3, which the entity's source must show as smG_N = 3L. C depends on N, so it is
    // expected in the initialiser list of E_RTL, where the base E, and with it N, is already
    // constructed.
    auto [loaded, text] = load("entity E is\n  generic (N : integer := 3);\n"
                               "  port (A : in bit; B : out bit);\nend E;\n"
                               "architecture RTL of E is\n  constant C : integer := N * 2;\n"
                               "  constant D : real := 1.5;\nbegin\nend RTL;\n");
    ASSERT_TRUE(loaded) << text;
    expectTexts({
        {"work_e.hpp", "class work_e_export E {\npublic:\nconst char *mInstanceName;\n"},
        {"work_e.hpp", "static STANDARD_INTEGER smG_N;\nstatic unsigned smGF_N;\n"
                       "unsigned mGF_N : 1;\nconst STANDARD_INTEGER N;\n"},
        {"work_e.hpp", "static STANDARD_BIT* smP_A;\nstatic unsigned smPF_A;\n"
                       "static short smPT_A;\nunsigned mPF_A : 4;\nshort mPT_A;\n"
                       "static const char *smAN_A;\nSTANDARD_BIT& A;\n"
                       "static long smExpression_A;\nlong mExpression_A;\n"
                       "VHDL_Dispatcher *A_dispatchers;\n"},
        {"work_e.hpp", "virtual short ElaborateConfiguration(const char *, long) = 0;\n"
                       "public:\nE();\nvirtual ~E();\n};\n"},
        {"work_e.hpp", "extern \"C\" work_e_export short WORK_E_Elaborate(T_Z3AVHandle *, "
                       "const char *, int32_t);\n"},
        {"work_e.cpp", "STANDARD_INTEGER E::smG_N = 3L;\nunsigned E::smGF_N = "
                       "GENERIC_FLAG_NONE;\n"},
        {"work_e.cpp", "E::E()\n: mInstanceName(NULL)\n, mGF_N(E::smGF_N), N(E::smG_N)\n"},
        {"work_e.cpp", "switch (inIndex) {\ncase 1: return \"A\";\ncase 2: return \"B\";\n"
                       "default: break;\n}\nreturn NULL;\n"},
        {"work_e.cpp", "theIndex = KORVA_FindCatalogModel(\"WORK\", \"E\", \"RTL\");\n"},
        {"work_e.cpp", "KORVA_VHDL_Message(\"  '%s' is not a generic of entity 'E'\\n\", "
                       "inName);\nreturn false;\n"},
        {"work_e.cpp", "case PORT_FLAG_OPEN:\nreturn true;\ncase PORT_FLAG_EXPRESSION:\n"
                       "E::smExpression_B = inLong;\nreturn true;\n}\nif (inMode != 2) {\n"},
        {"work_e.cpp", "return cbE->mAmsLink(inInstance, inStamp, ioExpRow);\n}\n"},
        {"work_e_rtl.hpp", "class work_e_rtl_export E_RTL : public E {\npublic:\n"
                           "const STANDARD_INTEGER C;\nconst STANDARD_REAL D;\n"
                           "short Elaborate(const char *, long);\n"},
        {"work_e_rtl.cpp", "E_RTL::E_RTL()\n: E()\n,\nC(\n"},
        {"work_e_rtl.cpp", "mInstanceName = Z3AV_HashNamedEntity(Z3AV_ENTITY_DECL, inHierName, "
                           "NULL, NULL);\n"},
        {"work_e_rtl.cpp", "if (!WORK_E_InstantiateUnmappedPort(inHierName)) { return false; }\n"
                           "theInstance = new (std::nothrow) E_RTL();\n"},
        {"work_e_rtl.cpp", "short E_RTL::ElaborateDrivers(void)\n{\nreturn true;\n}\n"},
        {"work_e_rtl.cpp", "theOk = (theInstance != NULL) && theInstance->Finalize();\n"
                           "if (theInstance != NULL) { delete theInstance; }\nreturn theOk;\n"},
        {"work_e_rtl.cpp", "short E_RTL::AmsLink(long inStamp, int32_t **ioExpRow)\n{\n"
                           "short theOk = 1;\n"},
        {"work_e_rtl.cpp", "STD_STANDARD_CHARACTERISTIC theCharac = { 0, 0, 0, 0, 0 };\n"},
        {"work_e_rtl.cpp", "theOk &= STD_STANDARD_CharacteristicNumber(mInstanceName, \"E\", "
                           "\"E_RTL\", theCharac, theOk);\nreturn theOk;\n}\n"},
        {"work_e_rtl.cpp", "return (theInstance != NULL) && theInstance->AmsConverge(inStamp, "
                           "&ioExpRow, ires, ioFv, static_cast<ANALYSISTYPE>(inAnalysis));\n"},
    });
    // Neither the entity's members nor an architecture without sensitive statements have
    // dispatchers or a characteristic check of their own.
    EXPECT_EQ(generated("work_e_rtl.hpp").find("CreateDispatchers"), std::string::npos);
    EXPECT_EQ(generated("work_e.cpp").find("CharacteristicNumber"), std::string::npos);
    // The number pins the position in the include list, and the closing newline keeps a longer
    // file name from matching.
    EXPECT_NE(generated("dependencies.ini").find("include2=std_standard.hpp\n"), std::string::npos);
}

// A package's entry points run once per stamp; a deferred constant of a package without body
// is read from a circuit parameter at elaboration and at initialisation.
TEST_F(Units, APackageRunsItsEntryPointsOncePerStampAndReadsDeferredConstants) {
    // K has no value and no package body follows, which makes it the deferred constant. J has its
    // value at once and is expected as an initialised variable, P_J = 2L.
    auto [loaded, text] = load("package P is\n  constant K : integer;\n"
                               "  constant J : integer := 2;\nend P;\n");
    ASSERT_TRUE(loaded) << text;
    // Kept in a named string because it is used three times and the expectation list stores only
    // its c_str().
    std::string lookup = "P_K = KORVA_GetDeferredConstantValue(\"WORK\", \"P\", \"K\");\n";
    // The guard compares with the last stamp only: stamps 5, 5, 6 run the guarded block for the
    // first 5 and for 6. A stamp of 0 equals the starting value and would skip it. The initialise
    // call stands after a closing brace.
    expectTexts({
        {"work_p.hpp", "extern work_p_export long P_K;\n"},
        {"work_p.hpp", "extern work_p_export long P_J;\n"},
        {"work_p.hpp", "extern \"C\" work_p_export void WORK_P_Initialize(int32_t);\n"},
        {"work_p.cpp", "long P_K;\n"},
        {"work_p.cpp", "long P_J = 2L;\n"},
        {"work_p.cpp", "short WORK_P_Elaborate(int32_t inStamp)\n{\n"
                       "static int32_t sElaborated = 0;\nif (sElaborated != inStamp) {\n"
                       "sElaborated = inStamp;\n"},
        {"work_p.cpp", "STD_STANDARD_Elaborate(inStamp);\n"},
        {"work_p.cpp", "}\nWORK_P_Initialize(inStamp);\nreturn true;\n}\n"},
        {"work_p.cpp", "theOk &= STD_STANDARD_AmsLink(inStamp, ioExpRow);\n"},
        {"work_p.cpp", lookup.c_str()},
    });
    std::string source = generated("work_p.cpp");
    // The lookup must occur twice, once for elaboration and once for initialisation, so the second
    // search starts one character past the first hit. Without a first hit, npos + 1 wraps to 0 and
    // the repeated search fails as well.
    size_t first = source.find(lookup);
    EXPECT_NE(source.find(lookup, first + 1), std::string::npos) << source;
    EXPECT_EQ(source.find("InitializeBody"), std::string::npos) << source;
}

// What the generator refuses fails the unit's load with the message about the construct and
// the unit's own failure.
TEST_F(Units, RefusedConstructsFailTheirUnitSayingWhy) {
    // The third case names the architecture as the failing unit although the use clause stands
    // before the entity, since in VHDL an architecture shares its entity's context clause. The
    // last case fails because the entity has no architecture at all.
    struct Case {
        const char *mSource;
        const char *mMessage;
        const char *mUnit;
    } cases[] = {
        {"entity E is\n  signal S : bit;\nend E;\narchitecture A of E is\nbegin\nend A;\n",
         "va_signal_decl not yet supported in entity declarative part",
         "error during generation of entity work_e\n"},
        {"entity E is\n  constant C : integer := 1;\nend E;\n"
         "architecture A of E is\nbegin\nend A;\n",
         "constant declared inside entity not yet supported",
         "error during generation of entity work_e\n"},
        {"package P is\n  constant K : integer := 1;\nend P;\nuse WORK.P.K;\n"
         "entity E is\nend E;\narchitecture A of E is\nbegin\nend A;\n",
         "'use clause' with suffix other than '.all' not yet supported ",
         "error during generation of architecture work_e_a\n"},
        {"entity E is\nend E;\n",
         "unable to find last compiled architecture of library WORK "
         "entity 'E'\n",
         "error during generation of entity work_e\n"},
    };
    for (const Case &test : cases) {
        auto [loaded, text] = load(test.mSource);
        EXPECT_FALSE(loaded) << test.mSource << text;
        // The two messages are looked for separately, so other output may stand between them.
        for (const char *line : {test.mMessage, test.mUnit})
            EXPECT_NE(text.find(line), std::string::npos) << test.mSource << line << "\n" << text;
    }
}

// Adds nothing to AnalysedUnits; deriving gives these tests a suite name of their own.
class RuntimeErrors : public AnalysedUnits {};

// Generated calls print the text as it is: quotes and backslashes escaped, '%' doubled in the
// format, each further line a message call of its own.
TEST_F(RuntimeErrors, TheTextBecomesOneErrorCallAndAMessageCallPerFurtherLine) {
    // A missing final newline is added, and one already there does not start another call. An
    // empty first line still takes the error call, which leaves "excerpt" to a message call.
    struct Case {
        const char *mMessage;
        const char *mCalls;
    } cases[] = {
        {"plain", "KORVA_VHDL_Error(\"plain\\n\");\n"},
        {"50% \"done\" in C:\\x\n", "KORVA_VHDL_Error(\"50%% \\\"done\\\" in C:\\\\x\\n\");\n"},
        {"first\nsecond\n",
         "KORVA_VHDL_Error(\"first\\n\");\nKORVA_VHDL_Message(\"second\\n\");\n"},
        {"\nexcerpt", "KORVA_VHDL_Error(\"\\n\");\nKORVA_VHDL_Message(\"excerpt\\n\");\n"},
    };
    // Compares the complete output, so an extra call fails the test too.
    for (const Case &test : cases)
        EXPECT_EQ(written([&] { mCompiler->WriteRuntimeError(kVifNullNode, test.mMessage); }),
                  test.mCalls)
            << test.mMessage;
}

} // namespace
