// Bipolar circuits whose operating points are hard to reach, run by the launcher from the
// netlists in tests/circuits: an op-amp's operating point and a band-gap regulator's supply
// sweep, against ngspice where it is installed.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "result_file.h"
#include "run.h"
#include "support/ngspice.h"

namespace {

class Bipolar : public CircuitTest {
protected:
    // Copies the netlist and runs the analysis of the option; the launcher must succeed.
    std::string run(const std::string &inName, const char *inOption) {
        std::string netlist = copy(inName + ".cir");
        T_Run result = runLauncher(mDirectory, {"-b", inOption, netlist});
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        return netlist;
    }

    // The netlist without its analysis line and .END, for ngspice to run with its own.
    std::string deckOf(const std::string &inName, const std::string &inAnalysis) const {
        std::string deck = readFile(mDirectory + "/" + inName + ".cir");
        deck.erase(deck.find(inAnalysis));
        return deck;
    }
};

// Every analog node of the operating-point file ("    OUT   =  1.0003844e+00 V.") against the
// node of the same name in ngspice, run at our thermal voltage.
TEST_F(Bipolar, OpAmpOperatingPointAgreesWithNgspice) {
    run("opamp741", "-o");
    std::string op = readFile(mDirectory + "/opamp741.op");
    std::map<std::string, double> nodes;
    std::regex line(R"(\n    ([A-Z0-9]+) += +(\S+) V\.)");
    for (auto it = std::sregex_iterator(op.begin(), op.end(), line); it != std::sregex_iterator();
         ++it)
        nodes[(*it)[1]] = std::stod((*it)[2]);
    ASSERT_GT(nodes.size(), 20u) << op;
    EXPECT_NEAR(nodes["OUT"], 1.0, 0.01);
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    auto printed = ngspice::printed(
        ngspice::runDeck(deckOf("opamp741", ".OP\n") + ngspice::matchedTemperature() +
                         ".control\nset numdgt=12\nop\nprint all\n.endc\n.end\n"));
    int compared = 0;
    for (const ngspice::Printed &value : printed) {
        std::string name = value.mName;
        for (char &character : name)
            character = static_cast<char>(toupper(character));
        auto ours = nodes.find(name);
        if (ours == nodes.end() || value.mValues.empty())
            continue;
        EXPECT_NEAR(ours->second, value.mValues[0], 1e-3) << name;
        compared++;
    }
    EXPECT_EQ(compared, static_cast<int>(nodes.size()));
}

// The regulator starts, falls out of regulation and comes back as the supply rises: every point
// of the sweep within 1e-3 of ngspice at tight tolerances (ngspice's default ones leave its own
// points up to 4e-3 off where the output jumps).
TEST_F(Bipolar, BandgapSupplySweepAgreesWithNgspice) {
    std::string netlist = run("bandgap", "-d");
    std::vector<T_Row> rows = readColumn(mDirectory + "/bandgap.dmf", "V(OUT)");
    ASSERT_EQ(rows.size(), 101u);
    EXPECT_NEAR(rows.back().time, 10.0, 1e-9);
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    std::string temperature = ngspice::matchedTemperature();
    temperature.erase(temperature.find(" gmin="), std::string::npos);
    auto reference = ngspice::rows(ngspice::runDeck(
        deckOf("bandgap", ".PRINT") + temperature + " reltol=1e-6 abstol=1e-15 vntol=1e-9\n" +
        ".control\nset numdgt=12\nset nobreak\nrun\nprint v(out)\n.endc\n.end\n"));
    ASSERT_EQ(reference.size(), rows.size());
    for (size_t i = 0; i < rows.size(); i++) {
        EXPECT_NEAR(rows[i].time, reference[i][0], 1e-9);
        EXPECT_NEAR(rows[i].value, reference[i][1], 1e-3) << "VIN " << rows[i].time;
    }
}

} // namespace
