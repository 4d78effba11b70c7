// A MOS plug-in of one level with the card and line most of its tests use: drain, gate,
// source and bulk of a device on nodes 1 to 4, loads at terminal voltages, variables and the
// report.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/device_driver.h"

namespace mos_test {

constexpr double kCox = 3.45314379969e-11 / 2e-8;

// VTO, KP 100u, GAMMA 0.5, PHI 0.7, TOX 20n, NSUB 1e15, overlaps of 1 nF/m and 0.5 nF/m, CJ.
inline void card(driver::Params &ioCard, double inVto) {
    ioCard.named("VTO", inVto, "VTO")
        .named("KP", 1e-4, "100U")
        .named("GAMMA", 0.5, "0.5")
        .named("PHI", 0.7, "0.7")
        .named("TOX", 2e-8, "20N")
        .named("NSUB", 1e15, "1E15")
        .named("CGSO", 1e-9, "1N")
        .named("CGBO", 5e-10, "0.5N")
        .named("CJ", 1e-4, "1E-4");
}

// W 10u, L 1u, drain and source areas of 20p.
inline driver::Params line() {
    return driver::Params()
        .named("W", 1e-5, "10U")
        .named("L", 1e-6, "1U")
        .named("AD", 2e-11, "20P")
        .named("AS", 2e-11, "20P");
}

// The vector of terminal voltages D, G, S, B on nodes 1 to 4.
inline std::vector<double> at(const std::vector<double> &inV) {
    std::vector<double> vt(device::unknowns(), 0.0);
    for (int i = 0; i < 4; i++)
        vt[i + 1] = inV[i];
    return vt;
}

class Fixture : public testing::Test {
protected:
    explicit Fixture(const char *inLevel) : mBench("M", inLevel) {}

    void SetUp() override { ASSERT_TRUE(mBench.bound()); }

    const T_DeviceModelOperations &ops() const { return mBench.ops(); }

    // A device of the card with the polarity's VTO (and what inMore adds) on the line.
    T_DeviceInstance *transistor(int16_t inPolarity, void (*inMore)(driver::Params &) = nullptr,
                                 driver::Params inLine = line(), double inM = 1.0) {
        driver::Params c;
        card(c, inPolarity * 0.7);
        if (inMore != nullptr)
            inMore(c);
        return mBench.device(mBench.model(c, inPolarity, inPolarity > 0 ? "MN" : "MP"), inLine,
                             {1, 2, 3, 4}, inM, "M1");
    }

    void load(T_DeviceInstance *inInstance, const std::vector<double> &inV,
              const TRANS_PARAM_BIM &inSettings = device::dcLoad()) {
        kernel_double::clearCells();
        mBench.load(inInstance, inSettings, at(inV));
    }

    // Loads the card as model MN, with the messages of the load; the dump at 27 degrees.
    std::string dump(driver::Params inCard, int16_t inPolarity, std::string *outMessages) {
        mReport.clear();
        T_DeviceModel *loaded = mBench.model(inCard, inPolarity, "MN");
        EXPECT_NE(loaded, nullptr);
        *outMessages = mReport.text();
        if (loaded == nullptr)
            return "";
        ops().mInitModel(loaded, device::kRoom);
        mReport.clear();
        ops().mDumpModel(loaded);
        return mReport.text();
    }

    double variable(T_DeviceInstance *inInstance, const char *inName) {
        return mBench.variable(inInstance, inName);
    }

    driver::Report mReport;
    device::Bench mBench;
};

} // namespace mos_test
