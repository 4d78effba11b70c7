/*
 * Finds out which simulations and nodes the parsed variables need, then reads the result file of
 * one simulation after another and measures the variables on it. The needs are a table with a row
 * per simulation and a column per node, so each file is read once with just the nodes wanted from
 * it. The current simulation number and the waves are global state, renewed for each simulation
 * before anything is measured. The results are written out together at the end.
 */
#include "tools/quasso/extraction.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "tools/quasso/declarations.h"
#include "tools/quasso/library.h"
#include "tools/quasso/measures.h"
#include "tools/quasso/phase_files.h"
#include "tools/quasso/report.h"
#include "tools/quasso/results.h"
#include "tools/quasso/waveforms.h"

namespace {

// The nodes a variable reads: its own, and those of the edges that start or end its window.
std::vector<std::string> extractionNodesOf(const T_QuassoVariable &inVariable) {
    std::vector<std::string> nodes;
    for (const std::string &node : {inVariable.mNode[0], inVariable.mNode[1]}) {
        if (!node.empty())
            nodes.push_back(node);
    }
    // Frequency variables can have a reference node and no time window, so they return before the
    // window is looked at.
    if (QuassoFamilyOf(inVariable.mFunction) == FAMILY_FREQUENCY) {
        if (!inVariable.mReferenceNode.empty())
            nodes.push_back(inVariable.mReferenceNode);
        return nodes;
    }
    for (const T_QuassoTime *time : {&inVariable.mAfter, &inVariable.mBefore}) {
        // Only a limit set by an event names a node that has to be read.
        if (time->mKind == TIME_EVENT)
            nodes.push_back(time->mNode);
    }
    return nodes;
}

// Returns the index of the equal item already in the list, or of the one just appended. The lists
// thus keep the order of first use, and the indices serve as rows and columns of the needs table.
template <typename T> size_t extractionAdd(std::vector<T> &ioList, const T &inItem) {
    auto found = std::find(ioList.begin(), ioList.end(), inItem);
    if (found != ioList.end())
        return static_cast<size_t>(found - ioList.begin());
    ioList.push_back(inItem);
    return ioList.size() - 1;
}

// One simulation: its result file read, then each variable that applies to it measured in
// statement order. False only when its result file cannot be named.
bool extractionSimulation(const std::vector<T_QuassoVariable> &inVariables,
                          const T_QuassoNeeds &inNeeds, size_t inIndex) {
    // Waves of the previous simulation must be gone before the next file is read.
    QuassoClearWaves();
    gQuassoSimulation = inNeeds.mSimulations[inIndex];
    std::string path;
    if (!QuassoResultFileName(gQuassoSimulation, path))
        return false;
    // An unreadable file is reported but returns true, so the remaining simulations are still
    // measured.
    if (gQuassoLibrary.mSimulator == SIMULATOR_ELDO && access(path.c_str(), R_OK) != 0) {
        QuassoError("unable to open file '%s'\n", path.c_str());
        return true;
    }
    // A result file that is missing or unreadable skips the simulation.
    if (!QuassoReadResultFile(path, gQuassoLibrary.mFormat,
                              QuassoNodesOfSimulation(inNeeds, inIndex)))
        return true;
    for (const T_QuassoVariable &variable : inVariables) {
        if (!QuassoAppliesTo(variable, gQuassoSimulation))
            continue;
        switch (QuassoFamilyOf(variable.mFunction)) {
        case FAMILY_TIME:
            QuassoExtractTimeFamily(variable);
            break;
        case FAMILY_FREQUENCY:
            QuassoExtractFrequencyFamily(variable);
            break;
        case FAMILY_LEVEL:
            QuassoExtractLevelFamily(variable);
            break;
        case FAMILY_NONE:
            break;
        }
    }
    return true;
}

} // namespace

// Example: one variable reads node A in simulations 1 and 2, another reads B in 2 only. Then
// mNodes is A, B; the row of simulation 1 is {1} and that of 2 is {1, 1}.
bool QuassoBuildNeeds(const std::vector<T_QuassoVariable> &inVariables, T_QuassoNeeds &outNeeds) {
    outNeeds = T_QuassoNeeds();
    std::vector<int32_t> everySimulation;
    for (const T_QuassoInfo &info : gQuassoInfo)
        everySimulation.push_back(info.mNumber);
    for (const T_QuassoVariable &variable : inVariables) {
        // A variable without a simulation list applies to every simulation in gQuassoInfo, which
        // must therefore be filled before this call.
        const std::vector<int32_t> &simulations =
            variable.mSimulations.empty() ? everySimulation : variable.mSimulations;
        std::vector<size_t> rows;
        for (int32_t simulation : simulations) {
            size_t row = extractionAdd(outNeeds.mSimulations, simulation);
            // Checked after adding, so exactly kQuassoMaxSimulations are accepted and repeated
            // numbers do not count twice.
            if (outNeeds.mSimulations.size() > static_cast<size_t>(kQuassoMaxSimulations)) {
                QuassoError("definition of too many simulations in extraction phasis (maximum "
                            "is %d)\n",
                            kQuassoMaxSimulations);
                QuassoWhere(variable.mLine, gQuasso.mCommandFile);
                return false;
            }
            // True only for a simulation just added; this keeps mMarked in step with mSimulations.
            if (row == outNeeds.mMarked.size())
                outNeeds.mMarked.emplace_back();
            rows.push_back(row);
        }
        for (const std::string &node : extractionNodesOf(variable)) {
            size_t column = extractionAdd(outNeeds.mNodes, node);
            if (outNeeds.mNodes.size() > static_cast<size_t>(kQuassoMaxNodes)) {
                QuassoError("definition of too many nodes in extraction phasis (maximum is %d)\n",
                            kQuassoMaxNodes);
                return false;
            }
            for (size_t row : rows) {
                std::vector<char> &marked = outNeeds.mMarked[row];
                // Rows grow only as far as their last needed node, so they may be shorter than
                // mNodes; a column beyond the end means not needed.
                if (marked.size() <= column)
                    marked.resize(column + 1, 0);
                marked[column] = 1;
            }
        }
    }
    // Every simulation is checked before any is measured.
    for (int32_t simulation : outNeeds.mSimulations) {
        // The path itself is dropped; only whether the file can be named matters here.
        std::string path;
        if (!QuassoResultFileName(simulation, path))
            return false;
    }
    return true;
}

// Walks the row rather than mNodes, because rows differ in length. inIndex is a position in
// mSimulations, not a simulation number.
std::vector<std::string> QuassoNodesOfSimulation(const T_QuassoNeeds &inNeeds, size_t inIndex) {
    std::vector<std::string> nodes;
    const std::vector<char> &marked = inNeeds.mMarked[inIndex];
    for (size_t column = 0; column < marked.size(); column++) {
        if (marked[column])
            nodes.push_back(inNeeds.mNodes[column]);
    }
    return nodes;
}

// outPath is set only when true is returned. The name does not tell whether the file exists.
bool QuassoResultFileName(int32_t inSimulation, std::string &outPath) {
    const T_QuassoInfo *info = QuassoFindInfo(inSimulation);
    if (info == nullptr) {
        QuassoError("simulation %d does not exist (perhaps an error in SIMUL clause "
                    "declaration)\n",
                    static_cast<int>(inSimulation));
        return false;
    }
    if (gQuassoLibrary.mSimulator == SIMULATOR_ELDO) {
        outPath = info->mFile + ".spi3";
        return true;
    }
    if (gQuassoLibrary.mSimulator != SIMULATOR_KORVA) {
        // Without a library the result files cannot be named: nothing is measured.
        QuassoError("no simulator named in library file '%s': the result files cannot be "
                    "found\n",
                    kQuassoLibraryFile);
        return false;
    }
    // Needed for this simulator only, as its extension depends on the analysis.
    T_QuassoAnalysis analysis = QuassoAnalysisOf(info->mOption);
    if (analysis == ANALYSIS_NONE) {
        QuassoError("information file '%s' is incomplete.\n", QuassoPhaseFileName(".inf").c_str());
        return false;
    }
    // Rows follow the value of mFormat, columns are transient, AC and noise. With mFile "amp", row
    // 0 and an AC analysis the path is "amp.amf".
    static const char *const kExtensions[][3] = {
        {".tmf", ".amf", ".nmf"}, {"tr.icd", "ac.icd", "nz.icd"}, {".spi3", ".spi3", ".spi3"}};
    int column = analysis == ANALYSIS_TRANSIENT ? 0 : analysis == ANALYSIS_AC ? 1 : 2;
    outPath = info->mFile + kExtensions[gQuassoLibrary.mFormat][column];
    return true;
}

bool QuassoExtractionPhase(T_QuassoText &ioCommand) {
    std::vector<T_QuassoVariable> variables;
    T_QuassoNeeds needs;
    // The order matters: the needs are built from the parsed variables and the simulation
    // information, and the first failure skips the steps after it.
    if (!QuassoParseExtraction(ioCommand, variables) || !QuassoReadInfo() || !QuassoReadOptions() ||
        !QuassoBuildNeeds(variables, needs))
        return false;
    // Emptied first, so that the file holds the results of this run only.
    gQuassoExtracted.clear();
    for (size_t index = 0; index < needs.mSimulations.size(); index++) {
        // A false result ends the phase before the extraction file is written, whereas a skipped
        // simulation does not prevent the file.
        if (!extractionSimulation(variables, needs, index))
            return false;
    }
    QuassoClearWaves();
    if (!QuassoWriteExtractionFile(gQuassoExtracted))
        return false;
    if (!gQuasso.mQuiet)
        QuassoPrint("Extraction file created --> %s\n\n", QuassoPhaseFileName(".ext").c_str());
    return true;
}
