/*
 * Runs whole command lines through the tokenizer and the parser, and checks the words, the return
 * value, the console text, gOptions, and the variables published to the environment and Tcl. One
 * Tcl interpreter is created before the first test and serves the whole suite. Before each test a
 * scratch directory is filled with small files, because the parser rejects names that do not
 * exist. gOptions and the environment belong to the process, so a result must be read before the
 * next parse, and the test that moves HOME puts it back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "kernel/shell/cmdline.h"
#include "kernel/shell/console.h"
#include "kernel/shell/tcl.h"
#include "korva/shell.h"
#include "support/scratch.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

class CommandLine : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(tcl_CreateInterpreter(), 1); }
    static void TearDownTestSuite() { tcl_DeleteInterpreter(); }

    void SetUp() override {
        mDirectory = tempPath("");
        // The results of mkdir are not looked at, so a directory that exists already is simply
        // used again.
        mkdir(mDirectory.c_str(), 0777);
        mkdir((mDirectory + "/sub dir").c_str(), 0777);
        for (const char *name : {"amp.cir", "amp.nsx", "amp.pat", "sub dir/b.sp", "mod.ca"})
            std::ofstream(mDirectory + "/" + name) << "* test\n";
    }

    // Parses the line; the console text it printed, if any, comes back in outText.
    int16_t parse(const std::string &inLine, std::string *outText = nullptr) {
        // The capture has to begin before the parse, and the console is released before the
        // capture ends, so that anything written up to then lands in text and not in the test log.
        CaptureStdout();
        int16_t usable = cmdline_Parse(inLine.c_str());
        console_Release();
        std::string text = GetCapturedStdout();
        if (outText != nullptr)
            *outText = text;
        return usable;
    }

    std::string mDirectory;
};

TEST_F(CommandLine, WordsAreSplitAtBlanksAndGroupedByQuotes) {
    struct Case {
        const char *line;
        std::vector<std::string> words;
    } cases[] = {
        {"korva  -b\t-v  x.cir ", {"korva", "-b", "-v", "x.cir"}},
        {"korva \"a b/c.cir\" -o", {"korva", "a b/c.cir", "-o"}},
        {"korva \"\" -o", {"korva", "", "-o"}},
        {"korva \"a b -o", {"korva"}},
        {"korva -o \"", {"korva", "-o"}},
        {"", {}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> words;
        std::string word;
        const char *cursor = c.line;
        // The return value ends the loop, not an empty word, because a pair of quotes with nothing
        // between them is a word of its own. A quote that is never closed ends the list: korva "a
        // b -o gives korva alone.
        while (cmdline_NextToken(word, cursor))
            words.push_back(word);
        EXPECT_EQ(words, c.words) << c.line;
    }
}

TEST_F(CommandLine, OptionsAndTheirChecks) {
    using Check = std::function<bool(const T_CommandLineOptions &)>;
    std::string d = mDirectory;
    // Several cases turn on how paths are read. Quotes keep a path with a blank together, while a
    // backslash before the blank does not, so that path breaks in two and its first half is not
    // found. In /./x/../amp.cir the directory x was never created, yet the line is accepted: the
    // path is reduced as text to amp.cir instead of being followed on disk.
    struct Case {
        std::string line;
        int16_t usable;
        const char *message; // printed on the console, or null for nothing
        Check check;
    } cases[] = {
        {"korva -bt " + d + "/amp.cir", 1, nullptr,
         [](auto &o) { return o.mBatch && o.mTransient && !o.mAc; }},
        {"korva --batch --ac --dc --noise --operating-point --power-up --transient " + d +
             "/amp.nsx",
         1, nullptr,
         [](auto &o) {
             // The long names set the same fields as the letters, and verify has to stay off
             // because the line does not name it.
             return o.mBatch && o.mAc && o.mDc && o.mNoise && o.mOperatingPoint && o.mPowerup &&
                    o.mTransient && !o.mVerify;
         }},
        {"korva -b -s -o -t " + d + "/amp.pat", 1, nullptr,
         [](auto &o) { return o.mSweep && o.mOperatingPoint && o.mTransient; }},
        {"korva -bm -v --no-wait --force " + d + "/amp.cir", 1, nullptr,
         [](auto &o) { return o.mMonteCarlo && o.mVerify && !o.mWait && o.mForce; }},
        {"korva -b -v \"" + d + "/sub dir/b.sp\"", 1, nullptr,
         [d](auto &o) { return std::string(o.mFileName) == d + "/sub dir/b.sp"; }},
        {"korva -b -v " + d + "/sub\\ dir/b.sp", 0, "ERROR: file '", nullptr},
        {"korva -b -v " + d + "/amp.cir " + d + "/missing.cir", 0,
         "ERROR: file '__DIR__/missing.cir' does not exist\n\n", nullptr},
        {"korva -b -v " + d + "/./sub dir/../amp.cir", 0, "ERROR: file '", nullptr},
        {"korva -b -v " + d + "/./x/../amp.cir", 1, nullptr,
         [d](auto &o) { return std::string(o.mFileName) == d + "/amp.cir"; }},
        {"korva -bq x", 0, "ERROR: unknown option q in combination '-bq'\n\n", nullptr},
        {"korva --foo", 0, "ERROR: unknown option '--foo'\n\n", nullptr},
        {"korva -b --VIEW x.tmf", 0, "ERROR: unknown option '--VIEW'\n\n", nullptr},
        {"korva /bt", 0, "ERROR: file '/bt' does not exist\n\n", nullptr},
        {"korva -b", 0, "ERROR: no analysis specified\n\n", nullptr},
        {"korva -b -n", 0, "ERROR: a circuit netlist file must be specified\n\n", nullptr},
        {"korva -b -v " + d + "/mod.ca", 0, "ERROR: a circuit netlist file must be specified\n\n",
         nullptr},
        {"korva -b -o -A " + d + "/mod.ca", 0,
         "ERROR: compilations cannot be specified with other analysis\n\n", nullptr},
        {"korva -b -s -m -o " + d + "/amp.cir", 0,
         "ERROR: sweep and monte carlo cannot be specified at the same time\n\n", nullptr},
        {"korva -b -A " + d + "/mod.ca", 1, nullptr, [](auto &o) { return o.mCompileAnalog; }},
        {"korva -A " + d + "/mod.ca", 0,
         "ERROR: --ca and --cl are only available in batch mode\n\n", nullptr},
        {"korva -b --cl", 0, "ERROR: a C module file must be specified\n\n", nullptr},
        {"korva -b -v --view " + d + "/amp.cir", 0,
         "ERROR: --view is only available in graphic mode\n\n", nullptr},
        {"korva --view " + d + "/amp.cir", 0, "ERROR: a waveform file must be specified\n\n",
         nullptr},
        {"korva " + d + "/sub dir", 0, "ERROR: file '", nullptr},
        {"korva \"" + d + "/sub dir\"", 0,
         "ERROR: '__DIR__/sub dir' is a directory instead of a file\n\n", nullptr},
        {"korva -v -V", 0, "  Release 5.5.0 of ", nullptr},
        {"korva -u", 0, "    -V, --version            display version\n", nullptr},
        {"korva -REGSERVER -Embedding --VHDL-builtins", 1, nullptr,
         [](auto &o) { return o.mRegServer && o.mEmbedding && o.mVhdlBuiltins && !o.mLoad; }},
        {"korva " + d + "/amp.cir", 1, nullptr,
         [](auto &o) { return !o.mBatch && o.mLogo && o.mLoad && o.mWait; }},
        {"korva -nologo -noload -sl", 1, nullptr,
         [](auto &o) { return !o.mLogo && !o.mLoad && o.mSlave && o.mFileName[0] == '\0'; }},
    };
    for (const Case &c : cases) {
        std::string text;
        EXPECT_EQ(parse(c.line, &text), c.usable) << c.line << "\n" << text;
        if (c.message != nullptr) {
            // The scratch directory is known only at run time, so __DIR__ in an expected message
            // stands for it and is replaced before the search. The message needs to be only a part
            // of the output, which lets a case give just the start of an error or one line of the
            // usage text.
            std::string message = c.message;
            size_t at = message.find("__DIR__");
            if (at != std::string::npos)
                message.replace(at, 7, d);
            EXPECT_NE(text.find(message), std::string::npos) << c.line << "\n" << text;
        } else {
            // A case without a message demands complete silence, so a stray notice on an accepted
            // line fails too.
            EXPECT_EQ(text, "") << c.line;
        }
        // Rejected lines carry an empty check, and calling an empty std::function throws. The
        // others look at gOptions now, while it still holds the result of this line.
        if (c.check) {
            EXPECT_TRUE(c.check(gOptions)) << c.line;
        }
    }
}

TEST_F(CommandLine, EveryParseStartsFromTheDefaults) {
    ASSERT_EQ(parse("korva -bt --no-wait " + mDirectory + "/amp.cir"), 1);
    // A bare korva names no option and no file, so batch, transient, no-wait and the file name
    // from the first line would all still be there if the parse did not reset them.
    ASSERT_EQ(parse("korva"), 1);
    EXPECT_FALSE(gOptions.mBatch || gOptions.mTransient);
    EXPECT_EQ(gOptions.mWait, 1);
    EXPECT_EQ(gOptions.mFileName[0], '\0');
}

TEST_F(CommandLine, PublishesTheInstallationToTheProcessAndTcl) {
    std::string home = mDirectory + "/home";
    mkdir(home.c_str(), 0777);
    // Copied into a string because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    std::string realHome = getenv("HOME") != nullptr ? getenv("HOME") : "/";
    setenv("HOME", home.c_str(), 1);
    // A parse keeps a user library that is already set, and earlier tests in this process have
    // parsed too. It must be unset for the default below the new HOME to be used.
    unsetenv("KORVA_USERLIB");
    ASSERT_EQ(parse("korva"), 1);
    // The installation is the parent of the directory that holds the kernel.
    std::string kernel = gOptions.mProgramName;
    // Each cut drops one last part of the path: /opt/korva/bin/korva would become /opt/korva/bin
    // here and /opt/korva on the next line.
    std::string root = kernel.substr(0, kernel.rfind('/'));
    root = root.substr(0, root.rfind('/'));
    struct {
        const char *name;
        std::string value;
    } expected[] = {
        {"KORVA_RELEASE", "5.5.0"},
        {"KORVA_MAJOR", "5"},
        {"KORVA_MINOR", "5"},
        {"KORVA_REVISION", "0"},
        {"KORVA_VERSION", "linux"},
        {"KORVA_ROOT", root},
        {"VHDLLIBDIR", root + "/lib/vhdl"},
        {"KORVA_USERLIB", home + "/korvalib"},
    };
    for (const auto &variable : expected) {
        const char *value = getenv(variable.name);
        // Stops the test on a missing variable, since comparing a null pointer with a std::string
        // is undefined.
        ASSERT_NE(value, nullptr) << variable.name;
        EXPECT_EQ(value, variable.value) << variable.name;
        // The same name is expanded as a Tcl variable, for example $KORVA_ROOT, and must give the
        // same value as the environment.
        std::string reference = std::string("$") + variable.name;
        const char *inTcl = KORVA_TclExpand(reference.c_str());
        ASSERT_NE(inTcl, nullptr) << variable.name;
        EXPECT_EQ(inTcl, variable.value) << variable.name;
    }
    struct stat status;
    // The test created only home itself, so the parse has to make the korvalib directory as well
    // as name it.
    EXPECT_EQ(stat((home + "/korvalib").c_str(), &status), 0);
    EXPECT_STREQ(KORVA_GetPreferenceFile(), "korva.ini");

    // A user library that is set already stays as it is.
    setenv("KORVA_USERLIB", "/somewhere/else", 1);
    ASSERT_EQ(parse("korva"), 1);
    EXPECT_STREQ(getenv("KORVA_USERLIB"), "/somewhere/else");
    // HOME is shared by the whole process, so it goes back to its earlier value, or to / if it was
    // not set.
    setenv("HOME", realHome.c_str(), 1);
}

} // namespace
