// A fixture for the plug-in of one device letter: its default level bound from levels.ini,
// models and two-node instances created as the kernel creates them (and freed with the test),
// internal variables by name and the report the plug-in wrote.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "models/kernel_double.h"
#include "models/plugin_driver.h"

namespace driver {

constexpr double kRoom = 300.15; // 27 degrees Celsius, the default TNOM

class DeviceTest : public testing::Test {
protected:
    DeviceTest(const char *inLetter, const char *inInstanceName)
        : mLetter(inLetter), mInstanceName(inInstanceName) {}

    void SetUp() override {
        mPlugin = Plugin::fromLevels(mLetter, "default");
        ASSERT_NE(mPlugin, nullptr);
        kernel_double::reset();
    }
    void TearDown() override {
        for (T_DeviceInstance *instance : mInstances)
            ops().mFreeInstance(instance);
        for (T_DeviceModel *model : mModels)
            ops().mFreeModel(model);
    }

    const T_DeviceModelOperations &ops() const { return mPlugin->ops(); }

    // A model of the card, named <letter>MOD unless told.
    T_DeviceModel *model(Params inCard = Params(), const char *inName = nullptr) {
        mModelNames.push_back(inName != nullptr ? inName : mLetter + "MOD");
        T_DeviceModel *model =
            ops().mLoadModel(mModelNames.back().c_str(), 0, "default", inCard.array());
        EXPECT_NE(model, nullptr);
        mModels.push_back(model);
        return model;
    }

    // An instance between nodes 1 and 2 (or the given ones), initialised at room temperature;
    // null when CreateInstance refuses it.
    T_DeviceInstance *create(Params inLine, T_DeviceModel *inModel = nullptr,
                             double inMultiplicity = 1.0, int32_t inNode1 = 1,
                             int32_t inNode2 = 2) {
        if (inModel == nullptr)
            inModel = model();
        T_DeviceInstance *instance = allocInstance(*mPlugin, inModel, mInstanceName);
        auto *head = reinterpret_cast<T_TwoNodeInstance *>(instance);
        head->mNode1 = inNode1;
        head->mNode2 = inNode2;
        if (!ops().mCreateInstance(instance, nullptr, inLine.array(), inMultiplicity))
            return nullptr;
        mInstances.push_back(instance);
        ops().mInitInstance(instance, kRoom);
        return instance;
    }

    // An instance of the line and the model card a case table builds, on a report cleared
    // first.
    using Builder = std::function<void(Params &)>;
    T_DeviceInstance *createCase(const Builder &inLine, const Builder &inCard,
                                 double inMultiplicity) {
        mReport.clear();
        Params line;
        Params card;
        inLine(line);
        inCard(card);
        return create(line, model(card), inMultiplicity);
    }

    double variable(T_DeviceInstance *inInstance, const char *inName) {
        int16_t index = ops().mGetInternalVariableIndex(inInstance->mModel, inName);
        return ops().mGetInternalVariableValue(inInstance, index, ANALYSIS_OP);
    }

    std::string report() const { return mReport.text(); }

    std::unique_ptr<Plugin> mPlugin;
    Report mReport;
    std::vector<T_DeviceModel *> mModels;
    std::vector<T_DeviceInstance *> mInstances;

private:
    std::string mLetter;
    const char *mInstanceName;
    std::deque<std::string> mModelNames; // the kernel's model names outlive the models
};

} // namespace driver
