/*
 * Compares simulation result files with one reference result file and reports a verdict for each
 * file. QuassoCalibrate finds the .CALIBRATION section, lets calibrationSection fill a
 * T_Calibration from it, and takes the file list from the FROMREF declarations of the same text
 * when the section names no file. calibrationCompare then loads the reference once and sets each
 * file against it, the tolerances reaching the waves package through a callback. The report is
 * held as an output that is committed after the comparison and discarded when the reference could
 * not be used.
 */
#include "tools/quasso/calibration.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "tools/quasso/declarations.h"
#include "tools/quasso/phase_files.h"
#include "tools/quasso/report.h"
#include "waves/waves.h"

namespace {

constexpr char kCalibrationReport[] = "calibration.log";
constexpr int32_t kCalibrationErrorSize = 2048;

struct T_Calibration {
    std::string mReference;
    std::vector<std::string> mFiles;
    // Absolute tolerances of currents (names starting with I) and of every other signal.
    double mPrecisionI = DBL_EPSILON;
    // Both stay at DBL_EPSILON, about 2.2e-16, until a PRECISIONI or PRECISIONV line replaces
    // them.
    double mPrecisionV = DBL_EPSILON;
};

// Callback of WAVES_CompareAllSignals. The user pointer is the T_Calibration that
// calibrationCompare hands over through a const_cast, so it must only be read here. The first
// letter alone decides: "I(R1)" and "isup" get the current tolerance, "V(OUT)" the other one.
double calibrationTolerance(const char *inName, void *inUser) {
    const auto *calibration = static_cast<const T_Calibration *>(inUser);
    return inName[0] == 'I' || inName[0] == 'i' ? calibration->mPrecisionI
                                                : calibration->mPrecisionV;
}

// The words of the section, up to the next header.
bool calibrationSection(T_QuassoText &ioCommand, T_Calibration &outCalibration) {
    std::string line;
    T_QuassoRead read;
    while ((read = QuassoReadLine(ioCommand, line)) == READ_LINE) {
        QuassoStripLeading(line);
        if (QuassoIsEmptyOrComment(line))
            continue;
        if (line[0] == '.')
            return true;
        std::string rest = line;
        std::string keyword = QuassoReadWord(rest, WORD_BEFORE_ASSIGNMENT);
        QuassoUpper(keyword);
        // Skips the blanks and the "=" between keyword and value, so "REFNAME = ref.tmf" and
        // "REFNAME ref.tmf" both leave "ref.tmf". With nothing behind the keyword the value
        // becomes empty.
        size_t value = rest.find_first_not_of(" \t=");
        rest = value == std::string::npos ? "" : rest.substr(value);
        QuassoTrim(rest);
        std::string shown = line;
        QuassoTrim(shown);
        if (keyword == "REFNAME" || keyword == "FILENAME") {
            if (rest.empty()) {
                QuassoWarning("unable to read the line: %s", shown.c_str());
                continue;
            }
            // A later REFNAME replaces the earlier one, while each FILENAME adds a file to the
            // list.
            if (keyword == "REFNAME")
                outCalibration.mReference = rest;
            else
                outCalibration.mFiles.push_back(rest);
        } else if (keyword == "PRECISIONI" || keyword == "PRECISIONV") {
            char *end = nullptr;
            double precision = strtod(rest.c_str(), &end);
            // strtod leaves end at the start when it finds no number; the tolerance then keeps its
            // former value.
            if (end == rest.c_str()) {
                QuassoWarning("unable to read the line: %s", shown.c_str());
                continue;
            }
            (keyword == "PRECISIONI" ? outCalibration.mPrecisionI : outCalibration.mPrecisionV) =
                precision;
        } else if (keyword != "TYPE") {
            // TYPE is accepted without effect. An unknown keyword is only warned about, and the
            // rest of the section still counts.
            QuassoWarning("Unrecognized keyword : '%s'", keyword.c_str());
        }
    }
    // The section may be the last one, so the end of the text closes it as well as a header does;
    // only a failed read is an error.
    return read == READ_END;
}

// The result files of the FROMREF declarations, in declaration order; the reason when there is
// none or one cannot be read.
const char *calibrationDeclaredFiles(T_QuassoText &ioCommand, std::vector<std::string> &outFiles) {
    // calibrationSection has already read past its section, and the FROMREF lines can stand before
    // it, so the search starts again from the top.
    QuassoRewind(ioCommand);
    std::string line;
    T_QuassoRead read;
    while ((read = QuassoReadLine(ioCommand, line)) == READ_LINE) {
        QuassoStripLeading(line);
        std::string rest = line;
        std::string word = QuassoReadWord(rest);
        QuassoUpper(word);
        if (word != "FROMREF")
            continue;
        // Steps over the reference file's name: the calibration has its own reference from
        // REFNAME.
        QuassoReadWord(rest);
        std::string keyword = QuassoReadWord(rest);
        QuassoUpper(keyword);
        std::string simulation = QuassoReadWord(rest);
        if (keyword != "TOSIMUL" || simulation.empty())
            return "unable to get the simulation output file list.";
        QuassoReadWord(rest);
        std::string option = QuassoReadWord(rest);
        // The analysis picks the result file's extension: "-ba" or "AC" gives ".amf", "-bn" or
        // "NOISE" gives ".nmf". Everything else, a missing option included, gives ".tmf".
        const char *extension = QuassoAnalysisOf(option) == ANALYSIS_AC      ? ".amf"
                                : QuassoAnalysisOf(option) == ANALYSIS_NOISE ? ".nmf"
                                                                             : ".tmf";
        outFiles.push_back(QuassoCutExtension(simulation) + extension);
    }
    if (read == READ_FAILED)
        return "unable to get the simulation output file list.";
    return outFiles.empty() ? "no files found to be compared with the ref" : nullptr;
}

// Returns false in every case, so that a caller can report and leave in one statement.
bool calibrationUnfinished(const char *inReason) {
    QuassoWarning("Unable to finish the comparison of the files :\n %s", inReason);
    return false;
}

// Compares every file of the list with the reference, the verdicts going to the report.
bool calibrationCompare(const T_Calibration &inCalibration, FILE *ioReport) {
    char error[kCalibrationErrorSize] = "";
    T_WavesCompareData reference;
    WAVES_CompareInitializeData(&reference);
    if (!WAVES_CompareReadData(inCalibration.mReference.c_str(), &reference, nullptr, nullptr,
                               error, sizeof error)) {
        QuassoWarning("unable to read the reference file '%s'", inCalibration.mReference.c_str());
        // The data is released after a failed read too; every way out of this function passes a
        // release of the reference.
        WAVES_CompareDeleteDataMember(&reference);
        return calibrationUnfinished(error);
    }
    // One entry per signal of the reference. The same array serves every file in turn, so its
    // verdicts must be written out before the next comparison.
    std::vector<T_WavesCompareResult> results;
    try {
        results.resize(static_cast<size_t>(reference.mSignalCount));
    } catch (const std::bad_alloc &) {
        WAVES_CompareDeleteDataMember(&reference);
        return calibrationUnfinished("unable to allocate memory.");
    }
    for (const std::string &file : inCalibration.mFiles) {
        T_WavesCompareData compared;
        WAVES_CompareInitializeData(&compared);
        bool read = WAVES_CompareReadData(file.c_str(), &compared, nullptr, nullptr, error,
                                          sizeof error) != 0;
        // The tolerances are absolute: no part of the reference's value is added to them.
        if (read && WAVES_CompareAllSignals(&reference, &compared, calibrationTolerance, 0.0,
                                            const_cast<T_Calibration *>(&inCalibration),
                                            results.data(), error, sizeof error)) {
            fprintf(ioReport, "\nIn file %s:\n", file.c_str());
            WAVES_AnalyseCompareResults(reference.mSignalCount, reference.mPointCount,
                                        results.data(), ioReport);
        } else {
            // A file that cannot be read or compared costs a warning and the loop goes on. A true
            // result therefore means that the reference was usable, not that the files agree with
            // it.
            QuassoWarning(" unable to read the file '%s'.", file.c_str());
            QuassoWarning("%s", error);
        }
        WAVES_CompareDeleteDataMember(&compared);
    }
    WAVES_CompareDeleteDataMember(&reference);
    return true;
}

} // namespace

bool QuassoCalibrate(T_QuassoText &ioCommand) {
    if (QuassoFindSection(".CALIBRATION", ioCommand) == 0) {
        QuassoWarning("Could not find the section .CALIBRATION in the file %s",
                      ioCommand.mName.c_str());
        return false;
    }
    T_Calibration calibration;
    // The first reason found wins, and the order matters: the declarations are searched only after
    // the section was read and gave a reference but no file.
    const char *reason = nullptr;
    if (!calibrationSection(ioCommand, calibration))
        reason = "unable to read the .CALIBRATION section of the command file";
    else if (calibration.mReference.empty())
        reason = "No reference file found. Cannot perform comparison of files.";
    else if (calibration.mFiles.empty())
        reason = calibrationDeclaredFiles(ioCommand, calibration.mFiles);
    if (reason != nullptr) {
        QuassoError("Unable to read the CALIBRATION section of the file %s: \n %s\n",
                    ioCommand.mName.c_str(), reason);
        return false;
    }
    T_QuassoOutput output;
    if (!QuassoCreateOutput(kCalibrationReport, output)) {
        QuassoWarning("unable to open the report file for calibration!");
        // Without a report file the verdicts still go to stderr, and the result is that of the
        // comparison.
        return calibrationCompare(calibration, stderr);
    }
    // Without its reference no comparison is made: no report stays behind, not even an
    // earlier one.
    if (!calibrationCompare(calibration, output.mFile)) {
        QuassoDiscardOutput(output);
        return false;
    }
    // The flush brings the text still buffered in the stream into mBuffer and mSize. It must come
    // before the copy, and the copy before the commit, because the fallback below prints the text
    // after the output was handed over.
    fflush(output.mFile);
    std::string report(output.mBuffer, output.mSize);
    // A report that cannot be written still shows its verdicts.
    if (!QuassoCommitOutput(output)) {
        QuassoWarning("unable to open the report file for calibration!");
        fputs(report.c_str(), stderr);
        return false;
    }
    if (!gQuasso.mQuiet)
        QuassoPrint("Report file created --> %s\n\n", kCalibrationReport);
    return true;
}
