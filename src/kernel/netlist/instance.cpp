#include "kernel/netlist/instance.h"
#include "kernel/netlist/linereader.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/paramvalue.h"
#include "kernel/netlist/directives.h"
#include "kernel/netlist/library.h"
#include "kernel/netlist/map.h"
#include "kernel/netlist/parse.h"
#include "kernel/netlist/reader_services.h"
#include "kernel/netlist/subckt.h"
#include "korva/messages.h"
#include "korva/numbers.h"
#include "korva/params.h"
#include "korva/preferences.h"

namespace {

constexpr int32_t kInstanceMessageSize = 1024;

// The definitions whose instances are being expanded, outermost first: a definition met again
// would overwrite the context of its own unfinished instance.
std::vector<T_SubcktDefinition *> sExpanding;

// Where the parts of an X line lie among its words.
struct T_InstanceShape {
    int32_t mModel;      // index of the model word
    int32_t mPinCount;   // pins are words 1 to mPinCount
    int32_t mFirstValue; // first parameter word; mEnd when none
    int32_t mEnd;        // index past the last parameter word
    bool mNamed;         // name = value triples, else values by position
};

T_InstanceShape lineShape(const T_NetlistWord *inWords, int32_t inCount) {
    T_InstanceShape shape = {inCount - 1, inCount - 2, inCount, inCount, true};
    for (int32_t i = 1; i < inCount; i++) {
        const char *word = inWords[i];
        if (strcmp(word, "\\") == 0) {
            shape = {inCount - 1, i - 1, i + 1, inCount - 1, false};
            break;
        }
        if (strcmp(word, "PARAMS:") == 0 || strcmp(word, "PARAM:") == 0) {
            shape = {i - 1, i - 2, i + 1, inCount, true};
            break;
        }
        if (strcmp(word, "=") == 0) {
            shape = {i - 2, i - 3, i - 1, inCount, true};
            break;
        }
    }
    return shape;
}

// One expansion: the line, its key and the definition that gives the instance its context.
struct T_Expansion {
    T_SubcktDefinition *mParent; // null at the top level
    const char *mParentPath;
    const char *mLine;
    T_NetlistWord *mWords;
    int32_t mCount;
    const char *mKey;
    const char *mModel;
    T_InstanceShape mShape;
    T_SubcktDefinition *mEntry;
};

bool registerKey(T_Expansion &ioX) {
    const char *word = ioX.mWords[0];
    char separator = gCircuit.mOptions.mHierChar;
    ioX.mKey = ioX.mParentPath != nullptr
                   ? KORVA_HashString(gCircuit.mInstancePaths, nullptr, "%s%c%s", ioX.mParentPath,
                                      separator, word)
                   : KORVA_HashString(gCircuit.mInstancePaths, nullptr, "%s", word);
    if (ioX.mKey == nullptr) {
        if (ioX.mParentPath != nullptr)
            KORVA_Error("unable to create SUBCKT instance name '%s%c%s' (hash table error)\n",
                        ioX.mParentPath, separator, word);
        else
            KORVA_Error("unable to create SUBCKT instance name '%s' (hash table error)\n", word);
        return false;
    }
    if (KORVA_HashGetData(gCircuit.mInstancePaths, "%s", ioX.mKey) != -1) {
        KORVA_Error("%s: duplicate SUBCKT instance name already used by an other device\n",
                    ioX.mKey);
        netlist_ReportOrigin();
        return false;
    }
    return true;
}

enum T_Resolution { RESOLVED, TAKEN_BY_UNIT, UNRESOLVED };

// What a compiled unit's instance takes from the line.
T_HdlUnitLine unitLine(const T_Expansion &inX) {
    return {inX.mKey,
            inX.mModel,
            inX.mLine,
            inX.mWords,
            inX.mCount,
            inX.mShape.mPinCount,
            inX.mShape.mFirstValue,
            inX.mShape.mNamed};
}

// The definition the line calls: a mapped one, one already read, one of the library files, or
// a compiled unit that takes the line itself.
T_Resolution resolveDefinition(T_Expansion &ioX) {
    const char *word = ioX.mWords[0];
    int32_t mapping = map_Find(ioX.mKey, ioX.mModel);
    if (mapping != -1) {
        const char *mapped = map_GetModelFile(mapping);
        ioX.mEntry = subckt_FindMappedDefinition(mapped);
        if (ioX.mEntry == nullptr) {
            KORVA_Error("instance %s should use mapped model %s (instead of %s) but the definition "
                        "of this model was not found.\n%s\n",
                        word, mapped, ioX.mModel, ioX.mLine);
            netlist_ReportOrigin();
            return UNRESOLVED;
        }
        snprintf(ioX.mWords[ioX.mShape.mModel], kNetlistWordSize, "%s", ioX.mEntry->mName);
        ioX.mModel = ioX.mWords[ioX.mShape.mModel];
        map_MarkUsed(mapping);
        return RESOLVED;
    }
    ioX.mEntry = subckt_FindDefinition(ioX.mModel);
    if (ioX.mEntry == nullptr)
        ioX.mEntry = library_LoadSubckt(ioX.mModel);
    if (ioX.mEntry != nullptr)
        return RESOLVED;
    if (netlist_ReaderServices().mCreateUnitFromCatalog(unitLine(ioX)))
        return TAKEN_BY_UNIT;
    KORVA_Error("%s: unresolved sub-circuit '%s' (no sub-circuit definition found)\n%s\n", ioX.mKey,
                ioX.mModel, ioX.mLine);
    netlist_ReportOrigin();
    return UNRESOLVED;
}

// Refuses an instance of a definition whose own instance is still being expanded.
bool refuseRecursion(const T_Expansion &inX) {
    bool recursive = false;
    std::string chain;
    for (const T_SubcktDefinition *entry : sExpanding) {
        recursive = recursive || entry == inX.mEntry;
        if (recursive)
            chain += std::string(entry->mName) + " -> ";
    }
    if (!recursive)
        return false;
    chain += inX.mEntry->mName;
    KORVA_Error("%s: sub-circuit '%s' instantiates itself (%s)\n%s\n", inX.mKey, inX.mModel,
                chain.c_str(), inX.mLine);
    netlist_ReportOrigin();
    return true;
}

bool isDeclared(const T_SubcktDefinition *inEntry, const char *inName) {
    return subckt_FindParam(inEntry, inName) >= 0;
}

// Gives the instance scope a parameter unless it has one of that name already: a parameter
// given twice keeps its first value.
bool createParameter(const T_Expansion &inX, const char *inName, double inValue,
                     const char *inText) {
    if (param_GetIndex(&gCircuit.mParams, inX.mKey, inName, 0) >= 0)
        return true;
    if (param_Create(&gCircuit.mParams, inX.mKey, inName, inValue, inText, 0) == nullptr) {
        KORVA_Error("%s: unable to create parameter '%s' (out of memory)\n", inX.mKey, inName);
        return false;
    }
    return true;
}

// As createParameter; M multiplies the instance's multiplicity, which it then holds.
bool setParameter(T_Expansion &ioX, const char *inName, double inValue, const char *inText) {
    if (strcasecmp(inName, "M") == 0) {
        inValue *= ioX.mEntry->mMultiplicity;
        ioX.mEntry->mMultiplicity = inValue;
    }
    return createParameter(ioX, inName, inValue, inText);
}

// A value given on the line, evaluated in the parent's scope; a failure is a warning in the
// named form and an error in the positional one, and fails either way.
bool giveParameter(T_Expansion &ioX, const char *inName, const char *inText, bool inNamed) {
    double value = 0.0;
    char message[kInstanceMessageSize] = "";
    if (!KORVA_ExtractValue(ioX.mParentPath, inText, &value, message, kInstanceMessageSize)) {
#define EVALUATION_FAILURE "%s: unable to evaluate parameter '%s' value '%s' (%s)\n%s\n"
        if (inNamed)
            KORVA_TypedWarning(WARNING_MISC, EVALUATION_FAILURE, ioX.mKey, inName, inText, message,
                               ioX.mLine);
        else
            KORVA_Error(EVALUATION_FAILURE, ioX.mKey, inName, inText, message, ioX.mLine);
#undef EVALUATION_FAILURE
        netlist_ReportOrigin();
        return false;
    }
    return setParameter(ioX, inName, value, inText);
}

// Step 9: name = value triples; names the definition does not declare are dropped unless the
// preference accepts them (M is always accepted).
bool readNamedParameters(T_Expansion &ioX) {
    for (int32_t i = ioX.mShape.mFirstValue; i + 2 < ioX.mCount; i += 3) {
        const char *name = ioX.mWords[i];
        if (strcasecmp(name, "M") != 0 && !isDeclared(ioX.mEntry, name) &&
            !KORVA_GetSpiceImplicitSubcircuitParam(0, 0)) {
            KORVA_TypedWarning(WARNING_MISC,
                               "%s: ignored undeclared parameter '%s' for sub-circuit '%s'\n%s\n",
                               ioX.mKey, name, ioX.mModel, ioX.mLine);
            continue;
        }
        if (!giveParameter(ioX, name, ioX.mWords[i + 2], true))
            return false;
    }
    return true;
}

// Step 10: values in the order of the declared parameters.
bool readPositionalParameters(T_Expansion &ioX) {
    const T_SubcktDefinition *entry = ioX.mEntry;
    int32_t given = ioX.mShape.mEnd - ioX.mShape.mFirstValue;
    if (entry->mDefaultsGiven && given > entry->mParamCount) {
        KORVA_Error("%s: mismatch with definition of sub-circuit '%s' (too many parameters)\n%s\n",
                    ioX.mKey, ioX.mModel, ioX.mLine);
        netlist_ReportOrigin();
        return false;
    }
    if (!entry->mDefaultsGiven && given != entry->mParamCount) {
        KORVA_Error("%s: mismatch with sub-circuit '%s' definition (expected %d parameters)\n%s\n",
                    ioX.mKey, ioX.mModel, entry->mParamCount, ioX.mLine);
        netlist_ReportOrigin();
        return false;
    }
    for (int32_t i = 0; i < given; i++)
        if (!giveParameter(ioX, entry->mParamNames[i], ioX.mWords[ioX.mShape.mFirstValue + i],
                           false))
            return false;
    return true;
}

// Step 11: the declared parameters the line left out take their defaults, evaluated in the
// instance's own scope; without defaults every one must have been given.
bool completeParameters(T_Expansion &ioX) {
    const T_SubcktDefinition *entry = ioX.mEntry;
    for (int32_t i = 0; i < entry->mParamCount; i++) {
        const char *name = entry->mParamNames[i];
        if (param_GetIndex(&gCircuit.mParams, ioX.mKey, name, 0) >= 0)
            continue;
        if (!entry->mDefaultsGiven) {
            KORVA_Error("%s: mismatch with sub-circuit '%s' definition (expected value for "
                        "parameter '%s')\n%s\n",
                        ioX.mKey, ioX.mModel, name, ioX.mLine);
            netlist_ReportOrigin();
            return false;
        }
        const char *text = entry->mParamDefaults[i];
        double value = 0.0;
        char message[kInstanceMessageSize] = "";
        if (!KORVA_ExtractValue(ioX.mKey, text, &value, message, kInstanceMessageSize)) {
            KORVA_Error("%s: unable to evaluate parameter '%s' default value '%s' (%s)\n%s\n",
                        ioX.mKey, name, text, message, ioX.mLine);
            netlist_ReportOrigin();
            return false;
        }
        if (!setParameter(ioX, name, value, text))
            return false;
    }
    if (ioX.mEntry->mMultiplicity == 1.0 ||
        param_GetIndex(&gCircuit.mParams, ioX.mKey, "M", 0) >= 0)
        return true;
    char text[64];
    snprintf(text, sizeof text, "%g", ioX.mEntry->mMultiplicity);
    return createParameter(ioX, "M", ioX.mEntry->mMultiplicity, text);
}

// Step 17's pin words: the nets they stand for seen from this instance, so that a nested
// instance receives its parent's nets. A Z line's output options after the net's first slash
// stay as written.
bool mapPinWords(T_SubcktDefinition *ioEntry, T_NetlistWord *ioWords, int32_t inFirst,
                 int32_t inLast, bool inZLine) {
    for (int32_t i = inFirst; i <= inLast; i++) {
        if (strcmp(ioWords[i], ")") == 0 || strcmp(ioWords[i], "OUT(") == 0)
            continue;
        if (strcmp(ioWords[i], "PAR(") == 0 || strcmp(ioWords[i], "STRPAR(") == 0)
            break;
        char *slash = inZLine ? strchr(ioWords[i], '/') : nullptr;
        std::string options = slash != nullptr ? slash : "";
        if (slash != nullptr)
            *slash = '\0';
        const char *net = hier_BuildNetName(ioEntry, ioWords[i]);
        if (net == nullptr)
            return false;
        snprintf(ioWords[i], kNetlistWordSize, "%s%s", net, options.c_str());
    }
    return true;
}

// The statement reported while a stored body line is read for an instance: the line where it
// stands, when it was counted. The caller's statement comes back with instance_EndBodyLines.
struct T_CallerStatement {
    char mFile[KORVA_PATH_SIZE];
    int32_t mLine;
};

T_CallerStatement instance_BeginBodyLines() {
    T_CallerStatement caller = {"", 0};
    if (const T_LineOrigin *origin = netlist_LastStatement()) {
        static_assert(sizeof caller.mFile == sizeof origin->mFile);
        memcpy(caller.mFile, origin->mFile, sizeof caller.mFile);
        caller.mLine = origin->mLine;
    }
    return caller;
}

void instance_ReportBodyLine(const T_SubcktDefinition *inEntry, const int32_t *inNumbers,
                             int32_t inIndex) {
    if (inNumbers != nullptr && inNumbers[inIndex] > 0)
        netlist_SetLastStatement(inEntry->mBodyFile, inNumbers[inIndex]);
}

void instance_EndBodyLines(const T_CallerStatement &inCaller) {
    netlist_SetLastStatement(inCaller.mFile, inCaller.mLine);
}

// Step 17: the body lines that are neither devices, models nor parameters, in order.
bool readBodyLines(T_Expansion &ioX) {
    T_SubcktDefinition *entry = ioX.mEntry;
    T_NetlistWord *words = nullptr;
    int32_t capacity = 0;
    bool done = true;
    T_CallerStatement caller = instance_BeginBodyLines();
    for (int32_t i = 0; done && i < entry->mOtherLineCount; i++) {
        instance_ReportBodyLine(entry, entry->mOtherLineNumbers, i);
        const char *line = entry->mOtherLines[i];
        if (netlist_ReaderServices().mIsBehavioralSubckt(line))
            continue;
        if (netlist_ReaderServices().mIsBehavioralSection(line))
            break;
        if (line[0] == '.') {
            KORVA_TypedWarning(WARNING_MISC, "ignored directive in sub-circuit %s\n%s\n", ioX.mKey,
                               line);
            continue;
        }
        char letter = static_cast<char>(toupper(static_cast<unsigned char>(line[0])));
        if (letter != 'X' && letter != 'Z') {
            done = netlist_ReadDeviceLine(entry, line, nullptr, 0);
            continue;
        }
        std::string text = line;
        if (letter == 'X')
            KORVA_str_replace_with_space_outside_remove_space_inside(text.data(), "", "{}");
        int32_t count = 0;
        done = netlist_SplitLine(text.c_str(), 0, &words, &capacity, &count);
        if (!done)
            break;
        if (letter == 'X')
            done = mapPinWords(entry, words, 1, lineShape(words, count).mPinCount, false);
        else
            done = mapPinWords(entry, words, 2, count - 2, true);
        done = done && netlist_ReadDeviceLine(entry, text.c_str(), words, count);
    }
    instance_EndBodyLines(caller);
    free(words);
    return done;
}

// Steps 6 to 18, once the definition is known and no instance of it is unfinished.
bool expand(T_Expansion &ioX) {
    T_SubcktDefinition *entry = ioX.mEntry;
    if (!KORVA_HashSetData(gCircuit.mInstancePaths, entry->mPosition, "%s", ioX.mKey)) {
        KORVA_Error("unable to create SUBCKT instance name '%s' (hash table error)\n", ioX.mKey);
        return false;
    }
    entry->mInstancePath = ioX.mKey;
    entry->mMultiplicity = ioX.mParent != nullptr ? ioX.mParent->mMultiplicity : 1.0;
    if (ioX.mShape.mPinCount != entry->mPinCount) {
        KORVA_Error("instance '%s' does not match with '.SUBCKT %s' definition (not the same "
                    "number of connections)\n%s\n",
                    ioX.mWords[0], ioX.mModel, ioX.mLine);
        netlist_ReportOrigin();
        return false;
    }
    if (entry->mHasVerilog &&
        !netlist_ReaderServices().mCreateUnitFromCircuitVerilog(unitLine(ioX)))
        return false;
    if (entry->mIsVordModule && !netlist_ReaderServices().mCreateBehavioralInstance(
                                    ioX.mParentPath, entry, 0, ioX.mLine, ioX.mWords, ioX.mCount))
        return false;
    bool given = ioX.mShape.mNamed ? readNamedParameters(ioX) : readPositionalParameters(ioX);
    if (!given || !completeParameters(ioX))
        return false;
    for (int32_t i = 0; i < entry->mPinCount; i++) {
        entry->mActualNets[i] = netlist_HashString(0, "%s", ioX.mWords[1 + i]);
        if (entry->mActualNets[i] == nullptr) {
            KORVA_Error("unable to create SUBCKT instance name '%s' (hash table error)\n",
                        ioX.mKey);
            return false;
        }
    }
    if (entry->mBodyParams.mCount > 0) {
        T_ParamValueArray *values = KORVA_ParamValueArrayClone(&entry->mBodyParams);
        bool applied = values != nullptr && directive_Param(ioX.mKey, values);
        paramarray_Free(values);
        if (!applied)
            return false;
    }
    T_CallerStatement caller = instance_BeginBodyLines();
    bool parsed = true;
    for (int32_t i = 0; parsed && i < entry->mModelLineCount; i++) {
        instance_ReportBodyLine(entry, entry->mModelLineNumbers, i);
        // A counted line is known by its own file and line, another by the definition's file.
        bool counted = entry->mModelLineNumbers != nullptr && entry->mModelLineNumbers[i] > 0;
        parsed = netlist_ParseEntry(counted ? nullptr : entry->mSourcePath, nullptr, entry,
                                    entry->mModelLines[i]) != 0;
    }
    instance_EndBodyLines(caller);
    if (!parsed)
        return false;
    return subckt_CreateDevices(entry) && readBodyLines(ioX) && subckt_ElaborateDevices(entry);
}

} // namespace

int16_t netlist_ReadDeviceLine(T_SubcktDefinition *ioContext, const char *inLine,
                               T_NetlistWord *ioWords, int32_t inCount) {
    char letter = static_cast<char>(toupper(static_cast<unsigned char>(inLine[0])));
    switch (letter) {
    case '.': {
        size_t length = strcspn(inLine, " \t");
        bool parsed = (length == 6 && strncasecmp(inLine, ".MODEL", 6) == 0) ||
                      (length == 8 && strncasecmp(inLine, ".CONNECT", 8) == 0);
        return parsed ? netlist_ParseEntry(nullptr, nullptr, ioContext, inLine) : 1;
    }
    case '`':
        return 1;
    case 'C':
    case 'E':
    case 'G':
    case 'I':
    case 'L':
    case 'R':
    case 'V':
        if (netlist_ReaderServices().mIsBehavioralSubckt(inLine))
            return 1;
        return netlist_ParseEntry(nullptr, nullptr, ioContext, inLine);
    case 'A':
    case 'D':
    case 'F':
    case 'H':
    case 'J':
    case 'K':
    case 'M':
    case 'N':
    case 'Q':
    case 'S':
    case 'T':
    case 'U':
    case 'W':
    case 'Y':
        return netlist_ParseEntry(nullptr, nullptr, ioContext, inLine);
    case 'X':
        return netlist_ReadInstanceLine(ioContext, inLine, ioWords, inCount);
    case 'Z':
        return netlist_ReaderServices().mInstantiateModuleLine(ioContext, inLine, ioWords, inCount);
    default:
        if (KORVA_TypedWarning(WARNING_MISC, "unrecognized device ignored\n%s\n", inLine))
            netlist_ReportOrigin();
        return 1;
    }
}

void netlist_AbandonExpansions() {
    sExpanding.clear();
}

int16_t netlist_ReadInstanceLine(T_SubcktDefinition *ioContext, const char *inLine,
                                 T_NetlistWord *ioWords, int32_t inCount) {
    T_Expansion x = {};
    x.mParent = ioContext;
    x.mParentPath = ioContext != nullptr ? ioContext->mInstancePath : nullptr;
    x.mLine = inLine;
    x.mWords = ioWords;
    x.mCount = inCount;
    if (inCount < 1 || !registerKey(x))
        return 0;
    x.mShape = lineShape(ioWords, inCount);
    // "X1", "X1 =" or "X1 PARAMS:" leave no word for the model name.
    if (inCount < 2 || x.mShape.mModel < 1) {
        KORVA_Error("unable to parse X instance (missing model name)\n");
        netlist_ReportOrigin();
        KORVA_Message("%s\n", inLine);
        return 0;
    }
    x.mModel = ioWords[x.mShape.mModel];
    T_Resolution resolution = resolveDefinition(x);
    if (resolution != RESOLVED)
        return resolution == TAKEN_BY_UNIT;
    // A behavioural module reads its own assignments and names their fault itself.
    if (!x.mEntry->mIsVordModule && x.mShape.mNamed && (inCount - x.mShape.mFirstValue) % 3 != 0) {
        KORVA_Error("%s: bad format in parameter assignment of model '%s'\n%s\n", x.mKey, x.mModel,
                    inLine);
        netlist_ReportOrigin();
        return 0;
    }
    if (refuseRecursion(x))
        return 0;
    sExpanding.push_back(x.mEntry);
    bool expanded = expand(x);
    sExpanding.pop_back();
    if (expanded)
        gCircuit.mSubcktInstanceCount++;
    return expanded;
}
