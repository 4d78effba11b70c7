// A circuit as a load leaves it before its directives are read, in the tests' own installation:
// the test level map and disciplines in its etc directory, the test plug-ins in its lib
// directory, and an empty user configuration directory for the preference file.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>
#include <utility>

#include "kernel/core/circuit.h"
#include "kernel/shell/tcl.h"
#include "kernel/solver/montecarlo.h"
#include "kernel/solver/settings.h"
#include "korva/files.h"
#include "korva/settings.h"
#include "support/captured.h"
#include "support/scratch.h"

class ModelTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(tcl_CreateInterpreter(), 1);
        // The kernel's start-up hands the installation to Tcl.
        tcl_SetVariable("KORVA_ROOT", KORVA_GetInstallDir());
        ASSERT_EQ(circuit_CreateTables(), 1);
        settings_Reset(1);
    }

    void TearDown() override {
        circuit_FreeTables();
        gRunMode = RUNMODE_PLAIN;
        gCircuit.mOptions.mFlavor = FLAVOR_KORVA;
        gCircuit.mOptions.mHierChar = '.';
        gCircuit.mOptions.mDigits = 3;
    }

    // A path of the tests' installation.
    static std::string installed(const std::string &inPath) {
        return std::string(KORVA_GetInstallDir()) + "/" + inPath;
    }

    // Whether the process holds the library (without loading it).
    static bool isLoaded(const std::string &inPath) {
        void *handle = dlopen(inPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle != nullptr)
            dlclose(handle);
        return handle != nullptr;
    }

    // Models alive in a loaded test plug-in.
    static int liveModels(const std::string &inPath) {
        void *handle = dlopen(inPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle == nullptr)
            return -1;
        auto count = reinterpret_cast<int (*)()>(dlsym(handle, "test_LiveModels"));
        int live = count != nullptr ? count() : -1;
        dlclose(handle);
        return live;
    }

    // Writes a key of the user's preference file.
    static void setPreference(const char *inSection, const char *inKey, const char *inValue) {
        KORVA_WritePrivateProfileString(inSection, inKey, inValue, "korva.ini");
    }

private:
    ScratchDir mConfig;
    ScopedEnv mConfigEnv{"KORVA_CONFIG_DIR", mConfig.path()};
};
