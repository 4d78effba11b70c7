// netxfer as the toolbar runs it: against plsim serving a design, with the simulator loading
// what it wrote.
#include <fcntl.h>

#include "plsim_test.h"

namespace {

// Each test first starts plsim with a design, then runs the programs one after another in the same
// scratch directory. They pass their results on through files there, so the order of the runs
// matters.
class NetxferRuns : public PowerLogicTest {
protected:
    // Runs a program in the scratch directory; its exit status, its error output in mErrors.
    int run(std::vector<std::string> inArguments) {
        // The child changes the folder, not the test process, so relative names such as
        // divider.nsx mean the scratch directory while the test's own folder stays put.
        pid_t child = fork();
        if (child == 0) {
            if (chdir(mDir.path().c_str()) != 0)
                _exit(127);
            // The file is emptied at each run, so mErrors holds the messages of the last program
            // only.
            int errors = open("errors.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int nothing = open("/dev/null", O_WRONLY);
            dup2(errors, 2);
            dup2(nothing, 1);
            std::vector<char *> argv;
            // The pointers lead into the strings of inArguments, which the child keeps until execv
            // replaces it. The list must end with a null pointer.
            for (std::string &argument : inArguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            // execv searches no PATH, so the first argument has to be a path to the program. It
            // returns only on failure; _exit then ends the child without running the test
            // process's exit handlers or flushing its buffers a second time.
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        // Waiting comes before reading, so the error file is complete.
        waitpid(child, &status, 0);
        mErrors = readFile(mDir / "errors.txt");
        // A program ended by a signal has no exit status and gives -1, which matches no status the
        // tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int netxfer() { return run({NETXFER}); }
    int backAnnotate() { return run({NETXFER, "backannotate"}); }

    std::string mErrors;
};

TEST_F(NetxferRuns, DividerGoesToTheSimulatorAndItsResultsComeBack) {
    startPowerLogic(kDivider);
    ASSERT_EQ(netxfer(), 0) << mErrors;
    const std::string netlist = file("divider.nsx");
    EXPECT_EQ(netlist.rfind("// Netlist extraction for KORVA\n", 0), 0u);
    EXPECT_NE(netlist.find("\nR1        IN OUT R1_VALUE\nR2        OUT 0 R2_VALUE\n"),
              std::string::npos);
    EXPECT_NE(netlist.find("// Net and instance mappings:\n"
                           "// (some netnames were mapped to acceptable KORVA netnames)\n"
                           "// Net GND mapped to 0\n"),
              std::string::npos);
    EXPECT_NE(netlist.find("\n// Netlist contains 3 gates.\n"), std::string::npos);
    const std::string pattern = file("divider.pat");
    // The resistors' values stand here as parameters, which the netlist names in their place,
    // while the source has its whole line here and none of its values in the netlist.
    EXPECT_EQ(pattern, "V1        IN 0  DC 5 AC 0.0  0.0\n"
                       ".PARAM R1_VALUE=1k\n"
                       ".MONTECARLO R1_VALUE TOL  10%  UNIFORM\n"
                       ".PARAM R2_VALUE=3k\n"
                       ".MONTECARLO R2_VALUE TOL  10%  UNIFORM\n");
    // The first section leads from the simulator's net name back to the schematic's, so results
    // for net 0 can be matched to GND.
    EXPECT_EQ(file("divider.cfg"), "[NetKORVAtoSCH]\n0=GND\n[SchToPat]\nV1=1\nR1=1\nR2=1\n");
    const std::string journal = file("plsim.log");
    const size_t start = journal.find("status Netlisting for KORVA...\n");
    const size_t done = journal.find("status Netlisting for KORVA done\n");
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(done, std::string::npos);
    EXPECT_LT(start, done);
    // Comparing everything from this message on shows that the journal ends with these lines. The
    // call 10507 opens it and 10508 closes it.
    EXPECT_EQ(journal.substr(done), "status Netlisting for KORVA done\nprogress 0\ncall 10508\n");
    EXPECT_EQ(journal.rfind("call 10507\n", 0), 0u);

    // This run leaves the operating-point results that the back-annotation below needs.
    ASSERT_EQ(run({KORVA, "-b", "-o", "divider.nsx"}), 0) << mErrors;
    EXPECT_NE(file("divider.op").find("OUT  =  3.7500000e+00 V."), std::string::npos);

    // Netlisting again over the existing files must leave the pattern file the same, with no line
    // doubled or lost.
    ASSERT_EQ(netxfer(), 0) << mErrors;
    EXPECT_EQ(file("divider.pat"), pattern);

    ASSERT_EQ(backAnnotate(), 0) << mErrors;
    const std::string saved = file("divider.plf");
    // Pin 2 of R1 is on OUT, so the pin's voltage equals the one written to the net further down.
    EXPECT_NE(saved.find("attribute R1 KORVA V(2)=3.75V\n"), std::string::npos);
    EXPECT_NE(saved.find("attribute R1 KORVA I=1.25mA\n"), std::string::npos);
    EXPECT_NE(saved.find("netattribute OUT KORVA voltage=3.75V\n"), std::string::npos);
}

TEST_F(NetxferRuns, BackAnnotationKeepsToTheSelection) {
    std::string design = kDivider;
    // The lengths 10 and 7 are those of the texts searched for, so only the word "selected" is
    // added to each line.
    design.replace(design.find("gate R2 R2"), 10, "gate R2 R2 selected");
    design.replace(design.find("net OUT"), 7, "net OUT selected");
    startPowerLogic(design);
    // The results are written by hand, so no simulation is needed. They cover both resistors and
    // both nets, so what is missing from the saved design was left out because of the selection.
    writeFile(mDir / "divider.opsba", "[Instance R1]\nI=1mA\n[Instance R2]\nI=2mA\nPOWER=\n"
                                      "[Net IN]\nvoltage=5V\n[Net OUT]\nvoltage=3V\n");
    ASSERT_EQ(backAnnotate(), 0) << mErrors;
    const std::string saved = file("divider.plf");
    EXPECT_NE(saved.find("attribute R2 KORVA I=2mA\n"), std::string::npos);
    EXPECT_NE(saved.find("netattribute OUT KORVA voltage=3V\n"), std::string::npos);
    // R2 is selected but its POWER is empty, and an empty result writes no attribute.
    EXPECT_EQ(saved.find("KORVA POWER"), std::string::npos);
    EXPECT_EQ(saved.find("attribute R1 KORVA I="), std::string::npos);
    EXPECT_EQ(saved.find("netattribute IN"), std::string::npos);
    const std::string journal = file("plsim.log");
    EXPECT_NE(journal.find("call 12500\n"), std::string::npos);
    // The two last lines have 11 characters each with their line ends, together 22.
    EXPECT_EQ(journal.substr(journal.size() - 22), "progress 0\ncall 10508\n");

    // Without results the job ends at once, says so and fails.
    unlink((mDir / "divider.opsba").c_str());
    // The failing job still closes with the same two journal lines, so the progress display is
    // reset in this case too.
    EXPECT_EQ(backAnnotate(), 1);
    EXPECT_NE(mErrors.find("no operating-point results"), std::string::npos) << mErrors;
    EXPECT_EQ(file("plsim.log").substr(file("plsim.log").size() - 22), "progress 0\ncall 10508\n");
}

TEST_F(NetxferRuns, GateTablesNamesAndPinOrders) {
    // The order 3 2 1 turns the pins around: U1 has A, B and C on pins 1 to 3 and is written as C
    // B A.
    writeFile(mDir / "quillet.xrf", "OPAMP 1 3 2 1\n");
    writeFile(mDir / "config/korva.ini",
              "[pads]\nquillet_crossref=" + (mDir / "quillet.xrf") + "\n");
    std::string design = "design board.sch\nnet A\nnet B\nnet C\n";
    // Resistor 1A, two subcircuits named "-", an opamp through the cross-reference file (its
    // model in another case), one with "KORVA XRF" present but empty, a 12-pin part with one
    // open pin.
    design += "part P1 RES\nattribute P1 KORVA PREFIX=r\nattribute P1 VALUE=2k\ngate 1A P1\n"
              "pin P1 1 1A A\npin P1 2 1A B\n";
    // The name "-" cannot serve as an element name and occurs twice, so the gates get the numbered
    // names I_0 and I_1 behind the X.
    for (const char *part : {"S1", "S2"})
        design += std::string("part ") + part + " BOX\nattribute " + part +
                  " KORVA MODEL=box\ngate - " + part + "\n";
    design += "part U1 LM\nattribute U1 KORVA MODEL=OpAmp\ngate U1-A U1\n"
              "pin U1 1 U1-A A\npin U1 2 U1-A B\npin U1 3 U1-A C\n"
              "part U2 LM\nattribute U2 KORVA MODEL=OPAMP\nattribute U2 KORVA XRF=\ngate U2 U2\n"
              "attribute U2 KORVA LIBREF=<quillet>/lin/<Model>.lib\nattribute U2 KV_GAIN=10\n"
              "attribute U2 KORVA PARAMETERS=P=1\nattribute U2 KV_=1\nattribute U2 kv_OFF=\n"
              "pin U2 1 U2 A\npin U2 2 U2 B\npin U2 3 U2 C\n"
              "part U3 BIG\nattribute U3 KORVA MODEL=big\ngate U3 U3\n";
    // Pins 1 to 11 share net A, and a "-" in place of the net leaves pin 12 open.
    for (int pin = 1; pin <= 12; pin++)
        design += "pin U3 " + std::to_string(pin) + " U3 " + (pin == 12 ? "-" : "A") + "\n";
    startPowerLogic(design);
    ASSERT_EQ(netxfer(), 0) << mErrors;
    const std::string netlist = file("board.nsx");
    // A gate name that starts with a digit gets "I_" in front, then the element's letter, in upper
    // case though the prefix is given as "r". The parameter for its value follows the new name.
    EXPECT_NE(netlist.find("\nRI_1A     A B RI_1A_VALUE\n"), std::string::npos) << netlist;
    EXPECT_NE(netlist.find("\nXI_0     box\n"), std::string::npos) << netlist;
    EXPECT_NE(netlist.find("\nXI_1     box\n"), std::string::npos) << netlist;
    // The dash in U1-A becomes an underscore, and the model keeps U1's own spelling although the
    // cross-reference entry was found as OPAMP.
    EXPECT_NE(netlist.find("\nXU1_A    C B A OpAmp\n"), std::string::npos) << netlist;
    // The empty XRF attribute switches the cross-reference off, so the pins stay in the order A B
    // C. KV_GAIN loses its prefix and follows the PARAMETERS text; KV_ has no name left and kv_OFF
    // no value, so neither appears.
    EXPECT_NE(netlist.find("\nXU2      A B C OPAMP P=1 GAIN=10\n"), std::string::npos) << netlist;
    // Long lines go on after a "+", here after nine nets. The open pin gets a net name of its own,
    // so the model still receives 12 nets.
    EXPECT_NE(netlist.find("\nXU3      A A A A A A A A A\n+         A A UNCONN_0 big\n"),
              std::string::npos)
        << netlist;
    // In the library path <quillet> became a folder below root/lib and <Model> the model's name as
    // U2 writes it.
    EXPECT_EQ(file("board.pat"), ".PARAM RI_1A_VALUE=2k\n"
                                 ".MONTECARLO RI_1A_VALUE TOL  10%  UNIFORM\n"
                                 ".LIB \"" +
                                     (mDir / "root/lib/quillet/lin/OPAMP.lib") + "\"\n");
    EXPECT_NE(netlist.find("\n// Unconnected pins:\n// There is 1 unconnected pin. This should be "
                           "checked prior to simulating.\n"),
              std::string::npos);
    // Changed names are kept with the original ones, two of them for the same "-", so results can
    // find their gates again.
    EXPECT_NE(file("board.cfg").find("[CmpKORVAtoSCH]\nRI_1A=1A\nXI_0=-\nXI_1=-\n"),
              std::string::npos)
        << file("board.cfg");
}

TEST_F(NetxferRuns, ClockMarkerNetlistLoadsAndStaleSourcesGo) {
    std::string design = kDivider;
    design += "net CLK\npart K1 CLOCK\nattribute K1 KORVA PREFIX=.CLK\n"
              "attribute K1 KORVA MODEL=DIGCLOCK\ngate K1 K1\npin K1 1 K1 CLK\n";
    startPowerLogic(design);
    ASSERT_EQ(netxfer(), 0) << mErrors;
    // The clock's part gives no times, so the 50 and 100 do not come from the design.
    EXPECT_NE(file("divider.pat").find(".CLK  CLK 0 S0  50 S1  100 S0 .REP  100\n"),
              std::string::npos)
        << file("divider.pat");
    // The simulator has to accept the clock line, not just find it in the file.
    EXPECT_EQ(run({KORVA, "-b", "-o", "divider.nsx"}), 0) << mErrors << file("divider.rpt");

    // V1 leaves the schematic: its line and its entry go.
    design.replace(design.find("gate V1 V1\n"), 11, "");
    design.replace(design.find("pin V1 1 V1 IN\npin V1 2 V1 GND\n"), 30, "");
    // The files of the first netlisting stay in place, so the next run has to take V1 out of them.
    startPowerLogic(design);
    ASSERT_EQ(netxfer(), 0) << mErrors;
    EXPECT_EQ(file("divider.pat").find("V1 "), std::string::npos);
    EXPECT_EQ(file("divider.cfg").find("V1="), std::string::npos);
}

TEST_F(NetxferRuns, HiddenPartsAndOtherCommandLines) {
    std::string design = kDivider;
    design += "attribute R2 KORVA VISIBILITY=hide\n";
    startPowerLogic(design);
    writeFile(mDir / "divider.opsba", "[Instance R1]\nI=1mA\n[Instance R2]\nI=2mA\n");
    ASSERT_EQ(backAnnotate(), 0) << mErrors;
    EXPECT_NE(file("divider.plf").find("attribute R1 KORVA I=1mA\n"), std::string::npos);
    EXPECT_EQ(file("divider.plf").find("attribute R2 KORVA I="), std::string::npos);
    // Back-annotation alone writes no netlist, which makes the file's presence below a sign of
    // netlisting.
    EXPECT_FALSE(pathExists(mDir / "divider.nsx"));

    // Only the exact word asks for back-annotation; anything else netlists.
    ASSERT_EQ(run({NETXFER, "Backannotate"}), 0) << mErrors;
    // A hidden part stays in the netlist as a comment line, and its value keeps its parameter line
    // in the pattern file.
    EXPECT_NE(
        file("divider.nsx").find("\n* R2        OUT 0 R2_VALUE (not visible for simulation)\n"),
        std::string::npos)
        << file("divider.nsx");
    EXPECT_NE(file("divider.pat").find(".PARAM R2_VALUE=3k\n"), std::string::npos);
    // Removed so that finding the file again proves that the next run wrote it: one more word
    // after "backannotate" also means netlisting.
    unlink((mDir / "divider.nsx").c_str());
    ASSERT_EQ(run({NETXFER, "backannotate", "now"}), 0) << mErrors;
    EXPECT_TRUE(pathExists(mDir / "divider.nsx"));
}

TEST_F(NetxferRuns, WithoutPowerLogicNothingIsTouched) {
    // The design file is there but no plsim serves it, so both jobs fail for want of the program
    // and not of a design.
    writeFile(fixture(), kDivider);
    EXPECT_EQ(netxfer(), 1);
    EXPECT_NE(mErrors.find("PowerLogic is not running"), std::string::npos) << mErrors;
    EXPECT_EQ(backAnnotate(), 1);
    EXPECT_FALSE(pathExists(mDir / "divider.nsx"));
    EXPECT_FALSE(pathExists(mDir / "divider.pat"));
    EXPECT_FALSE(pathExists(mDir / "divider.cfg"));
}

} // namespace
