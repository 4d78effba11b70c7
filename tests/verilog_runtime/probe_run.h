// Runs a case of the probe unit (probe_unit.cpp) under the embedded kernel.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "korva/circuit.h"
#include "korva/shell.h"
#include "korva/transient.h"
#include "support/captured.h"
#include "support/scratch.h"

class ProbeRun : public testing::Test {
protected:
    void SetUp() override { mContext = KORVA_InitPraxo(0); }
    void TearDown() override { KORVA_FinalizePraxo(mContext); }

    // Runs the case to the time and gives the log of its processes ("time:what ...").
    std::string run(int inCase, int inUntilNs) {
        writeFile(mDir / "probe.cir", "* probe\n.LIB " + std::string(VLOGRT_PROBE_DIR) +
                                          "\nX1 PROBE CASE=" + std::to_string(inCase) +
                                          "\nR1 N 0 1K\nV1 N 0 1\n.TRAN 1N " +
                                          std::to_string(inUntilNs) + "N\n.END\n");
        std::string log;
        auto [out, err] = captured([&] {
            if (KORVA_LoadCircuit((mDir / "probe.cir").c_str()) != 1 ||
                KORVA_SimulationTransientInit() != 1) {
                log = "not loaded";
                return;
            }
            KORVA_SimulationTransientRun(inUntilNs * 1e-9);
            void *unit = dlopen(VLOGRT_PROBE_DIR "/probe.vlg", RTLD_NOW | RTLD_NOLOAD);
            auto probeLog = unit != nullptr
                                ? reinterpret_cast<const char *(*)()>(dlsym(unit, "vlogrtProbeLog"))
                                : nullptr;
            log = probeLog != nullptr ? probeLog() : "no unit";
            if (unit != nullptr)
                dlclose(unit);
            KORVA_SimulationTransientEnd();
        });
        mReport = readFile(mDir / "probe.rpt");
        mOutput = out + err;
        return log;
    }

    void *mContext = nullptr;
    ScratchDir mDir;
    std::string mOutput;
    // The run's report file: where the kernel's Verilog messages of a run go.
    std::string mReport;
};
