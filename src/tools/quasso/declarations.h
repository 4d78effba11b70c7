// The .SIMULATION and .DEFAULT sections of the command file: one module per section with its
// title, model, sub-circuit and selection names, parameters and, for a simulation, the
// reference design it is made from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/quasso/text.h"

constexpr int kQuassoMaxSimulations = 500;
constexpr int kQuassoMaxDefaults = 50;
constexpr int kQuassoMaxDefaultReferences = 50;
constexpr int kQuassoMaxModels = 21;
constexpr int kQuassoMaxSubcircuits = 512;
constexpr int kQuassoMaxSelections = 512;
constexpr int kQuassoMaxParameters = 512;
// Names are cut to one character less than these sizes.
constexpr int kQuassoNameSize = 100;
constexpr int kQuassoTitleSize = 321;
constexpr int kQuassoReferenceSize = 160;

struct T_QuassoParameter {
    std::string mName; // upper-cased
    double mValue;
};

struct T_QuassoModule {
    int32_t mNumber = 0;
    bool mHasReference = false;
    bool mHasTitle = false;
    // A default module takes one PARAMETER block only.
    bool mHasParameterBlock = false;
    // FROMREF: the reference design without its extension, the simulation file as written and
    // the analysis option as written.
    std::string mReference;
    std::string mSimulationFile;
    std::string mOption;
    std::vector<int32_t> mDefaults;
    // Comment lines, each "* " and a line of the title with its line end.
    std::string mTitle;
    std::vector<std::string> mModels;
    std::vector<std::string> mSubcircuits;
    std::vector<std::string> mSelections;
    std::vector<T_QuassoParameter> mParameters;
};

// The modules of the command file in file order, filled by the substitution phase.
extern std::vector<T_QuassoModule> gQuassoSimulations;
extern std::vector<T_QuassoModule> gQuassoDefaults;

enum T_QuassoDeclaration {
    DECLARATION_TITLE,
    DECLARATION_MODEL,
    DECLARATION_SUBCKT,
    DECLARATION_SELECTION,
    DECLARATION_PARAMETER,
    DECLARATION_FROM,
    DECLARATION_DEFAULT,
    DECLARATION_FROMREF,
    DECLARATION_NONE = 8,
};

T_QuassoDeclaration QuassoClassifyDeclaration(const std::string &inLine);
// A declaration keyword or a header line: it ends the block above it.
bool QuassoIsKeywordLine(const std::string &inLine);

// Parse one section from its header line on (ioLine, without leading blanks); the line that
// ended the section comes back in ioLine. The simulation is appended to gQuassoSimulations,
// the default module to gQuassoDefaults. False after the messages.
bool QuassoParseSimulation(std::string &ioLine, T_QuassoText &ioCommand);
bool QuassoParseDefault(std::string &ioLine, T_QuassoText &ioCommand);

// The first simulation with that number, or -1.
int QuassoFindSimulation(int32_t inNumber);
// The value of the first parameter with that (upper-cased) name.
bool QuassoFindParameter(const std::vector<T_QuassoParameter> &inParameters,
                         const std::string &inName, double &outValue);
// Splits "name = value" (blanks allowed around "="); false when either part is missing.
bool QuassoReadAssignment(const std::string &inLine, std::string &outName, std::string &outValue);

// What a FROMREF option asks the simulator to run: "-bt", "-ba" and "-bn" (exactly) or TRAN,
// AC and NOISE (any case).
enum T_QuassoAnalysis { ANALYSIS_NONE, ANALYSIS_TRANSIENT, ANALYSIS_AC, ANALYSIS_NOISE };
T_QuassoAnalysis QuassoAnalysisOf(const std::string &inOption);
