/*
 * Answers a plug-in's kernel calls from the variables of kernel_double and records its requests
 * there, so a test sets a variable, runs the plug-in and reads back the result. Matrix cells live
 * in one map whose addresses plug-ins hold on to, so cells are zeroed but not erased. Resistor
 * requests go to the SeriesResistors object registered at the time, which builds them with the R
 * plug-in, or else to plain records kept here. A net request is noted and then passed on to the
 * kernel's own function.
 */
#include "models/kernel_double.h"

#include <array>
#include <deque>
#include <dlfcn.h>
#include <map>
#include <utility>

#include "korva/analyses.h"
#include "korva/circuit.h"
#include "korva/devices.h"
#include "korva/messages.h"
#include "korva/shell.h"
#include "models/plugin_driver.h"

namespace kernel_double {

std::vector<Connect> gConnects;
double gNoiseGain = 0.0;
std::vector<Resistor> gResistors;
std::string gFailingResistor;
TransientSettings gTransient;
double gTemperature = 300.15;
int16_t gFlavor = 4;
std::vector<std::string> gNets;
std::string gFailingNet;

namespace {

// Real part first, imaginary part second. A map keeps its elements in place as others are added,
// which the pointers given out by KORVA_MakeLinkEntry depend on.
std::map<std::pair<int32_t, int32_t>, std::array<double, 2>> sCells;
SeriesResistors *sSeriesResistors = nullptr;
// A deque, because growing at the end leaves earlier records where they are and plug-ins keep
// pointers to them.
std::deque<T_ResistorInstanceHead> sResistorInstances; // without a SeriesResistors

} // namespace

double cell(int32_t inRow, int32_t inColumn) {
    // Reading a cell that was not linked creates it at zero, so tests may ask about cells the
    // plug-in left alone.
    return sCells[{inRow, inColumn}][0];
}

double cellImaginary(int32_t inRow, int32_t inColumn) {
    return sCells[{inRow, inColumn}][1];
}

void clearCells() {
    // Erasing the entries instead would leave linked instances writing through dangling pointers.
    for (auto &entry : sCells)
        entry.second = {0.0, 0.0};
}

void reset() {
    clearCells();
    gConnects.clear();
    gNoiseGain = 0.0;
    gTemperature = 300.15;
    gFlavor = 4;
    gResistors.clear();
    gFailingResistor.clear();
    gNets.clear();
    gFailingNet.clear();
}

SeriesResistors::SeriesResistors() : mPlugin(driver::Plugin::fromLevels("R", "default")) {
    if (mPlugin != nullptr)
        mModel = mPlugin->ops().mLoadModel("default", 0, "default", nullptr);
    // The newest object receives the resistor requests from here on.
    sSeriesResistors = this;
}

SeriesResistors::~SeriesResistors() {
    // A later object may have taken over the registration, which must then stay.
    if (sSeriesResistors == this)
        sSeriesResistors = nullptr;
    if (mModel == nullptr)
        return;
    for (const Made &made : mMade)
        mPlugin->ops().mFreeInstance(made.mInstance);
    mPlugin->ops().mFreeModel(mModel);
}

const T_DeviceModelOperations &SeriesResistors::ops() const {
    return mPlugin->ops();
}

T_DeviceInstance *SeriesResistors::create(const std::string &inName, int32_t inNode1,
                                          int32_t inNode2, double inOhms, int32_t inFlags) {
    if (mModel == nullptr)
        return nullptr;
    // The record is made before the instance so that the name passed on belongs to it. When
    // creation is refused the record stays, with a null mInstance.
    mMade.push_back({inName, inNode1, inNode2, inOhms, nullptr});
    Made &made = mMade.back();
    T_DeviceInstance *instance = driver::allocInstance(*mPlugin, mModel, made.mName.c_str());
    instance->mFlags = inFlags;
    auto *nodes = reinterpret_cast<T_TwoNodeInstance *>(instance);
    nodes->mNode1 = inNode1;
    nodes->mNode2 = inNode2;
    driver::Params params;
    params.named("R", inOhms, "");
    if (!ops().mCreateInstance(instance, nullptr, params.array(), 1.0))
        return nullptr;
    // Brings the resistor to the present temperature at once, so that its conductance is usable
    // without a separate update.
    ops().mInitInstance(instance, gTemperature);
    made.mInstance = instance;
    return instance;
}

T_DeviceInstance *SeriesResistors::find(const std::string &inName) const {
    for (const Made &made : mMade)
        if (made.mName == inName)
            return made.mInstance;
    return nullptr;
}

} // namespace kernel_double

// Ground cells are cells like any other here: the test can see what was added to them.
int16_t KORVA_MakeLinkEntry(double **outCell, int32_t inRow, int32_t inColumn) {
    // A negative node has no cell: the caller gets a null pointer and 0.
    if (inRow < 0 || inColumn < 0) {
        *outCell = nullptr;
        return 0;
    }
    *outCell = kernel_double::sCells[{inRow, inColumn}].data();
    return 1;
}

int16_t KORVA_CreateConnect(const char *inDevice, int32_t inNode1, int32_t inNode2) {
    kernel_double::gConnects.push_back({inDevice, inNode1, inNode2});
    return 1;
}

double KORVA_NoiseGetInOutGain() {
    return kernel_double::gNoiseGain;
}

double KORVA_GetFTemperature() {
    return kernel_double::gTemperature;
}

int16_t KORVA_GetSpiceFlavor(int16_t) {
    return kernel_double::gFlavor;
}

int32_t KORVA_CreateNet(const char *inFirst, const char *inSecond) {
    std::string name = std::string(inFirst) + inSecond;
    // Refused before it is recorded, so gNets lists the requests that went on to the kernel.
    if (name == kernel_double::gFailingNet) {
        KORVA_Error("unable to create internal net '%s'\n", name.c_str());
        return -1;
    }
    kernel_double::gNets.push_back(name);
    using CreateNet = int32_t (*)(const char *, const char *);
    // RTLD_NEXT skips this definition and finds the next one in the search order; a plain call by
    // name would recurse. The lookup runs once.
    static auto sKernel = reinterpret_cast<CreateNet>(dlsym(RTLD_NEXT, "KORVA_CreateNet"));
    return sKernel(inFirst, inSecond);
}

T_DeviceInstance *KORVA_CreateResistor(const char *inPrefix, const char *inSuffix, int32_t inNode1,
                                       int32_t inNode2, double inValue) {
    std::string name = std::string(inPrefix) + inSuffix;
    if (name == kernel_double::gFailingResistor) {
        KORVA_Error("unable to create series R instance '%s' (out of memory)\n", name.c_str());
        return nullptr;
    }
    T_ResistorInstanceHead *instance = nullptr;
    if (kernel_double::sSeriesResistors != nullptr) {
        instance =
            reinterpret_cast<T_ResistorInstanceHead *>(kernel_double::sSeriesResistors->create(
                name, inNode1, inNode2, inValue, INSTANCE_INTERNAL));
    } else {
        instance = &kernel_double::sResistorInstances.emplace_back();
        instance->mHead.mHead.mKind = DEVICE_R;
        instance->mHead.mHead.mFlags = INSTANCE_INTERNAL;
        instance->mHead.mNode1 = inNode1;
        instance->mHead.mNode2 = inNode2;
        instance->mConductance = 1.0 / inValue;
        // Without the R plug-in there is no temperature law, so both conductances start equal.
        instance->mConductanceT = instance->mConductance;
        instance->mMultiplicity = 1.0;
    }
    // Noted even when the instance is null, so a test still sees what was asked for.
    kernel_double::gResistors.push_back({name, inNode1, inNode2, inValue, instance});
    return instance != nullptr ? &instance->mHead.mHead : nullptr;
}

double KORVA_GetTransientDuration(void) {
    return kernel_double::gTransient.mDuration;
}

double KORVA_GetTransientDisplayStep(void) {
    return kernel_double::gTransient.mDisplayStep;
}

double KORVA_GetTransientMinimumTimestep(void) {
    return kernel_double::gTransient.mMinimumStep;
}
