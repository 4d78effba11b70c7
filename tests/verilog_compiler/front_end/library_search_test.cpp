// The library search: modules instantiated but not defined in the design are read from "-y"
// directories and "-v" files, pruned to what the design needs, bound, and gathered in a
// "uselib_work" library.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "korva/services.h"
#include "parse_fixture.h"

namespace {

// Analyses a small design whose module "sub" is missing and checks where the library search finds
// it, which units it keeps and what the instance is bound to. The fixture writes a directory of
// candidate files; a test names it, or a single library file, in the arguments and then inspects
// the messages, the "uselib_work" library and the binding. Units stay under the session's root
// between analyses, so a test that needs a fresh search releases the root first.
const char kTop[] = "module top;\n  wire a, y;\n  sub u (.a(a), .y(y));\nendmodule\n";

class LibrarySearch : public ParseTest {
protected:
    // The base class runs first because it prepares the directory that file() writes to. The set
    // has a chain, sub needing leaf, and two modules nothing refers to, unused and other, which
    // pruning must drop.
    void SetUp() override {
        ParseTest::SetUp();
        std::filesystem::create_directory(mDir / "lib");
        file("lib/sub.v", "module sub (input a, output y);\n  leaf l (a, y);\nendmodule\n"
                          "module unused;\nendmodule\n");
        file("lib/leaf.v", "module leaf (input a, output y);\n  assign y = a;\nendmodule\n");
        file("lib/other.v", "module other;\nendmodule\n");
    }

    // The names of the units of the library, in order.
    std::vector<std::string> unitsOf(const char *inLibrary) {
        // A library that does not exist gives the same empty list as one without units; where the
        // difference matters, a test looks the library up itself.
        std::vector<std::string> names;
        V2K_Lib *library = mSession->root()->findLibrary(inLibrary);
        for (size_t i = 0; library != nullptr && i < library->childCount(); i++)
            names.emplace_back(static_cast<V2K_DesignUnit *>(library->child(i))->getName());
        return names;
    }
};

TEST_F(LibrarySearch, FilesOfADirectoryDefineTheMissingModulesAndWhatTheyNeed) {
    // Three ways to ask for the same search: a directive in the source, "-y" with the default
    // extension, and "-y" with the extension given.
    const std::vector<std::string> designs[] = {
        {file("uselib.v", "`uselib dir=" + mDir / "lib" + " libext=.v\n" + kTop)},
        {"-y", mDir / "lib", file("top.v", kTop)},
        {"-y", mDir / "lib", "+libext+.v", file("top.v", kTop)},
    };
    for (const std::vector<std::string> &arguments : designs) {
        SCOPED_TRACE(arguments[0]);
        // Units of earlier runs would be found without a search.
        mSession->releaseRoot();
        T_Parse result = analyse(arguments);
        EXPECT_EQ(result.mResult, 1) << result.mOut << result.mErr;
        EXPECT_NE(result.mOut.find("Analysing library file " + mDir / "lib/sub.v\n"),
                  std::string::npos)
            << result.mOut;
        // Only what the design reaches is kept: leaf through sub, not unused nor other.
        EXPECT_EQ(unitsOf("uselib_work"), (std::vector<std::string>{"sub", "leaf"}));
        // Compares objects, not names: the instance must point at the unit held by the library.
        V2K_Object *sub = mSession->root()->findLibrary("uselib_work")->findInOwnScope("sub");
        EXPECT_EQ(topInstantiation(result)->getModule(), sub);
        EXPECT_EQ(result.mErr, "");
    }
    // With sub and leaf still under the root nothing would be searched, and the message about the
    // extension would not appear.
    mSession->releaseRoot();
    EXPECT_NE(analyse({"-y", mDir / "lib", file("top.v", kTop)})
                  .mOut.find("No libext provided, assuming default '.v' extension.\n"),
              std::string::npos);
}

TEST_F(LibrarySearch, AModuleFoundNowhereStaysUnbound) {
    T_Parse result =
        analyse({"-y", mDir / "lib", file("top.v", "module top;\n  missing m ();\nendmodule\n")});
    // An unresolved instance alone is no failure. Compare the missing directory in the next test,
    // which gives 0.
    EXPECT_EQ(result.mResult, 1);
    EXPECT_EQ(result.mOut.find("Analysing library file"), std::string::npos);
    EXPECT_EQ(topInstantiation(result)->getModuleBinding(), nullptr);
    EXPECT_EQ(unitsOf("uselib_work"), std::vector<std::string>{});
}

TEST_F(LibrarySearch, ADirectoryThatDoesNotExistFailsTheAnalysis) {
    EXPECT_EQ(analyse({"-y", mDir / "none", file("top.v", kTop)}).mResult, 0);
}

TEST_F(LibrarySearch, ALibraryFileIsSearchedLikeADirectory) {
    file("cells.v", "module sub (input a, output y);\n  assign y = a;\nendmodule\n"
                    "module cell;\nendmodule\n");
    T_Parse result = analyse({"-v", mDir / "cells.v", file("top.v", kTop)});
    EXPECT_EQ(result.mResult, 1) << result.mOut << result.mErr;
    EXPECT_EQ(unitsOf("uselib_work"), std::vector<std::string>{"sub"});
    // A second analysis binds to the units found before, and still makes a library beside
    // the first.
    result = analyse({"-v", mDir / "cells.v", file("top.v", kTop)});
    EXPECT_EQ(result.mResult, 1);
    EXPECT_EQ(result.mOut.find("Analysing library file"), std::string::npos) << result.mOut;
    // The name "uselib_work" is taken by the first analysis, so the second library gets a suffix.
    // It stays empty because sub was already there to bind to.
    ASSERT_NE(mSession->root()->findLibrary("uselib_work_0"), nullptr);
    EXPECT_EQ(unitsOf("uselib_work_0"), std::vector<std::string>{});
    EXPECT_EQ(topInstantiation(result)->getModule(),
              mSession->root()->findLibrary("uselib_work")->findInOwnScope("sub"));
}

// The directory is searched first and has no cell; cells.v then supplies cell, which needs leaf,
// and leaf is only in the directory already passed. Either option sends the search back to it,
// hence the order cell, leaf.
TEST_F(LibrarySearch, UnitsFoundByALaterEntryAreSearchedForInTheEarlierOnesAgain) {
    std::string cells = file("cells.v", "module cell (input a, output y);\n  leaf l (a, y);\n"
                                        "endmodule\n");
    std::string top = file("top.v", "module top;\n  wire a, y;\n  cell c (a, y);\nendmodule\n");
    for (const char *rescan : {"+other", "+librescan"}) {
        SCOPED_TRACE(rescan);
        // Otherwise the second round would bind to the units of the first and prove nothing about
        // its option.
        mSession->releaseRoot();
        T_Parse result = analyse({rescan, "-y", mDir / "lib", "-v", cells, "+libext+.v", top});
        EXPECT_EQ(result.mResult, 1) << result.mOut << result.mErr;
        EXPECT_EQ(unitsOf("uselib_work"), (std::vector<std::string>{"cell", "leaf"}));
        EXPECT_NE(topInstantiation(result)->getModule(), nullptr);
    }
}

TEST_F(LibrarySearch, LibraryErrorsFailTheAnalysis) {
    // This sub lacks the port y that the design connects by name, so the error arises only when
    // the instance is bound to it.
    file("bad.v", "module sub (input a);\nendmodule\n");
    T_Parse result = analyse({"-v", mDir / "bad.v", file("top.v", kTop)});
    EXPECT_EQ(result.mResult, 0);
    EXPECT_NE(result.mErr.find("Port 'y' doesnot exist for module 'sub'."), std::string::npos)
        << result.mErr;
}

TEST_F(LibrarySearch, LibraryFilesAreKeysOfTheDesignsDependencySection) {
    std::string top = file("top.v", kTop);
    ASSERT_EQ(analyse({"-y", mDir / "lib", top}).mResult, 1);
    std::string index = mDir / "index.dep";
    char value[8] = "";
    // The section is the design file's path and the key a library file's path. leaf.v was read for
    // sub and is listed.
    SERVICE_GetPrivateProfileString(top.c_str(), (mDir / "lib/leaf.v").c_str(), "", value,
                                    sizeof value, index.c_str());
    EXPECT_STREQ(value, "yes");
    // The default "" comes back for an absent key: other.v lies in the same directory but was not
    // needed. It also overwrites the "yes" left in the buffer.
    SERVICE_GetPrivateProfileString(top.c_str(), (mDir / "lib/other.v").c_str(), "", value,
                                    sizeof value, index.c_str());
    EXPECT_STREQ(value, "");
}

} // namespace
