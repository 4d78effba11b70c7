// A test plays the model simulator of the block: it lays out an installation in a scratch
// directory (the block in interfaces/simulink, the stand-in kernel as lib/libkorva.so), loads
// the block from there and calls its callbacks in the simulator's order.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "hosts/simulink/sfun_host.h"
#include "kernel_fixture.h"
#include "support/scratch.h"

// A port as the model gives it: its line's name, width and data type.
struct T_TestPort {
    std::string mLine;
    int32_t mWidth = 1;
    int32_t mDataType = SFUN_DOUBLE;
};

class BlockHost : public testing::Test {
protected:
    void SetUp() override { install(SFUN_KERNEL_FIXTURE, "interfaces/simulink"); }

    void TearDown() override {
        if (mStarted)
            terminate();
        if (mBlockLibrary != nullptr)
            dlclose(mBlockLibrary);
        if (mKernelLibrary != nullptr)
            dlclose(mKernelLibrary);
    }

    // The installation with this stand-in kernel and the block in this folder of it.
    void install(const char *inKernel, const char *inBlockFolder) {
        namespace fs = std::filesystem;
        const std::string blockDir = mRoot / inBlockFolder;
        fs::create_directories(blockDir);
        fs::create_directories(mRoot / "lib");
        const std::string block = blockDir + "/sfun_korva.so";
        const std::string kernel = mRoot / "lib/libkorva.so";
        fs::copy_file(SFUN_KORVA_LIBRARY, block, fs::copy_options::overwrite_existing);
        fs::copy_file(inKernel, kernel, fs::copy_options::overwrite_existing);
        writeFile(mNetlist, "* circuit\n.END\n");
        mKernelLibrary = dlopen(kernel.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(mKernelLibrary, nullptr) << dlerror();
        auto kernelEntry =
            reinterpret_cast<T_FixtureKernelEntry>(dlsym(mKernelLibrary, "FIXTURE_Kernel"));
        ASSERT_NE(kernelEntry, nullptr);
        mKernel = kernelEntry();
        mBlockLibrary = dlopen(block.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(mBlockLibrary, nullptr) << dlerror();
        auto callbacks =
            reinterpret_cast<T_SfunGetCallbacks>(dlsym(mBlockLibrary, SFUN_CALLBACKS_ENTRY));
        ASSERT_NE(callbacks, nullptr);
        mCallbacks = callbacks();
        ASSERT_EQ(mCallbacks->mRelease, SFUN_INTERFACE_RELEASE);
        mBlock.mHost = &kHostCalls;
        mBlock.mHostData = this;
        mBlock.mPath = "model/dut";
        mBlock.mFinalTime = 1.0;
    }

    // Adds a signal to the stand-in kernel's circuit.
    void addSignal(const std::string &inName, int32_t inKind, bool inHasTarget = true,
                   double inValue = 0.0) {
        ASSERT_LT(mKernel->mSignalCount, FIXTURE_MAX_SIGNALS);
        T_FixtureSignal &signal = mKernel->mSignals[mKernel->mSignalCount++];
        signal = T_FixtureSignal{};
        snprintf(signal.mName, sizeof signal.mName, "%s", inName.c_str());
        signal.mKind = inKind;
        signal.mHasTarget = inHasTarget;
        signal.mValue = inValue;
    }

    T_FixtureSignal &signal(const std::string &inName) {
        for (int32_t i = 0; i < mKernel->mSignalCount; i++)
            if (inName == mKernel->mSignals[i].mName)
                return mKernel->mSignals[i];
        ADD_FAILURE() << "no signal " << inName;
        return mKernel->mSignals[0];
    }

    // The four parameters: netlist, input and output counts, graphic flag.
    void setParameters(const std::vector<T_SfunParameter> &inParameters) {
        mParameters = inParameters;
        mBlock.mParameters = mParameters.data();
        mBlock.mParameterCount = static_cast<int32_t>(mParameters.size());
    }
    static T_SfunParameter text(const char *inText) { return {inText, 0.0}; }
    static T_SfunParameter number(double inNumber) { return {nullptr, inNumber}; }

    // The sizes callback with the usual parameters for these ports.
    std::string initializeSizes(int32_t inInputs, int32_t inOutputs, double inGraphic = 0.0) {
        setParameters(
            {text(mNetlist.c_str()), number(inInputs), number(inOutputs), number(inGraphic)});
        return call(mCallbacks->mInitializeSizes);
    }

    // Sizes, port widths and types, sample times and start, as the simulator runs them up to
    // the first time; the error of the first callback that fails, "" when none did.
    std::string start(const std::vector<T_TestPort> &inInputs,
                      const std::vector<T_TestPort> &inOutputs, double inGraphic = 0.0) {
        mLines[SFUN_INPUT] = inInputs;
        mLines[SFUN_OUTPUT] = inOutputs;
        std::string error = initializeSizes(static_cast<int32_t>(inInputs.size()),
                                            static_cast<int32_t>(inOutputs.size()), inGraphic);
        if (!error.empty())
            return error;
        for (int16_t direction : {SFUN_INPUT, SFUN_OUTPUT})
            for (size_t port = 0; port < mLines[direction].size(); port++) {
                const T_TestPort &line = mLines[direction][port];
                mPorts[direction][port].mWidth = line.mWidth;
                mCallbacks->mSetPortDataType(&mBlock, direction, static_cast<int32_t>(port),
                                             line.mDataType);
                if (mBlock.mErrorStatus != nullptr)
                    return mBlock.mErrorStatus;
                mBuffers[direction].emplace_back(static_cast<size_t>(line.mWidth), 0.0);
                mPorts[direction][port].mBuffer = mBuffers[direction].back().data();
            }
        error = call(mCallbacks->mInitializeSampleTimes);
        if (!error.empty())
            return error;
        mStarted = true;
        return call(mCallbacks->mStart);
    }

    // One time step: the next hit and the outputs at the time; the error, "" when none.
    std::string step(double inTime) {
        mBlock.mTime = inTime;
        std::string error = call(mCallbacks->mGetTimeOfNextVarHit);
        return error.empty() ? call(mCallbacks->mOutputs) : error;
    }

    void terminate() {
        mStarted = false;
        call(mCallbacks->mTerminate);
    }

    template <typename T> T *buffer(int16_t inDirection, int32_t inPort) {
        return reinterpret_cast<T *>(mBuffers[inDirection][static_cast<size_t>(inPort)].data());
    }

    std::string call(void (*inCallback)(T_SfunBlock *)) {
        mBlock.mErrorStatus = nullptr;
        inCallback(&mBlock);
        return mBlock.mErrorStatus != nullptr ? mBlock.mErrorStatus : "";
    }

    ScratchDir mScratch;
    std::filesystem::path mRoot = mScratch.path();
    // The netlist parameter; the stand-in kernel only needs it to exist.
    std::string mNetlist = mScratch / "circuit.cir";
    void *mBlockLibrary = nullptr;
    void *mKernelLibrary = nullptr;
    T_FixtureKernel *mKernel = nullptr;
    const T_SfunCallbacks *mCallbacks = nullptr;
    T_SfunBlock mBlock = {};
    std::vector<T_SfunParameter> mParameters;
    std::vector<T_TestPort> mLines[2];
    std::vector<T_SfunPort> mPorts[2];
    std::vector<std::vector<double>> mBuffers[2];
    int32_t mPortLimit = 100; // the host refuses more ports
    bool mStarted = false;

    // What the host was shown.
    std::vector<std::string> mWarnings;
    std::vector<std::string> mPrinted;
    std::vector<std::string> mBoxes;

private:
    static BlockHost &hostOf(T_SfunBlock *inBlock) {
        return *static_cast<BlockHost *>(inBlock->mHostData);
    }
    static int16_t setPortCount(T_SfunBlock *ioBlock, int16_t inDirection, int32_t inCount) {
        BlockHost &host = hostOf(ioBlock);
        if (inCount < 0 || inCount > host.mPortLimit)
            return 0;
        host.mPorts[inDirection].assign(static_cast<size_t>(inCount), T_SfunPort{});
        ioBlock->mPortCount[inDirection] = inCount;
        ioBlock->mPorts[inDirection] = host.mPorts[inDirection].data();
        return 1;
    }
    static const char *getLineName(T_SfunBlock *inBlock, const char *inBlockPath,
                                   int16_t inDirection, int32_t inPort) {
        BlockHost &host = hostOf(inBlock);
        if (strcmp(inBlockPath, inBlock->mPath) != 0 || inPort < 0 ||
            static_cast<size_t>(inPort) >= host.mLines[inDirection].size())
            return nullptr;
        return host.mLines[inDirection][static_cast<size_t>(inPort)].mLine.c_str();
    }
    static void warning(T_SfunBlock *inBlock, const char *inText) {
        hostOf(inBlock).mWarnings.emplace_back(inText);
    }
    static void print(T_SfunBlock *inBlock, const char *inText) {
        hostOf(inBlock).mPrinted.emplace_back(inText);
    }
    static void messageBox(T_SfunBlock *inBlock, const char *inCaption, const char *inText) {
        hostOf(inBlock).mBoxes.push_back(std::string(inCaption) + ": " + inText);
    }
    static constexpr T_SfunHostCalls kHostCalls = {setPortCount, getLineName, warning, print,
                                                   messageBox};
};
