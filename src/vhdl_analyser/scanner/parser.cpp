// Token replay, lookahead scans, syntax errors and the parse driver. A fatal message or the end
// of the text inside a unit leaves the analysis of the file by T_FileAbort, which the driver
// catches; everything to release lives in process-wide tables.
#include "vhdl_analyser/scanner/parser.h"

#include <algorithm>
#include <string>
#include <vector>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/design_file.h"
#include "vhdl_analyser/semantics_sm/listing.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

// Lets the grammar read ahead and back up by keeping whole tokens, with their text spans and line
// data, on stacks in front of the scanner. Lookahead scans and replayed marks both end by pushing
// tokens onto the pending stack, which lex_NextToken empties through lex_PopPending before it
// scans new text. lex_ParseDesignFile reads the first token, runs the unit rule for one unit after
// another and moves the unit's text start on between them. The source must be set and the scanner
// initialised before it is called. The stacks are shared, so a lookahead scan must not start
// another one.
T_ParseState gParse;

namespace {

// Limit of the expected-token text in a syntax error; lex_SyntaxError cuts longer text to 9999
// characters.
constexpr size_t kParseExpectedSize = 10000;

// The back of mPending is the next token to read. mLookahead and mMarked grow in reading order, so
// they are emptied into mPending from the back, which leaves the earliest token on top.
struct T_ParseTokens {
    std::vector<T_LexToken> mPending;
    std::vector<T_LexToken> mLookahead;
    std::vector<T_LexToken> mMarked;
    bool mLookingAhead = false;
    // Marks nest, so this is a count: recording stops when the outermost mark is released, not at
    // the first release.
    int mMarkNesting = 0;
};

T_ParseTokens gParseTokens;

// The cursor stands just past the current token, so it serves as the token's end. That holds until
// scanning moves on.
T_LexToken parse_Current(int16_t inCode) {
    return {inCode, lex_TokenStart, lex_Cursor, lex_Line, lex_LineStart, 0};
}

// The frame of every lookahead scan: the examiner sees each token from the current one on
// and returns true once it has decided; the tokens read go back to be read again.
template <typename F> void parse_LookAhead(F inExamine) {
    // The current token is restored from this copy and is not pushed back, so the next read after
    // the scan gives the token that follows it.
    T_LexToken saved = parse_Current(lex_TokenCode);
    gParseTokens.mLookingAhead = true;
    gParseTokens.mLookahead.clear();
    bool decided = inExamine(lex_TokenCode);
    while (!decided && !lex_EndOfInputFlag) {
        int16_t code = lex_NextToken();
        // At the end of the text lex_NextToken hands back the old token code; pushing it would add
        // a token that was never read.
        if (lex_EndOfInputFlag)
            break;
        lex_PushLookahead(code);
        decided = inExamine(code);
    }
    // Tokens read as A, B, C are pushed as C, B, A, so A comes out first, ahead of anything still
    // pending. When C was newly scanned, its end is where the scanner stopped, so the scanner's
    // current character is right again once the stack has been emptied.
    while (!gParseTokens.mLookahead.empty()) {
        gParseTokens.mPending.push_back(gParseTokens.mLookahead.back());
        gParseTokens.mLookahead.pop_back();
    }
    lex_TokenCode = saved.mCode;
    lex_TokenStart = saved.mStart;
    lex_Cursor = saved.mEnd;
    lex_Line = saved.mLine;
    lex_LineStart = saved.mLineStart;
    gParseTokens.mLookingAhead = false;
}

// Parentheses of a lookahead scan: true when the token was one; a ')' that closes the scan's
// own level gives the result -1.
bool parse_Nesting(int16_t inCode, int &ioDepth, int &outResult) {
    // For "f(b))" the '(' makes the depth 1, the first ')' brings it back to 0 and the second sets
    // the result to -1. Callers return "result < 0" to stop there and go on otherwise.
    if (inCode == TOKEN_LEFT_PAREN)
        ioDepth++;
    else if (inCode == TOKEN_RIGHT_PAREN && ioDepth == 0)
        outResult = -1;
    else if (inCode == TOKEN_RIGHT_PAREN)
        ioDepth--;
    else
        return false;
    return true;
}

// The first token gets a line of its own and is not counted in ioOnLine; later ones go four to a
// line, so six tokens give lines of one, four and one. Tokens above the language level of the
// command are left out.
void parse_AppendExpected(std::string &ioText, bool &ioFirst, int &ioOnLine, int16_t inCode) {
    if (inCode >= TOKEN_COUNT || kTokenLevels[inCode] > gSession.mCommand.mLanguage)
        return;
    if (ioFirst) {
        ioText += "          while expecting ";
        ioText += kTokenNames[inCode];
        ioText += "\n";
        ioFirst = false;
        return;
    }
    if (ioOnLine == 4) {
        ioText += "\n";
        ioOnLine = 0;
    }
    ioText += ioOnLine == 0 ? "                       or " : " or ";
    ioText += kTokenNames[inCode];
    ioOnLine++;
}

void parse_ReleaseUnit() {
    symtab_FreeScopeStacks();
    vif_FreeStore();
}

} // namespace

void lex_PushPending(int16_t inCode, char *inStart, char *inEnd, int32_t inLine,
                     char *inLineStart) {
    gParseTokens.mPending.push_back({inCode, inStart, inEnd, inLine, inLineStart, 0});
}

void lex_PushLookahead(int16_t inCode) {
    gParseTokens.mLookahead.push_back(parse_Current(inCode));
}

void lex_PushMarked(int16_t inCode) {
    gParseTokens.mMarked.push_back(parse_Current(inCode));
}

// The result is the index of the current token in mMarked, to be handed to lex_ReplayTokens. An
// inner mark shares the outer one's list, so the list is cleared only when no mark is in force.
int32_t lex_MarkTokens() {
    if (gParseTokens.mMarkNesting == 0)
        gParseTokens.mMarked.clear();
    gParseTokens.mMarkNesting++;
    // Under an active mark the current token is recorded already: a replay of the outer mark
    // must not read it twice.
    const std::vector<T_LexToken> &marked = gParseTokens.mMarked;
    if (marked.empty() || marked.back().mStart != lex_TokenStart ||
        marked.back().mCode != lex_TokenCode)
        lex_PushMarked(lex_TokenCode);
    return static_cast<int32_t>(gParseTokens.mMarked.size() - 1);
}

// With A, B, C recorded from mark 0, all three go back to pending and lex_NextToken makes A
// current. While the mark is still in force A is recorded again at index 0, so the same mark can
// be replayed more than once.
void lex_ReplayTokens(int32_t inMark) {
    while (static_cast<int32_t>(gParseTokens.mMarked.size()) > inMark) {
        gParseTokens.mPending.push_back(gParseTokens.mMarked.back());
        gParseTokens.mMarked.pop_back();
    }
    lex_NextToken();
}

// Tokens that a replay has already moved to the pending stack are not touched here and will still
// be read.
void lex_UnmarkTokens() {
    if (--gParseTokens.mMarkNesting <= 0) {
        gParseTokens.mMarkNesting = 0;
        gParseTokens.mMarked.clear();
    }
}

bool lex_PopPending() {
    for (;;) {
        if (gParseTokens.mPending.empty())
            return false;
        T_LexToken token = gParseTokens.mPending.back();
        gParseTokens.mPending.pop_back();
        // The line data comes back with the span, because lex_TokenPosition works out the column
        // from lex_LineStart.
        lex_TokenStart = token.mStart;
        lex_Cursor = token.mEnd;
        lex_Line = token.mLine;
        lex_LineStart = token.mLineStart;
        if (token.mCode != TOKEN_COMMENT) {
            lex_TokenCode = token.mCode;
            return true;
        }
        // A comment goes to the unit in its place among the tokens read again (a new
        // lookahead scan records it again); scanning resumes after it when no token follows.
        if (!lex_RecordComment(token.mComment, token.mStart, token.mEnd))
            lex_AttachComment(token.mComment);
    }
}

bool lex_RecordComment(vifRef inText, char *inStart, char *inEnd) {
    if (!gParseTokens.mLookingAhead)
        return false;
    gParseTokens.mLookahead.push_back(
        {TOKEN_COMMENT, inStart, inEnd, lex_Line, lex_LineStart, inText});
    return true;
}

// Tokens met during a lookahead scan are left out, since they pass through here again when they
// are read for good; recording both times would double them in a replay.
void lex_RecordToken() {
    if (gParseTokens.mMarkNesting > 0 && !gParseTokens.mLookingAhead)
        lex_PushMarked(lex_TokenCode);
}

void lex_ResetTokenStacks() {
    // Replacing the whole object also clears the lookahead flag and the mark count, which a
    // T_FileAbort thrown in the middle of a scan leaves set.
    gParseTokens = T_ParseTokens();
}

// Gives 1 for "7 downto 0" or "a | b =>", 0 when a comma or ';' comes first, and -1 when a ')'
// closes the level the scan started on. In "f(1, 2) to 9" the comma lies at depth 1 and is passed
// over, so the result is 1.
int lex_LookAheadChoiceOrRange() {
    int depth = 0;
    int result = 0;
    parse_LookAhead([&](int16_t code) {
        if (parse_Nesting(code, depth, result))
            return result < 0;
        if (code == TOKEN_SEMICOLON) {
            result = 0;
            return true;
        } else if (depth == 0 && code == TOKEN_COMMA) {
            result = 0;
            return true;
        } else if (depth == 0 &&
                   (code == TOKEN_ARROW || code == TOKEN_BAR || code == TOKEN_DOWNTO ||
                    code == TOKEN_OTHERS || code == TOKEN_RANGE || code == TOKEN_TO)) {
            result = 1;
            return true;
        }
        return false;
    });
    return result;
}

int lex_LookAheadNamedAssociation() {
    // Starting at -1 puts the contents of the first '(' at depth 0. In "(f(x => 1), b)" the arrow
    // is at depth 1 and does not count, giving 0; "(a => 1)" and "(open)" give 1.
    int depth = -1;
    int result = 0;
    parse_LookAhead([&](int16_t code) {
        if (code == TOKEN_LEFT_PAREN) {
            depth++;
        } else if (code == TOKEN_RIGHT_PAREN) {
            if (depth == 0)
                return true;
            depth--;
        } else if (code == TOKEN_SEMICOLON) {
            return true;
        } else if (depth == 0 && (code == TOKEN_ARROW || code == TOKEN_OPEN)) {
            result = 1;
            return true;
        }
        return false;
    });
    return result;
}

int lex_LookAheadElementArrow() {
    int depth = 0;
    int result = 0;
    parse_LookAhead([&](int16_t code) {
        if (parse_Nesting(code, depth, result))
            return result < 0;
        // Anything may stand inside parentheses, as in "conv(x) => y"; a ';' there ends the scan
        // so that an unclosed '(' does not run through the rest of the file.
        if (depth > 0)
            return code == TOKEN_SEMICOLON;
        if (code == TOKEN_ARROW) {
            result = 1;
            return true;
        }
        // A formal part is a name: any other token at its level ends the scan early.
        return code != TOKEN_IDENTIFIER && code != TOKEN_DOT && code != TOKEN_TICK &&
               code != TOKEN_STRING && code != TOKEN_ALL;
    });
    // The -1 of an unmatched ')' counts as no arrow.
    return result > 0 ? 1 : 0;
}

// Gives 1 for a statement with '<=' or ':=' outside parentheses and 0 for one without. In AMS a
// '==' gives 2, and a null gives 3 unless an assignment sign came before it. A ')' without its '('
// gives -1.
int lex_LookAheadStatementKind() {
    int depth = 0;
    int seen = 0;
    int result = 0;
    bool ams = gSession.mDefaults.mLanguage == LANGUAGE_AMS;
    parse_LookAhead([&](int16_t code) {
        if (parse_Nesting(code, depth, result))
            return result < 0;
        if (code == TOKEN_SEMICOLON) {
            result = seen;
            return true;
        } else if (depth == 0) {
            // This does not end the scan: in AMS a '==' later in the same statement still turns
            // the result into 2.
            if (code == TOKEN_LESS_EQUAL || code == TOKEN_ASSIGN)
                seen = 1;
            else if (ams && code == TOKEN_DOUBLE_EQUAL) {
                result = 2;
                return true;
            } else if (ams && code == TOKEN_NULL) {
                result = seen == 1 ? 1 : 3;
                return true;
            }
        }
        return false;
    });
    return result;
}

int lex_LookAheadTerminalAspectOnly() {
    int depth = 0;
    int result = 0;
    parse_LookAhead([&](int16_t code) {
        if (parse_Nesting(code, depth, result))
            return result < 0;
        if (depth > 0)
            return code == TOKEN_SEMICOLON;
        switch (code) {
        case TOKEN_SEMICOLON:
            result = 1;
            return true;
        case TOKEN_COLON:
        case TOKEN_ACROSS:
        case TOKEN_THROUGH:
        case TOKEN_TOLERANCE:
        case TOKEN_ASSIGN:
            return true;
        default:
            return false;
        }
    });
    return result > 0 ? 1 : 0;
}

// Calls inLabel for each "name :" among the statements directly inside the outermost begin, and
// returns their count, or -1 when the text does not nest. In "begin L1 : a <= b; end;" begin makes
// the depth 1, L1 is reported, and the ';' after end brings the depth to 0 and returns 1. Labels
// reported before a -1 are not taken back.
int lex_LookAheadLabels(void (*inLabel)(const char *inText)) {
    int depth = 0, count = 0, result = 0;
    bool afterEnd = false, inAttribute = false, nested = false, statements = false;
    bool pending = false;
    char *identifier = nullptr;
    parse_LookAhead([&](int16_t code) {
        if (code == TOKEN_ATTRIBUTE) {
            // Up to the next ';' words such as procedure or component name an entity class in an
            // attribute specification and open nothing.
            inAttribute = true;
        } else if (code == TOKEN_END) {
            afterEnd = true;
            statements = false;
        } else {
            if ((code == TOKEN_PROCEDURE || code == TOKEN_FUNCTION) && !inAttribute)
                nested = true;
            if ((code == TOKEN_RECORD || code == TOKEN_COMPONENT) && !afterEnd && !inAttribute) {
                depth++;
                nested = true;
            }
            // An opening process or block starts with declarations, where "name :" is no label;
            // after end the same word closes it and the enclosing statements go on.
            if (code == TOKEN_BLOCK || code == TOKEN_PROCESS)
                statements = afterEnd;
            // An if or case did not raise the depth when it opened, so clearing afterEnd keeps the
            // ';' of "end if;" from lowering it.
            if ((code == TOKEN_CASE || code == TOKEN_IF) && afterEnd) {
                statements = true;
                afterEnd = false;
            }
            if (code == TOKEN_BEGIN) {
                depth++;
                statements = true;
            }
            if (code == TOKEN_SEMICOLON) {
                if (afterEnd)
                    depth--;
                if (depth < 0) {
                    result = -1;
                    return true;
                }
                if (depth == 0) {
                    if (!nested) {
                        result = count;
                        return true;
                    }
                    nested = false;
                }
                afterEnd = false;
                inAttribute = false;
            }
        }
        if (depth == 1 && statements && !nested && code != TOKEN_COMMENT) {
            if (code == TOKEN_IDENTIFIER) {
                pending = true;
                identifier = lex_TokenStart;
            } else if (code == TOKEN_COLON) {
                if (!pending) {
                    result = -1;
                    return true;
                }
                // The current token is the ':' by now, so the name is rebuilt from the marks of
                // its characters.
                inLabel(vif_Text(lex_LexemeTextAt(identifier)));
                count++;
                pending = false;
            } else {
                pending = false;
            }
        }
        return false;
    });
    return result;
}

void lex_SyntaxError(int16_t inReceived, const int16_t *const *inLists, int inListCount,
                     const int16_t *inSingle) {
    // Set before the report below.
    gMessages.mStop = true;
    uint32_t position = lex_TokenPosition();
    // Keeps the code within kTokenNames, which is indexed with it below.
    if (inReceived < 0 || inReceived >= TOKEN_COUNT)
        inReceived = TOKEN_BAD;
    std::string expected;
    bool first = true;
    int lists = inLists != nullptr ? inListCount : 1;
    for (int l = 0; l < lists; l++) {
        const int16_t *list = inLists != nullptr ? inLists[l] : inSingle;
        if (list == nullptr)
            continue;
        // Counted afresh for each list, so every list starts on a new line.
        int onLine = 0;
        for (const int16_t *code = list; *code != 0; code++)
            parse_AppendExpected(expected, first, onLine, *code);
        if (onLine > 0)
            expected += "\n";
    }
    if (expected.size() >= kParseExpectedSize)
        expected.resize(kParseExpectedSize - 1);
    // With every expected token filtered out the error still ends the file.
    msg_Report(SEVERITY_FAILURE, position, "Syntax error: received %s\n%s ",
               kTokenNames[inReceived], expected.c_str());
}

int32_t lex_CountLines(const char *inUntil) {
    const char *start = lex_SourceStart();
    if (start == nullptr)
        return 0;
    int32_t count = 1;
    for (const char *p = start; p < inUntil && *p != '\0'; p++)
        if (*p == '\n')
            count++;
    return count;
}

// Counts the characters before the point on its line, so the first one has column 0.
int32_t lex_ColumnOf(const char *inPoint) {
    const char *start = lex_SourceStart();
    if (start == nullptr)
        return 0;
    int32_t column = 0;
    for (const char *p = inPoint; p > start && p[-1] != '\n'; p--)
        column++;
    return column;
}

// Runs inStart once, then one pass of the loop per unit with inPerUnit at its end, and inEnd on
// each way out once the loop is left. A unit given up by T_FileAbort ends the file, without a call
// of inPerUnit for it.
void lex_ParseDesignFile(void (*inStart)(), void (*inEnd)(), void (*inPerUnit)()) {
    gParse = T_ParseState();
    gParse.mNoUnitYet = true;
    gParse.mNothingAnalysed = true;
    gMessages.mEnabled = true;
    gMessages.mStop = true;
    gMessages.mFatalGiven = false;
    gMessages.mInDesignFile = true;
    const char *text = lex_SourceStart();
    try {
        if (inStart != nullptr)
            inStart();
        lex_Line = 1;
        lex_NextToken();
        while (!lex_EndOfInputFlag) {
            // Until here an end of text means an empty file; from now on lex_EndOfInput judges it
            // by lex_InsideUnit.
            gParse.mNoUnitYet = false;
            gParse.mUnitBegun = false;
            gMessages.mListed = false;
            gParse.mUnitLength = static_cast<int64_t>(lex_SourceEnd() - text) + 4;
            // Only the text between the unit's start and its first token is counted: counting
            // from the start of the file for every unit would grow with the square of its size.
            gParse.mFirstLine =
                lex_Line -
                static_cast<int32_t>(std::count(static_cast<const char *>(lex_UnitTextStart),
                                                static_cast<const char *>(lex_TokenStart), '\n'));
            gParse.mFirstColumn = lex_ColumnOf(lex_UnitTextStart);
            if (gParse.mFirstColumn == 0)
                gParse.mFirstColumn = 1;
            gParse.mNothingAnalysed = true;
            gParse.mOffset = static_cast<int32_t>(lex_UnitTextStart - text) + 1;
            sem_ParseDesignFile();
            if (gParse.mNothingAnalysed)
                msg_Report(SEVERITY_FAILURE, 0, "Design file is empty");
            if (gMessages.mListed)
                listing_Generate();
            if (gParse.mUnitBegun) {
                // The token after the unit has been read already. The next unit's text starts on
                // the line below the finished unit's last token, so comments between the two go
                // with the next unit; with both on one line it starts at the token itself.
                char *next = lex_TokenStart;
                for (char *p = lex_PreviousTokenStart + 1; p < lex_TokenStart; p++)
                    if (*p == '\n') {
                        next = p + 1;
                        break;
                    }
                lex_MoveUnitStart(next);
                parse_ReleaseUnit();
            }
            if (inPerUnit != nullptr)
                inPerUnit();
        }
    } catch (const T_FileAbort &) {
        // Cleared first, because a fatal message inside a design file does not come back, and the
        // messages and releases below have to be reached.
        gMessages.mInDesignFile = false;
        if (!gMessages.mFatalGiven) {
            if (gParse.mEndInsideUnit)
                msg_Report(SEVERITY_FAILURE, 0, "Unexpected End of File");
            else if (gParse.mNothingAnalysed)
                msg_Report(SEVERITY_FAILURE, 0, "Design file is empty");
        }
        gMessages.mFatalGiven = false;
        // The listing runs while the unit's scopes and store still exist, as on the normal path.
        if (gMessages.mListed)
            listing_Generate();
        if (gParse.mUnitBegun)
            parse_ReleaseUnit();
    } catch (...) {
        // An error exit of the whole run still releases the file.
        gMessages.mInDesignFile = false;
        if (inEnd != nullptr)
            inEnd();
        throw;
    }
    gMessages.mInDesignFile = false;
    if (inEnd != nullptr)
        inEnd();
    gParse.mNoUnitYet = false;
    gParse.mEndInsideUnit = false;
}
