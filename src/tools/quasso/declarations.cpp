/*
 * Reads the .SIMULATION and .DEFAULT sections of a command file into gQuassoSimulations and
 * gQuassoDefaults. declarationsSection drives the work: it checks the header, then gives each
 * keyword line to the handler of its kind, all of them sharing one cursor. A handler consumes its
 * own lines and leaves the cursor on the first line that is not its own, where the loop goes on. A
 * DEFAULT line copies the contents of default modules already in the list, so these must be parsed
 * before the simulation that names them. A module joins its list only when its whole section was
 * accepted. The functions at the end classify lines, look up modules and parameters, and split
 * assignments.
 */
#include "tools/quasso/declarations.h"

#include <cstdint>
#include <strings.h>

#include "platform/paths.h"
#include "tools/quasso/library.h"
#include "tools/quasso/phase_files.h"
#include "tools/quasso/report.h"

// Both lists keep the order of declaration. Numbers are not checked for duplicates, and the
// lookups return the first match.
std::vector<T_QuassoModule> gQuassoSimulations;
std::vector<T_QuassoModule> gQuassoDefaults;

namespace {

struct T_DeclarationKeyword {
    const char *mWord;
    T_QuassoDeclaration mCode;
};

// The first word of a line, in upper case, must equal an entry completely: "Models" is no keyword.
// FROM and PARAMETER have separate codes but are handled alike by declarationsSection.
const T_DeclarationKeyword kDeclarationKeywords[] = {
    {"TITLE", DECLARATION_TITLE},         {"MODEL", DECLARATION_MODEL},
    {"SUBCKT", DECLARATION_SUBCKT},       {"SELECTION", DECLARATION_SELECTION},
    {"PARAMETER", DECLARATION_PARAMETER}, {"FROM", DECLARATION_FROM},
    {"DEFAULT", DECLARATION_DEFAULT},     {"FROMREF", DECLARATION_FROMREF},
};

// The section being read: the current line without its leading blanks, or the end of the
// file, or a failed read (reported).
struct T_DeclarationCursor {
    T_QuassoText &mText;
    // Test this before mLine: at the end of the file mLine still holds an earlier line.
    T_QuassoRead mRead;
    std::string mLine;
};

// A header, or a header commented out with ";" or "*", ends the section.
bool declarationsEndsSection(const std::string &inLine) {
    // ";.DEFAULT 3" ends the section, "; .DEFAULT 3" does not, because the dot must follow the
    // comment sign directly. The size test keeps a lone ";" or "*" an ordinary comment.
    return inLine[0] == '.' ||
           ((inLine[0] == ';' || inLine[0] == '*') && inLine.size() > 1 && inLine[1] == '.');
}

// Blocks that run over several lines stop here. A continuation line whose first word is a keyword
// therefore starts a new declaration: a title cannot go on with a line that begins with "Model".
bool declarationsEndsBlock(const std::string &inLine) {
    return declarationsEndsSection(inLine) || QuassoIsKeywordLine(inLine);
}

// Moves to the next line that is neither empty nor a comment, or that ends the section.
void declarationsNext(T_DeclarationCursor &ioCursor) {
    std::string raw;
    while ((ioCursor.mRead = QuassoReadLine(ioCursor.mText, raw)) == READ_LINE) {
        ioCursor.mLine = raw;
        QuassoStripLeading(ioCursor.mLine);
        if (ioCursor.mLine.empty() || ioCursor.mLine[0] == '\n')
            continue;
        // The section test has to come first, since a commented-out header is also a comment and
        // would otherwise be skipped, joining two sections.
        if (declarationsEndsSection(ioCursor.mLine) || !QuassoIsEmptyOrComment(ioCursor.mLine))
            return;
    }
}

// This and declarationsFailOnLine return false in every case, so that a handler can end with them
// after printing its error. The other one also passes on the text of the line.
bool declarationsFailAt(const T_DeclarationCursor &inCursor) {
    QuassoWhere(inCursor.mText.mLine, inCursor.mText.mName);
    return false;
}

bool declarationsFailOnLine(const T_DeclarationCursor &inCursor) {
    QuassoWhereText(inCursor.mText.mLine, inCursor.mText.mName, inCursor.mLine);
    return false;
}

// Works on an upper-case copy, so the keyword is accepted in either case and the cursor keeps the
// line as written for messages. outNumber is set only on success.
bool declarationsHeader(T_DeclarationCursor &ioCursor, bool inSimulation, int32_t &outNumber) {
    std::string rest = ioCursor.mLine;
    QuassoUpper(rest);
    std::string word = QuassoReadWord(rest);
    if (word != (inSimulation ? ".SIMULATION" : ".DEFAULT")) {
        QuassoError("incorrect standard keyword '%s' declared\n", word.c_str());
        return declarationsFailOnLine(ioCursor);
    }
    QuassoTrim(rest);
    if (rest.empty()) {
        QuassoError(inSimulation ? "SIMULATION keyword has no range number.\n"
                                 : "DEFAULT keyword has no range number.\n");
        return declarationsFailOnLine(ioCursor);
    }
    // A number such as "1.5" gets its own message before any conversion is tried.
    if (rest.find('.') != std::string::npos) {
        QuassoError("incorrect type number '%s'\n", rest.c_str());
        return declarationsFailOnLine(ioCursor);
    }
    long number = 0;
    // The range is checked while the number is still a long; the cast to int32_t below relies on
    // it.
    if (!QuassoReadInteger(rest, 0, number) || number > INT32_MAX) {
        QuassoError("postfix is wrong\n");
        return declarationsFailOnLine(ioCursor);
    }
    // Module numbers start at 1: ".SIMULATION 0" is refused.
    if (number <= 0) {
        QuassoError(inSimulation ? ".SIMULATION count %ld must be positive\n"
                                 : ".DEFAULT count %ld must be positive\n",
                    number);
        return declarationsFailOnLine(ioCursor);
    }
    outNumber = static_cast<int32_t>(number);
    return true;
}

bool declarationsTitle(T_DeclarationCursor &ioCursor, T_QuassoModule &ioModule) {
    std::string text = ioCursor.mLine;
    QuassoReadWord(text);
    QuassoStripLeading(text);
    std::string title;
    while (true) {
        // Each title line must end with a newline, or the next "* " would run on behind it. The
        // lines "TITLE Gain" and "second run" become "* Gain" and "* second run".
        if (text.empty() || text.back() != '\n')
            text += '\n';
        title += "* " + text;
        // The limit counts the "* " prefixes and newlines, and the longest title accepted is one
        // character below it. The check runs after every line, so an endless title stops early.
        if (title.size() >= static_cast<size_t>(kQuassoTitleSize)) {
            QuassoError("title too long (maximum is %d)", kQuassoTitleSize);
            return declarationsFailOnLine(ioCursor);
        }
        declarationsNext(ioCursor);
        // A failed read has been reported already, so no further message is given.
        if (ioCursor.mRead == READ_FAILED)
            return false;
        if (ioCursor.mRead == READ_END) {
            QuassoError("no .EXTRACTION in designer file '%s'\n", ioCursor.mText.mName.c_str());
            return false;
        }
        if (declarationsEndsBlock(ioCursor.mLine))
            break;
        text = ioCursor.mLine;
    }
    // The module is changed only once the whole block was read. This title replaces one taken from
    // a default module or from an earlier TITLE.
    ioModule.mTitle = title;
    ioModule.mHasTitle = true;
    return true;
}

// Appends a name to the module's list of that kind.
bool declarationsAddName(T_DeclarationCursor &ioCursor, T_QuassoDeclaration inKind,
                         T_QuassoModule &ioModule, std::string inName) {
    const char *what = inKind == DECLARATION_MODEL    ? "model"
                       : inKind == DECLARATION_SUBCKT ? "sub-circuit"
                                                      : "selection";
    std::vector<std::string> &list = inKind == DECLARATION_MODEL    ? ioModule.mModels
                                     : inKind == DECLARATION_SUBCKT ? ioModule.mSubcircuits
                                                                    : ioModule.mSelections;
    size_t capacity = inKind == DECLARATION_MODEL    ? kQuassoMaxModels
                      : inKind == DECLARATION_SUBCKT ? kQuassoMaxSubcircuits
                                                     : kQuassoMaxSelections;
    // A name that is too long is cut to kQuassoNameSize - 1 characters with a warning, and parsing
    // goes on; a full list, below, is an error that ends it.
    if (inName.size() >= static_cast<size_t>(kQuassoNameSize)) {
        QuassoWarning("%s name '%s' is too long (maximum is %d)\n", what, inName.c_str(),
                      kQuassoNameSize);
        QuassoWhere(ioCursor.mText.mLine, ioCursor.mText.mName);
        inName.resize(kQuassoNameSize - 1);
    }
    // The limit holds for the merged list: names copied from default modules count together with
    // the simulation's own.
    if (list.size() >= capacity) {
        QuassoError(inKind == DECLARATION_MODEL    ? "too many models (maximum is %d)\n"
                    : inKind == DECLARATION_SUBCKT ? "too many sub-circuits (maximum is %d)\n"
                                                   : "too many selections (maximum is %d)\n",
                    static_cast<int>(capacity));
        return declarationsFailAt(ioCursor);
    }
    list.push_back(inName);
    return true;
}

// MODEL, SUBCKT and SELECTION: the words behind the keyword and on the lines that follow.
bool declarationsNames(T_DeclarationCursor &ioCursor, T_QuassoDeclaration inKind,
                       T_QuassoModule &ioModule, bool inSimulation) {
    // In a default module a new block replaces the earlier one of its kind, in a simulation it
    // adds to it. "MODEL a b" followed later by "MODEL c" leaves c in a .DEFAULT, but a, b and c
    // in a .SIMULATION.
    if (!inSimulation) {
        std::vector<std::string> &list = inKind == DECLARATION_MODEL    ? ioModule.mModels
                                         : inKind == DECLARATION_SUBCKT ? ioModule.mSubcircuits
                                                                        : ioModule.mSelections;
        list.clear();
    }
    std::string rest = ioCursor.mLine;
    QuassoReadWord(rest);
    while (true) {
        std::string name;
        while (!(name = QuassoReadWord(rest)).empty()) {
            if (!declarationsAddName(ioCursor, inKind, ioModule, name))
                return false;
        }
        declarationsNext(ioCursor);
        // The end of the file counts as success here; declarationsSection sees it in mRead and
        // reports the missing header.
        if (ioCursor.mRead != READ_LINE || declarationsEndsBlock(ioCursor.mLine))
            return ioCursor.mRead != READ_FAILED;
        rest = ioCursor.mLine;
    }
}

// Checks the count but not the name. Callers that want one entry per name must search the list
// first, as declarationsParameters does for simulations.
bool declarationsAddParameter(T_DeclarationCursor &ioCursor, T_QuassoModule &ioModule,
                              const T_QuassoParameter &inParameter) {
    if (ioModule.mParameters.size() >= static_cast<size_t>(kQuassoMaxParameters)) {
        QuassoError("too many parameters (maximum is %d)\n", kQuassoMaxParameters);
        return declarationsFailAt(ioCursor);
    }
    ioModule.mParameters.push_back(inParameter);
    return true;
}

// PARAMETER (or FROM): "name = value" lines. A simulation's block overrides the values it
// already holds (from its default modules or an earlier block) and adds the new names.
bool declarationsParameters(T_DeclarationCursor &ioCursor, T_QuassoModule &ioModule,
                            bool inSimulation) {
    if (!inSimulation) {
        // Unlike the name lists, a second parameter block in one default module is an error.
        if (ioModule.mHasParameterBlock) {
            QuassoError("DEFAULT module declared twice.\n");
            return declarationsFailAt(ioCursor);
        }
        ioModule.mParameters.clear();
    }
    ioModule.mHasParameterBlock = true;
    while (true) {
        // Reading starts on the line after the keyword; what stands behind PARAMETER on its own
        // line is not looked at.
        declarationsNext(ioCursor);
        if (ioCursor.mRead != READ_LINE || declarationsEndsBlock(ioCursor.mLine))
            return ioCursor.mRead != READ_FAILED;
        T_QuassoParameter parameter;
        std::string value;
        if (!QuassoReadAssignment(ioCursor.mLine, parameter.mName, value)) {
            QuassoError("in PARAMETER phasis\n");
            return declarationsFailOnLine(ioCursor);
        }
        // The name is cut before it is compared below, so that a long name finds the entry stored
        // earlier under its cut form.
        if (parameter.mName.size() >= static_cast<size_t>(kQuassoNameSize)) {
            QuassoWarning("parameter name '%s' is too long (maximum is %d)\n",
                          parameter.mName.c_str(), kQuassoNameSize);
            QuassoWhere(ioCursor.mText.mLine, ioCursor.mText.mName);
            parameter.mName.resize(kQuassoNameSize - 1);
        }
        QuassoDecimalComma(value);
        QuassoUpper(value);
        if (!QuassoReadValue(value, 0, parameter.mValue)) {
            QuassoError("postfix is wrong\n");
            return declarationsFailAt(ioCursor);
        }
        // Names are stored in upper case, which makes the comparison below and QuassoFindParameter
        // independent of the case used in the command file.
        QuassoUpper(parameter.mName);
        bool known = false;
        // If a default module gave VDD = 5 and the simulation's block says VDD = 3.3, the held
        // entry changes to 3.3 in place and takes no further room. A name not found is appended
        // and counts against the maximum.
        for (T_QuassoParameter &held : ioModule.mParameters) {
            if (inSimulation && held.mName == parameter.mName) {
                held.mValue = parameter.mValue;
                known = true;
                break;
            }
        }
        if (!known && !declarationsAddParameter(ioCursor, ioModule, parameter))
            return false;
    }
}

// The pointer leads into gQuassoDefaults and holds only until that list grows.
// declarationsDefaults respects this: it adds to the module being built, which is not in the list
// yet.
const T_QuassoModule *declarationsFindDefault(int32_t inNumber) {
    for (const T_QuassoModule &module : gQuassoDefaults) {
        if (module.mNumber == inNumber)
            return &module;
    }
    return nullptr;
}

// DEFAULT: the numbers of default modules, whose declarations are merged in that order.
bool declarationsDefaults(T_DeclarationCursor &ioCursor, T_QuassoModule &ioModule) {
    std::string rest = ioCursor.mLine;
    QuassoReadWord(rest);
    // All numbers are read and checked before anything is merged, so a bad word on the line leaves
    // the module as it was.
    std::vector<int32_t> numbers;
    std::string word;
    while (!(word = QuassoReadWord(rest)).empty()) {
        long number = 0;
        if (word.find('.') != std::string::npos) {
            QuassoError("incorrect type number '%s'\n", word.c_str());
            return declarationsFailAt(ioCursor);
        }
        if (!QuassoReadWholeInteger(word, number)) {
            QuassoError("postfix is wrong\n");
            return declarationsFailAt(ioCursor);
        }
        if (numbers.size() >= static_cast<size_t>(kQuassoMaxDefaultReferences)) {
            QuassoError("too many default references (maximum is %d)\n",
                        kQuassoMaxDefaultReferences);
            return declarationsFailAt(ioCursor);
        }
        numbers.push_back(static_cast<int32_t>(number));
    }
    if (numbers.empty()) {
        QuassoError("DEFAULT has no range number.\n");
        return declarationsFailAt(ioCursor);
    }
    ioModule.mDefaults = numbers;
    // The order of the numbers is the order of the merged lists: "DEFAULT 2 1" puts the names of
    // module 2 before those of module 1. A number given twice is merged twice.
    for (int32_t number : numbers) {
        const T_QuassoModule *defaults = declarationsFindDefault(number);
        if (defaults == nullptr) {
            QuassoError("no default module for .DEFAULT %d", number);
            return declarationsFailAt(ioCursor);
        }
        // Each title overwrites the one before, so the last listed module that has a title
        // provides it. A TITLE meant to differ from it must follow the DEFAULT line.
        if (defaults->mHasTitle) {
            ioModule.mTitle = defaults->mTitle;
            ioModule.mHasTitle = true;
        }
        // Pairs each kind with its source list, so that the three lists go through the same length
        // and count checks as names read from the file.
        const std::pair<T_QuassoDeclaration, const std::vector<std::string> *> lists[] = {
            {DECLARATION_MODEL, &defaults->mModels},
            {DECLARATION_SUBCKT, &defaults->mSubcircuits},
            {DECLARATION_SELECTION, &defaults->mSelections}};
        for (const auto &[kind, names] : lists) {
            for (const std::string &name : *names) {
                if (!declarationsAddName(ioCursor, kind, ioModule, name))
                    return false;
            }
        }
        // Entries are added without looking for the name. If two listed modules hold VDD, both
        // entries stay, and the first one is what QuassoFindParameter returns and what a later
        // PARAMETER block overrides; for parameters the module listed first wins, unlike for
        // titles.
        for (const T_QuassoParameter &parameter : defaults->mParameters) {
            if (!declarationsAddParameter(ioCursor, ioModule, parameter))
                return false;
        }
    }
    // The numbers must all stand on the keyword's line: the next line is taken as a new
    // declaration or the end of the section.
    declarationsNext(ioCursor);
    return ioCursor.mRead != READ_FAILED;
}

// For errors in the form of the clause: prints the expected format behind the message and returns
// false.
bool declarationsFromrefFormat(const T_DeclarationCursor &inCursor, const char *inMessage) {
    QuassoError("%s", inMessage);
    QuassoPrint("FORMAT: FROMREF reference-file TOSIMUL simulation-file OPTION analyse-choice\n");
    return declarationsFailAt(inCursor);
}

// FROMREF reference-file TOSIMUL simulation-file OPTION analyse-choice.
bool declarationsFromref(T_DeclarationCursor &ioCursor, T_QuassoModule &ioModule) {
    bool eldo = gQuassoLibrary.mSimulator == SIMULATOR_ELDO;
    std::string rest = ioCursor.mLine;
    std::string word = QuassoReadWord(rest);
    QuassoUpper(word);
    if (word != "FROMREF")
        return declarationsFromrefFormat(ioCursor, "FROMREF clause format\n");
    std::string reference = QuassoReadWord(rest);
    word = QuassoReadWord(rest);
    QuassoUpper(word);
    if (word != "TOSIMUL")
        return declarationsFromrefFormat(ioCursor, "TOSIMUL clause format\n");
    std::string simulation = QuassoReadWord(rest);
    std::string option;
    word = QuassoReadWord(rest);
    QuassoUpper(word);
    // Only with SIMULATOR_ELDO may the clause end after the simulation file. With other simulators
    // "FROMREF ref TOSIMUL sim" fails here for want of an option.
    if (!word.empty() || !eldo) {
        if (word.empty()) {
            QuassoError("option name expected...\n");
            return declarationsFailAt(ioCursor);
        }
        if (word != "OPTION")
            return declarationsFromrefFormat(ioCursor, "OPTION clause format\n");
        option = QuassoReadWord(rest);
        if (!eldo && option.empty()) {
            QuassoError("option name expected...\n");
            return declarationsFailAt(ioCursor);
        }
        // With SIMULATOR_ELDO the option is stored unchecked; otherwise it has to be one that
        // QuassoAnalysisOf knows.
        if (!eldo && QuassoAnalysisOf(option) == ANALYSIS_NONE) {
            QuassoError("incorrect option name '%s'\n", option.c_str());
            return declarationsFailAt(ioCursor);
        }
    }
    // Command files written on Windows name folders with "\".
    ioModule.mReference = QuassoCutExtension(platform_NormalizeSeparators(reference.c_str()));
    // The simulation file keeps its extension, while the reference was cut. A second FROMREF in
    // the section replaces all these fields.
    ioModule.mSimulationFile = platform_NormalizeSeparators(simulation.c_str());
    ioModule.mOption = option;
    ioModule.mHasReference = true;
    declarationsNext(ioCursor);
    return ioCursor.mRead != READ_FAILED;
}

// The checks at the end of a simulation section.
bool declarationsCloseSimulation(const T_DeclarationCursor &inCursor,
                                 const T_QuassoModule &inModule) {
    // FROMREF is the one declaration a simulation cannot do without; the other kinds may be
    // missing.
    if (!inModule.mHasReference) {
        QuassoError("expected FROMREF clause in declaration of simulation %d\n", inModule.mNumber);
        return declarationsFailAt(inCursor);
    }
    // Rebuilds the clause from the stored parts to measure it: "ref", "out.tmf" and "AC" give "ref
    // out.tmf AC", 14 characters. Keywords and the reference's extension do not count.
    std::string clause = inModule.mReference + " " + inModule.mSimulationFile;
    if (!inModule.mOption.empty())
        clause += " " + inModule.mOption;
    // A clause cut short would name other files: it is refused, not cut.
    if (clause.size() >= static_cast<size_t>(kQuassoReferenceSize)) {
        QuassoError("FROMREF clause '%s' is too long (maximum is %d)\n", clause.c_str(),
                    kQuassoReferenceSize);
        return declarationsFailAt(inCursor);
    }
    // Catches names that the clause parser let through empty, as in "FROMREF ref TOSIMUL" with
    // SIMULATOR_ELDO.
    if (inModule.mReference.empty() || inModule.mSimulationFile.empty()) {
        QuassoError("incorrect FROMREF clause\n");
        return declarationsFailAt(inCursor);
    }
    return true;
}

// On entry ioLine is the header, already read by the caller. On success it becomes the line that
// ended the section, so the caller can go on with it without reading; on failure it is unchanged.
bool declarationsSection(std::string &ioLine, T_QuassoText &ioCommand, bool inSimulation) {
    std::vector<T_QuassoModule> &modules = inSimulation ? gQuassoSimulations : gQuassoDefaults;
    T_DeclarationCursor cursor = {ioCommand, READ_LINE, ioLine};
    if (modules.size() >=
        static_cast<size_t>(inSimulation ? kQuassoMaxSimulations : kQuassoMaxDefaults)) {
        if (inSimulation)
            QuassoError("too many simulation modules (maximum is %d)\n", kQuassoMaxSimulations);
        else
            QuassoError("number of default modules is too high (maximum is %d)\n",
                        kQuassoMaxDefaults);
        return declarationsFailAt(cursor);
    }
    T_QuassoModule module;
    if (!declarationsHeader(cursor, inSimulation, module.mNumber))
        return false;
    declarationsNext(cursor);
    while (true) {
        if (cursor.mRead == READ_FAILED)
            return false;
        // A section has to be closed by another header, so running into the end of the file is an
        // error even when all its declarations are complete.
        if (cursor.mRead == READ_END) {
            QuassoError("no .EXTRACTION in designer file '%s'\n", ioCommand.mName.c_str());
            return false;
        }
        if (declarationsEndsSection(cursor.mLine))
            break;
        // The cursor stands on a line that no handler has consumed, so it must begin with a
        // keyword; any other text is refused below.
        T_QuassoDeclaration kind = QuassoClassifyDeclaration(cursor.mLine);
        bool done = false;
        switch (kind) {
        case DECLARATION_TITLE:
            done = declarationsTitle(cursor, module);
            break;
        case DECLARATION_MODEL:
        case DECLARATION_SUBCKT:
        case DECLARATION_SELECTION:
            done = declarationsNames(cursor, kind, module, inSimulation);
            break;
        case DECLARATION_PARAMETER:
        case DECLARATION_FROM:
            done = declarationsParameters(cursor, module, inSimulation);
            break;
        case DECLARATION_DEFAULT:
            if (!inSimulation) {
                QuassoError("incorrect standard keyword declared\n");
                return declarationsFailOnLine(cursor);
            }
            done = declarationsDefaults(cursor, module);
            break;
        case DECLARATION_FROMREF:
            if (!inSimulation) {
                QuassoError("FROMREF clause must be defined in .SIMULATION only\n");
                return declarationsFailOnLine(cursor);
            }
            done = declarationsFromref(cursor, module);
            break;
        case DECLARATION_NONE:
            QuassoError("incorrect standard keyword declared\n");
            return declarationsFailOnLine(cursor);
        }
        // The handler or the failed read has already given its message.
        if (!done)
            return false;
    }
    if (inSimulation && !declarationsCloseSimulation(cursor, module))
        return false;
    // Added last, so a section that fails leaves the list as it was. The module is moved from and
    // must not be used afterwards.
    modules.push_back(std::move(module));
    ioLine = cursor.mLine;
    return true;
}

} // namespace

T_QuassoDeclaration QuassoClassifyDeclaration(const std::string &inLine) {
    std::string word = QuassoFirstWordUpper(inLine);
    for (const T_DeclarationKeyword &keyword : kDeclarationKeywords) {
        if (word == keyword.mWord)
            return keyword.mCode;
    }
    return DECLARATION_NONE;
}

// A dot counts only as the very first character, so leading blanks must be stripped before the
// call. Any word behind the dot will do, known or not.
bool QuassoIsKeywordLine(const std::string &inLine) {
    return (!inLine.empty() && inLine[0] == '.') ||
           QuassoClassifyDeclaration(inLine) != DECLARATION_NONE;
}

bool QuassoParseSimulation(std::string &ioLine, T_QuassoText &ioCommand) {
    return declarationsSection(ioLine, ioCommand, true);
}

bool QuassoParseDefault(std::string &ioLine, T_QuassoText &ioCommand) {
    return declarationsSection(ioLine, ioCommand, false);
}

// Returns an index into gQuassoSimulations, not the declared number: if the first section is
// .SIMULATION 7, looking for 7 gives 0. An unknown number gives -1.
int QuassoFindSimulation(int32_t inNumber) {
    for (size_t i = 0; i < gQuassoSimulations.size(); i++) {
        if (gQuassoSimulations[i].mNumber == inNumber)
            return static_cast<int>(i);
    }
    return -1;
}

// The comparison is exact and the parsed names are in upper case, so the name has to be passed in
// upper case. outValue is left alone when the name is missing.
bool QuassoFindParameter(const std::vector<T_QuassoParameter> &inParameters,
                         const std::string &inName, double &outValue) {
    for (const T_QuassoParameter &parameter : inParameters) {
        if (parameter.mName == inName) {
            outValue = parameter.mValue;
            return true;
        }
    }
    return false;
}

bool QuassoReadAssignment(const std::string &inLine, std::string &outName, std::string &outValue) {
    std::string rest = inLine;
    outName = QuassoReadWord(rest);
    size_t equals = outName.find('=');
    // The "=" sticks to the name, as in "VDD=3.3" or "VDD= 3.3": what follows it in the word is
    // joined with the rest of the line, and both give "3.3".
    if (equals != std::string::npos) {
        outValue = outName.substr(equals + 1) + rest;
        outName.resize(equals);
        QuassoStripLeading(outValue);
    } else {
        QuassoStripLeading(rest);
        if (rest.empty() || rest[0] != '=')
            return false;
        // The "=" stands apart from the name, as in "VDD = 3.3". Here the value is a single word,
        // and whatever follows it is dropped.
        rest.erase(0, 1);
        outValue = QuassoReadWord(rest);
    }
    QuassoTrim(outValue);
    // An empty name, as in "=3", or an empty value fails. The outputs may have been changed by
    // then, so callers must not use them after a false result.
    return !outName.empty() && !outValue.empty();
}

// The dash forms must match exactly, the names in either case: "tran" is a transient analysis,
// "-BT" is none. An empty option gives ANALYSIS_NONE.
T_QuassoAnalysis QuassoAnalysisOf(const std::string &inOption) {
    const char *option = inOption.c_str();
    if (inOption == "-bt" || strcasecmp(option, "TRAN") == 0)
        return ANALYSIS_TRANSIENT;
    if (inOption == "-ba" || strcasecmp(option, "AC") == 0)
        return ANALYSIS_AC;
    if (inOption == "-bn" || strcasecmp(option, "NOISE") == 0)
        return ANALYSIS_NOISE;
    return ANALYSIS_NONE;
}
