// The digital C module translator: a sectioned module source (MODULE statement, declarations,
// HEADERS:, INITIALIZE:, BEHAVIOR:, FINALIZE:, ENDMODULE) becomes a C++ file exporting the five
// DMD_ entry points, which the configured tool chain builds into a ".dmd" library beside the
// source, linked with digfn.
#include "kernel/logic/dmdtranslate.h"

#include <strings.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "kernel/compiled/catalog.h"
#include "kernel/compiled/toolchain.h"
#include "kernel/core/text.h"
#include "kernel/logic/modules.h"
#include "kernel/logic/udg.h"
#include "korva/messages.h"
#include "korva/shell.h"
#include "platform/paths.h"

namespace {

constexpr size_t kDmdLineSize = 4096;
constexpr size_t kDmdStatementSize = 4096;
// Checked twice: against the number of names in the MODULE statement and, once the ranges are
// known, against the number of bits.
constexpr int kDmdMaxPinBits = 255;
// Limits the number of names; the slots taken by ranged signals are held against
// DMD_MAX_INTERNALS.
constexpr int kDmdMaxInternals = 255;

// mRange keeps the text as written, such as "[7:0]", and is empty for a single pin. mDirection
// starts as '?' and becomes 'I' or 'O' when a declaration names the pin. The position in mPins
// decides the node numbers.
struct T_DmdPin {
    std::string mName;
    std::string mRange;
    char mDirection;
};

struct T_DmdSignal {
    std::string mName;
    std::string mRange;
};

// One translation's tables; the translator runs one translation at a time.
struct T_DmdTranslation {
    FILE *mSource = nullptr;
    FILE *mOutput = nullptr;
    std::string mSourceName;
    // Counts skipped lines too, because the messages and the #line directives rely on it.
    long mLine = 0;
    bool mEof = false;
    std::vector<T_DmdPin> mPins;
    std::vector<T_DmdSignal> mSignals;
    std::vector<std::string> mParams;
    // The index order is shared with kDmdStoredKinds, the keyword choice in dmdApply and the
    // titles and arrays in dmdWriteDefines; change them together.
    std::vector<std::string> mStored[4]; // doubles, Booleans, integers, pointers
    // Each name is followed by a blank; dmd_CompileModule splits the text into words again for the
    // link.
    std::string mLibraries;
    std::vector<std::string> mIncludeDirs;
    std::vector<std::string> mLibraryDirs;
};

T_DmdTranslation sDmd;

// The result is false in all cases, so a failing step can report and return in one statement. The
// attribute has the compiler check the arguments against the format.
bool dmdFail(const char *inFormat, ...) __attribute__((format(printf, 1, 2)));
bool dmdFail(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    KORVA_vError(inFormat, args);
    va_end(args);
    return false;
}

// The first word of a line: blanks skipped, ended by a blank, a tab or a carriage return.
std::string dmdFirstWord(const std::string &inLine) {
    // A keyword needs a blank after it to be recognised: "BEHAVIOR: {" gives "BEHAVIOR:", but
    // "BEHAVIOR:{" is one word and matches nothing.
    size_t start = inLine.find_first_not_of(" \t\r");
    if (start == std::string::npos)
        return "";
    size_t end = inLine.find_first_of(" \t\r", start);
    return inLine.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool dmdFirstTokenIs(const std::string &inLine, const char *inKeyword) {
    // Case is ignored, so "behavior:" is as good as "BEHAVIOR:".
    return strcasecmp(dmdFirstWord(inLine).c_str(), inKeyword) == 0;
}

bool dmdFirstTokenIsAny(const std::string &inLine, std::initializer_list<const char *> inWords) {
    for (const char *word : inWords)
        if (dmdFirstTokenIs(inLine, word))
            return true;
    return false;
}

// The next line without its "//" comment and its trailing blanks; with inSkip, blank lines and
// lines whose first word begins with '/' are passed over. False at the end of the file.
bool dmdReadLine(std::string &outLine, bool inSkip) {
    for (;;) {
        char buffer[kDmdLineSize];
        // The flag stays set after the end of the file, and dmdIsSectionKeyword takes it as the
        // end of a section, which is how the copy loop finishes.
        if (fgets(buffer, sizeof buffer, sDmd.mSource) == nullptr) {
            sDmd.mEof = true;
            outLine.clear();
            return false;
        }
        sDmd.mLine++;
        std::string line = buffer;
        size_t comment = line.find("//");
        if (comment != std::string::npos)
            line.erase(comment);
        size_t end = line.find_last_not_of(" \t\r\n");
        line.erase(end == std::string::npos ? 0 : end + 1);
        // The blank test comes first because a blank line has no first word to look at. Skipped
        // lines are already counted in mLine.
        if (inSkip &&
            (line.find_first_not_of(" \t\r") == std::string::npos || dmdFirstWord(line)[0] == '/'))
            continue;
        outLine = line;
        return true;
    }
}

bool dmdIsSectionKeyword(const std::string &inLine) {
    return sDmd.mEof ||
           dmdFirstTokenIsAny(inLine,
                              {"HEADER:", "INITIALIZE:", "BEHAVIOR:", "FINALIZE:", "ENDMODULE"});
}

// Joins lines with one blank until the test says the statement is complete; false at the end
// of the file or beyond the statement size.
template <typename Complete> bool dmdJoin(std::string &ioStatement, Complete inComplete) {
    // The size is left to the test: those in use also answer yes beyond kDmdStatementSize, and
    // their callers then look at the length. "INPUT a," followed by "b;" becomes "INPUT a, b;".
    while (!inComplete(ioStatement)) {
        std::string next;
        if (!dmdReadLine(next, true))
            return false;
        ioStatement += " " + next;
    }
    return true;
}

// Blanks in place of ',', ';', '(' and ')', outside square brackets only when asked; blanks
// inside brackets removed then.
std::string dmdBlankPunctuation(const std::string &inText, bool inKeepBrackets) {
    // With brackets kept, "INPUT [7 : 0] d, e;" becomes "INPUT [7:0] d  e ", so that splitting at
    // blanks leaves the range as one word.
    std::string text;
    int depth = 0;
    for (char c : inText) {
        if (inKeepBrackets && c == '[')
            depth++;
        else if (inKeepBrackets && c == ']' && depth > 0)
            depth--;
        if (depth > 0 && (c == ' ' || c == '\t'))
            continue;
        text += (depth == 0 && strchr(",;()", c) != nullptr) ? ' ' : c;
    }
    return text;
}

// Lines before MODULE are dropped. "MODULE ZCNT(clk, q);" splits into MODULE, ZCNT, clk and q,
// which gives two pins in that order, still without a direction.
bool dmdReadModule(std::string &ioLine) {
    while (!dmdFirstTokenIs(ioLine, "MODULE"))
        if (!dmdReadLine(ioLine, true))
            return dmdFail("DMD: MODULE keyword not found\n");
    // The semicolon has to stand at the end of the line here; in the declarations it may stand
    // anywhere.
    auto ends = [](const std::string &inText) {
        return inText.size() > kDmdStatementSize || (!inText.empty() && inText.back() == ';');
    };
    if (!dmdJoin(ioLine, ends) || ioLine.size() > kDmdStatementSize)
        return dmdFail("DMD: ; after MODULE not found\n");
    // Lines were joined with blanks, not line breaks, so one comment mark covers the whole
    // statement.
    fprintf(sDmd.mOutput, "// %s\n", ioLine.c_str());
    std::vector<std::string> words;
    if (!text_SplitWords(dmdBlankPunctuation(ioLine, false), true, 0, words))
        return false;
    if (words.size() < 2 || words[1][0] != 'Z')
        return dmdFail("DMD: type name of digital behavioral module must begin with Z character\n");
    // The keyword and the type name are no pins. The subtraction cannot wrap, since fewer than two
    // words were refused just above.
    if (words.size() - 2 > static_cast<size_t>(kDmdMaxPinBits))
        return dmdFail("DMD: too many pins (at most %d)...\n", kDmdMaxPinBits);
    for (size_t i = 2; i < words.size(); i++)
        sDmd.mPins.push_back({words[i], "", '?'});
    return true;
}

// One declaration keyword, with the way its statement is echoed into the C++ file and the wording
// of its split error.
struct T_DmdDeclaration {
    const char *mKeyword;
    bool mBlockComment; // "/* %s */" rather than "// %s"
    const char *mSplitFailure;
};

constexpr T_DmdDeclaration kDmdDeclarations[] = {
    {"INPUT", false, "input"},
    {"OUTPUT", false, "output"},
    {"PARAMETER", false, "parameter"},
    {"SIGNAL", false, "signal/reg"},
    {"REG", false, "signal/reg"},
    {"GLOBAL_DOUBLE", false, "global double"},
    {"GLOBAL_BOOLEAN", false, "global boolean"},
    {"GLOBAL_INTEGER", true, "global integer"},
    {"GLOBAL_PTR", true, "global pointer"},
};

const char *const kDmdStoredKinds[] = {"double", "boolean", "integer", "pointer"};

// Applies one split declaration statement.
bool dmdApply(const T_DmdDeclaration &inKind, const std::vector<std::string> &inWords) {
    const std::string keyword = inKind.mKeyword;
    size_t first = 1;
    std::string range;
    // A range stands right after the keyword and holds for all names of the statement: "INPUT
    // [7:0] a b" gives both pins [7:0]. Parameters and globals have no range, so their first word
    // is already a name.
    if (keyword != "PARAMETER" && keyword.compare(0, 7, "GLOBAL_") != 0 && inWords.size() > 1 &&
        inWords[1][0] == '[') {
        range = inWords[1];
        first = 2;
    }
    for (size_t i = first; i < inWords.size(); i++) {
        const std::string &name = inWords[i];
        if (keyword == "INPUT" || keyword == "OUTPUT") {
            // The pins exist since the MODULE statement and only get their direction and range
            // here, so the order of INPUT and OUTPUT statements does not affect the node numbers.
            for (T_DmdPin &pin : sDmd.mPins)
                if (pin.mName == name) {
                    pin.mDirection = keyword == "INPUT" ? 'I' : 'O';
                    pin.mRange = range;
                }
        } else if (keyword == "PARAMETER") {
            if (sDmd.mParams.size() == DMD_MAX_PARAMS)
                return dmdFail("DMD: too many parameters (at most %d)...\n", DMD_MAX_PARAMS);
            sDmd.mParams.push_back(name);
        } else if (keyword == "SIGNAL" || keyword == "REG") {
            if (sDmd.mSignals.size() == static_cast<size_t>(kDmdMaxInternals))
                return dmdFail("DMD: too many internal signals...\n");
            sDmd.mSignals.push_back({name, range});
        }
    }
    for (int kind = 0; kind < 4; kind++) {
        if (keyword != std::string("GLOBAL_") + (kind == 0   ? "DOUBLE"
                                                 : kind == 1 ? "BOOLEAN"
                                                 : kind == 2 ? "INTEGER"
                                                             : "PTR"))
            continue;
        std::vector<std::string> &names = sDmd.mStored[kind];
        // The words include the keyword, hence the minus one. The whole statement is measured
        // before any of its names is added.
        if (names.size() + inWords.size() - 1 > DMD_MAX_STORED)
            return dmdFail("DMD: too many global %s variables...\n", kDmdStoredKinds[kind]);
        names.insert(names.end(), inWords.begin() + 1, inWords.end());
    }
    return true;
}

// Takes the first line of a statement, completes it from the source, echoes it as a comment and
// passes its words to dmdApply.
bool dmdReadDeclaration(const T_DmdDeclaration &inKind, std::string &ioLine) {
    auto complete = [](const std::string &inText) {
        return inText.size() > kDmdStatementSize || inText.find(';') != std::string::npos;
    };
    if (!dmdJoin(ioLine, complete))
        return dmdFail("DMD: ; after %s not found\n",
                       strcmp(inKind.mKeyword, "REG") == 0 ? "SIGNAL" : inKind.mKeyword);
    // Tested only now because the completion test also accepts a statement that has grown too
    // long.
    if (ioLine.size() > kDmdStatementSize)
        return dmdFail("DMD: %s declaration longer than %zu characters (line %ld)\n",
                       inKind.mKeyword, kDmdStatementSize, sDmd.mLine);
    if (inKind.mBlockComment)
        fprintf(sDmd.mOutput, "/* %s */\n", ioLine.c_str());
    else
        fprintf(sDmd.mOutput, "// %s\n", ioLine.c_str());
    const std::string keyword = inKind.mKeyword;
    bool keepBrackets = keyword == "INPUT" || keyword == "OUTPUT" || keyword == "PARAMETER";
    std::vector<std::string> words;
    if (!text_SplitWords(dmdBlankPunctuation(ioLine, keepBrackets), false, 0, words))
        return dmdFail("DMD: error translating %s declaration line (%ld)\n", inKind.mSplitFailure,
                       sDmd.mLine);
    return dmdApply(inKind, words);
}

// One letter for each pin name, unlike the prototype in dmdWriteDefines, which has one for each
// bit.
std::string dmdDirectionLetters() {
    std::string letters;
    for (const T_DmdPin &pin : sDmd.mPins)
        letters += pin.mDirection;
    return letters;
}

// Ends with the first section keyword in ioLine, where dmdTranslate picks it up.
bool dmdTranslateDeclarations(std::string &ioLine) {
    if (!dmdReadModule(ioLine))
        return false;
    for (;;) {
        if (!dmdReadLine(ioLine, true))
            return dmdFail("DMD: no BEHAVIOR: section found...\n");
        if (dmdFirstTokenIsAny(ioLine, {"HEADERS:", "FINALIZE:", "INITIALIZE:", "BEHAVIOR:"})) {
            // No declaration can follow a section keyword, so a '?' still left marks a pin that
            // neither INPUT nor OUTPUT named: "IO?" points to the third pin.
            std::string letters = dmdDirectionLetters();
            if (letters.find('?') != std::string::npos)
                return dmdFail("DMD: bad name '%s'...\n", letters.c_str());
            return true;
        }
        const T_DmdDeclaration *kind = nullptr;
        for (const T_DmdDeclaration &declaration : kDmdDeclarations)
            if (dmdFirstTokenIs(ioLine, declaration.mKeyword))
                kind = &declaration;
        // A line with no known keyword goes through as it stands, and so becomes C++ at file scope
        // ahead of the macros.
        if (kind == nullptr)
            fprintf(sDmd.mOutput, "%s\n", ioLine.c_str());
        else if (!dmdReadDeclaration(*kind, ioLine))
            return false;
    }
}

// The text between the first pair of double quotes after the pragma word.
bool dmdQuoted(const std::string &inLine, size_t inFrom, std::string &outText) {
    // An empty pair of quotes is refused like a missing one.
    size_t open = inLine.find('"', inFrom);
    size_t close = open == std::string::npos ? open : inLine.find('"', open + 1);
    if (close == std::string::npos || close == open + 1)
        return false;
    outText = inLine.substr(open + 1, close - open - 1);
    return true;
}

bool dmdPragma(const std::string &inLine) {
    std::vector<std::string> words;
    std::string text = inLine.substr(inLine.find('#') + 1);
    if (!text_SplitWords(text, false, 1, words) || words.size() < 2)
        return dmdFail("DMD: %s pragma option unknown\n", "");
    const std::string &option = words[1];
    // Paths are taken from the raw line behind the option rather than from the split words, so
    // blanks inside the quotes are kept.
    size_t after = inLine.find(option) + option.size();
    std::string directory;
    if (option == "library") {
        // A library option without a name is accepted and adds nothing.
        if (words.size() > 2)
            sDmd.mLibraries += words[2] + " ";
        return true;
    }
    if (option == "librarypath") {
        if (!dmdQuoted(inLine, after, directory))
            return dmdFail("DMD: missing library path in line (%ld)\n", sDmd.mLine);
        sDmd.mLibraryDirs.push_back(directory);
        return true;
    }
    if (option == "includepath") {
        if (!dmdQuoted(inLine, after, directory))
            return dmdFail("DMD: \" missing include path in line (%ld)\n", sDmd.mLine);
        sDmd.mIncludeDirs.push_back(directory);
        return true;
    }
    return dmdFail("DMD: %s pragma option unknown\n", option.c_str());
}

// Copies a section up to the line that ends it, which stays in the line.
bool dmdCopySection(const char *inSection, std::string &ioLine) {
    bool headers = strcmp(inSection, "HEADERS") == 0;
    for (;;) {
        // Blank lines are read as well: dropping one would shift the lines below it against the
        // number given in #line. The end of the file also gives true, and dmdWriteSections tests
        // mEof afterwards.
        if (!dmdReadLine(ioLine, false) || dmdIsSectionKeyword(ioLine))
            return true;
        if (!headers) {
            fprintf(sDmd.mOutput, "%s\n", ioLine.c_str());
            continue;
        }
        size_t start = ioLine.find_first_not_of(" \t");
        if (start == std::string::npos || ioLine[start] != '#')
            continue;
        std::string directive = dmdFirstWord(ioLine.substr(start + 1));
        if (directive == "pragma") {
            if (!dmdPragma(ioLine))
                return false;
        } else {
            fprintf(sDmd.mOutput, "%s\n", ioLine.c_str());
        }
    }
}

// Each of these names becomes a macro, so one name in two lists would be defined twice. Names are
// compared between the three lists, not within one, and the first clash is the one reported.
bool dmdDuplicates() {
    const char *duplicate = nullptr;
    for (const T_DmdPin &pin : sDmd.mPins) {
        for (const T_DmdSignal &signal : sDmd.mSignals)
            if (duplicate == nullptr && pin.mName == signal.mName)
                duplicate = pin.mName.c_str();
        for (const std::string &param : sDmd.mParams)
            if (duplicate == nullptr && pin.mName == param)
                duplicate = pin.mName.c_str();
    }
    for (const T_DmdSignal &signal : sDmd.mSignals)
        for (const std::string &param : sDmd.mParams)
            if (duplicate == nullptr && signal.mName == param)
                duplicate = signal.mName.c_str();
    if (duplicate != nullptr)
        return dmdFail("DMD: duplicate name '%s' in pins, parameters and signals...\n", duplicate);
    return true;
}

// A range "[a:b]" with both bounds from 0 to 31: 1, 0 when it is no range, -1 out of bounds.
int dmdRange(const std::string &inRange, int &outA, int &outB) {
    char tail = '\0';
    // "[7:0]" yields 7, 0 and ']', the three conversions needed. "[7]" stops after one and is no
    // range; "[0:32]" is a range but out of bounds. Either bound may be the larger.
    if (sscanf(inRange.c_str(), "[%d:%d%c", &outA, &outB, &tail) != 3 || tail != ']')
        return 0;
    return outA >= 0 && outA <= 31 && outB >= 0 && outB <= 31 ? 1 : -1;
}

// The macros expand to expressions on inInstance, so they work only where that name is in scope,
// as in the section functions. outPrototype receives one direction letter for each pin bit.
bool dmdWriteDefines(std::string &outPrototype) {
    FILE *out = sDmd.mOutput;
    fprintf(out, "// module parameters\n");
    for (size_t i = 0; i < sDmd.mParams.size(); i++)
        fprintf(out, "#define %s inInstance->param[%zu]\n", sDmd.mParams[i].c_str(), i);
    const char *const titles[] = {"doubles", "Booleans", "long integers", "void pointers"};
    const char *const arrays[] = {"g_dbl", "g_boo", "g_lng", "g_ptr"};
    for (int kind = 0; kind < 4; kind++) {
        fprintf(out, "// module global (stored) %s\n", titles[kind]);
        for (size_t i = 0; i < sDmd.mStored[kind].size(); i++)
            fprintf(out, "#define %s inInstance->%s[%zu]\n", sDmd.mStored[kind][i].c_str(),
                    arrays[kind], i);
    }
    fprintf(out, "// module pins\n");
    // Node number of the current pin's first bit. Pins take consecutive nodes in the order of the
    // MODULE statement.
    int p = 0;
    for (const T_DmdPin &pin : sDmd.mPins) {
        const char *name = pin.mName.c_str();
        int a = 0;
        int b = 0;
        int width = 1;
        if (pin.mRange.empty()) {
            // While sValueIO is nonzero the name of a single pin reads the value of its node;
            // otherwise it gives the node number.
            fprintf(out,
                    "#define %s (sValueIO ? KORVA_VERILOG_GetValue(inInstance->node[%d]) : %d)\n",
                    name, p, p);
        } else {
            int range = dmdRange(pin.mRange, a, b);
            if (range == 0)
                return dmdFail("DMD: bad IO name '%s'...\n", pin.mRange.c_str());
            if (range < 0)
                return dmdFail("DMD: bad IO index '%s' (range for a bus index is 0..31)...\n",
                               pin.mRange.c_str());
            // Bits are counted from the first bound. With "[7:0]" starting at node 1, bit 7 is
            // node 1 and bit 0 is node 8; with "[0:7]" bit 0 is node 1.
            fprintf(out,
                    "#define %s(u) (sValueIO ? "
                    "KORVA_VERILOG_GetValue(inInstance->node[%d+abs(u-%d)]) : (%d+abs(u-%d)))\n",
                    name, p, a, p, a);
            fprintf(out, "#define %s_value(u,v) cudg_gbl(inInstance,%d,%d,u,v)\n", name, p, a);
            fprintf(out, "#define %s_signed(u,v) cudg_gbls(inInstance,%d,%d,u,v)\n", name, p, a);
            fprintf(out, "#define %s_unknown(u,v) cudg_unk(inInstance,%d,%d,u,v)\n", name, p, a);
            // Expands to five arguments, so a single use fills that many parameters of a call.
            fprintf(out, "#define %s_bus(u,v) inInstance,%d,%d,u,v\n", name, p, a);
            width = abs(a - b) + 1;
        }
        if (p + width > kDmdMaxPinBits)
            return dmdFail("DMD: too many pin bits (at most %d)...\n", kDmdMaxPinBits);
        // A single input, an input "[7:0]" and a single output give nine times 'I' and one 'O',
        // and p ends at 10.
        outPrototype.append(width, pin.mDirection);
        p += width;
    }
    if (outPrototype.find('?') != std::string::npos)
        return dmdFail("DMD: bad name '%s'...\n", outPrototype.c_str());
    fprintf(out, "// module internal memoried signals\n");
    // Next free slot of internal[]. A signal "[3:0]" starting at 0 takes slots 0 to 3, with bit 3
    // in slot 0, and the next signal starts at 4.
    int s = 0;
    for (const T_DmdSignal &signal : sDmd.mSignals) {
        const char *name = signal.mName.c_str();
        if (signal.mRange.empty()) {
            fprintf(out, "#define %s inInstance->internal[%d]\n", name, s++);
            continue;
        }
        int a = 0;
        int b = 0;
        int range = dmdRange(signal.mRange, a, b);
        if (range == 0)
            return dmdFail("DMD: bad name '%s'...\n", signal.mRange.c_str());
        if (range < 0)
            return dmdFail("DMD: bad index '%s' (range for a bus index is 0..31)...\n",
                           signal.mRange.c_str());
        fprintf(out, "#define %s(u) inInstance->internal[%d+abs(u-%d)]\n", name, s, a);
        fprintf(out, "#define %s_value(u,v) cudg_gsl(inInstance,%d,%d,u,v)\n", name, s, a);
        fprintf(out, "#define %s_signed(u,v) cudg_gsls(inInstance,%d,%d,u,v)\n", name, s, a);
        fprintf(out, "#define %s_unknown(u,v) cudg_unks(inInstance,%d,%d,u,v)\n", name, s, a);
        s += abs(a - b) + 1;
        if (s > DMD_MAX_INTERNALS)
            return dmdFail("DMD: too many internal signals...\n");
    }
    // Gives the module's text a second name for the instance.
    fprintf(out, "\n#define udg inInstance\n\n");
    return true;
}

// Starts with a section keyword in ioLine. dmdCopySection moves ioLine on to the next one, so the
// sections may come in any order, and the loop ends at the first line that is none of the three.
bool dmdWriteSections(std::string &ioLine, const std::string &inPrototype) {
    FILE *out = sDmd.mOutput;
    bool seen[3] = {false, false, false};
    const char *const keywords[] = {"INITIALIZE:", "BEHAVIOR:", "FINALIZE:"};
    for (;;) {
        int section = -1;
        for (int i = 0; i < 3 && !sDmd.mEof; i++)
            if (dmdFirstTokenIs(ioLine, keywords[i]))
                section = i;
        if (section < 0)
            break;
        // Only the head of the function is written; its braces have to come from the section's own
        // text.
        if (section == 0)
            fprintf(out, "DLL_EXPORT void DMD_Initialize(RKORVAUDG *inInstance)\n");
        else if (section == 1)
            fprintf(out, "static short sValueIO = TRUE;\nstatic short sIndexIO = -1;\n"
                         "DLL_EXPORT void DMD_Compute(RKORVAUDG *inInstance, double simtime)\n");
        else
            fprintf(out, "DLL_EXPORT void DMD_Finalize(RKORVAUDG *inInstance)\n");
        // The next line of the C++ file is the line after the keyword in the source.
        fprintf(out, "#line %ld \"%s\"\n", sDmd.mLine + 1, text_CLiteral(sDmd.mSourceName).c_str());
        seen[section] = true;
        // dmdCopySection knows sections without the colon.
        std::string name = keywords[section];
        name.pop_back();
        if (!dmdCopySection(name.c_str(), ioLine))
            return false;
    }
    // Tested before ENDMODULE because the line is empty at the end of the file and would be
    // reported as an unexpected word.
    if (sDmd.mEof)
        return dmdFail("DMD: ENDMODULE keyword missing\n");
    if (!dmdFirstTokenIs(ioLine, "ENDMODULE"))
        return dmdFail("DMD: unexpected %s at line (%ld)\n", ioLine.c_str(), sDmd.mLine);
    if (!seen[1])
        return dmdFail("DMD: behavior section is missing\n");
    // INITIALIZE and FINALIZE may be left out of a module; an empty function then keeps the entry
    // point in the library.
    if (!seen[0])
        fprintf(out, "DLL_EXPORT void DMD_Initialize(RKORVAUDG *inInstance)\n{\n}\n\n");
    if (!seen[2])
        fprintf(out, "DLL_EXPORT void DMD_Finalize(RKORVAUDG *inInstance)\n{\n}\n\n");
    fprintf(out,
            "DLL_EXPORT void DMD_GetReleaseString(char *outReleaseString)\n{\n"
            "   strcpy(outReleaseString,\"%s\");\n}\n\n",
            catalog_KernelRelease());
    // The pin count is the length of the prototype, so it counts bits and not names: a clock, an
    // eight-bit bus and one output are 10 pins.
    fprintf(out,
            "DLL_EXPORT void DMD_GetPrototype(short *outParamNb, short *outPinNb, char "
            "*outStringIO, short inSize)\n{\n"
            "   strncpy(outStringIO, \"%s\", inSize);\n"
            "   *outParamNb = %zu;\n"
            "   *outPinNb   = %zu;\n}\n\n",
            inPrototype.c_str(), sDmd.mParams.size(), inPrototype.size());
    return true;
}

// The translation proper, with both files open.
bool dmdTranslate() {
    time_t now = time(nullptr);
    std::string date = ctime(&now);
    // ctime ends its text with a line break, which would split the heading comment.
    if (!date.empty() && date.back() == '\n')
        date.pop_back();
    fprintf(sDmd.mOutput, "/*\n * Source: %s, Date: %s\n */\n#include \"zddllhdr\"\n\n",
            sDmd.mSourceName.c_str(), date.c_str());
    // Starts empty, which makes dmdReadModule read on until it meets MODULE.
    std::string line;
    if (!dmdTranslateDeclarations(line))
        return false;
    // The headers go out before the macros; otherwise a parameter or pin name could replace the
    // same word inside an included file.
    if (dmdFirstTokenIs(line, "HEADERS:") && !dmdCopySection("HEADERS", line))
        return false;
    std::string prototype;
    // The names are checked before a macro is written, and the first step that fails skips the
    // rest.
    return dmdDuplicates() && dmdWriteDefines(prototype) && dmdWriteSections(line, prototype);
}

// Makes a list of pointers ended by a null. They point into the given strings, so the vector must
// stay unchanged while the list is in use.
std::vector<const char *> dmdList(const std::vector<std::string> &inTexts) {
    std::vector<const char *> list;
    for (const std::string &text : inTexts)
        list.push_back(text.c_str());
    list.push_back(nullptr);
    return list;
}

} // namespace

// Returns 1 only when the text was translated and fully written. The tables are not emptied here:
// call dmd_FreeTranslatorBuffers first, or the pins and names of an earlier translation are still
// in them.
int16_t dmd_TranslateModule(const char *inDirectory, const char *inFileName,
                            const char *inBaseName) {
    std::string source = platform_JoinPath(inDirectory, inFileName);
    std::string output = platform_JoinPath(inDirectory, std::string(inBaseName) + ".cpp");
    sDmd.mSource = fopen(source.c_str(), "r");
    if (sDmd.mSource == nullptr) {
        KORVA_Error("unable to open file '%s' to read\n", source.c_str());
        return 0;
    }
    sDmd.mOutput = fopen(output.c_str(), "w");
    if (sDmd.mOutput == nullptr) {
        fclose(sDmd.mSource);
        KORVA_Error("unable to open file '%s' to write\n", output.c_str());
        return 0;
    }
    sDmd.mSourceName = source;
    sDmd.mLine = 0;
    sDmd.mEof = false;
    bool translated = dmdTranslate();
    fclose(sDmd.mSource);
    // Buffered text may fail to reach the disk only at the close, so its result counts as part of
    // the translation.
    bool written = fclose(sDmd.mOutput) == 0;
    sDmd.mSource = nullptr;
    sDmd.mOutput = nullptr;
    if (translated && !written)
        KORVA_Error("unable to write file '%s'\n", output.c_str());
    return translated && written ? 1 : 0;
}

// Puts the defaults back into every field. Open files are not closed, so this must not be called
// while a translation is running.
void dmd_FreeTranslatorBuffers() {
    sDmd = T_DmdTranslation();
}

// Translates, compiles and links one module, and returns 1 once the library is built. Each failure
// after the path checks empties the tables before returning.
int16_t dmd_CompileModule(const char *inSourcePath) {
    T_CompileSettings settings;
    if (!compiler_ReadSettings(&settings))
        return 0;
    std::string path;
    if (inSourcePath == nullptr || !platform_MakeAbsolute(inSourcePath, path))
        return 0;
    size_t nameStart = platform_FileNameStart(path);
    if (nameStart >= path.size())
        return 0;
    std::string directory = platform_ParentDir(path);
    std::string fileName = path.substr(nameStart);
    // The text from the last dot on is cut: "zcnt.v2.c" gives "zcnt.v2". Without a dot rfind gives
    // npos and the whole name is kept.
    std::string baseName = fileName.substr(0, fileName.rfind('.'));
    // dmd_TranslateModule only adds to the tables, so they have to be empty at this point.
    dmd_FreeTranslatorBuffers();
    if (!dmd_TranslateModule(directory.c_str(), fileName.c_str(), baseName.c_str())) {
        KORVA_Error("translation error processing '%s' (check source syntax)\n", inSourcePath);
        dmd_FreeTranslatorBuffers();
        return 0;
    }
    // Looked up only after a good translation, so a source with errors leaves the loaded library
    // in place. The library is unloaded before the link writes one of the same base name, and
    // loaded again after the build.
    RKORVAUDG *loaded = udg_FindLoadedInstance(baseName.c_str());
    if (loaded != nullptr)
        dmd_UnloadModuleLibrary(loaded);
    sDmd.mLibraries += "digfn ";
    std::string links;
    std::vector<std::string> names;
    text_SplitWords(sDmd.mLibraries, false, 1, names);
    for (const std::string &name : names)
        links += compiler_LibraryWord(settings, name) + " ";
    // Both lists point into sDmd, so the tables may be emptied only after the compile and link
    // calls.
    std::vector<const char *> includes = dmdList(sDmd.mIncludeDirs);
    std::vector<const char *> libraryDirs = dmdList(sDmd.mLibraryDirs);
    std::string cpp = baseName + ".cpp";
    std::string object = baseName + "." + settings.mObjectExtension;
    // A failed compile skips the link.
    if (!KORVA_Compile(directory.c_str(), cpp.c_str(), includes.data()) ||
        !KORVA_Link(directory.c_str(), baseName.c_str(), "dmd", object.c_str(), libraryDirs.data(),
                    links.c_str())) {
        KORVA_Error("compilation error processing '%s'\n", inSourcePath);
        dmd_FreeTranslatorBuffers();
        return 0;
    }
    // At setting 2 the generated C++ file and the object stay beside the source. After a failed
    // build they are not removed at any setting.
    if (settings.mDebug != 2) {
        remove(platform_JoinPath(directory, cpp).c_str());
        remove(platform_JoinPath(directory, object).c_str());
    }
    if (loaded != nullptr)
        dmd_LoadModuleLibrary(loaded);
    dmd_FreeTranslatorBuffers();
    return 1;
}
