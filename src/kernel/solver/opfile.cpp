/*
 * Writes the bias point held in the solver's solution vector as a readable text file and loads
 * such a file back into the same vector. Both directions share one layout: node voltages at 1 to
 * N, then voltage-source currents, then inductor currents. The writer first moves the previous
 * file to the backup, then prints the header, the listings and the end tag, with logic values and
 * device details after it. The reader matches lines by name and takes values by word position, so
 * a change to a listing's format needs the matching change in the reader.
 */
#include "kernel/solver/opfile.h"
#include "kernel/results/logicvalues.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/model.h"
#include "kernel/core/report.h"
#include "kernel/core/text.h"
#include "kernel/devices/families.h"
#include "kernel/devices/sources.h"
#include "kernel/netlist/linereader.h"
#include "kernel/solver/heuristics.h"
#include "kernel/solver/mixed_standin.h"
#include "kernel/solver/solver.h"
#include "korva/messages.h"

namespace {

constexpr const char *kDashLine =
    "* ----------------------------------------------------------------------\n";
// The reader stops at a line equal to this text, so whatever the writer prints after it is never
// taken for a node or a current.
constexpr const char *kEndTag = "END_USE_OP_TAG";

int32_t nodeCount() {
    return gCircuit.mNodeCount;
}

const T_AnalogNode *node(int32_t inIndex) {
    return nametable_GetRecord(&gCircuit.mAnalogNodes, inIndex);
}

bool isInternal(int32_t inNode) {
    return (node(inNode)->mNameFlags & NODE_INTERNAL) != 0;
}

// Nodes 1..N in byte order of their names; null after the error when memory ran out.
int32_t *sortedNodes() {
    int32_t count = nodeCount();
    // The extra element keeps the request above zero bytes: for a circuit without nodes malloc(0)
    // may return null, which would pass for exhausted memory.
    auto *order = static_cast<int32_t *>(malloc(sizeof(int32_t) * static_cast<size_t>(count + 1)));
    if (order == nullptr) {
        KORVA_Error("unable to allocate memory to sort names (out of memory)\n");
        return nullptr;
    }
    for (int32_t i = 0; i < count; i++)
        order[i] = i + 1;
    // Node numbers are sorted, not records, so an entry still indexes both the name table and the
    // solution vector. strcmp puts upper case before lower case, for example Z before a.
    qsort(order, static_cast<size_t>(count), sizeof(int32_t), [](const void *a, const void *b) {
        return strcmp(node(*static_cast<const int32_t *>(a))->mName,
                      node(*static_cast<const int32_t *>(b))->mName);
    });
    return order;
}

void listNodeGroup(FILE *ioFile, const double *inSolution, const int32_t *inOrder, int inWidth,
                   bool inInternal) {
    for (int32_t i = 0; i < nodeCount(); i++) {
        int32_t n = inOrder[i];
        if (isInternal(n) == inInternal)
            fprintf(ioFile, "    %-*s = % .7e V.\n", inWidth, node(n)->mName, inSolution[n]);
    }
}

double voltageBetween(const double *inSolution, int32_t inPlus, int32_t inMinus) {
    return inSolution[inPlus] - inSolution[inMinus];
}

// The result is the source's position among all voltage sources, which is also its offset within
// the block of source currents. Case is ignored, the first match wins and -1 means no such source.
int32_t findVoltageSource(const char *inName) {
    for (int32_t i = 0; i < vsource_GetCount(); i++)
        if (strcasecmp(vsource_GetInstance(i)->mName, inName) == 0)
            return i;
    return -1;
}

int32_t findInductor(const char *inName) {
    for (int32_t i = 0; i < inductor_GetCount(); i++)
        if (strcasecmp(inductor_GetInstance(i)->mName, inName) == 0)
            return i;
    return -1;
}

// The first true case wins: a loaded last point, then a loaded bias file, then a reset; the
// current internal state is what remains.
void writeInitialStateOrigin(FILE *ioFile, const char *inPath) {
    const T_OperatingPointSettings &op = gCircuit.mOperatingPoint;
    // A stored state that could not be read leaves the attempt on the reset or current state.
    if (op.mStateLoaded && op.mUseLastOp)
        fprintf(ioFile, "* Initial state loaded from previous operating point file '%s'\n", inPath);
    else if (op.mStateLoaded && op.mUseBiasFile)
        fprintf(ioFile, "* Initial state loaded from specified operating point file '%s'\n",
                op.mBiasFile);
    else if (op.mResetState)
        fprintf(ioFile, "* Initial state obtained by resetting everything to zero\n");
    else
        fprintf(ioFile, "* Initial state copied from current internal state\n");
}

void writeResult(FILE *ioFile, int16_t inResult, int16_t inStepping, int16_t inTriedAll,
                 int16_t inPowerup, int32_t inIterations) {
    const T_OperatingPointSettings &op = gCircuit.mOperatingPoint;
    const char *description = heuristics_GetDescription(op.mHeuristics);
    const char *stepped = op.mHelpName != nullptr ? op.mHelpName : "";
    switch (inResult) {
    case OP_CONVERGED:
        // The end of a power-up names no heuristic, stepping range or iteration count: the break
        // skips all those lines.
        if (inPowerup) {
            fprintf(ioFile, "* Convergence obtained at the end of powerup analysis\n");
            break;
        }
        fprintf(ioFile, "* Convergence obtained with %s heuristics\n", description);
        if (op.mHeuristics == HEURISTICS_DELTA_V)
            fprintf(ioFile, "*                      with delta-v=%.3lg\n", op.mDeltaV);
        if (inStepping)
            fprintf(ioFile, "* Convergence obtained stepping %s from %g to %g\n", stepped,
                    op.mHelpValues[0], op.mHelpValues[1]);
        else
            fprintf(ioFile, "* Number of iterations: %d\n", inIterations);
        break;
    case OP_STOPPED:
        fprintf(ioFile, "* WARNING: operating point analysis was stopped before convergence.\n");
        fprintf(ioFile, "*          the following bias point may be far from exact solution.\n");
        break;
    // Both failures share the first lines. Once every heuristic was tried, naming one of them or
    // its stepping range would mislead, so those lines belong to the other branch.
    case OP_NOT_CONVERGED:
    case OP_OUTSIDE_DOMAIN:
        if (inTriedAll) {
            fprintf(ioFile, "* ERROR: none of the heuristics could achieve convergence.\n");
        } else {
            fprintf(ioFile, "* ERROR: %s heuristics could not achieve convergence.\n", description);
            if (inStepping)
                fprintf(ioFile, "*        Stepping %s from %g to %g did not help convergence.\n",
                        stepped, op.mHelpValues[0], op.mHelpValues[1]);
        }
        if (inResult == OP_OUTSIDE_DOMAIN) {
            fprintf(ioFile, "*        It seems that the solution lies out of specified domain.\n");
            fprintf(ioFile, "*        Consider enlarging the search domain (minimum and maximum "
                            "voltages).\n");
        }
        break;
    default:
        break;
    }
}

// The families' own operating-point information at the listing level.
void listDevices(double *inSolution, int16_t inLevel) {
    capacitor_ListOperatingPoints(inSolution, inLevel);
    diode_ListOperatingPoints(inSolution, inLevel);
    jfet_ListOperatingPoints(inSolution, inLevel);
    coupling_ListOperatingPoints(inSolution, inLevel);
    inductor_ListOperatingPoints(inSolution, inLevel);
    mos_ListOperatingPoints(inSolution, inLevel);
    bjt_ListOperatingPoints(inSolution, inLevel);
    resistor_ListOperatingPoints(inSolution, inLevel);
    modules_ListOperatingPoints(inSolution, inLevel);
    vord_DumpOperatingPoints();
}

// The backup keeps the previous file: renaming over it replaces the older backup at once.
bool keepPrevious(const char *inPath) {
    char backup[KORVA_PATH_SIZE];
    if (file_ReplaceExtension(backup, inPath, ".bop") != 0)
        return false;
    if (file_Exists(inPath))
        return rename(inPath, backup) == 0;
    // With no previous file an old backup is deleted, so that a .bop left from an earlier run is
    // not mistaken for the file before this one. Having no backup at all counts as success.
    return !file_Exists(backup) || remove(backup) == 0;
}

} // namespace

void op_ListNodes(FILE *ioFile, const double *inSolution, int16_t inInitialConditions) {
    int32_t *order = sortedNodes();
    if (order == nullptr)
        return;
    if (inInitialConditions) {
        fprintf(ioFile, "* Analog nodes\n\n");
        for (int32_t i = 0; i < nodeCount(); i++)
            fprintf(ioFile, ".ic V(%s) = % .7e\n", node(order[i])->mName, inSolution[order[i]]);
    } else {
        // The width is taken over all nodes, internal ones included, so both groups line up with
        // each other.
        int width = 0;
        for (int32_t n = 1; n <= nodeCount(); n++)
            width = std::max(width, static_cast<int>(strlen(node(n)->mName)));
        fprintf(ioFile, "Analog nodes:\n\n");
        listNodeGroup(ioFile, inSolution, order, width + 1, false);
        fprintf(ioFile, "\nDevice model internal nodes:\n\n");
        listNodeGroup(ioFile, inSolution, order, width + 1, true);
    }
    fprintf(ioFile, "\n");
    free(order);
}

void op_ListVoltageSources(FILE *ioFile, const double *inSolution, int16_t inInitialConditions) {
    int32_t count = vsource_GetCount();
    if (count == 0)
        return;
    fprintf(ioFile, inInitialConditions ? "* Voltage sources\n\n" : "Voltage sources:\n\n");
    for (int32_t i = 0; i < count; i++) {
        const auto *source = reinterpret_cast<const T_VoltageSourceHead *>(vsource_GetInstance(i));
        // Skipped sources still count in i, because the current's place depends on the position
        // among all sources: with 10 nodes, source 2 is read at 10 + 1 + 2 = 13.
        if ((source->mHead.mFlags & INSTANCE_INTERNAL) != 0)
            continue;
        double current = inSolution[nodeCount() + 1 + i];
        if (inInitialConditions) {
            fprintf(ioFile, ".ic I(%s) = % .7e\n", source->mHead.mName, current);
            continue;
        }
        double voltage = voltageBetween(inSolution, source->mNodePlus, source->mNodeMinus);
        // Counting words from 0, the name, the equals sign, the voltage and its unit come before
        // the current, which the reader therefore takes as word 4. The power loses its sign
        // through fabs.
        fprintf(ioFile, "    %-20s = % .7e V, % .7e A, % .3e W.\n", source->mHead.mName, voltage,
                current, std::fabs(voltage * current));
    }
    fprintf(ioFile, "\n");
}

void op_ListCurrentSources(FILE *ioFile, const double *inSolution) {
    int32_t count = isource_GetCount();
    if (count == 0)
        return;
    fprintf(ioFile, "Current sources:\n\n");
    for (int32_t i = 0; i < count; i++) {
        const auto *source = reinterpret_cast<const T_CurrentSourceHead *>(isource_GetInstance(i));
        if ((source->mHead.mFlags & INSTANCE_INTERNAL) != 0)
            continue;
        double voltage = voltageBetween(inSolution, source->mNodePlus, source->mNodeMinus);
        fprintf(ioFile, "*   %-18s = % .7e A, % .7e V, % .3e W.\n", source->mHead.mName,
                source->mCurrent, voltage, std::fabs(voltage * source->mCurrent));
    }
    fprintf(ioFile, "\n");
}

void op_ListInductorCurrents(FILE *ioFile, const double *inSolution, int16_t inInitialConditions) {
    int32_t count = inductor_GetCount();
    if (count == 0)
        return;
    fprintf(ioFile, inInitialConditions ? "* Current through inductors\n\n"
                                        : "Current through inductors:\n\n");
    // Inductor currents follow the source currents; the reader computes the same start as nodes +
    // sources + 1, so with 10 nodes and 3 sources inductor 0 must be at 14 in both.
    int32_t first = solver_FirstInductorBranch();
    for (int32_t i = 0; i < count; i++) {
        const char *name = inductor_GetInstance(i)->mName;
        if (inInitialConditions)
            fprintf(ioFile, ".ic I(%s) = % .7e\n", name, inSolution[first + i]);
        else
            fprintf(ioFile, "    I(%20s) = % .5e A.\n", name, inSolution[first + i]);
    }
    fprintf(ioFile, "\n");
}

int16_t op_WriteOperatingPointFile(const char *inPath, int16_t inResult, int16_t inStepping,
                                   int16_t inTriedAll, int16_t inPowerup, int32_t inIterations) {
    // A session without a circuit file names no operating-point file.
    if (inPath[0] == '\0')
        return 1;
    // The backup must come first: opening the path for writing before the rename would lose the
    // previous bias point.
    if (!keepPrevious(inPath) || !report_OpenResultFile(inPath))
        return 0;
    FILE *file = report_GetFile();
    double *solution = gSolver.vt;
    fprintf(file, "%s", kDashLine);
    // The literal is split after the degree sign because a hexadecimal escape takes as many hex
    // digits as follow: joined, the C would become part of the character code.
    fprintf(file,
            "* Operating point information at %2lg \xb0"
            "C\n",
            gCircuit.mOptions.mTemperature.mValue);
    fprintf(file, "%s", kDashLine);
    if (nodeCount() > 0) {
        fprintf(file, "*\n");
        writeInitialStateOrigin(file, inPath);
        fprintf(file, "*\n");
        writeResult(file, inResult, inStepping, inTriedAll, inPowerup, inIterations);
        fprintf(file, "*\n%s\n", kDashLine);
    }
    if (solution != nullptr) {
        op_ListNodes(file, solution, 0);
        op_ListVoltageSources(file, solution, 0);
        op_ListCurrentSources(file, solution);
        op_ListInductorCurrents(file, solution, 0);
    }
    fprintf(file, "\n%s\n\n", kEndTag);
    logic_PrintSignalValues(file, 0);
    if (gCircuit.mOperatingPoint.mModelInfo && itf_HasDevices()) {
        fprintf(file, "%s* Interface model parameters\n%s", kDashLine, kDashLine);
        itf_PrintModels();
        fprintf(file, "\n");
    }
    if (gCircuit.mOperatingPoint.mModelInfo)
        model_DumpParameters(&gCircuit.mModels);
    // The bias setting is both switch and level: 0 prints no device details, and another value is
    // handed to the families as their listing level.
    if (gCircuit.mOperatingPoint.mBiasInfo != 0 && solution != nullptr) {
        fprintf(file, "\n");
        listDevices(solution, gCircuit.mOperatingPoint.mBiasInfo);
    }
    return report_CloseResultFile();
}

int16_t op_ReadOperatingPointFile(const char *inPath) {
    FILE *file = fopen(inPath, "r");
    if (file == nullptr)
        return 0;
    char *line = nullptr;
    int32_t capacity = 0;
    T_NetlistWord *words = nullptr;
    int32_t wordCapacity = 0;
    int16_t dollar = gCircuit.mOptions.mDollarIdentifiers;
    int32_t nodes = nodeCount();
    int32_t sources = vsource_GetCount();
    // Values go straight into the live vector: unknowns the file does not name keep what they
    // held, and a failure part-way leaves the values stored so far.
    double *solution = gSolver.vt;
    int16_t result = 1;
    bool first = true;
    int16_t status;
    while ((status = netlist_ReadLine(file, &line, &capacity, 0, dollar, -1, -1)) ==
           NETLIST_LINE_READ) {
        // The first line is passed over unread; in a file from the writer it is the dash line, so
        // no value is lost.
        if (first) {
            first = false;
            continue;
        }
        if (strcmp(line, kEndTag) == 0)
            break;
        int32_t count = 0;
        if (!netlist_SplitLine(line, 0, &words, &wordCapacity, &count)) {
            result = 0;
            break;
        }
        // Numbers as the C library reads them: text that is no number gives 0.
        auto number = [&](int32_t inWord) { return inWord < count ? atof(words[inWord]) : 0.0; };
        if (count == 0)
            continue;
        int32_t index = nametable_GetIndex(&gCircuit.mAnalogNodes, "%s", words[0]);
        if (index >= 0) {
            // A node line reads as name, equals sign, value, which makes the voltage word 2.
            solution[index] = number(2);
            continue;
        }
        index = findVoltageSource(words[0]);
        if (index >= 0) {
            solution[nodes + index + 1] = number(4);
            continue;
        }
        if (count < 2)
            continue;
        // The padding in the listing puts blanks after the opening parenthesis, so a short name
        // such as L1 arrives as the second word, L1), and must lose its parenthesis before the
        // lookup. The value is then word 3, after the equals sign.
        size_t length = strlen(words[1]);
        if (length > 0 && words[1][length - 1] == ')')
            words[1][length - 1] = '\0';
        index = findInductor(words[1]);
        if (index >= 0)
            solution[nodes + sources + index + 1] = number(3);
    }
    // Leaving at the end tag keeps the status at line read and the end of the file gives another
    // status, so this test singles out exhausted memory.
    if (status == NETLIST_LINE_NO_MEMORY) {
        KORVA_Error("unable to allocate memory to read operating-point file (out of memory)\n");
        result = 0;
    }
    free(words);
    free(line);
    fclose(file);
    return result;
}
