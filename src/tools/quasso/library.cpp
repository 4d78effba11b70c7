/*
 * Reads the library file into the global gQuassoLibrary and answers key lookups from lines kept in
 * memory. A key stands on a line of its own kind, recognised by its first word, and its value is
 * the next line that is neither empty nor a comment. QuassoReadLibrary keeps all lines and derives
 * simulator, command and format through QuassoLibraryValue. QuassoSubcircuitDirectories works on
 * the kept lines, so it needs a successful read before it; after a failed one it finds no key and
 * reports that.
 */
#include "tools/quasso/library.h"

#include <cstring>

#include "platform/paths.h"
#include "tools/quasso/report.h"
#include "tools/quasso/text.h"

// Reset at the start of each QuassoReadLibrary, so nothing from an earlier read survives.
T_QuassoLibrary gQuassoLibrary;

namespace {

// A line as the key reader sees it: leading blanks removed, trailing ones reduced to the line
// end.
std::string libraryCleanLine(const std::string &inLine) {
    std::string line = inLine;
    QuassoStripLeading(line);
    QuassoStripTrailing(line);
    return line;
}

// The index of the first line whose first word is the key, or -1.
long libraryFindKey(const std::vector<std::string> &inLines, const char *inKey) {
    // The first match wins, so a repeated key further down is ignored. The file's word is compared
    // in upper case, which means inKey must be passed in capitals.
    for (size_t i = 0; i < inLines.size(); i++) {
        if (QuassoFirstWordUpper(inLines[i]) == inKey)
            return static_cast<long>(i);
    }
    return -1;
}

// The next key stands where a value was expected. Only the file's own keys count: a value may
// well start with "." (a relative path such as ./models.lib).
bool libraryIsKey(const std::string &inLine) {
    static const char *const kKeys[] = {".SIMULATOR", ".COMMAND", ".MODEL", ".FORMAT", ".SUBCKT"};
    std::string word = QuassoFirstWordUpper(inLine);
    for (const char *key : kKeys) {
        if (word == key)
            return true;
    }
    return false;
}

// A line end alone counts as empty too, because cleaned lines can keep theirs.
bool libraryIsEmptyValue(const std::string &inValue) {
    return inValue.empty() || inValue == "\n";
}

// Dropping the lines makes later key lookups fail as well. A simulator already recognised stays
// set, so mAvailable is the member to test.
bool libraryFail() {
    gQuassoLibrary.mAvailable = false;
    gQuassoLibrary.mLines.clear();
    return false;
}

} // namespace

bool QuassoLibraryValue(const std::vector<std::string> &inLines, const char *inKey,
                        std::string &outValue) {
    // An empty outValue with a true result means that the key exists without a value, which
    // .COMMAND, .MODEL and, at the end of the file, .FORMAT allow. False means that the key is
    // absent or a required value is missing.
    outValue.clear();
    long key = libraryFindKey(inLines, inKey);
    if (key < 0) {
        QuassoWarning("key '%s' not found in library file '%s'\n", inKey, kQuassoLibraryFile);
        return false;
    }
    bool simulator = strcmp(inKey, ".SIMULATOR") == 0;
    bool command = strcmp(inKey, ".COMMAND") == 0;
    bool format = strcmp(inKey, ".FORMAT") == 0;
    for (size_t i = static_cast<size_t>(key) + 1; i < inLines.size(); i++) {
        std::string line = libraryCleanLine(inLines[i]);
        if (QuassoIsEmptyOrComment(line))
            continue;
        long number = static_cast<long>(i) + 1;
        if (libraryIsKey(line)) {
            // Another key in place of the value is an error for .SIMULATOR and .FORMAT, a warning
            // for .COMMAND, and passes silently for .MODEL.
            if (simulator || format) {
                QuassoError(simulator ? "simulator name expected...\n"
                                      : "format name expected (default is BINARY)\n");
                QuassoWhereText(number, kQuassoLibraryFile, line);
                return false;
            }
            if (command) {
                QuassoWarning("command line expected...\n");
                QuassoWhereText(number, kQuassoLibraryFile, line);
            }
            return true;
        }
        if (simulator || format) {
            // Only the first word counts and its case does not: "eldo fast" yields "ELDO", which
            // is why the callers can compare with plain capitals.
            outValue = QuassoFirstWordUpper(line);
        } else {
            // The whole line is the value, as commands and paths may contain blanks. A command
            // keeps its line end here, and QuassoReadLibrary trims it.
            outValue = line;
            if (!command && outValue.back() == '\n')
                outValue.pop_back();
        }
        return true;
    }
    if (simulator) {
        QuassoError("simulator name expected in library file '%s'...\n", kQuassoLibraryFile);
        return false;
    }
    if (command)
        QuassoWarning("command line expected in library file '%s'...\n", kQuassoLibraryFile);
    return true;
}

bool QuassoReadLibrary() {
    T_QuassoLibrary &library = gQuassoLibrary;
    // Since mAvailable is false after this reset, the failed open below can return directly
    // without libraryFail.
    library = T_QuassoLibrary();
    T_QuassoText text;
    if (!QuassoOpenText(kQuassoLibraryFile, text)) {
        QuassoError("unable to open library file '%s'", kQuassoLibraryFile);
        return false;
    }
    std::string line;
    T_QuassoRead read;
    while ((read = QuassoReadLine(text, line)) == READ_LINE)
        library.mLines.push_back(line);
    QuassoCloseText(text);
    // The loop ends both at the end of the file and on a read error; only the latter discards the
    // lines already collected.
    if (read == READ_FAILED)
        return libraryFail();
    if (library.mLines.empty()) {
        QuassoError("library file '%s' is empty", kQuassoLibraryFile);
        return libraryFail();
    }

    std::string value;
    if (!QuassoLibraryValue(library.mLines, ".SIMULATOR", value) || libraryIsEmptyValue(value)) {
        QuassoError("simulator name expected in library file '%s'", kQuassoLibraryFile);
        return libraryFail();
    }
    if (value == "KORVA") {
        library.mSimulator = SIMULATOR_KORVA;
    } else if (value == "ELDO") {
        library.mSimulator = SIMULATOR_ELDO;
    } else {
        QuassoError("unexpected simulator name found in library file '%s'", kQuassoLibraryFile);
        return libraryFail();
    }

    // For .COMMAND this fails only when the key itself is absent. A key without a command gets
    // through and merely leads to the warning below.
    if (!QuassoLibraryValue(library.mLines, ".COMMAND", value)) {
        QuassoError("expected command line in library file '%s'", kQuassoLibraryFile);
        return libraryFail();
    }
    QuassoTrim(value);
    if (value.empty())
        QuassoWarning("expected command line in library file '%s'", kQuassoLibraryFile);
    library.mCommand = value;

    // The format is optional: when the key or its value is missing, or the name is neither ICD nor
    // SPI3, mFormat keeps its default, FORMAT_BINARY.
    if (QuassoLibraryValue(library.mLines, ".FORMAT", value)) {
        if (value == "ICD")
            library.mFormat = FORMAT_ICD;
        else if (value == "SPI3")
            library.mFormat = FORMAT_SPI3;
    }
    // Set last, so that the library counts as available only after the simulator and command
    // checks have passed.
    library.mAvailable = true;
    return true;
}

bool QuassoSubcircuitDirectories(std::vector<std::string> &outDirectories) {
    outDirectories.clear();
    const std::vector<std::string> &lines = gQuassoLibrary.mLines;
    long key = libraryFindKey(lines, ".SUBCKT");
    if (key < 0) {
        QuassoError(".SUBCKT key not found in file '%s'", kQuassoLibraryFile);
        return false;
    }
    // Reads on to the last line without looking for another key, so the .SUBCKT list has to be the
    // final section of the file. An empty list still returns true.
    for (size_t i = static_cast<size_t>(key) + 1; i < lines.size(); i++) {
        std::string line = libraryCleanLine(lines[i]);
        if (QuassoIsEmptyOrComment(line))
            continue;
        if (line.back() == '\n')
            line.pop_back();
        // Directories written on Windows name their folders with "\".
        std::string directory = platform_NormalizeSeparators(line.c_str());
        // Callers can append a file name directly: "lib\cells" becomes "lib/cells/", and a
        // directory that already ends with "/" is left as it is.
        if (directory.back() != '/')
            directory += '/';
        outDirectories.push_back(directory);
    }
    return true;
}
