// Digital C modules built from their sources by the batch option -L: the library beside the
// source with the prototype the declarations give, or the translator's message and exit 1.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "launch.h"
#include "support/scratch.h"

namespace {

const char *const kDmdCounter = "// a 4-bit counter\n"
                                "MODULE ZCNT(CLK, Q);\n"
                                "INPUT CLK;\n"
                                "OUTPUT [3:0] Q;\n"
                                "GLOBAL_INTEGER COUNT;\n"
                                "BEHAVIOR:\n"
                                "{\n"
                                "    if (cudg_edge(udg, 0, 2, 3)) {\n"
                                "        COUNT = (COUNT + 1) & 15;\n"
                                "        cudg_busevent(Q_bus(3, 0), COUNT, 1e-9);\n"
                                "    }\n"
                                "}\n"
                                "ENDMODULE\n";

// The counter with one text replaced.
std::string dmdCounterWith(const std::string &inFrom, const std::string &inTo) {
    std::string text = kDmdCounter;
    // Just the first occurrence is replaced. A text that is not in the counter fails the test
    // here, and replace then throws out_of_range for the npos position, so a case can't go on with
    // an unchanged source.
    size_t at = text.find(inFrom);
    EXPECT_NE(at, std::string::npos) << inFrom;
    return text.replace(at, inFrom.size(), inTo);
}

// Lines of one word each, continuing a statement.
std::string dmdManyLines(int inCount) {
    // With 900 words the text is 10 * 6 + 90 * 7 + 800 * 8 = 7090 characters, line breaks
    // included, well past the 4096 a declaration may have, though each line is short.
    std::string text;
    for (int i = 0; i < inCount; i++)
        text += "\nWORD" + std::to_string(i);
    return text;
}

class DmdBuild : public testing::Test {
protected:
    T_Run build(const std::string &inSource) {
        // The source has the same name at each call, so a second build in one test overwrites the
        // first one's source and would find a library left by it.
        writeFile(mDir / "zcnt.cl", inSource);
        return runLauncher(mDir.path(), {"-b", "-L", mDir / "zcnt.cl"});
    }
    ScratchDir mDir;
};

TEST_F(DmdBuild, TheCounterBecomesALibraryBesideItsSource) {
    T_Run run = build(kDmdCounter);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // The intermediate C++ and object files must be gone after a successful build.
    EXPECT_FALSE(std::filesystem::exists(mDir / "zcnt.cpp"));
    EXPECT_FALSE(std::filesystem::exists(mDir / "zcnt.o"));
    // RTLD_NOW resolves the library's undefined functions at once, so a missing one fails here
    // with the text of dlerror rather than at a later call.
    void *library = dlopen((mDir / "zcnt.dmd").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // dlsym gives an untyped pointer, so this type must agree with the exported function:
    // parameter count, pin count, pin text and the size of the text's buffer.
    auto prototype = reinterpret_cast<void (*)(short *, short *, char *, short)>(
        dlsym(library, "DMD_GetPrototype"));
    ASSERT_NE(prototype, nullptr);
    char pins[32] = "";
    // Neither -1 is a count the checks accept, so a prototype that leaves one of them unwritten
    // fails the test.
    short params = -1;
    short count = -1;
    prototype(&params, &count, pins, sizeof pins);
    EXPECT_STREQ(pins, "IOOOO");
    EXPECT_EQ(count, 5);
    EXPECT_EQ(params, 0);
    dlclose(library);
}

TEST_F(DmdBuild, AFaultySourceIsRefusedWithItsMessage) {
    const struct {
        std::string mSource;
        const char *mMessage;
    } kCases[] = {
        {dmdCounterWith("BEHAVIOR:", "INITIALIZE:"), "DMD: behavior section is missing"},
        {dmdCounterWith("MODULE ZCNT", "MODULE CNT"),
         "DMD: type name of digital behavioral module must begin with Z character"},
        {dmdCounterWith("INPUT CLK;\n", ""), "DMD: bad name '?O'..."},
        {dmdCounterWith("OUTPUT [3:0] Q", "OUTPUT [0:32] Q"),
         "DMD: bad IO index '[0:32]' (range for a bus index is 0..31)..."},
        {dmdCounterWith("GLOBAL_INTEGER COUNT;", "GLOBAL_INTEGER COUNT;\nPARAMETER CLK;"),
         "DMD: duplicate name 'CLK' in pins, parameters and signals..."},
        {dmdCounterWith("GLOBAL_INTEGER COUNT;",
                        "GLOBAL_INTEGER COUNT;\nGLOBAL_DOUBLE A B C D E F G H I J K L M N O P Q1;"),
         "DMD: too many global double variables..."},
        {dmdCounterWith("GLOBAL_INTEGER COUNT;",
                        "GLOBAL_INTEGER COUNT;\nPARAMETER A B C D E F G H I J K L M N O P Q1;"),
         "DMD: too many parameters (at most 16)..."},
        {dmdCounterWith("ENDMODULE", "HEADER:\nENDMODULE"), "DMD: unexpected HEADER: at line (13)"},
        {dmdCounterWith("ENDMODULE\n", ""), "DMD: ENDMODULE keyword missing"},
        {dmdCounterWith("BEHAVIOR:", "HEADERS:\n#pragma includepath nothing\nBEHAVIOR:"),
         "DMD: \" missing include path in line (7)"},
        {dmdCounterWith("GLOBAL_INTEGER COUNT;", "GLOBAL_INTEGER COUNT" + dmdManyLines(900) + ";"),
         "DMD: GLOBAL_INTEGER declaration longer than 4096 characters"},
    };
    // The cases share one directory, so a library produced by one of them would also fail the
    // existence check of those after it.
    for (const auto &c : kCases) {
        T_Run run = build(c.mSource);
        EXPECT_EQ(run.status, 1) << c.mMessage;
        EXPECT_NE((run.out + run.err).find(c.mMessage), std::string::npos) << c.mMessage << "\n"
                                                                           << run.out << run.err;
        EXPECT_FALSE(std::filesystem::exists(mDir / "zcnt.dmd")) << c.mMessage;
    }
}

// A module library written by hand, built with the system compiler into the directory; its
// DMD_Finalize runs the body given.
bool dmdBuildModule(const ScratchDir &inDir, const std::string &inName, const char *inRelease,
                    bool inWithFinalize, const std::string &inPins = "IO",
                    const std::string &inFinalize = "") {
    // The include folder is found beside the launcher's bin folder: /opt/tool/bin/run gives
    // /opt/tool, and the compiler gets /opt/tool/include.
    std::string root = KORVA_LAUNCHER;
    root = root.substr(0, root.rfind("/bin/"));
    std::string source = inDir / (inName + ".cpp");
    // The arguments are pasted into C++ text as they stand: inRelease and inPins land inside
    // string literals, inFinalize inside a function body, so each must be valid there. The pin
    // count comes from the length of inPins (IO gives 2), and the parameter count is 0.
    writeFile(source, std::string("#include \"zddllhdr\"\n"
                                  "DLL_EXPORT void DMD_GetReleaseString(char *o) { strcpy(o, \"") +
                          inRelease +
                          "\"); }\n"
                          "DLL_EXPORT void DMD_GetPrototype(short *p, short *n, char *s, short z) "
                          "{ strncpy(s, \"" +
                          inPins + "\", z); *p = 0; *n = " + std::to_string(inPins.size()) +
                          "; }\n"
                          "DLL_EXPORT void DMD_Initialize(RKORVAUDG *) {}\n"
                          "DLL_EXPORT void DMD_Compute(RKORVAUDG *, double) {}\n" +
                          (inWithFinalize ? "DLL_EXPORT void DMD_Finalize(RKORVAUDG *udg) {" +
                                                inFinalize + "}\n"
                                          : ""));
    std::string command =
        "g++ -shared -fPIC -I" + root + "/include -o " + (inDir / (inName + ".dmd")) + " " + source;
    // A failed compilation gives a nonzero status and so false, which the callers assert on before
    // they run a netlist.
    return system(command.c_str()) == 0;
}

TEST_F(DmdBuild, ALibraryOfAnotherReleaseOrBeyondTheLimitsIsRefused) {
    // Each library departs in one respect: zold has the function but another release string, zpart
    // has the release string but no DMD_Finalize.
    ASSERT_TRUE(dmdBuildModule(mDir, "zold", "mingw_5_5_0", true));
    ASSERT_TRUE(dmdBuildModule(mDir, "zpart", "gcc_5_5_0", false));
    // More pins than an instance holds, all wired: 256 inputs and an output.
    ASSERT_TRUE(dmdBuildModule(mDir, "zwide", "gcc_5_5_0", true, std::string(256, 'I') + "O"));
    // The nodes I0 to I255 wire up the 256 inputs; with B on the output the instance has 257 pins,
    // as many as the library reports.
    std::string wideInputs;
    for (int i = 0; i < 256; i++)
        wideInputs += " I" + std::to_string(i);
    const struct {
        std::string mLine;
        const char *mMessage;
    } kCases[] = {
        {"Z1 IN( A ) OUT( B ) ZOLD",
         "(release consistency check failed, please recompile the module)"},
        {"Z1 IN( A ) OUT( B ) ZPART",
         "unable to load mandatory function 'DMD_Finalize' from DMD module"},
        {"Z1 IN(" + wideInputs + " ) OUT( B ) ZWIDE",
         "unable to create digital Z module, number of pin must be lower than 256"},
        {"Z1 IN( A ) OUT( B ) PAR( 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 ) ZPART",
         "unable to create digital Z module, number of parameters must be lower than 16"},
    };
    for (const auto &c : kCases) {
        writeFile(mDir / "use.cir", std::string("* module use\n.LIB \"") + mDir.path() + "\"\n" +
                                        c.mLine + "\nR1 N 0 1K\nV1 N 0 1\n.END\n");
        T_Run run = runLauncher(mDir.path(), {"-b", "-o", mDir / "use.cir"});
        EXPECT_EQ(run.status, 1) << c.mMessage;
        EXPECT_NE((run.out + run.err).find(c.mMessage), std::string::npos) << run.out << run.err;
    }
}

// Unloading the module ends every instance of it, not only the first: each one's DMD_Finalize
// runs (here it writes the instance's name to a file).
TEST_F(DmdBuild, EveryInstanceIsFinalizedWhenItsModuleGoes) {
    std::string ended = mDir / "ended.txt";
    // The body is escaped twice: what is written here as \\n reaches the generated source as \n.
    // The file is opened for appending because each instance opens it anew, and mode w would keep
    // just the last name.
    ASSERT_TRUE(dmdBuildModule(mDir, "zlog", "gcc_5_5_0", true, "IO",
                               "FILE *f = fopen(\"" + ended +
                                   "\", \"a\"); if (f) { fprintf(f, \"%s\\n\", "
                                   "udg->mInstanceName); fclose(f); }"));
    writeFile(mDir / "use.cir", std::string("* module use\n.LIB \"") + mDir.path() + "\"\n" +
                                    "Z1 IN( A ) OUT( B ) ZLOG\nZ2 IN( A ) OUT( C ) ZLOG\n"
                                    "Z3 IN( A ) OUT( D ) ZLOG\nR1 N 0 1K\nV1 N 0 1\n.END\n");
    T_Run run = runLauncher(mDir.path(), {"-b", "-o", mDir / "use.cir"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // The exact text also fixes the order, that of the netlist, and rules out an instance
    // finalized twice.
    EXPECT_EQ(readFile(ended), "Z1\nZ2\nZ3\n");
}

} // namespace
