// Analyses of declarations as a user runs them: package STANDARD from createstd's source into
// an empty library STD, then WORK units that map that STD.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "tavik_fixture.h"
#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/loader.h"
#include "vhdl_analyser/vif/store.h"

// The source of package STANDARD that createstd writes, up to its end, without the declarations
// the analysis does not take yet: NOW and FREQUENCY.
inline std::string standardSource(const std::string &inStd) {
    std::string kept;
    size_t start = 0;
    while (start < inStd.size()) {
        size_t end = inStd.find('\n', start);
        end = end == std::string::npos ? inStd.size() : end + 1;
        std::string line = inStd.substr(start, end - start);
        start = end;
        if (contains(line, "FUNCTION NOW") || contains(line, "FUNCTION FREQUENCY"))
            continue;
        kept += line;
        if (line == "END STANDARD;\n")
            break;
    }
    return kept;
}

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
    int mWorkCount = 0;
    std::string mLastWork;
};
