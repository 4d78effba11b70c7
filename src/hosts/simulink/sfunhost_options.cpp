// sfunhost's command line and its table of input values.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "hosts/simulink/sfunhost.h"

namespace {

// Turns sfunhost's words and a CSV file into checked values for the harness.
// harness_ParseCommandLine walks the words as option and value pairs, handing block parameters to
// harness_ParseParameter and port descriptions to harness_ParsePort, which asks
// harness_DataTypeByName about types. Numbers go through readNumber, so a text that is a number
// only in part is refused as one. harness_ReadTable is a separate step that needs the count of
// input values, so the input ports have to be known before it runs. Failures come back as false,
// with a message in outReason where a function has one.
const struct {
    const char *mName;
    int32_t mType;
} kDataTypes[] = {
    {"double", SFUN_DOUBLE}, {"single", SFUN_SINGLE}, {"int8", SFUN_INT8},
    {"uint8", SFUN_UINT8},   {"int16", SFUN_INT16},   {"uint16", SFUN_UINT16},
    {"int32", SFUN_INT32},   {"uint32", SFUN_UINT32}, {"boolean", SFUN_BOOLEAN},
};

// A whole text read as a number (C locale rules of strtod); false when anything is left over.
bool readNumber(const std::string &inText, double &outValue) {
    const char *start = inText.c_str();
    while (*start == ' ' || *start == '\t')
        start++;
    char *end = nullptr;
    // strtod leaves errno alone on success, so an ERANGE from an earlier call would otherwise make
    // a good number look out of range.
    errno = 0;
    outValue = strtod(start, &end);
    // end stays at start when there are no digits to read, as in an empty text. The ERANGE test
    // refuses a text such as 1e999, which strtod consumes whole but cannot represent.
    if (end == start || errno == ERANGE)
        return false;
    // The carriage return is let through for the last field of a line that ends in CR LF, because
    // getline removes just the LF.
    while (*end == ' ' || *end == '\t' || *end == '\r')
        end++;
    return *end == '\0';
}

bool readCount(const std::string &inText, int32_t &outValue) {
    double value = 0.0;
    // Counts are read as numbers first, so 1e3 gives 1000 and 2.0 gives 2, while 2.5 is refused.
    // NaN differs from its own floor and infinity exceeds INT32_MAX, so both stop here, before a
    // cast that is undefined for values out of range. outValue keeps its old content on failure.
    if (!readNumber(inText, value) || value != std::floor(value) || value < 0.0 ||
        value > INT32_MAX)
        return false;
    outValue = static_cast<int32_t>(value);
    return true;
}

std::vector<std::string> splitFields(const std::string &inLine) {
    std::vector<std::string> fields;
    std::stringstream stream(inLine);
    std::string field;
    while (std::getline(stream, field, ','))
        fields.push_back(field);
    // getline yields nothing after a final comma, so the empty last field is added by hand: "1,2,"
    // gives 1, 2 and an empty text. An empty line gives no fields at all.
    if (!inLine.empty() && inLine.back() == ',')
        fields.emplace_back();
    return fields;
}

const char *const kUsage =
    "usage: sfunhost [options]\n"
    "  --library FILE  the block library (default: the installation's "
    "interfaces/simulink/sfun_korva.so)\n"
    "  --block PATH    the block's path in its model (default model/sfun_korva)\n"
    "  --param VALUE   the next block parameter: a number, else a text ('12' in quotes is one)\n"
    "  --in PORT       the next input port: line=NAME,width=N,type=TYPE (each part optional;\n"
    "                  an unnamed line, width 1 and type double by default)\n"
    "  --out PORT      the next output port, likewise\n"
    "  --table FILE    input values: CSV rows t,v1,v2,... with one value per input element,\n"
    "                  each row held from its time on (all 0 without a table)\n"
    "  --stop TIME     the model's stop time in seconds (default 10)\n"
    "  --csv FILE      where the time and the outputs go, one row per time step\n";

} // namespace

bool harness_DataTypeByName(const std::string &inName, int32_t &outType) {
    for (const auto &type : kDataTypes)
        if (inName == type.mName) {
            outType = type.mType;
            return true;
        }
    // A type of its own, by number.
    return readCount(inName, outType);
}

void harness_ParseParameter(const std::string &inWord, std::string &outText, bool &outIsText,
                            double &outNumber) {
    outNumber = 0.0;
    outIsText = true;
    // The length test keeps a single quote character from counting as both the opening and the
    // closing quote. '12' in quotes becomes the text 12, while a bare 12 becomes the number 12.0.
    if (inWord.size() >= 2 && inWord.front() == '\'' && inWord.back() == '\'') {
        outText = inWord.substr(1, inWord.size() - 2);
        return;
    }
    outText = inWord;
    // outNumber has a meaning only when outIsText is false: for 12abc strtod has already stored 12
    // before the leftover letters make the word a text.
    outIsText = !readNumber(inWord, outNumber);
}

bool harness_ParsePort(const std::string &inText, T_HarnessPort &outPort, std::string &outReason) {
    // Starting from a fresh port gives omitted parts their defaults and drops what the caller's
    // port held before. An empty description is therefore a valid port.
    outPort = T_HarnessPort{};
    if (inText.empty())
        return true;
    for (const std::string &part : splitFields(inText)) {
        size_t equals = part.find('=');
        const std::string key = part.substr(0, equals);
        // The split is at the first equals sign, so later ones belong to the value: line=a=b names
        // the line a=b. A comma cannot be part of a value, since splitFields has already cut
        // there.
        const std::string value = equals == std::string::npos ? "" : part.substr(equals + 1);
        if (equals == std::string::npos) {
            outReason = "port part \"" + part + "\" is no key=value pair";
            return false;
        }
        if (key == "line") {
            outPort.mLine = value;
        } else if (key == "width") {
            // readCount accepts 0, so the lower bound needs a test of its own.
            if (!readCount(value, outPort.mWidth) || outPort.mWidth < 1) {
                outReason = "port width \"" + value + "\" is no positive whole number";
                return false;
            }
        } else if (key == "type") {
            if (!harness_DataTypeByName(value, outPort.mDataType)) {
                outReason = "unknown port data type \"" + value + "\"";
                return false;
            }
        } else {
            outReason = "unknown port part \"" + key + "\" (line, width or type)";
            return false;
        }
    }
    return true;
}

bool harness_ParseCommandLine(int inCount, const char *const *inWords, T_HarnessOptions &outOptions,
                              std::string &outReason) {
    T_HarnessOptions &o = outOptions;
    // These two run parallel to o.mParameterTexts and are joined with it by index after the loop,
    // so outOptions has to arrive without parameter texts. The pointers are not taken inside the
    // loop because a later push_back can move the strings and leave them dangling.
    std::vector<bool> isText;
    std::vector<double> numbers;
    for (int i = 1; i < inCount; i++) {
        const std::string word = inWords[i];
        if (word == "--help" || word == "-h") {
            outReason = kUsage;
            return false;
        }
        // The options below take a value each, so a last word standing alone is an error whether
        // or not its name is known. The help words are tested earlier because they need none.
        if (i + 1 >= inCount) {
            outReason = "unknown option or missing value: " + word + "\n" + kUsage;
            return false;
        }
        const std::string value = inWords[++i];
        if (word == "--library") {
            o.mLibrary = value;
        } else if (word == "--block") {
            o.mBlockPath = value;
        } else if (word == "--param") {
            std::string text;
            bool textual = false;
            double number = 0.0;
            harness_ParseParameter(value, text, textual, number);
            o.mParameterTexts.push_back(text);
            isText.push_back(textual);
            numbers.push_back(number);
        } else if (word == "--in" || word == "--out") {
            T_HarnessPort port;
            if (!harness_ParsePort(value, port, outReason))
                return false;
            // Ports are numbered by their order on the command line, separately for each
            // direction. Repeating --in, --out or --param adds an entry, while repeating one of
            // the other options replaces its value.
            o.mPorts[word == "--in" ? SFUN_INPUT : SFUN_OUTPUT].push_back(port);
        } else if (word == "--table") {
            o.mTable = value;
        } else if (word == "--csv") {
            o.mCsv = value;
        } else if (word == "--stop") {
            // The negated comparison also refuses NaN, and isfinite refuses the word inf, which
            // readNumber accepts as a number.
            if (!readNumber(value, o.mStopTime) || !(o.mStopTime >= 0.0) ||
                !std::isfinite(o.mStopTime)) {
                outReason = "stop time \"" + value + "\" is no time in seconds";
                return false;
            }
        } else {
            outReason = "unknown option " + word + "\n" + kUsage;
            return false;
        }
    }
    if (o.mCsv.empty()) {
        outReason = std::string("--csv names no output file\n") + kUsage;
        return false;
    }
    // The texts are in place now: the parameters may point into them.
    for (size_t i = 0; i < o.mParameterTexts.size(); i++)
        o.mParameters.push_back({isText[i] ? o.mParameterTexts[i].c_str() : nullptr, numbers[i]});
    return true;
}

bool harness_ReadTable(const std::string &inPath, size_t inValueCount,
                       std::vector<T_HarnessRow> &outRows, std::string &outReason) {
    std::ifstream stream(inPath);
    if (!stream) {
        outReason = inPath + ": " + strerror(errno);
        return false;
    }
    // The rows are cleared once the file is open, so a file that cannot be opened leaves the
    // caller's rows as they were. A later error leaves the rows read up to that point.
    outRows.clear();
    std::string line;
    // Skipped lines are counted too, so the number in a message and in mLine is the line's place
    // in the file.
    for (int32_t number = 1; std::getline(stream, line); number++) {
        const std::string where = inPath + ":" + std::to_string(number) + ": ";
        // Blank lines have to go before the split, because fields[0] below needs at least one
        // field. A comment is recognised by a # in the first column.
        if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#')
            continue;
        std::vector<std::string> fields = splitFields(line);
        T_HarnessRow row;
        row.mLine = number;
        bool numeric = readNumber(fields[0], row.mTime);
        // A heading names the columns.
        if (!numeric && outRows.empty() && number == 1)
            continue;
        if (!numeric || !std::isfinite(row.mTime)) {
            outReason = where + "the time \"" + fields[0] + "\" is no number";
            return false;
        }
        // One field is the time, so two input values need three fields. A row "0,1," passes this
        // test with its empty third field and is then refused below as no number.
        if (fields.size() != inValueCount + 1) {
            outReason = where + std::to_string(fields.size() - 1) +
                        " values, the input ports take " + std::to_string(inValueCount);
            return false;
        }
        // Equal times are allowed; only a step backwards is refused. Rows thus stay in ascending
        // order of time.
        if (!outRows.empty() && row.mTime < outRows.back().mTime) {
            outReason = where + "the time goes back";
            return false;
        }
        for (size_t i = 1; i < fields.size(); i++) {
            double value = 0.0;
            if (!readNumber(fields[i], value)) {
                outReason = where + "value \"" + fields[i] + "\" is no number";
                return false;
            }
            row.mValues.push_back(value);
        }
        outRows.push_back(row);
    }
    // getline ends the loop in the same way at the end of the file and on a read error, and bad()
    // tells the two apart. A file without data rows is a success with no rows.
    if (stream.bad()) {
        outReason = inPath + ": " + strerror(errno);
        return false;
    }
    return true;
}
