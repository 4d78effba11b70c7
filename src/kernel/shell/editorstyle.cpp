// The look of an editor: the lexer and keywords chosen by the file's extension, the colours of
// the editor preferences, and the classifier of the kernel's own lexers for netlists, logs and
// reports, and operating-point listings.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "kernel/shell/editor.h"
#include "kernel/core/preferences.h"
#include "kernel/viewer/resources.h"
#include "korva/preferences.h"

namespace {

// clang-format off
constexpr const char *kDotDirectives =
    ".ac .archive .break .bypass .calibrate .capamin .check .clk .connect .createicdfile "
    ".createhisfile .dc .delayshrink .digits .dv .endl .ends .end .eps .erc .exclusive .filt "
    ".finish .flavor .gbdsmos .gdsmos .global .gmin .gmindc .gminjunc .h .hierchar .hist "
    ".highcapa .highlevel .ic .ilv .imbalancelocate .imaxjunc .initialtime .inc .include .info "
    ".iteracc .itermax .lib .lprint .lprintall .lowcapa .lowlevel .lrisedual .ltrace .lufreq "
    ".map .math .mc .mcmod .meas .measure .method .model .montecarlo .nodeset .noise .param "
    ".paramsweep .pivmin .plot .powerup .print .printall .op .ophelp .option .options .rand "
    ".ref_trace_comments .relax .runmontecarlo .selectdelay .setvalue .smallopwindow .snr .step "
    ".subckt .temp .timescale .toggletest .tolerance .trace .tran .unkzone .useop .vhdl "
    ".vhdlprint .vhdlprintall .vhdltrace .viewspikes .vinrange .vstart .waveform ";

// The keyword lists are blank-separated and handed to the control together with the lexer in
// editor_ApplyStyle. The lists for C, Ada, VHDL and Verilog are not consulted by the classifier
// below, which knows just the dot directives and the operating-point word.
constexpr const char *kCppKeywords =
    "asm auto bool break case catch char class const const_cast continue default delete do "
    "double dynamic_cast else enum explicit export extern false float for friend goto if inline "
    "int long mutable namespace new operator private protected public register reinterpret_cast "
    "return short signed sizeof static static_cast struct switch template this throw true try "
    "typedef typeid typename union unsigned using virtual void volatile wchar_t while";

constexpr const char *kAdaKeywords =
    "abort abstract accept access aliased all array at begin body case constant declare delay "
    "delta digits do else elsif end entry exception exit for function generic goto if in is "
    "limited loop new null of others out package pragma private procedure protected raise range "
    "record renames requeue return reverse select separate subtype tagged task terminate then "
    "type until use when while with";

constexpr const char *kVhdlKeywords =
    "abs access across after alias all and architecture array assert attribute begin block body "
    "break buffer bus case component configuration constant disconnect downto else elsif end "
    "entity exit file for function generate generic group guarded if impure in inertial inout is "
    "label library limit linkage literal loop map mod nand nature new next noise nor not null of "
    "on open or others out package port postponed procedural procedure process pure quantity "
    "range record reference register reject rem report return rol ror select severity shared "
    "signal sla sll spectrum sra srl subnature subtype terminal then through to tolerance "
    "transport type unaffected units until use variable wait when while with xnor xor";

// Verilog runs on the same lexer as C, so this list and its own colour rules are what set the two
// apart.
constexpr const char *kVerilogKeywords =
    "abs absdelay acos acosh ac_stim always analog analysis and asin asinh assign atan atan2 "
    "atanh begin branch buf bufif0 bufif1 case casex casez ceil cmos connectrules cos cosh cross "
    "ddt deassign default defparam disable discipline driver_update edge else end enddiscipline "
    "endcase endconnectrules endmodule endfunction endnature endprimitive endspecify endtable "
    "endtask event exclude exp final_step flicker_noise floor flow for force forever fork from "
    "function generate genvar ground highz0 highz1 hypot idt idtmod if ifnone inf initial "
    "initial_step inout input integer join laplace_nd laplace_np laplace_zd laplace_zp large "
    "last_crossing limexp ln log macromodule max medium min module nand nature negedge "
    "net_resolution nmos noise_table nor not notif0 notif1 or output parameter pmos posedge "
    "potential pow primitive pull0 pull1 pullup pulldown rcmos real realtime reg release repeat "
    "rnmos rpmos rtran rtranif0 rtranif1 scalared sin sinh slew small specify specparam sqrt "
    "strong0 strong1 supply0 supply1 table tan tanh task time timer tran tranif0 tranif1 "
    "transition tri tri0 tri1 triand trior trireg vectored wait wand weak0 weak1 while "
    "white_noise wire wor wreal xnor xor zi_nd zi_np zi_zd zi_zp";

// isKeyword compares with this word as a literal of its own, so a change here has to be made there
// as well.
constexpr const char *kOperatingPointKeywords = "end_use_op_tag ";
// clang-format on

enum T_Family {
    // The family selects the colours and is kept apart from the lexer because C and Verilog share
    // one lexer but not one set of rules.
    kFamilyC,
    kFamilyVerilog,
    kFamilyAda,
    kFamilyVhdl,
    kFamilyNetlist,
    kFamilyLog,
    kFamilyOperatingPoint,
    kFamilyNone
};

// One row ties a set of extensions to the lexer, the keywords and the colour family. The keywords
// are null where a lexer has none, as for logs.
struct T_LexerRow {
    const char *mExtensions; // blank-separated, without the dot
    T_Family mFamily;
    int32_t mLexer;
    const char *mKeywords;
};

// The first row that lists the extension wins, so an extension belongs in one row only.
constexpr T_LexerRow kLexerRows[] = {
    {"c cpp cxx cc h hpp hxx hh ca cl", kFamilyC, kEditorLexerCpp, kCppKeywords},
    {"v va vams", kFamilyVerilog, kEditorLexerCpp, kVerilogKeywords},
    {"ada ads adb", kFamilyAda, kEditorLexerAda, kAdaKeywords},
    {"vhd vhdl", kFamilyVhdl, kEditorLexerVhdl, kVhdlKeywords},
    {"ckt cir sp spi inc lib mdl net nsx pat", kFamilyNetlist, kEditorLexerNetlist, kDotDirectives},
    {"log rpt", kFamilyLog, kEditorLexerLog, nullptr},
    {"op bop", kFamilyOperatingPoint, kEditorLexerOperatingPoint, kOperatingPointKeywords},
};

// Stands for a path without a known extension. No entry of familyColors has its family, so such a
// text gets no colours.
constexpr T_LexerRow kNoLexer = {"", kFamilyNone, kEditorLexerNone, nullptr};

// Finds the row by the text after the last dot. "/w/amp.CIR" gives the netlist row; "amp." and
// "Untitled.txt" give kNoLexer. So does "/work.d/amp", because a slash after the last dot means
// that the dot belongs to a directory. The reference points at a constant table and stays valid.
const T_LexerRow &lexerRowOf(const char *inPath) {
    const char *dot = inPath != nullptr ? strrchr(inPath, '.') : nullptr;
    if (dot == nullptr || dot[1] == '\0' || strchr(dot, '/') != nullptr)
        return kNoLexer;
    std::string_view extension = dot + 1;
    for (const T_LexerRow &row : kLexerRows) {
        std::string_view list = row.mExtensions;
        for (size_t start = 0; start < list.size();) {
            size_t end = list.find(' ', start);
            if (end == std::string_view::npos)
                end = list.size();
            std::string_view candidate = list.substr(start, end - start);
            // The candidate is a slice of the list with no terminator, so the sizes are compared
            // first. This also keeps "h" from matching "hpp".
            if (candidate.size() == extension.size() &&
                strncasecmp(candidate.data(), extension.data(), extension.size()) == 0)
                return row;
            start = end + 1;
        }
    }
    return kNoLexer;
}

// The editor colours: 0 comments, 1 strings, 2 numbers, 3 keywords, 4 operators, 5 formulas,
// 6 environment variables. Each style of a family takes one of them, or a fixed colour.
constexpr uint32_t kRed = 0x0000FF;
// The red part is in the lowest byte: 0x0080FF is red 0xFF, green 0x80 and blue 0.
constexpr uint32_t kOrange = 0x0080FF;
constexpr int32_t kFixed = -1;

// How one style of a lexer is coloured. mFixed counts only when mColor is kFixed. {10, 3, 0, 1}
// gives style 10 the editor colour 3 and marks it as a hot spot.
struct T_StyleRule {
    int32_t mStyle;
    int32_t mColor; // editor colour index, or kFixed
    uint32_t mFixed = 0;
    int32_t mHotSpot = 0;
};

struct T_FamilyColors {
    T_Family mFamily;
    std::vector<T_StyleRule> mRules;
};

// The rules are built on the first call and kept. For netlists, logs and listings the style
// numbers are the kStyle values that editor_StyleLine writes, so the two must change together.
// Logs have no rule for comments and listings none for references, because the classifier does not
// produce those styles there.
const std::vector<T_FamilyColors> &familyColors() {
    static const std::vector<T_FamilyColors> kColors = {
        {kFamilyC, {{1, 0}, {2, 0}, {3, 0}, {15, 0}, {6, 1}, {4, 2}, {5, 3}, {9, 3}, {10, 4}}},
        {kFamilyVerilog, {{1, 0}, {2, 0}, {3, 0}, {15, 0}, {6, 1}, {4, 2}, {5, 3}, {10, 4}}},
        {kFamilyAda, {{10, 0}, {7, 1}, {3, 2}, {1, 3}}},
        {kFamilyVhdl, {{1, 0}, {2, 0}, {4, 1}, {3, 2}, {8, 3}, {5, 4}, {9, 4}}},
        {kFamilyNetlist, {{3, 0}, {5, 1}, {4, 2}, {7, 3}, {6, 4}, {8, 5}, {9, 6}, {10, 3, 0, 1}}},
        {kFamilyLog,
         {{1, kFixed, kRed},
          {2, kFixed, kOrange},
          {5, 1},
          {4, 2},
          {7, 3},
          {6, 4},
          {8, 5},
          {9, 6},
          {10, 3, 0, 1}}},
        {kFamilyOperatingPoint, {{3, 0}, {5, 1}, {4, 2}, {7, 3}, {6, 4}, {8, 5}, {9, 6}}},
    };
    return kColors;
}

// ---- The classifier ----

bool isWordStart(unsigned char inChar) {
    // Bytes from 0x80 up count as letters, so a name in UTF-8 stays in one piece. Whatever is
    // accepted here must also be accepted by isWordPart: otherwise the word loop in
    // editor_StyleLine would not move past the character and would never end.
    return isalpha(inChar) || inChar == '_' || inChar == '.' || inChar >= 0x80;
}

bool isWordPart(unsigned char inChar) {
    // Digits, brackets, colons and the other signs here continue a word, so "xamp.out[3]" is one
    // plain word and its 3 is not coloured as a number.
    return isalnum(inChar) || inChar == '_' || inChar == '.' || inChar == '!' || inChar == '#' ||
           inChar == '[' || inChar == ']' || inChar == ':' || inChar >= 0x80;
}

// Splits the directive list once, on first use. The views point into the string literal, which
// lives as long as the program, so no copies are needed.
const std::unordered_set<std::string_view> &dotDirectives() {
    static const std::unordered_set<std::string_view> kSet = [] {
        std::unordered_set<std::string_view> set;
        std::string_view list = kDotDirectives;
        for (size_t start = 0; start < list.size();) {
            size_t end = list.find(' ', start);
            if (end == std::string_view::npos)
                end = list.size();
            // Two blanks in a row would give an empty piece, which must not become a directive.
            if (end > start)
                set.insert(list.substr(start, end - start));
            start = end + 1;
        }
        return set;
    }();
    return kSet;
}

// Compares the whole word in lower case, so the lists must be in lower case: ".TRAN" matches
// ".tran", while ".tran1" does not match. Words of 40 bytes or more are turned down, as they would
// not fit the buffer. Any lexer but the netlist and operating-point ones gets false.
bool isKeyword(int32_t inLexer, const char *inWord, int32_t inLength) {
    char lower[40];
    if (inLength <= 0 || inLength >= static_cast<int32_t>(sizeof lower))
        return false;
    for (int32_t i = 0; i < inLength; i++)
        lower[i] = static_cast<char>(tolower(static_cast<unsigned char>(inWord[i])));
    std::string_view word(lower, static_cast<size_t>(inLength));
    if (inLexer == kEditorLexerOperatingPoint)
        return word == "end_use_op_tag";
    return inLexer == kEditorLexerNetlist && dotDirectives().count(word) != 0;
}

// A whole line is an error or a warning of a report when it says so first.
unsigned char logLineStyle(const char *inLine, int32_t inLength) {
    int32_t i = 0;
    while (i < inLength && (inLine[i] == ' ' || inLine[i] == '\t'))
        i++;
    // The length is checked first, so the comparison stays inside the line. It is a prefix test: "
    // Errors: 3" counts as an error line, "3 errors" does not.
    auto startsWith = [&](const char *inWord) {
        size_t length = strlen(inWord);
        return static_cast<size_t>(inLength - i) >= length &&
               strncasecmp(inLine + i, inWord, length) == 0;
    };
    if (startsWith("error"))
        return kStyleError;
    if (startsWith("warning"))
        return kStyleWarning;
    return 0;
}

// The end of a path that starts at inStart: letters, digits and the characters of file names,
// up to a blank, a quote or a parenthesis.
int32_t pathEnd(const char *inLine, int32_t inLength, int32_t inStart) {
    // In "/w/amp.cir(12)" the path ends before the parenthesis, after 10 characters, which leaves
    // the line number out of the reference.
    int32_t i = inStart;
    while (i < inLength && !isspace(static_cast<unsigned char>(inLine[i])) &&
           strchr("\"'(),;{}<>=", inLine[i]) == nullptr)
        i++;
    return i;
}

} // namespace

int32_t editor_LexerOfPath(const char *inPath) {
    return lexerRowOf(inPath).mLexer;
}

// Walks the line from left to right, one token per round, and each round must move i forward.
// Lines are classified on their own with nothing carried over, so an open quote or brace ends with
// its line. outStyles must hold inLength bytes. The order of the tests matters, since several
// tokens can start with the same character.
void editor_StyleLine(int32_t inLexer, const char *inLine, int32_t inLength,
                      unsigned char *outStyles) {
    // Blanks and words that are no keyword keep this style 0.
    memset(outStyles, 0, static_cast<size_t>(inLength));
    auto fill = [&](int32_t inFrom, int32_t inTo, unsigned char inStyle) {
        memset(outStyles + inFrom, inStyle, static_cast<size_t>(inTo - inFrom));
    };
    unsigned char lineStyle = inLexer == kEditorLexerLog ? logLineStyle(inLine, inLength) : 0;
    // The line is coloured as a whole first. Paths, quoted texts, formulas and variables are then
    // written over it, while numbers and operators leave it alone, so an error line stays red and
    // its file reference can still be told apart.
    if (lineStyle != 0)
        fill(0, inLength, lineStyle);
    int32_t i = 0;
    while (i < inLength && (inLine[i] == ' ' || inLine[i] == '\t'))
        i++;
    // A netlist's or listing's comment line.
    if (inLexer != kEditorLexerLog && i < inLength && inLine[i] == '*') {
        // This holds for a star that is the first non-blank character; further along the line a
        // star is an operator.
        fill(i, inLength, kStyleComment);
        return;
    }
    bool references = inLexer != kEditorLexerOperatingPoint;
    while (i < inLength) {
        unsigned char c = static_cast<unsigned char>(inLine[i]);
        int32_t start = i;
        if (isspace(c)) {
            i++;
            continue;
        }
        // A path starts a word: "/", "~/" or "./" after a blank, a quote or "=".
        bool wordBoundary = i == 0 || isspace(static_cast<unsigned char>(inLine[i - 1])) ||
                            strchr("=\"'(,", inLine[i - 1]) != nullptr;
        // The boundary keeps a division from being read as a path: in "10/2" the slash follows a
        // digit and becomes an operator. A slash followed by a blank is no path either. This test
        // comes before those for words and operators, which would split "./amp.cir" at its slash.
        if (references && wordBoundary && i + 1 < inLength &&
            (c == '/' || ((c == '~' || c == '.') && inLine[i + 1] == '/')) &&
            !isspace(static_cast<unsigned char>(inLine[i + 1]))) {
            i = pathEnd(inLine, inLength, i);
            fill(start, i, kStyleReference);
            continue;
        }
        // A semicolon inside quotes or braces does not get here, because those branches take in
        // their whole text at once.
        if (inLexer != kEditorLexerLog && c == ';') {
            fill(i, inLength, kStyleComment);
            return;
        }
        if (c == '"' || c == '\'') {
            i++;
            while (i < inLength && inLine[i] != static_cast<char>(c))
                i++;
            // Steps over the closing quote; without one, i is already at the line's end and must
            // not pass it.
            i = std::min(i + 1, inLength);
            // A slash between the quotes makes the text a reference, quotes included. Otherwise
            // double quotes give a string and single quotes a formula.
            bool path = references && memchr(inLine + start, '/', static_cast<size_t>(i - start));
            fill(start, i, path ? kStyleReference : c == '"' ? kStyleString : kStyleFormula);
            continue;
        }
        if (c == '{') {
            while (i < inLength && inLine[i] != '}')
                i++;
            // The closing brace belongs to the formula; an unclosed one runs to the line's end.
            i = std::min(i + 1, inLength);
            fill(start, i, kStyleFormula);
            continue;
        }
        if (c == '$') {
            i++;
            // A bracketed name runs through its closing bracket, as in "${LIB}". A bare name stops
            // at the first character that is no letter, digit or underscore, so "$LIB/x" colours
            // "$LIB".
            if (i < inLength && (inLine[i] == '{' || inLine[i] == '(')) {
                char close = inLine[i] == '{' ? '}' : ')';
                while (i < inLength && inLine[i] != close)
                    i++;
                i = std::min(i + 1, inLength);
            } else {
                while (i < inLength &&
                       (isalnum(static_cast<unsigned char>(inLine[i])) || inLine[i] == '_'))
                    i++;
            }
            fill(start, i, kStyleVariable);
            continue;
        }
        // Has to come before the word test, because a dot can start either: ".5" is a number,
        // ".dc" a directive.
        if (isdigit(c) ||
            (c == '.' && i + 1 < inLength && isdigit(static_cast<unsigned char>(inLine[i + 1])))) {
            // A number with its exponent and scale suffix (1k, 2.5e-3, 10MEG).
            i++;
            // A sign continues the number just after an e or E: "2.5e-3" is one number, while
            // "1-2" is two with an operator between them. Letters are taken in as well, so a name
            // that starts with a digit, such as "2N3904", is coloured as a number throughout.
            while (i < inLength &&
                   (isalnum(static_cast<unsigned char>(inLine[i])) || inLine[i] == '.' ||
                    ((inLine[i] == '-' || inLine[i] == '+') &&
                     (inLine[i - 1] == 'e' || inLine[i - 1] == 'E'))))
                i++;
            if (lineStyle == 0)
                fill(start, i, kStyleNumber);
            continue;
        }
        if (isWordStart(c)) {
            while (i < inLength && isWordPart(static_cast<unsigned char>(inLine[i])))
                i++;
            // A word that is no keyword is left as it was, so in a log it keeps the colour of its
            // error or warning line.
            if (isKeyword(inLexer, inLine + start, i - start))
                fill(start, i, kStyleKeyword);
            continue;
        }
        // Anything left over is passed one byte at a time, which keeps the loop moving on
        // characters no branch knows.
        i++;
        if (lineStyle == 0 && strchr("=()[],+-*/<>!&|^%?:", c) != nullptr)
            fill(start, i, kStyleOperator);
    }
}

// Works from the path in the record, so after a change of path it has to run again for the lexer
// and colours to follow. With colouring switched off in the preferences the colour list stays
// empty, but the font, the lexer and the keywords are still applied.
void editor_ApplyStyle(void *inWindow) {
    T_EditorRecord *record = editor_Record(inWindow);
    if (record == nullptr)
        return;
    const T_LexerRow &row = lexerRowOf(record->mPath);
    std::vector<T_EditorStyleColor> colors;
    if (KORVA_GetViewerEditorColoring(0)) {
        for (const T_FamilyColors &family : familyColors()) {
            if (family.mFamily != row.mFamily)
                continue;
            // A fixed colour is taken from the rule itself, so the red and orange of log lines do
            // not follow the colour preferences.
            for (const T_StyleRule &rule : family.mRules)
                colors.push_back({rule.mStyle,
                                  rule.mColor == kFixed
                                      ? rule.mFixed
                                      : prefs_GetEditorColor(static_cast<int16_t>(rule.mColor), 0),
                                  rule.mHotSpot});
        }
    }
    // The styling points into colors, so the list must be complete by now and must outlive the
    // call below.
    T_EditorStyling styling = {viewer_GetTextFont(), row.mLexer, row.mKeywords, colors.data(),
                               static_cast<int32_t>(colors.size())};
    platform_EditorApplyStyle(inWindow, styling);
}
