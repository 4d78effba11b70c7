// The bias point written for schematic editors after an operating point: the .opsba file by
// default, the .atr and .padsattr attribute files when the user's preferences ask for them,
// and the back-annotation program of section "pads" started after the .padsattr file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <string>

#include "run.h"

namespace {

const std::string kBackDivider = "* divider\nV1 IN 0 5\nR1 IN OUT 1k\nR2 OUT 0 3k\n";

class BackAnnotation : public testing::Test {
protected:
    void SetUp() override {
        setenv("HOME", mDirectory.path().c_str(), 1);
        unsetenv("KORVA_USERLIB");
    }

    std::string path(const std::string &inName) const { return mDirectory / inName; }

    // The netlist must bring its own .OP and .END. The name without extension also names the
    // results: "divider" gives divider.cir and then divider.opsba.
    T_Run run(const std::string &inName, const std::string &inNetlist) {
        writeFile(path(inName + ".cir"), inNetlist);
        return runLauncher(mDirectory.path(), {"-b", "-o", path(inName + ".cir")});
    }

    // The user's choices: registry values of the preferences, and the kernel's preference file.
    void setPreferences(const std::string &inRegistry, const std::string &inPreferenceFile) {
        // The section header is added here, so inRegistry holds just the value lines.
        writeFile(path("registry.ini"),
                  "[HKEY_CURRENT_USER\\Software\\Tarsel\\Korva 5.5\\BackAnnotation]\n" +
                      inRegistry);
        writeFile(path("korva.ini"), inPreferenceFile);
    }

    ScratchDir mDirectory;
    // Must stay below mDirectory: members are built in order of declaration, and this one reads
    // the folder's path.
    ScopedEnv mConfig{"KORVA_CONFIG_DIR", mDirectory.path()};
};

// Each fragment is searched from the start of the text, so the order of the fragments is not
// checked. Order and adjacency are proved only inside one fragment, which is why several of them
// span more than one line.
void expectHolds(const std::string &inText, const char *const *inLines, size_t inCount) {
    for (size_t i = 0; i < inCount; i++)
        EXPECT_NE(inText.find(inLines[i]), std::string::npos) << inLines[i] << "\n" << inText;
}

TEST_F(BackAnnotation, OpsbaHoldsTheDividersBiasPoint) {
    T_Run result = run("divider", kBackDivider + ".OP\n.END\n");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::string opsba = readFile(path("divider.opsba"));
    // 5 V over 1k + 3k gives 1.25 mA and 3.75 V at OUT. R1 takes 1.25 V * 1.25 mA = 1.5625 mW and
    // R2 4.6875 mW, shown with four digits. The source's current is negative because it delivers,
    // yet its power is expected as positive.
    const char *lines[] = {
        "[Instance R1]\nV(1)=5V\nV(2)=3.75V\nI=1.25mA\nPOWER=1.563mW\n\n",
        "[Instance R2]\nV(1)=3.75V\nV(2)=0V\nI=1.25mA\nPOWER=4.687mW\n\n",
        "[Instance V1]\nV(1)=5V\nV(2)=0V\nI=-1.25mA\nPOWER=6.25mW\n\n",
        "[Net IN]\nvoltage=5V\n\n",
        "[Net OUT]\nvoltage=3.75V\n\n",
    };
    expectHolds(opsba, lines, std::size(lines));
    // Resistors come before the sources, nets last.
    EXPECT_LT(opsba.find("[Instance R2]"), opsba.find("[Instance V1]"));
    // A missing heading gives npos, the largest value, and would pass on the right side of the
    // comparison; the search for the whole sections above rules that out.
    EXPECT_LT(opsba.find("[Instance V1]"), opsba.find("[Net IN]"));
    // Nothing asked for the attribute files.
    EXPECT_FALSE(pathExists(path("divider.atr")));
    EXPECT_FALSE(pathExists(path("divider.padsattr")));
}

TEST_F(BackAnnotation, CompanionsAreLeftOutAndHierarchyComesFirst) {
    T_Run result = run("parts", "* parts\nV1 A 0 1\nL1 A B 1m R=10\nR3 B 0 990\n"
                                ".SUBCKT LOAD P\nR1 P 0 1k\n.ENDS\nX1 A LOAD\n"
                                "R1$ A 0 1k\n.OP\n.END\n");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::string opsba = readFile(path("parts.opsba"));
    // L1 with its 10 ohms in series with R3 makes 1k, so 1 V drives 1 mA. The blank line straight
    // after the current shows a section without a POWER line, as the resistors have.
    const char *lines[] = {"[Instance L1]\n", "I=1mA\n\n", "[Instance X1.R1]\nV(1)=1V\n",
                           "[Instance R1$]\n"};
    expectHolds(opsba, lines, std::size(lines));
    EXPECT_EQ(opsba.find("[Instance R$L1]"), std::string::npos) << opsba;
}

TEST_F(BackAnnotation, AFailedOperatingPointLeavesTheFileEmpty) {
    // Old content under the result's name shows that a failed run does not leave an earlier bias
    // point to be read as its own.
    writeFile(path("stale.opsba"), "[Instance R1]\n");
    // Two ideal sources in parallel that disagree have no bias point.
    T_Run result = run("stale", "* conflict\nV1 A 0 1\nV2 A 0 2\nR1 A 0 1k\n.OP\n.END\n");
    EXPECT_NE(result.status, 0) << result.out;
    EXPECT_TRUE(pathExists(path("stale.opsba")));
    EXPECT_EQ(readFile(path("stale.opsba")), "");
}

TEST_F(BackAnnotation, PreferencesChooseTheFiles) {
    setPreferences("GenerateOpsba=dword:0\nGenerateSynarioAtr=dword:1\nGeneratePadsAttr=dword:1\n",
                   "");
    T_Run result = run("divider", kBackDivider + ".OP\n.END\n");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_FALSE(pathExists(path("divider.opsba")));
    std::string atr = readFile(path("divider.atr"));
    // The .atr file numbers a part's terminals (opv1, opv2), while the .padsattr file below labels
    // them with the nets they connect to.
    const char *atrLines[] = {"I korva_opv1 .R1 5V\n", "I korva_opv2 .R1 3.75V\n",
                              "I korva_opcurrent .R1 i=1.25mA\n", "I korva_oppower .R1 p=1.563mW\n",
                              "I korva_opcurrent .V1 i=-1.25mA\n"};
    expectHolds(atr, atrLines, std::size(atrLines));
    std::string pads = readFile(path("divider.padsattr"));
    const char *padsLines[] = {"[OUT]\nVoltage=3.75V\n", "[V1]\nCurrent=-1.25mA\n",
                               "[R1]\nKORVA_V(IN)=5V\nKORVA_V(OUT)=3.75V\nKORVA_CURRENT=1.25mA\n"
                               "KORVA_POWER=1.563mW\n"};
    expectHolds(pads, padsLines, std::size(padsLines));
}

// Each back-annotation file the preferences ask for fails the operating point, naming it, when
// it cannot be written (a folder stands in the way of its name).
TEST_F(BackAnnotation, AFileThatCannotBeWrittenFailsTheOperatingPoint) {
    setPreferences("GenerateSynarioAtr=dword:1\nGeneratePadsAttr=dword:1\n", "");
    for (const char *blocked : {"divider.atr", "divider.padsattr"}) {
        // The run before wrote it.
        unlink(path(blocked).c_str());
        // A folder cannot be opened for writing as a file. The unlink has to come first, since
        // mkdir fails while a file of that name exists; on the first pass there is nothing to
        // remove.
        mkdir(path(blocked).c_str(), 0777);
        T_Run result = run("divider", kBackDivider + ".OP\n.END\n");
        // Removed before the checks, so that the next pass is blocked by its own file alone.
        rmdir(path(blocked).c_str());
        EXPECT_EQ(result.status, 1) << blocked << result.out << result.err;
        EXPECT_NE(result.err.find("'" + path(blocked) + "'"), std::string::npos)
            << blocked << result.err;
        EXPECT_EQ(result.out.find("analysis completed"), std::string::npos) << result.out;
    }
}

TEST_F(BackAnnotation, ShowSettingsDropItems) {
    // One value is in capitals to show that the case of "no" does not matter. Resistor currents
    // and source powers go; the resistor powers must stay.
    setPreferences("GenerateSynarioAtr=dword:1\nGeneratePadsAttr=dword:1\n",
                   "[ecsbackop]\nshow_res_i=no\nshow_vsource_p=NO\n");
    T_Run result = run("divider", kBackDivider + ".OP\n.END\n");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::string atr = readFile(path("divider.atr"));
    std::string pads = readFile(path("divider.padsattr"));
    EXPECT_EQ(atr.find("korva_opcurrent .R"), std::string::npos) << atr;
    EXPECT_EQ(atr.find("korva_oppower .V1"), std::string::npos) << atr;
    EXPECT_NE(atr.find("I korva_oppower .R1 p=1.563mW\n"), std::string::npos) << atr;
    // KORVA_POWER straight after the voltages proves that the current line between them is gone.
    EXPECT_NE(pads.find("[R1]\nKORVA_V(IN)=5V\nKORVA_V(OUT)=3.75V\nKORVA_POWER=1.563mW\n"),
              std::string::npos)
        << pads;
}

// Transistors: terminal voltages, currents, the MOS plug-in's variables and region.
TEST_F(BackAnnotation, TransistorSections) {
    setPreferences("GenerateSynarioAtr=dword:1\nGeneratePadsAttr=dword:1\n", "");
    // M1 has 2 V on its gate and a 0.7 V threshold, so it saturates at 1.3 V; with 5 V on the
    // drain its region is SAT.
    T_Run result = run("amp", "* nmos and npn\nVD D 0 5\nVG G 0 2\nM1 D G 0 0 NM W=10u L=1u\n"
                              ".MODEL NM NMOS VTO=0.7 KP=100u\nVB B 0 0.7\nQ1 D B 0 QN\n"
                              ".MODEL QN NPN IS=1e-16 BF=100\n.OP\n.END\n");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    const char *opsba[] = {
        "[Instance M1]\nV(D)=5\nV(G)=2\nV(S)=0\nV(B)=0\nIDS=", "VTH=700mV\nVDSAT=1.3V\nGM=",
        "REGION=SAT\n\n[Instance Q1]\n"
        "V(C)=5V\nV(B)=700mV\nV(E)=0V\nIC=",
        "IB=", "IE=-"};
    expectHolds(readFile(path("amp.opsba")), opsba, std::size(opsba));
    const char *atr[] = {
        "I korva_opv4 .M1 0V\nI korva_opcurrent .M1 ids=", "I korva_opvth .M1 vth=700mV\n",
        "I korva_opregion .M1 zone=SAT\n", "I korva_opv3 .Q1 0V\nI korva_opic .Q1 ic="};
    expectHolds(readFile(path("amp.atr")), atr, std::size(atr));
    // Source and bulk of M1 share net 0, and one KORVA_V(0) line stands for both. The collector of
    // Q1 is labelled D after its net.
    const char *pads[] = {"[M1]\nKORVA_V(D)=5\nKORVA_V(G)=2\nKORVA_V(0)=0\nKORVA_IDS=",
                          "KORVA_VTH=700mV\n", "KORVA_REGION=SAT\n[Q1]\nKORVA_V(D)=5V\n"};
    expectHolds(readFile(path("amp.padsattr")), pads, std::size(pads));
}

// The program is started once, as one path however it is spelt, with the one argument
// "backannotate", and without a shell.
TEST_F(BackAnnotation, PadsProgramStartsOnceWithItsArgument) {
    // The space and the semicolon would split this path into several commands if a shell ever read
    // it.
    std::string directory = path("a dir; touch hacked");
    mkdir(directory.c_str(), 0777);
    std::string script = directory + "/annotate";
    std::string log = path("annotate.log");
    // The script appends its argument count and first argument, so a second start would show as a
    // second line.
    writeFile(script, "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" + log + "'\n");
    chmod(script.c_str(), 0755);
    setPreferences("GeneratePadsAttr=dword:1\n", "[pads]\nbackannotate=" + script + "\n");
    T_Run result = run("divider", kBackDivider + ".OP\n.END\n");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    // Nobody waits for the program: give it a few seconds to write its line.
    for (int i = 0; i < 100 && !pathExists(log); i++)
        usleep(50000);
    // The log exists from the moment the script opens it, before its line is in; the pause covers
    // that gap and gives a second start time to show.
    usleep(100000);
    EXPECT_EQ(readFile(log), "1|backannotate\n");
    EXPECT_FALSE(pathExists(path("hacked")));
    EXPECT_FALSE(pathExists(mDirectory.path() + "/touch"));
}

} // namespace
