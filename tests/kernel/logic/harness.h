// A circuit with logic tables, and small compiled objects that play the part of compiled
// Verilog and VHDL code through the Z3AV exports.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "kernel/compiled/hdlunit.h"
#include "kernel/core/circuit.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/logic/clock.h"
#include "kernel/logic/delta.h"
#include "kernel/logic/eventq.h"
#include "kernel/logic/mcd.h"
#include "kernel/logic/signal.h"
#include "kernel/logic/value.h"
#include "kernel/shell/session.h"
#include "korva/messages.h"
#include "korva/vhdlgen.h"
#include "korva/z3av.h"
#include "values.h"

namespace harness {

template <typename F> T_Z3AVCbHandle hook(F inFunction) {
    return reinterpret_cast<T_Z3AVCbHandle>(reinterpret_cast<void (*)()>(inFunction));
}

// The object of one compiled signal: it keeps the value the kernel assigns.
struct SignalObject {
    s_Z3AVValue mValue;
    int32_t mAssigns = 0;

    explicit SignalObject(const s_Z3AVValue &inInitial) : mValue(inInitial) {}

    static int16_t Assign(T_Z3AVHandle inHandle, s_Z3AVValue inValue) {
        auto *object = static_cast<SignalObject *>(inHandle);
        object->mAssigns++;
        const bool changed = !Z3AV_IsEqual(&object->mValue, &inValue);
        object->mValue = inValue;
        return changed;
    }
    static int16_t GetValue(T_Z3AVHandle inHandle, s_Z3AVValue *outValue) {
        *outValue = static_cast<SignalObject *>(inHandle)->mValue;
        return 1;
    }
    static int16_t GetStringValue(T_Z3AVHandle inHandle, char *outBuffer, int32_t inSize) {
        return Z3AV_GetStringValue(&static_cast<SignalObject *>(inHandle)->mValue, outBuffer,
                                   inSize);
    }
    // Resolution of two drives that disagree: X.
    static int16_t Solve(s_Z3AVValue *ioResolved, s_Z3AVValue inDriver) {
        if (!Z3AV_IsEqual(ioResolved, &inDriver))
            ioResolved->_Z3AV_LOG = Z3AV_LOGIC_X;
        return 1;
    }

    // Registers the object with the kernel; a resolved signal gets Solve.
    T_Z3AVSigIndex instantiate(const char *inName, int16_t inLanguage, bool inResolved = false,
                               T_Z3AVSigIndex inLink = -1) {
        return Z3AV_InstantiateSignal(inName, this, inResolved ? hook(Solve) : nullptr,
                                      hook(Assign), hook(GetValue), hook(GetStringValue), inLink, 0,
                                      inLanguage);
    }
};

// Circuit tables, an empty queue at logic time 0, a report file for the messages and the VHDL
// generator's object of a circuit without VHDL.
class LogicCircuit : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(circuit_CreateTables(), 1);
        // No analog nodes: the transient writes no master file.
        gCircuit.mNodeCount = 0;
        gRunState = {};
        gLogicEngine = {};
        // Transient runs take the batch road: there is no window to draw in.
        gBatchMode = 1;
        gCircuit.mTransient = {};
        gCircuit.mTransient.mDisplayStep = 1e-9;
        ASSERT_EQ(eventq_Reset(), 1);
        ASSERT_EQ(KORVA_OpenReportFile(reportPath().c_str(), 0), 1);
        ASSERT_EQ(VHDL_InitializeCompiler("circuit", testing::TempDir().c_str()), 1);
        // The analyses open the circuit's report themselves.
        snprintf(gSession.mReport, sizeof gSession.mReport, "%s", reportPath().c_str());
    }
    void TearDown() override {
        VHDL_Finalize(0);
        gBatchMode = 0;
        KORVA_CloseReportFile();
        gSession.mReport[0] = '\0';
        eventq_FreeAll();
        clock_FreeAll();
        hdlunit_ResetTable();
        mcd_CloseAll();
        circuit_FreeTables();
        gRunState = {};
        gLogicEngine = {};
    }

    static std::string reportPath() {
        return testing::TempDir() + "korva_logic_" +
               testing::UnitTest::GetInstance()->current_test_info()->name() + ".rpt";
    }
    static std::string report() {
        std::ifstream stream(reportPath());
        std::stringstream text;
        text << stream.rdbuf();
        return text.str();
    }

    static T_LogicSignal *signal(T_Z3AVSigIndex inIndex) { return logic_GetSignal(inIndex); }
    static T_LogicDriver *driver(T_Z3AVHandle inHandle) {
        return static_cast<T_LogicDriver *>(inHandle);
    }

    // Events of the queue from the head to the end marker, as (kind, time) pairs.
    static std::vector<std::pair<int32_t, double>> queued() {
        std::vector<std::pair<int32_t, double>> events;
        for (const T_LogicEvent *event = gEventQueue.mHead; event != gEventQueue.mEnd;
             event = event->mNext)
            events.emplace_back(event->mKind, event->mTime);
        return events;
    }
};

} // namespace harness
