/*
 * Parses the statements between the .EXTRACTION and .RESULTS headers of a designer text into
 * variable records, and answers whether a record applies to a given simulation.
 * QuassoParseExtraction loops over statementParse, which reads the function word and the variable
 * name, then hands the rest to the parser of the function's family. The helpers share one cursor
 * holding the unread part of the line, the place a message quotes, and the line that ended the
 * last statement. A statement ends when the line after it starts with a function word or .RESULTS,
 * so each parser must leave that line pending for the next round.
 */
#include "tools/quasso/statements.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "tools/quasso/declarations.h"
#include "tools/quasso/report.h"

namespace {

// Names, node names and level texts are cut nowhere: longer ones are refused.
constexpr size_t kStatementNameSize = 512;

// One keyword and its code. The code is a plain int so that function and clause tables can share
// one lookup, and the callers cast it back to their own enum.
struct T_Word {
    const char *mWord;
    int mCode;
};

// Words are in upper case, as the lookup compares exactly. The obsolete YVALUE is left out because
// statementFunction handles it with its warning.
const T_Word kFunctions[] = {
    {"FALLTIME", FUNCTION_FALLTIME},
    {"RISETIME", FUNCTION_RISETIME},
    {"PD_R_R", FUNCTION_PD_R_R},
    {"TP_H_H", FUNCTION_TP_H_H},
    {"PD_R_F", FUNCTION_PD_R_F},
    {"TP_H_L", FUNCTION_TP_H_L},
    {"PD_F_F", FUNCTION_PD_F_F},
    {"TP_L_L", FUNCTION_TP_L_L},
    {"PD_F_R", FUNCTION_PD_F_R},
    {"TP_L_H", FUNCTION_TP_L_H},
    {"MINIMUM", FUNCTION_MINIMUM},
    {"MAXIMUM", FUNCTION_MAXIMUM},
    {"INTEGR", FUNCTION_INTEGR},
    {"GAIN", FUNCTION_GAIN},
    {"FREQUENCY", FUNCTION_FREQUENCY},
    {"PHASIS", FUNCTION_PHASIS},
    {"NOISE", FUNCTION_NOISE},
    {"YVAL", FUNCTION_YVAL},
    {"XVAL", FUNCTION_XVAL},
    {"TEMPLATEAMPLI", FUNCTION_TEMPLATEAMPLI},
    {"SETTLINGTIME", FUNCTION_SETTLINGTIME},
    {"SETTLEDVALUE", FUNCTION_SETTLEDVALUE},
    {"OVERSHOOT", FUNCTION_OVERSHOOT},
    {"OPERATPOINT", FUNCTION_OPERATPOINT},
    {"POWERCONSO", FUNCTION_POWERCONSO},
};

// A short form sits beside its long word with the same code, so "T = 1" and "THRESHOLD = 1" parse
// alike. A word that is also in the function table would be taken as a clause at the start of a
// line, since statementNextLine tries clauses first.
const T_Word kClauses[] = {
    {"NODE", CLAUSE_NODE},
    {"N", CLAUSE_NODE},
    {"LOWLEVEL", CLAUSE_LOWLEVEL},
    {"L", CLAUSE_LOWLEVEL},
    {"HIGHLEVEL", CLAUSE_HIGHLEVEL},
    {"H", CLAUSE_HIGHLEVEL},
    {"THRESHOLD", CLAUSE_THRESHOLD},
    {"T", CLAUSE_THRESHOLD},
    {"AFTER", CLAUSE_AFTER},
    {"AF", CLAUSE_AFTER},
    {"BEFORE", CLAUSE_BEFORE},
    {"BF", CLAUSE_BEFORE},
    {"FROM", CLAUSE_FROM},
    {"TO", CLAUSE_TO},
    {"NODEREF", CLAUSE_NODEREF},
    {"NF", CLAUSE_NODEREF},
    {"GAINREF", CLAUSE_GAINREF},
    {"G", CLAUSE_GAINREF},
    {"FREQREF", CLAUSE_FREQREF},
    {"F", CLAUSE_FREQREF},
    {"BANDREF", CLAUSE_BANDREF},
    {"B", CLAUSE_BANDREF},
    {"PHASREF", CLAUSE_PHASREF},
    {"P", CLAUSE_PHASREF},
    {"NOISEREF", CLAUSE_NOISEREF},
    {"NS", CLAUSE_NOISEREF},
    {"ELEMREF", CLAUSE_ELEMREF},
    {"E", CLAUSE_ELEMREF},
    {"ATX", CLAUSE_ATX},
    {"X", CLAUSE_ATX},
    {"ATY", CLAUSE_ATY},
    {"Y", CLAUSE_ATY},
    {"OCCUR", CLAUSE_OCCUR},
    {"EXTREMUM", CLAUSE_EXTREMUM},
    {"EX", CLAUSE_EXTREMUM},
    {"MIN", CLAUSE_MIN},
    {"MAX", CLAUSE_MAX},
    {"DELTAVALUE", CLAUSE_DELTAVALUE},
    {"D", CLAUSE_DELTAVALUE},
    {"TIMEOUT", CLAUSE_TIMEOUT},
    {"RISINGEDGE", CLAUSE_RISINGEDGE},
    {"RT", CLAUSE_RISINGEDGE},
    {"FALLINGEDGE", CLAUSE_FALLINGEDGE},
    {"FT", CLAUSE_FALLINGEDGE},
    {"SIMUL", CLAUSE_SIMUL},
};

// Returns 0 for a word not in the table. The callers compare the cast result with FUNCTION_NONE or
// CLAUSE_NONE, so both of those must stay 0 and no real code may be 0.
int statementLookup(const T_Word *inTable, size_t inCount, const std::string &inWord) {
    for (size_t i = 0; i < inCount; i++) {
        if (inWord == inTable[i].mWord)
            return inTable[i].mCode;
    }
    return 0;
}

// The statement being parsed: what is left of its current line, and where the text that a
// message quotes starts.
struct T_Cursor {
    // Not owned. Copies of a cursor share it, so a copy keeps its own mark and rest but does not
    // rewind the reading of the text.
    T_QuassoText *mText;
    std::string mRest;
    std::string mMark;
    // Stored together with the mark, because the line number in the text moves on as soon as a
    // continuation line is read.
    long mMarkLine = 0;
    // The line that ended the statement: the next statement or the .RESULTS header.
    std::string mPending;
};

// Moves the quoted place to the cursor. Call it before taking a word out of the line, or the
// message will start after the word it is about.
void statementMark(T_Cursor &ioCursor) {
    ioCursor.mMark = ioCursor.mRest;
    QuassoStripLeading(ioCursor.mMark);
    ioCursor.mMarkLine = ioCursor.mText->mLine;
}

// Reports the formatted message with the marked text and returns false, so that a parser can fail
// with a single return. The format attribute makes the compiler check the arguments against the
// format string.
__attribute__((format(printf, 2, 3))) bool statementFail(const T_Cursor &inCursor,
                                                         const char *inFormat, ...) {
    // Long names may be quoted in the message; vsnprintf cuts whatever does not fit in the buffer.
    char text[2 * kQuassoLineSize];
    va_list arguments;
    va_start(arguments, inFormat);
    vsnprintf(text, sizeof text, inFormat, arguments);
    va_end(arguments);
    // The finished text goes through "%s" because it can contain a percent sign taken from the
    // designer file, such as a level written "%50", which must not be read as a format.
    QuassoError("%s", text);
    QuassoWhereText(inCursor.mMarkLine, inCursor.mText->mName, inCursor.mMark);
    return false;
}

// Blanks and line ends count as nothing left, so a line with trailing spaces still lets the
// statement continue on the next one.
bool statementAtLineEnd(const T_Cursor &inCursor) {
    return inCursor.mRest.find_first_not_of(" \t\r\n") == std::string::npos;
}

// An obsolete spelling of a word, warned about where it is read.
bool statementObsolete(const std::string &inUpperWord, const char *inObsolete, bool inWarn,
                       const char *inWarning, const T_Cursor &inCursor) {
    // Returns true on a match whether or not it warns, so a caller that looks ahead gets the same
    // code as the one that later consumes the word.
    if (inUpperWord != inObsolete)
        return false;
    if (inWarn) {
        QuassoWarning("%s", inWarning);
        QuassoWhereText(inCursor.mMarkLine, inCursor.mText->mName, inCursor.mMark);
    }
    return true;
}

// The function word of a statement's first line, obsolete spelling included.
T_QuassoFunction statementFunction(const std::string &inUpperWord, bool inWarn,
                                   const T_Cursor &inCursor) {
    if (statementObsolete(inUpperWord, "YVALUE", inWarn,
                          " the keyword YVALUE is obsolete, use YVAL instead.\n", inCursor))
        return FUNCTION_YVAL;
    return QuassoFunctionCode(inUpperWord);
}

// The clause code of a word, where XVALUE still stands for ATX. Pass inWarn as true just where the
// word is consumed, otherwise one use would be warned about twice.
T_QuassoClause statementClause(const std::string &inUpperWord, bool inWarn,
                               const T_Cursor &inCursor) {
    if (statementObsolete(inUpperWord, "XVALUE", inWarn,
                          " The key word XVALUE is obsolete, use ATX instead. \n", inCursor))
        return CLAUSE_ATX;
    return QuassoClauseCode(inUpperWord);
}

// Takes the next word out of the given rest and returns it in upper case, which the keyword tables
// need. Callers that must keep the line pass a copy.
std::string statementUpperWord(std::string &ioRest) {
    std::string word = QuassoReadWord(ioRest, WORD_NAME);
    QuassoUpper(word);
    return word;
}

// The clause word at the cursor, taken out of the line.
T_QuassoClause statementReadClause(T_Cursor &ioCursor, std::string &outWord) {
    statementMark(ioCursor);
    outWord = statementUpperWord(ioCursor.mRest);
    return statementClause(outWord, true, ioCursor);
}

// The clause word at the cursor, the line unchanged.
T_QuassoClause statementPeekClause(const T_Cursor &inCursor) {
    std::string rest = inCursor.mRest;
    return statementClause(statementUpperWord(rest), false, inCursor);
}

// Takes the "=" that follows a clause or function word; inWord appears just in the message. The
// mark is left alone, so a failure quotes the text from the last marked place, normally the word
// before the sign.
bool statementEquals(T_Cursor &ioCursor, const std::string &inWord) {
    QuassoStripLeading(ioCursor.mRest);
    if (ioCursor.mRest.empty() || ioCursor.mRest[0] != '=')
        return statementFail(ioCursor, "incorrect format near '%s' (expected '=')\n",
                             inWord.c_str());
    ioCursor.mRest.erase(0, 1);
    return true;
}

// A name or value word; names longer than a record holds are refused.
bool statementName(T_Cursor &ioCursor, const char *inWhat, std::string &outName) {
    outName = QuassoReadWord(ioCursor.mRest, WORD_NAME);
    // A name of 511 characters passes and one of 512 is refused. An empty word passes too, so
    // callers that need a name test for it themselves.
    if (outName.size() >= kStatementNameSize)
        return statementFail(ioCursor, "%s '%s' is too long (maximum is %d)\n", inWhat,
                             outName.c_str(), static_cast<int>(kStatementNameSize));
    return true;
}

// What the line after a finished one turned out to be. For NEXT_CLAUSE the line is in the cursor's
// rest, ready to parse; for NEXT_STATEMENT and NEXT_RESULTS it has been stored as pending.
enum T_Next { NEXT_CLAUSE, NEXT_STATEMENT, NEXT_RESULTS, NEXT_FAILED };

// Reads the line after a statement's line that has nothing left: a clause line continues the
// statement, a function line or the .RESULTS header ends it.
T_Next statementNextLine(T_Cursor &ioCursor) {
    std::string raw;
    std::string line;
    T_QuassoRead read = QuassoReadStatementLine(*ioCursor.mText, raw, line);
    if (read == READ_FAILED)
        return NEXT_FAILED;
    // The section must be closed by .RESULTS, so running out of text inside a statement is an
    // error even when the statement itself is complete.
    if (read == READ_END) {
        QuassoError("no .RESULTS in designer file '%s'\n", ioCursor.mText->mName.c_str());
        return NEXT_FAILED;
    }
    ioCursor.mRest = line;
    statementMark(ioCursor);
    // The word is read from a copy, because the caller still has to find the clause word at the
    // start of the cursor's rest.
    std::string rest = line;
    std::string word = statementUpperWord(rest);
    if (word == ".RESULTS") {
        ioCursor.mPending = line;
        return NEXT_RESULTS;
    }
    // No warning for obsolete words here: the line has just been classified, and
    // statementReadClause or statementParse will read the same word again and warn then.
    if (statementClause(word, false, ioCursor) != CLAUSE_NONE)
        return NEXT_CLAUSE;
    if (statementFunction(word, false, ioCursor) != FUNCTION_NONE) {
        ioCursor.mPending = line;
        return NEXT_STATEMENT;
    }
    statementFail(ioCursor, "function or parameter expected...\n");
    return NEXT_FAILED;
}

// Moves to the statement's next clause: true with outMore false when the statement ended.
bool statementMore(T_Cursor &ioCursor, bool &outMore) {
    outMore = true;
    // Text left on the current line has to be a clause of this statement, so a new line is read
    // just when the current one is used up. A new statement can therefore not begin in the middle
    // of a line.
    if (!statementAtLineEnd(ioCursor))
        return true;
    T_Next next = statementNextLine(ioCursor);
    outMore = next == NEXT_CLAUSE;
    return next != NEXT_FAILED;
}

// Three outcomes, so that the loops of the frequency and level families can tell a normal end,
// which still needs the final checks, from an error already reported.
enum T_ClauseRead { CLAUSE_READ, STATEMENT_ENDED, CLAUSE_FAILED };

// The statement's next clause word, on this line or a continuation line.
T_ClauseRead statementNextClause(T_Cursor &ioCursor, std::string &outWord,
                                 T_QuassoClause &outClause) {
    bool more = false;
    if (!statementMore(ioCursor, more))
        return CLAUSE_FAILED;
    if (!more)
        return STATEMENT_ENDED;
    outClause = statementReadClause(ioCursor, outWord);
    return CLAUSE_READ;
}

// The first character decides between a number and a name in values. A comma does not start a
// number here, although statementNumber accepts one as the decimal sign. The cast is needed
// because isdigit is undefined for negative char values.
bool statementIsNumberStart(char inChar) {
    return isdigit(static_cast<unsigned char>(inChar)) || inChar == '+' || inChar == '-' ||
           inChar == '.';
}

// Names begin with a letter or an underscore; with statementIsNumberStart this splits values into
// two groups that do not overlap.
bool statementIsNameStart(char inChar) {
    return isalpha(static_cast<unsigned char>(inChar)) || inChar == '_';
}

// Converts a copy, so the caller's word keeps its spelling for messages. The decimal comma is
// replaced and the word put in upper case before QuassoReadValue sees it; false means that it
// could not be read as a value.
bool statementNumber(const std::string &inWord, double &outValue) {
    std::string word = inWord;
    QuassoDecimalComma(word);
    QuassoUpper(word);
    return QuassoReadValue(word, 0, outValue);
}

// The message for a statement whose NODE clause is missing.
const char *statementMissingNode(const T_QuassoVariable &inVariable) {
    // A variable name that is itself a keyword suggests that the name was left out. In "GAIN =
    // NODE = OUT" the word NODE is taken as the variable name, so the message asks for the
    // variable instead of a node.
    bool keyword = QuassoFunctionCode(inVariable.mName) != FUNCTION_NONE ||
                   QuassoClauseCode(inVariable.mName) != CLAUSE_NONE;
    if (QuassoFamilyOf(inVariable.mFunction) == FAMILY_TIME || keyword)
        return "expected variable before NODE clause...\n";
    return "NODE clause or node name expected...\n";
}

// NODE = name, on the current line or, when allowed, the next.
bool statementNode(T_Cursor &ioCursor, const T_QuassoVariable &inVariable, bool inNextLine,
                   std::string &outNode) {
    // inNextLine is false for the time family, whose NODE clause must follow on the same line, and
    // true for the other two families, which may put it on a continuation line.
    if (statementAtLineEnd(ioCursor)) {
        if (!inNextLine)
            return statementFail(ioCursor, "%s", statementMissingNode(inVariable));
        bool more = false;
        if (!statementMore(ioCursor, more))
            return false;
        if (!more) {
            // The statement ended before its NODE clause, so the message quotes the line that
            // ended it.
            ioCursor.mMark = ioCursor.mPending;
            return statementFail(ioCursor, "%s", statementMissingNode(inVariable));
        }
    }
    std::string word;
    if (statementReadClause(ioCursor, word) != CLAUSE_NODE)
        return statementFail(ioCursor, "%s", statementMissingNode(inVariable));
    if (!statementEquals(ioCursor, word) || !statementName(ioCursor, "node name", outNode))
        return false;
    if (outNode.empty())
        return statementFail(ioCursor, "node name expected...\n");
    // Node names are kept in upper case, so "out" and "OUT" give the same name in the record.
    QuassoUpper(outNode);
    return true;
}

// A level may be a number, a percentage or a variable name. Unlike statementIsNameStart, this does
// not accept an underscore at the start.
bool statementIsLevelStart(char inChar) {
    return isalnum(static_cast<unsigned char>(inChar)) || inChar == '%' || inChar == '+' ||
           inChar == '-' || inChar == '.';
}

// Reads a level as text without converting it, so a wrong number is not noticed here beyond its
// first character. outText is changed just on success, which leaves an earlier level in place
// after a failure.
bool statementLevel(T_Cursor &ioCursor, const char *inMessage, std::string &outText) {
    std::string text;
    if (!statementName(ioCursor, "level", text))
        return false;
    if (text.empty() || !statementIsLevelStart(text[0]))
        return statementFail(ioCursor, "%s", inMessage);
    outText = text;
    return true;
}

// The field for a level clause, or null when the clause is not a level. Callers use the null both
// to end a run of levels and to refuse a clause. The pointer refers into ioLevels and must not
// outlive it.
std::string *statementLevelField(T_QuassoLevels &ioLevels, T_QuassoClause inClause) {
    switch (inClause) {
    case CLAUSE_LOWLEVEL:
        return &ioLevels.mLow;
    case CLAUSE_HIGHLEVEL:
        return &ioLevels.mHigh;
    case CLAUSE_THRESHOLD:
        return &ioLevels.mThreshold;
    default:
        return nullptr;
    }
}

// {RISINGEDGE|FALLINGEDGE = k NODE = node [levels]}, the "{" already taken.
bool statementEvent(T_Cursor &ioCursor, T_QuassoTime &outTime) {
    std::string word;
    T_QuassoClause edge = statementReadClause(ioCursor, word);
    if (edge != CLAUSE_RISINGEDGE && edge != CLAUSE_FALLINGEDGE)
        return statementFail(ioCursor, "parameter expected after '{'.\n");
    std::string ordinal;
    long value = 0;
    if (!statementEquals(ioCursor, word) || !statementName(ioCursor, "edge number", ordinal))
        return false;
    if (!QuassoReadWholeInteger(ordinal, value))
        return statementFail(ioCursor, "postfix is wrong\n");
    // Cleared before filling, so that levels or a number from an earlier AFTER or BEFORE clause do
    // not survive in the new event.
    outTime = T_QuassoTime();
    outTime.mKind = TIME_EVENT;
    outTime.mEdge = edge == CLAUSE_RISINGEDGE ? 'R' : 'F';
    outTime.mOrdinal = static_cast<int32_t>(value);
    if (statementReadClause(ioCursor, word) != CLAUSE_NODE)
        return statementFail(ioCursor, "incorrect format (unexpected clause).\n");
    if (!statementEquals(ioCursor, word) || !statementName(ioCursor, "node name", outTime.mNode))
        return false;
    if (outTime.mNode.empty())
        return statementFail(ioCursor, "node name expected...\n");
    QuassoUpper(outTime.mNode);
    while (true) {
        QuassoStripLeading(ioCursor.mRest);
        statementMark(ioCursor);
        // The event must close on its own line, as no continuation line is read inside braces.
        // This test also has to come before the next one, which looks at the first character of
        // the rest.
        if (statementAtLineEnd(ioCursor) || ioCursor.mRest[0] == '{')
            return statementFail(ioCursor, "missing closing brace.\n");
        if (ioCursor.mRest[0] == '}') {
            // The text after the brace stays in the line, so further clauses can follow the event.
            ioCursor.mRest.erase(0, 1);
            return true;
        }
        std::string *level =
            statementLevelField(outTime.mLevels, statementReadClause(ioCursor, word));
        if (level == nullptr)
            return statementFail(ioCursor, "parameter clause (described levels) expected...\n");
        if (!statementEquals(ioCursor, word) ||
            !statementLevel(ioCursor, "incorrect format (level value or variable expected).\n",
                            *level))
            return false;
    }
}

// The value of AFTER or BEFORE: a number, a name, or an edge event in braces.
bool statementTime(T_Cursor &ioCursor, T_QuassoTime &outTime) {
    QuassoStripLeading(ioCursor.mRest);
    statementMark(ioCursor);
    // The brace is tested before a word is read, since an event is parsed from the line itself and
    // not from one word.
    if (!ioCursor.mRest.empty() && ioCursor.mRest[0] == '{') {
        ioCursor.mRest.erase(0, 1);
        return statementEvent(ioCursor, outTime);
    }
    std::string word;
    if (!statementName(ioCursor, "variable name", word))
        return false;
    outTime = T_QuassoTime();
    // Numbers are converted here, while a name is stored as written with its own kind. An empty
    // value, as in "AFTER =" with nothing behind it, fails the name test below and is reported as
    // incorrect syntax.
    if (!word.empty() && statementIsNumberStart(word[0])) {
        if (!statementNumber(word, outTime.mNumber))
            return statementFail(ioCursor, "postfix is wrong\n");
        outTime.mKind = TIME_NUMBER;
        return true;
    }
    if (word.empty() || !statementIsNameStart(word[0])) {
        std::string rest = ioCursor.mMark;
        QuassoTrim(rest);
        return statementFail(ioCursor, "incorrect syntax '%s'\n", rest.c_str());
    }
    outTime.mKind = TIME_VARIABLE;
    outTime.mVariable = word;
    return true;
}

// SIMUL = n n ...: the rest of the line.
bool statementSimulations(T_Cursor &ioCursor, T_QuassoVariable &ioVariable) {
    // A second SIMUL clause replaces the first instead of adding to it. When no number follows,
    // the list stays empty, which QuassoAppliesTo takes as every simulation.
    ioVariable.mSimulations.clear();
    int numbers = 0;
    while (true) {
        statementMark(ioCursor);
        std::string word = QuassoReadWord(ioCursor.mRest);
        // The end of the line is the one successful way out, so a clause written after the numbers
        // on the same line is read as a number and refused. It has to go on the next line.
        if (word.empty())
            return true;
        std::string upper = word;
        QuassoUpper(upper);
        long number = 0;
        if (upper == "SIMUL")
            return statementFail(ioCursor, "Incorrect format near '%s'\n", word.c_str());
        // Tested before the integer is read, so "1.5" gets the message about its type and not the
        // one about a postfix.
        if (word.find('.') != std::string::npos)
            return statementFail(ioCursor, "Incorrect type number '%s'\n", word.c_str());
        if (!QuassoReadWholeInteger(word, number))
            return statementFail(ioCursor, "postfix is wrong\n");
        // Repeated numbers count towards the limit although they are stored once: "1 2 2" counts
        // three but gives the list 1, 2.
        if (++numbers > kQuassoMaxSimulations)
            return statementFail(ioCursor, "too many simulations in SIMUL clause (maximum is %d)\n",
                                 kQuassoMaxSimulations);
        std::vector<int32_t> &list = ioVariable.mSimulations;
        if (std::find(list.begin(), list.end(), number) == list.end())
            list.push_back(static_cast<int32_t>(number));
    }
}

// Part 0 is the first or single node of a time statement and part 1 the second one; the two differ
// in the wording of the message.
bool statementUnexpected(const T_Cursor &inCursor, int inPart) {
    return statementFail(inCursor, inPart == 0 ? "incorrect format (unexpected clasue)\n"
                                               : "incorrect format (unexpected clause)\n");
}

// One-node functions: NODE clause, its levels, then AFTER, BEFORE and SIMUL. Two-node functions:
// FROM and the first node with its levels and clauses, then, at the start of a line, TO and
// the second node with its own.
bool statementTimeFamily(T_Cursor &ioCursor, T_QuassoVariable &ioVariable) {
    // The test depends on the order of the enum: the two-node functions must form one unbroken
    // range from FUNCTION_PD_R_R to FUNCTION_TP_L_H.
    bool twoNodes =
        ioVariable.mFunction >= FUNCTION_PD_R_R && ioVariable.mFunction <= FUNCTION_TP_L_H;
    std::string word;
    if (twoNodes) {
        statementMark(ioCursor);
        // The clause is peeked first, so that the message is about the missing FROM and the line
        // is still whole.
        if (statementAtLineEnd(ioCursor) || statementPeekClause(ioCursor) != CLAUSE_FROM)
            return statementFail(ioCursor, "FROM clause expected before NODE clause...\n");
        statementReadClause(ioCursor, word);
    } else if (statementPeekClause(ioCursor) == CLAUSE_FROM) {
        statementMark(ioCursor);
        return statementFail(ioCursor, "NODE clause expected...\n");
    }
    if (!statementNode(ioCursor, ioVariable, false, ioVariable.mNode[0]))
        return false;
    // The part selects which node's levels are filled. AFTER, BEFORE and SIMUL are stored once for
    // the statement, so when both nodes give one of them the later one stands.
    int part = 0;
    // True while level clauses are still allowed. The first AFTER, BEFORE or SIMUL ends them for
    // this node, and TO allows them again for the second node.
    bool levels = true;
    while (true) {
        if (statementAtLineEnd(ioCursor)) {
            T_Next next = statementNextLine(ioCursor);
            if (next == NEXT_FAILED)
                return false;
            // The statement ended, and the line that ended it is already pending. A two-node
            // function still in part 0 has no second node, so it fails and quotes that line.
            if (next != NEXT_CLAUSE) {
                if (twoNodes && part == 0) {
                    ioCursor.mMark = ioCursor.mPending;
                    return statementFail(ioCursor, "expected two nodes...\n");
                }
                return true;
            }
            // TO is handled here because it has no "=" of its own: the NODE clause follows it
            // directly on the same line. Peeking leaves any other clause for the common code
            // below.
            T_QuassoClause first = statementPeekClause(ioCursor);
            if (first == CLAUSE_TO) {
                if (!twoNodes || part == 1)
                    return statementFail(ioCursor, "expected only one definition of node...\n");
                statementReadClause(ioCursor, word);
                if (!statementNode(ioCursor, ioVariable, false, ioVariable.mNode[1]))
                    return false;
                part = 1;
                levels = true;
                continue;
            }
            if (twoNodes && part == 0 && first == CLAUSE_NODE)
                return statementFail(ioCursor, "TO clause expected before NODE clause...\n");
        }
        T_QuassoClause clause = statementReadClause(ioCursor, word);
        if (clause == CLAUSE_TO && (!twoNodes || part == 1))
            return statementFail(ioCursor, "expected only one definition of node...\n");
        // Checked before the "=", so an unknown word is reported as unexpected and not as a
        // missing sign.
        if (clause == CLAUSE_NONE)
            return statementUnexpected(ioCursor, part);
        if (!statementEquals(ioCursor, word))
            return false;
        // A level clause is stored under the current part. With "FROM NODE = A T = 1" and then "TO
        // NODE = B T = 2", the first threshold goes to index 0 and the second to index 1.
        std::string *level = statementLevelField(ioVariable.mLevels[part], clause);
        if (level != nullptr) {
            if (!levels)
                return statementUnexpected(ioCursor, part);
            const char *message = part == 0 && clause == CLAUSE_THRESHOLD
                                      ? "incorrect format (expected level value or variable."
                                      : "incorrect format (expected level value or variable)\n";
            if (!statementLevel(ioCursor, message, *level))
                return false;
            continue;
        }
        levels = false;
        // One of these calls runs, chosen by the clause. Any clause that is neither a level,
        // AFTER, BEFORE nor SIMUL ends in the last branch and fails.
        bool read = clause == CLAUSE_AFTER    ? statementTime(ioCursor, ioVariable.mAfter)
                    : clause == CLAUSE_BEFORE ? statementTime(ioCursor, ioVariable.mBefore)
                    : clause == CLAUSE_SIMUL  ? statementSimulations(ioCursor, ioVariable)
                                              : statementUnexpected(ioCursor, part);
        if (!read)
            return false;
    }
}

// EXTREMUM = MIN or MAX.
bool statementExtreme(T_Cursor &ioCursor, T_QuassoClause &outExtreme) {
    statementMark(ioCursor);
    std::string extreme = statementUpperWord(ioCursor.mRest);
    if (extreme != "MIN" && extreme != "MAX")
        return statementFail(ioCursor, "min or max expected after EXTREMUM clause\n");
    outExtreme = extreme == "MIN" ? CLAUSE_MIN : CLAUSE_MAX;
    return true;
}

// A number or a variable reference with an optional offset ("GMAX-3", "GMAX +0.5").
bool statementReference(T_Cursor &ioCursor, T_QuassoVariable &ioVariable) {
    QuassoStripLeading(ioCursor.mRest);
    statementMark(ioCursor);
    // Refers to the cursor's own line, so it shortens when the name is erased below. The positions
    // used for the offset are therefore those of the shortened line.
    const std::string &rest = ioCursor.mRest;
    if (!rest.empty() && statementIsNumberStart(rest[0])) {
        std::string word;
        if (!statementName(ioCursor, "value", word))
            return false;
        if (!statementNumber(word, ioVariable.mReferenceNumber))
            return statementFail(ioCursor, "postfix is wrong\n");
        ioVariable.mReferenceKind = VALUE_NUMBER;
        return true;
    }
    if (rest.empty() || !statementIsNameStart(rest[0]))
        return statementFail(ioCursor, "incorrect format (expected digits or variable)\n");
    // The name ends at a sign as well as at a blank, so "GMAX-3" splits into the name "GMAX" and
    // the rest "-3". Without a separator the name runs to the end of the line.
    size_t end = rest.find_first_of(" \t\r\n={}+-");
    std::string name = rest.substr(0, end);
    if (name.size() >= kStatementNameSize)
        return statementFail(ioCursor, "variable name '%s' is too long (maximum is %d)\n",
                             name.c_str(), static_cast<int>(kStatementNameSize));
    ioCursor.mRest.erase(0, name.size());
    ioVariable.mReferenceKind = VALUE_VARIABLE;
    ioVariable.mReferenceVariable = name;
    // Reset because the statement may have had an earlier reference clause with an offset, which
    // must not be applied to this variable.
    ioVariable.mOffset = 0.0;
    // Only a sign directly followed by a number is an offset; any other word stays.
    size_t sign = ioCursor.mRest.find_first_not_of(" \t");
    // With "GMAX +0.5" the rest is " +0.5": the sign is at 1 and the digit at 2, so the offset is
    // 0.5. In "GMAX - 3" a blank follows the sign, so no offset is taken and "- 3" is left for the
    // clause reader.
    if (sign == std::string::npos || (rest[sign] != '+' && rest[sign] != '-') ||
        sign + 1 >= rest.size() ||
        !(isdigit(static_cast<unsigned char>(rest[sign + 1])) || rest[sign + 1] == '.' ||
          rest[sign + 1] == ','))
        return true;
    statementMark(ioCursor);
    std::string offset;
    if (!statementName(ioCursor, "value", offset))
        return false;
    if (!statementNumber(offset, ioVariable.mOffset))
        return statementFail(ioCursor, "postfix is wrong\n");
    return true;
}

// Whether a frequency-family function has a measurement for its reference clause.
bool statementFrequencyMeasures(const T_QuassoVariable &inVariable) {
    T_QuassoClause reference = inVariable.mReference;
    switch (inVariable.mFunction) {
    case FUNCTION_GAIN:
        return reference == CLAUSE_FREQREF || reference == CLAUSE_PHASREF ||
               reference == CLAUSE_MIN || reference == CLAUSE_MAX;
    case FUNCTION_FREQUENCY:
        return reference == CLAUSE_GAINREF || reference == CLAUSE_PHASREF ||
               reference == CLAUSE_NOISEREF || reference == CLAUSE_BANDREF;
    case FUNCTION_PHASIS:
        return reference == CLAUSE_GAINREF || reference == CLAUSE_FREQREF;
    case FUNCTION_YVAL:
        return reference == CLAUSE_ATX;
    default:
        return false;
    }
}

bool statementFrequencyFamily(T_Cursor &ioCursor, T_QuassoVariable &ioVariable) {
    // NOISE may begin with another clause, so its NODE is left to the loop below. The other
    // functions must have their node first.
    if (ioVariable.mFunction != FUNCTION_NOISE &&
        !statementNode(ioCursor, ioVariable, true, ioVariable.mNode[0]))
        return false;
    // Kept for the message when no clause follows: by then the cursor's mark has moved to the line
    // that ended the statement.
    T_Cursor nodeClause = ioCursor;
    int clauses = 0;
    std::string word;
    T_QuassoClause clause = CLAUSE_NONE;
    T_ClauseRead read;
    while ((read = statementNextClause(ioCursor, word, clause)) == CLAUSE_READ) {
        if (clause == CLAUSE_NONE)
            return statementFail(ioCursor, "incorrect format.\n");
        // These clauses share one reference in the record, so if a statement gives several, the
        // last one decides what is measured.
        bool reference = clause == CLAUSE_FREQREF || clause == CLAUSE_PHASREF ||
                         clause == CLAUSE_BANDREF || clause == CLAUSE_GAINREF ||
                         clause == CLAUSE_NOISEREF || clause == CLAUSE_ELEMREF ||
                         clause == CLAUSE_ATX;
        if (!reference && clause != CLAUSE_NODE && clause != CLAUSE_NODEREF &&
            clause != CLAUSE_SIMUL && clause != CLAUSE_EXTREMUM)
            return statementFail(ioCursor, "incorrect format (unexpected clause)\n");
        if (!statementEquals(ioCursor, word))
            return false;
        clauses++;
        if (clause == CLAUSE_SIMUL) {
            if (!statementSimulations(ioCursor, ioVariable))
                return false;
        } else if (clause == CLAUSE_NODE || clause == CLAUSE_NODEREF) {
            // A second NODE clause names the reference node.
            bool second = clause == CLAUSE_NODEREF || !ioVariable.mNode[0].empty();
            std::string &node = second ? ioVariable.mReferenceNode : ioVariable.mNode[0];
            if (!statementName(ioCursor, "node name", node))
                return false;
            if (node.empty())
                return statementFail(ioCursor, "node name expected...\n");
            QuassoUpper(node);
        } else if (clause == CLAUSE_EXTREMUM) {
            // The extreme itself becomes the reference, as CLAUSE_MIN or CLAUSE_MAX. It has no
            // value to compare with, so the kind set by an earlier reference clause is cleared.
            if (!statementExtreme(ioCursor, ioVariable.mReference))
                return false;
            ioVariable.mReferenceKind = VALUE_NONE;
        } else {
            ioVariable.mReference = clause;
            if (!statementReference(ioCursor, ioVariable))
                return false;
        }
    }
    if (read == CLAUSE_FAILED)
        return false;
    if (clauses == 0)
        return statementFail(nodeClause, "incorrect syntax.\n");
    // Checked after the loop because NODEREF may come before or after the reference clause. Gain
    // at a phase and phase at a gain are the two cases that need the second node.
    bool needsReferenceNode =
        (ioVariable.mFunction == FUNCTION_GAIN && ioVariable.mReference == CLAUSE_PHASREF) ||
        (ioVariable.mFunction == FUNCTION_PHASIS && ioVariable.mReference == CLAUSE_GAINREF);
    if (needsReferenceNode && ioVariable.mReferenceNode.empty())
        return statementFail(ioCursor, "expected NODEREF clause\n");
    return true;
}

// A number (or percentage) or a name, kept as written for the measurement.
bool statementLevelValue(T_Cursor &ioCursor, const char *inMessage, T_QuassoVariable &ioVariable) {
    std::string word;
    if (!statementName(ioCursor, "variable name", word))
        return false;
    // A leading "%" counts as a number, so "%50" is stored as text of the number kind. The digits
    // are not converted here. THRESHOLD and ATY both write these two fields, so the later clause
    // stands.
    if (!word.empty() && (statementIsNumberStart(word[0]) || word[0] == '%'))
        ioVariable.mLevelKind = VALUE_NUMBER;
    else if (!word.empty() && statementIsNameStart(word[0]))
        ioVariable.mLevelKind = VALUE_VARIABLE;
    else
        return statementFail(ioCursor, "%s", inMessage);
    ioVariable.mLevelText = word;
    return true;
}

// Converts at once, unlike statementLevelValue, so DELTAVALUE and TIMEOUT take neither a variable
// name nor a leading percent sign.
bool statementLevelNumber(T_Cursor &ioCursor, const char *inMessage, double &outValue) {
    std::string word;
    if (!statementName(ioCursor, "value", word))
        return false;
    if (word.empty() || !statementIsNumberStart(word[0]) || !statementNumber(word, outValue))
        return statementFail(ioCursor, "%s", inMessage);
    return true;
}

// The checks at the end of a level-family statement.
bool statementLevelComplete(const T_Cursor &inClause, const T_QuassoVariable &inVariable,
                            bool inAfter, bool inOccur, bool inExtremum, bool inBand) {
    switch (inVariable.mFunction) {
    case FUNCTION_XVAL:
        if (inVariable.mLevelKind == VALUE_NONE && !inExtremum)
            return statementFail(inClause, "ATX clause or EXTREMUM clause expected...\n");
        if (!inAfter && !inOccur)
            return statementFail(inClause, "AFTER clause or OCCUR  expected...\n");
        return true;
    case FUNCTION_SETTLINGTIME:
        if (!inVariable.mHasDeltaValue)
            return statementFail(inClause, "DELTAVALUE clause expected...\n");
        if (!inBand)
            return statementFail(inClause, "THRESHOLD or TIMEOUT clause expected...\n");
        return true;
    case FUNCTION_SETTLEDVALUE:
        if (!inVariable.mHasDeltaValue)
            return statementFail(inClause, "DELTAVALUE clause expected...\n");
        if (!inAfter)
            return statementFail(inClause, "AFTER clause expected...\n");
        return true;
    case FUNCTION_TEMPLATEAMPLI:
        if (!inAfter)
            return statementFail(inClause, "AFTER clause expected...\n");
        return true;
    case FUNCTION_OVERSHOOT:
        if (!inBand)
            return statementFail(inClause, "DELTAVALUE, THRESHOLD or TIMEOUT clause expected...\n");
        return true;
    default:
        return true;
    }
}

bool statementLevelFamily(T_Cursor &ioCursor, T_QuassoVariable &ioVariable) {
    if (!statementNode(ioCursor, ioVariable, true, ioVariable.mNode[0]))
        return false;
    // A copy taken at each clause, so that the final checks quote the last clause of this
    // statement. The cursor itself will then be marked at the next statement.
    T_Cursor lastClause = ioCursor;
    bool after = false;
    bool occur = false;
    bool extremum = false;
    bool band = false;
    int clauses = 0;
    std::string word;
    T_QuassoClause clause = CLAUSE_NONE;
    T_ClauseRead read;
    while ((read = statementNextClause(ioCursor, word, clause)) == CLAUSE_READ) {
        lastClause = ioCursor;
        // AFTER closes the list of measuring clauses: just BEFORE and SIMUL may follow. EXTREMUM,
        // OCCUR, levels and the like must therefore be written ahead of it.
        if (after && clause != CLAUSE_BEFORE && clause != CLAUSE_SIMUL)
            return statementFail(ioCursor, "function expected...\n");
        // BEFORE is known just once AFTER has been read, so a window cannot be given by its end
        // alone.
        bool known = clause == CLAUSE_SIMUL || clause == CLAUSE_AFTER ||
                     (clause == CLAUSE_BEFORE && after) || clause == CLAUSE_EXTREMUM ||
                     clause == CLAUSE_DELTAVALUE || clause == CLAUSE_THRESHOLD ||
                     clause == CLAUSE_TIMEOUT || clause == CLAUSE_OCCUR || clause == CLAUSE_ATY;
        if (!known)
            return statementFail(ioCursor, "incorrect format (perhaps a clause order problem)\n");
        if (!statementEquals(ioCursor, word))
            return false;
        clauses++;
        bool parsed = true;
        switch (clause) {
        case CLAUSE_SIMUL:
            parsed = statementSimulations(ioCursor, ioVariable);
            break;
        case CLAUSE_AFTER:
            parsed = statementTime(ioCursor, ioVariable.mAfter);
            after = true;
            // The mode depends on what came earlier, which the clause order makes certain by now.
            // For XVAL, "Y = 2 AFTER = 0" gives MODE_WINDOW, while "Y = 2 OCCUR = 3 AFTER = 0"
            // goes from MODE_OCCUR to MODE_EXTREMUM.
            if (extremum || occur)
                ioVariable.mMode = MODE_EXTREMUM;
            else if (ioVariable.mFunction == FUNCTION_XVAL)
                ioVariable.mMode = MODE_WINDOW;
            break;
        case CLAUSE_BEFORE:
            parsed = statementTime(ioCursor, ioVariable.mBefore);
            break;
        case CLAUSE_EXTREMUM: {
            T_QuassoClause extreme = CLAUSE_NONE;
            parsed = statementExtreme(ioCursor, extreme);
            // The clause code is stored as a condition by a plain cast, so the condition enum has
            // to use the same values for the minimum and the maximum as CLAUSE_MIN and CLAUSE_MAX.
            ioVariable.mCondition = static_cast<T_QuassoCondition>(extreme);
            ioVariable.mMode = MODE_EXTREMUM;
            extremum = true;
            break;
        }
        case CLAUSE_DELTAVALUE:
            parsed = statementLevelNumber(ioCursor, "digits expected for DELTAVALUE clause\n",
                                          ioVariable.mDeltaValue);
            ioVariable.mHasDeltaValue = true;
            break;
        case CLAUSE_THRESHOLD:
            parsed =
                statementLevelValue(ioCursor, "digits expected for THRESHOLD clause\n", ioVariable);
            // The condition is a single field that EXTREMUM, THRESHOLD, TIMEOUT and OCCUR all
            // write, so with several of them the last one stands. The flags, in contrast, remember
            // each one for the final checks.
            ioVariable.mCondition = CONDITION_THRESHOLD;
            band = true;
            break;
        case CLAUSE_TIMEOUT:
            parsed = statementLevelNumber(ioCursor, "digits expected for TIMEOUT clause\n",
                                          ioVariable.mTimeout);
            ioVariable.mCondition = CONDITION_TIMEOUT;
            band = true;
            break;
        case CLAUSE_OCCUR: {
            std::string count;
            long value = 0;
            parsed = statementName(ioCursor, "value", count);
            // Occurrences count from 1, so zero and negative numbers are refused with the same
            // message as a word that is no integer.
            if (parsed && (!QuassoReadWholeInteger(count, value) || value <= 0))
                return statementFail(ioCursor, "digits expected for OCCUR clause\n");
            ioVariable.mOccur = static_cast<int32_t>(value);
            ioVariable.mCondition = CONDITION_OCCUR;
            ioVariable.mMode = after ? MODE_EXTREMUM : MODE_OCCUR;
            occur = true;
            break;
        }
        // ATY is the one clause left for this branch, as the test for known clauses refused the
        // others. It sets the level but neither condition nor mode.
        default:
            parsed = statementLevelValue(
                ioCursor, "incorrect format (expected digits or variable)\n", ioVariable);
            break;
        }
        if (!parsed)
            return false;
    }
    if (read == CLAUSE_FAILED)
        return false;
    if (clauses == 0)
        return statementFail(lastClause, "expected clause after NODE clause\n");
    return statementLevelComplete(lastClause, ioVariable, after, occur, extremum, band);
}

// A statement of a function that measures nothing: its clause lines are passed over.
bool statementSkip(T_Cursor &ioCursor) {
    bool more = true;
    while (more) {
        // Drops the rest of the line unread, which makes statementMore fetch the next one. The
        // loop stops at a function word or .RESULTS, now pending; a line starting with neither
        // these nor a clause word still fails.
        ioCursor.mRest.clear();
        if (!statementMore(ioCursor, more))
            return false;
    }
    return true;
}

// Warns without failing, so the remaining statements are still parsed. The place shown is the
// statement's first line, as the text has moved past it by now.
void statementIgnored(const T_QuassoVariable &inVariable, const T_QuassoText &inText,
                      const char *inFunction) {
    QuassoWarning("%s = %s measures nothing: the statement is ignored\n", inFunction,
                  inVariable.mName.c_str());
    QuassoWhere(inVariable.mLine, inText.mName);
}

// The statement at the pending line; on success the next statement or the .RESULTS header is
// pending.
bool statementParse(T_Cursor &ioCursor, T_QuassoVariable &outVariable, bool &outMeasures) {
    // The pending line is the last one read, so the text's line number still belongs to it. This
    // is why the line of the variable is stored below, before any continuation line is read.
    ioCursor.mRest = ioCursor.mPending;
    ioCursor.mPending.clear();
    statementMark(ioCursor);
    std::string function = QuassoReadWord(ioCursor.mRest, WORD_NAME);
    QuassoUpper(function);
    outVariable = T_QuassoVariable();
    outVariable.mFunction = statementFunction(function, true, ioCursor);
    outVariable.mLine = ioCursor.mText->mLine;
    if (outVariable.mFunction == FUNCTION_NONE)
        return statementFail(ioCursor, "expected function...\n");
    if (!statementEquals(ioCursor, function))
        return false;
    statementMark(ioCursor);
    if (!statementName(ioCursor, "variable name", outVariable.mName))
        return false;
    if (outVariable.mName.empty())
        return statementFail(ioCursor, "variable expected before NODE clause...\n");
    // Upper case makes the later search for duplicates independent of how the names are written.
    QuassoUpper(outVariable.mName);
    outMeasures = true;
    switch (QuassoFamilyOf(outVariable.mFunction)) {
    case FAMILY_TIME:
        return statementTimeFamily(ioCursor, outVariable);
    case FAMILY_FREQUENCY:
        if (!statementFrequencyFamily(ioCursor, outVariable))
            return false;
        // The statement has been parsed in full at this point, so a syntax error in it still fails
        // the phase even if it would have measured nothing.
        outMeasures = statementFrequencyMeasures(outVariable);
        if (!outMeasures)
            statementIgnored(outVariable, *ioCursor.mText, function.c_str());
        return true;
    case FAMILY_LEVEL:
        return statementLevelFamily(ioCursor, outVariable);
    case FAMILY_NONE:
        break;
    }
    // Functions outside the three families have no clause parser, so their clause lines are
    // skipped unchecked and the variable is not kept.
    outMeasures = false;
    statementIgnored(outVariable, *ioCursor.mText, function.c_str());
    return statementSkip(ioCursor);
}

} // namespace

// Expects a word already in upper case and gives FUNCTION_NONE for an unknown one. YVALUE is
// unknown here, as the obsolete spelling is accepted just by statementFunction.
T_QuassoFunction QuassoFunctionCode(const std::string &inUpperWord) {
    return static_cast<T_QuassoFunction>(
        statementLookup(kFunctions, std::size(kFunctions), inUpperWord));
}

// The families are ranges of the function enum, so a new function code must be placed inside the
// range of the parser that is to read it.
T_QuassoFamily QuassoFamilyOf(int inFunction) {
    if (inFunction >= FUNCTION_FALLTIME && inFunction <= FUNCTION_INTEGR)
        return FAMILY_TIME;
    if (inFunction >= FUNCTION_GAIN && inFunction <= FUNCTION_YVAL)
        return FAMILY_FREQUENCY;
    if (inFunction >= FUNCTION_XVAL && inFunction <= FUNCTION_OVERSHOOT)
        return FAMILY_LEVEL;
    return FAMILY_NONE;
}

// Expects upper case and gives CLAUSE_NONE for an unknown word, the obsolete XVALUE included.
T_QuassoClause QuassoClauseCode(const std::string &inUpperWord) {
    return static_cast<T_QuassoClause>(statementLookup(kClauses, std::size(kClauses), inUpperWord));
}

// Fills outVariables in the order of the statements. On false the list may hold the variables read
// so far, so it is to be used just after a true result.
bool QuassoParseExtraction(T_QuassoText &ioCommand, std::vector<T_QuassoVariable> &outVariables) {
    outVariables.clear();
    if (QuassoFindSection(".EXTRACTION", ioCommand) == 0)
        return false;
    T_Cursor cursor = {&ioCommand, "", "", 0, ""};
    std::string raw;
    // The first line is read straight into the pending slot, which is where statementParse looks
    // for each statement. A section with .RESULTS at once succeeds with no variables.
    T_QuassoRead read = QuassoReadStatementLine(ioCommand, raw, cursor.mPending);
    if (read == READ_FAILED)
        return false;
    if (read == READ_END) {
        QuassoError("no .RESULTS in designer file '%s'\n", ioCommand.mName.c_str());
        return false;
    }
    while (true) {
        if (QuassoFirstWordUpper(cursor.mPending) == ".RESULTS")
            break;
        T_QuassoVariable variable;
        bool measures = false;
        if (!statementParse(cursor, variable, measures))
            return false;
        // Ignored statements are left out of the list, so their names do not take part in the
        // duplicate check and may be used again.
        if (measures)
            outVariables.push_back(variable);
    }
    // Each variable is compared with those before it, so the message points at the later of two
    // equal names. As the names are in upper case, "vmax" and "VMAX" are duplicates.
    for (size_t i = 0; i < outVariables.size(); i++) {
        for (size_t j = 0; j < i; j++) {
            if (outVariables[j].mName == outVariables[i].mName) {
                QuassoError("variable name '%s' already used", outVariables[i].mName.c_str());
                QuassoWhere(outVariables[i].mLine, ioCommand.mName);
                return false;
            }
        }
    }
    return true;
}

// An empty list means that the statement had no SIMUL numbers and applies to every simulation.
// With "SIMUL = 1 3" the result is true for 1 and 3 and false for 2.
bool QuassoAppliesTo(const T_QuassoVariable &inVariable, int32_t inSimulation) {
    const std::vector<int32_t> &list = inVariable.mSimulations;
    return list.empty() || std::find(list.begin(), list.end(), inSimulation) != list.end();
}
