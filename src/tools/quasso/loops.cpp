/*
 * Handles the two ways of repeating text over an index: FOR blocks that run over several lines and
 * EXPAND calls within one line. For a block, the header gives the bounds and QuassoReadForBody
 * collects the lines up to DONE; repeating them is left to the caller. An EXPAND call is replaced
 * in place, with its items joined by a separator. Both kinds rest on the mark [INDEX], which
 * QuassoReplaceIndex turns into an underscore and the number. Failures are reported here and
 * returned as false.
 */
#include "tools/quasso/loops.h"

#include <strings.h>

#include "tools/quasso/report.h"

namespace {

const char kIndexMark[] = "[INDEX]";

bool loopsIsSpace(char inChar) {
    return inChar == ' ' || inChar == '\t' || inChar == '\n';
}

// The words of a FOR line, split at blanks, tabs and "=".
std::vector<std::string> loopsForWords(const std::string &inLine) {
    // "FOR INDEX=1 TO 3 DO" gives FOR, INDEX, 1, TO, 3, DO, the same as with blanks around the
    // "=". Runs of separators produce no empty words.
    std::vector<std::string> words;
    std::string word;
    for (char character : inLine) {
        if (loopsIsSpace(character) || character == '=') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += character;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// An EXPAND index: the leading decimal digits of the next word (up to a blank, tab or ";").
bool loopsExpandIndex(const std::string &inArguments, size_t &ioAt, long &outIndex) {
    // ioAt moves along the argument text from call to call, so the start must be read before the
    // end. On success it stands at the beginning of the next argument.
    while (ioAt < inArguments.size() && loopsIsSpace(inArguments[ioAt]))
        ioAt++;
    size_t start = ioAt;
    while (ioAt < inArguments.size() && !loopsIsSpace(inArguments[ioAt]) &&
           inArguments[ioAt] != ';')
        ioAt++;
    std::string word = inArguments.substr(start, ioAt - start);
    // Position 0 means the word starts with something other than a digit, so "-1" is refused. For
    // "12ab" it is 2 and 12 is read; for a word of digits alone it is npos and substr takes it
    // whole.
    size_t digits = word.find_first_not_of("0123456789");
    if (digits == 0 || word.empty())
        return false;
    if (!QuassoReadInteger(word.substr(0, digits), 0, outIndex))
        return false;
    // Up to and with the ";" that ends the argument; blanks behind it belong to the next one.
    while (ioAt < inArguments.size() && loopsIsSpace(inArguments[ioAt]))
        ioAt++;
    if (ioAt < inArguments.size() && inArguments[ioAt] == ';')
        ioAt++;
    return true;
}

// The specific message (none when it was reported already), then the general one.
bool loopsExpandFailure(const char *inMessage) {
    if (inMessage != nullptr)
        QuassoError("%s", inMessage);
    QuassoError("Unable to read the expand expression.");
    return false;
}

} // namespace

// FOR may be written in any case, but INDEX must appear in capitals somewhere on the line for it
// to be taken as a loop.
bool QuassoIsForLine(const std::string &inLine) {
    std::vector<std::string> words = loopsForWords(inLine);
    return !words.empty() && strcasecmp(words[0].c_str(), "FOR") == 0 &&
           inLine.find("INDEX") != std::string::npos;
}

// Only a search for the two words in capitals; whether the call is well formed is checked by
// QuassoExpandCall.
bool QuassoIsExpandLine(const std::string &inLine) {
    return inLine.find("EXPAND") != std::string::npos && inLine.find("INDEX") != std::string::npos;
}

bool QuassoParseForHeader(const std::string &inLine, long &outStart, long &outEnd) {
    std::vector<std::string> words = loopsForWords(inLine);
    // The count is tested first so that the words can be indexed. Words after the end index, such
    // as DO, are not examined, and a start above the end is accepted here.
    if (words.size() < 5 || strcasecmp(words[0].c_str(), "FOR") != 0 ||
        strcasecmp(words[1].c_str(), "INDEX") != 0 || strcasecmp(words[3].c_str(), "TO") != 0 ||
        !QuassoReadWholeInteger(words[2], outStart) || !QuassoReadWholeInteger(words[4], outEnd)) {
        QuassoError("Syntax of FOR statement: FOR INDEX = indStart TO indEnd DO\n ...\n DONE\n");
        return false;
    }
    return true;
}

bool QuassoReadForBody(T_QuassoText &ioText, std::vector<std::string> &outBody) {
    outBody.clear();
    std::string raw;
    std::string line;
    while (true) {
        T_QuassoRead read = QuassoReadStatementLine(ioText, raw, line);
        if (read == READ_FAILED)
            return false;
        if (read == READ_END) {
            QuassoError(" DONE is missing!");
            return false;
        }
        // A line whose first word is DO is dropped whole, so no statement may follow it there.
        // Blocks do not nest: the first DONE ends the body.
        std::string word = QuassoFirstWordUpper(line);
        if (word == "DONE")
            return true;
        if (word != "DO")
            outBody.push_back(line);
    }
}

bool QuassoReplaceIndex(const std::string &inText, long inIndex, std::string &outText) {
    std::string replacement = "_" + std::to_string(inIndex);
    outText.clear();
    size_t from = 0;
    size_t mark;
    while ((mark = inText.find(kIndexMark, from)) != std::string::npos) {
        outText.append(inText, from, mark - from);
        outText += replacement;
        // sizeof includes the terminating zero, hence the 1. For index 3, "V[INDEX]" becomes
        // "V_3"; text without the mark is copied unchanged.
        from = mark + sizeof kIndexMark - 1;
    }
    outText.append(inText, from, std::string::npos);
    // Checked only after the replacement, so outText already holds the overlong text when this
    // fails.
    if (outText.size() >= static_cast<size_t>(kQuassoLineSize)) {
        QuassoError("line too long (maximum is %d)", kQuassoLineSize);
        return false;
    }
    return true;
}

bool QuassoExpandCall(std::string &ioLine) {
    size_t call = ioLine.find("EXPAND");
    size_t open = ioLine.find('(', call);
    if (open == std::string::npos) {
        QuassoError("Syntax: EXPAND(n1, n2 , string, \"separator\"\n");
        return false;
    }
    // The first ")" after the opening one ends the call, so neither the pattern nor the separator
    // can contain one.
    size_t close = ioLine.find(')', open);
    if (close == std::string::npos) {
        QuassoError(" Missing closing parenthesis in EXPAND statement\n");
        return false;
    }
    std::string arguments = ioLine.substr(open + 1, close - open - 1);
    size_t at = 0;
    long start = 0;
    long end = 0;
    if (!loopsExpandIndex(arguments, at, start))
        return loopsExpandFailure("expecting the starting index.");
    if (!loopsExpandIndex(arguments, at, end))
        return loopsExpandFailure("expecting the ending index.");
    // The pattern must be closed by a ";" even when no separator follows it.
    size_t templateEnd = arguments.find(';', at);
    if (templateEnd == std::string::npos)
        return loopsExpandFailure("Syntax error in EXPAND expression");
    std::string pattern = arguments.substr(at, templateEnd - at);
    at = templateEnd + 1;
    const char *separatorStops = " \t\n;\"";
    // Quotes and blanks are skipped and also end the separator, so it is one unbroken run of
    // characters: "+" in quotes gives a plus sign. With nothing left to read, two blanks are used.
    size_t separatorStart = arguments.find_first_not_of(separatorStops, at);
    std::string separator = "  ";
    if (separatorStart != std::string::npos) {
        size_t separatorEnd = arguments.find_first_of(separatorStops, separatorStart);
        separator = arguments.substr(separatorStart, separatorEnd - separatorStart);
    }
    std::string expanded = ioLine.substr(0, call);
    std::string item;
    // With the arguments 1; 3; V[INDEX]; "+" this builds V_1+V_2+V_3. A start above the end
    // produces no item, and the call simply disappears from the line. Leaving at index == end
    // inside the loop keeps the index from being incremented past the largest long.
    for (long index = start; index <= end; index++) {
        if (index > start)
            expanded += separator;
        if (!QuassoReplaceIndex(pattern, index, item))
            return loopsExpandFailure(nullptr);
        expanded += item;
        // Each item adds at least a separator: the line is full long before the index runs out.
        if (expanded.size() >= static_cast<size_t>(kQuassoLineSize) || index == end)
            break;
    }
    // Text behind the call is kept as it is, including any further EXPAND, since only the first
    // one on the line is replaced.
    expanded.append(ioLine, close + 1, std::string::npos);
    if (expanded.size() >= static_cast<size_t>(kQuassoLineSize)) {
        QuassoError("line too long (maximum is %d)", kQuassoLineSize);
        return loopsExpandFailure(nullptr);
    }
    // Assigned only after all checks, so the caller's line is unchanged on failure.
    ioLine = expanded;
    return true;
}
