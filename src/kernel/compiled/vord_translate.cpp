// The VORD translator: a behavioural sub-circuit becomes one C file of defines and entry
// functions, which the configured tool chain builds into "<model>.cba" beside its source.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "kernel/compiled/libcatalog.h"
#include "kernel/compiled/toolchain.h"
#include "kernel/compiled/vord.h"
#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/report.h"
#include "kernel/netlist/linereader.h"
#include "kernel/netlist/subckt.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/settings.h"
#include "korva/shell.h"
#include "platform/paths.h"

namespace {

// The order must match T_VordSection, because vordtrSection returns an index into this table that
// is then used as a section number.
constexpr const char *kVordSections[] = {"[INTERNAL]",  "[STATIC]",   "[STATE]", "[HEADER]",
                                         "[INITIAL]",   "[BEHAVIOR]", "[FINAL]", "[BIASINFO]",
                                         "[NOISEINFO]", "[POSTCONV]"};
// SECTION_COUNT must stay last: it is the size of mKeywords and the bound of the keyword search.
enum T_VordSection {
    SECTION_INTERNAL,
    SECTION_STATIC,
    SECTION_STATE,
    SECTION_HEADER,
    SECTION_INITIAL,
    SECTION_BEHAVIOR,
    SECTION_FINAL,
    SECTION_BIASINFO,
    SECTION_NOISEINFO,
    SECTION_POSTCONV,
    SECTION_COUNT
};

// One translation: the body lines, where each section keyword stands and what the
// declarations hold.
struct T_VordTranslation {
    std::vector<std::string> mLines;
    // Index into mLines of the line with each keyword, or -1 when the section is absent. The order
    // checks in vordtrWriteBody compare these indices directly.
    int32_t mKeywords[SECTION_COUNT];
    int32_t mFirstKeyword;
    std::vector<std::vector<std::string>> mDevices; // name, terminal 1, terminal 2, source line
    // Set when the sub-circuit holds more than behavioural devices: ordinary device or model
    // lines, or a line before the first keyword that does not parse as a behavioural device. It is
    // passed on through the generated GetProfile.
    bool mHasFork;
    std::vector<std::string> mDoubles;
    std::vector<std::string> mLongs;
    std::vector<std::string> mFiles;
    std::vector<std::string> mInternals;
    std::vector<std::string> mStates;
    std::string mInternalText;
};

// Only the first word counts, in either case, so leading blanks and text after the keyword do not
// matter. A blank line leaves the word empty, which matches no section and gives -1.
int32_t vordtrSection(const char *inLine) {
    char word[32] = "";
    sscanf(inLine, "%31s", word);
    for (int32_t i = 0; i < SECTION_COUNT; i++)
        if (strcasecmp(word, kVordSections[i]) == 0)
            return i;
    return -1;
}

// The characters of inBlanks are turned into spaces before the split, so declarations lose their
// punctuation: "double *a, b;" with "*,;" gives double, a and b. An empty inBlanks splits at white
// space alone.
std::vector<std::string> vordtrWords(const std::string &inLine, const char *inBlanks) {
    std::string text = inLine;
    for (char &c : text)
        if (strchr(inBlanks, c) != nullptr)
            c = ' ';
    std::vector<std::string> words;
    size_t at = 0;
    while ((at = text.find_first_not_of(" \t\r\n", at)) != std::string::npos) {
        size_t end = text.find_first_of(" \t\r\n", at);
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

std::string vordtrUpper(std::string inText) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char may hold.
    for (char &c : inText)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return inText;
}

std::string vordtrLower(std::string inText) {
    for (char &c : inText)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return inText;
}

bool vordtrHasLower(const std::string &inText) {
    for (char c : inText)
        if (islower(static_cast<unsigned char>(c)))
            return true;
    return false;
}

// The lines of a section (empty when it is absent).
std::vector<std::string> vordtrSectionLines(const T_VordTranslation &inT, int32_t inSection) {
    std::vector<std::string> lines;
    // The section runs from the line after its keyword to the next line that starts with any
    // section keyword, or to the end of the body.
    int32_t start = inT.mKeywords[inSection];
    if (start < 0)
        return lines;
    for (size_t i = static_cast<size_t>(start) + 1; i < inT.mLines.size(); i++) {
        if (vordtrSection(inT.mLines[i].c_str()) >= 0)
            break;
        lines.push_back(inT.mLines[i]);
    }
    return lines;
}

// Reads the device part and the declaration sections.
void vordtrScan(T_VordTranslation &ioT, const T_SubcktDefinition *inDefinition) {
    for (int32_t &keyword : ioT.mKeywords)
        keyword = -1;
    ioT.mFirstKeyword = -1;
    for (int32_t i = 0; i < inDefinition->mOtherLineCount; i++)
        ioT.mLines.emplace_back(inDefinition->mOtherLines[i]);
    for (size_t i = 0; i < ioT.mLines.size(); i++) {
        int32_t section = vordtrSection(ioT.mLines[i].c_str());
        if (section < 0)
            continue;
        // A keyword that appears twice keeps its last position, so the lines under the earlier one
        // are not used. mFirstKeyword keeps the earliest position of all, where the device part
        // ends.
        ioT.mKeywords[section] = static_cast<int32_t>(i);
        if (ioT.mFirstKeyword < 0)
            ioT.mFirstKeyword = static_cast<int32_t>(i);
    }
    ioT.mHasFork = inDefinition->mDeviceLineCount > 0 || inDefinition->mModelLineCount > 0;
    size_t deviceEnd = ioT.mFirstKeyword < 0 ? ioT.mLines.size() : ioT.mFirstKeyword;
    for (size_t i = 0; i < deviceEnd; i++) {
        // A behavioural device has exactly four words: "g1 d s <BEHAVIORAL>" is kept as G1, D, S
        // and the unchanged line. Names are raised to upper case here, so the pin lookup and the
        // generated defines use that form.
        std::vector<std::string> words = vordtrWords(ioT.mLines[i], "");
        char letter = words.empty() ? '\0' : static_cast<char>(toupper(words[0][0]));
        if (words.size() == 4 && strchr("VIEGRLC", letter) != nullptr && letter != '\0' &&
            words[3] == "<BEHAVIORAL>")
            ioT.mDevices.push_back({vordtrUpper(words[0]), vordtrUpper(words[1]),
                                    vordtrUpper(words[2]), ioT.mLines[i]});
        else
            ioT.mHasFork = true;
    }
    for (const std::string &line : vordtrSectionLines(ioT, SECTION_STATIC)) {
        // The star is dropped like the punctuation, so "FILE *log;" declares log. The type words
        // are compared in exact case, and a line with another first word is reported and skipped
        // while the scan goes on.
        std::vector<std::string> words = vordtrWords(line, "*,;");
        std::vector<std::string> *target = nullptr;
        if (!words.empty() && words[0] == "double")
            target = &ioT.mDoubles;
        else if (!words.empty() && words[0] == "long")
            target = &ioT.mLongs;
        else if (!words.empty() && words[0] == "FILE")
            target = &ioT.mFiles;
        if (target == nullptr) {
            KORVA_TypedWarning(WARNING_MISC, "invalid line in [static] section...\n%s\n",
                               line.c_str());
            continue;
        }
        // The position of a name in its list becomes its index in gdouble, glong or gfile, so the
        // order of declaration must be kept.
        target->insert(target->end(), words.begin() + 1, words.end());
    }
    for (const std::string &line : vordtrSectionLines(ioT, SECTION_INTERNAL)) {
        std::vector<std::string> words = vordtrWords(line, "");
        if (words.empty() || strcasecmp(words[0].c_str(), "NODE") != 0) {
            KORVA_TypedWarning(WARNING_MISC, "invalid line in [internal] section...\n%s\n",
                               line.c_str());
            continue;
        }
        // Internal nodes are raised to upper case, like the terminals of the devices, so that both
        // spell a node alike.
        for (size_t w = 1; w < words.size(); w++)
            ioT.mInternals.push_back(vordtrUpper(words[w]));
    }
    for (const std::string &line : vordtrSectionLines(ioT, SECTION_STATE)) {
        std::vector<std::string> words = vordtrWords(line, ",;");
        if (words.empty() || words[0] != "double") {
            KORVA_TypedWarning(WARNING_MISC, "invalid line in [state] section...\n%s\n",
                               line.c_str());
            continue;
        }
        // State names are kept as written; vordtrWriteBody refuses those with lower case letters.
        ioT.mStates.insert(ioT.mStates.end(), words.begin() + 1, words.end());
    }
}

} // namespace

// The parameter list every entry takes.
void vord_WriteEntryParameters(FILE *ioFile) {
    // The order and types must agree with the call in vord_CallEntry, which passes its arguments
    // by position. The names are part of the contract too, because the code of the sections refers
    // to them.
    fputs("(VORD_MODULE  *inModule,\n"
          " ANALYSISTYPE  analysis,\n"
          " double        simtime,\n"
          " double        displaystep,\n"
          " double        timestep,\n"
          " double        h_prime,\n"
          " double        omega,\n"
          " double       *vt,\n"
          " double       *vtm1,\n"
          " double       *vt_react,\n"
          " double       *vtdc,\n"
          " double      **hist,\n"
          " short        *histreq,\n"
          " double       *printtime,\n"
          " double        temperature,\n"
          " int           dnode,\n"
          " short         stvidx,\n"
          " char         *noisefilename)\n",
          ioFile);
}

// One line of a code section: quantities and derivatives become their defines.
void vord_WriteBehaviorLine(FILE *ioFile, const char *inLine) {
    // The first suffix that fits is taken, so noiserms has to stand before noise; the other way
    // round "~noiserms" would be split after "noise".
    static const char *const suffixes[] = {"noiserms", "noise", "current", "val",
                                           "old",      "op",    "dot"};
    fputs("  ", ioFile);
    for (const char *p = inLine; *p != '\0';) {
        // From this marker on, the rest of the line is dropped, so the marker and what follows it
        // do not reach the C compiler.
        if (strncmp(p, "`line ", 6) == 0)
            break;
        // A tilde before a known suffix becomes two underscores, which forms the name of a define:
        // "G1~old" turns into "G1__old". Any other tilde is copied unchanged.
        if (*p == '~') {
            const char *matched = nullptr;
            for (const char *suffix : suffixes)
                if (strncmp(p + 1, suffix, strlen(suffix)) == 0) {
                    matched = suffix;
                    break;
                }
            if (matched != nullptr) {
                fprintf(ioFile, "__%s", matched);
                p += 1 + strlen(matched);
                continue;
            }
        }
        // The prime of a derivative is rewritten as a call: "V'(out)" becomes "V_dot(out)". The
        // test against zero is needed because strchr also finds the end of its list.
        if (strchr("VSBQ", *p) != nullptr && *p != '\0' && p[1] == '\'' && p[2] == '(') {
            fprintf(ioFile, "%c_dot(", *p);
            p += 3;
            continue;
        }
        fputc(*p++, ioFile);
    }
    fputc('\n', ioFile);
}

namespace {

// The bare name and the __val form reach the same working value, while __old and __op reach the
// previous and the operating point slots. The suffixes must stay those that vord_WriteBehaviorLine
// produces.
void vordtrDefine4(FILE *ioFile, const char *inName, const char *inArray, int32_t inIndex) {
    fprintf(ioFile, "#define %s inModule->%s[%d].value\n", inName, inArray, inIndex);
    fprintf(ioFile, "#define %s__val inModule->%s[%d].value\n", inName, inArray, inIndex);
    fprintf(ioFile, "#define %s__old inModule->%s[%d].valuem1\n", inName, inArray, inIndex);
    fprintf(ioFile, "#define %s__op inModule->%s[%d].op_value\n", inName, inArray, inIndex);
}

// Writes the statements that fill one element of bdev and advance the count, so a device's index
// in the module is the position at which its block is written. The connections are pin indices
// from 0, or -1 for a node that is not a pin.
void vordtrDeviceBlock(FILE *ioFile, const char *inComment, char inType, int32_t inConn1,
                       int32_t inConn2, const std::string &inName, const std::string &inN1,
                       const std::string &inN2) {
    fprintf(ioFile, "/* %s */\n", inComment);
    fprintf(ioFile, "bdev[*ndev].type = '%c';\n", inType);
    fprintf(ioFile, "bdev[*ndev].conn1 = %d;\n", inConn1);
    fprintf(ioFile, "bdev[*ndev].conn2 = %d;\n", inConn2);
    fprintf(ioFile, "strcpy(bdev[*ndev].local_name, \"%s\");\n", inName.c_str());
    fprintf(ioFile, "strcpy(bdev[*ndev].localnamen1, \"%s\");\n", inN1.c_str());
    fprintf(ioFile, "strcpy(bdev[*ndev].localnamen2, \"%s\");\n", inN2.c_str());
    fputs("++(*ndev);\n", ioFile);
}

// The comparison is exact in case, and the index counts from 0, while the node references in the
// generated C count pins from 1.
int32_t vordtrPin(const T_SubcktDefinition *inDefinition, const std::string &inName) {
    for (int32_t i = 0; i < inDefinition->mPinCount; i++)
        if (inName == inDefinition->mPinNames[i])
            return i;
    return -1;
}

// The function is written even when its section is absent, with an empty body then, so a
// translated library exports all the entries. The lines of the section pass through
// vord_WriteBehaviorLine one by one.
void vordtrEntry(FILE *ioFile, const T_VordTranslation &inT, const char *inName,
                 const char *inSection, int32_t inIndex) {
    fprintf(ioFile, "\nDLL_EXPORT void %s", inName);
    vord_WriteEntryParameters(ioFile);
    fprintf(ioFile, "/* from %s section: */\n{\n", inSection);
    // The noise file is handled only when the section exists. The generated code opens it for
    // appending, so that several modules can write into the same file one after the other, and
    // returns at once when the open fails.
    bool noise = inIndex == SECTION_NOISEINFO && inT.mKeywords[inIndex] >= 0;
    if (noise)
        fputs("noisefile = fopen(noisefilename, \"a\");\nif (noisefile == NULL) return;\n", ioFile);
    for (const std::string &line : vordtrSectionLines(inT, inIndex))
        vord_WriteBehaviorLine(ioFile, line.c_str());
    if (noise)
        fputs("if (noisefile) fclose(noisefile); noisefile = NULL;\n", ioFile);
    fputs("}\n", ioFile);
}

// Everything after the defines of the parameters and pins; false after a message.
bool vordtrWriteBody(FILE *ioFile, const T_VordTranslation &inT,
                     const T_SubcktDefinition *inDefinition) {
    if (inT.mKeywords[SECTION_BEHAVIOR] < 0) {
        KORVA_Error("[behavior] section expected...\n");
        return false;
    }
    // An absent section holds -1 and passes this test. The defines of the declared names are
    // written from these sections, which must stand before the behaviour code in the source.
    for (int32_t declaration : {SECTION_HEADER, SECTION_STATIC, SECTION_STATE, SECTION_INTERNAL}) {
        if (inT.mKeywords[declaration] > inT.mKeywords[SECTION_BEHAVIOR]) {
            KORVA_Error("[behavior] section must appear after declaration sections...\n");
            return false;
        }
    }
    fputs("\n/* bdevices #define */\n", ioFile);
    // Counts the devices with a current unknown of their own, E, V and L, because the numbers of
    // the states start after them.
    int32_t branches = 0;
    for (size_t d = 0; d < inT.mDevices.size(); d++) {
        // The index in the defines is the position in mDevices, so the blocks in
        // GetBehavioralDevices must be written in this same order and before any others.
        const char *name = inT.mDevices[d][0].c_str();
        int n = static_cast<int>(d);
        fprintf(ioFile, "#define %s (inModule->mDevices + %d)\n", name, n);
        fprintf(ioFile, "#define %s__val (inModule->mDevices + %d)->value\n", name, n);
        fprintf(ioFile, "#define %s__old (inModule->mDevices + %d)->valuem1\n", name, n);
        fprintf(ioFile, "#define %s__op (inModule->mDevices + %d)->op_value\n", name, n);
        fprintf(ioFile, "#define %s__noise (inModule->mDevices + %d)->noise_value\n", name, n);
        fprintf(ioFile, "#define %s__noiserms (inModule->mDevices + %d)->noise_rms\n", name, n);
        fprintf(ioFile, "#define %s__dot B_dot(inModule->mDevices + %d)\n", name, n);
        fprintf(ioFile, "#define %s__current B_current(inModule->mDevices + %d)\n", name, n);
        if (strchr("EVL", name[0]) != nullptr)
            branches++;
    }
    fputs("\n/* static variables */\n", ioFile);
    for (size_t i = 0; i < inT.mDoubles.size(); i++)
        vordtrDefine4(ioFile, inT.mDoubles[i].c_str(), "gdouble", static_cast<int32_t>(i));
    for (size_t i = 0; i < inT.mLongs.size(); i++)
        vordtrDefine4(ioFile, inT.mLongs[i].c_str(), "glong", static_cast<int32_t>(i));
    for (size_t i = 0; i < inT.mFiles.size(); i++)
        fprintf(ioFile, "#define %s inModule->gfile[%d].value\n", inT.mFiles[i].c_str(),
                static_cast<int>(i));
    fputs("\n/* internals */\n", ioFile);
    for (size_t m = 0; m < inT.mInternals.size(); m++) {
        const char *name = inT.mInternals[m].c_str();
        // Internal nodes are numbered -1, -2 and so on, the negative numbers that vordrunDnode
        // gives to the columns after the pins.
        fprintf(ioFile, "static VORD_NODEREF %s = { %d };\n", name, -static_cast<int>(m + 1));
        fprintf(ioFile, "#define %s__val V(%s)\n", name, name);
        fprintf(ioFile, "#define %s__old V_old(%s)\n", name, name);
        fprintf(ioFile, "#define %s__op V_op(%s)\n", name, name);
        fprintf(ioFile, "#define %s__dot V_dot(%s)\n", name, name);
    }
    fputs("\n/* state variables */\n", ioFile);
    // States continue the negative numbers after the internals and the branches. With two
    // internals and one V device the base is 3, so the first state is -4 and the second -5.
    int32_t stateBase = static_cast<int32_t>(inT.mInternals.size()) + branches;
    for (size_t s = 0; s < inT.mStates.size(); s++) {
        const char *name = inT.mStates[s].c_str();
        fprintf(ioFile, "static VORD_NODEREF %s = { %d };\n", name,
                -(stateBase + static_cast<int>(s) + 1));
        fprintf(ioFile, "#define %s__val S(%s)\n", name, name);
        fprintf(ioFile, "#define %s__old S_old(%s)\n", name, name);
        fprintf(ioFile, "#define %s__op S_op(%s)\n", name, name);
        fprintf(ioFile, "#define %s__dot S_dot(%s)\n", name, name);
    }
    // With these arguments the generated GetVersion returns 5 + 5 / 10.0 = 5.5 and GetRevision
    // returns 0.
    fprintf(ioFile,
            "\nDLL_EXPORT double GetVersion()\n{\nreturn (double)%d + (double)%d / 10.0;\n}"
            "\nDLL_EXPORT short GetRevision()\n{\nreturn %d;\n}\n",
            5, 5, 0);
    fputs("\nDLL_EXPORT void GetBehavioralDevices(VORD_DEVICE *bdev, int *ndev)\n{\n*ndev = 0;\n",
          ioFile);
    // The source devices come first, to match the indices in their defines. The charges of pins
    // and internals follow, and the states come last, where vord_CallEntry expects them when it
    // computes the index of the first state.
    for (const std::vector<std::string> &device : inT.mDevices)
        vordtrDeviceBlock(ioFile, device[3].c_str(), device[0][0],
                          vordtrPin(inDefinition, device[1]), vordtrPin(inDefinition, device[2]),
                          device[0], device[1], device[2]);
    char comment[512];
    // Each pin gets a charge device of type A, named after its node as in Q$OUT$, so that the
    // behaviour code can put a charge on any pin.
    for (int32_t i = 0; i < inDefinition->mPinCount; i++) {
        std::string pin = inDefinition->mPinNames[i];
        snprintf(comment, sizeof comment, "charge on external node: %s", pin.c_str());
        vordtrDeviceBlock(ioFile, comment, 'A', i, 0, "Q$" + pin + "$", pin, "0");
    }
    for (const std::string &node : inT.mInternals) {
        snprintf(comment, sizeof comment, "charge on internal node: %s", node.c_str());
        vordtrDeviceBlock(ioFile, comment, 'A', -1, 0, "Q$" + node + "$", node, "0");
    }
    for (size_t s = 0; s < inT.mStates.size(); s++) {
        // A refused name ends the translation in the middle of the file. vord_TranslateModule
        // still closes that file and returns 0, and vord_CompileModule does not go on to the
        // compiler.
        if (vordtrHasLower(inT.mStates[s])) {
            KORVA_Error("state variable names must be upper case...\n");
            return false;
        }
        snprintf(comment, sizeof comment, "state variable number %d", static_cast<int>(s));
        vordtrDeviceBlock(ioFile, comment, 'S', -1, 0, inT.mStates[s], inT.mStates[s], "0");
    }
    fputs("}\n", ioFile);
    // This must equal the number of blocks written above: two source devices, three pins, one
    // internal and two states make 8. A new kind of block has to be added here as well.
    long devices = static_cast<long>(inT.mDevices.size()) + inDefinition->mPinCount +
                   static_cast<long>(inT.mInternals.size() + inT.mStates.size());
    // Each result is written only through a non-null pointer, so a caller can ask for some of
    // them. The internal count covers the named nodes, not the branches of E, V and L devices.
    fputs("\nDLL_EXPORT void GetProfile(short *outHasFork, short *outDeviceCount, short "
          "*outIOCount, short *outParamCount, short *outParamStrCount, short "
          "*outGlobalDoubleCount, short *outGlobalLongCount, short *outGlobalFileCount, short "
          "*outStateVarCount, short *outInternalNodeCount, const char **outStrInternals)\n{\n",
          ioFile);
    fprintf(ioFile, "if (outHasFork           != NULL) { *outHasFork           = %s; }\n",
            inT.mHasFork ? "true" : "false");
    fprintf(ioFile, "if (outDeviceCount       != NULL) { *outDeviceCount       = %ld; }\n",
            devices);
    fprintf(ioFile, "if (outIOCount           != NULL) { *outIOCount           = %ld; }\n",
            static_cast<long>(inDefinition->mPinCount));
    fprintf(ioFile, "if (outParamCount        != NULL) { *outParamCount        = %ld; }\n",
            static_cast<long>(inDefinition->mParamCount));
    fprintf(ioFile, "if (outParamStrCount     != NULL) { *outParamStrCount     = %d; }\n", 0);
    fprintf(ioFile, "if (outGlobalDoubleCount != NULL) { *outGlobalDoubleCount = %d; }\n",
            static_cast<int>(inT.mDoubles.size()));
    fprintf(ioFile, "if (outGlobalLongCount   != NULL) { *outGlobalLongCount   = %d; }\n",
            static_cast<int>(inT.mLongs.size()));
    fprintf(ioFile, "if (outGlobalFileCount   != NULL) { *outGlobalFileCount   = %d; }\n",
            static_cast<int>(inT.mFiles.size()));
    fprintf(ioFile, "if (outStateVarCount     != NULL) { *outStateVarCount     = %d; }\n",
            static_cast<int>(inT.mStates.size()));
    fprintf(ioFile, "if (outInternalNodeCount != NULL) { *outInternalNodeCount = %d; }\n",
            static_cast<int>(inT.mInternals.size()));
    fprintf(ioFile, "if (outStrInternals      != NULL) { *outStrInternals      = \"%s\"; }\n",
            inT.mInternalText.c_str());
    fputs("}\n/* from [HEADER] section: */\n", ioFile);
    // Header lines are copied unchanged, without the rewriting of suffixes and primes. They stand
    // after the defines, so the names of parameters and variables are already replaced by the
    // preprocessor in them, and before the entries that use them.
    for (const std::string &line : vordtrSectionLines(inT, SECTION_HEADER))
        fprintf(ioFile, "%s\n", line.c_str());
    vordtrEntry(ioFile, inT, "Compute", "[BEHAVIOR]", SECTION_BEHAVIOR);
    vordtrEntry(ioFile, inT, "Initial", "[INITIAL]", SECTION_INITIAL);
    vordtrEntry(ioFile, inT, "Final", "[FINAL]", SECTION_FINAL);
    vordtrEntry(ioFile, inT, "PostConvergence", "[POSTCONV]", SECTION_POSTCONV);
    vordtrEntry(ioFile, inT, "DumpOP", "[BIASINFO]", SECTION_BIASINFO);
    vordtrEntry(ioFile, inT, "DumpNoise", "[NOISEINFO]", SECTION_NOISEINFO);
    return true;
}

// The directory of a definition's source file; empty after a message.
std::string vordtrDirectory(const T_SubcktDefinition *inDefinition) {
    char full[KORVA_PATH_SIZE];
    char *name = nullptr;
    if (KORVA_GetFullPathName(inDefinition->mSourcePath, sizeof full, full, &name) <= 0) {
        KORVA_Error("invalid subckt path '%s'\n", inDefinition->mSourcePath);
        return "";
    }
    return platform_ParentDir(full);
}

} // namespace

// The keyword may be indented and in either case, but only blanks may follow it: "  [Static] " is
// accepted and "[static] double x" is not.
int16_t vord_IsSectionKeyword(const char *inLine) {
    inLine += strspn(inLine, " \t");
    for (const char *keyword : kVordSections) {
        size_t length = strlen(keyword);
        if (strncasecmp(inLine, keyword, length) == 0 &&
            inLine[length + strspn(inLine + length, " \t\r\n")] == '\0')
            return 1;
    }
    return 0;
}

// The marker may stand anywhere in the line but must be in upper case.
int16_t vord_IsBehavioralSubckt(const char *inLine) {
    return strstr(inLine, "<BEHAVIORAL>") != nullptr;
}

// Writes the lower case model name with ".c" into inDirectory, over any file of that name. The
// defines of parameters and pins go out first, because the code that vordtrWriteBody writes after
// them refers to these names.
int16_t vord_TranslateModule(T_SubcktDefinition *ioDefinition, const char *inDirectory) {
    std::string path = platform_JoinPath(inDirectory, vordtrLower(ioDefinition->mName) + ".c");
    FILE *file = fopen(path.c_str(), "w");
    if (file == nullptr) {
        viewer_ErrorDialog(path.c_str(), VIEWER_TEXT_FILE_OPEN);
        return 0;
    }
    time_t now = time(nullptr);
    std::string date = ctime(&now);
    // ctime ends its text with a line break, which would split the comment at the head of the
    // generated file.
    if (!date.empty() && date.back() == '\n')
        date.pop_back();
    fprintf(file, "/*\n * Source: %s, Date: %s\n */\n#include \"vord_hdr\"\n",
            ioDefinition->mSourcePath, date.c_str());
    fputs("/* parameters #define */\n", file);
    for (int32_t i = 0; i < ioDefinition->mParamCount; i++)
        fprintf(file, "#define %s inModule->mParams[%ld].value\n", ioDefinition->mParamNames[i],
                static_cast<long>(i));
    fputs("\n/* io nodes #define */\n", file);
    for (int32_t i = 0; i < ioDefinition->mPinCount; i++) {
        const char *pin = ioDefinition->mPinNames[i];
        // Pins are numbered from 1, because the number 0 in dnode stands for the call without a
        // perturbation. The same numbers come from vordrunDnode for the first columns.
        fprintf(file, "static VORD_NODEREF %s = { %ld };\n", pin, static_cast<long>(i + 1));
        fprintf(file, "#define %s__val V(%s)\n", pin, pin);
        fprintf(file, "#define %s__old V_old(%s)\n", pin, pin);
        fprintf(file, "#define %s__op  V_op(%s)\n", pin, pin);
        fprintf(file, "#define %s__dot V_dot(%s)\n", pin, pin);
    }
    T_VordTranslation translation;
    vordtrScan(translation, ioDefinition);
    // Each name is followed by one space, so nodes A and B give "A B ", the text that GetProfile
    // returns.
    for (const std::string &node : translation.mInternals)
        translation.mInternalText += node + " ";
    bool written = vordtrWriteBody(file, translation, ioDefinition);
    // fclose stands first in the condition so that the file is closed even when the body was
    // refused. Its result counts too, since buffered output may fail only at the close.
    return fclose(file) == 0 && written ? 1 : 0;
}

// The steps depend on their order: translate, unload the library in use, compile and link, clean
// up, then load the new library. Each failure returns 0 at once.
int16_t vord_CompileModule(T_SubcktDefinition *ioDefinition) {
    T_CompileSettings settings;
    if (!compiler_ReadSettings(&settings))
        return 0;
    std::string directory = vordtrDirectory(ioDefinition);
    if (directory.empty())
        return 0;
    std::string name = vordtrLower(ioDefinition->mName);
    if (!vord_TranslateModule(ioDefinition, directory.c_str())) {
        KORVA_Error("unable to translate VORD model '%s' to C code\n", ioDefinition->mName);
        return 0;
    }
    // The library is released only after the translation has succeeded, so a faulty source leaves
    // the loaded model in place. It has to be released before the link, which writes the .cba file
    // anew.
    VORD_MODULE *loaded = vord_FindLoadedModel(ioDefinition->mName);
    if (loaded != nullptr)
        vord_UnloadModuleLibrary(loaded);
    KORVA_SetMessageInPromptBar("Compiling VORD model '%s'...", ioDefinition->mName);
    char libraries[KORVA_PATH_SIZE] = "";
    KORVA_GetPrivateProfileString("Compilation", "vord_libs", "", libraries, sizeof libraries,
                                  KORVA_GetPreferenceFile());
    std::string source = name + ".c";
    std::string object = name + "." + settings.mObjectExtension;
    if (!KORVA_Compile(directory.c_str(), source.c_str(), nullptr) ||
        !KORVA_Link(directory.c_str(), name.c_str(), "cba", object.c_str(), nullptr, libraries)) {
        KORVA_Error("an error occured during compilation of VORD model '%s'\n",
                    ioDefinition->mName);
        return 0;
    }
    // With mDebug at 2 the generated source and the object file stay beside the library for
    // inspection.
    if (settings.mDebug != 2) {
        remove(platform_JoinPath(directory, source).c_str());
        remove(platform_JoinPath(directory, object).c_str());
    }
    if (loaded != nullptr)
        vord_LoadModuleLibrary(loaded);
    return 1;
}

// Makes sure that an up-to-date library stands beside the source, and builds it when needed. A
// null definition or one that is not a VORD module gives 0 without a message.
int16_t vord_EnsureCompiled(T_SubcktDefinition *ioDefinition) {
    if (ioDefinition == nullptr || !ioDefinition->mIsVordModule)
        return 0;
    // A negative time means that the source cannot be examined. This is settled first because the
    // age test below compares the library with this file.
    if (file_GetModificationTime(ioDefinition->mSourcePath) < 0) {
        KORVA_Error("unable to get file statistics for '%s'\n", ioDefinition->mSourcePath);
        return 0;
    }
    std::string directory = vordtrDirectory(ioDefinition);
    if (directory.empty())
        return 0;
    std::string fileName = vordtrLower(ioDefinition->mName) + ".cba";
    std::string library = platform_JoinPath(directory, fileName);
    // The tests run from left to right and stop at the first failure, so the library itself is
    // checked only when it exists and is not older than its source. If any of them fails, the
    // module is built again.
    bool current = file_Exists(library.c_str()) &&
                   !file_IsOlderThan(library.c_str(), ioDefinition->mSourcePath) &&
                   vord_CheckModuleLibrary(directory.c_str(), fileName.c_str());
    if (!current && !vord_CompileModule(ioDefinition))
        return 0;
    // The library is entered in the catalog whether or not it was built just now.
    catalog_CatalogDirectory(library.c_str(), CATALOG_CIRCUIT);
    return 1;
}

int16_t vord_CompileSourceFile(const char *inPath) {
    char full[KORVA_PATH_SIZE];
    char *name = nullptr;
    if (inPath == nullptr || KORVA_GetFullPathName(inPath, sizeof full, full, &name) <= 0) {
        KORVA_Error("invalid subckt path '%s'\n", inPath != nullptr ? inPath : "");
        return 0;
    }
    FILE *file = fopen(full, "r");
    if (file == nullptr) {
        KORVA_Error("unable to open file '%s' to read\n", full);
        return 0;
    }
    char *line = nullptr;
    int32_t capacity = 0;
    bool found = false;
    while (netlist_ReadLine(file, &line, &capacity, 0, gCircuit.mOptions.mDollarIdentifiers, -1,
                            -1) == 0) {
        // The eighth character compared is the blank, so a longer word that merely starts with
        // .SUBCKT is not taken.
        if (strncasecmp(line, ".SUBCKT ", 8) == 0) {
            found = true;
            break;
        }
    }
    T_SubcktDefinition *definition = nullptr;
    if (!found) {
        KORVA_Error(".SUBCKT keyword expected as first word in the line...\n");
    } else {
        // The definition is read into a store of its own and freed: it joins no circuit. With
        // no circuit loaded, the name tables it is read into last as long as the compilation.
        T_SubcktStore circuitStore = gSubckts;
        gSubckts = {nullptr, 0, 0};
        // Only tables created here are freed at the end; those of a loaded circuit are used as
        // they are and must survive.
        bool ownTables = gCircuit.mDefinitionNames == nullptr;
        if (ownTables && !circuit_CreateTables())
            KORVA_Error("There is not enough memory available to continue.\n");
        else
            definition = subckt_ReadDefinitions(line, file, nullptr, full, nullptr, 1, nullptr,
                                                gCircuit.mOptions.mDollarIdentifiers);
        // The loop runs over the global store, so it must finish before the circuit's store is put
        // back; after that it would free the definitions of the loaded circuit.
        for (int32_t i = 0; i < gSubckts.mCount; i++)
            subckt_FreeEntry(gSubckts.mEntries[i]);
        free(gSubckts.mEntries);
        gSubckts = circuitStore;
        if (ownTables)
            circuit_FreeTables();
    }
    // The line buffer is kept and passed again on each read, so a single free after the last use
    // is enough, on the path without a .SUBCKT line too.
    free(line);
    fclose(file);
    return definition != nullptr ? 1 : 0;
}
