// Analog C modules end to end: the example modules of lib/cmodules placed by Z lines, a module
// source built by the launcher and used by a circuit, and the Z lines a load refuses.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "op_file.h"
#include "result_file.h"
#include "run.h"

namespace {

// Runs circuits with Z lines through the launcher and compares the results with values that follow
// from the module's formula. Where a test uses a module of its own, the source is first built by a
// separate launcher run, and only then is the netlist that places it run. Both runs share the
// test's scratch folder, which is how the circuit finds the built module. The results are read
// back from the .op, .dmf, .tmf and .amf files beside the netlist. Other tests expect exit status
// 1 and look for the message in the joined output and error text.
class CModuleCircuit : public CircuitTest {
protected:
    // Runs the fixture with the options; the operating-point file when asked for.
    T_Run runFixture(const std::string &inName, const std::vector<std::string> &inOptions) {
        // The options go between -b and the netlist, which comes last. Only the .cir file is
        // copied, so a test has to copy and build a module source of its own beforehand.
        std::vector<std::string> arguments = {"-b"};
        arguments.insert(arguments.end(), inOptions.begin(), inOptions.end());
        arguments.push_back(copy(inName + ".cir"));
        return runLauncher(mDirectory, arguments);
    }
};

TEST_F(CModuleCircuit, ResistorAndSwitchCurrents) {
    T_Run resistor = runFixture("zmod_resistor", {"-o"});
    ASSERT_EQ(resistor.status, 0) << resistor.out << resistor.err;
    std::string op = readFile(mDirectory + "/zmod_resistor.op");
    EXPECT_NEAR(sourceCurrent(op, "V1"), -1e-3, 1e-12) << op;
    EXPECT_NEAR(sourceCurrent(op, "V2"), 1e-3, 1e-12) << op;

    // Half-way between the thresholds the geometric mean of both resistances, then exactly
    // the on resistance; 1e-12 S in parallel throughout.
    T_Run sw = runFixture("zmod_switch", {"-d"});
    ASSERT_EQ(sw.status, 0) << sw.out << sw.err;
    // Conductances double as currents here, which takes 1 V across the switch. Half-way it is 1 /
    // sqrt(1k * 1M) = 31.6 uS, and fully on 1 / 1k = 1 mS.
    const double expected[] = {1.0 / std::sqrt(1e3 * 1e6) + 1e-12, 1e-3 + 1e-12};
    std::vector<T_Row> plus = readColumn(mDirectory + "/zmod_switch.dmf", "I(VP)");
    std::vector<T_Row> minus = readColumn(mDirectory + "/zmod_switch.dmf", "I(VN)");
    // The sizes are asserted before the loop because it indexes both columns up to 2.
    ASSERT_EQ(plus.size(), 2u);
    ASSERT_EQ(minus.size(), 2u);
    // The same current flows in at one terminal and out at the other, so the two sources read
    // equal values of opposite sign.
    for (size_t i = 0; i < 2; i++) {
        EXPECT_NEAR(plus[i].value, -expected[i], expected[i] * 1e-6) << plus[i].time;
        EXPECT_NEAR(minus[i].value, expected[i], expected[i] * 1e-6) << minus[i].time;
    }
    // The loop's tolerance at this point is 1e-3 * 1e-6 = 1e-9, far wider than the 1e-12 S in
    // parallel. This tighter check is the one that would notice if that term were lost.
    EXPECT_NEAR(plus[1].value, -(1e-3 + 1e-12), 1e-17);
}

TEST_F(CModuleCircuit, ModulesInsideSubcircuitsTakeTheInstanceNets) {
    T_Run result = runFixture("zmod_subckt", {"-o"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::string op = readFile(mDirectory + "/zmod_subckt.op");
    EXPECT_NEAR(nodeVoltage(op, "OUT"), 2.0, 1e-12) << op;
    EXPECT_NEAR(nodeVoltage(op, "OUT2"), 2.0, 1e-12) << op;
    // The followers' inputs draw nothing; their resistors see no voltage.
    EXPECT_NEAR(sourceCurrent(op, "V1"), 0.0, 1e-15) << op;
}

TEST_F(CModuleCircuit, IntegratorFollowsTimeExactly) {
    T_Run result = runFixture("zmod_intg", {"-t"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::vector<T_Row> rows = readColumn(mDirectory + "/zmod_intg.tmf", "V(OUT)");
    ASSERT_GT(rows.size(), 10u);
    EXPECT_NEAR(rows.back().time, 20e-6, 1e-15);
    // The output rises by 1 mV per microsecond, reaching 20 mV at the end. The allowed error
    // shrinks with the expected value, and the 1e-15 keeps it above zero at time 0.
    for (const T_Row &row : rows)
        EXPECT_NEAR(row.value, 1e3 * row.time, 1e-9 * 1e3 * row.time + 1e-15) << row.time;
}

TEST_F(CModuleCircuit, ConvertersDriveTheirVoltageOutputs) {
    T_Run result = runFixture("zmod_converters", {"-o"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::string op = readFile(mDirectory + "/zmod_converters.op");
    // Element k is the voltage expected on net Bk: B0 and B2 low, the others at 5 V.
    const double bits[] = {0, 5, 0, 5, 5, 5, 5, 5};
    for (int k = 0; k < 8; k++)
        EXPECT_NEAR(nodeVoltage(op, "B" + std::to_string(k)), bits[k], 1e-12) << k << op;
    EXPECT_NEAR(nodeVoltage(op, "DA"), -1.28, 1e-12) << op;
}

TEST_F(CModuleCircuit, TranslatedGainBlockInEveryAnalysis) {
    copy("zmod_amp.ca");
    T_Run build = runLauncher(mDirectory, {"-b", "-A", mDirectory + "/zmod_amp.ca"});
    ASSERT_EQ(build.status, 0) << build.out << build.err;
    EXPECT_TRUE(pathExists(mDirectory + "/zmod_amp.amd"));
    // The generated C text and the object are intermediate: after a good build just the .amd
    // module remains.
    EXPECT_FALSE(pathExists(mDirectory + "/zmod_amp.c"));
    EXPECT_FALSE(pathExists(mDirectory + "/zmod_amp.o"));

    // One launcher run performs all three analyses, leaving zmod_amp.op, zmod_amp.dmf and
    // zmod_amp.amf.
    T_Run result = runFixture("zmod_amp", {"-o", "-d", "-a"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::string op = readFile(mDirectory + "/zmod_amp.op");
    EXPECT_NEAR(nodeVoltage(op, "OUT"), 1.0, 1e-12) << op;
    EXPECT_NEAR(nodeVoltage(op, "OUTR"), 0.5, 1e-12) << op;
    std::vector<T_Row> in = readColumn(mDirectory + "/zmod_amp.dmf", "V(IN)");
    std::vector<T_Row> out = readColumn(mDirectory + "/zmod_amp.dmf", "V(OUT)");
    std::vector<T_Row> loaded = readColumn(mDirectory + "/zmod_amp.dmf", "V(OUTR)");
    ASSERT_EQ(in.size(), 5u);
    ASSERT_EQ(out.size(), in.size());
    ASSERT_EQ(loaded.size(), in.size());
    // OUT is twice the input and OUTR half of OUT, so OUTR equals the input: 0.5 V in gives 1 V
    // and 0.5 V, the pair the operating point shows.
    for (size_t i = 0; i < in.size(); i++) {
        EXPECT_NEAR(out[i].value, 2.0 * in[i].value, 1e-12) << in[i].value;
        EXPECT_NEAR(loaded[i].value, in[i].value, 1e-12) << in[i].value;
    }
    std::vector<T_ComplexRow> gain = readComplexColumn(mDirectory + "/zmod_amp.amf", "V(OUT)");
    // Without this an empty column would let the loop below pass with nothing compared.
    ASSERT_FALSE(gain.empty());
    for (const T_ComplexRow &row : gain) {
        // The gain is a plain factor, so the response is a real 2 with no phase at each frequency.
        EXPECT_NEAR(row.real, 2.0, 1e-12) << row.frequency;
        EXPECT_NEAR(row.imaginary, 0.0, 1e-12) << row.frequency;
    }
}

// The README's module: gain.ca built beside gain.cir, which places it by a Z line alone.
TEST_F(CModuleCircuit, TheReadmeGainBlockBuildsAndRuns) {
    // The example files are copied so that what the build and the run write stays out of the
    // source tree. KORVA_SOURCE_DIR must be set, as a std::string cannot be made from a null
    // pointer.
    for (const char *name : {"gain.ca", "gain.cir"})
        write(name, readFile(std::string(getenv("KORVA_SOURCE_DIR")) + "/examples/" + name));
    T_Run build = runLauncher(mDirectory, {"-b", "-A", mDirectory + "/gain.ca"});
    ASSERT_EQ(build.status, 0) << build.out << build.err;
    T_Run result = runLauncher(mDirectory, {"-b", "-o", mDirectory + "/gain.cir"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::string op = readFile(mDirectory + "/gain.op");
    EXPECT_NEAR(nodeVoltage(op, "IN"), 0.5, 1e-12) << op;
    EXPECT_NEAR(nodeVoltage(op, "OUT"), 1.0, 1e-12) << op;
}

// A module built beside the netlist is found there before any library the netlist names.
TEST_F(CModuleCircuit, AModuleBesideTheNetlistComesBeforeTheNamedLibraries) {
    copy("zmod_amp.ca");
    mkdir((mDirectory + "/lib").c_str(), 0777);
    std::string tripled = readFile(mDirectory + "/zmod_amp.ca");
    // 13 is the length of the replaced statement. The fixture must keep that exact text: if find
    // misses it, replace throws std::out_of_range.
    tripled.replace(tripled.find("OUT = K * IN;"), 13, "OUT = 3 * K * IN;");
    write("lib/zmod_amp.ca", tripled);
    // The tripled module is built last. Were it to land beside the netlist instead of under lib,
    // it would replace the first one and the result below would change.
    for (const std::string &source :
         {mDirectory + "/zmod_amp.ca", mDirectory + "/lib/zmod_amp.ca"}) {
        T_Run build = runLauncher(mDirectory, {"-b", "-A", source});
        ASSERT_EQ(build.status, 0) << source << "\n" << build.out << build.err;
    }
    write("beside.cir", "* the module beside the netlist\n.LIB \"lib\"\nV1 IN 0 0.5\n"
                        "ZA1 IN( IN ) OUT( OUT ) PAR( 2 ) ZMOD_AMP\n.END\n");
    T_Run result = runLauncher(mDirectory, {"-b", "-o", mDirectory + "/beside.cir"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    // The gain of 2 on 0.5 V gives 1 V from the module beside the netlist; the one in lib would
    // give 3 V.
    EXPECT_NEAR(nodeVoltage(readFile(mDirectory + "/beside.op"), "OUT"), 1.0, 1e-12);
}

// The compiler's messages point into the module source: the behaviour and the C text of the
// declarations keep their lines, whatever the translation writes around them.
TEST_F(CModuleCircuit, CErrorsNameTheSourceFileAndLine) {
    const std::string head = "* a gain block\nDECLARATIONS:\nINPUTS: IN\nOUTPUTS: OUT\n"
                             "PARAMS: K\n";
    struct Case {
        std::string source;
        // The closing colon ends the line number, so that 8 cannot match 80.
        const char *place;
    } cases[] = {
        {head + "BEHAVIOR:\n   OUT = K * IN;\n   dxoutdxin[0][0] = K + nosuch;\n", "zbad.ca:8:"},
        {head + "static double twice(double x) { return 2 * y; }\nBEHAVIOR:\n   OUT = K * IN;\n",
         "zbad.ca:6:"},
        {head + "STRUCTURAL:\nR1 IN 0 1K\nBEHAVIOR:\n\n   OUT = K * IN\n}\n", "zbad.ca:11:"},
    };
    for (const Case &c : cases) {
        write("zbad.ca", c.source);
        T_Run build = runLauncher(mDirectory, {"-b", "-A", mDirectory + "/zbad.ca"});
        EXPECT_EQ(build.status, 1) << c.source;
        std::string place = mDirectory + "/" + c.place;
        EXPECT_NE((build.out + build.err).find(place), std::string::npos) << place << "\n"
                                                                          << build.out << build.err;
    }
}

TEST_F(CModuleCircuit, TranslatedStructuralBlockJoinsTheCircuit) {
    copy("zmod_shunt.ca");
    // The long option --ca builds a source here as -A does in the other tests. The .ckt file it
    // leaves is named after the module with an s in front.
    T_Run build = runLauncher(mDirectory, {"-b", "--ca", mDirectory + "/zmod_shunt.ca"});
    ASSERT_EQ(build.status, 0) << build.out << build.err;
    EXPECT_TRUE(pathExists(mDirectory + "/szmod_shunt.ckt"));
    T_Run result = runFixture("zmod_shunt", {"-o"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NEAR(nodeVoltage(readFile(mDirectory + "/zmod_shunt.op"), "OUT"), 1.0, 1e-12);
}

TEST_F(CModuleCircuit, RefusedSourcesAndZLines) {
    write("nodecl.ca", "* no declarations\nINPUTS: IN\nBEHAVIOR:\n");
    T_Run translation = runLauncher(mDirectory, {"-b", "-A", mDirectory + "/nodecl.ca"});
    EXPECT_EQ(translation.status, 1);
    EXPECT_NE((translation.out + translation.err).find("DECLARATIONS keyword not found..."),
              std::string::npos)
        << translation.out << translation.err;
    struct Case {
        const char *line;
        const char *message;
    };
    // The first four cases each change one thing in a switch call with four inputs, two current
    // outputs (/I) and four parameters: the output kind, the missing PAR, an input too few and an
    // unknown type. The last repeats a complete resistor line, so only the name is at fault.
    const Case cases[] = {
        {"Z1 IN( C 0 P N ) OUT( P N ) PAR( 1K 1MEG 1 0 ) AMOD_SWITCH",
         "analog behavioral module Z1 (type AMOD_SWITCH) call does not match prototype..."},
        {"Z1 IN( C 0 P N ) OUT( P/I N/I ) AMOD_SWITCH", "number of parameters mismatch (0 < 4)"},
        {"Z1 IN( C 0 P ) OUT( P/I N/I ) PAR( 1K 1MEG 1 0 ) AMOD_SWITCH",
         "number of input connections mismatch (3 <> 4)"},
        {"Z1 IN( C 0 P N ) OUT( P/I N/I ) PAR( 1K 1MEG 1 0 ) AMOD_NOSUCH",
         "AMOD_NOSUCH: unable to locate AMD model 'AMOD_NOSUCH.amd' in library"},
        {"Z1 IN( P N ) OUT( P/I N/I ) PAR( 1K ) AMOD_RESISTOR\n"
         "Z1 IN( P N ) OUT( P/I N/I ) PAR( 1K ) AMOD_RESISTOR",
         "Z1: duplicate Z instance name already used by an other device"}};
    for (const Case &c : cases) {
        // $KORVA_ROOT reaches the netlist as written and is left for the launcher to expand. The
        // three sources drive nets C, P and N, which leaves the Z line as the reason for a
        // refusal.
        write("refused.cir", std::string("* refused\n.LIB \"$KORVA_ROOT/lib/cmodules\"\n"
                                         "VC C 0 1\nVP P 0 1\nVN N 0 0\n") +
                                 c.line + "\n.END\n");
        T_Run result = runLauncher(mDirectory, {"-b", "-o", mDirectory + "/refused.cir"});
        EXPECT_EQ(result.status, 1) << c.line;
        EXPECT_NE((result.out + result.err).find(c.message), std::string::npos)
            << c.line << "\n"
            << result.out << result.err;
    }
}

TEST_F(CModuleCircuit, RelaxationTakesModulesWithAnOutputResistance) {
    // The pulse is on its top from 2 ns to 7 ns, inside the 10 ns run, and its 20 ns period allows
    // no second pulse.
    const std::string circuit = "* a follower behind its output resistance\n"
                                ".LIB \"$KORVA_ROOT/lib/cmodules\"\n"
                                "VIN IN 0 PULSE(0 1 1n 1n 1n 5n 20n)\nR1 OUT 0 1k\n"
                                ".METHOD GEAR\n.TRAN 0.1n 10n\n.PRINT TRAN V(OUT)\n";
    const std::string follower = "Z1 IN( IN ) OUT( OUT/ZS=1,1P ) PAR( 0 ) AMOD_FOLLOWER\n";
    write("plain.cir", circuit + follower + ".END\n");
    // .RELAX is the sole difference between the two netlists, so a difference in the results can
    // come only from the algorithm.
    write("relaxed.cir", circuit + follower + ".RELAX\n.END\n");
    T_Run plain = runLauncher(mDirectory, {"-b", "-t", mDirectory + "/plain.cir"});
    T_Run relaxed = runLauncher(mDirectory, {"-b", "-t", mDirectory + "/relaxed.cir"});
    ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
    ASSERT_EQ(relaxed.status, 0) << relaxed.out << relaxed.err;
    std::vector<T_Row> a = readColumn(mDirectory + "/plain.tmf", "V(OUT)");
    std::vector<T_Row> b = readColumn(mDirectory + "/relaxed.tmf", "V(OUT)");
    // Rows are compared by index, which needs both runs to have saved the same number of points.
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 10u);
    for (size_t i = 0; i < a.size(); i++)
        EXPECT_NEAR(a[i].value, b[i].value, 1e-9) << a[i].time;
    // On the pulse's top the divider of the 1 ohm output resistance and the 1k load.
    double top = 0.0;
    for (const T_Row &row : a)
        top = std::max(top, row.value);
    // 1000 / 1001 is 0.999001 V, far enough below 1 V for the tolerance to show that the output
    // resistance is in the circuit. The relaxed run is covered too, being within 1e-9 of this one.
    EXPECT_NEAR(top, 1000.0 / 1001.0, 1e-6);

    // The same follower without ZS has an ideal output, and with .RELAX the run must be refused
    // instead of giving results.
    write("ideal.cir", circuit + "Z1 IN( IN ) OUT( OUT ) PAR( 0 ) AMOD_FOLLOWER\n.RELAX\n.END\n");
    T_Run ideal = runLauncher(mDirectory, {"-b", "-t", mDirectory + "/ideal.cir"});
    EXPECT_EQ(ideal.status, 1);
    EXPECT_NE((ideal.out + ideal.err)
                  .find("the .RELAX algorithm cannot be used with Z-modules which have no output "
                        "resistance."),
              std::string::npos)
        << ideal.out << ideal.err;
}

} // namespace
