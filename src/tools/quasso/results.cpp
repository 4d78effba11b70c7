/*
 * Computes the statements of the .RESULTS section and fills in the datasheet from them.
 * QuassoResultsPhase loads the information table and the extracted values, walks .RESULTS twice
 * with resultsPass (first to check and count, then to compute) and finally writes the .DATASHEET
 * lines with their {expressions} replaced by numbers. Statements and datasheet share
 * QuassoLookupName, which looks in the simulation parameters, in gQuassoExtracted and in
 * gQuassoResults. The order matters: a statement can use just what was loaded or computed before
 * it.
 */
#include "tools/quasso/results.h"

#include <exception>

#include "tools/quasso/loops.h"
#include "tools/quasso/report.h"

// Names are stored in upper case. The table is filled anew by QuassoReadExtractedValues; of two
// entries with the same name the first one counts.
std::vector<T_QuassoValue> gQuassoExtracted;
// Grows by one entry per stored value. A name defined twice stays in it twice, and the later entry
// counts.
std::vector<T_QuassoValue> gQuassoResults;

namespace {

// Compares names exactly, so they have to be in upper case like the stored ones. The pointer leads
// into the vector and holds until that vector changes.
const T_QuassoValue *resultsFind(const std::vector<T_QuassoValue> &inValues,
                                 const std::string &inName) {
    for (const T_QuassoValue &value : inValues) {
        if (value.mName == inName)
            return &value;
    }
    return nullptr;
}

// A result defined again replaces the earlier one for the statements below it.
const T_QuassoValue *resultsFindLatest(const std::string &inName) {
    // Searched from the back: after "A = 1" and "A = 2" a statement that uses A gets 2.
    for (auto value = gQuassoResults.rbegin(); value != gQuassoResults.rend(); ++value) {
        if (value->mName == inName)
            return &*value;
    }
    return nullptr;
}

// An extracted value or an earlier result.
bool resultsStoredValue(const std::string &inName, double &outValue) {
    // Extracted values come first, so a result of the same name does not hide one. outValue is
    // left untouched when neither table has the name.
    const T_QuassoValue *value = resultsFind(gQuassoExtracted, inName);
    if (value == nullptr)
        value = resultsFindLatest(inName);
    if (value != nullptr)
        outValue = value->mValue;
    return value != nullptr;
}

// The returned function holds inWhere by reference, so the position must outlive it; the callers
// here use it within a single QuassoComputeExpression call.
T_QuassoNames resultsNames(const T_QuassoWhere &inWhere) {
    return [&inWhere](const std::string &inName, double &outValue) {
        return QuassoLookupName(inName, inWhere, outValue);
    };
}

// Adds the position to a message already reported. The constant false lets a caller report and
// leave in one return statement.
bool resultsFail(const T_QuassoWhere &inWhere) {
    QuassoWhere(inWhere.mLine, inWhere.mFile);
    return false;
}

// The arguments of MIN, MAX and LINEAR: "(" first, ")" last, split at ",".
bool resultsArguments(const std::string &inText, const T_QuassoWhere &inWhere,
                      std::vector<std::string> &outArguments) {
    std::string text = inText;
    QuassoTrim(text);
    if (text.empty() || text[0] != '(') {
        QuassoError("missing opening parenthesis...");
        return resultsFail(inWhere);
    }
    if (text.back() != ')') {
        QuassoError("missing closing parenthesis...");
        return resultsFail(inWhere);
    }
    // A lone "(" has failed the test above, since its last character is no ")", so at least two
    // characters are left to cut. "(A, B)" becomes "A, B".
    text = text.substr(1, text.size() - 2);
    outArguments.clear();
    size_t from = 0;
    while (true) {
        // Without a further comma the count is npos - from, which substr cuts down to the rest of
        // the text.
        size_t comma = text.find(',', from);
        std::string argument = text.substr(from, comma - from);
        QuassoTrim(argument);
        // Empty arguments are kept for the callers to report with their own messages. Even "()"
        // gives one empty argument, so outArguments[0] exists after every success.
        outArguments.push_back(argument);
        if (comma == std::string::npos)
            return true;
        from = comma + 1;
    }
}

// Appends without looking for an earlier entry of that name. The constant true lets the callers
// return the call itself.
bool resultsStore(const std::string &inName, double inValue) {
    gQuassoResults.push_back({inName, inValue});
    return true;
}

// MIN and MAX: evaluates the arguments from left to right and stores one value, nothing when an
// argument is empty or cannot be computed. MAX(3, 7, 5) takes 3, then 7, and keeps 7.
bool resultsExtreme(const std::string &inName, bool inMaximum, const std::string &inArguments,
                    const T_QuassoWhere &inWhere) {
    std::vector<std::string> arguments;
    if (!resultsArguments(inArguments, inWhere, arguments))
        return false;
    double extreme = 0.0;
    for (size_t i = 0; i < arguments.size(); i++) {
        if (arguments[i].empty()) {
            QuassoError("missing argument in function...");
            return resultsFail(inWhere);
        }
        double value = 0.0;
        if (!QuassoComputeExpression(arguments[i], resultsNames(inWhere), inWhere, value))
            return false;
        // The first argument is taken without comparing. Against the initial 0.0, MAX(-4, -2)
        // would give 0 instead of -2.
        if (i == 0 || (inMaximum ? value > extreme : value < extreme))
            extreme = value;
    }
    return resultsStore(inName, extreme);
}

// LINEAR(V, P, s1, s2): the line through (P, V) of simulations s1 and s2, stored as its value
// at P = 0 (NAME_A) and its slope (NAME_B).
bool resultsLinear(const std::string &inName, const std::string &inArguments,
                   const T_QuassoWhere &inWhere) {
    std::vector<std::string> arguments;
    if (!resultsArguments(inArguments, inWhere, arguments))
        return false;
    if (arguments[0].empty()) {
        QuassoError("expected variable name...");
        return resultsFail(inWhere);
    }
    if (arguments.size() < 2 || arguments[1].empty()) {
        QuassoError("expected parameter name...");
        return resultsFail(inWhere);
    }
    std::string variable = arguments[0];
    std::string parameter = arguments[1];
    // Stored names are in upper case and compared exactly, so the names given here have to be
    // raised before the suffix is added.
    QuassoUpper(variable);
    QuassoUpper(parameter);
    std::vector<int32_t> simulations;
    for (size_t i = 2; i < arguments.size(); i++) {
        const std::string &word = arguments[i];
        long number = 0;
        if (word.empty()) {
            QuassoError("expected simulation number...");
            return resultsFail(inWhere);
        }
        // Tested ahead of the integer reading, so that "1.5" gets a message about its type and not
        // the one about a postfix.
        if (word.find('.') != std::string::npos) {
            QuassoError("incorrect type number '%s'", word.c_str());
            return resultsFail(inWhere);
        }
        if (!QuassoReadWholeInteger(word, number)) {
            QuassoError("postfix is wrong");
            return resultsFail(inWhere);
        }
        simulations.push_back(static_cast<int32_t>(number));
    }
    if (simulations.size() < 2) {
        QuassoError("expected simulation number...");
        return resultsFail(inWhere);
    }
    // Further numbers have passed the same checks as the first two, but their values are not used.
    if (simulations.size() > 2) {
        QuassoWarning("only 2 simulations are used to calculated linear relations...");
        QuassoWhere(inWhere.mLine, inWhere.mFile);
    }
    double x[2];
    double y[2];
    for (int k = 0; k < 2; k++) {
        // LINEAR(VTH, L, 1, 2) looks for VTH_1 and VTH_2 as y, and for L of simulations 1 and 2 as
        // x.
        std::string suffix = "_" + std::to_string(simulations[static_cast<size_t>(k)]);
        if (!resultsStoredValue(variable + suffix, y[k])) {
            QuassoError("'%s' not stored during extraction or result phasis...",
                        (variable + suffix).c_str());
            return resultsFail(inWhere);
        }
        const T_QuassoInfo *info = QuassoFindInfo(simulations[static_cast<size_t>(k)]);
        // The parameter in the information table goes first. When the simulation or the parameter
        // is not there, a stored value such as L_1 serves instead.
        bool found = info != nullptr && QuassoFindParameter(info->mParameters, parameter, x[k]);
        if (!found && !resultsStoredValue(parameter + suffix, x[k])) {
            QuassoError("'%s' not stored during substitution phasis...",
                        (parameter + suffix).c_str());
            return resultsFail(inWhere);
        }
    }
    // Both formulas below divide by the difference of the x values. Two equal ones give no line.
    if (x[0] == x[1]) {
        QuassoError("%s: the 2 parameters have the same values.", parameter.c_str());
        return resultsFail(inWhere);
    }
    // For the points (1, 5) and (3, 9): A = (5 * 3 - 9 * 1) / (3 - 1) = 3 and B = (5 - 9) / (1 -
    // 3) = 2, the line y = 3 + 2 * x.
    resultsStore(inName + "_A", (y[0] * x[1] - y[1] * x[0]) / (x[1] - x[0]));
    return resultsStore(inName + "_B", (y[0] - y[1]) / (x[0] - x[1]));
}

// The phase's walk over .RESULTS; pass 0 counts the results to come.
bool resultsPass(T_QuassoText &ioCommand, int inPass, long long &ioCount) {
    // Both passes look up the section again, so the second one starts at the same statement as the
    // first.
    if (QuassoFindSection(".RESULTS", ioCommand) == 0)
        return false;
    std::string raw;
    std::string line;
    while (true) {
        T_QuassoRead read = QuassoReadStatementLine(ioCommand, raw, line);
        if (read == READ_FAILED)
            return false;
        // The section has to be closed by .DATASHEET; the end of the text before it fails the
        // phase already in the counting pass.
        if (read == READ_END) {
            QuassoError("no .DATASHEET in designer file '%s'", ioCommand.mName.c_str());
            return false;
        }
        if (QuassoFirstWordUpper(line) == ".DATASHEET")
            return true;
        // Taken before the loop body is read, so that messages about the loop refer to its
        // beginning.
        T_QuassoWhere where = {ioCommand.mLine, ioCommand.mName};
        if (QuassoIsForLine(line)) {
            long start = 0;
            long end = 0;
            std::vector<std::string> body;
            if (!QuassoParseForHeader(line, start, end))
                return resultsFail(where);
            if (!QuassoReadForBody(ioCommand, body))
                return resultsFail(where);
            if (inPass == 0) {
                // LINEAR stores two values, other statements one. A body with one LINEAR and one
                // plain statement over 1 to 10 adds 3 * 10 = 30. The sum just sizes the
                // reservation.
                long long statements = 0;
                for (const std::string &statement : body)
                    statements += statement.find("LINEAR") != std::string::npos ? 2 : 1;
                // Counted in doubles: a range of every long would overflow; such a count
                // only has to fail the reservation.
                double values = end >= start ? static_cast<double>(end) - start + 1.0 : 0.0;
                double total = static_cast<double>(ioCount) + statements * values;
                // The cap keeps the conversion within long long; a double beyond its range must
                // not be cast.
                ioCount = total < 1e18 ? static_cast<long long>(total) : 1000000000000000000LL;
                continue;
            }
            // The whole body runs for one index before the next, so a statement can use results of
            // earlier rounds. With start above end nothing runs.
            for (long index = start; index <= end; index++) {
                for (size_t k = 0; k < body.size(); k++) {
                    std::string statement;
                    T_QuassoWhere inner = {where.mLine + static_cast<long>(k), where.mFile};
                    // The failing call may have reported its own message; the one below adds which
                    // statement of the body it was, counted from 1.
                    if (!QuassoReplaceIndex(body[k], index, statement) ||
                        !QuassoResultStatement(statement, 1, inner, ioCount)) {
                        QuassoTrim(statement);
                        QuassoError("Cannot process the line: '%s', at the %ldth statement "
                                    "inside the FOR loop, in file '%s'",
                                    statement.c_str(), static_cast<long>(k) + 1,
                                    ioCommand.mName.c_str());
                        return false;
                    }
                }
                // Leaves before index++ could overflow when end is the largest long.
                if (index == end)
                    break;
            }
            continue;
        }
        // Expansion is left to the computing pass. The counting pass takes the line as it stands.
        if (inPass == 1 && QuassoIsExpandLine(line) && !QuassoExpandCall(line))
            return resultsFail(where);
        if (!QuassoResultStatement(line, inPass, where, ioCount))
            return false;
    }
}

// Writes the loop body once per index, with the index put in: two lines over 1 to 3 give six
// lines, both for 1, then both for 2, then both for 3. The header is checked first, because
// reading the body makes sense only after a valid one.
bool resultsDatasheetFor(T_QuassoText &ioCommand, const std::string &inLine, FILE *ioOutput) {
    T_QuassoWhere where = {ioCommand.mLine, ioCommand.mName};
    long start = 0;
    long end = 0;
    std::vector<std::string> body;
    if (!QuassoParseForHeader(inLine, start, end) || !QuassoReadForBody(ioCommand, body))
        return resultsFail(where);
    for (long index = start; index <= end; index++) {
        for (size_t k = 0; k < body.size(); k++) {
            std::string line;
            T_QuassoWhere inner = {where.mLine + static_cast<long>(k), where.mFile};
            if (!QuassoReplaceIndex(body[k], index, line) ||
                !QuassoWriteDatasheetLine(line, inner, ioOutput))
                return false;
        }
        // As in resultsPass, stops before the increment can overflow.
        if (index == end)
            break;
    }
    return true;
}

bool resultsDatasheetLines(T_QuassoText &ioCommand, FILE *ioOutput) {
    std::string line;
    T_QuassoRead read;
    while ((read = QuassoReadLine(ioCommand, line)) == READ_LINE) {
        QuassoStripLeading(line);
        T_QuassoWhere where = {ioCommand.mLine, ioCommand.mName};
        // Blank lines are kept as empty lines, comments are dropped. The branch with
        // QuassoExpandCall is entered just when the expansion fails; after a successful one the
        // condition is false and the line goes on to the last branch to be written.
        bool written = true;
        if (line.empty() || line[0] == '\n')
            fputs("\n", ioOutput);
        else if (QuassoIsEmptyOrComment(line))
            continue;
        else if (QuassoIsForLine(line))
            written = resultsDatasheetFor(ioCommand, line, ioOutput);
        else if (QuassoIsExpandLine(line) && !QuassoExpandCall(line))
            written = resultsFail(where);
        else
            written = QuassoWriteDatasheetLine(line, where, ioOutput);
        if (!written)
            return false;
    }
    // The loop ends on the end of the text as well as on a failed read, and just the former is a
    // success.
    return read == READ_END;
}

// A line "name = value" of the extraction file.
bool resultsExtractedLine(const T_QuassoText &inText, const std::string &inLine) {
    std::string rest = inLine;
    T_QuassoValue value;
    value.mName = QuassoReadWord(rest, WORD_BEFORE_ASSIGNMENT);
    QuassoStripLeading(rest);
    std::string word;
    // Set by the last step alone. The chain stops at the first check that fails, with that check's
    // message, and the position is then added once for all cases.
    bool read = false;
    if (value.mName.size() >= static_cast<size_t>(kQuassoResultNameSize)) {
        QuassoError("variable name '%s' too long (maximim is %d)", value.mName.c_str(),
                    kQuassoResultNameSize);
    } else if (rest.empty() || rest[0] != '=') {
        QuassoError("expected '='...");
    } else if ((word = QuassoReadWord(rest.erase(0, 1))).empty()) {
        QuassoError("incorrect syntax (expected extracted value)");
    } else {
        QuassoDecimalComma(word);
        QuassoUpper(word);
        read = QuassoReadValue(word, 0, value.mValue);
        if (!read)
            QuassoError("postfix is wrong");
    }
    if (!read) {
        QuassoWhereText(inText.mLine, inText.mName, inLine);
        return false;
    }
    // Raised to upper case because the later lookups compare exactly.
    QuassoUpper(value.mName);
    gQuassoExtracted.push_back(value);
    return true;
}

} // namespace

// Finds the value of a name in an expression. "L_3" is first taken as parameter L of simulation 3,
// then as a stored value called "L_3". A name found nowhere is reported here, and NAME_REPORTED
// tells the caller that the message is already out.
T_QuassoNameLookup QuassoLookupName(const std::string &inName, const T_QuassoWhere &inWhere,
                                    double &outValue) {
    // The last "_" counts: "VTH_N_12" splits into "VTH_N" and 12.
    size_t mark = inName.rfind('_');
    long number = 0;
    // A digit has to follow the "_", so "A_B" or "A_" goes straight to the stored values. The
    // range test comes before the cast, which could otherwise turn 4294967297 into simulation 1.
    if (mark != std::string::npos && mark + 1 < inName.size() && inName[mark + 1] >= '0' &&
        inName[mark + 1] <= '9' && QuassoReadInteger(inName, mark + 1, number) &&
        number >= INT32_MIN && number <= INT32_MAX) {
        const T_QuassoInfo *info = QuassoFindInfo(static_cast<int32_t>(number));
        if (info != nullptr &&
            QuassoFindParameter(info->mParameters, inName.substr(0, mark), outValue))
            return NAME_FOUND;
    }
    if (resultsStoredValue(inName, outValue))
        return NAME_FOUND;
    QuassoError("'%s' not stored in parameter, extracted or result list\n", inName.c_str());
    QuassoWhere(inWhere.mLine, inWhere.mFile);
    return NAME_REPORTED;
}

// Clears the table first, so values of an earlier read cannot mix with the new ones. Missing and
// empty files get their message here, a faulty line gets it in resultsExtractedLine.
bool QuassoReadExtractedValues() {
    gQuassoExtracted.clear();
    std::string path = QuassoPhaseFileName(".ext");
    T_QuassoFileRead read =
        QuassoReadFile(path, [](T_QuassoText &ioText, const std::string &inLine) {
            return QuassoIsEmptyOrComment(inLine) || resultsExtractedLine(ioText, inLine);
        });
    if (read == FILE_MISSING)
        QuassoError("no extracted file '%s' (please rerun quasso)...", path.c_str());
    if (read == FILE_EMPTY)
        QuassoError("extracted file '%s' is empty (please rerun quasso)...", path.c_str());
    return read == FILE_READ;
}

// Handles one "name = ..." statement. Pass 0 checks its form and adds to ioCount without
// evaluating; any other pass evaluates, stores and leaves ioCount alone.
bool QuassoResultStatement(const std::string &inStatement, int inPass, const T_QuassoWhere &inWhere,
                           long long &ioCount) {
    std::string rest = inStatement;
    std::string name = QuassoReadWord(rest, WORD_BEFORE_ASSIGNMENT);
    if (name.empty()) {
        QuassoError("incorrect syntax (expected variable name)");
        return resultsFail(inWhere);
    }
    if (name.size() >= static_cast<size_t>(kQuassoResultNameSize)) {
        QuassoWarning("variable name '%s' is too long (maximum is %d)\n", name.c_str(),
                      kQuassoResultNameSize);
        QuassoWhere(inWhere.mLine, inWhere.mFile);
        // A name that is too long is shortened to the longest length the test above lets through,
        // and the statement goes on. In the extraction file the same length is an error.
        name.resize(kQuassoResultNameSize - 1);
    }
    QuassoUpper(name);
    QuassoStripLeading(rest);
    if (rest.empty() || rest[0] != '=') {
        QuassoError("expected '='...");
        QuassoPrint("Line %ld, File %s in function\n", inWhere.mLine, inWhere.mFile.c_str());
        return false;
    }
    rest.erase(0, 1);
    QuassoTrim(rest);
    std::string function;
    // A "(" in front starts a plain expression and leaves function empty. Otherwise the word up to
    // a blank or parenthesis is taken: "MAX(A, B)" gives "MAX", while "A+B" gives "A+B", which
    // matches no function and is computed as an expression.
    if (rest.empty() || rest[0] != '(') {
        size_t end = rest.find_first_of(" \t()");
        function = rest.substr(0, end);
        if (function.empty()) {
            QuassoError("incorrect syntax (expected function)");
            return resultsFail(inWhere);
        }
        QuassoUpper(function);
    }
    bool linear = function == "LINEAR";
    bool extreme = function == "MIN" || function == "MAX";
    if (inPass == 0) {
        ioCount += linear ? 2 : 1;
        return true;
    }
    // The word was taken from the start of rest, so cutting its length leaves the argument list
    // with its parentheses.
    if (linear)
        return resultsLinear(name, rest.substr(function.size()), inWhere);
    if (extreme)
        return resultsExtreme(name, function == "MAX", rest.substr(function.size()), inWhere);
    double value = 0.0;
    // && keeps a value that could not be computed out of the table.
    return QuassoComputeExpression(rest, resultsNames(inWhere), inWhere, value) &&
           resultsStore(name, value);
}

// Replaces each {expression} by its value and copies the text between: "Vth {VTH_1} V" with VTH_1
// = 0.45 becomes "Vth 0.45 V". An expression that cannot be computed returns false before anything
// of the line is written.
bool QuassoWriteDatasheetLine(const std::string &inLine, const T_QuassoWhere &inWhere,
                              FILE *ioOutput) {
    // The line is written whole or not at all.
    std::string line;
    size_t from = 0;
    size_t open;
    while ((open = inLine.find('{', from)) != std::string::npos) {
        line.append(inLine, from, open - from);
        size_t close = inLine.find('}', open);
        // An unclosed "{" counts as an error but does not stop the datasheet: the text before the
        // brace is written with a line end, and true lets the next line follow.
        if (close == std::string::npos) {
            QuassoError("missing a closing parenthesis in DATASHEET section.\n");
            QuassoWhereText(inWhere.mLine, inWhere.mFile, inLine);
            fputs((line + "\n").c_str(), ioOutput);
            return true;
        }
        double value = 0.0;
        if (!QuassoComputeExpression(inLine.substr(open + 1, close - open - 1),
                                     resultsNames(inWhere), inWhere, value))
            return false;
        // Nine significant digits, so a third appears as 0.333333333. With sign, point and
        // exponent this stays well below 32 characters.
        char number[32];
        snprintf(number, sizeof number, "%.9g", value);
        line += number;
        from = close + 1;
    }
    // Copies what follows the last "}", including the line's own end, so none is added.
    line.append(inLine, from, std::string::npos);
    fputs(line.c_str(), ioOutput);
    return true;
}

bool QuassoWriteDatasheet(T_QuassoText &ioCommand) {
    if (QuassoFindSection(".DATASHEET", ioCommand) == 0)
        return false;
    std::string path = QuassoPhaseFileName(".dst");
    T_QuassoOutput output;
    if (!QuassoCreateOutput(path, output)) {
        QuassoError("unable to open file '%s'", path.c_str());
        return false;
    }
    // The outcome is held until after the commit, which stands left of && and so takes place for a
    // failed datasheet too.
    bool written = resultsDatasheetLines(ioCommand, output.mFile);
    // A datasheet that failed keeps what was written up to the failure.
    return QuassoCommitOutput(output) && written;
}

bool QuassoResultsPhase(T_QuassoText &ioCommand) {
    // Both tables have to be loaded before any statement or datasheet line looks up a name.
    if (!QuassoReadInfo() || !QuassoReadExtractedValues())
        return false;
    gQuassoResults.clear();
    long long count = 0;
    // A faulty statement form ends the phase here, before anything is computed or a datasheet is
    // created.
    if (!resultsPass(ioCommand, 0, count))
        return false;
    try {
        // A count beyond what a vector can hold throws just as a failed allocation does; both
        // exceptions derive from std::exception and end in the same message.
        gQuassoResults.reserve(static_cast<size_t>(count));
    } catch (const std::exception &) {
        QuassoError("not enough memory");
        return false;
    }
    // The datasheet comes last because its expressions may use any result. It is not started when
    // a statement failed.
    if (!resultsPass(ioCommand, 1, count) || !QuassoWriteDatasheet(ioCommand))
        return false;
    if (!gQuasso.mQuiet)
        QuassoPrint("\n\n\nDatasheet file created ---> %s\n", QuassoPhaseFileName(".dst").c_str());
    return true;
}
