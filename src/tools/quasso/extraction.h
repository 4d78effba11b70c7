// The extraction phase: measurements on the simulations' result waveforms, written to the
// extraction file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/quasso/statements.h"
#include "tools/quasso/text.h"

constexpr int kQuassoMaxNodes = 10000;

// Which simulations the variables are extracted from and which nodes each of them needs.
struct T_QuassoNeeds {
    // In order of first appearance, each once.
    std::vector<int32_t> mSimulations;
    std::vector<std::string> mNodes;
    // Per simulation, one flag per node of the table.
    std::vector<std::vector<char>> mMarked;
};

bool QuassoExtractionPhase(T_QuassoText &ioCommand);
// The simulations and nodes of the variables; false after the message.
bool QuassoBuildNeeds(const std::vector<T_QuassoVariable> &inVariables, T_QuassoNeeds &outNeeds);
// The nodes marked for the simulation at that position of the list, in node-table order.
std::vector<std::string> QuassoNodesOfSimulation(const T_QuassoNeeds &inNeeds, size_t inIndex);
// The result file of a simulation, named as the library's simulator and format write it.
bool QuassoResultFileName(int32_t inSimulation, std::string &outPath);
