// The library file's keys and what the tool takes from them.
#include "quasso_fixture.h"

namespace {

class QuassoLibraryTest : public QuassoTest {
protected:
    // Each line keeps its newline, and blank lines stay as elements of their own, so an index plus
    // one is the line number that messages quote. Text after the last newline becomes a final line
    // without one, and empty text gives no lines.
    static std::vector<std::string> lines(const std::string &inText) {
        std::vector<std::string> result;
        size_t from = 0;
        while (from < inText.size()) {
            size_t end = inText.find('\n', from);
            // The end is set one past the newline or to the end of the text. Either way it lies
            // beyond the start, so the loop always advances.
            end = end == std::string::npos ? inText.size() : end + 1;
            result.push_back(inText.substr(from, end - from));
            from = end;
        }
        return result;
    }

    // Reads library.qsx; what was reported.
    T_Reported library(const std::string &inText, bool inRead = true) {
        write("library.qsx", inText);
        return reported([&] { EXPECT_EQ(QuassoReadLibrary(), inRead) << inText; });
    }
};

TEST_F(QuassoLibraryTest, KeysFindTheirValueBehindComments) {
    // Keys match in any case, and blank lines and those starting with * or ; are passed over
    // before the value. The second .MODEL must not win over the first.
    std::vector<std::string> file = lines("* keys in any order and case\n"
                                          ".model\n\n; the models\n  ./models.lib  \n"
                                          ".Command\n   korva -x \"a b\"  \n"
                                          ".SIMULATOR\n korva more\n.FORMAT\nicd\n"
                                          ".MODEL\nsecond.lib\n");
    std::string value;
    EXPECT_TRUE(QuassoLibraryValue(file, ".MODEL", value));
    EXPECT_EQ(value, "./models.lib");
    EXPECT_TRUE(QuassoLibraryValue(file, ".COMMAND", value));
    // The value's form depends on the key. A command keeps its case, inner spaces and newline, a
    // model path keeps its case, and simulator and format are cut to one word in upper case, so
    // "korva more" gives KORVA.
    EXPECT_EQ(value, "korva -x \"a b\"\n");
    EXPECT_TRUE(QuassoLibraryValue(file, ".SIMULATOR", value));
    EXPECT_EQ(value, "KORVA");
    EXPECT_TRUE(QuassoLibraryValue(file, ".FORMAT", value));
    EXPECT_EQ(value, "ICD");
    T_Reported output = reported([&] { EXPECT_FALSE(QuassoLibraryValue(file, ".SUBCKT", value)); });
    EXPECT_EQ(output.out, "WARNING: key '.SUBCKT' not found in library file 'library.qsx'\n");
}

TEST_F(QuassoLibraryTest, AKeyInPlaceOfAValueLeavesItEmpty) {
    std::vector<std::string> file = lines(".COMMAND\n.MODEL\n.SIMULATOR\n.FORMAT\n");
    std::string value = "x";
    T_Reported output = reported([&] { EXPECT_TRUE(QuassoLibraryValue(file, ".COMMAND", value)); });
    EXPECT_EQ(value, "");
    EXPECT_EQ(output.out, "WARNING: command line expected...\nLine 2, File library.qsx: .MODEL\n");
    EXPECT_TRUE(QuassoLibraryValue(file, ".MODEL", value));
    EXPECT_EQ(value, "");
    output = reported([&] { EXPECT_FALSE(QuassoLibraryValue(file, ".SIMULATOR", value)); });
    EXPECT_EQ(output.err, "ERROR: simulator name expected...\n");
    // .FORMAT is the last line here, and running out of file leaves it empty without failing.
    // Further down it is followed by .COMMAND, and that does fail.
    output = reported([&] { EXPECT_TRUE(QuassoLibraryValue(file, ".FORMAT", value)); });
    EXPECT_EQ(value, "");
    // With nothing after .SIMULATOR the lookup still fails, but the message names the library file
    // instead of only the missing name.
    file = lines(".MODEL\n.SIMULATOR\n");
    output = reported([&] { EXPECT_FALSE(QuassoLibraryValue(file, ".SIMULATOR", value)); });
    EXPECT_EQ(output.err, "ERROR: simulator name expected in library file 'library.qsx'...\n");
    file = lines(".FORMAT\n.COMMAND\n");
    output = reported([&] { EXPECT_FALSE(QuassoLibraryValue(file, ".FORMAT", value)); });
    EXPECT_EQ(output.err, "ERROR: format name expected (default is BINARY)\n");
}

TEST_F(QuassoLibraryTest, TheLibraryNamesSimulatorCommandAndFormat) {
    library(".SIMULATOR\neldo\n.COMMAND\n  run_it  --fast \t\n.FORMAT\nSPI3\n");
    EXPECT_TRUE(gQuassoLibrary.mAvailable);
    EXPECT_EQ(gQuassoLibrary.mSimulator, SIMULATOR_ELDO);
    // The newline that the plain lookup keeps is gone here, along with the trailing blanks and
    // tab, while the two inner spaces stay.
    EXPECT_EQ(gQuassoLibrary.mCommand, "run_it  --fast");
    EXPECT_EQ(gQuassoLibrary.mFormat, FORMAT_SPI3);
    library(".SIMULATOR\nKORVA\n.COMMAND\nkorva\n.FORMAT\nBINARIES\n");
    EXPECT_EQ(gQuassoLibrary.mFormat, FORMAT_BINARY);
    // The key .COMMAND is present but has no value, which costs only a warning. Reading goes on,
    // so the ICD format further down is still taken.
    T_Reported output = library(".SIMULATOR\nKORVA\n.COMMAND\n.MODEL\nm.lib\n.FORMAT\nICD\n");
    EXPECT_TRUE(gQuassoLibrary.mAvailable);
    EXPECT_EQ(gQuassoLibrary.mCommand, "");
    EXPECT_EQ(gQuassoLibrary.mFormat, FORMAT_ICD);
    EXPECT_NE(output.out.find("WARNING: expected command line in library file 'library.qsx'"),
              std::string::npos);
}

TEST_F(QuassoLibraryTest, AFaultyLibraryIsNoLibrary) {
    // Unlike the empty command above, a library with no .COMMAND key at all is refused. In the
    // second case the command is there, but the simulator is missing and that alone ends the
    // reading.
    const char *const cases[][2] = {
        {"", "ERROR: library file 'library.qsx' is empty\n"},
        {".COMMAND\nkorva\n", "ERROR: simulator name expected in library file 'library.qsx'\n"},
        {".SIMULATOR\nSPICE\n", "ERROR: unexpected simulator name found in library file "
                                "'library.qsx'\n"},
        {".SIMULATOR\nKORVA\n", "ERROR: expected command line in library file 'library.qsx'\n"},
    };
    for (const auto &test : cases) {
        T_Reported output = library(test[0], false);
        EXPECT_FALSE(gQuassoLibrary.mAvailable);
        EXPECT_EQ(output.err, test[1]) << test[0];
    }
    std::remove("library.qsx");
    T_Reported output = reported([] { EXPECT_FALSE(QuassoReadLibrary()); });
    EXPECT_EQ(output.err, "ERROR: unable to open library file 'library.qsx'\n");
}

TEST_F(QuassoLibraryTest, SubcircuitDirectoriesEndWithASeparator) {
    // The list runs from .SUBCKT to the end of the file, skipping the comment and the blank line.
    // Backslashes become slashes, and a slash is added only where the end lacks one, so "/abs/" is
    // not doubled.
    library(".SIMULATOR\nKORVA\n.COMMAND\nkorva\n.FORMAT\nBINARY\n.SUBCKT\n"
            "lib/cells\n* comment\n\n  ..\\shared\\  \n/abs/\n");
    std::vector<std::string> directories;
    ASSERT_TRUE(QuassoSubcircuitDirectories(directories));
    EXPECT_EQ(directories, (std::vector<std::string>{"lib/cells/", "../shared/", "/abs/"}));
    // This library reads successfully without .FORMAT and .SUBCKT. The missing .SUBCKT becomes an
    // error only when the directories are asked for.
    library(".SIMULATOR\nKORVA\n.COMMAND\nkorva\n");
    T_Reported output = reported([&] { EXPECT_FALSE(QuassoSubcircuitDirectories(directories)); });
    EXPECT_EQ(output.err, "ERROR: .SUBCKT key not found in file 'library.qsx'\n");
}

} // namespace
