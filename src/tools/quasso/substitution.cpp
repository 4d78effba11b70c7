/*
 * Builds the simulator's input from a command file: an information file that records the
 * simulations, then one .cir netlist per simulation under ELDO, or a .nsx netlist and a .pat file
 * otherwise. QuassoSubstitute checks the library settings, has the declarations parsed into
 * gQuassoSimulations, commits the information file and then writes the netlists from that list.
 * The helpers that copy a reference share one T_QuassoText and its read position, so each takes
 * over at the line where its caller stopped. Text with expressions goes through
 * QuassoSubstituteLine, and an output file is committed only after its steps have succeeded.
 */
#include "tools/quasso/substitution.h"

#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include "platform/paths.h"
#include "tools/quasso/library.h"
#include "tools/quasso/phase_files.h"
#include "tools/quasso/report.h"

namespace {

// What the phase needs throughout: the model file (empty when the library names none) and
// the sub-circuit directories.
struct T_SubstitutionSetting {
    std::string mModelFile;
    // Each entry is put directly before the file name, with nothing added between them, so it has
    // to end with its separator.
    std::vector<std::string> mDirectories;
};

// The declarations end at the first .EXTRACTION, .RESULTS or .CALIBRATION header.
bool substitutionEndsDeclarations(const std::string &inWord) {
    return inWord == ".EXTRACTION" || inWord == ".RESULTS" || inWord == ".CALIBRATION";
}

// The first pass: only .DEFAULT and .SIMULATION headers come before the end of the
// declarations, which must be there.
bool substitutionCheckHeaders(T_QuassoText &ioCommand) {
    QuassoRewind(ioCommand);
    std::string line;
    T_QuassoRead read;
    bool empty = true;
    while ((read = QuassoReadLine(ioCommand, line)) == READ_LINE) {
        empty = false;
        QuassoStripLeading(line);
        // A line that stripping left empty gives the null character here, so it is passed over
        // like ordinary text.
        if (line[0] != '.')
            continue;
        std::string word = QuassoFirstWordUpper(line);
        if (substitutionEndsDeclarations(word))
            return true;
        if (word != ".DEFAULT" && word != ".SIMULATION") {
            QuassoError("substitution: incorrect standard keyword declared");
            QuassoWhereText(ioCommand.mLine, ioCommand.mName, line);
            return false;
        }
    }
    // Only a read that got to the end of the file can tell that the file is empty or lacks the
    // header; a failed read proves neither.
    if (read == READ_FAILED)
        return false;
    if (empty)
        QuassoError("file '%s' is empty", ioCommand.mName.c_str());
    else
        QuassoError("no .EXTRACTION in designer file '%s'", ioCommand.mName.c_str());
    return false;
}

// The second pass: the modules, each finished simulation written to the information file.
bool substitutionDeclarations(T_QuassoText &ioCommand, FILE *ioInfo) {
    gQuassoSimulations.clear();
    gQuassoDefaults.clear();
    QuassoRewind(ioCommand);
    std::string line;
    // True while line still holds the text that ended the previous section, which has to be
    // examined before another line is read.
    bool held = false;
    while (true) {
        if (!held) {
            T_QuassoRead read = QuassoReadLine(ioCommand, line);
            // The end of the file is accepted here, because it is the first pass that insists on a
            // closing header.
            if (read != READ_LINE)
                return read == READ_END;
            QuassoStripLeading(line);
        }
        // The held line is used once. If it turns out not to be a header, the loop goes on to read
        // the next line instead of testing the same text for ever.
        held = false;
        if (line[0] != '.')
            continue;
        std::string word = QuassoFirstWordUpper(line);
        if (substitutionEndsDeclarations(word))
            return true;
        bool simulation = word == ".SIMULATION";
        if (!(simulation ? QuassoParseSimulation(line, ioCommand)
                         : QuassoParseDefault(line, ioCommand)))
            return false;
        // Only simulations are recorded; defaults just update the shared state. back() needs the
        // successful parse to have appended its module to gQuassoSimulations.
        if (simulation)
            QuassoWriteInfoBlock(ioInfo, gQuassoSimulations.back());
        // The line that ended the section is the next header (or a header commented out).
        held = true;
    }
}

// Device and inode are compared as well as the names, so "a.cir" and "./a.cir", or two links to
// one file, count as the same. When either file does not exist yet, as on a first run, stat fails
// and only equal names match.
bool substitutionSameFile(const std::string &inFirst, const std::string &inSecond) {
    struct stat first;
    struct stat second;
    return inFirst == inSecond ||
           (stat(inFirst.c_str(), &first) == 0 && stat(inSecond.c_str(), &second) == 0 &&
            first.st_dev == second.st_dev && first.st_ino == second.st_ino);
}

// Case is ignored, so a module that selects "Noise" takes the block opened by ".BEGIN NOISE".
bool substitutionNamesSelection(const T_QuassoModule &inModule, const char *inName) {
    for (const std::string &selection : inModule.mSelections) {
        if (strcasecmp(selection.c_str(), inName) == 0)
            return true;
    }
    return false;
}

// The PRIORITY block is never copied with the others: an ELDO netlist takes it near its top.
bool substitutionSelected(const T_QuassoModule &inModule, const std::string &inName) {
    return strcasecmp(inName.c_str(), "PRIORITY") != 0 &&
           substitutionNamesSelection(inModule, inName.c_str());
}

bool substitutionNamesPriority(const T_QuassoModule &inModule) {
    return substitutionNamesSelection(inModule, "PRIORITY");
}

// Reads a line of the text without its leading blanks.
T_QuassoRead substitutionReadLine(T_QuassoText &ioText, std::string &outLine) {
    T_QuassoRead read = QuassoReadLine(ioText, outLine);
    // Callers rely on this to test the first character or word of an indented line. It also means
    // that copied lines reach the output without their indentation.
    if (read == READ_LINE)
        QuassoStripLeading(outLine);
    return read;
}

void substitutionWrite(FILE *ioOutput, const std::string &inText) {
    fputs(inText.c_str(), ioOutput);
}

// A selection block's name, cut like the declared ones.
std::string substitutionBlockName(const T_QuassoText &inText, const std::string &inLine) {
    std::string keyword;
    std::string name;
    QuassoPeekWords(inLine, keyword, name);
    // The limit leaves one place unused: a name of exactly kQuassoNameSize characters already
    // loses its last one.
    if (name.size() >= static_cast<size_t>(kQuassoNameSize)) {
        QuassoWarning("selection name '%s' is too long (maximum is %d)", name.c_str(),
                      kQuassoNameSize);
        QuassoWhere(inText.mLine, inText.mName);
        name.resize(kQuassoNameSize - 1);
    }
    return name;
}

bool substitutionClosesBlock(const std::string &inLine, const std::string &inName) {
    std::string keyword;
    std::string name;
    QuassoPeekWords(inLine, keyword, name);
    QuassoUpper(keyword);
    if (keyword != ".ENDS")
        return false;
    // The name is cut to the same length as in substitutionBlockName, without a second warning;
    // otherwise a block with an overlong name would never match its own .ENDS.
    if (name.size() >= static_cast<size_t>(kQuassoNameSize))
        name.resize(kQuassoNameSize - 1);
    return strcasecmp(name.c_str(), inName.c_str()) == 0;
}

// The body of a selection block, from the line after its .BEGIN up to its own .ENDS: written
// through the substitution when the block is selected, skipped otherwise.
bool substitutionBlock(T_QuassoText &ioReference, const T_QuassoModule &inModule,
                       const std::string &inName, bool inSelected, FILE *ioOutput) {
    // The .BEGIN line is the last one read at this point. Its number is kept because mLine will
    // have moved to the end of the file by the time a missing .ENDS is noticed.
    long begin = ioReference.mLine;
    std::string line;
    T_QuassoRead read;
    while ((read = substitutionReadLine(ioReference, line)) == READ_LINE) {
        if (substitutionClosesBlock(line, inName))
            return true;
        // A .BEGIN inside the block is not looked at, so an inner block is skipped with the outer
        // one even if its own name is selected.
        if (!inSelected)
            continue;
        // Another block's .ENDS is kept as it stands.
        if (QuassoFirstWordUpper(line) == ".ENDS")
            substitutionWrite(ioOutput, line);
        else if (!QuassoSubstituteLine(line, inModule, {ioReference.mLine, ioReference.mName},
                                       ioOutput))
            return false;
    }
    if (read == READ_END) {
        QuassoError("no .ENDS for selection '%s' in file '%s'", inName.c_str(),
                    ioReference.mName.c_str());
        QuassoWhere(begin, ioReference.mName);
    }
    return false;
}

// Copies the reference from the current position, keeping the selected blocks.
bool substitutionCopy(T_QuassoText &ioReference, const T_QuassoModule &inModule, FILE *ioOutput) {
    std::string line;
    T_QuassoRead read;
    while ((read = substitutionReadLine(ioReference, line)) == READ_LINE) {
        // Neither the .BEGIN line nor the matching .ENDS is written: this loop consumes the first
        // and substitutionBlock the second, and copying resumes on the line after it.
        if (QuassoFirstWordUpper(line) == ".BEGIN") {
            std::string name = substitutionBlockName(ioReference, line);
            if (!substitutionBlock(ioReference, inModule, name,
                                   substitutionSelected(inModule, name), ioOutput))
                return false;
        } else if (!QuassoSubstituteLine(line, inModule, {ioReference.mLine, ioReference.mName},
                                         ioOutput)) {
            return false;
        }
    }
    return read == READ_END;
}

// The first PRIORITY block of the reference, copied as it stands.
bool substitutionPriority(T_QuassoText &ioReference, FILE *ioOutput) {
    std::string line;
    T_QuassoRead read;
    while ((read = substitutionReadLine(ioReference, line)) == READ_LINE) {
        if (QuassoFirstWordUpper(line) != ".BEGIN" ||
            strcasecmp(substitutionBlockName(ioReference, line).c_str(), "PRIORITY") != 0)
            continue;
        long begin = ioReference.mLine;
        // These lines bypass QuassoSubstituteLine, so an expression in braces stays in the netlist
        // as text.
        while ((read = substitutionReadLine(ioReference, line)) == READ_LINE) {
            if (substitutionClosesBlock(line, "PRIORITY"))
                return true;
            substitutionWrite(ioOutput, line);
        }
        if (read == READ_END) {
            QuassoError("no .ENDS for selection '%s' in file '%s'", "PRIORITY",
                        ioReference.mName.c_str());
            QuassoWhere(begin, ioReference.mName);
        }
        return false;
    }
    // A reference without a PRIORITY block is accepted even though the module selects one; only a
    // failed read gives false.
    return read == READ_END;
}

// The sub-circuit files the simulation names, looked for in the working directory, then in
// the library's directories.
bool substitutionSubcircuits(const T_QuassoModule &inModule, const T_SubstitutionSetting &inSetting,
                             FILE *ioOutput) {
    for (const std::string &subcircuit : inModule.mSubcircuits) {
        std::string name = platform_NormalizeSeparators(subcircuit.c_str()) + ".ckt";
        T_QuassoText text;
        bool found = QuassoOpenText(name, text);
        // The first file that opens ends the search, so one in the working directory hides a file
        // of the same name in the library's directories, and an earlier directory hides a later
        // one.
        for (size_t i = 0; !found && i < inSetting.mDirectories.size(); i++)
            found = QuassoOpenText(inSetting.mDirectories[i] + name, text);
        if (!found) {
            QuassoError("file '%s' not found", name.c_str());
            QuassoPrint("No indirection in library file corresponding to file name\n");
            return false;
        }
        std::string line;
        T_QuassoRead read;
        bool written = true;
        bool empty = true;
        // written is tested before the next read. After a failed substitution read therefore still
        // holds READ_LINE, and the check after the loop has to look at both variables.
        while (written && (read = substitutionReadLine(text, line)) == READ_LINE) {
            empty = false;
            written = QuassoSubstituteLine(line, inModule, {text.mLine, text.mName}, ioOutput);
        }
        QuassoCloseText(text);
        if (!written || read == READ_FAILED)
            return false;
        if (empty) {
            QuassoError("file '%s' is empty", text.mName.c_str());
            return false;
        }
        // Without this line end, a file whose last line is unterminated would run into the text
        // that follows it.
        substitutionWrite(ioOutput, "\n");
    }
    return true;
}

// The lines of one model block that the netlist takes: comments, directives and their
// continuation lines, up to END or ENDS.
bool substitutionModelBlock(T_QuassoText &ioModels, const std::string &inModel, FILE *ioOutput) {
    // Models may be asked for in another order than they have in the file, so each search starts
    // again from the top. The first block with the name is taken.
    QuassoRewind(ioModels);
    std::string line;
    T_QuassoRead read;
    bool found = false;
    // found is tested before reading, so the line after the MODEL header is still unread when the
    // second loop starts.
    while (!found && (read = substitutionReadLine(ioModels, line)) == READ_LINE) {
        if (line.empty() || strchr("\n*+.;", line[0]) != nullptr)
            continue;
        std::string keyword;
        std::string name;
        QuassoPeekWords(line, keyword, name);
        found = keyword == "MODEL" && name == inModel;
    }
    if (!found) {
        if (read == READ_END)
            QuassoError("model '%s' not found (check model file '%s')", inModel.c_str(),
                        ioModels.mName.c_str());
        return false;
    }
    // Lines that start with any other character are dropped: ".MODEL N1 NMOS" and "+ VTO=0.5" are
    // written, while a line starting with a plain word is not. What is kept is written without
    // evaluating braces.
    while ((read = substitutionReadLine(ioModels, line)) == READ_LINE) {
        if (line.empty() || strchr("\n*;.+", line[0]) != nullptr) {
            substitutionWrite(ioOutput, line.empty() ? "\n" : line);
            continue;
        }
        std::string keyword = QuassoFirstWordUpper(line);
        if (keyword == "END" || keyword == "ENDS")
            break;
    }
    // Unlike a selection block, a model block may also be ended by the end of the file; only a
    // failed read is an error.
    if (read == READ_FAILED)
        return false;
    substitutionWrite(ioOutput, "\n");
    return true;
}

bool substitutionModels(const T_QuassoModule &inModule, const T_SubstitutionSetting &inSetting,
                        FILE *ioOutput) {
    // Without a model file there is no model to find.
    if (inSetting.mModelFile.empty()) {
        if (inModule.mModels.empty())
            return true;
        QuassoError("model '%s' not found", inModule.mModels[0].c_str());
        return false;
    }
    T_QuassoText models;
    if (!QuassoOpenText(inSetting.mModelFile, models)) {
        QuassoError("unable to read model file '%s'", inSetting.mModelFile.c_str());
        return false;
    }
    // When the module names no model the loop does nothing, yet the model file still had to open.
    bool written = true;
    for (size_t i = 0; written && i < inModule.mModels.size(); i++)
        written = substitutionModelBlock(models, inModule.mModels[i], ioOutput);
    QuassoCloseText(models);
    return written;
}

// What goes before the copied reference: MODE_NETLIST writes the title and the sub-circuits,
// MODE_PATTERN only the models, and MODE_ELDO, whose single file holds everything, the title, the
// PRIORITY block if selected, the sub-circuits and the models, in that order.
enum T_SubstitutionMode { MODE_NETLIST, MODE_PATTERN, MODE_ELDO };

// Writes one file of the simulation from its reference file.
bool substitutionFile(const std::string &inReference, const std::string &inSimulation,
                      const T_QuassoModule &inModule, const T_SubstitutionSetting &inSetting,
                      T_SubstitutionMode inMode) {
    // This has to come before the output is created, since the result would otherwise take the
    // place of the reference it is made from.
    if (substitutionSameFile(inReference, inSimulation)) {
        QuassoError("reference file and simulation file have the same name '%s'...",
                    inSimulation.c_str());
        return false;
    }
    T_QuassoText reference;
    if (!QuassoOpenText(inReference, reference)) {
        QuassoError("unable to open file '%s' (perhaps a problem of reference file choice)",
                    inReference.c_str());
        return false;
    }
    T_QuassoOutput output;
    if (!QuassoCreateOutput(inSimulation, output)) {
        QuassoError("unable to open file '%s'", inSimulation.c_str());
        QuassoCloseText(reference);
        return false;
    }
    // Reading one character shows whether the file is empty. The rewind below puts it back and
    // clears the end-of-file mark; no line has been read here yet, so the plain C call is enough.
    bool written = getc(reference.mFile) != EOF;
    if (!written)
        QuassoError("file '%s' is empty", inReference.c_str());
    rewind(reference.mFile);
    FILE *file = output.mFile;
    if (written && inMode != MODE_PATTERN)
        substitutionWrite(file, inModule.mTitle);
    if (written && inMode == MODE_ELDO && substitutionNamesPriority(inModule)) {
        written = substitutionPriority(reference, file);
        // The search for the block moved the read position, and the copy must start at the top.
        // The copy does not write the block a second time, because substitutionSelected refuses
        // PRIORITY.
        QuassoRewind(reference);
    }
    if (written && inMode != MODE_PATTERN)
        written = substitutionSubcircuits(inModule, inSetting, file);
    if (written && inMode != MODE_NETLIST)
        written = substitutionModels(inModule, inSetting, file);
    if (written)
        written = substitutionCopy(reference, inModule, file);
    QuassoCloseText(reference);
    // Every failure after the output was created ends here, so a partly written netlist is
    // discarded and not committed.
    if (!written) {
        QuassoDiscardOutput(output);
        return false;
    }
    if (!QuassoCommitOutput(output))
        return false;
    if (!gQuasso.mQuiet)
        QuassoPrint("Substitution: %s --> %s\n", inReference.c_str(), inSimulation.c_str());
    return true;
}

bool substitutionNetlists(const T_SubstitutionSetting &inSetting) {
    if (gQuassoSimulations.empty()) {
        QuassoError("no simulation declared in command file '%s'", gQuasso.mCommandFile.c_str());
        return false;
    }
    for (const T_QuassoModule &simulation : gQuassoSimulations) {
        const std::string &reference = simulation.mReference;
        // The declared extension is replaced: "amp.txt" gives amp.cir, or amp.nsx and amp.pat.
        // QuassoSubmissionPhase starts the simulator with "cir" or "nsx" by the same test, so the
        // two places have to change together.
        std::string name = QuassoCutExtension(simulation.mSimulationFile);
        if (gQuassoLibrary.mSimulator == SIMULATOR_ELDO) {
            if (!substitutionFile(reference + ".cir", name + ".cir", simulation, inSetting,
                                  MODE_ELDO))
                return false;
            continue;
        }
        // The pattern file is attempted only once the netlist is committed. A failure stops the
        // whole loop, but files already committed stay.
        if (!substitutionFile(reference + ".nsx", name + ".nsx", simulation, inSetting,
                              MODE_NETLIST) ||
            !substitutionFile(reference + ".pat", name + ".pat", simulation, inSetting,
                              MODE_PATTERN))
            return false;
        if (!gQuasso.mQuiet)
            QuassoPrint("\n");
    }
    return true;
}

} // namespace

// Replaces each {expression} by its value and copies the rest unchanged. With CL = 0.0000025, "C1
// a 0 {CL}" has its braces at positions 7 and 10, so "CL" is evaluated and the line becomes "C1 a
// 0 2.5e-06".
bool QuassoSubstituteLine(const std::string &inLine, const T_QuassoModule &inModule,
                          const T_QuassoWhere &inWhere, FILE *ioOutput) {
    // Comment lines are copied whole, so braces in them are never evaluated. Only the first
    // character is tested, which is why callers strip leading blanks first.
    if (inLine.empty() || inLine[0] == '\n' || inLine[0] == '*') {
        substitutionWrite(ioOutput, inLine);
        return true;
    }
    // Expressions see only the parameters of this module; any other name is reported to the
    // evaluator as unknown.
    T_QuassoNames names = [&inModule](const std::string &inName, double &outValue) {
        return QuassoFindParameter(inModule.mParameters, inName, outValue) ? NAME_FOUND
                                                                           : NAME_UNKNOWN;
    };
    size_t from = 0;
    size_t open;
    while ((open = inLine.find('{', from)) != std::string::npos) {
        // The expression ends at the first closing brace, so braces cannot be nested.
        size_t close = inLine.find('}', open);
        if (close == std::string::npos) {
            QuassoError("missing closing brace");
            QuassoWhereText(inWhere.mLine, inWhere.mFile, inLine);
            return false;
        }
        // Text is written as the scan advances, so a later error leaves part of the line in the
        // output. The caller has to discard the file when this function returns false.
        fwrite(inLine.data() + from, 1, open - from, ioOutput);
        double value = 0.0;
        if (!QuassoComputeExpression(inLine.substr(open + 1, close - open - 1), names, inWhere,
                                     value))
            return false;
        // %g keeps six significant digits: 1234567 is written as 1.23457e+06.
        fprintf(ioOutput, "%g", value);
        from = close + 1;
    }
    fputs(inLine.c_str() + from, ioOutput);
    return true;
}

// The header check runs first, so a misplaced or missing header is reported before the global
// lists are cleared or any simulation block is written.
bool QuassoReadDeclarations(T_QuassoText &ioCommand, FILE *ioInfo) {
    return substitutionCheckHeaders(ioCommand) && substitutionDeclarations(ioCommand, ioInfo);
}

bool QuassoSubstitute(T_QuassoText &ioCommand) {
    if (!gQuassoLibrary.mAvailable) {
        QuassoError("no readable library file '%s': substitution needs its .MODEL and .SUBCKT "
                    "keys",
                    kQuassoLibraryFile);
        return false;
    }
    T_SubstitutionSetting setting;
    if (!QuassoLibraryValue(gQuassoLibrary.mLines, ".MODEL", setting.mModelFile))
        return false;
    setting.mModelFile = platform_NormalizeSeparators(setting.mModelFile.c_str());
    if (!setting.mModelFile.empty()) {
        // The file is opened only to prove that it can be read, so that a wrong path is reported
        // before any output is created.
        T_QuassoText models;
        if (!QuassoOpenText(setting.mModelFile, models)) {
            QuassoError("unable to open model file '%s'", setting.mModelFile.c_str());
            return false;
        }
        QuassoCloseText(models);
    }
    if (!QuassoSubcircuitDirectories(setting.mDirectories))
        return false;

    std::string infoPath = QuassoPhaseFileName(".inf");
    T_QuassoOutput info;
    if (!QuassoCreateOutput(infoPath, info)) {
        QuassoError("unable to open information file '%s'", infoPath.c_str());
        return false;
    }
    QuassoWriteInfoHeader(info.mFile);
    if (!QuassoReadDeclarations(ioCommand, info.mFile)) {
        QuassoDiscardOutput(info);
        return false;
    }
    // Later phases read the new simulations.
    gQuassoInfoRead = false;
    // The information file is committed before the netlists are written, so it remains in place
    // even if one of them fails.
    if (!QuassoCommitOutput(info))
        return false;
    return substitutionNetlists(setting);
}
