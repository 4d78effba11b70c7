/*
 * Binds each convergence heuristic to three functions of its plug-in library and hands them out by
 * row number. heuristics_Bind or heuristics_Replace must succeed first; until then
 * heuristics_GetRow gives null and the description is empty.
 */
#include "kernel/solver/heuristics.h"

#include <cstdio>

#include "korva/files.h"
#include "korva/messages.h"

namespace {

struct T_HeuristicsLibrary {
    const char *mFile;
    const char *mName; // of the exports: HEUR_<name>, HEUR_<name>Init, HEUR_<name>GetDescription
};

// The position in this table is the row number that callers use, so the order must not change.
constexpr T_HeuristicsLibrary kLibraries[kHeuristicsCount] = {
    {"heur_logdamp.so", "LogDamp"},       {"heur_nureduce.so", "NuReduce"},
    {"heur_lindamp.so", "LinDamp"},       {"heur_gaussdamp.so", "GaussDamp"},
    {"heur_deltavdamp.so", "DeltavDamp"},
};

T_HeuristicsRow sHeuristicsRows[kHeuristicsCount];
bool sBound = false;

bool bindRow(int16_t inRow) {
    char path[KORVA_PATH_SIZE];
    snprintf(path, sizeof path, "%s/%s", KORVA_GetLibDir(), kLibraries[inRow].mFile);
    // The libraries stay loaded for the life of the process.
    void *library = KORVA_LoadLibrary(path);
    if (library == nullptr) {
        KORVA_Error("unable to load heuristics library '%s' (%s)\n", path,
                    KORVA_GetLoadLibraryError());
        return false;
    }
    // The name completes the export names: LogDamp gives HEUR_LogDampGetDescription,
    // HEUR_LogDampInit and HEUR_LogDamp.
    const char *name = kLibraries[inRow].mName;
    T_HeuristicsRow &row = sHeuristicsRows[inRow];
    row.mGetDescription = reinterpret_cast<T_HeuristicsDescriptionFunc>(
        KORVA_GetProcAddress(library, "HEUR_%sGetDescription", name));
    row.mInit =
        reinterpret_cast<T_HeuristicsInitFunc>(KORVA_GetProcAddress(library, "HEUR_%sInit", name));
    row.mHeuristic =
        reinterpret_cast<T_HeuristicsFunc>(KORVA_GetProcAddress(library, "HEUR_%s", name));
    // A row is kept only with all three functions. Clearing it before the return makes the next
    // heuristics_Bind try it again.
    if (row.mGetDescription == nullptr || row.mInit == nullptr || row.mHeuristic == nullptr) {
        KORVA_Error("unable to bind heuristics library '%s' (HEUR_%s missing)\n", path, name);
        KORVA_FreeLibrary(library);
        row = {};
        return false;
    }
    return true;
}

} // namespace

int16_t heuristics_Bind() {
    if (sBound)
        return 1;
    // Rows bound by an earlier attempt are skipped: if row 2 failed, rows 0 and 1 stay and the
    // next call resumes at 2.
    for (int16_t row = 0; row < kHeuristicsCount; row++)
        if (sHeuristicsRows[row].mHeuristic == nullptr && !bindRow(row))
            return 0;
    sBound = true;
    return 1;
}

const T_HeuristicsRow *heuristics_GetRow(int16_t inRow) {
    if (!sBound || inRow < 0 || inRow >= kHeuristicsCount)
        return nullptr;
    return &sHeuristicsRows[inRow];
}

const char *heuristics_GetDescription(int16_t inRow) {
    const T_HeuristicsRow *row = heuristics_GetRow(inRow);
    return row != nullptr ? row->mGetDescription() : "";
}

void heuristics_Replace(const T_HeuristicsRow inRows[kHeuristicsCount]) {
    for (int16_t row = 0; row < kHeuristicsCount; row++)
        sHeuristicsRows[row] = inRows[row];
    // Marks the table as bound, so a later heuristics_Bind loads no library over the given rows.
    sBound = true;
}
