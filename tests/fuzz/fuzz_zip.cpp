// Fuzz target: a circuit's zip archive found on disk, opened to add an entry (the report
// appended after a load): the central directory is read back from the file as it is.
#include <cstdint>

#include "fuzz_input.h"
#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/results/archive.h"
#include "korva/files.h"
#include "korva/messages.h"

// No circuit: entries are named after their own paths. Messages go nowhere.
T_Circuit gCircuit;
void KORVA_Message(const char *, ...) {}
int16_t KORVA_Warning(const char *, ...) {
    return 0;
}
int16_t file_BuildCircuitFileName(char *, const char *) {
    return 1;
}
int32_t KORVA_GetFullPathName(const char *, int32_t, char *, char **) {
    return 0;
}
// The entry's date is the reader's concern, not this target's.
int32_t file_GetModificationTime(const char *) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    // The first byte says whether the entry added is encrypted; the rest is the archive.
    if (inSize == 0)
        return 0;
    T_FuzzInput archive("zip", ".zip", inData + 1, inSize - 1);
    T_FuzzInput entry("zip", ".rpt", inData, inSize < 64 ? inSize : 64);
    if (!archive.written() || !entry.written())
        return 0;
    T_Archive *opened = archive_OpenForAppend(archive.path());
    if (opened == nullptr)
        return 0;
    archive_AddFile(opened, entry.path(), "Circuit load report", inData[0] & 1 ? "key" : nullptr,
                    "fuzz.rpt");
    archive_Close(opened);
    return 0;
}
