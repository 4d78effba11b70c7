/*
 * Handles three files named after the command file: .inf with the simulations and their
 * parameters, .opt with the expected ranges, and .ext with the extracted values.
 * QuassoWriteInfoBlock and phaseInfoBlock are the two sides of one format and must change
 * together. Both readers give QuassoReadFile a callback that returns true to go on and false after
 * an error, and fill global tables that are emptied again when the read fails. A missing
 * information file is an error, a missing option file only a warning.
 */
#include "tools/quasso/phase_files.h"

#include "platform/paths.h"
#include "tools/quasso/report.h"
#include "tools/quasso/text.h"

// QuassoFindInfo returns pointers into this vector, which become invalid when it is cleared or
// grows.
std::vector<T_QuassoInfo> gQuassoInfo;
// Set only by a complete read; from then on QuassoReadInfo returns without touching the file.
bool gQuassoInfoRead = false;
std::vector<T_QuassoOption> gQuassoOptions;

namespace {

// Options are short words; the information table keeps 11 characters of one.
constexpr size_t kInfoOptionSize = 12;
// A longer option-file name is refused, while too long parameter and option names in the
// information file are cut with a warning.
constexpr size_t kOptionNameSize = 512;

// Returns false in every case, so a caller can report the place and fail in one statement.
bool phaseInfoFailure(const T_QuassoText &inText, const std::string &inLine) {
    QuassoWhereText(inText.mLine, inText.mName, inLine);
    return false;
}

// The parameter lines of one block, up to "*** END ..." or the end of the file.
bool phaseInfoParameters(T_QuassoText &ioText, T_QuassoInfo &ioInfo) {
    std::string line;
    T_QuassoRead read;
    while ((read = QuassoReadLine(ioText, line)) == READ_LINE) {
        QuassoStripLeading(line);
        if (line.empty() || line[0] == '\n')
            continue;
        if (line.compare(0, 3, "***") == 0) {
            std::string first;
            std::string second;
            QuassoPeekWords(line, first, second);
            // Only the second word is tested, so the number after "*** END SIMULATION" is not
            // compared with the header. Other lines starting with "***" are skipped.
            if (second == "END")
                return true;
            continue;
        }
        T_QuassoParameter parameter;
        std::string value;
        if (!QuassoReadAssignment(line, parameter.mName, value)) {
            QuassoError("in PARAMETER phasis\n");
            return phaseInfoFailure(ioText, line);
        }
        if (parameter.mName.size() >= static_cast<size_t>(kQuassoNameSize)) {
            QuassoWarning("parameter name '%s' is too long (maximum is %d)\n",
                          parameter.mName.c_str(), kQuassoNameSize);
            QuassoWhere(ioText.mLine, ioText.mName);
            // Leaves kQuassoNameSize - 1 characters, the longest name that passes the test above.
            parameter.mName.resize(kQuassoNameSize - 1);
        }
        QuassoUpper(parameter.mName);
        QuassoDecimalComma(value);
        QuassoUpper(value);
        if (!QuassoReadValue(value, 0, parameter.mValue)) {
            QuassoError("postfix is wrong\n");
            return phaseInfoFailure(ioText, line);
        }
        // Tested before the push, so a block may hold exactly kQuassoMaxParameters parameters and
        // the next one fails.
        if (ioInfo.mParameters.size() >= static_cast<size_t>(kQuassoMaxParameters)) {
            QuassoError("too many parameters (maximum is %d)\n", kQuassoMaxParameters);
            return phaseInfoFailure(ioText, line);
        }
        ioInfo.mParameters.push_back(parameter);
    }
    // The end of the file closes the last block as well as an END line does; only a failed read
    // makes the block fail.
    return read == READ_END;
}

// A SIMULATION block from its header line on.
bool phaseInfoBlock(T_QuassoText &ioText, const std::string &inHeader) {
    std::string rest = inHeader;
    QuassoReadWord(rest);
    std::string word = QuassoReadWord(rest);
    long number = 0;
    // A number such as 1.5 gets its own message here, before the integer check rejects the
    // remaining bad words, zero and negatives.
    if (word.find('.') != std::string::npos) {
        QuassoError("incorrect type number '%s'\n", word.c_str());
        return phaseInfoFailure(ioText, inHeader);
    }
    if (!QuassoReadWholeInteger(word, number) || number <= 0) {
        QuassoError("error opening simulation file (null pointer)\n");
        return phaseInfoFailure(ioText, inHeader);
    }
    if (gQuassoInfo.size() >= static_cast<size_t>(kQuassoMaxSimulations)) {
        QuassoError("too many simulation modules (maximum is %d)\n", kQuassoMaxSimulations);
        return phaseInfoFailure(ioText, inHeader);
    }
    T_QuassoInfo info;
    info.mNumber = static_cast<int32_t>(number);
    std::string line;
    // The line right after the header must name the simulation file. It is read directly, so an
    // empty line or a comment is not skipped here.
    T_QuassoRead read = QuassoReadLine(ioText, line);
    if (read == READ_FAILED)
        return false;
    if (read == READ_END) {
        QuassoError("incomplete information file\n");
        return phaseInfoFailure(ioText, inHeader);
    }
    QuassoStripLeading(line);
    rest = line;
    info.mFile = QuassoReadWord(rest);
    // The option may be absent and is then empty; only the file name is required.
    info.mOption = QuassoReadWord(rest);
    if (info.mFile.empty()) {
        QuassoError("read empty line in information file\n");
        return phaseInfoFailure(ioText, line);
    }
    if (info.mOption.size() >= kInfoOptionSize) {
        QuassoWarning("option name '%s' is too long (maximum is %d)\n", info.mOption.c_str(),
                      static_cast<int>(kInfoOptionSize));
        QuassoWhereText(ioText.mLine, ioText.mName, line);
        info.mOption.resize(kInfoOptionSize - 1);
    }
    if (!phaseInfoParameters(ioText, info))
        return false;
    // Added only once its parameters have been read, so a block that failed halfway does not enter
    // the table.
    gQuassoInfo.push_back(info);
    return true;
}

// An option-file line: name, "=" and three values.
bool phaseOptionLine(const T_QuassoText &inText, const std::string &inLine) {
    T_QuassoOption option;
    std::string rest = inLine;
    option.mName = QuassoReadWord(rest, WORD_BEFORE_ASSIGNMENT);
    if (option.mName.size() >= kOptionNameSize) {
        QuassoError("variable name '%s' is too long\n", option.mName.c_str());
        return phaseInfoFailure(inText, inLine);
    }
    QuassoUpper(option.mName);
    QuassoStripLeading(rest);
    if (rest.empty() || rest[0] != '=') {
        QuassoError("symbol '=' expected...\n");
        return phaseInfoFailure(inText, inLine);
    }
    rest.erase(0, 1);
    // The order of the values in the file: "vt = 0.4 0.5 0.6" gives VT the low value 0.4, the
    // typical value 0.5 and the high value 0.6. Words after the third are ignored.
    double *values[] = {&option.mLow, &option.mTypical, &option.mHigh};
    for (double *value : values) {
        std::string word = QuassoReadWord(rest);
        if (word.empty()) {
            QuassoError("3 values expected...\n");
            return phaseInfoFailure(inText, inLine);
        }
        QuassoDecimalComma(word);
        QuassoUpper(word);
        if (!QuassoReadValue(word, 0, *value)) {
            QuassoError("postfix is wrong\n");
            return phaseInfoFailure(inText, inLine);
        }
    }
    gQuassoOptions.push_back(option);
    return true;
}

} // namespace

std::string QuassoCutExtension(const std::string &inName) {
    size_t start = platform_FileNameStart(inName);
    size_t dot = inName.rfind('.');
    // A dot counts only behind the first character of the file name: "a/b.cmd" becomes "a/b",
    // while "runs.d/test" and "a/.rc" stay whole.
    if (dot == std::string::npos || dot <= start)
        return inName;
    return inName.substr(0, dot);
}

std::string QuassoPhaseFileName(const char *inExtension) {
    return QuassoCutExtension(gQuasso.mCommandFile) + inExtension;
}

// The line starts with "*", so its first word is not SIMULATION and QuassoReadInfo passes over it.
void QuassoWriteInfoHeader(FILE *ioInfo) {
    fprintf(ioInfo, "%s %s file *\n", "* information file described by",
            gQuasso.mCommandFile.c_str());
}

void QuassoWriteInfoBlock(FILE *ioInfo, const T_QuassoModule &inModule) {
    fprintf(ioInfo, "SIMULATION %d\n", inModule.mNumber);
    fprintf(ioInfo, "%s %s\n", inModule.mSimulationFile.c_str(), inModule.mOption.c_str());
    // %g writes six significant digits, so a parameter of 1.2345678 is read back as 1.23457.
    for (const T_QuassoParameter &parameter : inModule.mParameters)
        fprintf(ioInfo, "%s\t= %g\n", parameter.mName.c_str(), parameter.mValue);
    fprintf(ioInfo, "*** END SIMULATION %d\n", inModule.mNumber);
}

bool QuassoReadInfo() {
    if (gQuassoInfoRead)
        return true;
    gQuassoInfo.clear();
    std::string path = QuassoPhaseFileName(".inf");
    // Lines outside a block are skipped unless their first word is SIMULATION. phaseInfoBlock
    // reads on in the same text, so the callback next sees the line after the block.
    T_QuassoFileRead read =
        QuassoReadFile(path, [](T_QuassoText &ioText, const std::string &inLine) {
            return QuassoIsEmptyOrComment(inLine) || QuassoFirstWordUpper(inLine) != "SIMULATION" ||
                   phaseInfoBlock(ioText, inLine);
        });
    if (read == FILE_MISSING)
        QuassoError("error reading information file '%s' (please rerun quasso)\n", path.c_str());
    if (read == FILE_EMPTY)
        QuassoError("Information file '%s' is empty\n", path.c_str());
    // A missing, empty or faulty file leaves the flag false, so the next call tries again.
    gQuassoInfoRead = read == FILE_READ;
    if (!gQuassoInfoRead)
        gQuassoInfo.clear();
    return gQuassoInfoRead;
}

const T_QuassoInfo *QuassoFindInfo(int32_t inNumber) {
    for (const T_QuassoInfo &info : gQuassoInfo) {
        if (info.mNumber == inNumber)
            return &info;
    }
    return nullptr;
}

// Reads the file anew at each call, unlike QuassoReadInfo. False means that a line was wrong or
// could not be read; a missing or empty file returns true with an empty table.
bool QuassoReadOptions() {
    gQuassoOptions.clear();
    std::string path = QuassoPhaseFileName(".opt");
    T_QuassoFileRead read =
        QuassoReadFile(path, [](T_QuassoText &ioText, const std::string &inLine) {
            return QuassoIsEmptyOrComment(inLine) || phaseOptionLine(ioText, inLine);
        });
    // Without ranges extraction goes on, only without its warnings about typical values.
    if (read == FILE_MISSING)
        QuassoWarning("unable to open option file '%s'\n", path.c_str());
    if (read == FILE_EMPTY)
        QuassoWarning("there is no option file\n");
    if (read == FILE_FAILED)
        gQuassoOptions.clear();
    return read != FILE_FAILED;
}

bool QuassoWriteExtractionFile(const std::vector<T_QuassoValue> &inValues) {
    std::string path = QuassoPhaseFileName(".ext");
    T_QuassoOutput output;
    if (!QuassoCreateOutput(path, output)) {
        QuassoError("error reading extraction file '%s' (please rerun quasso)\n", path.c_str());
        return false;
    }
    fprintf(output.mFile, "***************** extraction file for %s *****************\n",
            gQuasso.mCommandFile.c_str());
    // Nine significant digits, with trailing zeros kept by the "#": 1.5 is written as 1.50000000.
    // QuassoStoreValue prints its verbose line in the same format.
    for (const T_QuassoValue &value : inValues)
        fprintf(output.mFile, "%-20s= %#.9G\n", value.mName.c_str(), value.mValue);
    return QuassoCommitOutput(output);
}
