/*
 * Feeds single .LIB, .INC and .ENDL lines to the netlist parser and checks whether they are
 * accepted, what they print and what they read. A test writes small files with file(), passes a
 * line to parse(), and then looks at the effects: top-level device lines through readDevices(),
 * sub-circuit definitions, the file catalogue, recorded dependencies or the working directory.
 * Device lines add up over the parse() calls of one test, so a later readDevices() also shows what
 * earlier lines left.
 */
#include "kernel/netlist/libdirectives.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/common/circuit_files.h"
#include "kernel/common/describe.h"
#include "kernel/common/no_line_memory.h"
#include "kernel/netlist/parse.h"
#include "kernel/netlist/subckt.h"
#include "kernel/shell/tcl.h"
#include "korva/libraries.h"
#include "korva/settings.h"

namespace {

class LibraryDirectives : public CircuitFilesTest {
protected:
    // Parses a line of the netlist (or of a definition); the output of both channels.
    std::string parse(const std::string &inLine, int16_t inAccepted,
                      T_SubcktDefinition *ioDefinition = nullptr) {
        // Starts at a value that no caller expects, so the check below cannot pass unless the
        // parser's own result was stored.
        int16_t accepted = -1;
        auto [out, err] = captured(
            [&] { accepted = netlist_ParseEntry(nullptr, nullptr, ioDefinition, inLine.c_str()); });
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a method that returns a string. The caller gets the output even when the result is
        // wrong.
        EXPECT_EQ(accepted, inAccepted) << inLine << "\n" << out << err;
        return out + err;
    }

    // The names of the device lines read at the top level.
    static std::string readDevices() {
        // Joins the names in reading order, which lets the tests check the order of nested files
        // as well as their content.
        std::string names;
        const T_SubcktDefinition *top = topLevel();
        for (int32_t i = 0; i < top->mDeviceLineCount; i++)
            names += std::string(i > 0 ? " " : "") + top->mDeviceLines[i].mName;
        return names;
    }

    // The section is the file that holds the directive and the key is the file it names, so each
    // nesting step is looked up on its own.
    std::string dependency(const std::string &inSection, const std::string &inKey) const {
        char value[64] = "";
        KORVA_GetPrivateProfileString(inSection.c_str(), inKey.c_str(), "", value, sizeof value,
                                      gSession.mDependency);
        return value;
    }
};

// TT comes in two blocks, the second in lower case, so a reader that stops at the first .ENDL or
// compares case would miss RTT2. The FF block between them names never.lib, which the tests here
// do not write: following that line while skipping FF would end in an error.
const char *const kCorners = "* process corners\n"
                             ".LIB TT\n"
                             "RTT1 A B 1\n"
                             ".ENDL TT\n"
                             ".LIB FF\n"
                             "RFF A B 1\n"
                             ".LIB 'never.lib' X\n"
                             ".ENDL\n"
                             ".lib tt\n"
                             "RTT2 A B 1\n"
                             ".endl tt\n";

TEST_F(LibraryDirectives, AnEntryIsReadWhereverTheLibraryHoldsIt) {
    file("corners.lib", kCorners);
    parse(".LIB corners.lib TT", 1);
    EXPECT_EQ(readDevices(), "RTT1 RTT2");
}

TEST_F(LibraryDirectives, ALibraryWithoutEntryIsReadWhole) {
    file("parts.lib", "R1 A B 1\n.SUBCKT PART A B\nR2 A B 1\n.ENDS\nR3 A B 1\n");
    parse(".LIB 'parts.lib'", 1);
    EXPECT_EQ(readDevices(), "R1 R3");
    // R2 belongs to the body of PART, which is why it is missing from the top-level names and
    // counted in the definition instead.
    ASSERT_NE(subckt_FindDefinition("PART"), nullptr);
    EXPECT_EQ(subckt_FindDefinition("PART")->mDeviceLineCount, 1);
}

TEST_F(LibraryDirectives, AMissingEntryIsOnlyAWarning) {
    file("corners.lib", kCorners);
    // The file exists and only the entry is absent, so the directive is still accepted. A missing
    // file is refused.
    std::string output = parse(".LIB \"corners.lib\" SS", 1);
    EXPECT_NE(output.find("WARNING: unable to find entry 'SS' in library file 'corners.lib' "
                          "(ignoring .LIB directive)\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(readDevices(), "");
}

TEST_F(LibraryDirectives, FilesThatCannotBeReadAreErrors) {
    // The .LIB message speaks of a file or directory because .LIB also takes directories, while
    // .INC takes files only.
    EXPECT_NE(parse(".LIB 'missing.lib' TT", 0)
                  .find("ERROR: unable to find file or directory \"missing.lib\"\n"),
              std::string::npos);
    EXPECT_NE(parse(".INC missing.inc", 0).find("ERROR: unable to find file \"missing.inc\"\n"),
              std::string::npos);
}

TEST_F(LibraryDirectives, RunningOutOfMemoryIsNoEndOfTheFile) {
    // A plain card stands before the overlong one. A reader that took the failed allocation for
    // the end of the file would return 1 after R1, so the expected 0 and the message tell the two
    // apart.
    file("wide.lib", "R1 A B 1\n" + overlongCard());
    file("wide.inc", "R1 A B 1\n" + overlongCard());
    // Made after the files are written and kept to the end of the test, so it covers both parses.
    NoLineMemory noMemory;
    EXPECT_NE(parse(".LIB wide.lib", 0)
                  .find("ERROR: unable to allocate for parsing of library \"wide.lib\" (out of "
                        "memory)\n"),
              std::string::npos);
    EXPECT_NE(parse(".INC wide.inc", 0)
                  .find("ERROR: unable to allocate for parsing of include \"wide.inc\" (out of "
                        "memory)\n"),
              std::string::npos);
}

TEST_F(LibraryDirectives, ModelFilesAndDirectoriesGoToTheCatalogue) {
    file("models.mdl", "* typ\n.MODEL RTYP R (R=1)\n.LIB TYP\nRLIB A B 1\n.ENDL\n");
    file("cells/inv.ckt", ".SUBCKT INV A Y\n.ENDS\n");
    // Without an entry a .mdl file is only catalogued. RLIB stays unread here, and the lookup
    // finds the file by its base name and extension.
    parse(".LIB models.mdl", 1);
    EXPECT_EQ(readDevices(), "");
    EXPECT_EQ(KORVA_FindFileDirectory("models", ".mdl", nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr),
              1);
    // A directory is catalogued through the files in it, so inv.ckt can be found although no line
    // named it.
    parse(".LIB 'cells'", 1);
    EXPECT_EQ(KORVA_FindFileDirectory("inv", ".ckt", nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr),
              1);
    // With an entry the same file is read.
    parse(".LIB models.mdl typ", 1);
    EXPECT_EQ(readDevices(), "RLIB");
}

TEST_F(LibraryDirectives, ALibraryOfSeveralLanguagesIsIndexed) {
    file("mixed.sp", ">>> SPICE\n.SUBCKT MIXED A B\n.ENDS\n>>> VERILOG\nmodule m; endmodule\n");
    parse(".LIB mixed.sp", 1);
    // The sub-circuit is not defined in the circuit at this point. The catalogue knows it by its
    // own name, MIXED with .ckt, and not by the name of the file mixed.sp.
    EXPECT_EQ(subckt_FindDefinition("MIXED"), nullptr);
    EXPECT_EQ(KORVA_FindFileDirectory("MIXED", ".ckt", nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr),
              1);
}

TEST_F(LibraryDirectives, AFileMayNotReadItselfAgain) {
    // The same entry again is a loop; another entry of the same file is not.
    file("self.lib", ".LIB A\n"
                     "RA A B 1\n"
                     ".LIB self.lib B\n"
                     ".LIB './self.lib' A\n"
                     ".ENDL A\n"
                     ".LIB B\n"
                     "RB A B 1\n"
                     ".ENDL B\n");
    std::string output = parse(".LIB self.lib A", 0);
    EXPECT_NE(output.find("ERROR: .LIB endless recursive loop\n"), std::string::npos) << output;
    // What was read before the loop was met stays in the circuit even though the line is refused.
    EXPECT_EQ(readDevices(), "RA RB");

    // Inside a library a bare word names an entry; a quoted one names the file.
    file("whole.lib", "RW A B 1\n.LIB 'whole.lib'\n");
    output = parse(".LIB whole.lib", 0);
    EXPECT_NE(output.find(".LIB endless recursive loop"), std::string::npos) << output;

    // Here the loop runs over two files, so comparing a file only with the one that directly names
    // it would not find it.
    file("a.inc", "RI A B 1\n.INCLUDE b.inc\n");
    file("b.inc", ".inc 'a.inc'\n");
    output = parse(".INC a.inc", 0);
    EXPECT_NE(output.find("ERROR: .INC endless recursive loop\n"), std::string::npos) << output;
}

TEST_F(LibraryDirectives, RelativePathsBelongToTheFileThatNamesThem) {
    // Each path starts from the directory of its own file: 'deeper/second.inc' from sub, and
    // '../parts.lib' from sub/deeper, which leads to sub/parts.lib.
    file("sub/first.inc", ".INC 'deeper/second.inc'\nR1 A B 1\n");
    file("sub/deeper/second.inc", "R2 A B 1\n.LIB '../parts.lib' P\n");
    file("sub/parts.lib", ".LIB P\nR3 A B 1\n.ENDL\n");
    std::string before = workingDir();
    parse(".INCLUDE sub/first.inc", 1);
    // A nested file is read at the place of its directive. R2 comes first, then R3 from the
    // library that second.inc names, and R1 only after the return to first.inc.
    EXPECT_EQ(readDevices(), "R2 R3 R1");
    EXPECT_EQ(workingDir(), before);
    // Each file is recorded under the file that named it.
    std::string netlistPath = netlist();
    EXPECT_EQ(dependency(netlistPath, mDir / "sub/first.inc"), "yes");
    EXPECT_EQ(dependency(mDir / "sub/first.inc", mDir / "sub/deeper/second.inc"), "yes");
    EXPECT_EQ(dependency(mDir / "sub/deeper/second.inc", mDir / "sub/parts.lib"), "yes");
}

// Paths take the values of environment variables, and nothing in them is run as a command.
TEST_F(LibraryDirectives, PathsExpandVariablesAndRunNothing) {
    // The $env(...) form is Tcl syntax, so the interpreter is created before the first path is
    // parsed.
    ASSERT_EQ(tcl_CreateInterpreter(), 1);
    ScopedEnv parts("KORVA_TEST_PARTS", mDir / "parts");
    file("parts/models.inc", "RENV A B 1\n");
    file("parts/models.lib", ".LIB TT\nRLIB A B 1\n.ENDL\n");
    parse(".INC '$env(KORVA_TEST_PARTS)/models.inc'", 1);
    parse(".LIB \"$env(KORVA_TEST_PARTS)/models.lib\" TT", 1);
    EXPECT_EQ(readDevices(), "RENV RLIB");

    // Opening a file with mode w creates it, so the marker would exist if the bracketed text had
    // been run as a command. The line itself is refused.
    std::string marker = mDir / "ran";
    std::string output = parse(".INC '[close [open " + marker + " w]].inc'", 0);
    EXPECT_FALSE(pathExists(marker)) << output;
    tcl_DeleteInterpreter();
}

TEST_F(LibraryDirectives, TheWorkingDirectoryComesBackAfterAFailure) {
    // The second line is the one that fails, so the parser is already inside sub when it gives up.
    // If it stayed there, later relative paths would start from the wrong directory.
    file("sub/bad.inc", "R1 A B 1\nQQ what\n");
    std::string before = workingDir();
    parse(".INC sub/bad.inc", 0);
    EXPECT_EQ(workingDir(), before);
    EXPECT_EQ(readDevices(), "R1");
}

TEST_F(LibraryDirectives, NamesAreFoundWhateverTheirCase) {
    file("Models/Parts.Lib", "RCASE A B 1\n");
    // Only the file name differs in case here; the directory is written as it was created.
    parse(".LIB Models/PARTS.LIB", 1);
    EXPECT_EQ(readDevices(), "RCASE");
}

TEST_F(LibraryDirectives, WrongFormsAreSyntaxErrors) {
    const char *const libHelp =
        "Valid syntaxes are:\n    .LIB <file>|'<path>'|\"<path>\" [<entry>]\n";
    const char *const incHelp = "Valid syntaxes are:\n    .INC{LUDE} <file>|'<path>'|\"<path>\"\n";
    struct Case {
        const char *mLine;
        const char *mError;
        const char *mHelp;
    };
    // None of these files is written, so a wrong form is reported as such even when the file is
    // missing. An entry may not be quoted, and the message repeats the directive as it was
    // spelled, .INC or .INCLUDE.
    const Case cases[] = {
        {".LIB", "ERROR: unexpected .LIB directive syntax\n", libHelp},
        {".LIB a.lib TT FF", "ERROR: unexpected .LIB directive syntax\n", libHelp},
        {".LIB FILE=a.lib", "ERROR: unexpected .LIB directive syntax\n", libHelp},
        {".LIB a.lib 'TT'", "ERROR: unexpected .LIB directive syntax\n", libHelp},
        {".INC a.inc b.inc", "ERROR: unexpected .INC directive syntax\n", incHelp},
        {".INCLUDE", "ERROR: unexpected .INCLUDE directive syntax\n", incHelp},
        {".ENDL A B", "ERROR: unexpected .ENDL directive syntax\n",
         "Valid syntaxes are:\n    .ENDL [<entry>]\n"},
    };
    for (const Case &c : cases) {
        std::string output = parse(c.mLine, 0);
        EXPECT_NE(output.find(c.mError), std::string::npos) << c.mLine << "\n" << output;
        EXPECT_NE(output.find(c.mHelp), std::string::npos) << c.mLine << "\n" << output;
    }
}

TEST_F(LibraryDirectives, InsideASubCircuitTheyAreRefused) {
    // Passing a definition to parse() makes the line count as part of that sub-circuit's body. The
    // name is set because the error quotes it.
    T_SubcktDefinition *amp = subckt_AllocEntry();
    amp->mName = KORVA_HashString(gCircuit.mDefinitionNames, nullptr, "AMP");
    EXPECT_NE(
        parse(".LIB a.lib", 0, amp).find("unexpected .LIB directive found in sub-circuit AMP"),
        std::string::npos);
    EXPECT_NE(parse(".INCLUDE a.inc", 0, amp)
                  .find("unexpected .INCLUDE directive found in sub-circuit AMP"),
              std::string::npos);
    EXPECT_NE(parse(".ENDL", 0, amp).find("unexpected .ENDL directive found in sub-circuit AMP"),
              std::string::npos);
}

TEST_F(LibraryDirectives, EndlOutsideItsEntryIsWarned) {
    EXPECT_EQ(parse(".ENDL", 1), "");
    EXPECT_EQ(parse(".ENDL FOO", 1),
              "WARNING: unexpected .ENDL FOO ignored (not in a library file)\n");
    struct Case {
        const char *mText;
        const char *mDirective;
        const char *mWarning;
    };
    // In the first case an entry is open, so the .ENDL name is compared with it. In the second the
    // library is read whole and there is no entry to match. Both remain warnings and the directive
    // is accepted.
    const Case cases[] = {
        {".LIB TT\nR1 A B 1\n.ENDL FF\n", ".LIB endl.lib TT",
         ".ENDL FF does not match .LIB TT in file '"},
        {"R1 A B 1\n.ENDL STRAY\n", ".LIB endl.lib",
         "unexpected .ENDL STRAY ignored (no matching .LIB entry specification in file '"},
    };
    for (const Case &c : cases) {
        // The file is rewritten for each case. The warning must quote the full path that file()
        // returns, up to the closing quote.
        std::string path = file("endl.lib", c.mText);
        std::string output = parse(c.mDirective, 1);
        EXPECT_NE(output.find(std::string("WARNING: ") + c.mWarning + path + "'"),
                  std::string::npos)
            << output;
    }
}

} // namespace
