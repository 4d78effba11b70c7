// Text macros. A call is split into words (parentheses set apart, commas and semicolons as
// blanks) and the body lines are written out with every word that names a formal replaced by
// the matching argument. Expansion is recursive: a body may call other macros, and the chain
// of macros being expanded is kept so that a macro that ends up calling itself is refused.
#include "kernel/netlist/macro.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/report.h"
#include "kernel/core/text.h"
#include "kernel/netlist/library.h"
#include "kernel/netlist/linereader.h"
#include "korva/messages.h"

namespace {

constexpr int32_t kBodyBufferSize = 16384;
constexpr int32_t kPatternBufferSize = 8192;

struct T_Macro {
    const char *mName; // interned in the definition names
    std::vector<std::string> mFormals;
    std::vector<std::string> mLines; // upper-cased, comments removed
};

std::vector<T_Macro> sMacros;
std::vector<int32_t> sMacroExpanding; // slots of the macros being expanded, outermost first
// Nested calls multiply: a few lines of definitions can ask for more text than any disk holds.
// One call line may expand to this many lines, far more than any stimulus written by hand.
constexpr int64_t kMacroExpansionLines = 4 * 1024 * 1024;
int64_t sMacroLinesWritten = 0; // by the outermost call being expanded

using T_Words = std::vector<std::string>;

bool macroBeginsWith(const char *inLine, const char *inPrefix) {
    return strncasecmp(inLine, inPrefix, strlen(inPrefix)) == 0;
}

bool isMacroLine(const char *inLine, const char *inKeyword) {
    return macroBeginsWith(inLine, inKeyword) ||
           (inLine[0] == '.' && macroBeginsWith(inLine + 1, inKeyword));
}

// The words of a call or of a definition line.
bool splitCall(const char *inLine, T_Words &outWords) {
    return text_SplitWords(text_Spaced(inLine, "()", ",;"), true, 0, outWords);
}

// Reads a STRBIN value or bit count: C integer notation, '$' for hexadecimal.
bool readInteger(const std::string &inWord, int32_t &outValue) {
    std::string text = inWord[0] == '$' ? "0x" + inWord.substr(1) : inWord;
    if (text.empty())
        return false;
    char *end = nullptr;
    errno = 0;
    long long value = strtoll(text.c_str(), &end, 0);
    if (*end != '\0' || errno == ERANGE)
        return false;
    // A value wider than 32 bits keeps its lowest 32, so that $FFFFFFFF is all ones.
    outValue = static_cast<int32_t>(static_cast<uint32_t>(value));
    return true;
}

// Rebuilds a call word by word, each followed by one blank, each STRBIN ( value bits ) turned
// into its digits.
bool rebuildCall(const T_Words &inWords, const char *inLine, std::string &outCall) {
    outCall.clear();
    for (size_t i = 0; i < inWords.size();) {
        if (inWords[i] != "STRBIN") {
            outCall += inWords[i++];
            outCall += ' ';
            continue;
        }
        int32_t value = 0;
        int32_t bits = 0;
        int32_t text = 0;
        if (inWords.size() - i < 5)
            text = VIEWER_TEXT_STRBIN_CALL;
        else if (inWords[i + 1] != "(")
            text = VIEWER_TEXT_STRBIN_OPEN;
        else if (inWords[i + 4] != ")")
            text = VIEWER_TEXT_STRBIN_CLOSE;
        else if (!readInteger(inWords[i + 3], bits) ||
                 bits > kNetlistMaximumLineSize - static_cast<int64_t>(outCall.size()))
            // The digits go into one call line: no more of them than a line may hold.
            text = VIEWER_TEXT_STRBIN_BITS;
        else if (!readInteger(inWords[i + 2], value))
            text = VIEWER_TEXT_STRBIN_VALUE;
        if (text != 0) {
            viewer_ErrorDialog(inLine, text);
            return false;
        }
        std::string digits;
        macro_FormatBinary(value, bits, digits);
        outCall += digits;
        outCall += ' ';
        i += 5;
    }
    return true;
}

// The word, or the call's argument when it names a formal of the macro.
const std::string &substituted(const T_Macro &inMacro, const T_Words &inCall,
                               const std::string &inWord) {
    for (size_t i = 0; i < inMacro.mFormals.size(); i++)
        if (inMacro.mFormals[i] == inWord)
            return inCall[i + 3];
    return inWord;
}

std::string expansionChain(int32_t inSlot) {
    std::string chain;
    for (int32_t slot : sMacroExpanding) {
        chain += sMacros[slot].mName;
        chain += " -> ";
    }
    return chain + sMacros[inSlot].mName;
}

void reportOverlongExpansion(int32_t inSlot) {
    KORVA_Error("expansion of macro %s exceeds %lld lines\n", sMacros[inSlot].mName,
                static_cast<long long>(kMacroExpansionLines));
}

// The lines a call of the macro writes, as far as its nested calls name macros defined now
// (a name passed as an argument counts nothing); above the bound it stops counting. Each
// macro is counted once, so that doubling at every level costs no more than the definitions.
int64_t countExpansionLines(int32_t inSlot, std::vector<int64_t> &ioCounts) {
    if (ioCounts[inSlot] >= 0)
        return ioCounts[inSlot];
    ioCounts[inSlot] = 0; // a macro calling itself is refused when it is expanded
    const T_Macro &macro = sMacros[inSlot];
    int64_t total = 0;
    for (const std::string &line : macro.mLines) {
        T_Words words;
        int32_t nested = -1;
        if (isMacroLine(line.c_str(), "EXPAND_MACRO") && splitCall(line.c_str(), words) &&
            words.size() > 1 &&
            std::find(macro.mFormals.begin(), macro.mFormals.end(), words[1]) ==
                macro.mFormals.end())
            nested = macro_Find(words[1].c_str());
        total += nested >= 0 ? countExpansionLines(nested, ioCounts) : 1;
        if (total > kMacroExpansionLines)
            break;
    }
    ioCounts[inSlot] = total;
    return total;
}

bool expandBody(int32_t inSlot, const T_Words &inCall, FILE *ioOutput) {
    const T_Macro &macro = sMacros[inSlot];
    for (const std::string &line : macro.mLines) {
        T_Words words;
        if (isMacroLine(line.c_str(), "EXPAND_MACRO")) {
            if (!splitCall(line.c_str(), words))
                return false;
            for (std::string &word : words)
                word = substituted(macro, inCall, word);
            std::string nested;
            if (!rebuildCall(words, line.c_str(), nested) ||
                !macro_Expand(nested.c_str(), ioOutput))
                return false;
            continue;
        }
        if (++sMacroLinesWritten > kMacroExpansionLines) {
            reportOverlongExpansion(sMacroExpanding.front());
            return false;
        }
        if (!text_SplitWords(text_Spaced(line.c_str(), "=;,", ""), false, 0, words))
            return false;
        for (const std::string &word : words)
            fprintf(ioOutput, "%s ", substituted(macro, inCall, word).c_str());
        fputc('\n', ioOutput);
    }
    return true;
}

// Reads the body lines up to END_MACRO.
bool macroReadBody(FILE *ioFile, T_LineOrigin *ioOrigin, int16_t inDollar, const char *inDefinition,
                   std::vector<std::string> &outLines) {
    int32_t capacity = kBodyBufferSize;
    char *line = static_cast<char *>(malloc(static_cast<size_t>(capacity)));
    if (line == nullptr) {
        viewer_ErrorDialog(inDefinition, VIEWER_TEXT_OUT_OF_MEMORY);
        return false;
    }
    int16_t read;
    while ((read = netlist_ReadRawLine(ioFile, &line, &capacity, 0, inDollar, ioOrigin)) ==
               NETLIST_RAW_READ &&
           !isMacroLine(line, "END_MACRO"))
        outLines.emplace_back(line);
    free(line);
    if (read == NETLIST_RAW_END)
        viewer_ErrorDialog(inDefinition, VIEWER_TEXT_MISSING_END_MACRO);
    else if (read == NETLIST_RAW_NO_MEMORY)
        viewer_ErrorDialog(inDefinition, VIEWER_TEXT_OUT_OF_MEMORY);
    return read == NETLIST_RAW_READ;
}

bool isEndLine(const char *inLine) {
    return macroBeginsWith(inLine, ".END") &&
           (inLine[4] == '\0' || inLine[4] == ' ' || inLine[4] == '\t');
}

} // namespace

int16_t macro_Define(const char *inLine, FILE *ioFile, int16_t inDollar, char *outName,
                     T_LineOrigin *ioOrigin) {
    T_Words words;
    if (!splitCall(inLine, words))
        return 0;
    if (words.size() < 2) {
        KORVA_Error("DEFINE_MACRO without a macro name\n%s\n", inLine);
        return 0;
    }
    const std::string &name = words[1];
    if (macro_Find(name.c_str()) >= 0) {
        KORVA_Error("duplicate macro name '%s' already used by another macro\n%s", name.c_str(),
                    inLine);
        return 0;
    }
    if (static_cast<int32_t>(sMacros.size()) >= kMacroCapacity) {
        viewer_ErrorDialog(inLine, VIEWER_TEXT_TOO_MANY_MACROS);
        return 0;
    }
    T_Macro macro;
    macro.mName = KORVA_HashString(gCircuit.mDefinitionNames, nullptr, "%s", name.c_str());
    if (macro.mName == nullptr) {
        KORVA_Error("unable to load macro (hash table error)\n%s\n", inLine);
        return 0;
    }
    if (words.size() >= 4)
        macro.mFormals.assign(words.begin() + 3, words.end() - 1);
    if (outName != nullptr)
        snprintf(outName, kNetlistWordSize, "%s", macro.mName);
    if (!macroReadBody(ioFile, ioOrigin, inDollar, inLine, macro.mLines))
        return 0;
    // Expansions refer to macros by slot while they define others from the libraries.
    sMacros.reserve(kMacroCapacity);
    sMacros.push_back(std::move(macro));
    return 1;
}

int32_t macro_Find(const char *inName) {
    for (size_t i = 0; i < sMacros.size(); i++)
        if (strcasecmp(sMacros[i].mName, inName) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

int16_t macro_PrepareCall(const char *inLine, char **ioBuffer, int32_t *ioCapacity) {
    T_Words words;
    std::string call;
    if (!splitCall(inLine, words) || !rebuildCall(words, inLine, call))
        return 0;
    int32_t needed = static_cast<int32_t>(call.size()) + 1;
    if (*ioBuffer == nullptr || *ioCapacity < needed) {
        auto *buffer = static_cast<char *>(realloc(*ioBuffer, static_cast<size_t>(needed)));
        if (buffer == nullptr) {
            viewer_ErrorDialog(inLine, VIEWER_TEXT_OUT_OF_MEMORY);
            return 0;
        }
        *ioBuffer = buffer;
        *ioCapacity = needed;
    }
    memcpy(*ioBuffer, call.c_str(), static_cast<size_t>(needed));
    return 1;
}

int16_t macro_Expand(const char *inCall, FILE *ioOutput) {
    T_Words words;
    if (!splitCall(inCall, words))
        return 0;
    const char *name = words.size() > 1 ? words[1].c_str() : "";
    int32_t slot = macro_Find(name);
    if (slot < 0 && library_LoadMacro(name))
        slot = macro_Find(name);
    if (slot < 0) {
        viewer_ErrorDialog(name, VIEWER_TEXT_UNKNOWN_MACRO);
        viewer_ErrorDialog(inCall, VIEWER_TEXT_UNKNOWN_MACRO);
        return 0;
    }
    int32_t formals = static_cast<int32_t>(sMacros[slot].mFormals.size());
    int32_t count = static_cast<int32_t>(words.size());
    if (count != formals + 4 && !(formals == 0 && count == 2)) {
        char counts[64];
        snprintf(counts, sizeof counts, " (%d passed, %d defined)", count - 4, formals);
        viewer_ErrorDialog((std::string(inCall) + counts).c_str(), VIEWER_TEXT_MACRO_MISMATCH);
        return 0;
    }
    for (int32_t active : sMacroExpanding) {
        if (active == slot) {
            KORVA_Error("endless recursive expansion of macro %s (%s)\n%s\n", name,
                        expansionChain(slot).c_str(), inCall);
            return 0;
        }
    }
    if (sMacroExpanding.empty()) {
        // Refused before its first line when counting can tell; else when writing gets there.
        std::vector<int64_t> counts(sMacros.size(), -1);
        if (countExpansionLines(slot, counts) > kMacroExpansionLines) {
            reportOverlongExpansion(slot);
            return 0;
        }
        sMacroLinesWritten = 0;
    }
    sMacroExpanding.push_back(slot);
    bool expanded = expandBody(slot, words, ioOutput);
    sMacroExpanding.pop_back();
    return expanded;
}

void macro_FormatBinary(int32_t inValue, int32_t inBits, std::string &outDigits) {
    outDigits.clear();
    for (int32_t bit = inBits - 1; bit >= 0; bit--) {
        // Beyond its 32 bits the value is sign-extended.
        int32_t shift = bit < 31 ? bit : 31;
        outDigits += (inValue >> shift) & 1 ? '1' : '0';
    }
}

void macro_FreeAll() {
    sMacros.clear();
    sMacros.shrink_to_fit();
    sMacroExpanding.clear();
}

int16_t netlist_ExpandPatternMacros(const char *inPath, int16_t inDollar, const char *inSource) {
    int32_t lineCapacity = kPatternBufferSize;
    int32_t callCapacity = kPatternBufferSize;
    char *line = static_cast<char *>(malloc(static_cast<size_t>(lineCapacity)));
    char *call = static_cast<char *>(malloc(static_cast<size_t>(callCapacity)));
    char target[KORVA_PATH_SIZE];
    FILE *input = nullptr;
    FILE *output = nullptr;
    bool done = false;
    if (line == nullptr || call == nullptr)
        KORVA_Error("unable to expand macros (out of memory)\n");
    else if ((input = fopen(inPath, "rb")) == nullptr)
        KORVA_Error("unable to open pre-processed pattern file\n");
    else if (file_BuildOutputFileName(target, ".pae") != 0 ||
             (output = fopen(target, "wb")) == nullptr)
        KORVA_Error("unable to open expanded pattern file\n");
    else
        done = true;
    // The expanded text keeps the lines of the source where it marks others, as the
    // preprocessed one did: the passes over it name the lines of the pattern file.
    T_LineOrigin origin;
    netlist_BeginOrigin(&origin, inSource != nullptr ? inSource : inPath);
    T_OriginTrack written = {origin.mFile, 1};
    int16_t read = NETLIST_RAW_END;
    while (done && (read = netlist_ReadRawLine(input, &line, &lineCapacity, 1, inDollar,
                                               &origin)) == NETLIST_RAW_READ) {
        if (isMacroLine(line, "DEFINE_MACRO")) {
            done = macro_Define(line, input, inDollar, nullptr, &origin);
        } else if (isMacroLine(line, "EXPAND_MACRO")) {
            KORVA_str_to_upper(line);
            // The expansion's lines are counted from the call's line.
            done = netlist_WriteOrigin(output, origin.mFile, origin.mLine) &&
                   macro_PrepareCall(line, &call, &callCapacity) && macro_Expand(call, output);
            written.mLine = 0;
        } else if (isEndLine(line)) {
            KORVA_Warning(".END directive is not allowed in pattern file (skipping directive)\n");
        } else {
            netlist_WriteLineAt(output, written, origin, line);
        }
        if (!done)
            netlist_ReportOrigin();
    }
    if (read == NETLIST_RAW_NO_MEMORY) {
        KORVA_Error("unable to expand macros (out of memory)\n");
        done = false;
    }
    done = done && read == NETLIST_RAW_END;
    free(line);
    free(call);
    if (input != nullptr)
        fclose(input);
    if (output != nullptr) {
        done = !ferror(output) && done;
        done = fclose(output) == 0 && done;
    }
    if (!done)
        return 0;
    // The expanded text takes the place of the preprocessed file in one step.
    if (rename(target, inPath) != 0) {
        KORVA_Error("unable to replace the pre-processed pattern file '%s' (%s)\n", inPath,
                    strerror(errno));
        return 0;
    }
    return 1;
}
