// Design files analysed by the session in the fixture's libraries (WORK with package FIX, STD with
// package STANDARD), and the comparison of their first error line with GHDL's.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "program_run.h"
#include "support/captured.h"
#include "tavik_fixture.h"
#include "unit_checks.h"
#include "vhdl_analyser/library/index.h"
#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/vif/store.h"
#include "vif_fixture.h"

inline bool says(const T_TavikRun &inRun, const std::string &inText) {
    return (inRun.mOut + inRun.mErr).find(inText) != std::string::npos;
}

// The line of the first error or failure of a run, 0 when there is none: the analyser's from the
// excerpt above its message, GHDL's from its "file:line:column:" prefix.
inline int firstErrorLine(const std::string &inAnalyser) {
    int line = 0;
    size_t start = 0;
    while (start < inAnalyser.size()) {
        size_t end = std::min(inAnalyser.find('\n', start), inAnalyser.size());
        std::string text = inAnalyser.substr(start, end - start);
        if (text.rfind("[Error]", 0) == 0 || text.rfind("[Failure]", 0) == 0)
            return line;
        size_t colon = text.find(": ");
        if (colon != std::string::npos && colon == 6 &&
            text.find_first_not_of(" 0123456789") == colon)
            line = std::stoi(text.substr(0, colon));
        start = end + 1;
    }
    return 0;
}

inline int firstGhdlLine(const std::string &inGhdl, const std::string &inFile) {
    size_t start = 0;
    while (start < inGhdl.size()) {
        size_t end = std::min(inGhdl.find('\n', start), inGhdl.size());
        std::string text = inGhdl.substr(start, end - start);
        if (text.rfind(inFile + ":", 0) == 0 && text.find("warning") == std::string::npos)
            return std::stoi(text.substr(inFile.size() + 1));
        start = end + 1;
    }
    return 0;
}

// A design file that the analyser and GHDL refuse at the same first line (0: both accept it).
struct T_GhdlCase {
    const char *mText;
    int mLine;
    bool m87 = false;
};

// Design files analysed by the session in the fixture's libraries: WORK with package FIX, STD
// with package STANDARD.
class DesignUnitTest : public TavikTest {
protected:
    void SetUp() override {
        TavikTest::SetUp();
        gSession.mCommand = T_Options();
        gMessages = T_MessageState();
        writeFixture("fx", FIXTURE_VHDL93);
    }
    void TearDown() override {
        vif_FreeStore();
        lib_CloseAllLibraries();
        TavikTest::TearDown();
    }

    void writeFixture(const std::string &inDirectory, FixtureLanguage inLanguage) {
        bool written = false;
        captured([&] { written = fixture_WriteLibraries(path(inDirectory), inLanguage); });
        ASSERT_TRUE(written);
        lib_CloseAllLibraries();
    }
    // Analyses the text in the library (notes shown).
    T_TavikRun comp(const std::string &inText, const std::string &inOption = "-k93",
                    const std::string &inLibrary = "fx/WORK", const std::string &inFile = "f.vhd") {
        writeFile(path(inFile), inText);
        return run({"comp", "-w", path(inLibrary), inOption, "-sNOTE", inFile});
    }
    // Each text is refused by the analyser and by GHDL at the same first line (0: both accept
    // it), under '87 rules where the case says so (GHDL on FIX's text first).
    template <typename T_Cases> void compareWithGhdl(const T_Cases &inCases) {
        std::string ghdl = onPath("ghdl");
        if (ghdl.empty())
            GTEST_SKIP() << "ghdl is not installed";
        writeFixture("f87", FIXTURE_VHDL87);
        for (const char *library : {"fx", "f87"}) {
            T_ProgramRun fix =
                runProgram(mDir, "",
                           {ghdl, "-a", library[1] == 'x' ? "--std=93" : "--std=87",
                            "--workdir=" + path(library), path(library) + "/fix.vhd"});
            ASSERT_EQ(fix.mStatus, 0) << fix.mErr;
        }
        int number = 0;
        for (const T_GhdlCase &c : inCases) {
            SCOPED_TRACE(c.mText);
            std::string file = "c" + std::to_string(++number) + ".vhd";
            std::string library = c.m87 ? "f87" : "fx";
            T_TavikRun analysed = comp(c.mText, c.m87 ? "-k87" : "-k93", library + "/WORK", file);
            T_ProgramRun reference = runProgram(
                mDir, "",
                {ghdl, "-a", c.m87 ? "--std=87" : "--std=93", "--workdir=" + path(library), file});
            EXPECT_EQ(firstErrorLine(analysed.mErr), c.mLine) << analysed.mErr;
            EXPECT_EQ(firstGhdlLine(reference.mErr, file), c.mLine) << reference.mErr;
            EXPECT_EQ(analysed.mResult == 1, c.mLine == 0);
            EXPECT_EQ(reference.mStatus == 0, c.mLine == 0);
        }
    }
    // The kind of a unit of the library, 0 when it holds none of that name.
    int kindOf(const std::string &inUnit, const std::string &inLibrary = "fx/WORK") {
        int kind = 0;
        captured([&] {
            T_LibraryEntry *library = lib_OpenWorkLibraryQuiet(path(inLibrary));
            T_UnitEntry *entry = library != nullptr ? lib_FindUnitEntry(library, inUnit) : nullptr;
            kind = entry != nullptr ? library->mKinds[entry->mIndex] : 0;
        });
        lib_CloseAllLibraries();
        return kind;
    }
};
