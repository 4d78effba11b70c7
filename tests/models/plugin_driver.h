// Drives device-model plug-ins the way the kernel does, through libkorva.so only: the library
// is found in the installation's levels.ini, loaded with the kernel's loader and bound by name
// with the checks and messages of the kernel's model binding; models and instances are created
// with parameter arrays of the test's own and loaded with a load record of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "korva_api.h"
#include "support/scratch.h"

namespace driver {

// The kernel runs embedded, as in a host program: started without graphics, it has set up its
// Tcl interpreter and published KORVA_ROOT, the build tree the tests run from. Its user
// library and settings go to the test's scratch directory.
class EmbeddedKernel : public testing::Environment {
public:
    void SetUp() override {
        std::string userLibrary = testing::TempDir() + "korva_userlib";
        std::filesystem::create_directories(userLibrary);
        setenv("KORVA_USERLIB", userLibrary.c_str(), 1);
        setenv("KORVA_CONFIG_DIR", testing::TempDir().c_str(), 1);
        mContext = KORVA_InitPraxo(0);
        ASSERT_NE(mContext, nullptr);
        // Models intern their parameter names in the tables of a loaded circuit.
        std::string netlist =
            testing::TempDir() + "korva_plugins_" + std::to_string(getpid()) + ".cir";
        FILE *file = fopen(netlist.c_str(), "w");
        ASSERT_NE(file, nullptr);
        fputs("* an empty circuit for the plug-in tests\n", file);
        fclose(file);
        ASSERT_EQ(KORVA_LoadCircuit(netlist.c_str()), 1);
    }
    void TearDown() override { KORVA_FinalizePraxo(mContext); }

private:
    void *mContext = nullptr;
};

inline testing::Environment *const gEmbeddedKernel =
    testing::AddGlobalTestEnvironment(new EmbeddedKernel);

// A path of the installation's files, its variables expanded by the kernel.
inline std::string installPath(const char *inPath) {
    char buffer[4096];
    if (KORVA_GetFullPathName(inPath, sizeof buffer, buffer, nullptr) == 0)
        return "";
    return buffer;
}

// The library mapped to a letter and level key in the installation's levels.ini.
inline std::string levelLibrary(const char *inLetter, const char *inLevel) {
    std::string levels = std::string(KORVA_GetEtcDir()) + "/levels.ini";
    std::string section = std::string(inLetter) + "_models";
    char path[4096];
    KORVA_GetPrivateProfileString(section.c_str(), inLevel, "", path, sizeof path, levels.c_str());
    return path[0] != '\0' ? installPath(path) : "";
}

// Which letters an operation is mandatory for, in the kernel's binding.
enum OperationRule { OPTIONAL, ALL, NOT_SOURCES, NOT_I, SOURCES_ONLY };

struct OperationSpec {
    const char *mName;
    size_t mOffset;
    OperationRule mRule;
};

#define DRIVER_OP(name, rule)                                                                      \
    { #name, offsetof(T_DeviceModelOperations, m##name), rule }
inline const OperationSpec kOperations[] = {
    DRIVER_OP(GetVersion, ALL),
    DRIVER_OP(GetRevision, ALL),
    DRIVER_OP(GetVersionString, OPTIONAL),
    DRIVER_OP(LoadModel, ALL),
    DRIVER_OP(FreeModel, ALL),
    DRIVER_OP(InitModel, OPTIONAL),
    DRIVER_OP(DumpModel, OPTIONAL),
    DRIVER_OP(GetInternalVariableIndex, NOT_SOURCES),
    DRIVER_OP(AllocInstance, ALL),
    DRIVER_OP(CreateInstance, ALL),
    DRIVER_OP(FreeInstance, ALL),
    DRIVER_OP(InitInstance, OPTIONAL),
    DRIVER_OP(SMLink, NOT_I),
    DRIVER_OP(Bim, ALL),
    DRIVER_OP(AssignTemporalParameters, OPTIONAL),
    DRIVER_OP(ShiftTemporalParameters, OPTIONAL),
    DRIVER_OP(Current, OPTIONAL),
    DRIVER_OP(CurrentAC, OPTIONAL),
    DRIVER_OP(LoadForAC, OPTIONAL),
    DRIVER_OP(ComputeNoise, OPTIONAL),
    DRIVER_OP(GetInternalVariableValue, NOT_SOURCES),
    DRIVER_OP(OutputOpInfo, OPTIONAL),
    DRIVER_OP(GetBreakTime, SOURCES_ONLY),
    DRIVER_OP(SourceDataGet, SOURCES_ONLY),
    DRIVER_OP(SourceDataSet, SOURCES_ONLY),
};
#undef DRIVER_OP

inline bool isSourceLetter(const std::string &inLetter) {
    return inLetter.size() == 1 && std::string("EFGHIV").find(inLetter) != std::string::npos;
}

// One bound plug-in library, released at the end of its scope.
class Plugin {
public:
    Plugin(const Plugin &) = delete;
    Plugin &operator=(const Plugin &) = delete;
    ~Plugin() { KORVA_FreeLibrary(mHandle); }

    // Null after the binding's error messages.
    static std::unique_ptr<Plugin> bind(const std::string &inLetter, const std::string &inModel,
                                        const std::string &inLevel, const std::string &inPath) {
        void *handle = KORVA_LoadLibrary(inPath.c_str());
        if (handle == nullptr) {
            KORVA_Error("unable to load %s %s model level %s (error %ld loading dll '%s')\n",
                        inModel.c_str(), inLetter.c_str(), inLevel.c_str(), 0L, inPath.c_str());
            return nullptr;
        }
        std::unique_ptr<Plugin> plugin(new Plugin(handle));
        const char *model = inModel.c_str();
        const char *letter = inLetter.c_str();
        const char *level = inLevel.c_str();
        const char *path = inPath.c_str();
        bool missing = false;
        for (const OperationSpec &spec : kOperations) {
            bool source = isSourceLetter(inLetter);
            if (spec.mRule == SOURCES_ONLY && !source)
                continue;
            void *address = KORVA_GetProcAddress(handle, "%s_%s", letter, spec.mName);
            if (address == nullptr && spec.mOffset == offsetof(T_DeviceModelOperations, mDumpModel))
                address = KORVA_GetProcAddress(handle, "%s_DumpModels", letter);
            *reinterpret_cast<void **>(reinterpret_cast<char *>(&plugin->mOps) + spec.mOffset) =
                address;
            bool mandatory = spec.mRule == ALL || (spec.mRule == NOT_SOURCES && !source) ||
                             (spec.mRule == NOT_I && inLetter != "I");
            if (address == nullptr && mandatory) {
                KORVA_Error("unable to load %s %s model (mandatory function '%s_%s' not found in "
                            "dll '%s')\n",
                            model, letter, letter, spec.mName, path);
                missing = true;
            }
            if (address != nullptr &&
                spec.mOffset == offsetof(T_DeviceModelOperations, mGetVersion)) {
                double release = plugin->mOps.mGetVersion();
                if (release != KORVA_PLUGIN_VERSION) {
                    KORVA_Error("unable to load %s %s model level %s release %g != %g "
                                "(consistency check failed for dll '%s')\n",
                                model, letter, level, release, KORVA_PLUGIN_VERSION, path);
                    return nullptr;
                }
            }
            if (address != nullptr &&
                spec.mOffset == offsetof(T_DeviceModelOperations, mGetRevision)) {
                int revision = plugin->mOps.mGetRevision();
                if (revision != KORVA_PLUGIN_REVISION) {
                    KORVA_Error("unable to load %s %s model level %s revision %d != %d "
                                "(consistency check failed for dll '%s')\n",
                                model, letter, level, revision, KORVA_PLUGIN_REVISION, path);
                    return nullptr;
                }
            }
        }
        if (missing) {
            KORVA_Error("unable to load %s %s model level %s (mandatory functions missing in dll "
                        "'%s')\n",
                        model, letter, level, path);
            return nullptr;
        }
        return plugin;
    }

    // The plug-in levels.ini maps the letter and level to.
    static std::unique_ptr<Plugin> fromLevels(const std::string &inLetter,
                                              const std::string &inLevel) {
        return bind(inLetter, "default", inLevel, levelLibrary(inLetter.c_str(), inLevel.c_str()));
    }

    const T_DeviceModelOperations &ops() const { return mOps; }

private:
    explicit Plugin(void *inHandle) : mHandle(inHandle) {}

    void *mHandle;
    T_DeviceModelOperations mOps{};
};

// A new instance with the head the kernel writes before CreateInstance: model and name (the
// family's nodes are the caller's to write).
inline T_DeviceInstance *allocInstance(const Plugin &inPlugin, T_DeviceModel *inModel,
                                       const char *inName) {
    T_DeviceInstance *instance = inPlugin.ops().mAllocInstance(inModel, 0);
    if (instance != nullptr) {
        instance->mModel = inModel;
        instance->mName = inName;
    }
    return instance;
}

// Parameter values of a line or card; names are interned as the kernel interns them.
class Params {
public:
    Params &value(double inValue, const char *inText) {
        return add(PARAM_REAL, nullptr, inText, inValue);
    }
    Params &named(const char *inName, double inValue, const char *inText) {
        return add(PARAM_REAL, inName, inText, inValue);
    }
    Params &add(uint32_t inKind, const char *inName, const char *inText, double inValue = 0.0) {
        mTexts.emplace_back(inText != nullptr ? inText : "");
        T_ParamValue value{};
        value.mKind = inKind;
        value.mName = inName != nullptr ? KORVA_HashModelParamName(inName) : nullptr;
        value.mText = mTexts.back().c_str();
        value.mValue = inValue;
        mValues.push_back(value);
        return *this;
    }
    // The texts are pointed at here, so that copies of a Params point at their own.
    T_ParamValueArray *array() {
        mPointers.clear();
        for (size_t i = 0; i < mValues.size(); i++) {
            mValues[i].mText = mTexts[i].c_str();
            mPointers.push_back(&mValues[i]);
        }
        mArray.mCapacity = static_cast<int32_t>(mPointers.size());
        mArray.mCount = mArray.mCapacity;
        mArray.mItems = mPointers.data();
        return &mArray;
    }

private:
    std::deque<std::string> mTexts;
    std::deque<T_ParamValue> mValues;
    std::vector<T_ParamValue *> mPointers;
    T_ParamValueArray mArray{};
};

// A load record over vectors of the test's own, all zero.
struct Load {
    explicit Load(int32_t inUnknowns)
        : ires(inUnknowns), vt(inUnknowns), vtReact(inUnknowns), vtm1(inUnknowns),
          jires(inUnknowns), vtdc(inUnknowns) {
        bim.mAnalysis = ANALYSIS_OP;
        bim.mLoadMatrix = 1;
        bim.mTemperature = 300.15;
        bim.mPowerupRamp = 1.0;
        bim.ires = ires.data();
        bim.vt = vt.data();
        bim.vt_react = vtReact.data();
        bim.vtm1 = vtm1.data();
        bim.jires = jires.data();
        bim.vtdc = vtdc.data();
    }
    Load(const Load &) = delete;
    Load &operator=(const Load &) = delete;

    std::vector<double> ires, vt, vtReact, vtm1, jires, vtdc;
    TRANS_PARAM_BIM bim{};
};

// Messages of the kernel and its plug-ins go to a report file that the test reads back.
class Report {
public:
    Report() : mPath(tempPath(".rpt")) { KORVA_OpenReportFile(mPath.c_str(), 0); }
    ~Report() {
        KORVA_CloseReportFile();
        std::remove(mPath.c_str());
    }
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    std::string text() const { return readFile(mPath); }
    // Starts the report anew.
    void clear() { KORVA_OpenReportFile(mPath.c_str(), 0); }

private:
    std::string mPath;
};

} // namespace driver
