// A fixture for the independent-source plug-ins: plug-ins bound from levels.ini by letter and
// level, instances created as the kernel creates them (and freed with the test), loads at a
// given time, break proposals, and the report the plug-ins wrote.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "models/kernel_double.h"
#include "models/plugin_driver.h"

namespace driver {

// The next break an instance proposes after inTime: the operation's result, the break and
// whether it is a corner.
struct Break {
    int16_t mProposed;
    double mTime;
    int16_t mCorner;
};

inline Break nextBreak(const Plugin &inPlugin, T_DeviceInstance *inInstance, double inTime) {
    Break proposal{0, -1.0, -1};
    proposal.mProposed =
        inPlugin.ops().mGetBreakTime(inInstance, inTime, &proposal.mTime, &proposal.mCorner);
    return proposal;
}

class SourceTest : public testing::Test {
protected:
    void SetUp() override {
        kernel_double::gTransient = {};
        kernel_double::clearCells();
    }
    void TearDown() override {
        for (auto &[plugin, instance] : mInstances)
            plugin->ops().mFreeInstance(instance);
        for (auto &[plugin, model] : mModels)
            plugin->ops().mFreeModel(model);
    }

    const Plugin &plugin(const char *inLetter, const char *inLevel) {
        mPlugins.push_back(Plugin::fromLevels(inLetter, inLevel));
        EXPECT_NE(mPlugins.back(), nullptr);
        return *mPlugins.back();
    }

    // An instance of a model named inModel (the waveform keyword of the line) from node + to
    // node - (branch 3 for voltage sources), initialised; null when CreateInstance refuses it.
    T_DeviceInstance *tryCreate(const Plugin &inPlugin, const char *inModel, const char *inName,
                                Params inLine, int32_t inPlus = 1, int32_t inMinus = 0,
                                double inMultiplicity = 1.0, bool inWithLine = true) {
        T_DeviceModel *model = inPlugin.ops().mLoadModel(inModel, 0, inModel, nullptr);
        mModels.emplace_back(&inPlugin, model);
        T_DeviceInstance *instance = allocInstance(inPlugin, model, inName);
        if (instance->mKind == DEVICE_V) {
            auto *head = reinterpret_cast<T_VoltageSourceHead *>(instance);
            head->mNodePlus = inPlus;
            head->mNodeMinus = inMinus;
            head->mBranch = 3;
        } else {
            auto *head = reinterpret_cast<T_CurrentSourceHead *>(instance);
            head->mNodePlus = inPlus;
            head->mNodeMinus = inMinus;
        }
        mInstances.emplace_back(&inPlugin, instance);
        if (!inPlugin.ops().mCreateInstance(instance, nullptr,
                                            inWithLine ? inLine.array() : nullptr, inMultiplicity))
            return nullptr;
        inPlugin.ops().mInitInstance(instance, 300.15);
        return instance;
    }

    // The same with the model "default", refusal being a failure.
    T_DeviceInstance *create(const Plugin &inPlugin, const char *inName, Params inLine,
                             int32_t inPlus = 1, int32_t inMinus = 0, double inMultiplicity = 1.0,
                             bool inWithLine = true) {
        T_DeviceInstance *instance = tryCreate(inPlugin, "default", inName, inLine, inPlus, inMinus,
                                               inMultiplicity, inWithLine);
        EXPECT_NE(instance, nullptr);
        return instance;
    }

    static T_SourceValues &values(T_DeviceInstance *inInstance) {
        if (inInstance->mKind == DEVICE_V)
            return reinterpret_cast<T_VSourceInstance *>(inInstance)->mValues;
        return reinterpret_cast<T_ISourceInstance *>(inInstance)->mValues;
    }

    // What a source from node 1 to ground delivers in a load: the voltage it sets at node 1,
    // or the current it drives out of node 1. Unless told, a transient load at inTime that
    // loads the matrix, which is where the waveform applies.
    double delivered(const Plugin &inPlugin, T_DeviceInstance *inInstance, double inTime,
                     int32_t inAnalysis = ANALYSIS_TRAN) {
        if (inInstance->mKind == DEVICE_V) {
            EXPECT_EQ(inPlugin.ops().mSMLink(inInstance), 1);
        }
        Load load(4);
        load.bim.mAnalysis = inAnalysis;
        load.bim.mTimeDomain = inAnalysis == ANALYSIS_TRAN;
        load.bim.mTime = inTime;
        inPlugin.ops().mBim(inInstance, &load.bim);
        return inInstance->mKind == DEVICE_V ? load.vt[1] : load.ires[1];
    }

    Report mReport;
    std::vector<std::unique_ptr<Plugin>> mPlugins;
    std::vector<std::pair<const Plugin *, T_DeviceModel *>> mModels;
    std::vector<std::pair<const Plugin *, T_DeviceInstance *>> mInstances;
};

} // namespace driver
