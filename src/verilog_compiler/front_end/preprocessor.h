// The preprocessor: the routines that the lexer's directive and macro rules call in the middle
// of scanning. They read the rest of a directive's line from the lexer's input, keep the
// session's macro table, push macro expansions and included files onto the lexer's input
// stack, skip the text of false conditional branches, and keep the directive state that the
// parser stamps on every design unit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "verilog_compiler/front_end/arrays.h"
#include "verilog_compiler/front_end/strings.h"

// Net types of "`default_nettype" (0: no default given, the session's default applies).
enum V2K_NetTypeCode {
    V2K_NET_DEFAULT = 0,
    V2K_NET_NONE = 1,
    V2K_NET_WIRE = 3,
    V2K_NET_WAND = 4,
    V2K_NET_TRI = 5,
    V2K_NET_TRI1 = 6,
    V2K_NET_TRIAND = 8,
    V2K_NET_TRI0 = 9,
    V2K_NET_WOR = 11,
    V2K_NET_TRIOR = 12,
    V2K_NET_TRIREG = 14,
};

// Delay modes; kDelayModeNone until a "`delay_mode_..." directive is met.
enum V2K_DelayMode {
    V2K_DELAY_DISTRIBUTED = 0,
    V2K_DELAY_PATH = 1,
    V2K_DELAY_UNIT = 2,
    V2K_DELAY_ZERO = 3,
    V2K_DELAY_NONE = 4,
};

// Where a conditional block was opened: file-name index and line.
struct V2K_OpenConditional {
    int32_t mFile;
    int32_t mLine;
};

// The directive state of the run. No directive resets it ("`resetall" included); only the
// default net type is cleared by each scan.
struct V2K_DirectiveState {
    int mDefaultNetType = V2K_NET_DEFAULT;
    // Null until a valid "`timescale"; it then applies to every later design unit.
    V2K_InternedString mTimeScale;
    int mCellDefine = 0;
    int mDelayMode = V2K_DELAY_NONE;
    int mRemoveNetNames = 0;
    int mRemoveGateNames = 0;
    int mNoAccelerate = 0;
    // The open "`ifdef" and "`ifndef" blocks, innermost last; their count is the conditional
    // depth, and a block still open at the end of all input is reported where it began.
    std::vector<V2K_OpenConditional> mOpenConditionals;
};

V2K_DirectiveState &V2K_Directives();
// The state of a new run.
void V2K_ResetDirectives();
// The start of a scan: no default net type yet, and a fresh expansion budget.
void V2K_BeginPreprocessing();
// Macros that multiply their expansions would run until time or memory runs out: a scan
// expands at most this many macros and this many bytes of expansion text, then reports the
// runaway once and expands nothing more. The program's limits are far beyond any real design.
// Expansions nested deeper than V2K_MAX_EXPANSION_DEPTH are given up as well.
constexpr int32_t V2K_MAX_EXPANSION_DEPTH = 1000;
constexpr long V2K_MAX_EXPANSIONS = 100000000;
constexpr size_t V2K_MAX_EXPANSION_BYTES = size_t(1) << 30;
void V2K_SetExpansionLimits(long inExpansions, size_t inBytes);

// Actions of the lexer's directive rules; the lexeme is the rule's text. The ones that read
// the rest of their line give true when all input ended meanwhile (the lexer then ends).
bool V2K_DefineDirective(const char *inLexeme);
bool V2K_UndefDirective(const char *inLexeme);
bool V2K_LineDirective(const char *inLexeme);
void V2K_IncludeDirective(const char *inLexeme);
// "ifdef" or "ifndef".
void V2K_IfdefDirective(const char *inWord);
// "`else" and "`elsif" in scanned text: the branch being scanned has ended.
void V2K_ElseDirective();
void V2K_EndifDirective();
void V2K_DefaultNettypeDirective(const char *inLexeme);
void V2K_TimescaleDirective(const char *inLexeme);
// The directives that set a state field or a session flag: "`celldefine" and the others.
void V2K_StateDirective(const char *inLexeme);
// "`uselib" and the rest of its line.
void V2K_ParseUselib(const char *inLexeme);
// A macro use: "`" and the name.
void V2K_MacroUse(const char *inLexeme);
// The rest of a "//" comment, its line feed included.
void V2K_SkipLineComment();
// The rest of a "/*" comment, "*/" included.
void V2K_SkipBlockComment();

// Pieces of the routines above, for the tests.
//
// The net type of a "`default_nettype" lexeme.
int V2K_ParseDefaultNettype(const char *inLexeme);
// Stores the time scale of a "`timescale" lexeme: 1 when valid, else 0 after message 4.
int V2K_ParseTimescale(const char *inLexeme);
// Defines the macro of a "`define" directive's text.
void V2K_ParseDefine(const char *inText);
// The expansion of a macro with formal arguments for the actual arguments given: the body cut
// into words (runs of letters, digits and "_") and single characters, each formal replaced by
// its argument, also inside strings.
std::string V2K_SubstituteArguments(const char *inBody, const V2K_PtrArray &inFormals,
                                    const std::vector<std::string> &inArguments);
