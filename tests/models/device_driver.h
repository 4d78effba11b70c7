// Devices of a plug-in created, initialised, linked and loaded the way the kernel does it, on
// nodes of the test's choice, and the check that what a device stamps into the matrix is the
// derivative of what it adds to the right-hand side.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "models/kernel_double.h"
#include "models/plugin_driver.h"

namespace device {

constexpr double kRoom = 300.15; // 27 degrees Celsius, the default TNOM

// The nodes 1 to n of a test exist in the kernel's circuit before any internal net of a series
// resistor, which the kernel numbers after them (the first name it registers is ground).
inline void reserveNodes(int32_t inCount) {
    for (int32_t name = 0; KORVA_GetNumberOfAnalogNodes() < inCount; name++)
        ASSERT_NE(KORVA_CreateNet("NODE$", std::to_string(name).c_str()), -1);
}

// The unknowns of a load vector: ground and every node of the circuit.
inline int32_t unknowns() {
    return KORVA_GetNumberOfAnalogNodes() + 1;
}

// The node indexes that follow the instance head: D (anode, cathode) or M (drain, gate, source,
// bulk).
inline int32_t *nodesOf(T_DeviceInstance *inInstance) {
    return reinterpret_cast<int32_t *>(reinterpret_cast<char *>(inInstance) +
                                       sizeof(T_DeviceInstance));
}

// One plug-in with the models and devices a test made of it, freed at the end.
class Bench {
public:
    Bench(const char *inLetter, const char *inLevel)
        : mLetter(inLetter), mPlugin(driver::Plugin::fromLevels(inLetter, inLevel)) {
        reserveNodes(8);
        kernel_double::reset();
    }
    ~Bench() {
        for (T_DeviceInstance *instance : mInstances)
            ops().mFreeInstance(instance);
        for (T_DeviceModel *model : mModels)
            ops().mFreeModel(model);
    }
    Bench(const Bench &) = delete;
    Bench &operator=(const Bench &) = delete;

    bool bound() const { return mPlugin != nullptr; }
    const T_DeviceModelOperations &ops() const { return mPlugin->ops(); }

    T_DeviceModel *model(driver::Params inCard, int16_t inPolarity = 1, const char *inName = "MOD",
                         const char *inLevel = "1") {
        T_DeviceModel *model = ops().mLoadModel(inName, inPolarity, inLevel, inCard.array());
        if (model != nullptr)
            mModels.push_back(model);
        return model;
    }

    // A device on the nodes given; null when CreateInstance refuses it. Model and instance are
    // then initialised at the temperature and the device is linked.
    T_DeviceInstance *device(T_DeviceModel *inModel, driver::Params inLine,
                             const std::vector<int32_t> &inNodes, double inMultiplicity = 1.0,
                             const char *inName = "X1", double inTemperature = kRoom) {
        T_DeviceInstance *instance = driver::allocInstance(*mPlugin, inModel, inName);
        if (instance == nullptr)
            return nullptr;
        int32_t *nodes = nodesOf(instance);
        for (size_t i = 0; i < inNodes.size(); i++)
            nodes[i] = inNodes[i];
        if (mLetter == "M")
            nodes[4] = -1;
        if (!ops().mCreateInstance(instance, nullptr, inLine.array(), inMultiplicity))
            return nullptr;
        mInstances.push_back(instance);
        initialise(instance, inTemperature);
        EXPECT_EQ(ops().mSMLink(instance), 1);
        return instance;
    }

    // A temperature update: the model, then the instance.
    void initialise(T_DeviceInstance *inInstance, double inTemperature) {
        kernel_double::gTemperature = inTemperature;
        if (ops().mInitModel != nullptr)
            ops().mInitModel(inInstance->mModel, inTemperature);
        ops().mInitInstance(inInstance, inTemperature);
    }

    double variable(T_DeviceInstance *inInstance, const char *inName) const {
        int16_t index = ops().mGetInternalVariableIndex(inInstance->mModel, inName);
        EXPECT_GE(index, 0) << inName;
        return ops().mGetInternalVariableValue(inInstance, index, ANALYSIS_OP);
    }

    // The right-hand side of one load at vt with the settings of the record given; the matrix
    // receives the stamps when the record asks for them. A transient step starts from the
    // solution inPrevious (the kernel's last accepted point), zero when not given.
    std::vector<double> load(T_DeviceInstance *inInstance, const TRANS_PARAM_BIM &inSettings,
                             const std::vector<double> &inVt,
                             const std::vector<double> &inPrevious = {}) const {
        driver::Load load(static_cast<int32_t>(inVt.size()));
        TRANS_PARAM_BIM pointers = load.bim;
        load.bim = inSettings;
        load.bim.ires = pointers.ires;
        load.bim.vt = pointers.vt;
        load.bim.vt_react = pointers.vt_react;
        load.bim.vtm1 = pointers.vtm1;
        load.bim.jires = pointers.jires;
        load.bim.vtdc = pointers.vtdc;
        load.vt = inVt;
        if (!inPrevious.empty()) {
            load.vtReact = inPrevious;
            load.vtm1 = inPrevious;
        }
        ops().mBim(inInstance, &load.bim);
        return load.ires;
    }

private:
    std::string mLetter;
    std::unique_ptr<driver::Plugin> mPlugin;
    std::vector<T_DeviceModel *> mModels;
    std::vector<T_DeviceInstance *> mInstances;
};

// A load record of the operating point, or of a backward-Euler transient step of h.
inline TRANS_PARAM_BIM dcLoad() {
    TRANS_PARAM_BIM bim{};
    bim.mAnalysis = ANALYSIS_OP;
    bim.mLoadMatrix = 1;
    bim.mTemperature = kRoom;
    bim.mPowerupRamp = 1.0;
    return bim;
}

inline TRANS_PARAM_BIM transientLoad(double inStep) {
    TRANS_PARAM_BIM bim = dcLoad();
    bim.mAnalysis = ANALYSIS_TRAN;
    bim.mTimeDomain = 1;
    bim.method = METHOD_BACKWARD_EULER;
    bim.h_current = inStep;
    bim.h_prime = inStep;
    return bim;
}

// Loads the device at vt and compares every cell among the nodes with the central difference
// of the right-hand side, relative to the largest cell of the row. A transient record takes
// the charge history from a point a few tenths of a volt away (each terminal moved by its own
// amount), so that the charges have moved since it, as within a time step: charges integrated
// from increments (Meyer's) or over the mean of two capacitances (the bipolar transistor's)
// then also move with the slopes of their capacitances.
inline void expectStampsAreDerivatives(Bench &ioBench, T_DeviceInstance *inInstance,
                                       const std::vector<int32_t> &inNodes,
                                       const TRANS_PARAM_BIM &inSettings,
                                       const std::vector<double> &inVt) {
    constexpr double kStep = 1e-6;
    constexpr double kRelative = 2e-5;
    constexpr double kAbsolute = 1e-14;
    constexpr double kRounding = 1e-15;
    std::vector<double> vt = inVt;
    std::vector<double> history;
    if (inSettings.mTimeDomain) {
        history = vt;
        for (size_t k = 0; k < inNodes.size(); k++)
            history[inNodes[k]] -= 0.3 - 0.1 * static_cast<double>(k);
        ioBench.load(inInstance, transientLoad(1e20), history);
        ioBench.ops().mAssignTemporalParameters(inInstance, 0, history.data());
    }
    kernel_double::clearCells();
    ioBench.load(inInstance, inSettings, vt, history);
    TRANS_PARAM_BIM rightHandSide = inSettings;
    rightHandSide.mLoadMatrix = 0;
    for (int32_t row : inNodes) {
        double scale = 0.0;
        for (int32_t column : inNodes)
            scale = std::fmax(scale, std::fabs(kernel_double::cell(row, column)));
        for (int32_t column : inNodes) {
            std::vector<double> up = vt;
            std::vector<double> down = vt;
            up[column] += kStep;
            down[column] -= kStep;
            std::vector<double> above = ioBench.load(inInstance, rightHandSide, up, history);
            std::vector<double> below = ioBench.load(inInstance, rightHandSide, down, history);
            double difference = (above[row] - below[row]) / (2.0 * kStep);
            // The rounding of the terminal currents, which the difference magnifies (a bulk
            // current is what is left of the others).
            double largest = 0.0;
            for (int32_t node : inNodes)
                largest = std::fmax(largest, std::fabs(above[node]));
            double rounding = kRounding * largest / kStep;
            EXPECT_NEAR(kernel_double::cell(row, column), difference,
                        kRelative * scale + kAbsolute + rounding)
                << "cell (" << row << ", " << column << ")";
        }
    }
}

} // namespace device
