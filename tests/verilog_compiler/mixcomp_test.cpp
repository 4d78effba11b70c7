// The compiler program run as the kernel and users run it: its command line, its console and
// its exit code.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "korva/z3av.h"
#include "support/scratch.h"
#include "vhdl_analyser/program_run.h"

namespace {

// Compared with the program's whole output, so tabs, blank lines and spelling are part of what is
// expected. A change to the help text in the program needs the same change here.
const char kUsage[] =
    "\nCommand Line options:\n---------------------\n\n"
    "-convert \n\tConverts a verilog 2001 design to its equivalent verilog 95.\n\n"
    "-optimal_multid_convert \n\tGenerates optimal array index expression\n"
    "\tin multi dimensional array conversion.\n\n"
    "-out <file_name> \n\tDecompiles the design to file <file_name>.\n"
    "\tThe default file name is \"v2k.final.v\"\n\n"
    "--ams \n\tApplication specific option to compile verilog AMS design.\n\n"
    "-work libname \n\tOverrides the logical library name by 'libname'.\n"
    "\tThe default logical library name is 'work'.\n\n"
    "+define+<macro_name>[=<macro_body>] \n\tDefines a macro in command line.\n\n"
    "-f <file_name> \n\tReads file <file_name> for other options.\n\n"
    "-y <dir_name>  \n\tSearches for unresolved modules in directory <dir_name>.\n\n"
    "-v <file_name> \n\tSearches for unresolved modules in file <file_name>.\n\n"
    "+libext+<ext> \n\tSearches in library directory using extension <ext>.\n\n"
    "+librescan \n\tSearches from the begining of library list for undefined modules\n"
    "\tAlso forces multiple search in the same library.\n\n"
    "+incdir+<'+' separated dir_names> \n\tFor `include files, searches '+' separated "
    "directories.\n\n"
    "-decompile_hierarchically \n\tdecompiles the top level modules of -work specific\n"
    "\tor by default work library and the elaborated hierarchy under those top levels.\n\n"
    "-help \n\tDisplays all command line options.\n\n\n";

// Runs mixcomp in a working directory of its own; its streams go to files beside it, so that
// what the working directory holds afterwards is what mixcomp wrote.
class Mixcomp : public testing::Test {
protected:
    // The directory is a level below mDir, which also receives the stream files of runProgram;
    // files() would list those if the two were the same.
    void SetUp() override { std::filesystem::create_directory(work()); }

    // Expected outputs build absolute paths from this, for instance the section names of the index
    // files, so it is more than a place to change into.
    std::string work() const { return mDir / "work"; }

    // Arguments may name files relative to work(), because the program inherits the directory that
    // is current when it starts. The status and the two streams come back in the result.
    T_ProgramRun run(const std::vector<std::string> &inArguments) {
        std::vector<std::string> words = {MIXCOMP_PROGRAM};
        words.insert(words.end(), inArguments.begin(), inArguments.end());
        // The program starts in the working directory, which the test leaves as it was.
        std::string saved = workingDir();
        // chdir acts on the whole test process. The checks around it are EXPECTs, so a failure
        // does not return early and the saved directory is restored afterwards.
        EXPECT_EQ(chdir(work().c_str()), 0);
        T_ProgramRun result = runProgram(mDir, "", words);
        EXPECT_EQ(chdir(saved.c_str()), 0);
        return result;
    }

    // The names in the working directory.
    std::vector<std::string> files() const {
        // Lists one level, with directories by their own name. The sorting is needed because
        // directory_iterator gives no fixed order and the tests compare whole lists.
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(work()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchDir mDir;
};

// The option is recognised in either case. Help counts as a command line that was not carried out:
// the usage goes to standard output, an error follows on standard error and the status is 1.
TEST_F(Mixcomp, HelpPrintsTheUsageAndFails) {
    for (const char *help : {"-help", "-HELP"}) {
        T_ProgramRun result = run({"--no-logo", help});
        EXPECT_EQ(result.mStatus, 1) << help;
        EXPECT_EQ(result.mOut, kUsage) << help;
        EXPECT_EQ(result.mErr, "ERROR: unable to process the command line arguments\n") << help;
    }
}

TEST_F(Mixcomp, NothingToAnalyseSucceedsWithoutIndexFiles) {
    T_ProgramRun banner = run({});
    EXPECT_EQ(banner.mStatus, 0) << banner.mErr;
    const std::string rule(65, '-');
    // The release line ends in a date that differs between builds, so the text is compared up to
    // "of ". After that the length is checked: 11 characters for a date in the form shown, and two
    // newlines.
    std::string prefix = rule + "\nKORVA\n" + rule + "\n  Verilog-AMS Compiler Release 5.5.0 of ";
    EXPECT_EQ(banner.mOut.substr(0, prefix.size()), prefix);
    // The build date, as "Jun 29 2005", ends the fourth line; an empty line ends the banner.
    EXPECT_EQ(banner.mOut.size(), prefix.size() + 11 + 2) << banner.mOut;
    EXPECT_EQ(banner.mOut.substr(banner.mOut.size() - 2), "\n\n");
    EXPECT_EQ(banner.mErr, "");

    T_ProgramRun quiet = run({"--no-logo"});
    EXPECT_EQ(quiet.mStatus, 0);
    EXPECT_EQ(quiet.mOut, "");
    // Unknown options are reported on standard output and do not fail the run. The two notices
    // differ by one space: "continuing .." after a minus option and "continuing.." after a plus
    // option.
    T_ProgramRun unknown = run({"--no-logo", "-foo", "+bar"});
    EXPECT_EQ(unknown.mStatus, 0) << unknown.mErr;
    EXPECT_EQ(unknown.mOut, "Unknown option -foo. Ignoring and continuing ..\n"
                            "Unknown option +bar. Ignoring and continuing..\n");
    EXPECT_EQ(unknown.mErr, "");
    // Holds for the three runs above together, since they share one working directory.
    EXPECT_TRUE(files().empty());
}

// A word that is no option is taken as a design file. The first error names the file and the
// second reports that the analysis as a whole failed.
TEST_F(Mixcomp, AMissingDesignFileFailsTheAnalysis) {
    T_ProgramRun result = run({"--no-logo", "x.v"});
    EXPECT_EQ(result.mStatus, 1);
    EXPECT_EQ(result.mErr,
              "ERROR: File 'x.v' does not exist.\nERROR: unable to analyse the design file\n");
}

TEST_F(Mixcomp, CommandFiles) {
    // The command file mixes an option, a C comment and a quoted name with a space. That the error
    // below names 'b c.v' shows that the comment was skipped and the quotes kept the name in one
    // piece.
    writeFile(work() + "/a.f", "-work mylib /* c */\n\"b c.v\"\n");
    T_ProgramRun quoted = run({"--no-logo", "-f", "a.f"});
    EXPECT_EQ(quoted.mStatus, 1);
    EXPECT_EQ(quoted.mErr,
              "ERROR: File 'b c.v' does not exist.\nERROR: unable to analyse the design file\n");

    T_ProgramRun missing = run({"--no-logo", "-f", "m.f"});
    EXPECT_EQ(missing.mStatus, 1);
    // The reason is printed on standard output, while standard error gets the general message
    // about the command line. The analysis error is absent because the run ends before a design
    // file is looked at.
    EXPECT_EQ(missing.mOut, "m.f is not a valid file\n");
    EXPECT_EQ(missing.mErr, "ERROR: unable to process the command line arguments\n");

    // A file that names itself stops at the nesting limit instead of reading forever.
    writeFile(work() + "/self.f", "-f self.f\n");
    T_ProgramRun self = run({"--no-logo", "-f", "self.f"});
    EXPECT_EQ(self.mStatus, 1);
    EXPECT_EQ(self.mOut, "self.f: command files nested too deeply\n");
    EXPECT_EQ(self.mErr, "ERROR: unable to process the command line arguments\n");
}

// Runs a full command line against an existing dependency index and checks the console, the index
// and the unit that was built.
TEST_F(Mixcomp, TheKernelsCommandLine) {
    std::string source = work() + "/top.v";
    std::string output = work() + "/out";
    // The includes are nested two deep, top.v to a.vh to inc/b.vh, so that the index has to list a
    // file the design does not name itself.
    writeFile(source, "`include \"a.vh\"\nmodule top; endmodule\n");
    writeFile(work() + "/a.vh", "`include \"inc/b.vh\"\n");
    std::filesystem::create_directories(work() + "/inc");
    writeFile(work() + "/inc/b.vh", "// b\n");
    std::filesystem::create_directory(output);
    // An index from earlier work with the section of another design file. The run has to leave
    // that section as it is and put its own after it.
    writeFile(output + "/c.dep", "[other.v]\nkept.vh=yes\n");
    // "-v" stands here without a file name, although the usage gives it one. If it took the next
    // word, "--no-logo" would be lost and the banner would come before the "Analysing" line, which
    // the check on the start of the output would catch.
    T_ProgramRun result =
        run({"-O", "-v", "--no-logo", "--ams", "--compile", source, "--output-dir", output,
             "--circuit", output + "/c", "--compiler", "gcc", "--timescale", "1ns/1fs"});
    // The options are the program's: no banner, and the one design file is analysed.
    EXPECT_EQ(result.mOut.find("Unknown option"), std::string::npos) << result.mOut;
    // rfind with position 0 can match at the very beginning and nowhere else, so this asks whether
    // the output starts with the line.
    EXPECT_EQ(result.mOut.rfind("Analysing design file " + source + "\n", 0), 0u) << result.mOut;
    // The dependency index lies at the circuit's base; the design file's section, named by its
    // absolute path, lists every file it included, at any depth, by absolute path.
    EXPECT_EQ(readFile(output + "/c.dep"), "[other.v]\nkept.vh=yes\n[" + source + "]\n" + work() +
                                               "/a.vh=yes\n" + work() + "/inc/b.vh=yes\n");
    // The analysis passes and the module is built into its unit library.
    EXPECT_EQ(result.mErr, "");
    EXPECT_EQ(result.mStatus, 0);
    // A unit file is named by library and module; without "-work" the library is "work", which
    // gives work_top.
    EXPECT_TRUE(pathExists(output + "/work_top.vlg"));
}

TEST_F(Mixcomp, PreprocessingListsTheTokensAsScanned) {
    // The source covers macros with and without arguments, a conditional, an include and tokens
    // that are easy to split wrongly, such as a based number, a system name and an escaped
    // identifier.
    writeFile(work() + "/top.v", "`define W 8\n`define F(a, b) a + b\n`ifdef A\n"
                                 "wire [`W-1:0] x = `F(`A, B);\n`else\nno\n`endif\n"
                                 "`include \"b.vh\"\n4'b1x0_1 $setupx \\bus[3] 1.5k\n");
    std::filesystem::create_directories(work() + "/inc");
    writeFile(work() + "/inc/b.vh", "\"text\" `ifdef B b `endif\n");
    // The plus in "+define+A=1+B" separates two macros: A becomes 1 and B is defined without a
    // body. So `F(`A, B) expands to "1 + B", and the `ifdef B in the included file lets "b"
    // through.
    T_ProgramRun plain = run({"-E", "+incdir+inc", "+define+A=1+B", "top.v"});
    EXPECT_EQ(plain.mStatus, 0) << plain.mErr;
    // Tokens are separated by single spaces. The based number 4'b1x0_1 comes out as three tokens,
    // and `W-1 as "8 - 1".
    EXPECT_EQ(plain.mOut, "wire [ 8 - 1 : 0 ] x = 1 + B ;\n\"text\" b\n"
                          "4 'b 1x0_1 $setupx \\bus[3] 1.5 k\n");
    // With "-E" the progress lines go to standard error, which leaves standard output to the
    // tokens.
    EXPECT_EQ(plain.mErr, "Analysing design file top.v\nAnalysing included file: inc/b.vh.\n"
                          "Back to file: top.v.\n");
    // No index file is written.
    EXPECT_EQ(files(), (std::vector<std::string>{"inc", "top.v"}));

    // Without the define the `else branch is taken and the included "b" disappears. With "--ams"
    // 1.5k is one number with a scale factor, where the run above split it into "1.5" and "k".
    T_ProgramRun ams = run({"-E", "--ams", "+incdir+inc", "top.v"});
    EXPECT_EQ(ams.mStatus, 0) << ams.mErr;
    EXPECT_EQ(ams.mOut, "no\n\"text\"\n4 'b 1x0_1 $setupx \\bus[3] 1.5k\n");
}

// Preprocessing goes on after an error, so one run reports six of them in source order and still
// fails at the end.
TEST_F(Mixcomp, PreprocessingErrorsNameFileAndLineAndFailTheRun) {
    writeFile(work() + "/top.v", "a\n`FOO\n`endif\n`timescale 2ns/1ps\n`include \"no.vh\"\n"
                                 "`line 40 \"n.cir\" 0\n`BAR\n`ifdef X\n");
    T_ProgramRun result = run({"-E", "top.v"});
    EXPECT_EQ(result.mStatus, 1);
    // The line before the first error has been written out by then.
    EXPECT_EQ(result.mOut, "a\n");
    EXPECT_EQ(result.mErr,
              "Analysing design file top.v\n"
              "ERROR: top.v(2): Undefined macro '`FOO'\n"
              "ERROR: top.v(3): `else or `elsif or `endif with no matching `ifdef or `ifndef.\n"
              "ERROR: top.v(4): Illegal syntax with '`timescale'.\n"
              "ERROR: top.v(5): File 'no.vh' does not exist.\n"
              "ERROR: n.cir(40): Undefined macro '`BAR'\n"
              "ERROR: n.cir(41): No matching `endif to `ifdef or `ifndef.\n");
}

// Tests the limit from both sides: 8191 characters pass and 8192 do not. The status is 2, unlike
// the 1 of the ordinary errors, and the message has no "ERROR: " in front.
TEST_F(Mixcomp, ALexemeOf8192CharactersEndsTheRun) {
    // A row of one letter scans as a single identifier, which the newline ends, so the length of
    // the string is the length of the lexeme.
    writeFile(work() + "/long.v", std::string(8191, 'a') + "\n");
    T_ProgramRun fits = run({"-E", "long.v"});
    EXPECT_EQ(fits.mStatus, 0);
    writeFile(work() + "/long.v", std::string(8192, 'a') + "\n");
    T_ProgramRun tooLong = run({"--no-logo", "long.v"});
    EXPECT_EQ(tooLong.mStatus, 2);
    EXPECT_EQ(tooLong.mErr, "token too large, exceeds YYLMAX\n");
}

// A written design without the location comments, which name the file read.
std::string withoutLocations(std::string inText) {
    for (size_t at = inText.find(" /* LINE_FILE "); at != std::string::npos;
         at = inText.find(" /* LINE_FILE ", at))
        inText.erase(at, inText.find(" */ ", at) + 4 - at);
    return inText;
}

TEST_F(Mixcomp, OutWritesTheAnalysedDesignThatAnalysesToTheSameText) {
    // The design has the parts that the checks below look for: an attribute, an automatic signed
    // function and a modulo expression.
    writeFile(work() + "/top.v", "module m(input a, output b);\n(* keep *) wire c;\n"
                                 "function automatic signed [3:0] f; input x; f = x; endfunction\n"
                                 "assign b = a % 2;\nendmodule\n");
    // Writes the design, reads the result back and writes it again. If the second text equals the
    // first, what was written kept its meaning for the analyser. The location comments are removed
    // for the comparison because they name top.v in one file and w1.v in the other.
    T_ProgramRun first = run({"--no-logo", "-out", "w1.v", "top.v"});
    ASSERT_EQ(first.mStatus, 0) << first.mErr;
    T_ProgramRun second = run({"--no-logo", "-out", "w2.v", "w1.v"});
    ASSERT_EQ(second.mStatus, 0) << second.mErr;
    auto written = [this](const char *inName) {
        return withoutLocations(readFile(work() + "/" + inName));
    };
    EXPECT_EQ(written("w1.v"), written("w2.v"));
    // Equality alone would also hold if something were lost in both texts, so these checks make
    // sure that the expression and the attribute are there.
    EXPECT_NE(written("w1.v").find("assign b = (a %  2 );"), std::string::npos);
    EXPECT_NE(written("w1.v").find("(* keep *) "), std::string::npos);

    // "-convert" writes Verilog-95: attributes as comments, no "automatic" or "signed".
    ASSERT_EQ(run({"--no-logo", "-convert", "-out", "w95.v", "top.v"}).mStatus, 0);
    // The names of the Verilog 2001 parts stay visible as comments, so both checks look for the
    // comment form.
    std::string converted = written("w95.v");
    EXPECT_NE(converted.find("/* keep */ "), std::string::npos) << converted;
    EXPECT_NE(converted.find("function /* signed */ [ 3 : 0 ] f"), std::string::npos) << converted;

    // A design that fails the analysis writes nothing; an output that cannot be written fails
    // the run and leaves no temporary file.
    writeFile(work() + "/bad.v", "module m; wire; endmodule\n");
    // "wire;" lacks a name, so the analysis stops before anything is written; the file list at the
    // end shows that bad_out.v does not exist.
    EXPECT_EQ(run({"--no-logo", "-out", "bad_out.v", "bad.v"}).mStatus, 1);
    T_ProgramRun unwritable = run({"--no-logo", "-out", "no/such/dir/w.v", "top.v"});
    EXPECT_EQ(unwritable.mStatus, 1);
    EXPECT_NE(unwritable.mErr.find("no/such/dir/w.v"), std::string::npos) << unwritable.mErr;
    // The list is complete, so a leftover temporary file from either failed run would show up
    // here.
    EXPECT_EQ(files(), (std::vector<std::string>{"bad.v", "top.v", "w1.v", "w2.v", "w95.v"}));
}

TEST_F(Mixcomp, AnalogModelsPrimitivesAndSpecifyBlocksReadBackAsWritten) {
    // The installation's standard natures and disciplines, a resistor, a capacitor on a named
    // branch with events, an analog function and filter, a flip-flop, a multiplexer and paths.
    writeFile(work() + "/top.v",
              "`include \"disciplines.vams\"\n`include \"constants.vams\"\n"
              "module res (p, n);\n  inout p, n;\n  electrical p, n;\n"
              "  parameter real R = 1k from (0:inf);\n  analog I(p, n) <+ V(p, n) / R;\nendmodule\n"
              "module cap (a, b);\n  inout a, b;\n  electrical a, b;\n  parameter real C = 1p;\n"
              "  branch (a, b) br;\n  real hits;\n"
              "  analog function real twice; input x; real x; twice = 2 * x; endfunction\n"
              "  analog begin\n    @(initial_step) hits = 0;\n"
              "    @(cross(V(a) - 0.5, +1)) hits = twice(hits) + `M_PI;\n"
              "    I(br) <+ C * ddt(V(br));\n    I(a) <+ laplace_nd(V(a), {1}, {1, 1e-3});\n"
              "  end\nendmodule\n"
              "module top;\n  electrical x, gnd;\n  ground gnd;\n  wreal w = 1.5;\n"
              "  res #(.R(2k)) r1 (x, gnd);\nendmodule\n");
    // Two primitives, one with state (an initial value and edges in its table) and one
    // combinational, and a module whose specify block has path delays, timing checks and pulse
    // controls.
    writeFile(work() + "/udp.v",
              "primitive dff (q, d, clk);\n  output q; reg q; input d, clk;\n  initial q = 1;\n"
              "  table\n    0 (01) : ? : 0;\n    1 (01) : ? : 1;\n    ? (1?) : ? : -;\n"
              "    * ? : ? : -;\n  endtable\nendprimitive\n"
              "primitive mux (o, a, b, s);\n  output o; input a, b, s;\n  table\n"
              "    0 ? 0 : 0;\n    1 ? 0 : 1;\n    ? 0 1 : 0;\n    ? 1 1 : 1;\n  endtable\n"
              "endprimitive\n"
              "module top (input d, clk, en, output q, o);\n  dff u1 (q, d, clk);\n"
              "  mux u2 (o, d, clk, en);\n  specify\n    specparam t = 1:2:3;\n"
              "    (d => q) = t;\n    (d, clk *> q, o) = (1, 2, 3);\n"
              "    (posedge clk => (q +: d)) = (2, 3);\n    if (en) (d => q) = 4;\n"
              "    ifnone (d => o) = 5;\n    $setup(d, posedge clk &&& en, 10);\n"
              "    $width(posedge clk, 20);\n    pulsestyle_onevent q, o;\n"
              "    showcancelled q;\n  endspecify\nendmodule\n");
    // Both designs are written to the same w1.v and w2.v, so after the loop w1.v holds the last
    // one. The check for the flip-flop that follows depends on udp.v coming last.
    for (const std::string &design : {std::string("top.v"), std::string("udp.v")}) {
        SCOPED_TRACE(design);
        // No include directory is given, and the two .vams files are not in the working directory,
        // so the program has to find them by itself.
        T_ProgramRun first = run({"--no-logo", "--ams", "-out", "w1.v", design});
        ASSERT_EQ(first.mStatus, 0) << first.mErr;
        T_ProgramRun second = run({"--no-logo", "--ams", "-out", "w2.v", "w1.v"});
        ASSERT_EQ(second.mStatus, 0) << second.mErr;
        // The same round trip as for "-out" above, here with analog code, primitives and specify
        // blocks.
        EXPECT_EQ(withoutLocations(readFile(work() + "/w1.v")),
                  withoutLocations(readFile(work() + "/w2.v")));
    }
    // The flip-flop's initial value is a one-bit literal.
    EXPECT_NE(readFile(work() + "/w1.v").find("q =  1'b1 ;"), std::string::npos);
}

// The kernel's command line for one design file: the units go to "out", the index to "c.units".
std::vector<std::string> compileWords(const std::string &inSource, const std::string &inWork) {
    // The source may be relative to the working directory or absolute, while the output paths are
    // built from inWork. The "out" directory is not made by the tests that use this; the program
    // creates it.
    return {"--no-logo", "--ams",       "--compile",  inSource, "--output-dir", inWork + "/out",
            "--circuit", inWork + "/c", "--compiler", "gcc",    "--timescale",  "1ns/1fs"};
}

// The names in the output directory that end with the suffix.
std::vector<std::string> outputFiles(const std::string &inDir, const std::string &inSuffix) {
    // The directory has to exist, because directory_iterator throws when it does not. A check for
    // an empty list therefore also shows that the output directory was made.
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(inDir)) {
        std::string name = entry.path().filename().string();
        // The length is compared first, since the subtraction in the next condition would wrap
        // round for a name shorter than the suffix.
        if (name.size() >= inSuffix.size() &&
            name.compare(name.size() - inSuffix.size(), inSuffix.size(), inSuffix) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A unit library loaded as the kernel loads it: local symbols, everything bound at once.
class LoadedUnit {
public:
    // RTLD_NOW resolves the library's symbols during loading, so an undefined function makes the
    // load fail here and not at its first call. A failed load leaves a null handle.
    explicit LoadedUnit(const std::string &inPath)
        : mHandle(dlopen(inPath.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    // Function pointers taken from the library stop being valid here, so they must not be used
    // after the LoadedUnit is gone.
    ~LoadedUnit() {
        if (mHandle != nullptr)
            dlclose(mHandle);
    }
    // A copy would hold the same handle, and the library would be closed once for each of them.
    LoadedUnit(const LoadedUnit &) = delete;
    LoadedUnit &operator=(const LoadedUnit &) = delete;

    // To be asserted before entry or text is used: with a null handle dlsym on Linux searches the
    // running program and not the unit.
    bool loaded() const { return mHandle != nullptr; }
    // Gives null when the library has no such name. The cast is unchecked, so F has to be the
    // entry's real function type.
    template <class F> F entry(const char *inName) const {
        return reinterpret_cast<F>(dlsym(mHandle, inName));
    }
    // Calls an entry that fills a caller's buffer and returns its text. A missing entry and a
    // refusal come back as texts in parentheses, so that a comparison fails with a readable value.
    std::string text(const char *inEntry, int32_t inSize = 1024) const {
        auto get = entry<T_Z3AVGetText>(inEntry);
        if (get == nullptr)
            return "(missing)";
        // The filling with '#' keeps a terminator that the entry did not write from being taken
        // for one it did. The buffer has one character more than the size the entry is told.
        std::vector<char> buffer(static_cast<size_t>(inSize) + 1, '#');
        // The entry answers 1 when it has written; another value means that the buffer must not be
        // read as a result.
        int16_t wrote = get(buffer.data(), inSize);
        return wrote == 1 ? std::string(buffer.data()) : "(not written)";
    }

private:
    void *mHandle;
};

TEST_F(Mixcomp, AModuleWithoutItemsBuildsAUnitTheKernelCanLoad) {
    writeFile(work() + "/top.v", "module top; endmodule\n");
    T_ProgramRun result = run(compileWords(work() + "/top.v", work()));
    ASSERT_EQ(result.mStatus, 0) << result.mOut << result.mErr;
    // A file with a single module gets no count; the test with three modules below expects "(1/3)"
    // and so on.
    EXPECT_EQ(result.mOut,
              "Analysing design file " + work() + "/top.v\nLibrary work building top...\n");
    EXPECT_EQ(result.mErr, "");
    for (const char *name : {"/out/work_top.hpp", "/out/work_top.cpp", "/out/work_top.vlg"})
        EXPECT_TRUE(pathExists(work() + name)) << name;
    // The section is named by the absolute path of the design file and has a line for each unit.
    EXPECT_EQ(readFile(work() + "/c.units"), "[" + work() + "/top.v]\nwork_top=yes\n");
    // The build leaves no temporary file behind when it succeeds.
    EXPECT_TRUE(outputFiles(work() + "/out", ".tmp").empty());

    LoadedUnit unit(work() + "/out/work_top.vlg");
    ASSERT_TRUE(unit.loaded()) << dlerror();
    char release[1024] = "";
    unit.entry<T_Z3AVGetReleaseString>("GetReleaseString")(release);
    // The text joins the compiler's name with the release that the banner prints as 5.5.0, here
    // with underscores.
    EXPECT_STREQ(release, "gcc_5_5_0");
    // Filled with "?" so that a name the unit does not write is noticed, above all the third,
    // which is expected to be empty.
    char names[3][1024] = {"?", "?", "?"};
    // Set to zero, so that a callback the unit leaves out stays null and the loop below finds it.
    T_Z3AVModelCallbacks callbacks = {};
    unit.entry<T_Z3AVGetModelCallbacks>("GetModelCallbacks")(names[0], names[1], names[2],
                                                             &callbacks);
    EXPECT_STREQ(names[0], "work");
    EXPECT_STREQ(names[1], "top");
    EXPECT_STREQ(names[2], "");
    const void *table[] = {reinterpret_cast<const void *>(callbacks.mGetGenericName),
                           reinterpret_cast<const void *>(callbacks.mGetPortName),
                           reinterpret_cast<const void *>(callbacks.mSetGeneric),
                           reinterpret_cast<const void *>(callbacks.mSetPort),
                           reinterpret_cast<const void *>(callbacks.mElaborate),
                           reinterpret_cast<const void *>(callbacks.mAmsLink),
                           reinterpret_cast<const void *>(callbacks.mAmsBim),
                           reinterpret_cast<const void *>(callbacks.mAmsConverge),
                           reinterpret_cast<const void *>(callbacks.mInitialize),
                           reinterpret_cast<const void *>(callbacks.mFinalize)};
    for (const void *callback : table)
        EXPECT_NE(callback, nullptr);
    // A module without parameters and ports answers null for an index beyond its list, whether the
    // index is 0 or 1.
    EXPECT_EQ(callbacks.mGetGenericName(0), nullptr);
    EXPECT_EQ(callbacks.mGetPortName(1), nullptr);
    EXPECT_EQ(unit.text("GetSourceFilePath"), work() + "/top.v");
    // The size includes the terminating null: 4 leaves room for three characters. With size 0 not
    // even the null fits, and the entry reports that it wrote nothing.
    EXPECT_EQ(unit.text("GetSourceFilePath", 4), work().substr(0, 3));
    EXPECT_EQ(unit.text("GetSourceFilePath", 0), "(not written)");
    EXPECT_EQ(unit.text("GetModelDependencies"), "");
}

TEST_F(Mixcomp, EveryModuleOfAFileIsAUnitOfItsIndexSection) {
    std::string source = work() + "/three.v";
    // top comes last and uses a twice, which the dependency list below has to show.
    writeFile(source, "module a; endmodule\nmodule b; endmodule\n"
                      "module top;\n  a a1();\n  b b1();\n  a a2();\nendmodule\n");
    // A section of another design file, there before the first run; it has to come through each of
    // the three runs unchanged.
    writeFile(work() + "/c.units", "[other.v]\nwork_x=yes\n");
    T_ProgramRun result = run(compileWords(source, work()));
    ASSERT_EQ(result.mStatus, 0) << result.mOut << result.mErr;
    EXPECT_EQ(result.mOut, "Analysing design file " + source +
                               "\nLibrary work building a (1/3)...\n"
                               "Library work building b (2/3)...\n"
                               "Library work building top (3/3)...\n");
    EXPECT_EQ(readFile(work() + "/c.units"),
              "[other.v]\nwork_x=yes\n[" + source + "]\nwork_a=yes\nwork_b=yes\nwork_top=yes\n");
    {
        // The inner block closes the library before the next run builds work_top.vlg again.
        LoadedUnit top(work() + "/out/work_top.vlg");
        ASSERT_TRUE(top.loaded()) << dlerror();
        // One line for each instance in source order, with the second a repeated and not merged.
        EXPECT_EQ(top.text("GetModelDependencies"), "a\nb\na\n");
        // "a\n" and the terminating null fill the three characters exactly, so the text is cut
        // after the first name.
        EXPECT_EQ(top.text("GetModelDependencies", 3), "a\n");
    }

    // A module deleted from the file leaves the section with the others.
    writeFile(source, "module a; endmodule\nmodule top;\n  a a1();\nendmodule\n");
    // The section is written anew from what the file holds now; b is gone from it although it was
    // built before.
    ASSERT_EQ(run(compileWords(source, work())).mStatus, 0);
    EXPECT_EQ(readFile(work() + "/c.units"),
              "[other.v]\nwork_x=yes\n[" + source + "]\nwork_a=yes\nwork_top=yes\n");

    // A file left without modules lists none.
    writeFile(source, "// nothing\n");
    ASSERT_EQ(run(compileWords(source, work())).mStatus, 0);
    // The section stays with its name and no units, so the design file is still known to the
    // index.
    EXPECT_EQ(readFile(work() + "/c.units"), "[other.v]\nwork_x=yes\n[" + source + "]\n");
}

// The same refusal that computeTimingControl raises in the timing-control tests, seen here from
// the command line with its status and without a unit.
TEST_F(Mixcomp, AnAlwaysThatNeverWaitsIsRefused) {
    writeFile(work() + "/f.v", "module f;\n  reg a, b;\n  always a = b;\nendmodule\n");
    T_ProgramRun result = run({"--no-logo", "--compile", "f.v", "--output-dir", "out", "--circuit",
                               "c", "--timescale", "1ns/1fs"});
    EXPECT_EQ(result.mStatus, 1);
    EXPECT_EQ(result.mErr, "ERROR: f.v(3): 'always' without event or delay control statement is "
                           "not allowed (infinite loop)\n");
    EXPECT_TRUE(outputFiles(work() + "/out", ".tmp").empty());
    // The refusal comes before a library exists, so there is neither a finished unit nor a
    // temporary file in the output directory.
    EXPECT_TRUE(outputFiles(work() + "/out", ".vlg").empty());
}

TEST_F(Mixcomp, AUnitTheCompilerRejectsFailsTheRunNamingLibraryAndModule) {
    // A library named by a C++ keyword makes a namespace that g++ refuses.
    writeFile(work() + "/top.v", "module top; endmodule\n");
    std::vector<std::string> words = compileWords("top.v", work());
    // The option goes in front of the kernel's words. The library name becomes the first part of
    // the unit's name, so the files are called int_top.
    words.insert(words.begin(), {"-work", "int"});
    T_ProgramRun result = run(words);
    EXPECT_EQ(result.mStatus, 1);
    // The C++ compiler's own message is passed on, with the name of the generated header, before
    // the program's summary.
    EXPECT_NE(result.mErr.find("int_top.hpp:"), std::string::npos) << result.mErr;
    EXPECT_NE(result.mErr.find("ERROR: compilation of library int module top failed (please "
                               "report this error to the Korva maintainers)\n"),
              std::string::npos)
        << result.mErr;
    EXPECT_TRUE(outputFiles(work() + "/out", ".tmp").empty());
    // The suffix "pp" matches both .cpp and .hpp. The generated sources stay after the failure, so
    // the compiler's messages can be followed to their lines.
    EXPECT_EQ(outputFiles(work() + "/out", "pp"),
              (std::vector<std::string>{"int_top.cpp", "int_top.hpp"}));
}

TEST_F(Mixcomp, UnitNamesThatWouldLeaveTheirDirectoryAreRefused) {
    // An escaped identifier runs from the backslash to the next blank and may hold characters such
    // as '.' and '/', which would then become part of a file name.
    writeFile(work() + "/top.v", "module top; endmodule\nmodule \\../x ; endmodule\n");
    T_ProgramRun result = run(compileWords("top.v", work()));
    EXPECT_EQ(result.mStatus, 1);
    EXPECT_EQ(result.mErr, "ERROR: top.v(2): unit name 'work_../x' refused: it may hold only "
                           "letters, digits, '_' and '$'\n");
    EXPECT_FALSE(pathExists(work() + "/x.cpp"));
    // The refusal concerns the second module; top, which comes before it in the file, is still
    // listed. The section has the absolute path although the source was given as "top.v".
    EXPECT_EQ(readFile(work() + "/c.units"), "[" + work() + "/top.v]\nwork_top=yes\n");
}

// The cases are a module with its own scale, a module without one when no default is given, and a
// precision of 10ns that is coarser than its unit of 1ns. The last fails even though a default is
// present.
TEST_F(Mixcomp, TheTimeScaleComesFromTheModuleOrTheDefault) {
    const struct {
        const char *source;
        bool defaultGiven;
        const char *error; // null for a build that passes
    } cases[] = {
        {"`timescale 1ns/1ps\nmodule t; endmodule\n", true, nullptr},
        {"module t; endmodule\n", false,
         "ERROR: t.v(1): module 't' has no user-defined timescale and no default timescale\n"},
        {"`timescale 1ns/10ns\nmodule t; endmodule\n", true,
         "ERROR: t.v(2): 'timescale directive: time precision must at least as precise as time "
         "unit\n"},
    };
    for (const auto &c : cases) {
        writeFile(work() + "/t.v", c.source);
        std::vector<std::string> words = {"--no-logo", "--compile", "t.v", "--output-dir",
                                          "out",       "--circuit", "c"};
        // The default differs from the module's own scale in its precision, 1fs against 1ps, so
        // the generated text shows which of the two was used.
        if (c.defaultGiven)
            words.insert(words.end(), {"--timescale", "1ns/1fs"});
        T_ProgramRun result = run(words);
        EXPECT_EQ(result.mStatus, c.error != nullptr ? 1 : 0) << c.source << result.mErr;
        EXPECT_EQ(result.mErr, c.error != nullptr ? c.error : "") << c.source;
        // The rounds share one working directory, so after a failed build the file read below
        // could be the one from an earlier round.
        if (c.error != nullptr)
            continue;
        // A module with its own time scale never warns of the default.
        std::string implementation = readFile(work() + "/out/work_t.cpp");
        EXPECT_NE(implementation.find("short cM0::smTimeScaleDefaultMsg = 0;\n"),
                  std::string::npos);
        // 9 and 12 are the negated powers of ten of 1ns and 1ps. Had the default been taken, the
        // second would be 15 for 1fs.
        EXPECT_NE(implementation.find(": vprModule(smFileName, smModuleName, inHierName, 9, 12)\n"),
                  std::string::npos);
        EXPECT_EQ(implementation.find("uses default timescale"), std::string::npos);
    }
}

// The analysis alone is run here, without "--compile", so these errors come up before a unit is
// built.
TEST_F(Mixcomp, SemanticErrorsFailTheRunAtTheirLine) {
    const struct {
        const char *text;
        const char *error;
    } cases[] = {
        {"module top;\n  wire a;\n  wire a;\nendmodule\n",
         "top.v(3): Object 'a', previously declared at line '2' in file 'top.v' again redeclared"},
        {"`default_nettype none\nmodule top;\n  wire b;\n  assign y = b;\nendmodule\n",
         "top.v(4): Undeclared identifier y."},
        {"module top (input [3:0] i, input [1:0] s);\n  wire [3:0] w;\n  assign w[s] = i[0];\n"
         "endmodule\n",
         "top.v(3): Bit-select/part-select on LHS of continuous assign has non-constant value."},
        {"module top;\n  genvar g;\n  always g = 1;\nendmodule\n",
         "top.v(3): Illegal use of genvar variable 'g'."},
        {"module sub (input a);\nendmodule\nmodule top;\n  wire a;\n  sub #(1, 2, 3) u (a);\n"
         "endmodule\n",
         "top.v(5): Instance parameter count mismatch for module sub."},
        {"module sub (input a, output y);\nendmodule\nmodule top;\n  wire a;\n"
         "  sub u (a, 1'b0);\nendmodule\n",
         "top.v(5): Variable, select or concat expression is only allowed here."},
        {"module top;\n  function f;\n    output o;\n    f = 0;\n  endfunction\nendmodule\n",
         "top.v(2): Function 'f' has no input port."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The same file is overwritten in each round, which is why the messages can all name
        // top.v.
        writeFile(work() + "/top.v", c.text);
        T_ProgramRun result = run({"--no-logo", "top.v"});
        EXPECT_EQ(result.mStatus, 1);
        // The message has to be present but need not be the whole output, so further errors that
        // follow from the first do not break the test.
        EXPECT_NE(result.mErr.find(std::string("ERROR: ") + c.error), std::string::npos)
            << result.mErr;
    }

    // Without a default net type the undeclared target is an implicit wire, declared before
    // its assignment.
    writeFile(work() + "/top.v", "module top;\n  wire b;\n  assign y = b;\nendmodule\n");
    // The design is the one refused above under `default_nettype none, here without the directive.
    // It is written out so that the wire the analyser added can be seen.
    T_ProgramRun implicit = run({"--no-logo", "-out", "w.v", "top.v"});
    ASSERT_EQ(implicit.mStatus, 0) << implicit.mErr;
    std::string written = readFile(work() + "/w.v");
    size_t wire = written.find("wire y");
    ASSERT_NE(wire, std::string::npos) << written;
    // Compares positions in the written text: the declaration has to come before the assignment
    // that uses the name.
    EXPECT_LT(wire, written.find("assign y = b"));
}

} // namespace
