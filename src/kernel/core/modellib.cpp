// Binding of device-model plug-ins: the level map turns a device letter and a level key into a
// library path; each path is loaded once and its operations are bound by name, and the record
// is shared by every model that names the same path.
#include "kernel/core/modellib.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/arrays.h"
#include "kernel/core/circuit.h"
#include "kernel/core/number.h"
#include "kernel/core/text.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/models.h"
#include "korva/params.h"
#include "korva/settings.h"
#include "korva/shell.h"
#include "platform/paths.h"

namespace {

// Size of the buffers that hold one value of the level map; each read passes the buffer's size
// along.
constexpr int kIniValueSize = 1024;
constexpr int32_t kTableGrowth = 16;
// Index data of a path whose record is gone. Being negative, it fails the range check in
// model_BindLibrary, so the next request for that path loads the library again.
constexpr int32_t kNoRecord = -1;

// Which letters must provide an operation.
enum T_OperationRule { OPTIONAL, EVERY_LETTER, NOT_SOURCES, NOT_CURRENT_SOURCE, SOURCES_ONLY };

// One plug-in operation: the name its symbol ends in, the byte offset of its pointer in
// T_DeviceModelOperations, and the rule that tells for which letters its absence is an error.
struct T_OperationBinding {
    const char *mName;
    size_t mOffset;
    T_OperationRule mRule;
};

// One name yields both the symbol text and the field, so the field must be the operation's name
// with an m in front: LoadModel gives "LoadModel" and the offset of mLoadModel.
#define MODEL_OPERATION(name, rule)                                                                \
    { #name, offsetof(T_DeviceModelOperations, m##name), rule }
// The order matters: GetVersion and GetRevision come first, so bindOperations rejects a plug-in of
// another interface before it looks up the rest.
constexpr T_OperationBinding kOperations[] = {
    MODEL_OPERATION(GetVersion, EVERY_LETTER),
    MODEL_OPERATION(GetRevision, EVERY_LETTER),
    MODEL_OPERATION(GetVersionString, OPTIONAL),
    MODEL_OPERATION(LoadModel, EVERY_LETTER),
    MODEL_OPERATION(FreeModel, EVERY_LETTER),
    MODEL_OPERATION(InitModel, OPTIONAL),
    MODEL_OPERATION(DumpModel, OPTIONAL),
    MODEL_OPERATION(GetInternalVariableIndex, NOT_SOURCES),
    MODEL_OPERATION(AllocInstance, EVERY_LETTER),
    MODEL_OPERATION(CreateInstance, EVERY_LETTER),
    MODEL_OPERATION(FreeInstance, EVERY_LETTER),
    MODEL_OPERATION(InitInstance, OPTIONAL),
    MODEL_OPERATION(SMLink, NOT_CURRENT_SOURCE),
    MODEL_OPERATION(Bim, EVERY_LETTER),
    MODEL_OPERATION(AssignTemporalParameters, OPTIONAL),
    MODEL_OPERATION(ShiftTemporalParameters, OPTIONAL),
    MODEL_OPERATION(Current, OPTIONAL),
    MODEL_OPERATION(CurrentAC, OPTIONAL),
    MODEL_OPERATION(LoadForAC, OPTIONAL),
    MODEL_OPERATION(ComputeNoise, OPTIONAL),
    MODEL_OPERATION(GetInternalVariableValue, NOT_SOURCES),
    MODEL_OPERATION(OutputOpInfo, OPTIONAL),
    MODEL_OPERATION(GetBreakTime, SOURCES_ONLY),
    MODEL_OPERATION(SourceDataGet, SOURCES_ONLY),
    MODEL_OPERATION(SourceDataSet, SOURCES_ONLY),
};
#undef MODEL_OPERATION

// The one-letter kinds of independent and controlled sources.
bool isSourceLetter(const char *inLetter) {
    // The test for an empty letter comes first because strchr also finds the terminating null,
    // which would make an empty text a source. A longer text such as "EE" is not a source either.
    return inLetter[0] != '\0' && inLetter[1] == '\0' && strchr("EFGHIV", inLetter[0]) != nullptr;
}

// Tells whether a missing operation fails the binding. OPTIONAL and SOURCES_ONLY both end in the
// default case, so a source whose plug-in lacks GetBreakTime still loads, with a null pointer
// there.
bool isMandatory(T_OperationRule inRule, const char *inLetter) {
    switch (inRule) {
    case EVERY_LETTER:
        return true;
    case NOT_SOURCES:
        return !isSourceLetter(inLetter);
    case NOT_CURRENT_SOURCE:
        return strcmp(inLetter, "I") != 0;
    default:
        return false;
    }
}

// Gives the suffix of the dialect's own section in the level map, or null for the other flavors,
// which then use the plain section alone.
const char *dialectName(int32_t inFlavor) {
    switch (inFlavor) {
    case FLAVOR_ELDO:
        return "eldo";
    case FLAVOR_HSPICE:
        return "hspice";
    case FLAVOR_PSPICE:
        return "pspice";
    default:
        return nullptr;
    }
}

// A path of the level map as the loader takes it: variables expanded (the text as written
// when that fails), and a relative path taken from the installation directory.
std::string resolveLibraryPath(const char *inPath) {
    const char *expanded = KORVA_TclExpandPath(inPath);
    std::string path = expanded != nullptr ? expanded : inPath;
    // An empty path is returned as it is; the test also keeps path[0] from being judged as a
    // separator when there is no first character.
    if (!path.empty() && !platform_IsSeparator(path[0]))
        path = platform_JoinPath(KORVA_GetInstallDir(), path);
    return path;
}

void *operationSlot(T_DeviceModelOperations &ioOps, const T_OperationBinding &inBinding) {
    // The offset counts bytes, hence the step through a char pointer before the address is
    // returned untyped.
    return reinterpret_cast<char *>(&ioOps) + inBinding.mOffset;
}

// Level and version values whose value field holds a number: constants and formulas.
bool isNumericKind(uint32_t inKind) {
    return inKind == PARAM_REAL || inKind == PARAM_FORMULA || inKind == PARAM_STATIC_FORMULA;
}

// A number as a level key writes it: "%g" in the C locale.
std::string numberKey(double inValue) {
    // Trailing zeros vanish and six significant digits remain: 8.0 becomes "8", 3.30 becomes "3.3"
    // and 1.2345678 becomes "1.23457". Level keys in the map must be written in this short form to
    // match.
    char text[64];
    number_Format(text, sizeof text, "%g", inValue);
    return text;
}

T_LibraryTable &libraries() {
    return gCircuit.mModels.mLibraries;
}

// A record of its own path; the path index keeps the path upper-cased, the loader needs it as
// written.
T_DeviceModelLibrary *appendRecord(T_LibraryTable &ioTable, const char *inPath) {
    if (ioTable.mCount >= ioTable.mCapacity &&
        !array_Grow(ioTable.mRecords, ioTable.mCapacity, kTableGrowth))
        return nullptr;
    // Zeroed memory matters here: an operation that bindOperations skips, or never reaches, stays
    // null.
    auto *record = static_cast<T_DeviceModelLibrary *>(calloc(1, sizeof(T_DeviceModelLibrary)));
    char *path = strdup(inPath);
    // Either allocation may have failed; free accepts null, so one branch cleans up both cases.
    if (record == nullptr || path == nullptr) {
        free(record);
        free(path);
        return nullptr;
    }
    record->mPath = path;
    // The position is the record's index in the table and the data stored under its path. It stays
    // valid for the record's lifetime because model_ReleaseLibrary leaves a null slot instead of
    // moving later records down.
    record->mPosition = ioTable.mCount;
    ioTable.mRecords[ioTable.mCount++] = record;
    return record;
}

void freeRecord(T_DeviceModelLibrary *ioRecord) {
    // The record owns its path, a strdup copy held through a const pointer. The letter is only
    // borrowed and is not freed, and the module must already have been closed by the caller.
    free(const_cast<char *>(ioRecord->mPath));
    free(ioRecord);
}

// Binds the operations in table order; the version and revision are checked as soon as they
// are bound. False after the errors.
bool bindOperations(T_DeviceModelLibrary *ioRecord, const char *inModelName, const char *inLevel) {
    const char *letter = ioRecord->mLetter;
    const char *path = ioRecord->mPath;
    bool missing = false;
    for (const T_OperationBinding &binding : kOperations) {
        // For other letters the source operations are not even looked up, and their slots stay
        // null.
        if (binding.mRule == SOURCES_ONLY && !isSourceLetter(letter))
            continue;
        // Symbols carry the device letter as a prefix, so LoadModel of letter M is looked up as
        // "M_LoadModel".
        void *address = KORVA_GetProcAddress(ioRecord->mModule, "%s_%s", letter, binding.mName);
        // The dump operation may also be exported under the plural name; it is tried only when the
        // singular one is absent.
        if (address == nullptr && binding.mOffset == offsetof(T_DeviceModelOperations, mDumpModel))
            address = KORVA_GetProcAddress(ioRecord->mModule, "%s_DumpModels", letter);
        // Copies the bits of the address into the slot, since the slots have different function
        // pointer types and one loop fills them all.
        memcpy(operationSlot(ioRecord->mOps, binding), &address, sizeof address);
        if (address == nullptr) {
            if (isMandatory(binding.mRule, letter)) {
                KORVA_Error("unable to load %s %s model (mandatory function '%s_%s' not found in "
                            "dll '%s')\n",
                            inModelName, letter, letter, binding.mName, path);
                // The loop goes on after a missing function, so each one gets its own error before
                // the summary below fails the binding.
                missing = true;
            }
            continue;
        }
        if (binding.mOffset == offsetof(T_DeviceModelOperations, mGetVersion)) {
            double version = ioRecord->mOps.mGetVersion();
            // The version must be exactly equal, not merely close or newer. A mismatch ends the
            // binding at once, with the remaining operations unbound, so the caller has to drop
            // the record.
            if (version != KORVA_PLUGIN_VERSION) {
                KORVA_Error("unable to load %s %s model level %s release %g != %g (consistency "
                            "check failed for dll '%s')\n",
                            inModelName, letter, inLevel, version, KORVA_PLUGIN_VERSION, path);
                return false;
            }
        } else if (binding.mOffset == offsetof(T_DeviceModelOperations, mGetRevision)) {
            int16_t revision = ioRecord->mOps.mGetRevision();
            if (revision != KORVA_PLUGIN_REVISION) {
                KORVA_Error("unable to load %s %s model level %s revision %d != %d (consistency "
                            "check failed for dll '%s')\n",
                            inModelName, letter, inLevel, revision, KORVA_PLUGIN_REVISION, path);
                return false;
            }
        }
    }
    if (missing) {
        KORVA_Error("unable to load %s %s model level %s (mandatory functions missing in dll "
                    "'%s')\n",
                    inModelName, letter, inLevel, path);
        return false;
    }
    return true;
}

} // namespace

int16_t model_GetLibraryIniValue(const char *inLetter, const char *inLevel, char *outBuffer,
                                 int32_t inSize) {
    if (outBuffer == nullptr || inSize <= 0)
        return 0;
    // Three reads form a chain in which each result is the default of the next: the plain section
    // of levels.ini, then the dialect's section, then the preference file. For letter M under
    // HSPICE these are M_models, M_models_hspice and again M_models, so a preference entry
    // overrides both others.
    std::string levels = platform_JoinPath(KORVA_GetEtcDir(), "levels.ini");
    std::string plainSection = std::string(inLetter) + "_models";
    const char *dialect = dialectName(gCircuit.mOptions.mFlavor);
    // Without a dialect the second read repeats the plain section and gives the same value.
    std::string dialectSection = dialect != nullptr ? plainSection + "_" + dialect : plainSection;

    char plain[kIniValueSize];
    char dialectValue[kIniValueSize];
    KORVA_GetPrivateProfileString(plainSection.c_str(), inLevel, "", plain, sizeof plain,
                                  levels.c_str());
    KORVA_GetPrivateProfileString(dialectSection.c_str(), inLevel, plain, dialectValue,
                                  sizeof dialectValue, levels.c_str());
    KORVA_GetPrivateProfileString(plainSection.c_str(), inLevel, dialectValue, outBuffer, inSize,
                                  KORVA_GetPreferenceFile());
    // A key mapped to an empty text counts as not mapped.
    return outBuffer[0] != '\0' ? 1 : 0;
}

int16_t KORVA_GetModelLibraryPath(const char *inLetter, const char *inLevel, char *outBuffer,
                                  int32_t inLength) {
    // The raw value goes into a buffer of its own, so outBuffer is left untouched when no mapping
    // exists and receives only the resolved path.
    char value[kIniValueSize];
    if (inLetter == nullptr || inLevel == nullptr || outBuffer == nullptr || inLength <= 0 ||
        !model_GetLibraryIniValue(inLetter, inLevel, value, sizeof value))
        return 0;
    text_Format(outBuffer, inLength, "%s", resolveLibraryPath(value).c_str());
    return 1;
}

// Picks the level key by building candidates from LEVEL and the version, most specific first, and
// returning the first one the level map knows. With LEVEL=8.0 and VERSION=3.30 it tries
// "8.0-3.30", "8-3.30", "8.0-3.3", "8-3.3", "8.0" and "8". Without LEVEL the key is "default",
// even if a version is given.
const char *model_GetLevelKey(const char *inLetter, const char *inScope,
                              T_ParamValueArray *ioParams) {
    // The names are interned, so the loop below compares pointers instead of texts. VER and
    // VERSION mean the same, and when a name is repeated the last one in the list wins.
    const char *levelName = KORVA_HashModelParamName("LEVEL");
    const char *versionName = KORVA_HashModelParamName("VERSION");
    const char *verName = KORVA_HashModelParamName("VER");
    T_ParamValue *level = nullptr;
    const T_ParamValue *version = nullptr;
    for (int32_t i = 0; ioParams != nullptr && i < ioParams->mCount; i++) {
        T_ParamValue *value = ioParams->mItems[i];
        if (value->mName == nullptr)
            continue;
        if (value->mName == levelName)
            level = value;
        else if (value->mName == versionName || value->mName == verName)
            version = value;
    }
    if (level == nullptr)
        return "default";

    const char *levelText = level->mText;
    // The kind has to be read before it is overwritten with PARAM_CONSUMED below, or the numeric
    // keys would never be tried.
    bool levelNumeric = isNumericKind(level->mKind);
    // The level may be written as the name of a parameter; when one is found, its value supplies
    // further keys.
    T_Param *param = param_GetEntryByName(&gCircuit.mParams, inScope, levelText, 1);
    level->mKind = PARAM_CONSUMED;

    // The keys tried, in order.
    std::vector<std::string> keys;
    std::string levelKey = levelText;
    if (version != nullptr) {
        std::string versionKey = version->mText;
        bool versionNumeric = isNumericKind(version->mKind);
        keys.push_back(levelKey + "-" + versionKey);
        if (levelNumeric)
            keys.push_back(numberKey(level->mValue) + "-" + versionKey);
        if (versionNumeric)
            keys.push_back(levelKey + "-" + numberKey(version->mValue));
        if (levelNumeric && versionNumeric)
            keys.push_back(numberKey(level->mValue) + "-" + numberKey(version->mValue));
        if (param != nullptr) {
            keys.push_back(numberKey(param->mValue) + "-" + versionKey);
            if (versionNumeric)
                keys.push_back(numberKey(param->mValue) + "-" + numberKey(version->mValue));
        }
    }
    // Keys without the version come last, so a map that lists only the level still serves a card
    // that names a version.
    keys.push_back(levelKey);
    if (levelNumeric)
        keys.push_back(numberKey(level->mValue));
    if (param != nullptr)
        keys.push_back(numberKey(param->mValue));

    char path[kIniValueSize];
    for (const std::string &key : keys) {
        if (!model_GetLibraryIniValue(inLetter, key.c_str(), path, sizeof path))
            continue;
        // The text as written can be returned directly. Other keys live in the local vector and
        // die on return, so they are interned among the netlist's words first.
        if (key == levelText)
            return levelText;
        const char *interned = KORVA_HashString(gCircuit.mNetlistWords, nullptr, "%s", key.c_str());
        return interned != nullptr ? interned : levelText;
    }
    // No key is mapped. The level as written is returned all the same, and model_BindLibrary,
    // given it, reports the missing mapping under the name the user wrote.
    return levelText;
}

// Returns a record with one use counted for the caller, who gives it back through
// model_ReleaseLibrary, or null after an error message. A path already loaded only gains a use;
// otherwise the record is appended, indexed, loaded and bound, in that order.
T_DeviceModelLibrary *model_BindLibrary(const char *inLetter, const char *inModelName,
                                        const char *inLevel) {
    char value[kIniValueSize];
    if (!model_GetLibraryIniValue(inLetter, inLevel, value, sizeof value)) {
        KORVA_Error("unable to load %s %s model level %s (no level to model mapping defined)\n",
                    inModelName, inLetter, inLevel);
        return nullptr;
    }
    std::string path = resolveLibraryPath(value);

    T_LibraryTable &table = libraries();
    // Enters the path in the index first, so that the data calls below have an entry to read and
    // set.
    if (KORVA_HashString(table.mPathIndex, nullptr, "%s", path.c_str()) == nullptr) {
        KORVA_Error("unable to load %s %s model level %s (hash table error)\n", inModelName,
                    inLetter, inLevel);
        return nullptr;
    }
    int32_t position = KORVA_HashGetData(table.mPathIndex, "%s", path.c_str());
    // A released path carries kNoRecord and fails this test; the null check covers slots emptied
    // by a release.
    if (position >= 0 && position < table.mCount && table.mRecords[position] != nullptr) {
        table.mRecords[position]->mUseCount++;
        return table.mRecords[position];
    }

    T_DeviceModelLibrary *record = appendRecord(table, path.c_str());
    if (record == nullptr) {
        KORVA_Error("unable to load %s %s model level %s (out of memory)\n", inModelName, inLetter,
                    inLevel);
        return nullptr;
    }
    record->mLetter = inLetter;
    // The count is set before the steps that can fail, so the single release on each failure path
    // brings it to zero and removes the record.
    record->mUseCount = 1;
    if (!KORVA_HashSetData(table.mPathIndex, record->mPosition, "%s", record->mPath)) {
        KORVA_Error("unable to load %s %s model level %s (hash table index error)\n", inModelName,
                    inLetter, inLevel);
        model_ReleaseLibrary(&table, record);
        return nullptr;
    }

    // Cleared so that the number in the message stems from this load and not from an earlier call;
    // it is saved before KORVA_Error can change it.
    errno = 0;
    record->mModule = KORVA_LoadLibrary(record->mPath);
    if (record->mModule == nullptr) {
        int32_t code = errno;
        KORVA_Error("unable to load %s %s model level %s (error %d loading dll '%s')\n",
                    inModelName, inLetter, inLevel, code, record->mPath);
        model_ReleaseLibrary(&table, record);
        return nullptr;
    }
    if (!bindOperations(record, inModelName, inLevel)) {
        model_ReleaseLibrary(&table, record);
        return nullptr;
    }
    return record;
}

void model_ReleaseLibrary(T_LibraryTable *ioTable, T_DeviceModelLibrary *ioLibrary) {
    // Each call gives back one use; only the last one goes on to close the module and remove the
    // record.
    if (ioTable == nullptr || ioLibrary == nullptr || --ioLibrary->mUseCount > 0)
        return;
    KORVA_FreeLibrary(ioLibrary->mModule);
    int32_t position = ioLibrary->mPosition;
    if (position >= 0 && position < ioTable->mCount && ioTable->mRecords[position] == ioLibrary) {
        ioTable->mRecords[position] = nullptr;
        // The count shrinks only when the last slot is emptied, and by one. With three records,
        // releasing the second leaves a hole and a count of 3; releasing the third then gives 2,
        // with the hole still inside.
        if (position == ioTable->mCount - 1)
            ioTable->mCount--;
    }
    // This must precede freeRecord, which frees the path used here as the key. The path itself
    // stays in the index, marked as having no record.
    KORVA_HashSetData(ioTable->mPathIndex, kNoRecord, "%s", ioLibrary->mPath);
    freeRecord(ioLibrary);
}

// Closes the libraries whatever their use counts, so models must have been freed and their uses
// released before; a later release would touch a freed record.
void model_FreeLibraryTable(T_LibraryTable *ioTable) {
    for (int32_t i = 0; i < ioTable->mCount; i++) {
        T_DeviceModelLibrary *record = ioTable->mRecords[i];
        // Slots emptied by model_ReleaseLibrary are null.
        if (record == nullptr)
            continue;
        KORVA_FreeLibrary(record->mModule);
        freeRecord(record);
    }
    free(ioTable->mRecords);
    KORVA_HashTableFree(ioTable->mPathIndex);
    *ioTable = {};
}
