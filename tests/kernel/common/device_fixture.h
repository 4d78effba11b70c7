// A circuit database with models whose plug-in is played by the test itself: each device the
// families create and elaborate is recorded, so that tests see what a plug-in would receive.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "kernel/common/circuit_fixture.h"
#include "kernel/common/describe.h"
#include "kernel/core/model.h"
#include "kernel/core/paramvalue.h"
#include "kernel/elaboration/passes.h"
#include "kernel/netlist/subckt.h"
#include "korva/devices.h"
#include "support/scratch.h"

class DeviceTest : public CircuitTest {
protected:
    // What one CreateInstance call received.
    struct Created {
        std::string mKey;
        std::string mScope;
        std::string mValues;
        double mMultiplicity;
    };

    // A model record whose instances know their kind; M records carry the bin limits.
    struct FakeModel {
        T_MosModelHead mHead;
        int32_t mKind;
    };

    static inline std::vector<Created> sCreated;
    // Names whose CreateInstance raises a math error, or refuses.
    static inline std::string sMathErrorKey;
    static inline std::string sRefusedKey;

    void SetUp() override {
        CircuitTest::SetUp();
        sCreated.clear();
        sMathErrorKey.clear();
        sRefusedKey.clear();
    }

    static T_DeviceInstance *allocInstance(T_DeviceModel *inModel, int32_t) {
        // Larger than any instance head the kernel reads.
        auto *instance = static_cast<T_DeviceInstance *>(calloc(1, 256));
        instance->mKind = reinterpret_cast<FakeModel *>(inModel)->mKind;
        return instance;
    }
    static void freeInstance(T_DeviceInstance *ioInstance) { free(ioInstance); }
    static int16_t createInstance(T_DeviceInstance *ioInstance, const char *inScope,
                                  T_ParamValueArray *inValues, double inMultiplicity) {
        std::string key = ioInstance->mName;
        if (key == sMathErrorKey)
            KORVA_MathErrorJump();
        sCreated.push_back({key, inScope != nullptr ? inScope : "",
                            inValues != nullptr ? describeValues(*inValues) : "", inMultiplicity});
        // A MOS plug-in keeps the geometry the kernel checks against the model's bin.
        if (ioInstance->mKind == DEVICE_M && inValues != nullptr) {
            auto *mos = reinterpret_cast<T_MosInstanceHead *>(ioInstance);
            for (int32_t i = 0; i < inValues->mCount; i++) {
                const T_ParamValue *value = inValues->mItems[i];
                // A plug-in may draw another width than the line's (WP here).
                if (value->mName != nullptr && std::string(value->mName) == "WP")
                    mos->mWGiven = value->mValue;
                if (value->mName != nullptr && std::string(value->mName) == "W" &&
                    mos->mWGiven == 0.0)
                    mos->mWGiven = value->mValue;
                if (value->mName != nullptr && std::string(value->mName) == "L")
                    mos->mLGiven = value->mValue;
            }
        }
        return key == sRefusedKey ? 0 : 1;
    }
    static int16_t link(T_DeviceInstance *) { return 1; }
    static void load(T_DeviceInstance *, TRANS_PARAM_BIM *) {}

    // A model of the kind in the circuit's model store, found by its name (a source's level
    // key, "default"...) in the scope; for M the bin limits of mBin. The store frees the entry;
    // the record and the library are the test's.
    T_DeviceModelEntry *addModel(int32_t inKind, const char *inName, const char *inScope = nullptr,
                                 int32_t inFlags = 0) {
        mModels.emplace_back();
        Model &model = mModels.back();
        model.mRecord.mKind = inKind;
        model.mRecord.mHead.mWmin = mBin[0];
        model.mRecord.mHead.mWmax = mBin[1];
        model.mRecord.mHead.mLmin = mBin[2];
        model.mRecord.mHead.mLmax = mBin[3];
        T_DeviceModelOperations &ops = model.mLibrary.mOps;
        ops.mAllocInstance = allocInstance;
        ops.mCreateInstance = createInstance;
        ops.mFreeInstance = freeInstance;
        ops.mSMLink = link;
        ops.mBim = load;
        // Never the last use: the store must not free the test's library.
        model.mLibrary.mUseCount = 1 << 30;
        T_ModelStore &store = gCircuit.mModels;
        T_DeviceModelEntry *entry = model_AllocEntry(&store, inKind);
        const char *letter = model_GetTypeName(inKind);
        char hier = gCircuit.mOptions.mHierChar;
        entry->mName =
            inScope != nullptr
                ? KORVA_HashString(gCircuit.mNetlistWords, nullptr, "%s%c%s", inScope, hier, inName)
                : KORVA_HashString(gCircuit.mNetlistWords, nullptr, "%s", inName);
        entry->mKey = inScope != nullptr
                          ? KORVA_HashString(store.mKeyIndex, nullptr, "%s %s%c%s", letter, inScope,
                                             hier, inName)
                          : KORVA_HashString(store.mKeyIndex, nullptr, "%s %s", letter, inName);
        KORVA_HashSetData(store.mKeyIndex, entry->mPosition, "%s", entry->mKey);
        entry->mFlags = inFlags;
        entry->mLevel = inName;
        entry->mModel = &model.mRecord.mHead.mHead;
        entry->mLibrary = &model.mLibrary;
        model.mRecord.mHead.mHead.mName = entry->mName;
        model.mRecord.mHead.mHead.mEntry = entry;
        return entry;
    }

    // Reads a netlist as the load does from its first pass to the elaboration of the top
    // level; 1 when every step succeeded. Messages of both channels go to the output.
    bool loadNetlist(const std::string &inText, std::string *outMessages = nullptr) {
        std::string path = tempPath(".cir");
        writeFile(path, inText);
        bool loaded = false;
        auto [out, err] = captured([&] {
            const char *file = path.c_str();
            loaded = netlist_FirstPass(file, 0) && netlist_ReadModelDirectives(file, 0) &&
                     netlist_ReadTopLevel(file, 0) && subckt_CreateDevices(topLevel()) &&
                     subckt_ElaborateDevices(topLevel());
        });
        if (outMessages != nullptr)
            *outMessages = err + out;
        return loaded;
    }

    // Loads a netlist into a fresh circuit and expects the load to fail with messages that
    // begin with the error.
    void expectRefused(const std::string &inText, const std::string &inError) {
        SCOPED_TRACE(inText);
        TearDown();
        SetUp();
        std::string messages;
        EXPECT_FALSE(loadNetlist(inText, &messages));
        EXPECT_EQ(messages.rfind(inError, 0), 0u) << messages;
    }

    // The CreateInstance call a key received, or null.
    static const Created *created(const std::string &inKey) {
        for (const Created &call : sCreated)
            if (call.mKey == inKey)
                return &call;
        return nullptr;
    }

    // Width and length limits given to the next M models.
    double mBin[4] = {0.0, 0.0, 0.0, 0.0};

private:
    struct Model {
        FakeModel mRecord = {};
        T_DeviceModelLibrary mLibrary = {};
    };
    std::deque<Model> mModels;
};
