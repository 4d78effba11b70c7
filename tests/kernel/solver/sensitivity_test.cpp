/*
 * Checks the label that names the device with the largest AC sensitivity, looked up in the .sac
 * file beside the loaded netlist. The fixture writes that file by hand, with one section per
 * output and frequency.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/solver/sensitivity.h"
#include "support/scratch.h"
#include "support/session.h"

namespace {

class SensitivityLabel : public testing::Test {
protected:
    void SetUp() override {
        mNetlist = tempPath(".cir");
        writeFile(mNetlist, "R1 OUT 0 1k\n");
        setLoadedCircuit(mNetlist.c_str());
        std::string sac = mNetlist.substr(0, mNetlist.size() - 4) + ".sac";
        // $MS and $MD carry the value and device used for VDB, $PS and $PD those for VP; the sign
        // of the value becomes the sign in the label. The IN section names no device.
        writeFile(sac, ";AC sensitivities - file format:\n"
                       "\n[OUT @ 1.00000e+03]\nR1     = -5.00e-01  -1.20e+00\n"
                       ";\n$MS = -5.00e-01\n$MD = R1\n;\n$PS = 1.20e+00\n$PD = C1\n"
                       "\n[IN @ 1.00000e+03]\n;\n$MS = 0.00e+00\n$PS = 0.00e+00\n");
    }
    void TearDown() override { setLoadedCircuit(nullptr); }

    static std::string label(const char *inName, double inFrequency) {
        // The buffer starts non-empty, so an empty label has to be written and not just left
        // alone.
        char text[256] = "stale";
        ac_SensitivityLabel(inName, inFrequency, text, sizeof text);
        return text;
    }

    std::string mNetlist;
};

TEST_F(SensitivityLabel, NamesTheLargestDeviceWithItsSign) {
    EXPECT_EQ(label("VDB(OUT)", 1e3), " (R1-)");
    EXPECT_EQ(label("VP(OUT)", 1000.0), " (C1+)");
}

TEST_F(SensitivityLabel, EmptyWithoutADeviceASectionOrAnAcForm) {
    EXPECT_EQ(label("VDB(IN)", 1e3), "");
    EXPECT_EQ(label("VDB(OUT)", 2e3), "");
    EXPECT_EQ(label("VM(OUT)", 1e3), "");
    EXPECT_EQ(label("VDB(OUT", 1e3), "");
    setLoadedCircuit(nullptr);
    EXPECT_EQ(label("VDB(OUT)", 1e3), "");
}

} // namespace
