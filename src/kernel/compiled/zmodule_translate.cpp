// The analog C module translator and build: a sectioned source (preamble, DECLARATIONS:,
// STRUCTURAL:, BEHAVIOR:) becomes a C file exporting the ".amd" entries plus a structural
// sub-circuit file, and the C file is built into "<base>.amd" linking anafn.
#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "kernel/compiled/toolchain.h"
#include "kernel/compiled/zmodule.h"
#include "kernel/core/circuit.h"
#include "kernel/core/report.h"
#include "kernel/core/text.h"
#include "kernel/netlist/linereader.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/shell.h"
#include "platform/paths.h"

namespace {

// Must equal the 256 in the list type of zmodule_AddConnectionName, which fills the same port
// list.
constexpr int32_t kZNameSize = 256;
constexpr int32_t kZListGrowth = 100;

// The running state of one translation.
struct T_ZTranslation {
    // This counter, like those of the other kinds, is also the next free slot of its array, so
    // several lines of one kind continue the numbering.
    int32_t mInputs = 0;
    int32_t mOutputs = 0; // outputs only
    // Numbers the internals behind the outputs, with which they share xout. OUTPUTS: lines must
    // therefore come before INTERNALS: lines for the slots to stay distinct.
    int32_t mOutputsAndInternals = 0;
    int32_t mInternals = 0;
    int32_t mParams = 0;
    int32_t mStrParams = 0;
    int32_t mDoubles = 0;
    int32_t mIntegers = 0;
    int32_t mBooleans = 0;
    // One letter per output in slot order, J for a current and V for a voltage.
    std::string mPrototype;
    std::string mInternalNames;
    // Allocated and grown by zmodule_AddConnectionName, freed at the end of ztrTranslate. It holds
    // inputs and outputs but not internals, since its names become the sub-circuit's pins.
    char (*mPorts)[kZNameSize] = nullptr;
    int32_t mPortCount = 0;
    // Set by the first line inside the block, even a blank one; a block without lines leaves it
    // false.
    bool mStructural = false;
    int32_t mLine = 0; // the source line read last
};

// The C file being written, with the number of lines written so far: text that comes from a
// source line is preceded by a #line marker naming the source and that line, so that the
// compiler's messages point there, and the generated text after it by one naming the C file
// again.
struct T_ZOutput {
    // Opened and closed by zmodule_TranslateSource, not by the writers.
    FILE *mFile;
    std::string mName;
    std::string mSource;
    int32_t mLines = 0;  // written so far
    int32_t mMapped = 0; // the source line the next line stands for, 0 for the C file's own
    int32_t mPinned = 0; // the source line every line written now stands for, 0 for none
};

// All text for the C file must pass through here: the #line numbers rest on mLines, which counts
// line ends and not calls.
void ztrWrite(T_ZOutput &ioOut, const std::string &inText) {
    fputs(inText.c_str(), ioOut.mFile);
    for (char c : inText) {
        if (c != '\n')
            continue;
        ioOut.mLines++;
        // The compiler counts on from a marker by itself; this keeps mMapped in step with it.
        if (ioOut.mMapped != 0)
            ioOut.mMapped++;
    }
}

// The next lines stand for the source's lines from inLine on.
void ztrFromSource(T_ZOutput &ioOut, int32_t inLine) {
    // Already in step, so a run of consecutive source lines needs only one marker.
    if (ioOut.mMapped == inLine)
        return;
    ztrWrite(ioOut,
             "#line " + std::to_string(inLine) + " \"" + text_CLiteral(ioOut.mSource) + "\"\n");
    // Set after the write, because the marker's own line end could advance it, while the marker
    // gives the number of the line that follows.
    ioOut.mMapped = inLine;
}

// The next lines are the C file's own again.
void ztrFromOutput(T_ZOutput &ioOut) {
    if (ioOut.mMapped == 0)
        return;
    ioOut.mMapped = 0;
    // The marker's own line is the one after those written; the next line follows it.
    ztrWrite(ioOut, "#line " + std::to_string(ioOut.mLines + 2) + " \"" +
                        text_CLiteral(ioOut.mName) + "\"\n");
}

void ztrPrint(T_ZOutput &ioOut, const char *inFormat, ...) KORVA_PRINTF(2, 3);
void ztrPrint(T_ZOutput &ioOut, const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    // The first pass only measures, so that text of any length fits. It uses up the argument list,
    // which is why the list is started again for the second pass.
    int32_t size = vsnprintf(nullptr, 0, inFormat, args);
    va_end(args);
    if (size < 0)
        return;
    std::string text(static_cast<size_t>(size) + 1, '\0');
    va_start(args, inFormat);
    vsnprintf(text.data(), text.size(), inFormat, args);
    va_end(args);
    // Drops the terminator that vsnprintf put into the extra byte; the string keeps its own.
    text.pop_back();
    if (ioOut.mPinned != 0)
        ztrFromSource(ioOut, ioOut.mPinned);
    ztrWrite(ioOut, text);
}

// A physical line as it stands, without its line end, counted in ioNumber; false at the end of
// the file.
bool ztrReadLine(FILE *ioFile, std::string &outLine, int32_t &ioNumber) {
    outLine.clear();
    int c = 0;
    while ((c = fgetc(ioFile)) != EOF && c != '\n')
        outLine += static_cast<char>(c);
    // Lines ended by carriage return and newline read the same as plain ones.
    if (!outLine.empty() && outLine.back() == '\r')
        outLine.pop_back();
    // A last line without a line end still counts, and so does an empty line ended by a newline;
    // false needs the end of the file with nothing before it.
    bool read = c != EOF || !outLine.empty();
    ioNumber += read ? 1 : 0;
    return read;
}

std::string ztrTrimmed(const std::string &inLine) {
    size_t first = inLine.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    size_t last = inLine.find_last_not_of(" \t");
    return inLine.substr(first, last - first + 1);
}

// The keyword must be alone on its line apart from spaces and tabs, in either spelling and any
// letter case.
bool ztrIsBehavior(const std::string &inLine) {
    std::string line = ztrTrimmed(inLine);
    return strcasecmp(line.c_str(), "BEHAVIOR:") == 0 ||
           strcasecmp(line.c_str(), "BEHAVIORAL:") == 0;
}

// A bus element NAME[k] is written NAMEk.
std::string ztrCName(const std::string &inName) {
    // Brackets cannot stand in a macro name, so D[3] becomes D3.
    std::string name;
    for (char c : inName)
        if (c != '[' && c != ']')
            name += c;
    return name;
}

// The "_Bus" define of a bus's element [0], with its node reference.
void ztrWriteBus(T_ZOutput &ioC, const std::string &inName, int32_t inReference) {
    // Only element 0 defines it: D[0] with reference 2 gives D_Bus 2. Elements declared in
    // sequence after it have the adjoining references, so a module can count on from this one.
    size_t bracket = inName.find("[0]");
    if (bracket != std::string::npos)
        ztrPrint(ioC, "#define %s_Bus %d\n", inName.substr(0, bracket).c_str(), inReference);
}

// The third input IN becomes xin[2] with IN_Node 3, the first output OUT becomes xout[0] with
// OUT_Node -1. The sign tells inputs from outputs and internals, and numbering from 1 keeps 0 out
// of both.
void ztrWritePort(T_ZOutput &ioC, const std::string &inName, const char *inArray, int32_t inSlot,
                  int32_t inReference) {
    ztrWriteBus(ioC, inName, inReference);
    std::string name = ztrCName(inName);
    ztrPrint(ioC, "#define %s %s[%d]\n", name.c_str(), inArray, inSlot);
    ztrPrint(ioC, "#define %s_Node %d\n", name.c_str(), inReference);
}

std::string ztrStripCurrent(const std::string &inName, bool *outCurrent) {
    // Something must stand before the suffix, so a bare "/I" remains a name.
    bool current = inName.size() > 2 && inName.compare(inName.size() - 2, 2, "/I") == 0;
    if (outCurrent != nullptr)
        *outCurrent = current;
    return current ? inName.substr(0, inName.size() - 2) : inName;
}

// The STRUCTURAL: block up to the behaviour line (or the end), which it leaves in ioLine.
bool ztrStructural(FILE *ioSource, FILE *ioStructural, T_ZTranslation &ioT,
                   const std::string &inBase, std::string &ioLine, bool *outEnded) {
    fprintf(ioStructural, ".SUBCKT S%s\n", inBase.c_str());
    // The header is written at once, so only ports declared before the STRUCTURAL: line become
    // pins.
    for (int32_t i = 0; i < ioT.mPortCount; i++)
        fprintf(ioStructural, "+ %s\n", ioT.mPorts[i]);
    fputc('\n', ioStructural);
    *outEnded = true;
    // If the file ends first, outEnded stays true and the caller knows that ioLine holds no line
    // still to be handled.
    while (ztrReadLine(ioSource, ioLine, ioT.mLine)) {
        if (ztrIsBehavior(ioLine)) {
            *outEnded = false;
            break;
        }
        fprintf(ioStructural, "%s\n", ioLine.c_str());
        ioT.mStructural = true;
    }
    fprintf(ioStructural, ".ENDS S%s\n", inBase.c_str());
    return true;
}

// One declaration line of a kind of names, or C text copied as it stands; false when the line
// cannot be split.
bool ztrDeclaration(T_ZOutput &ioC, const std::string &inLine, T_ZTranslation &ioT) {
    std::vector<std::string> words;
    if (!text_SplitWords(inLine, false, 0, words))
        return false;
    // A blank line has no first word, matches no keyword and is copied at the end.
    std::string first = words.empty() ? "" : words[0];
    bool inputs = first == "INPUTS:";
    if (inputs && !text_SplitWords(inLine, true, 0, words))
        return false;
    struct T_Kind {
        const char *mKeyword;
        const char *mArray;
        int32_t T_ZTranslation::*mCounter;
    };
    // Two spellings of a keyword share one counter, so "PARAMS: a b" followed by "PARAMETERS: c"
    // gives slots 0, 1 and 2. Keywords match in exact case only.
    const T_Kind kinds[] = {
        {"PARAMS:", "inInstance->param", &T_ZTranslation::mParams},
        {"PARAMETERS:", "inInstance->param", &T_ZTranslation::mParams},
        {"STRINGPARAMS:", "inInstance->strparam", &T_ZTranslation::mStrParams},
        {"STRINGPARAMETERS:", "inInstance->strparam", &T_ZTranslation::mStrParams},
        {"GLOBAL_DOUBLE:", "inInstance->g_dbl", &T_ZTranslation::mDoubles},
        {"GLOBAL_INTEGER:", "inInstance->g_int", &T_ZTranslation::mIntegers},
        {"GLOBAL_BOOLEAN:", "inInstance->g_boo", &T_ZTranslation::mBooleans}};
    if (inputs || first == "OUTPUTS:" || first == "INTERNALS:") {
        ztrPrint(ioC, "/* %s */\n", inLine.c_str());
        for (size_t w = 1; w < words.size(); w++) {
            bool current = false;
            std::string name = ztrStripCurrent(words[w], &current);
            if (inputs) {
                int32_t i = ioT.mInputs++;
                // A repeated name is accepted without a second pin, though it still takes its own
                // slot; a zero result means that memory ran out.
                if (!zmodule_AddConnectionName(name.c_str(), &ioT.mPortCount, &ioT.mPorts, 0))
                    return false;
                ztrWritePort(ioC, name, "xin", i, i + 1);
            } else if (first == "OUTPUTS:") {
                int32_t i = ioT.mOutputs++;
                ioT.mOutputsAndInternals++;
                ioT.mPrototype += current ? 'J' : 'V';
                if (!zmodule_AddConnectionName(name.c_str(), &ioT.mPortCount, &ioT.mPorts, 0))
                    return false;
                ztrWritePort(ioC, name, "xout", i, -(i + 1));
            } else {
                // One-based place behind the outputs: after 2 outputs the first internal has c =
                // 3, that is xout[2] with reference -3.
                int32_t c = ++ioT.mOutputsAndInternals;
                ioT.mInternals++;
                if (!ioT.mInternalNames.empty())
                    ioT.mInternalNames += ' ';
                ioT.mInternalNames += name;
                ztrWritePort(ioC, name, "xout", c - 1, -c);
            }
        }
        return true;
    }
    for (const T_Kind &kind : kinds) {
        if (first != kind.mKeyword)
            continue;
        ztrPrint(ioC, "/* %s */\n", inLine.c_str());
        // Several lines of one kind number on from each other.
        for (size_t w = 1; w < words.size(); w++)
            ztrPrint(ioC, "#define %s %s[%d]\n", words[w].c_str(), kind.mArray,
                     (ioT.*kind.mCounter)++);
        return true;
    }
    // Anything else is taken as C text and lands at file scope ahead of Compute, where includes
    // and helper functions belong. A misspelt keyword comes through here too and is left to the
    // compiler.
    ztrPrint(ioC, "%s\n", inLine.c_str());
    return true;
}

void ztrWriteEntries(T_ZOutput &ioC, const T_ZTranslation &inT) {
    // A declaration may have left the compiler on the source's numbering; messages about the
    // generated entries must name the C file.
    ztrFromOutput(ioC);
    ztrPrint(ioC,
             "\nDLL_EXPORT double GetVersion()\n{\n   return (double)%d + (double)%d / 10.0;\n}\n",
             5, 5);
    ztrPrint(ioC, "DLL_EXPORT short GetRevision()\n{\n   return %d;\n}\n\n", 0);
    ztrWrite(ioC, "DLL_EXPORT void GetPrototype(char  *proto,\n"
                  "        short  *nb_inputs,\n"
                  "        short  *nb_outputs,\n"
                  "        short  *nb_internals,\n"
                  "        short  *nb_params,\n"
                  "        short  *nb_strparams,\n"
                  "        short  *nb_gdouble,\n"
                  "        short  *nb_ginteger,\n"
                  "        short  *nb_gboolean,\n"
                  "        char *str_internals)\n{\n");
    ztrPrint(ioC, "   strcpy(proto, \"%s\");\n", inT.mPrototype.c_str());
    // The last word tells whether a structural block came with the module, HSF if so and HNSF if
    // not; the internals' names stand before it.
    ztrPrint(ioC, "   strcpy(str_internals, \"%s %s\");\n", inT.mInternalNames.c_str(),
             inT.mStructural ? "HSF" : "HNSF");
    ztrPrint(ioC, "   *nb_inputs    = %d;\n", inT.mInputs);
    ztrPrint(ioC, "   *nb_outputs   = %d;\n", inT.mOutputsAndInternals - inT.mInternals);
    ztrPrint(ioC, "   *nb_internals = %d;\n", inT.mInternals);
    ztrPrint(ioC, "   *nb_params    = %d;\n", inT.mParams);
    ztrPrint(ioC, "   *nb_strparams = %d;\n", inT.mStrParams);
    ztrPrint(ioC, "   *nb_gdouble   = %d;\n", inT.mDoubles);
    ztrPrint(ioC, "   *nb_ginteger  = %d;\n", inT.mIntegers);
    ztrPrint(ioC, "   *nb_gboolean  = %d;\n}\n\n", inT.mBooleans);
    // The argument order must match the mCompute call in zrunCompute, and the names xin, xout and
    // inInstance must match the defines that ztrDeclaration writes. The brace opened here is
    // closed by ztrTranslate after the behaviour text.
    ztrWrite(ioC, "DLL_EXPORT void Compute(FUNCMODEL *inInstance,\n"
                  "        ANALYSISTYPE    simmode,\n"
                  "        double          simtime,\n"
                  "        double          stepaff,\n"
                  "        double          h_current,\n"
                  "        double          h_prime,\n"
                  "        double          omega,\n"
                  "        double         *xin,\n"
                  "        double         *xout,\n"
                  "        double         *vt,\n"
                  "        double         *vtm1,\n"
                  "        double         *vt_react,\n"
                  "        double        **hist,\n"
                  "        short          *histreq,\n"
                  "        double         *printtime,\n"
                  "        double        **dxoutdxin,\n"
                  "        double        **jdxoutdxin,\n"
                  "        double         *magxout,\n"
                  "        double         *phixout,\n"
                  "        double          temperature)\n{\n"
                  "   int32_t        *__input   = inInstance->mInputs;\n"
                  "   int32_t        *__output  = inInstance->mOutputs;\n"
                  "   short           FIRSTCALL = inInstance->firstcall;\n\n"
                  "/* BEHAVIORAL */\n");
}

bool ztrTranslate(FILE *ioSource, T_ZOutput &ioC, FILE *ioStructural, const std::string &inBase) {
    char *raw = nullptr;
    int32_t capacity = 0;
    bool found = false;
    std::string last;
    T_LineOrigin origin;
    netlist_BeginOrigin(&origin, ioC.mSource.c_str());
    // The preamble is skipped and leaves nothing in the C file; only its last line is kept, for
    // the error text.
    while (netlist_ReadRawLine(ioSource, &raw, &capacity, 0, gCircuit.mOptions.mDollarIdentifiers,
                               &origin) == NETLIST_RAW_READ) {
        last = raw;
        if (ztrTrimmed(last) == "DECLARATIONS:") {
            found = true;
            break;
        }
    }
    free(raw);
    if (!found) {
        KORVA_Error("DECLARATIONS keyword not found...\n%s\n", last.c_str());
        return false;
    }
    T_ZTranslation t;
    // The origin names the line to be read next, so one less is the DECLARATIONS: line just read,
    // and ztrReadLine counts on from there.
    t.mLine = origin.mNextLine - 1;
    std::string line;
    bool behavior = false;
    bool pending = false; // the line ending a structural block is the next line
    bool done = true;
    // pending is tested first: the line at which ztrStructural stopped is already in line, and
    // another read would lose it.
    while (done && (pending || ztrReadLine(ioSource, line, t.mLine))) {
        pending = false;
        last = line;
        if (ztrIsBehavior(line)) {
            behavior = true;
            break;
        }
        std::vector<std::string> words;
        if (!text_SplitWords(line, false, 0, words)) {
            done = false;
            break;
        }
        if (!words.empty() && words[0] == "STRUCTURAL:") {
            bool ended = false;
            ztrStructural(ioSource, ioStructural, t, inBase, line, &ended);
            // If the block ran to the end of the file, nothing is pending; the next read fails and
            // ends the loop with no behaviour found.
            pending = !ended;
            continue;
        }
        // Each line the declaration becomes stands for it.
        ioC.mPinned = t.mLine;
        done = ztrDeclaration(ioC, line, t);
        // Unpinned at once, or the generated entries and the behaviour text would report this
        // declaration's line as well.
        ioC.mPinned = 0;
    }
    if (done && !behavior)
        KORVA_Error("BEHAVIOR keyword not found...\n%s\n", last.c_str());
    if (done && behavior) {
        ztrWriteEntries(ioC, t);
        // The behaviour text starts on the line after its keyword. One marker serves it all,
        // because each printed line advances mMapped along with the source.
        ztrFromSource(ioC, t.mLine + 1);
        while (ztrReadLine(ioSource, line, t.mLine))
            ztrPrint(ioC, "%s\n", line.c_str());
        // The closing brace is generated text again, so it is reported against the C file.
        ztrFromOutput(ioC);
        ztrWrite(ioC, "}\n");
    }
    // Reached on success and failure alike, since the loop above leaves by break and not by
    // return.
    free(t.mPorts);
    return done && behavior;
}

} // namespace

// Returns 0 only when memory runs out; a name already listed counts as done and leaves the list
// unchanged.
int16_t zmodule_AddConnectionName(const char *inName, int32_t *ioCount, char (**ioList)[256],
                                  int16_t inAllowDuplicates) {
    if (!inAllowDuplicates)
        for (int32_t i = 0; i < *ioCount; i++)
            if (strcmp((*ioList)[i], inName) == 0)
                return 1;
    // Room is made at counts 0, 100, 200 and so on, so the list must start as null with a count of
    // 0 and grow only through this function. At count 100 the block goes to 200 slots.
    if (*ioCount % kZListGrowth == 0) {
        size_t slots = static_cast<size_t>(*ioCount) + kZListGrowth;
        auto *grown = static_cast<char(*)[kZNameSize]>(realloc(*ioList, slots * kZNameSize));
        // A failed realloc leaves the old block alone, so *ioList stays valid for the caller to
        // free.
        if (grown == nullptr) {
            viewer_ErrorDialog(nullptr, VIEWER_TEXT_OUT_OF_MEMORY);
            return 0;
        }
        memset(grown + *ioCount, 0, kZListGrowth * kZNameSize);
        *ioList = grown;
    }
    // A longer name is cut to 255 characters and its terminator.
    snprintf((*ioList)[*ioCount], kZNameSize, "%s", inName);
    (*ioCount)++;
    return 1;
}

// A translation that fails partway leaves both output files on disk, so a caller must go by the
// return value and not by their presence.
int16_t zmodule_TranslateSource(const char *inDirectory, const char *inFileName,
                                const char *inBaseName) {
    std::string source = platform_JoinPath(inDirectory, inFileName);
    std::string cPath = platform_JoinPath(inDirectory, std::string(inBaseName) + ".c");
    std::string structuralPath =
        platform_JoinPath(inDirectory, std::string("s") + inBaseName + ".ckt");
    FILE *input = fopen(source.c_str(), "r");
    if (input == nullptr) {
        KORVA_Error("unable to open file '%s' to read\n", source.c_str());
        return 0;
    }
    FILE *c = fopen(cPath.c_str(), "w");
    FILE *structural = c != nullptr ? fopen(structuralPath.c_str(), "w") : nullptr;
    if (c == nullptr || structural == nullptr) {
        KORVA_Error("unable to open file '%s' to write\n",
                    c == nullptr ? cPath.c_str() : structuralPath.c_str());
        if (c != nullptr)
            fclose(c);
        fclose(input);
        return 0;
    }
    time_t now = time(nullptr);
    std::string date = ctime(&now);
    if (!date.empty() && date.back() == '\n')
        date.pop_back();
    T_ZOutput output{c, cPath, source};
    // Written through ztrPrint and not fprintf, so that these first lines are counted in mLines,
    // on which the later #line numbers rest.
    ztrPrint(output, "/*\n * Source: %s, Date: %s\n */\n#include \"zadllhdr\"\n\n", source.c_str(),
             date.c_str());
    fprintf(structural, "* Source: %s, Date: %s\n", source.c_str(), date.c_str());
    bool done = ztrTranslate(input, output, structural, inBaseName);
    // Buffered text may fail to reach the disk only at the close, so the result of the close
    // counts too.
    bool closed = fclose(c) == 0;
    // fclose stands first in the condition, so this file is closed even when the other close
    // failed.
    closed = fclose(structural) == 0 && closed;
    fclose(input);
    return done && closed ? 1 : 0;
}

int16_t zmodule_CompileSource(const char *inSourcePath) {
    T_CompileSettings settings;
    if (!compiler_ReadSettings(&settings))
        return 0;
    char full[KORVA_PATH_SIZE];
    char *fileName = nullptr;
    if (inSourcePath == nullptr ||
        KORVA_GetFullPathName(inSourcePath, sizeof full, full, &fileName) <= 0 ||
        fileName == nullptr)
        return 0;
    // fileName points into full, so the difference is the length of the directory part.
    std::string directory(full, static_cast<size_t>(fileName - full));
    // Trailing slashes go, but a lone "/" stays, so that the root directory does not become an
    // empty name.
    while (directory.size() > 1 && directory.back() == '/')
        directory.pop_back();
    std::string name = fileName;
    // Only the last extension is cut: amp.v2.z gives the base amp.v2.
    size_t dot = name.rfind('.');
    std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    if (!zmodule_TranslateSource(directory.c_str(), name.c_str(), base.c_str())) {
        KORVA_Error("translation error processing '%s' (check source syntax)\n", inSourcePath);
        return 0;
    }
    // The old library is let go before the link writes its .amd file anew; the pointer is kept so
    // that the new build can be loaded into the same model.
    FUNCMODEL *loaded = zmodule_FindLoadedModel(base.c_str());
    if (loaded != nullptr)
        zmodule_UnloadModuleLibrary(loaded);
    std::string libraries = compiler_LibraryWord(settings, "anafn");
    std::string source = base + ".c";
    std::string object = base + "." + settings.mObjectExtension;
    // The link runs only after a successful compile, since it needs the object file from it.
    if (!KORVA_Compile(directory.c_str(), source.c_str(), nullptr) ||
        !KORVA_Link(directory.c_str(), base.c_str(), "amd", object.c_str(), nullptr,
                    libraries.c_str())) {
        KORVA_Error("compilation error processing '%s'\n", inSourcePath);
        return 0;
    }
    // With mDebug at 2 the C file and the object stay on disk; the structural file stays in either
    // case.
    if (settings.mDebug != 2) {
        remove(platform_JoinPath(directory, source).c_str());
        remove(platform_JoinPath(directory, object).c_str());
    }
    if (loaded != nullptr) {
        zmodule_LoadModuleLibrary(loaded);
        // The new build may declare more connections than the old one, so the shared work vectors
        // are sized again before anything computes with them.
        if (!zmodule_AllocateWorkVectors()) {
            KORVA_Error("unable to allocate memory for analog Z module (out of memory)\n");
            return 0;
        }
    }
    return 1;
}
