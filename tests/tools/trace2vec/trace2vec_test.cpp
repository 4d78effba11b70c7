// trace2vec: configuration files, history reading, strobing and vector lines.
#include <gtest/gtest.h>

#include <unistd.h>

#include "support/captured.h"
#include "support/scratch.h"
#include "tools/trace2vec/program.h"
#include "tools/trace2vec/vectors.h"

namespace {

// A history as the kernel writes it: B at position 0, A at 1; A is 0 from 0, 1 from 10, 0 from
// 30; B is 1 from 0, 0 from 20; the run ends at 50.
const char kHistory[] = "0 50             2\nB A\n\n\n0 0 1 1 0\n10 1 1\n20 0 0\n30 1 0\n"
                        "50 0 0 1 0\n";

// The program's banner starts with this line, and errors() removes each copy of it. The newline
// belongs to the text, so removing a rule leaves no blank line behind.
const char kRule[] = "----------------------------------------------------------------------\n";

// What one call of the program left behind: its exit status, its two streams kept apart, and the
// vector file as it stood afterwards.
struct T_Run {
    int status;
    std::string out;
    std::string err;
    // The vector file, or "<none>".
    std::string vectors;
};

// Calls the program's main function inside the test process, with the scratch directory as the
// working directory. Files can therefore be given by bare names, and messages such as "file
// 'run.his' is empty" can be compared word for word.
class Trace2VecTest : public testing::Test {
protected:
    // The old directory must be stored before the change, since TearDown has no other way back.
    void SetUp() override {
        mOldDirectory = workingDir();
        ASSERT_EQ(chdir(mScratch.path().c_str()), 0);
    }
    // Runs before the fixture's members are destroyed, so the process has left the scratch
    // directory by the time mScratch goes away.
    void TearDown() override { ASSERT_EQ(chdir(mOldDirectory.c_str()), 0); }

    // Puts the program name in front of the arguments and calls Trace2VecMain. The file out.ims is
    // read whatever the status was, and it is not removed beforehand, so a second call in one test
    // can still see the file of the first.
    T_Run run(const std::vector<std::string> &inArguments) {
        std::vector<std::string> words = {"trace2vec"};
        words.insert(words.end(), inArguments.begin(), inArguments.end());
        std::vector<char *> argv;
        // The pointers refer to the characters held in words, so that vector must be complete
        // before this loop: adding a word later could move the strings and leave argv dangling.
        for (std::string &word : words)
            argv.push_back(word.data());
        T_Run result = {};
        // The status comes back through the reference the lambda holds, since captured() hands
        // back only the two streams.
        auto [out, err] = captured(
            [&] { result.status = Trace2VecMain(static_cast<int>(argv.size()), argv.data()); });
        result.out = out;
        result.err = err;
        // The same file as the relative name out.ims that convert() passes, because SetUp made the
        // scratch directory the current one.
        std::string vectors = mScratch / "out.ims";
        result.vectors = pathExists(vectors) ? readFile(vectors) : "<none>";
        return result;
    }

    // Converts the history with the configuration.
    T_Run convert(const std::string &inConfiguration, const std::string &inHistory = kHistory) {
        // Both inputs are written anew on each call, so cases in a loop don't inherit each other's
        // files. The last pair stays in place, and a later plain run() can use it.
        writeFile(mScratch / "run.cfg", inConfiguration);
        writeFile(mScratch / "run.his", inHistory);
        return run({"run.cfg", "run.his", "out.ims"});
    }

    // The messages of the error stream, without their rule lines.
    static std::string errors(const std::string &inErr) {
        std::string text = inErr;
        // Searches from the start again after each removal until no rule is left. The size of the
        // array counts the terminating null, hence the 1 taken off: the dashes and their newline
        // go, and nothing of the next line.
        for (size_t at; (at = text.find(kRule)) != std::string::npos;)
            text.erase(at, sizeof kRule - 1);
        return text;
    }

    ScratchDir mScratch;
    std::string mOldDirectory;
};

// A in the inputs, B in the outputs, period 20.
std::string configuration(const std::string &inSettings, const std::string &inInputs = "NAME = A",
                          const std::string &inOutputs = "NAME = B") {
    // The settings, the period among them, come before both sections, so a default offset given
    // there holds for A and B alike. Either section can be given several lines, joined by
    // newlines.
    return inSettings + "\n.INPUTS\n" + inInputs + "\n.ENDS\n.OUTPUTS\n" + inOutputs + "\n.ENDS\n";
}

TEST_F(Trace2VecTest, EveryPeriodGivesOneLineStrobedAtEachSignalsOffset) {
    // The strobes fall at 5, 25 and 45. A is 0, 1, 0 there and B is 1, 0, 0; each line starts with
    // the period's number, counted from 0, followed by the input column and then the output
    // column.
    T_Run result = convert(configuration(".PERIOD = 20\n.DEFAULT_OFFSET=5\n.SIGNAL_COLUMNS = 2"));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.vectors, "        0 0 1\n        1 1 0\n        2 0 0\n");
    // A reverse search limited to position 0 finds the text only at the very start, so this checks
    // that the banner opens the output.
    EXPECT_EQ(result.out.rfind(std::string(kRule) + "  TRACE2VEC", 0), 0u);
    EXPECT_NE(result.out.find("  Release 5.5.0 of "), std::string::npos);
    // Now the strobes are at 15, 35 and 55. The last one lies after the end of the history at 50,
    // and the period still gets its line, with both signals at 0.
    result = convert(configuration(".PERIOD = 20\n.DEFAULT_OFFSET = 15\n.SIGNAL_COLUMNS = 2"));
    EXPECT_EQ(result.vectors, "        0 1 1\n        1 0 0\n        2 0 0\n");
    // Each signal has its own offset; a default offset holds for the signals after it.
    result = convert(".PERIOD = 20\n.SIGNAL_COLUMNS = 2\n.INPUTS\nNAME = A OFFSET = 15\n.ENDS\n"
                     ".DEFAULT_OFFSET = 5\n.OUTPUTS\nNAME = B\n.ENDS\n");
    // A is strobed at 15, 35 and 55 and gives 1 0 0. Had the default of 5 that follows its section
    // reached back to it, its column would read 0 1 0.
    EXPECT_EQ(result.vectors, "        0 1 1\n        1 0 0\n        2 0 0\n");
}

TEST_F(Trace2VecTest, StrobesTakeTheValueAfterAChangeAtTheirTimeAndBeforeOneLater) {
    // S is 1 only from 15 up to 18 and again from 42, where the history ends. With a period of 10
    // that makes five windows, the last one cut short.
    const char *history = "0 42 1\nS\n0 0 0\n15 0 1\n18 0 0\n42 0 1\n";
    const struct {
        const char *offset;
        const char *vectors;
    } cases[] = {
        // The change at 15 is strobed at 15; at 13 the value before it is.
        {"5", "        0 0\n        1 1\n        2 0\n        3 0\n        4 0\n"},
        {"3", "        0 0\n        1 0\n        2 0\n        3 0\n        4 0\n"},
        // A strobe beyond the window holds the value at its end.
        {"12", "        0 0\n        1 0\n        2 0\n        3 0\n        4 0\n"},
        // The history ends in the last window: only strobes that have come take its values.
        {"2", "        0 0\n        1 0\n        2 0\n        3 0\n        4 1\n"},
    };
    // Offset 2 strobes the last window at 42 and sees the final change, giving 1. Offset 5 would
    // strobe it at 45, which the history never reaches, so the 0 from before 42 stands. One
    // section is enough here; .OUTPUTS is left out.
    for (const auto &test : cases) {
        T_Run result = convert(std::string(".PERIOD = 10\n.SIGNAL_COLUMNS = 1\n"
                                           ".INPUTS\nNAME = S OFFSET = ") +
                                   test.offset + "\n.ENDS\n",
                               history);
        EXPECT_EQ(result.vectors, test.vectors) << test.offset << result.err;
    }
}

TEST_F(Trace2VecTest, TimesBeyond32BitsKeepTheirWindows) {
    // 2^32 + 10 and 2^32 + 30 time units with a period of 2^31.
    const char *history = "0 4294967326 1\nS\n0 0 1\n4294967306 0 0\n4294967326 0 1\n";
    // The third strobe is at 2^32 + 20, between the fall at 2^32 + 10 and the rise at 2^32 + 30,
    // and reads 0. Cut to 32 bits, the fall would land at 10, ahead of the first strobe at 20, and
    // the first line would show 0 instead of 1.
    T_Run result = convert(".PERIOD = 2147483648\n.SIGNAL_COLUMNS = 1\n.INPUTS\nNAME = S "
                           "OFFSET = 20\n.ENDS\n",
                           history);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.vectors, "        0 1\n        1 1\n        2 0\n");
}

TEST_F(Trace2VecTest, ColumnsShowTheirValueDirectionAndControl) {
    // Unknown and high-impedance values; a bidirectional pin D in both sections, turned by C.
    const char *history = "0 40 4\nU Z D C\n0 0 2 1 3 2 1\n10 0 0 2 0 3 1\n20 3 0 2 0\n"
                          "30 3 3\n40 2 1 0 1\n";
    // No offset is given, so the strobes fall on 0, 10, 20, 30 and 40, right at the changes. The
    // values 2 and 3 both print as z in an input column and as x in an output column, as U and Z
    // show at 0. When C hands D to one section, the column in the other prints its idle letter: z
    // for the input at 10, x for the output at 20. A # line starts a new group, which sets D apart
    // by a blank.
    T_Run result = convert(".PERIOD = 10\n.SIGNAL_COLUMNS = 6\n"
                           ".INPUTS\nNAME = U\nNAME = Z\n#\n"
                           "NAME = D BIDIR = 1 CONTROL_NAME = C CONTROL_POLARITY = 1\n.ENDS\n"
                           ".OUTPUTS\nNAME = U\nNAME = Z\n#\n"
                           "NAME = D BIDIR = 1 CONTROL_NAME = C CONTROL_POLARITY = 1\n.ENDS\n",
                           history);
    ASSERT_EQ(result.status, 0) << result.err;
    // D's control has no value at 0, is 1 at 10 (the output column carries D), 0 at 20 (the
    // input column does) and unknown from 30.
    EXPECT_EQ(result.vectors, "        0 zz x xx x\n        1 0z z 0x 0\n        2 0z 0 0x x\n"
                              "        3 0z x 0x x\n        4 1z x 1x x\n");
}

TEST_F(Trace2VecTest, BusesGiveOneColumnPerBitFromTheHighest) {
    T_Trace2VecConfiguration configuration;
    // Made by hand, without a configuration file or a history. The signal b is four bits wide and
    // c is one, which adds up to the five signal columns set below.
    configuration.mSignals = {{"b", 4, 0, false, 0, 0, ""}, {"c", 1, 1, false, 0, 0, ""}};
    configuration.mGroups = {2};
    configuration.mSignalColumns = 5;
    T_Trace2VecColumns columns;
    ASSERT_TRUE(Trace2VecMakeColumns(configuration, columns));
    std::vector<std::string> names;
    for (const StrobeColumn &column : columns.mColumns)
        names.push_back(column.mName);
    // A signal of width 1 keeps its plain name, while a wider one gets an index for each bit. The
    // group counted two signals before; afterwards it counts their 4 + 1 columns.
    EXPECT_EQ(names, (std::vector<std::string>{"b[3]", "b[2]", "b[1]", "b[0]", "c"}));
    EXPECT_EQ(columns.mGroupColumns, (std::vector<long>{5}));
}

TEST_F(Trace2VecTest, SequenceFormatsLayOutTheLine) {
    // In the first format 'tseq' prints the start of the period, 0, 20 and 40, not the strobe
    // times 5, 25 and 45, and 'nseq' counts from 1. In the second, only the opening quote is
    // dropped; the closing one and the words after it are printed as they stand.
    const struct {
        const char *format;
        const char *vectors;
    } cases[] = {
        {"\"'tseq' 'list' ; 'nseq'\"", "        0 0 1 ;         1\n       20 1 0 ;         2\n"
                                       "       40 0 0 ;         3\n"},
        {"\"V 'list'\" trailing", "V 0 1\" trailing\nV 1 0\" trailing\nV 0 0\" trailing\n"},
        // The first character is taken for the opening quote.
        {"'nseq' 'list'", "nseq' 0 1\nnseq' 1 0\nnseq' 0 0\n"},
    };
    for (const auto &test : cases) {
        // The extra blanks after the equals sign are deliberate: they must be skipped before the
        // first character of the format is dropped.
        T_Run result = convert(configuration(std::string(".PERIOD = 20\n.DEFAULT_OFFSET = 5\n"
                                                         ".SIGNAL_COLUMNS = 2\n"
                                                         ".SEQUENCE_FORMAT =   ") +
                                             test.format));
        EXPECT_EQ(result.vectors, test.vectors) << test.format << result.err;
    }
}

TEST_F(Trace2VecTest, ConfigurationsAreCheckedBeforeAnythingIsWritten) {
    // Two columns are right for A and B at one bit each, so a case built on these settings fails
    // through its changed section alone. The unknown signal X also has one bit, passes the count,
    // and is missed only when the history is searched.
    const char *settings = ".PERIOD = 20\n.SIGNAL_COLUMNS = 2";
    // Faults found while converting come after the vector file was begun: they remove an
    // earlier one, which would pass for this run's.
    const struct {
        // The text to convert, the expected messages without their rule lines, and whether the
        // fault appears only after the vector file was begun.
        std::string configuration;
        const char *errors;
        bool converting;
    } cases[] = {
        {configuration(".SIGNAL_COLUMNS = 2"),
         "ERROR: incorrect configuration file format (incorrect strobing period)\n", false},
        {configuration(".PERIOD = 20\n.SIGNAL_COLUMNS = 3"),
         "ERROR: incorrect configuration file format (incorrect signal count)\n", false},
        {configuration(".PERIOD = 20"),
         "ERROR: incorrect configuration file format (incorrect signal count)\n", false},
        // Counted before any column is made.
        {configuration(settings, "NAME = A SIGNAL_WIDTH = 7777777777776"),
         "ERROR: incorrect configuration file format (incorrect signal count)\n", false},
        {configuration(".PERIOD 20"),
         "ERROR: incorrect configuration file format for keyword .PERIOD (expected '=')\n"
         ".PERIOD 20\n"
         "ERROR: incorrect configuration file format (incorrect format)\n",
         false},
        {configuration(".PERIOD = 2O"),
         "ERROR: incorrect configuration file format for keyword .PERIOD (bad value)\n"
         ".PERIOD = 2O\n"
         "ERROR: incorrect configuration file format (incorrect format)\n",
         false},
        {configuration(".PERIODE = 20"),
         "ERROR: incorrect configuration file format (found '.PERIODE' instead of keyword)\n"
         ".PERIODE = 20\n"
         "ERROR: incorrect configuration file format (incorrect format)\n",
         false},
        {configuration(settings, "NAME = A WIDTH = 2"),
         "ERROR: incorrect configuration file format (found 'WIDTH' instead of keyword)\n"
         "NAME = A WIDTH = 2\n"
         "ERROR: incorrect configuration file format (incorrect format)\n",
         false},
        {configuration(settings, "NAME ="),
         "ERROR: incorrect configuration file format for keyword NAME (bad value)\nNAME =\n"
         "ERROR: incorrect configuration file format (incorrect format)\n",
         false},
        {configuration(settings, "NAME = A SIGNAL_WIDTH = 0"),
         "ERROR: incorrect configuration file format for keyword SIGNAL_WIDTH (bad value)\n"
         "NAME = A SIGNAL_WIDTH = 0\n"
         "ERROR: incorrect configuration file format (incorrect format)\n",
         false},
        // A keyword before NAME ends the run at once.
        {configuration(settings, "NAME = A\n  *\nOFFSET = 3 NAME = C"),
         "ERROR: incorrect configuration file format for keyword OFFSET (no signal name)\n"
         "OFFSET = 3 NAME = C\n",
         false},
        {configuration(settings, "name = A\n#\n control_name = K"),
         "ERROR: incorrect configuration file format for keyword control_name (no signal "
         "name)\n control_name = K\n",
         false},
        {configuration(settings, "NAME = A NAME = C"),
         "ERROR: incorrect configuration file format for keyword NAME (second signal on one "
         "line)\nNAME = A NAME = C\n"
         "ERROR: incorrect configuration file format (incorrect format)\n",
         false},
        // Between two signals of a group only comments may stand.
        {configuration(settings, "NAME = A\n\nNAME = C"),
         "ERROR: incorrect configuration file format (found '' instead of NAME)\n", false},
        {configuration(settings, "NAME = A\nWIDTH = 2"),
         "ERROR: incorrect configuration file format (found 'WIDTH' instead of NAME)\n", false},
        {configuration(settings, "NAME = A\n.END"),
         "ERROR: incorrect configuration file format (found '.END' instead of ENDS)\n.END\n"
         "ERROR: incorrect configuration file format (incorrect format)\n",
         false},
        {configuration(settings) + ".INPUTS\nNAME = C\n.ENDS\n",
         "ERROR: incorrect configuration file format (more than 2 sections)\n.INPUTS\n", false},
        {configuration(settings, "NAME = X"), "ERROR: unknown signal 'X'\n", true},
        {configuration(settings, "NAME = A BIDIR = 1 CONTROL_NAME = K"),
         "ERROR: unknown control signal 'K'\n", true},
        {".PERIOD = 20\n.SIGNAL_COLUMNS = 0\n",
         "ERROR: incorrect configuration file format (incorrect signal count)\n", true},
    };
    for (const auto &test : cases) {
        // Written again for each case, so the check below tells a file left alone from one
        // removed, whatever the case before it did.
        writeFile(mScratch / "out.ims", "an earlier run\n");
        T_Run result = convert(test.configuration);
        EXPECT_EQ(result.status, 1) << test.configuration;
        EXPECT_EQ(errors(result.err), test.errors) << test.configuration;
        // A fault in the configuration itself must leave the earlier file as it was, while a fault
        // found during conversion must leave no file at all.
        EXPECT_EQ(result.vectors, test.converting ? "<none>" : "an earlier run\n")
            << test.configuration;
    }
}

TEST_F(Trace2VecTest, GroupsSetBlanksBetweenTheirColumns) {
    std::string inputs;
    // The history starts and ends at 0, so there is a single window and a single line of vectors.
    std::string history = "0 0 25\n";
    std::string changes = "0";
    // Each name is followed by its own # line, which makes 25 groups of one signal. The change
    // line collects pairs of position and value, so S0 is 0, S1 is 1, S2 is 0 and so on.
    for (int i = 0; i < 25; i++) {
        inputs += "NAME = S" + std::to_string(i) + "\n#\n";
        history += "S" + std::to_string(i) + " ";
        changes += " " + std::to_string(i) + " " + std::to_string(i % 2);
    }
    // The count is right, 25 + 8 + 1 = 34, so the run gets as far as looking up the names. The
    // bits of A are sought from the highest down, which is why A[7] is the one reported.
    T_Run result = convert(".PERIOD = 1\n.SIGNAL_COLUMNS = 34\n.INPUTS\n" + inputs +
                               ".ENDS\n.OUTPUTS\nNAME = A SIGNAL_WIDTH=8\nNAME=S0\n.ENDS\n",
                           history + "\n" + changes + "\n");
    ASSERT_EQ(result.status, 1);
    EXPECT_EQ(errors(result.err), "ERROR: unknown signal 'A[7]'\n");
    result = convert(".PERIOD = 1\n.SIGNAL_COLUMNS = 26\n.INPUTS\n" + inputs +
                         ".ENDS\n.OUTPUTS\nNAME = S0\n.ENDS\n",
                     history + "\n" + changes + "\n");
    ASSERT_EQ(result.status, 0) << result.err;
    // After the line number 0 come the 25 alternating inputs, ending with S24 at 0, and then S0
    // once more as the output. The # after the last input adds no second blank.
    EXPECT_EQ(result.vectors, "        0 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 0\n");
}

TEST_F(Trace2VecTest, HistoriesThatCannotBeReadAreReported) {
    const std::string cfg = configuration(".PERIOD = 20\n.SIGNAL_COLUMNS = 2");
    // Each message quotes the line where reading stopped, which is empty when the text ran out or
    // a blank line stood there. The cases are an empty file, a header with two numbers instead of
    // three, no change lines, fewer names than the header's count, a position without its value,
    // and a time that is not a number.
    const struct {
        const char *history;
        const char *errors;
    } cases[] = {
        {"", "ERROR: file 'run.his' is empty\n"},
        {"0 50\nB A\n", "ERROR: incorrect his file format\n0 50\n"},
        {"0 50 2\nB A\n\n\n", "ERROR: incorrect his file format\n\n"},
        {"0 50 3\nB A\n", "ERROR: incorrect his file format\n\n"},
        {"0 50 2\nB A\n0 0 1 1\n", "ERROR: incorrect his file format\n0 0 1 1\n"},
        {"0 50 2\nB A\nx 0 1\n", "ERROR: incorrect his file format\nx 0 1\n"},
    };
    for (const auto &test : cases) {
        T_Run result = convert(cfg, test.history);
        EXPECT_EQ(result.status, 1) << test.history;
        EXPECT_EQ(errors(result.err), test.errors) << test.history;
        EXPECT_EQ(result.vectors, "<none>");
    }
    // The loop's last pair of files is still there, so run.cfg is valid and only the history is
    // missing.
    T_Run result = run({"run.cfg", "none.his", "out.ims"});
    EXPECT_EQ(errors(result.err), "ERROR: file 'none.his' not found\n");
    result = run({"none.cfg", "run.his", "out.ims"});
    EXPECT_EQ(errors(result.err), "ERROR: file 'none.cfg' not found\n");
    // The run.his left by the loop has a bad change line, yet only the output file is reported: it
    // is opened before the changes are read.
    result = run({"run.cfg", "run.his", "missing/out.ims"});
    EXPECT_EQ(errors(result.err), "ERROR: Cannot open file 'missing/out.ims' to write\n");
}

TEST_F(Trace2VecTest, ThreeArgumentsOrTheUsageLine) {
    // Too few, none and too many. The program name that run() adds is not among them. The usage
    // line goes to the output stream and the error stream stays empty, although the status is 1.
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"a", "b"}, std::vector<std::string>{},
          std::vector<std::string>{"a", "b", "c", "d"}}) {
        T_Run result = run(arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "");
        EXPECT_NE(result.out.find("\nUsage: trace2vec <cfg> <his> <ims>\n"), std::string::npos);
    }
}

} // namespace
