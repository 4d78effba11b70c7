// The checks and summaries that end every circuit load, written into its report.
#pragma once

#include <cstdint>
#include <vector>

// Element counts of the loaded circuit, for the summaries.
struct T_CircuitCounts {
    int32_t mParameters;
    int32_t mSubcircuits;
    int32_t mNodes; // analog nodes, VHDL-AMS quantities included
    int32_t mCapacitors;
    int32_t mDiodes;
    int32_t mJfets;
    int32_t mCouplings;
    int32_t mInductors;
    int32_t mMosTransistors;
    int32_t mBipolarTransistors;
    int32_t mResistors;
    int32_t mLaplaceDevices;
    int32_t mVoltageSources;
    int32_t mCurrentSources;
    int32_t mAnalogModules;
    int32_t mQuantities;
    int32_t mVerilogInterfaces;
    int32_t mVhdlInterfaces;
    int32_t mVerilogNodes;
    int32_t mVerilogProcesses;
    int32_t mDigitalModules;
    int32_t mClocks;
    int32_t mVhdlSignals;
    int32_t mVhdlPorts;
    int32_t mVhdlDispatcherProcesses;
    int32_t mVhdlProcesses;
    int32_t mOutputDrivers;
};

T_CircuitCounts circuit_GetCounts();

// What one element adds to the DC connection counts of its nodes.
enum T_DcElementKind {
    DC_RESISTIVE,      // resistor or inductor: two nodes, ties the other node to ground
    DC_CURRENT_SOURCE, // two nodes
    DC_VOLTAGE_SOURCE, // two nodes, ties the other node to ground with one more connection
    DC_MOS,            // drain, gate, source: drain and source count
    DC_THREE_TERMINAL, // bipolar and junction FET: three nodes
    DC_DIODE,          // two nodes
    DC_CONNECTIONS,    // a fixed number of connections on one node (module pins, quantities,
                       // interface devices that drive the analog side, forced paths)
};

struct T_DcElement {
    T_DcElementKind mKind;
    int32_t mNodes[3];
    int32_t mConnections; // DC_CONNECTIONS only
};

// The nodes from 1 to inNodeCount that have fewer than two DC connections.
std::vector<int32_t> dcpath_FindWeakNodes(int32_t inNodeCount,
                                          const std::vector<T_DcElement> &inElements);

int16_t circuit_CheckDcConnections();
void logic_ReportUndrivenSignals();
void report_WarningSummary();
void report_AnalogSummary();
void report_LogicSummary();
void report_RandomSeed();
void report_ReleaseInformation();
