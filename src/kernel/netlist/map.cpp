// .MAP mappings and .ILV strength intervals. A mapping is read in the first directive pass,
// its library file at once; the sub-circuit instance expansion then asks the table for every
// instance, latest mapping first, and the load report lists the mappings no instance used.
#include "kernel/netlist/map.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/arrays.h"
#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/report.h"
#include "kernel/core/text.h"
#include "kernel/netlist/linereader.h"
#include "kernel/netlist/subckt.h"
#include "korva/messages.h"
#include "korva/z3av.h"

namespace {

constexpr int32_t kMapGrowth = 10;
constexpr size_t kPatternSize = 256;
constexpr size_t kModelFileSize = 1024;
constexpr size_t kTypeSize = 256;
constexpr int32_t kMapLineBufferSize = 1024;

struct T_Mapping {
    char mPattern[kPatternSize]; // '*' and '?' are wildcards
    char mModelFile[kModelFileSize];
    char mType[kTypeSize];
    // Cleared by map_Add, also when it rewrites an existing entry, and set by map_MarkUsed;
    // map_PrintMappings warns about entries where it is still 0.
    int16_t mUsed;
};

T_RecordArray<T_Mapping, kMapGrowth> sMappings = {nullptr, 0, 0};

// '*' matches the rest of the name, '?' one character; other characters ignore case.
bool patternMatches(const char *inPattern, const char *inName) {
    if (strcasecmp(inPattern, inName) == 0)
        return true;
    const char *p = inPattern;
    const char *n = inName;
    for (; *p != '\0'; p++, n++) {
        // Tested before the end of the name, so '*' also matches nothing: "X1*" accepts "X1",
        // while "X1?" needs one more character and refuses it.
        if (*p == '*')
            return true;
        if (*n == '\0')
            return false;
        if (*p != '?' &&
            toupper(static_cast<unsigned char>(*p)) != toupper(static_cast<unsigned char>(*n)))
            return false;
    }
    // The pattern is used up here, so the name must be too: "X1" does not match "X12".
    return *n == '\0';
}

// Accepts a word only when all of it is a decimal number that fits 32 bits; otherwise outStrength
// keeps its value. errno is cleared first because strtol sets it on overflow but never resets it,
// and the explicit range test matters where long has 64 bits.
bool readStrength(const std::string &inWord, int32_t &outStrength) {
    char *end = nullptr;
    errno = 0;
    long value = strtol(inWord.c_str(), &end, 10);
    if (inWord.empty() || *end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return false;
    outStrength = static_cast<int32_t>(value);
    return true;
}

} // namespace

int16_t directive_Map(const char *inLine) {
    // The model file keeps its case: file names are looked up as written.
    std::vector<std::string> words;
    if (!text_SplitWords(text_Spaced(inLine, "=", ""), true, 1, words))
        return 0;
    std::string pattern;
    std::string model;
    std::string type;
    // Word 0 is the directive, then come groups of key, '=' and value. ".MAP INSTANCE=X1*
    // MODEL=a.lib TYPE=sub" gives 10 words, with keys at 1, 4 and 7. Keys may come in any order,
    // and a repeated key takes its last value. The type is upper-cased because map_Find compares
    // types with case.
    for (size_t i = 1; i + 3 <= words.size(); i += 3) {
        const std::string &key = words[i];
        if (strcasecmp(key.c_str(), "INSTANCE") == 0)
            pattern = text_Upper(words[i + 2]);
        else if (strcasecmp(key.c_str(), "MODEL") == 0)
            model = words[i + 2];
        else if (strcasecmp(key.c_str(), "TYPE") == 0)
            type = text_Upper(words[i + 2]);
    }
    if (pattern.empty() || model.empty() || type.empty()) {
        KORVA_Error("Invalid .MAP directive. Expected syntax is:\n.MAP INSTANCE=<instance> "
                    "MODEL=<model_filename> TYPE=<type>\n");
        return 0;
    }
    // Opened only to see that the file can be read; map_LoadLibrary opens it again by itself. An
    // unreadable file costs a warning and the mapping is not added, but the result is still 1, so
    // that this directive does not count as failed.
    FILE *file = file_OpenText(model.c_str());
    if (file == nullptr) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "Invalid .MAP directive: unable to open model file: %s\n",
                           model.c_str());
        return 1;
    }
    fclose(file);
    return map_Add(pattern.c_str(), model.c_str(), type.c_str());
}

// Returns 0 only when the table cannot grow. An entry of the same type whose pattern already
// matches the new one is rewritten in place and keeps its position; otherwise a new entry goes to
// the end, where map_Find looks first.
int16_t map_Add(const char *inPattern, const char *inModelFile, const char *inType) {
    int32_t index = map_Find(inPattern, inType);
    T_Mapping *mapping = index >= 0 ? &sMappings.mItems[index] : sMappings.append();
    if (mapping == nullptr) {
        viewer_ErrorDialog(nullptr, VIEWER_TEXT_OUT_OF_MEMORY);
        return 0;
    }
    snprintf(mapping->mPattern, sizeof mapping->mPattern, "%s", inPattern);
    snprintf(mapping->mModelFile, sizeof mapping->mModelFile, "%s", inModelFile);
    snprintf(mapping->mType, sizeof mapping->mType, "%s", inType);
    mapping->mUsed = 0;
    // The library is read only when no definition is known for this model file, so several
    // mappings can share one. A failed load is a warning: the mapping stays in the table and the
    // result is 1.
    if (subckt_FindMappedDefinition(mapping->mModelFile) == nullptr &&
        !map_LoadLibrary(mapping->mModelFile))
        KORVA_TypedWarning(WARNING_MISC,
                           "unable to register subcircuit '%s' as a mapped subcircuit\n",
                           mapping->mModelFile);
    return 1;
}

// Searches from the end so that the latest entry wins: with "X1" at 0 and "X*" at 1, both of one
// type, the instance X1 gets 1. The type must match exactly, including case, while the pattern
// ignores case. An empty table or a null argument gives -1.
int32_t map_Find(const char *inInstance, const char *inType) {
    if (inInstance == nullptr || inType == nullptr)
        return -1;
    for (int32_t i = sMappings.mCount - 1; i >= 0; i--)
        if (strcmp(sMappings.mItems[i].mType, inType) == 0 &&
            patternMatches(sMappings.mItems[i].mPattern, inInstance))
            return i;
    return -1;
}

// Indexes outside the table are ignored, so the -1 of map_Find can be passed on without a test.
void map_MarkUsed(int32_t inIndex) {
    if (inIndex >= 0 && inIndex < sMappings.mCount)
        sMappings.mItems[inIndex].mUsed = 1;
}

// The result points into the table entry itself, so a later map_Add may change the text behind it;
// copy it if it has to last.
const char *map_GetModelFile(int32_t inIndex) {
    return inIndex >= 0 && inIndex < sMappings.mCount ? sMappings.mItems[inIndex].mModelFile
                                                      : nullptr;
}

// The definition stays null on every failing path, and it alone decides the result, so the line
// buffer and the file are released in one place at the end.
int16_t map_LoadLibrary(const char *inPath) {
    FILE *file = file_OpenText(inPath);
    if (file == nullptr) {
        viewer_ErrorDialog(inPath, VIEWER_TEXT_FILE_OPEN);
        return 0;
    }
    int32_t capacity = kMapLineBufferSize;
    char *line = static_cast<char *>(malloc(static_cast<size_t>(capacity)));
    int16_t dollar = gCircuit.mOptions.mDollarIdentifiers;
    T_SubcktDefinition *definition = nullptr;
    // Starting from this value lets a failed malloc share the out-of-memory branch with a reader
    // that could not enlarge the buffer. The reader gets the addresses of buffer and capacity, so
    // line must be used and freed as it stands after the call.
    int16_t read = NETLIST_LINE_NO_MEMORY;
    if (line != nullptr)
        read = netlist_ReadLine(file, &line, &capacity, 0, dollar, -1, -1);
    if (read == NETLIST_LINE_NO_MEMORY) {
        viewer_ErrorDialog(inPath, VIEWER_TEXT_OUT_OF_MEMORY);
    } else if (read == NETLIST_LINE_READ) {
        // The blank is part of the comparison and case counts, so a longer keyword that merely
        // starts with .SUBCKT is refused. The line already read is handed to
        // subckt_ReadDefinitions, which continues from the file's current position.
        if (strncmp(line, ".SUBCKT ", 8) != 0) {
            KORVA_Error(".SUBCKT keyword expected as first word in the file: %s\n", inPath);
        } else if (!ferror(file)) {
            KORVA_Message("Processing (mapped) library file: %s\n", inPath);
            definition =
                subckt_ReadDefinitions(line, file, nullptr, inPath, nullptr, 0, ".map", dollar);
            if (definition != nullptr)
                definition->mMapped = 1;
            else
                KORVA_Error("unable to process (mapped) library file: %s\n", inPath);
        }
    }
    free(line);
    fclose(file);
    return definition != nullptr ? 1 : 0;
}

// Useful only once the instances have been expanded, since before that no entry has been marked
// and each one would draw the warning.
void map_PrintMappings() {
    if (sMappings.mCount == 0)
        return;
    KORVA_Message("Instance/model mappings:\n");
    for (int32_t i = 0; i < sMappings.mCount; i++) {
        const T_Mapping &mapping = sMappings.mItems[i];
        KORVA_Message("    %s instance(s) use(s) model: %s\n", mapping.mPattern,
                      mapping.mModelFile);
        if (!mapping.mUsed)
            KORVA_TypedWarning(WARNING_MISC,
                               "This mapping does not actually occur. No instance/model/type "
                               "matching was found.\nCheck the .MAP directives.\n");
    }
    KORVA_Message("\n");
}

// Drops the mappings by count alone; the array keeps its storage for the next ones, in contrast to
// map_FreeAll.
void map_Reset() {
    sMappings.mCount = 0;
}

void map_FreeAll() {
    sMappings.clear();
}

int16_t directive_Ilv(const char *inLine) {
    std::vector<std::string> words;
    if (!text_SplitWords(text_Spaced(inLine, ",=", ""), true, 1, words))
        return 0;
    if (words.size() < 6) {
        KORVA_Error("bad .ILV directive...\n%s\n", inLine);
        return 0;
    }
    // Each group is five words: node, '=', minimum, ',' and maximum. ".ILV N1=2,5" gives 6 words,
    // the least accepted, with its one group at 1. Wrong punctuation ends the directive with 0,
    // but entries made from earlier groups remain; an unknown node or a bad strength only skips
    // its own group.
    for (size_t i = 1; i + 5 <= words.size(); i += 5) {
        if (words[i + 1] != "=" || words[i + 3] != ",") {
            KORVA_Error("bad .ILV directive...\n%s\n", inLine);
            return 0;
        }
        int32_t node = KORVA_GetLogicNodeIndex("%s", words[i].c_str());
        int32_t minimum = 0;
        int32_t maximum = 0;
        if (node < 0) {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "directive references unknown node. Ignored.\n%s\n", inLine);
        } else if (!readStrength(words[i + 2], minimum)) {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "directive specifies invalid minimum strength. Ignored.\n%s\n",
                               inLine);
        } else if (!readStrength(words[i + 4], maximum)) {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "directive specifies invalid maximum strength. Ignored.\n%s\n",
                               inLine);
        } else {
            // Asked for only after node and both strengths have proved valid, so that a skipped
            // group leaves no half-filled entry in the table.
            T_StrengthCheck *entry = ilv_NewEntry();
            if (entry == nullptr) {
                KORVA_Error("bad .ILV directive...\n%s\n", inLine);
                return 0;
            }
            *entry = {node, kStrengthInterval, minimum, maximum};
        }
    }
    return 1;
}

namespace {

// directive_Ilv, above, reaches this table only through ilv_NewEntry.
T_RecordArray<T_StrengthCheck, 16> sStrengthChecks = {nullptr, 0, 0};

} // namespace

// The caller has to fill in the entry, as directive_Ilv does with all four fields. Null comes back
// after the out-of-memory dialog has been shown, so callers need only give up.
T_StrengthCheck *ilv_NewEntry() {
    T_StrengthCheck *entry = sStrengthChecks.append();
    if (entry == nullptr)
        viewer_ErrorDialog(nullptr, VIEWER_TEXT_OUT_OF_MEMORY);
    return entry;
}

int32_t ilv_GetCount() {
    return sStrengthChecks.mCount;
}

// Null outside 0 to count - 1. The entry is the table's own, so changes made through the pointer
// stay, and it must not be used after ilv_FreeAll.
T_StrengthCheck *ilv_GetEntry(int32_t inIndex) {
    return inIndex >= 0 && inIndex < sStrengthChecks.mCount ? &sStrengthChecks.mItems[inIndex]
                                                            : nullptr;
}

void ilv_FreeAll() {
    sStrengthChecks.clear();
}
