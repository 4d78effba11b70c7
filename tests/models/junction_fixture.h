// A fixture for the plug-ins of the junction devices (Q, J): one plug-in level bound from
// levels.ini, the kernel's doubles reset, the series resistors played by the installed R plug-in,
// models and instances made as the kernel makes them and freed at the end.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "models/device_driver.h"
#include "models/device_fixture.h"
#include "models/kernel_double.h"
#include "models/plugin_driver.h"

namespace driver {

class JunctionTest : public testing::Test {
protected:
    // Nodes 1 to 9 are the tests' own; internal nets come after them.
    static constexpr int32_t kTestNodes = 9;

    JunctionTest(const char *inLetter, const char *inLevel) : mLetter(inLetter), mLevel(inLevel) {}

    void SetUp() override {
        device::reserveNodes(kTestNodes);
        kernel_double::reset();
        mPlugin = Plugin::fromLevels(mLetter, mLevel);
        ASSERT_NE(mPlugin, nullptr);
        mSeries = std::make_unique<kernel_double::SeriesResistors>();
    }
    void TearDown() override {
        for (T_DeviceInstance *instance : mInstances)
            ops().mFreeInstance(instance);
        for (T_DeviceModel *model : mModels)
            ops().mFreeModel(model);
        mSeries.reset();
    }

    const T_DeviceModelOperations &ops() const { return mPlugin->ops(); }

    T_DeviceModel *model(Params inCard = Params(), int16_t inPolarity = 1,
                         const char *inName = "QN") {
        mNames.emplace_back(inName);
        T_DeviceModel *model =
            ops().mLoadModel(mNames.back().c_str(), inPolarity, mLevel, inCard.array());
        EXPECT_NE(model, nullptr);
        if (model != nullptr)
            mModels.push_back(model);
        return model;
    }

    // An instance on the given nodes as the kernel creates it, then brought to the present
    // temperature; null when CreateInstance refuses it.
    template <size_t N>
    T_DeviceInstance *create(T_DeviceModel *inModel, Params inLine,
                             const std::array<int32_t, N> &inNodes, double inMultiplicity = 1.0,
                             const char *inName = "Q1") {
        mNames.emplace_back(inName);
        T_DeviceInstance *instance = allocInstance(*mPlugin, inModel, mNames.back().c_str());
        int32_t *nodes = reinterpret_cast<int32_t *>(reinterpret_cast<char *>(instance) +
                                                     sizeof(T_DeviceInstance));
        for (size_t i = 0; i < N; i++)
            nodes[i] = inNodes[i];
        if (!ops().mCreateInstance(instance, nullptr, inLine.array(), inMultiplicity))
            return nullptr;
        mInstances.push_back(instance);
        applyTemperature(kernel_double::gTemperature);
        return instance;
    }

    // The kernel's temperature update: every model, then the instances of this family, then
    // the resistors.
    void applyTemperature(double inKelvin) {
        kernel_double::gTemperature = inKelvin;
        for (T_DeviceModel *model : mModels)
            ops().mInitModel(model, inKelvin);
        for (T_DeviceInstance *instance : mInstances)
            ops().mInitInstance(instance, inKelvin);
        for (const auto &made : mSeries->made())
            if (made.mInstance != nullptr)
                mSeries->ops().mInitInstance(made.mInstance, inKelvin);
    }

    // One load at the voltages of nodes 1, 2, ... (the other nodes as they are), into a cleared
    // right-hand side and matrix.
    void loadAt(T_DeviceInstance *inInstance, Load &ioLoad,
                std::initializer_list<double> inVoltages) {
        int32_t node = 1;
        for (double voltage : inVoltages)
            ioLoad.vt[node++] = voltage;
        std::fill(ioLoad.ires.begin(), ioLoad.ires.end(), 0.0);
        kernel_double::clearCells();
        ops().mBim(inInstance, &ioLoad.bim);
    }

    // Every cell the load stamps among nodes 1 .. inNodes is the derivative of the currents it
    // adds into the right-hand side: central differences around the voltages of ioLoad.
    void expectStampsAreDerivatives(T_DeviceInstance *inInstance, Load &ioLoad, int32_t inNodes) {
        constexpr double kStep = 1e-7;
        std::vector<double> base = ioLoad.vt;
        loadAt(inInstance, ioLoad, {});
        std::vector<std::vector<double>> stamped(inNodes + 1, std::vector<double>(inNodes + 1));
        double largest = 0.0;
        for (int32_t row = 1; row <= inNodes; row++)
            for (int32_t column = 1; column <= inNodes; column++) {
                stamped[row][column] = kernel_double::cell(row, column);
                largest = std::fmax(largest, std::fabs(stamped[row][column]));
            }
        ioLoad.bim.mLoadMatrix = 0;
        for (int32_t column = 1; column <= inNodes; column++) {
            ioLoad.vt = base;
            ioLoad.vt[column] += kStep;
            loadAt(inInstance, ioLoad, {});
            std::vector<double> up = ioLoad.ires;
            ioLoad.vt[column] -= 2.0 * kStep;
            loadAt(inInstance, ioLoad, {});
            for (int32_t row = 1; row <= inNodes; row++)
                EXPECT_NEAR(stamped[row][column], (up[row] - ioLoad.ires[row]) / (2.0 * kStep),
                            largest * 1e-6 + 1e-14)
                    << "row " << row << " column " << column;
        }
        ioLoad.vt = base;
        ioLoad.bim.mLoadMatrix = 1;
    }

    // Loads a card, which must give exactly the warnings of inReport, brings it to room
    // temperature and finds each of the lines in its model dump.
    void expectCard(Params inCard, const std::string &inReport,
                    const std::vector<std::string> &inDumped) {
        mReport.clear();
        T_DeviceModel *loaded = model(inCard);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(report(), inReport);
        ops().mInitModel(loaded, kRoom);
        mReport.clear();
        ops().mDumpModel(loaded);
        std::string text = report();
        for (const std::string &line : inDumped)
            EXPECT_NE(text.find(line), std::string::npos) << line << "in\n" << text;
    }

    double variable(T_DeviceInstance *inInstance, const char *inName) {
        int16_t index = ops().mGetInternalVariableIndex(inInstance->mModel, inName);
        EXPECT_GE(index, 0) << inName;
        return ops().mGetInternalVariableValue(inInstance, index, ANALYSIS_OP);
    }

    std::string report() const { return mReport.text(); }

    const char *mLetter;
    const char *mLevel;
    std::unique_ptr<Plugin> mPlugin;
    std::unique_ptr<kernel_double::SeriesResistors> mSeries;
    Report mReport;
    std::deque<std::string> mNames;
    std::vector<T_DeviceModel *> mModels;
    std::vector<T_DeviceInstance *> mInstances;
};

} // namespace driver
