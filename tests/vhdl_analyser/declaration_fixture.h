// Analyses of declarations as a user runs them: package STANDARD from createstd's source into
// an empty library STD, then WORK units that map that STD.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "program_run.h"
#include "tavik_fixture.h"
#include "unit_checks.h"
#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/loader.h"
#include "vhdl_analyser/vif/store.h"

// The source of package STANDARD that createstd writes, up to its end.
inline std::string standardSource(const std::string &inStd) {
    size_t end = inStd.find("END STANDARD;\n");
    return end == std::string::npos ? inStd : inStd.substr(0, end + 14);
}

// A unit text analysed alone in a WORK library: under the '87 rules or the '93 ones, whether it
// is stored, and the message it gives (none to look for when null).
struct T_Verdict {
    const char *mText;
    bool m87;
    bool mStored;
    const char *mMessage;
};

// Analyses in a directory of its own (a session run gives 1 when it succeeded): package STANDARD
// into an empty library STD, then units of a WORK library that maps that STD.
class DeclarationTest : public TavikTest {
protected:
    void TearDown() override {
        vif_FreeStore();
        lib_CloseAllLibraries();
        TavikTest::TearDown();
    }
    // STANDARD of the language options, the text edited by the caller, in <dir>/STD.
    T_TavikRun standard(const std::string &inDir, const std::vector<std::string> &inOptions,
                        const std::string &inFrom = "", const std::string &inTo = "") {
        std::string directory = path(inDir);
        mkdir(directory.c_str(), 0777);
        EXPECT_EQ(chdir(directory.c_str()), 0);
        std::vector<std::string> words = {"createstd"};
        words.insert(words.end(), inOptions.begin(), inOptions.end());
        run(words);
        EXPECT_EQ(chdir(mDir.path().c_str()), 0);
        std::string text = standardSource(readFile(directory + "/std.vhd"));
        if (!inFrom.empty())
            text = replaced(text, inFrom, inTo);
        writeFile(directory + "/standard.vhd", text);
        std::string library = directory + "/lib/STD";
        mkdir((directory + "/lib").c_str(), 0777);
        run({"newlib", library});
        run({"addlib", "-w", library, "STD", library});
        words = {"comp", "-w", library};
        words.insert(words.end(), inOptions.begin(), inOptions.end());
        words.push_back(directory + "/standard.vhd");
        return run(words);
    }
    // The text analysed in a new WORK library of the directory, which maps its STD.
    T_TavikRun work(const std::string &inDir, const std::string &inText,
                    const std::vector<std::string> &inOptions) {
        std::string library = path(inDir + "/work" + std::to_string(++mWorkCount));
        mLastWork = library;
        run({"newlib", library});
        run({"addlib", "-w", library, "STD", path(inDir + "/lib/STD")});
        writeFile(library + ".vhd", inText);
        std::vector<std::string> words = {"comp", "-w", library};
        words.insert(words.end(), inOptions.begin(), inOptions.end());
        words.push_back(library + ".vhd");
        return run(words);
    }
    // Each text in a WORK library of its own, against STANDARD of its language.
    template <size_t N> void checkVerdicts(const T_Verdict (&inCases)[N]) {
        ASSERT_EQ(standard("k93", {"-k", "93"}).mResult, 1);
        ASSERT_EQ(standard("k87", {"-k", "87"}).mResult, 1);
        for (const T_Verdict &v : inCases) {
            SCOPED_TRACE(v.mText);
            T_TavikRun result =
                v.m87 ? work("k87", v.mText, {"-k", "87"}) : work("k93", v.mText, {"-k", "93"});
            EXPECT_EQ(result.mResult, v.mStored ? 1 : 0) << result.mOut << result.mErr;
            // Warnings and notes are printed on the standard output.
            std::string messages = result.mOut + result.mErr;
            if (v.mMessage != nullptr) {
                EXPECT_TRUE(contains(messages, v.mMessage)) << messages;
            }
        }
    }
    // GHDL gives each text the same verdict, when it is installed.
    template <size_t N> void checkGhdlVerdicts(const T_Verdict (&inCases)[N]) {
        std::string ghdl = onPath("ghdl");
        if (ghdl.empty())
            GTEST_SKIP() << "ghdl is not installed";
        int number = 0;
        for (const T_Verdict &v : inCases) {
            SCOPED_TRACE(v.mText);
            std::string directory = path("g" + std::to_string(number++));
            mkdir(directory.c_str(), 0777);
            writeFile(directory + "/t.vhd", v.mText);
            T_ProgramRun run = runProgram(mDir, "",
                                          {ghdl, "-a", v.m87 ? "--std=87" : "--std=93",
                                           "--workdir=" + directory, directory + "/t.vhd"});
            EXPECT_EQ(run.mStatus, v.mStored ? 0 : 1) << run.mErr;
        }
    }
    // The root of a unit stored in the last WORK library, loaded with its library names.
    vifNode load(const char *inUnit) {
        vif_FreeStore();
        lib_CloseAllLibraries();
        bool opened = false;
        captured([&] { opened = lib_OpenWorkLibrary(mLastWork, nullptr) != nullptr; });
        EXPECT_TRUE(opened);
        session_PrepareLoading();
        return session_LoadUnitByName("WORK", inUnit);
    }
    // A declaration of package P of the last WORK library, the package loaded once.
    vifNode declared(const char *inName) {
        if (mPackage == kVifNullNode) {
            vifNode root = load("P");
            EXPECT_NE(root, kVifNullNode);
            if (root == kVifNullNode)
                return kVifNullNode;
            mPackage = vifGet_has_id(vifGet_has_unit(root));
        }
        SymbolEntry entry = symtab_Find(mPackage, inName);
        return entry != kVifNullNode ? vifGet_has_def(entry) : kVifNullNode;
    }
    int mWorkCount = 0;
    std::string mLastWork;
    SymbolEntry mPackage = kVifNullNode;
};
