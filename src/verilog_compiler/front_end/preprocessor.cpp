// The compiler directives and macro expansion, carried out in the middle of scanning: each
// routine reads what it needs straight from the lexer's input. Texts grow with what they read;
// nothing is cut at a fixed size.
#include "verilog_compiler/front_end/preprocessor.h"

#include <algorithm>
#include <cstring>

#include "verilog_compiler/front_end/lexer.h"
#include "verilog_compiler/front_end/session.h"

namespace {

V2K_DirectiveState sDirectives;

// A "`line" number beyond this is refused: lines counted on from it must stay in 32 bits.
constexpr int32_t kMaxLineNumber = 999999999;

// The expansion budget of a scan (V2K_SetExpansionLimits) and what is spent of it.
struct T_ExpansionBudget {
    long mMaxExpansions = V2K_MAX_EXPANSIONS;
    size_t mMaxBytes = V2K_MAX_EXPANSION_BYTES;
    long mExpansions = 0;
    size_t mBytes = 0;
    bool mExhausted = false;
};

T_ExpansionBudget sBudget;

V2K_Session &preprocessor_Session() {
    return *V2K_GetSession();
}

// An error of the source: reported at the current file and the line, and the parse fails.
void preprocessor_Error(int inNumber, int32_t inLine, const char *inArgument = nullptr) {
    V2K_Session &session = preprocessor_Session();
    session.reportAtCurrentFile(V2K_SEVERITY_ERROR, inNumber, inLine, inArgument);
    session.setParseOk(false);
}

bool preprocessor_IsWhite(int inCharacter) {
    return inCharacter == '\b' || inCharacter == '\t' || inCharacter == '\n' ||
           inCharacter == '\f' || inCharacter == '\r' || inCharacter == ' ';
}

bool preprocessor_IsWordCharacter(int inCharacter) {
    return (inCharacter >= 'a' && inCharacter <= 'z') ||
           (inCharacter >= 'A' && inCharacter <= 'Z') ||
           (inCharacter >= '0' && inCharacter <= '9') || inCharacter == '_';
}

// The rest of a directive's line after its lexeme: line feeds after a backslash continue it,
// comments are dropped, and a "`define" alone on its line takes the next non-empty line.
// False after message 183, when the double quotes of the text are not paired.
bool preprocessor_ReadLine(const char *inLexeme, std::string &outText, bool &outEnd) {
    int32_t line = V2K_LexemeLine();
    outText = inLexeme;
    outText += ' ';
    const std::string defineAlone = "`define ";
    bool oddQuotes = false;
    int pending = -2;
    outEnd = false;
    for (;;) {
        int character = pending != -2 ? pending : V2K_LexInput();
        pending = -2;
        if (character < 0) {
            outEnd = V2K_EndOfInput();
            break;
        }
        if (character == '\0')
            break;
        if (character == '\n') {
            if (outText == defineAlone)
                continue;
            outText += ' ';
            break;
        }
        if (character == '/') {
            int next = V2K_LexInput();
            if (next == '/') {
                V2K_SkipLineComment();
                break;
            }
            if (next == '*') {
                V2K_SkipBlockComment();
                continue;
            }
            outText += '/';
            pending = next;
            continue;
        }
        if (character == '\\') {
            int next = V2K_LexInput();
            if (next == '\n') {
                outText += ' ';
                continue;
            }
            outText += '\\';
            if (next < 0) {
                pending = next;
                continue;
            }
            character = next;
        }
        if (character == '"')
            oddQuotes = !oddQuotes;
        outText += static_cast<char>(character);
    }
    if (!oddQuotes)
        return true;
    preprocessor_Error(V2K_MSG_UNMATCHED_QUOTE, line);
    return false;
}

// The name after a directive's word: blanks and tabs skipped, then up to white space or "(".
std::string preprocessor_NameAfter(const char *inText, const char *inWord, const char **outEnd) {
    const char *name = strstr(inText, inWord) + strlen(inWord);
    while (*name == ' ' || *name == '\t')
        name++;
    const char *end = name;
    while (*end != '\0' && strchr("\t\n\r (", *end) == nullptr)
        end++;
    *outEnd = end;
    return std::string(name, end);
}

void preprocessor_ParseUndef(const char *inText) {
    const char *end = nullptr;
    std::string name = preprocessor_NameAfter(inText, "undef", &end);
    preprocessor_Session().undefineMacro(name.c_str());
}

// "`line", a number, and a file name in double quotes (a level after it is ignored).
void preprocessor_ParseLine(const char *inText) {
    const char *number = inText + strlen("`line");
    while (*number == ' ' || *number == '\t')
        number++;
    const char *digits = number;
    int32_t value = 0;
    bool tooLarge = false;
    for (; *digits >= '0' && *digits <= '9'; digits++) {
        tooLarge = tooLarge || value > kMaxLineNumber / 10;
        value = tooLarge ? value : value * 10 + (*digits - '0');
    }
    const char *open = strchr(digits, '"');
    const char *close = open != nullptr ? strchr(open + 1, '"') : nullptr;
    if (digits == number || tooLarge || value > kMaxLineNumber || close == nullptr) {
        preprocessor_Error(V2K_MSG_ILLEGAL_SYNTAX, V2K_LexemeLine(), "`line");
        return;
    }
    preprocessor_Session().setCurrentFile(std::string(open + 1, close).c_str());
    V2K_SetLexLine(value);
}

// A directive that reads the rest of its line and parses it: true when all input ended
// meanwhile. The directive's errors name the line of its lexeme.
bool preprocessor_LineDirective(const char *inLexeme, void (*inParse)(const char *inText)) {
    std::string text;
    bool end = false;
    if (preprocessor_ReadLine(inLexeme, text, end))
        inParse(text.c_str());
    return end;
}

void preprocessor_Push(const char *inText, size_t inLength) {
    if (sBudget.mExhausted)
        return;
    sBudget.mExpansions++;
    sBudget.mBytes += inLength;
    bool overspent =
        sBudget.mExpansions > sBudget.mMaxExpansions || sBudget.mBytes > sBudget.mMaxBytes;
    if (overspent || V2K_TextInputDepth() >= V2K_MAX_EXPANSION_DEPTH) {
        // A macro that uses itself, or macros that multiply: the whole expansion is dropped.
        preprocessor_Error(V2K_MSG_RECURSION_LIMIT, V2K_LexLine());
        V2K_AbandonTextInputs();
        sBudget.mExhausted = overspent;
        return;
    }
    if (inLength > 0)
        V2K_PushTextInput(inText, inLength);
}

// Reads the actual arguments of a call up to the parenthesis that closes it. A comma ends an
// argument unless the argument holds a macro call whose parentheses are still open: commas of
// plain nested parentheses end it too. False when the input ended first.
bool preprocessor_ReadArguments(std::vector<std::string> &outArguments) {
    std::string argument;
    int depth = 0;
    int opened = 0;
    bool macroCall = false;
    for (;;) {
        int character = V2K_LexInput();
        if (character < 0) {
            // A call may go on after the expansion that began it; not beyond its file.
            if (!V2K_InTextInput() || V2K_EndOfInput())
                return false;
            continue;
        }
        if (character == '(' && ++depth == 1)
            continue;
        if (character == ')' && --depth == 0) {
            outArguments.push_back(argument);
            return true;
        }
        if (character == '/') {
            int next = V2K_LexInput();
            if (next == '*') {
                V2K_SkipBlockComment();
                continue;
            }
            if (next == '/') {
                while (next >= 0 && next != '\n')
                    next = V2K_LexInput();
                if (next == '\n')
                    argument += '\n';
                continue;
            }
            V2K_LexUnput(next);
        }
        if (character == ',' && !(macroCall && opened > 0)) {
            outArguments.push_back(argument);
            argument.clear();
            opened = 0;
            macroCall = false;
            continue;
        }
        if (character == '(')
            opened++;
        else if (character == ')')
            opened--;
        else if (character == '`')
            macroCall = true;
        argument += static_cast<char>(character);
    }
}

void preprocessor_Expand(const char *inName, const V2K_MacroDefinition &inMacro) {
    if (inMacro.mFormals == nullptr) {
        const char *body = inMacro.mBody.text();
        preprocessor_Push(body, strlen(body != nullptr ? body : ""));
        return;
    }
    int32_t line = V2K_LexemeLine();
    std::vector<std::string> arguments;
    if (!preprocessor_ReadArguments(arguments) || arguments.size() > inMacro.mFormals->count()) {
        preprocessor_Error(V2K_MSG_ILLEGAL_MACRO_CALL, line, inName);
        return;
    }
    std::string text = V2K_SubstituteArguments(inMacro.mBody.text(), *inMacro.mFormals, arguments);
    preprocessor_Push(text.data(), text.size());
}

// The trace formats are literals of this file; each takes the depth, the line and the file.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void preprocessor_Trace(const char *inFormat) {
    V2K_Session &session = preprocessor_Session();
    session.messages()->trace(inFormat, static_cast<int>(sDirectives.mOpenConditionals.size()),
                              V2K_LexLine(), session.currentFileName());
}
#pragma GCC diagnostic pop

void preprocessor_Open(const char *inTrace) {
    sDirectives.mOpenConditionals.push_back(
        {preprocessor_Session().currentFile(), V2K_LexemeLine()});
    preprocessor_Trace(inTrace);
}

// Whether the macro name after "`ifdef", "`ifndef" or "`elsif" holds; the name ends at white
// space or "(", which is read and dropped.
bool preprocessor_ConditionHolds(const char *inWord) {
    int character = V2K_LexInput();
    while (character == '\t' || character == '\n' || character == '\r' || character == ' ')
        character = V2K_LexInput();
    std::string name;
    while (character > 0 && strchr("\t\n\r (", character) == nullptr) {
        name += static_cast<char>(character);
        character = V2K_LexInput();
    }
    bool defined = preprocessor_Session().findMacro(name.c_str()) != nullptr;
    return defined == (strcmp(inWord, "ifdef") == 0);
}

enum T_SkipMode {
    // A false branch: up to the matching "`else", "`elsif" or "`endif".
    SKIP_BRANCH,
    // The rest of a block whose taken branch has ended: up to the matching "`endif".
    SKIP_BLOCK,
};

void preprocessor_Skip(T_SkipMode inMode);

void preprocessor_BeginConditional(const char *inWord) {
    if (!preprocessor_ConditionHolds(inWord))
        preprocessor_Skip(SKIP_BRANCH);
}

// Skips text character by character. Only the conditional directives followed by white space
// (or the end of the input) count; comments hide them, string literals do not. The end of the
// input ends the skipping: the lexer then goes on in what follows.
void preprocessor_Skip(T_SkipMode inMode) {
    std::vector<V2K_OpenConditional> &open = sDirectives.mOpenConditionals;
    size_t depth = open.size();
    if (depth == 0) {
        preprocessor_Error(V2K_MSG_NO_MATCHING_IFDEF, V2K_LexemeLine());
        return;
    }
    for (;;) {
        int character = V2K_LexInput();
        if (character < 0)
            return;
        if (character == '/') {
            int next = V2K_LexInput();
            if (next == '*')
                V2K_SkipBlockComment();
            else if (next == '/')
                V2K_SkipLineComment();
            else
                V2K_LexUnput(next);
            continue;
        }
        if (character != '`')
            continue;
        std::string word;
        int next = V2K_LexInput();
        for (; preprocessor_IsWordCharacter(next); next = V2K_LexInput())
            word += static_cast<char>(next);
        bool directive = next < 0 || preprocessor_IsWhite(next) || (word == "endif" && next == '/');
        V2K_LexUnput(next);
        if (!directive)
            continue;
        bool atDepth = open.size() == depth;
        if (word == "ifdef" || word == "ifndef") {
            open.push_back({preprocessor_Session().currentFile(), V2K_LexLine()});
            if (word == "ifndef")
                preprocessor_Trace("Pushing into a 'ifndef, stack depth = '%d', line '%d', file "
                                   "'%s'\n");
        } else if (word == "endif") {
            open.pop_back();
            if (atDepth) {
                preprocessor_Trace(
                    "Popping from a ifdef, stack depth = '%d', line '%d', file '%s'\n");
                return;
            }
            preprocessor_Trace("Popping from a ifdef, stack depth = '%d, line '%d', file '%s'\n");
        } else if (atDepth && inMode == SKIP_BRANCH && word == "else") {
            return;
        } else if (atDepth && inMode == SKIP_BRANCH && word == "elsif") {
            preprocessor_BeginConditional("ifdef");
            return;
        }
    }
}

// The state words and what each one sets.
struct T_StateDirective {
    const char *mWord;
    void (*mApply)();
};

void preprocessor_LibraryFlags(uint32_t inFlags, bool inSet) {
    preprocessor_Session().setLibraryFlags(inFlags, inSet);
}

const T_StateDirective kStateDirectives[] = {
    {"`celldefine", [] { sDirectives.mCellDefine = 1; }},
    {"`endcelldefine", [] { sDirectives.mCellDefine = 0; }},
    {"`delay_mode_distributed", [] { sDirectives.mDelayMode = V2K_DELAY_DISTRIBUTED; }},
    {"`delay_mode_path", [] { sDirectives.mDelayMode = V2K_DELAY_PATH; }},
    {"`delay_mode_unit", [] { sDirectives.mDelayMode = V2K_DELAY_UNIT; }},
    {"`delay_mode_zero", [] { sDirectives.mDelayMode = V2K_DELAY_ZERO; }},
    {"`remove_netnames", [] { sDirectives.mRemoveNetNames = 1; }},
    {"`noremove_netnames", [] { sDirectives.mRemoveNetNames = 0; }},
    {"`remove_gatenames", [] { sDirectives.mRemoveGateNames = 1; }},
    {"`noremove_gatenames", [] { sDirectives.mRemoveGateNames = 0; }},
    {"`noaccelerate", [] { sDirectives.mNoAccelerate = 1; }},
    {"`accelerate", [] { sDirectives.mNoAccelerate = 0; }},
    {"`expand_vectornets", [] { preprocessor_LibraryFlags(V2K_LIBRARY_EXPAND_VECTORNETS, true); }},
    {"`autoexpand_vectornets",
     [] { preprocessor_LibraryFlags(V2K_LIBRARY_AUTOEXPAND_VECTORNETS, true); }},
    {"`noexpand_vectornets",
     [] {
         preprocessor_LibraryFlags(
             V2K_LIBRARY_EXPAND_VECTORNETS | V2K_LIBRARY_AUTOEXPAND_VECTORNETS, false);
     }},
    {"`default_rswitch_strength",
     [] { preprocessor_LibraryFlags(V2K_LIBRARY_DEFAULT_RSWITCH_STRENGTH, true); }},
    {"`default_switch_strength",
     [] { preprocessor_LibraryFlags(V2K_LIBRARY_DEFAULT_SWITCH_STRENGTH, true); }},
    {"`default_trireg_strength",
     [] { preprocessor_LibraryFlags(V2K_LIBRARY_DEFAULT_TRIREG_STRENGTH, true); }},
};

struct T_NetTypeWord {
    const char *mWord;
    int mCode;
};

const T_NetTypeWord kNetTypes[] = {
    {"wire", V2K_NET_WIRE}, {"tri", V2K_NET_TRI},     {"tri0", V2K_NET_TRI0},
    {"tri1", V2K_NET_TRI1}, {"wand", V2K_NET_WAND},   {"triand", V2K_NET_TRIAND},
    {"wor", V2K_NET_WOR},   {"trior", V2K_NET_TRIOR}, {"trireg", V2K_NET_TRIREG},
    {"none", V2K_NET_NONE},
};

// "1" followed by zeros and a unit of time.
bool preprocessor_IsTimeValue(const std::string &inText) {
    size_t unit = 1;
    if (inText.empty() || inText[0] != '1')
        return false;
    while (unit < inText.size() && inText[unit] == '0')
        unit++;
    std::string name = inText.substr(unit);
    return name == "s" || name == "ms" || name == "us" || name == "ns" || name == "ps" ||
           name == "fs";
}

} // namespace

V2K_DirectiveState &V2K_Directives() {
    return sDirectives;
}

void V2K_ResetDirectives() {
    sDirectives = V2K_DirectiveState();
}

void V2K_BeginPreprocessing() {
    sDirectives.mDefaultNetType = V2K_NET_DEFAULT;
    sBudget.mExpansions = 0;
    sBudget.mBytes = 0;
    sBudget.mExhausted = false;
}

void V2K_SetExpansionLimits(long inExpansions, size_t inBytes) {
    sBudget.mMaxExpansions = inExpansions;
    sBudget.mMaxBytes = inBytes;
}

bool V2K_DefineDirective(const char *inLexeme) {
    return preprocessor_LineDirective(inLexeme, V2K_ParseDefine);
}

bool V2K_UndefDirective(const char *inLexeme) {
    return preprocessor_LineDirective(inLexeme, preprocessor_ParseUndef);
}

bool V2K_LineDirective(const char *inLexeme) {
    return preprocessor_LineDirective(inLexeme, preprocessor_ParseLine);
}

void V2K_ParseDefine(const char *inText) {
    const char *end = nullptr;
    std::string name = preprocessor_NameAfter(inText, "define", &end);
    if (name.empty()) {
        preprocessor_Error(V2K_MSG_ILLEGAL_SYNTAX, V2K_LexemeLine(), "`define");
        return;
    }
    V2K_PtrArray *formals = nullptr;
    const char *body = *end != '\0' ? end + 1 : end;
    if (*end == '(') {
        formals = new V2K_PtrArray(2);
        std::string formal;
        const char *c = end + 1;
        for (; *c != '\0' && *c != ')'; c++) {
            if (*c == '\t' || *c == '\n' || *c == ' ')
                continue;
            if (*c == '"')
                break;
            if (*c == ',') {
                formals->append(const_cast<char *>(V2K_InternedString(formal.c_str()).text()));
                formal.clear();
            } else {
                formal += *c;
            }
        }
        if (*c != ')') {
            delete formals;
            preprocessor_Error(V2K_MSG_ILLEGAL_PARAMETERIZED_MACRO, V2K_LexemeLine());
            return;
        }
        formals->append(const_cast<char *>(V2K_InternedString(formal.c_str()).text()));
        body = c + 1;
    }
    auto *definition = new V2K_MacroDefinition();
    definition->mBody = V2K_InternedString(body);
    definition->mFormals = formals;
    preprocessor_Session().defineMacro(name.c_str(), definition);
}

std::string V2K_SubstituteArguments(const char *inBody, const V2K_PtrArray &inFormals,
                                    const std::vector<std::string> &inArguments) {
    std::string text;
    for (const char *token = inBody != nullptr ? inBody : ""; *token != '\0';) {
        const char *end = token + 1;
        if (preprocessor_IsWordCharacter(*token))
            while (preprocessor_IsWordCharacter(*end))
                end++;
        std::string word(token, end);
        token = end;
        // A formal named twice takes the argument of its first place.
        size_t formal = 0;
        while (formal < inFormals.count() &&
               word != static_cast<const char *>(inFormals.at(formal)))
            formal++;
        text += formal < inArguments.size() ? inArguments[formal] : word;
    }
    return text;
}

void V2K_MacroUse(const char *inLexeme) {
    const V2K_MacroDefinition *macro = preprocessor_Session().findMacro(inLexeme + 1);
    if (macro == nullptr)
        preprocessor_Error(V2K_MSG_UNDEFINED_MACRO, V2K_LexemeLine(), inLexeme);
    else
        preprocessor_Expand(inLexeme + 1, *macro);
}

void V2K_IncludeDirective(const char *inLexeme) {
    // A NUL inside the quotes ends the name as well.
    std::string name = strchr(inLexeme, '"') + 1;
    name.resize(std::min(name.size(), name.find('"')));
    FILE *file = preprocessor_Session().openInclude(name.c_str(), V2K_LexLine());
    if (file != nullptr)
        V2K_PushFileInput(file);
}

void V2K_IfdefDirective(const char *inWord) {
    preprocessor_Open(strcmp(inWord, "ifdef") == 0
                          ? "Pushing into a `ifdef, stack depth = '%d', line '%d', file '%s'\n"
                          : "Pushing into a `ifndef, stack depth = '%d', line '%d', file '%s'\n");
    preprocessor_BeginConditional(inWord);
}

void V2K_ElseDirective() {
    preprocessor_Skip(SKIP_BLOCK);
}

void V2K_EndifDirective() {
    if (sDirectives.mOpenConditionals.empty()) {
        preprocessor_Error(V2K_MSG_NO_MATCHING_IFDEF, V2K_LexemeLine());
        return;
    }
    sDirectives.mOpenConditionals.pop_back();
    preprocessor_Trace("Popping from a `ifdef, stack depth = '%d', line '%d' file '%s'.\n");
}

int V2K_ParseDefaultNettype(const char *inLexeme) {
    std::string word;
    for (const char *c = inLexeme + strlen("`default_nettype"); *c != '\0' && *c != '\n'; c++)
        if (*c != ' ' && *c != '\t' && *c != '\b')
            word += *c;
    for (const T_NetTypeWord &type : kNetTypes)
        if (word == type.mWord)
            return type.mCode;
    return V2K_NET_DEFAULT;
}

void V2K_DefaultNettypeDirective(const char *inLexeme) {
    sDirectives.mDefaultNetType = V2K_ParseDefaultNettype(inLexeme);
}

int V2K_ParseTimescale(const char *inLexeme) {
    std::string value;
    for (const char *c = inLexeme + strlen("`timescale"); *c != '\0' && *c != '\n' && *c != '\r';
         c++) {
        if (c[0] == '/' && (c[1] == '/' || c[1] == '*'))
            break;
        if (*c != '\b' && *c != '\t' && *c != '\f' && *c != ' ')
            value += *c;
    }
    size_t slash = value.find('/');
    if (slash == std::string::npos || !preprocessor_IsTimeValue(value.substr(0, slash)) ||
        !preprocessor_IsTimeValue(value.substr(slash + 1))) {
        preprocessor_Error(V2K_MSG_ILLEGAL_SYNTAX, V2K_LexemeLine(), "`timescale");
        return 0;
    }
    sDirectives.mTimeScale = V2K_InternedString(value.c_str());
    return 1;
}

void V2K_TimescaleDirective(const char *inLexeme) {
    V2K_ParseTimescale(inLexeme);
}

void V2K_StateDirective(const char *inLexeme) {
    for (const T_StateDirective &directive : kStateDirectives)
        if (strcmp(inLexeme, directive.mWord) == 0)
            directive.mApply();
}

void V2K_SkipLineComment() {
    int character = V2K_LexInput();
    while (character >= 0 && character != '\n')
        character = V2K_LexInput();
}

void V2K_SkipBlockComment() {
    for (int character = V2K_LexInput(), previous = 0; !(previous == '*' && character == '/');
         previous = character, character = V2K_LexInput()) {
        if (character < 0) {
            preprocessor_Session().messages()->print("EOF in comment");
            return;
        }
    }
}
