/*
 * Parses break directives, dumps the circuit state of a transient to files, and sets up the state
 * a run starts from. A parsed line goes into the shared table gBreaks through break_Define.
 * Dumping a definition writes up to four files that share its name and together form a circuit
 * that can be run from that moment. In the other direction, module states come from such a dump or
 * from the operating point, and the solution vectors and device parameters follow. Both directions
 * work on the global solver and circuit, so a dump records what these hold when it is called.
 */
#include "kernel/solver/breaks.h"
#include "kernel/compiled/zmodule.h"
#include "kernel/results/logicvalues.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <string>

#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/report.h"
#include "kernel/core/runstate.h"
#include "kernel/core/session.h"
#include "kernel/core/text.h"
#include "kernel/devices/families.h"
#include "kernel/devices/sources.h"
#include "kernel/netlist/nodehistory.h"
#include "kernel/solver/converge.h"
#include "kernel/solver/link.h"
#include "kernel/solver/mixed_standin.h"
#include "kernel/solver/opfile.h"
#include "kernel/solver/solver.h"
#include "korva/messages.h"
#include "korva/numbers.h"
#include "platform/paths.h"

namespace {

constexpr int kPatternLineSize = 1024;

// Collects the texts of one directive. The sizes match those of T_BreakDefinition, so break_Define
// copies them without cutting anything off.
struct T_BreakText {
    char mName[kBreakNameSize];
    char mBase[kBreakBaseSize];
    char mDefinitions[kBreakDefinitionsSize];
};

// The numbers of a .BREAK line, each with its name in the messages.
struct T_BreakNumber {
    const char *mKey;
    const char *mWhat;
    // Points at a local variable of break_ParseDirective, so an entry is of use only during that
    // call.
    double *mValue;
};

// Adds one line after the text already there, so the directives keep the order they had in the
// break line. The buffer must already be zero-terminated, because strlen finds the place to write.
void appendDefinition(T_BreakText &ioText, const char *inWord, const char *inValue) {
    size_t used = strlen(ioText.mDefinitions);
    snprintf(ioText.mDefinitions + used, sizeof ioText.mDefinitions - used, "`%s %s\n", inWord,
             inValue);
}

// Null after a message when the dump would replace the netlist or pattern file being run.
FILE *openDumpFile(const char *inName, const char *inSuffix, char *outPath, T_ResultFile &ioFile) {
    snprintf(outPath, KORVA_PATH_SIZE, "%s%s", inName, inSuffix);
    // This test has to come before the open. With a pattern file amp.pat, a break named amp would
    // otherwise write its own amp.pat over the file that writePatternFile is still reading.
    if (file_IsSameFile(outPath, gSession.mNetlist) ||
        file_IsSameFile(outPath, gSession.mPattern)) {
        KORVA_Error("break dump '%s' refused: it would replace the circuit's own file\n", outPath);
        return nullptr;
    }
    return result_OpenFile(ioFile, outPath, false);
}

// The behavioural modules' states, restored by a run from the break.
bool writeModuleStates(const T_BreakDefinition *inBreak) {
    char path[KORVA_PATH_SIZE];
    T_ResultFile dump;
    FILE *file = openDumpFile(inBreak->mName, ".bfa", path, dump);
    if (file == nullptr)
        return false;
    vord_WriteBreakStates(file);
    return result_CloseFile(dump) != 0;
}

// The break file: times, stability and the state as initial conditions.
bool writeStateFile(const T_BreakDefinition *inBreak) {
    char path[KORVA_PATH_SIZE];
    T_ResultFile dump;
    FILE *file = openDumpFile(inBreak->mName, ".bft", path, dump);
    if (file == nullptr)
        return false;
    fprintf(file, "// Break file (.break) : name=%s, filename=%s\n", inBreak->mName, path);
    fprintf(file, "\n");
    fprintf(file, "// Actual dump time    : %e\n", gCircuit.mTransient.mTime);
    fprintf(file, "// Break time          : %e\n", inBreak->mTime);
    fprintf(file, "// Break length        : %e\n", inBreak->mLength);
    fprintf(file, "\n");
    // Zero means that the present and previous solutions agree. The outcome only changes the text
    // in the file; the state is written either way.
    if (break_IsSolutionSettled() == 0) {
        fprintf(file, "// Break: circuit was stable at this time.\n");
    } else {
        fprintf(file, "// ************************************************\n");
        fprintf(file, "// WARNING : circuit was not stable at this time:\n");
        fprintf(file, "//            analog part of the circuit is not stable...\n");
        fprintf(file, "// ************************************************\n");
    }
    fprintf(file, "\n");
    // Without a solution vector there is nothing analog to list, and the file then holds just the
    // header and the logic signals.
    if (gSolver.vt != nullptr) {
        op_ListNodes(file, gSolver.vt, 1);
        op_ListVoltageSources(file, gSolver.vt, 1);
    }
    logic_PrintSignalValues(file, 1);
    return result_CloseFile(dump) != 0;
}

// The netlist a restarted run includes: the base path names the circuit without its extension
// (as dumps are named), so when no file has that very name the circuit's extension is added.
std::string includedNetlist(const char *inBase) {
    std::string base = inBase;
    char netlist[KORVA_PATH_SIZE] = "";
    // file_BuildCircuitFileName gives 0 on success. When it fails there is no extension to borrow,
    // and the base stays as given.
    if (file_Exists(inBase) || file_BuildCircuitFileName(netlist, nullptr) != 0)
        return base;
    std::string circuit = netlist;
    size_t dot = circuit.rfind('.');
    // A dot in a directory name is no extension: in lib.v2/amp the last dot lies before the file
    // name, so the base is returned unchanged.
    if (dot == std::string::npos || dot < platform_FileNameStart(circuit))
        return base;
    // With base amp and circuit amp.nsx this tries amp.nsx, and falls back to amp when no such
    // file exists.
    std::string withExtension = base + circuit.substr(dot);
    return file_Exists(withExtension.c_str()) ? withExtension : base;
}

// Writes the netlist of the restarted run. The symbol directives go first, so that they are in
// force while the included base netlist is read. Each of them already ends in a newline from
// appendDefinition.
bool writeNetlistWrapper(const T_BreakDefinition *inBreak) {
    char path[KORVA_PATH_SIZE];
    T_ResultFile dump;
    FILE *file = openDumpFile(inBreak->mName, ".nsx", path, dump);
    if (file == nullptr)
        return false;
    fprintf(file, "// Generated directives to define/undefine symbols\n");
    fprintf(file, "%s", inBreak->mDefinitions);
    fprintf(file, "// Generated directive to include base netlist file\n");
    fprintf(file, "`include \"%s\"\n", includedNetlist(inBreak->mBase).c_str());
    return result_CloseFile(dump) != 0;
}

// Directives of the original run that the restarted run must not repeat.
bool isReplacedDirective(const char *inLine) {
    // The blank after three of the names keeps longer words from matching: a line starting with
    // .TRANSFER is not taken for .TRAN. The match ignores case and starts at the first character
    // of the line.
    static const char *const kReplaced[] = {".BREAK ", ".TRAN ", ".IC ", ".NODESET"};
    for (const char *prefix : kReplaced)
        if (strncasecmp(inLine, prefix, strlen(prefix)) == 0)
            return true;
    return false;
}

// Copies the pattern of the present run, turning the replaced directives into comments, then
// appends a transient window that starts at the break and an include of the .bft file.
bool writePatternFile(const T_BreakDefinition *inBreak) {
    // Opened before the dump, so that a pattern that cannot be read leaves no .pat file behind.
    FILE *source = fopen(gSession.mPattern, "r");
    if (source == nullptr)
        return false;
    char path[KORVA_PATH_SIZE];
    T_ResultFile dump;
    FILE *file = openDumpFile(inBreak->mName, ".pat", path, dump);
    if (file == nullptr) {
        fclose(source);
        return false;
    }
    char line[kPatternLineSize];
    while (fgets(line, sizeof line, source) != nullptr) {
        if (isReplacedDirective(line)) {
            fprintf(file, "// Reference file directive:\n");
            fprintf(file, "// %s", line);
        } else {
            fprintf(file, "%s", line);
        }
        // A last line without a newline gets one here, so that the generated text starts on a line
        // of its own.
        if (strchr(line, '\n') == nullptr)
            fprintf(file, "\n");
    }
    fclose(source);
    fprintf(file, "\n");
    fprintf(file, "// Generated directives to specify break simulation:\n");
    // The values are step, end and start. A break at 1e-06 with length 5e-07 and a display step of
    // 1e-08 gives .tran 1e-08s 1.5e-06s 1e-06s.
    fprintf(file, ".tran %.5lgs %.5lgs %.5lgs\n", gCircuit.mTransient.mDisplayStep,
            inBreak->mTime + inBreak->mLength, inBreak->mTime);
    fprintf(file, ".initialtime %.5lgs\n", inBreak->mTime);
    fprintf(file, "\n");
    fprintf(file, "// Generated directive to include break file:\n");
    fprintf(file, "`include \"%s.bft\"\n", inBreak->mName);
    return result_CloseFile(dump) != 0;
}

} // namespace

// Gathers the whole line in local variables and calls break_Define only at the end, so an error in
// any value leaves the table untouched.
int16_t break_ParseDirective(const char *inScope, const char *inText) {
    T_BreakText text = {};
    // A line without NAME defines the break dummy, and since names are unique in the table, a
    // second such line replaces the first.
    snprintf(text.mName, sizeof text.mName, "dummy");
    file_BuildCircuitFileName(text.mBase, "");
    // -1.0 stands for a value that was not given. The length starts at 0.0 instead, which makes a
    // line without LENGTH define nothing.
    double time = -1.0;
    double period = -1.0;
    double percent = -1.0;
    double length = 0.0;
    const T_BreakNumber numbers[] = {{"TIME", "time", &time},
                                     {"PERIOD", "period", &period},
                                     {"PERCENT", "percentage", &percent},
                                     {"LENGTH", "length", &length}};

    // Room for the worst case, a text of nothing but equals signs, each growing to three
    // characters with its blanks, plus the terminator.
    char *spaced = static_cast<char *>(malloc(3 * strlen(inText) + 1));
    if (spaced == nullptr)
        return 0;
    KORVA_str_add_space_around(spaced, inText, "=");
    T_NetlistWord *words = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    int16_t split = netlist_SplitLine(spaced, 0, &words, &capacity, &count);
    free(spaced);
    int16_t result = split;
    // Word 0 is the directive itself; after it come triples of key, equals sign and value. NAME=b1
    // TIME=1u LENGTH=5u makes ten words with the directive, so i takes 1, 4 and 7. An incomplete
    // triple at the end is not read, and a failed value ends the loop.
    for (int32_t i = 1; result && i + 2 < count; i += 3) {
        const char *key = words[i];
        const char *value = words[i + 2];
        if (strcmp(key, "NAME") == 0) {
            snprintf(text.mName, sizeof text.mName, "%s", value);
            result = file_CheckPlainName(value, ".BREAK");
        } else if (strcmp(key, "BASE") == 0) {
            snprintf(text.mBase, sizeof text.mBase, "%s", value);
        } else if (strcmp(key, "DEFINE") == 0) {
            appendDefinition(text, "define", value);
        } else if (strcmp(key, "UNDEF") == 0) {
            appendDefinition(text, "undef", value);
        } else {
            for (const T_BreakNumber &number : numbers) {
                if (strcmp(key, number.mKey) != 0)
                    continue;
                char reason[1024] = "";
                if (!KORVA_ExtractValue(inScope, value, number.mValue, reason, sizeof reason)) {
                    KORVA_Error("unable to interpret %s value '%s' (%s)\n%s\n", number.mWhat, value,
                                reason, inText);
                    result = 0;
                }
            }
        }
    }
    // The word list belongs to this function and is freed before the result is tested, so the
    // error path releases it too.
    free(words);
    if (!result)
        return 0;
    // A time above 0 wins over a period, and a period over a percentage; the losers go back to
    // -1.0. A repeating break gets time 0, which marks it as not one-shot until
    // break_ExpandRepeats replaces it.
    if (time > 0.0) {
        period = -1.0;
        percent = -1.0;
    } else if (period > 0.0) {
        time = 0.0;
        percent = -1.0;
    } else if (percent > 0.0) {
        time = 0.0;
    } else if (time < 0.0) {
        return 1;
    }
    // A line that defines no break is taken all the same: the load goes on.
    if (!(length > 0.0))
        return 1;
    return break_Define(text.mName, text.mBase, text.mDefinitions, time, period, percent, length);
}

void break_PrintList() {
    if (gBreaks.mCount == 0)
        return;
    KORVA_Message("Breaks:\n");
    for (int32_t i = 0; i < gBreaks.mCount; i++) {
        const T_BreakDefinition &definition = gBreaks.mItems[i];
        KORVA_Message("  %s from %.5lg to %.5lg\n", definition.mName, definition.mTime,
                      definition.mTime + definition.mLength);
    }
    KORVA_Message("\n");
}

// The files are written in a fixed order and the first failure skips the rest, while those already
// written stay. The module state file is left out when the circuit has no behavioural modules, and
// that counts as success.
int16_t break_Dump(const T_BreakDefinition *inBreak) {
    bool written = (vord_GetModuleCount() == 0 || writeModuleStates(inBreak)) &&
                   writeStateFile(inBreak) && writeNetlistWrapper(inBreak) &&
                   writePatternFile(inBreak);
    return written ? 1 : 0;
}

int16_t break_IsSolutionSettled() {
    return solver_IteratesAgree(gSolver.vt, gSolver.vtm1) ? 0 : 2;
}

// Puts the break into the table just long enough to dump it. A break already defined under the
// same name is overwritten and then removed as well.
void break_WriteAtEnd(double inEndTime, double inLength) {
    char base[KORVA_PATH_SIZE] = "";
    char netlist[KORVA_PATH_SIZE] = "";
    file_BuildCircuitBaseName(base, "");
    file_BuildCircuitFileName(netlist, nullptr);
    char scaled[64];
    char name[kBreakNameSize];
    snprintf(name, sizeof name, "%s@%s", base, KORVA_ConvertE3toK(inEndTime, scaled, -1));
    KORVA_str_to_upper(name);
    if (!break_Define(name, netlist, "", inEndTime, -1.0, -1.0, inLength))
        return;
    // break_Define sorts the table, so the new definition can be at any position and has to be
    // looked up.
    int32_t index = break_FindByName(name);
    break_Dump(&gBreaks.mItems[index]);
    break_Remove(name);
}

// The steps build on each other: module states first, then the present solution vt, then the
// histories and older vectors copied from it, and last the device parameters computed with it.
void transient_RestoreBreak() {
    T_Solver &s = gSolver;
    int32_t n = s.mUnknownCount;
    // A run starting at a non-zero initial time continues from a break: its modules take the
    // states dumped there.
    char states[KORVA_PATH_SIZE];
    // The tests run from left to right, so a zero initial time never touches a file. The dump
    // files share the break's name, so a run of the dumped netlist finds the states under its own
    // circuit name. If they cannot be read, the stored operating point is used.
    if (gCircuit.mOptions.mInitialTime == 0.0 || file_BuildCircuitFileName(states, ".bfa") != 0 ||
        !vord_ReadBreakStates(states))
        vord_RestoreOperatingPoint();
    vord_AcceptModuleStates();
    itf_ComputeAnalogOutputs();
    // A power-up skips this copy and starts from what vt already holds.
    if (gRunState.mAnalysisKind != kAnalysisPowerup && s.vtdc != nullptr && s.vt != nullptr)
        std::copy(s.vtdc, s.vtdc + n, s.vt);
    // The histories are filled from vt, so this must follow the copy above. When memory runs out,
    // the older vectors and the device parameters are left as they were.
    if (gNodeHistory.mEnabled &&
        !nodehistory_Fill(gCircuit.mTransient.mDisplayStep, gCircuit.mNodeCount, s.vt)) {
        viewer_ErrorDialog(nullptr, VIEWER_TEXT_OUT_OF_MEMORY);
        return;
    }
    // With the same values at every earlier point, the run starts from a state that shows no
    // change over time.
    for (double *vector : {s.vtm1, s.vtm2, s.vtm3})
        if (vector != nullptr && s.vt != nullptr)
            std::copy(s.vt, s.vt + n, vector);
    if (gCircuit.mOptions.mCapamin.mValue != 0.0)
        solver_ClearNodeCapacitances();
    isource_AssignTemporalAll(0, s.vt);
    vsource_AssignTemporalAll(0, s.vt);
    capacitor_AssignTemporalAll(0, s.vt);
    diode_AssignTemporalAll(0, s.vt);
    jfet_AssignTemporalAll(0, s.vt);
    inductor_AssignTemporalAll(0, s.vt);
    coupling_AssignTemporalAll(0, s.vt);
    mos_AssignTemporalAll(0, s.vt);
    bjt_AssignTemporalAll(0, s.vt);
    resistor_AssignTemporalAll(0, s.vt);
    sdevice_AssignTemporalAll(0, s.vt);
    zmodule_RestoreBreak();
}
