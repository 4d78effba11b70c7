#include "kernel/core/pending.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/core/circuit.h"
#include "kernel/core/paramvalue.h"

// STANDIN: no parameter table until the circuit record has one.
T_ParamTable *gPendingParams = nullptr;

// STANDIN: no parameters are known until the parameter table exists.
int32_t param_GetIndex(T_ParamTable *, const char *, const char *, int16_t) {
    return -1;
}

// STANDIN: no parameters are known until the parameter table exists.
int16_t param_GetValue(T_ParamTable *, int32_t, double *outValue) {
    *outValue = 0.0;
    return 0;
}

// STANDIN: only ground is global until the node table exists.
int16_t globalnet_Contains(T_NameTable *, const char *inName) {
    return inName[0] == '0' && inName[1] == '\0';
}

// STANDIN: no formula engine yet: every formula is refused.
Formula *formula_Parse(int32_t, const char *, const char *inText, const void *, char *outMessage,
                       int32_t inSize) {
    if (outMessage != nullptr)
        snprintf(outMessage, inSize, "formula '%s' cannot be parsed yet", inText);
    return nullptr;
}

// STANDIN: no formula engine yet.
int16_t formula_Evaluate(Formula *, int32_t, double, double *outValue, char *, int32_t) {
    *outValue = 0.0;
    return 0;
}

// STANDIN: no formula engine yet.
void formula_Delete(Formula *ioFormula) {
    delete ioFormula;
}

// STANDIN: reads plain numbers only, until numbers with scale suffixes land.
int16_t paramvalue_ParseText(const char *, T_ParamValue *outValue, const char *inText,
                             char *outMessage, int32_t inSize) {
    char *end = nullptr;
    double value = strtod(inText, &end);
    if (end == inText || *end != '\0') {
        snprintf(outMessage, inSize, "unable to read '%s' yet", inText);
        return 0;
    }
    outValue->mKind = PARAM_REAL;
    outValue->mName = nullptr;
    outValue->mText = KORVA_HashString(gCircuit.mNetlistWords, nullptr, "%s", inText);
    outValue->mValue = value;
    return 1;
}

// STANDIN: the separator the preferences give by default.
char pending_HierarchySeparator() {
    return '.';
}

// STANDIN: no multi-runs yet.
bool pending_MultiRunActive() {
    return false;
}

// STANDIN: splits at white space, upper-casing unless asked not to.
int16_t netlist_SplitLine(const char *inLine, int16_t inKeepCase, T_NetlistWord **ioWords,
                          int32_t *ioCapacity, int32_t *outCount) {
    *outCount = 0;
    const char *p = inLine;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
            p++;
        if (*p == '\0')
            return 1;
        if (*outCount == *ioCapacity) {
            int32_t capacity = *ioCapacity + 64;
            auto *words = static_cast<T_NetlistWord *>(
                realloc(*ioWords, static_cast<size_t>(capacity) * sizeof(T_NetlistWord)));
            if (words == nullptr)
                return 0;
            *ioWords = words;
            *ioCapacity = capacity;
        }
        int length = 0;
        char *word = (*ioWords)[*outCount];
        while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') {
            if (length == kNetlistWordSize - 1)
                return 0;
            word[length++] = inKeepCase ? *p : static_cast<char>(toupper(*p));
            p++;
        }
        word[length] = '\0';
        (*outCount)++;
    }
}

// STANDIN: the text utilities of the numbers work.
void KORVA_str_add_space_around(char *outDestination, const char *inSource,
                                const char *inSeparators) {
    bool quoted = false;
    for (const char *p = inSource; *p != '\0'; p++) {
        if (*p == '\'')
            quoted = !quoted;
        if (!quoted && strchr(inSeparators, *p) != nullptr) {
            *outDestination++ = ' ';
            *outDestination++ = *p;
            *outDestination++ = ' ';
        } else {
            *outDestination++ = *p;
        }
    }
    *outDestination = '\0';
}

// STANDIN: the text utilities of the numbers work.
void KORVA_str_replace_with_space(char *ioText, const char *inCharacters) {
    for (char *p = ioText; *p != '\0'; p++)
        if (strchr(inCharacters, *p) != nullptr)
            *p = ' ';
}

// STANDIN: the text utilities of the numbers work.
void KORVA_str_replace_with_space_outside_remove_space_inside(char *ioText,
                                                              const char *inSeparators,
                                                              const char *inQuotes) {
    bool quoted = false;
    char *out = ioText;
    for (const char *p = ioText; *p != '\0'; p++) {
        if (inQuotes != nullptr && strchr(inQuotes, *p) != nullptr)
            quoted = !quoted;
        if (quoted && *p == ' ')
            continue;
        *out++ = !quoted && inSeparators != nullptr && strchr(inSeparators, *p) ? ' ' : *p;
    }
    *out = '\0';
}

// STANDIN: output directory of the netlist in the circuit record.
int16_t file_BuildOutputDirName(char *outPath) {
    if (gCircuit.mNetlistPath[0] == '\0')
        return 1;
    snprintf(outPath, KORVA_PATH_SIZE, "%s", gCircuit.mNetlistPath);
    char *dot = strrchr(outPath, '.');
    if (dot != nullptr && strchr(dot, '/') == nullptr)
        *dot = '\0';
    strncat(outPath, "-korva", KORVA_PATH_SIZE - strlen(outPath) - 1);
    return 0;
}
