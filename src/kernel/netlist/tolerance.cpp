// The tolerance table: records from a pool in creation order, found by their interned name.
#include "kernel/netlist/tolerance.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/core/arrays.h"
#include "kernel/core/circuit.h"
#include "kernel/core/number.h"
#include "kernel/core/text.h"
#include "kernel/netlist/pattern.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/numbers.h"
#include "korva/pools.h"
#include "korva/settings.h"
#include "korva/tolerances.h"
#include "platform/paths.h"

namespace {

// Keeps one growing table of tolerance records in sToleranceTable, which the functions here share.
// A name is interned first, then looked up, and a record is appended when none is found;
// tolerance_Instantiate fills a new record from disciplines.ini, while tolerance_Define fills it
// from its arguments. Dot and integ companions are held as names, not pointers, and become records
// when a chain of them is followed. Records keep pointers into gCircuit.mToleranceNames, so those
// names must outlive them. tolerance_FreeAll empties the table, and the next append starts it
// again.
constexpr int16_t kToleranceRecordsPerBlock = 16;
constexpr int32_t kToleranceTableGrowth = 16;
constexpr int kToleranceIniValueSize = 256;
// Used when the ini text cannot be parsed. It has to agree with the "1e-6" that readDiscipline
// passes for a missing key and quotes in its warning.
constexpr double kDefaultValue = 1e-6;
constexpr int kToleranceNumberTextSize = 64; // what KORVA_ConvertE3toK writes

// The pool holds the records and mRecords points to them in creation order. Growing the array
// moves only these pointers, so a record's address, or that of its mValue, survives later appends.
// mCount never exceeds mCapacity.
struct T_ToleranceTable {
    T_BlockPool *mPool;
    T_Tolerance **mRecords;
    int32_t mCapacity;
    int32_t mCount;
};

T_ToleranceTable sToleranceTable;

std::string disciplinesPath() {
    return platform_JoinPath(KORVA_GetEtcDir(), "disciplines.ini");
}

// The record of an interned name.
T_Tolerance *findInterned(const char *inName) {
    // Compares addresses, not text, so the argument must come from internName. For an ordinary
    // string use tolerance_FindByName.
    for (int32_t i = 0; i < sToleranceTable.mCount; i++)
        if (sToleranceTable.mRecords[i]->mName == inName)
            return sToleranceTable.mRecords[i];
    return nullptr;
}

// Sets nothing but the name; the caller fills in the rest. The caller must also have searched for
// the name first, because duplicates are not checked here.
T_Tolerance *toleranceAppendRecord(const char *inName) {
    if (sToleranceTable.mPool == nullptr)
        sToleranceTable.mPool =
            KORVA_BlockAllocatePool(sizeof(T_Tolerance), kToleranceRecordsPerBlock, 1);
    // The slot is secured before an element is taken from the pool, so a failed growth leaves no
    // record outside the table. The very first append also grows the array, since 0 >= 0.
    if (sToleranceTable.mPool == nullptr ||
        (sToleranceTable.mCount >= sToleranceTable.mCapacity &&
         !array_Grow(sToleranceTable.mRecords, sToleranceTable.mCapacity, kToleranceTableGrowth)))
        return nullptr;
    auto *record = static_cast<T_Tolerance *>(KORVA_BlockAllocateElement(sToleranceTable.mPool));
    if (record == nullptr)
        return nullptr;
    record->mName = inName;
    sToleranceTable.mRecords[sToleranceTable.mCount++] = record;
    return record;
}

const char *internName(const char *inName) {
    // The name goes through "%s" so that a percent sign in it stays plain text.
    return KORVA_HashString(gCircuit.mToleranceNames, nullptr, "%s", inName);
}

// The name of the dot or integ companion from the tolerance's section; null after the error.
const char *readCompanion(const char *inSection, bool inDot) {
    char text[kToleranceIniValueSize];
    KORVA_GetPrivateProfileString(inSection, inDot ? "dot" : "integ",
                                  inDot ? "DEFAULT_DOT" : "DEFAULT_INTEG", text, sizeof text,
                                  disciplinesPath().c_str());
    const char *name = internName(text);
    if (name == nullptr && inDot)
        KORVA_Error("unable to create tolerance dot name '%s' (hash table error)\n", text);
    else if (name == nullptr)
        KORVA_Error("unable to create tolerance integ name '%s' (hash table error)\n", text);
    return name;
}

// Expects a record just appended, whose name is the ini section. Companions are stored by name
// without being instantiated: DEFAULT_DOT without a "dot" key names itself as its companion, and
// creating records here would make such a link recurse.
void readDiscipline(T_Tolerance *ioRecord) {
    const char *name = ioRecord->mName;
    std::string path = disciplinesPath();
    ioRecord->mDotName = readCompanion(name, true);
    ioRecord->mIntegName = readCompanion(name, false);
    char text[kToleranceIniValueSize];
    KORVA_GetPrivateProfileString(name, "value", "1e-6", text, sizeof text, path.c_str());
    if (!KORVA_ExtractValue(nullptr, text, &ioRecord->mValue, nullptr, 0)) {
        KORVA_TypedWarning(WARNING_MISC,
                           "unable to get tolerance value '%s' (using default value 1e-6)\n", text);
        ioRecord->mValue = kDefaultValue;
    }
    // A section without "name" shows the section name itself, and one without "unit" shows no
    // unit.
    KORVA_GetPrivateProfileString(name, "name", name, ioRecord->mDisplayName,
                                  sizeof ioRecord->mDisplayName, path.c_str());
    KORVA_GetPrivateProfileString(name, "unit", "", ioRecord->mUnit, sizeof ioRecord->mUnit,
                                  path.c_str());
}

// The companion reached after max(1, n - 1) steps along a chain of names.
double *followChain(const char *inName, int16_t inN, const char *T_Tolerance::*inLink) {
    // The start and each companion are created from the ini file if they do not exist yet, so
    // following a chain can lengthen the table.
    T_Tolerance *start = tolerance_Instantiate(inName);
    if (start == nullptr || start->*inLink == nullptr)
        return nullptr;
    T_Tolerance *companion = tolerance_Instantiate(start->*inLink);
    int32_t step = 1;
    while (companion != nullptr) {
        // With n = 3 the first test compares 2 with 3 and moves on to the second companion, then 3
        // >= 3 returns its value. With n of 2 or less the first companion is returned at once.
        if (++step >= inN)
            return &companion->mValue;
        if (companion->*inLink == nullptr)
            return nullptr;
        companion = tolerance_Instantiate(companion->*inLink);
    }
    return nullptr;
}

// The companion of the tolerance named by a quantity name without its suffix.
T_Tolerance *findCompanion(const char *inQuantityName, size_t inSuffixLength,
                           const char *T_Tolerance::*inLink) {
    // The suffix is cut off by length alone, so the caller must pass a name that ends in it:
    // "I_Dot" has 5 characters, minus 4 leaves "I". The length test keeps the unsigned subtraction
    // from wrapping. Both lookups only search, so a companion that has no record yet gives null.
    size_t length = inQuantityName != nullptr ? strlen(inQuantityName) : 0;
    if (length < inSuffixLength)
        return nullptr;
    T_Tolerance *owner =
        tolerance_FindByName(std::string(inQuantityName, length - inSuffixLength).c_str());
    return owner != nullptr && owner->*inLink != nullptr ? tolerance_FindByName(owner->*inLink)
                                                         : nullptr;
}

} // namespace

T_Tolerance *tolerance_Instantiate(const char *inName) {
    const char *name = inName != nullptr ? internName(inName) : nullptr;
    if (name == nullptr) {
        KORVA_Error("unable to create tolerance name '%s' (hash table error)\n",
                    inName != nullptr ? inName : "");
        return nullptr;
    }
    // An existing record is returned untouched, so a value given earlier by tolerance_Define or
    // tolerance_SetValue is not overwritten from the ini file.
    if (T_Tolerance *existing = findInterned(name))
        return existing;
    T_Tolerance *record = toleranceAppendRecord(name);
    if (record == nullptr) {
        KORVA_Error("unable to allocate tolerance '%s' (out of memory)\n", name);
        return nullptr;
    }
    readDiscipline(record);
    return record;
}

T_Tolerance *tolerance_Define(const char *inName, const char *inUnit, double inValue) {
    const char *name = inName != nullptr ? internName(inName) : nullptr;
    if (name == nullptr) {
        KORVA_Error("unable to create tolerance name '%s' (hash table error)\n",
                    inName != nullptr ? inName : "");
        return nullptr;
    }
    T_Tolerance *record = findInterned(name);
    // Display name and unit are set only on creation. A second call with another unit changes just
    // mValue, and a record created here does not read disciplines.ini, even if
    // tolerance_Instantiate asks for it later.
    if (record == nullptr) {
        record = toleranceAppendRecord(name);
        if (record == nullptr) {
            KORVA_Error("unable to allocate tolerance '%s' (out of memory)\n", name);
            return nullptr;
        }
        text_Format(record->mDisplayName, sizeof record->mDisplayName, "%s", name);
        text_Format(record->mUnit, sizeof record->mUnit, "%s", inUnit != nullptr ? inUnit : "");
    }
    record->mValue = inValue;
    return record;
}

// Compares text, so any string will do. A miss neither interns the name nor creates a record nor
// reports an error.
T_Tolerance *tolerance_FindByName(const char *inName) {
    if (inName == nullptr)
        return nullptr;
    for (int32_t i = 0; i < sToleranceTable.mCount; i++)
        if (strcmp(sToleranceTable.mRecords[i]->mName, inName) == 0)
            return sToleranceTable.mRecords[i];
    return nullptr;
}

T_Tolerance *tolerance_FindDotCompanion(const char *inQuantityName) {
    return findCompanion(inQuantityName, strlen("_Dot"), &T_Tolerance::mDotName);
}

T_Tolerance *tolerance_FindIntegCompanion(const char *inQuantityName) {
    return findCompanion(inQuantityName, strlen("_Integ"), &T_Tolerance::mIntegName);
}

int32_t tolerance_GetCount() {
    return sToleranceTable.mCount;
}

// Indices follow creation order and stay fixed until tolerance_FreeAll, as single records are
// never removed. An index out of range reads as 0.0, and tolerance_SetValue ignores it.
double tolerance_GetValue(int32_t inIndex) {
    return inIndex >= 0 && inIndex < sToleranceTable.mCount
               ? sToleranceTable.mRecords[inIndex]->mValue
               : 0.0;
}

void tolerance_SetValue(int32_t inIndex, double inValue) {
    if (inIndex >= 0 && inIndex < sToleranceTable.mCount)
        sToleranceTable.mRecords[inIndex]->mValue = inValue;
}

void tolerance_ForEach(void *ioContext, T_ToleranceRowFunc inFunction, int32_t inFirst,
                       int32_t inEnd) {
    // Row numbers start at 0 whatever inFirst is. With 5 records, first 3 and end 8, rows 0 and 1
    // show records 3 and 4, and rows 2 to 4 are empty. inFirst must not be negative, since it
    // indexes the table directly.
    int32_t row = 0;
    for (int32_t i = inFirst; i < inEnd && i < sToleranceTable.mCount; i++, row++) {
        const T_Tolerance *record = sToleranceTable.mRecords[i];
        inFunction(ioContext, row, record->mDisplayName, record->mUnit, record->mValue);
    }
    for (; row < inEnd - inFirst; row++)
        inFunction(ioContext, row, "", "", 0.0);
}

void tolerance_WritePatternLines() {
    // Both defaults are created here if the circuit has not used them, because the .Eps line needs
    // their values. If either fails, nothing is written.
    const T_Tolerance *voltageTolerance = tolerance_Instantiate("DEFAULT_VOLTAGE");
    const T_Tolerance *currentTolerance = tolerance_Instantiate("DEFAULT_CURRENT");
    if (voltageTolerance == nullptr || currentTolerance == nullptr)
        return;
    char voltage[kToleranceNumberTextSize];
    char relative[kToleranceNumberTextSize];
    char current[kToleranceNumberTextSize];
    number_FormatExact(voltageTolerance->mValue, voltage);
    number_FormatExact(gCircuit.mTransient.mRelativeAccuracy, relative, 0.01);
    number_FormatExact(currentTolerance->mValue, current);
    std::string line = std::string(".Eps ") + voltage + " " + relative + " " + current;
    pattern_UpdateDirectiveLine(".Eps", line.c_str(), 0, 1, 0);
    for (int32_t i = 0; i < sToleranceTable.mCount; i++) {
        const T_Tolerance *tolerance = sToleranceTable.mRecords[i];
        // These two already stand in the .Eps line, so they get no .Tolerance line.
        if (strcmp(tolerance->mName, "DEFAULT_VOLTAGE") == 0 ||
            strcmp(tolerance->mName, "DEFAULT_CURRENT") == 0)
            continue;
        char value[kToleranceNumberTextSize];
        number_FormatExact(tolerance->mValue, value);
        std::string prefix = std::string(".Tolerance ") + tolerance->mName;
        pattern_UpdateDirectiveLine(prefix.c_str(), (prefix + " " + value).c_str(), 0, 1, 0);
    }
    // Refreshes an editor that shows the pattern file.
    pattern_UpdateDirectiveLine(nullptr, nullptr, 0, 0, 1);
}

// Pointers obtained earlier, including the value addresses from the KORVA_ functions, are invalid
// after this. Clearing the whole struct lets the next append build a new pool and array.
void tolerance_FreeAll() {
    free(sToleranceTable.mRecords);
    KORVA_BlockFreePool(sToleranceTable.mPool);
    sToleranceTable = {};
}

// Returns the address inside the record, not a copy, so a later tolerance_SetValue or
// tolerance_Define shows through it.
double *KORVA_InstantiateTolerance(const char *inName) {
    T_Tolerance *record = tolerance_Instantiate(inName);
    return record != nullptr ? &record->mValue : nullptr;
}

double *KORVA_InstantiateToleranceDot(const char *inName, int16_t inN) {
    return followChain(inName, inN, &T_Tolerance::mDotName);
}

double *KORVA_InstantiateToleranceInteg(const char *inName, int16_t inN) {
    return followChain(inName, inN, &T_Tolerance::mIntegName);
}
