// Measurement runs: the master trace file of an analysis is streamed once to find the current
// run's data and bind the waves, dependent measurements are ordered by levels, and each level
// is evaluated and written to the measurement result file. Results become .PARAM values.
#include <strings.h>

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/nametable.h"
#include "kernel/core/runstate.h"
#include "kernel/results/masterfile.h"
#include "kernel/results/measure.h"
#include "kernel/results/output.h"
#include "korva/messages.h"
#include "korva/numbers.h"
#include "waves/waves.h"

namespace {

// The bound of the loop in resolveLevels. The loop normally stops earlier, at the first step that
// resolves nothing, since a step that goes on has given at least one measurement its level.
constexpr int32_t kMaxResolutionSteps = 10000;

// The level-resolution placeholder of a measurement's parameter: a value in [0, 1] from a
// generator of its own, so that measurements never shift the kernel's shared random stream.
double placeholder() {
    // The generator is static and starts from its default seed, so the sequence goes on from call
    // to call and is the same in each process. Subtracting min() before dividing by the span maps
    // the smallest draw to 0 and the largest to 1.
    static std::minstd_rand sGenerator;
    return static_cast<double>(sGenerator() - std::minstd_rand::min()) /
           static_cast<double>(std::minstd_rand::max() - std::minstd_rand::min());
}

// Without an open result file the line is silently lost, so callers need not test the stream
// themselves.
void writeLine(T_MeasureRun &ioRun, const std::string &inLine) {
    if (ioRun.mResult.mStream != nullptr)
        fputs(inLine.c_str(), ioRun.mResult.mStream);
}

void writeError(T_MeasureRun &ioRun, const char *inName, const std::string &inMessage) {
    writeLine(ioRun, std::string("Error: could not execute ") + inName + " measurement (" +
                         inMessage + ")\n");
}

// The measurement table mixes the measurements of different analyses. The loops over it use this
// test to leave those of other analyses alone.
bool ofRun(const T_MeasureRun &inRun, const T_Measure &inMeasure) {
    return inMeasure.mAnalysis == inRun.mAnalysis;
}

// Evaluates one option; false with the message when it does not evaluate.
bool evaluateOption(T_MeasureOption &ioOption, const char *inKey, bool inReevaluate,
                    std::string &outMessage) {
    // Text is evaluated on any call, a value that was evaluated before only on request. Options
    // that are not given, hold a plain number or are bound to a wave count as success and stay
    // untouched.
    if (ioOption.mMode != MEASURE_TEXT && !(inReevaluate && ioOption.mMode == MEASURE_EVALUATED))
        return true;
    double value = 0.0;
    std::string reason;
    if (!measure_EvaluateText(ioOption.mText, &value, reason)) {
        // Going back to text matters for a value that evaluated earlier: its old number is no
        // longer taken as current, and a later call tries the expression again.
        ioOption.mMode = MEASURE_TEXT;
        outMessage = std::string("Unable to evaluate ") + inKey + " expression " +
                     (ioOption.mText != nullptr ? ioOption.mText : "") + " (" + reason + ")";
        return false;
    }
    // The text is kept next to the number, which is what lets executeLevel evaluate it again once
    // the measurements it refers to have real results.
    ioOption.mMode = MEASURE_EVALUATED;
    ioOption.mNumber = value;
    return true;
}

bool evaluateCount(T_MeasureCount &ioCount, const char *inKey, bool inReevaluate,
                   std::string &outMessage) {
    // LAST stands for an occurrence without a number, so there is nothing to evaluate.
    if (ioCount.mLast)
        return true;
    if (!evaluateOption(ioCount.mOption, inKey, inReevaluate, outMessage))
        return false;
    // A count given as a plain number got its mCount while the line was read. Only an evaluated
    // expression has to be turned into a count here.
    if (ioCount.mOption.mMode == MEASURE_EVALUATED)
        ioCount.mCount = measure_CountOf(ioCount.mOption.mNumber);
    return true;
}

// Signal names compare without regard to case and the first match wins. An empty name gives -1 at
// once, so the empty fields of a decoded name cannot match a column.
int32_t findSignal(const std::vector<std::string> &inNames, const std::string &inName) {
    if (inName.empty())
        return -1;
    for (size_t i = 0; i < inNames.size(); i++)
        if (strcasecmp(inNames[i].c_str(), inName.c_str()) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

// Binds a wave to its columns; false with the reason when it has none.
bool bindWave(const T_MeasureRun &inRun, T_MeasureWave *ioWave,
              const std::vector<std::string> &inNames, std::string &outMessage) {
    T_DecodedWave decoded;
    // The data type of the file picks the decoding rules: with type 1, which carries imaginary
    // values, a prefix may ask for a part such as the phase, otherwise it may ask for dB at most.
    if (!measure_DecodeWaveName(ioWave->mName, inRun.mDataType == 1, decoded)) {
        outMessage = "can not extract measure, the wave name is not specified.";
        return false;
    }
    // A wave can be bound again for a later run, so the old reference goes first. -1 means that no
    // second node is to be subtracted.
    ioWave->mReference = -1;
    // The name as written comes before any decoding. A file with a column "VDB(OUT)" already holds
    // the finished values, so no part is taken out of it, and a dB column gets a mark of its own
    // that keeps it apart from values still to be converted.
    ioWave->mColumn = findSignal(inNames, ioWave->mName);
    if (ioWave->mColumn >= 0) {
        ioWave->mPart = decoded.mPart == PART_DB ? PART_DB_COLUMN : PART_REAL;
        return true;
    }
    ioWave->mPart = decoded.mPart;
    // The fallbacks run from the closest to the loosest. For VDB(A,B) without a column of that
    // name, V(A,B) is looked up first and needs no reference; failing that, V(A) becomes the
    // column and V(B) is looked up below as the reference. Names that decode as whole only get no
    // fallback.
    if (!decoded.mWholeOnly) {
        ioWave->mColumn = findSignal(inNames, decoded.mRebuilt);
        if (ioWave->mColumn >= 0)
            return true;
        ioWave->mColumn = findSignal(inNames, decoded.mFirstNode);
    }
    if (ioWave->mColumn < 0) {
        outMessage = std::string(" unable to find '") + ioWave->mName + "'";
        // The second name is mentioned only when it differs from the written one, otherwise the
        // message would list the same name twice.
        if (!decoded.mWholeOnly && !decoded.mRebuilt.empty() && decoded.mRebuilt != ioWave->mName)
            outMessage += " or '" + decoded.mRebuilt + "'";
        outMessage += " in wave file '" + inRun.mWavesPath + "'";
        return false;
    }
    // This point is reached only when the column is that of the first node, since a match of the
    // whole or the rebuilt name has returned above. Only then does a second node have to be found.
    if (!decoded.mSecondNode.empty()) {
        ioWave->mReference = findSignal(inNames, decoded.mSecondNode);
        if (ioWave->mReference < 0) {
            // The first node was found, but without the second one the difference cannot be
            // formed. Clearing the column keeps the wave from looking bound.
            ioWave->mColumn = -1;
            outMessage = " unable to find '" + decoded.mSecondNode + "' signal in wave file '" +
                         inRun.mWavesPath + "'";
            return false;
        }
    }
    return true;
}

// A threshold whose text names a signal of the file becomes a wave of its own.
bool bindThreshold(const T_MeasureRun &inRun, T_MeasureLevel &ioLevel,
                   const std::vector<std::string> &inNames) {
    // Numbers, evaluated expressions and thresholds that are bound already stay as they are; only
    // pending text can be the name of a signal.
    if (ioLevel.mOption.mMode != MEASURE_TEXT || ioLevel.mOption.mText == nullptr)
        return true;
    T_MeasureWave *wave = measure_NewWave(ioLevel.mOption.mText);
    if (wave == nullptr)
        return false;
    // Failing to bind is no error here: the text may be a formula. It stays in text mode for
    // evaluateOption, and the reason is dropped. False is returned only when no wave could be
    // made.
    std::string ignored;
    if (!bindWave(inRun, wave, inNames, ignored)) {
        measure_FreeWave(wave);
        return true;
    }
    // The level owns its wave, so the former one is released before the pointer is overwritten.
    // The wave mode then makes evaluateOption pass over the text, which would not evaluate as a
    // formula.
    measure_FreeWave(ioLevel.mWave);
    ioLevel.mWave = wave;
    ioLevel.mOption.mMode = MEASURE_WAVE;
    return true;
}

// Evaluates the options in a fixed order and stops at the first failure, so outMessage describes
// that one and the options after it keep their state. With inBind and names, a threshold is
// offered to bindThreshold just before its own evaluation, so a signal name does not reach the
// formula evaluator. resolveLevels and executeLevel pass no names and rely on the bindings made
// while the header was read.
bool evaluateOptions(T_Measure &ioMeasure, bool inReevaluate, bool inBind, T_MeasureRun &ioRun,
                     const std::vector<std::string> *inNames, std::string &outMessage) {
    T_Measure &m = ioMeasure;
    auto bind = [&](T_MeasureLevel &ioLevel) {
        if (inBind && inNames != nullptr)
            bindThreshold(ioRun, ioLevel, *inNames);
    };
    if (!evaluateOption(m.mXMIN, "XMIN", inReevaluate, outMessage) ||
        !evaluateOption(m.mXMAX, "XMAX", inReevaluate, outMessage) ||
        !evaluateOption(m.mATX, "ATX", inReevaluate, outMessage))
        return false;
    bind(m.mATY);
    if (!evaluateOption(m.mATY.mOption, "ATY", inReevaluate, outMessage))
        return false;
    bind(m.mATY2);
    if (!evaluateOption(m.mATY2.mOption, "ATY2", inReevaluate, outMessage) ||
        !evaluateOption(m.mATYATX, "ATYATX", inReevaluate, outMessage) ||
        !evaluateOption(m.mATY2ATX, "ATY2ATX", inReevaluate, outMessage) ||
        !evaluateOption(m.mVALUE, "VALUE", inReevaluate, outMessage) ||
        !evaluateOption(m.mDY, "DY", inReevaluate, outMessage))
        return false;
    bind(m.mYL);
    if (!evaluateOption(m.mYL.mOption, "YL", inReevaluate, outMessage))
        return false;
    bind(m.mYH);
    return evaluateOption(m.mYH.mOption, "YH", inReevaluate, outMessage) &&
           evaluateCount(m.mOCCUR, "OCCUR", inReevaluate, outMessage) &&
           evaluateCount(m.mOCCUR2, "OCCUR2", inReevaluate, outMessage) &&
           evaluateOption(m.mTD2, "XMIN2", inReevaluate, outMessage);
}

// ---- Streaming callbacks ----

int16_t measureOnHeader(int32_t inCount, const char *const *inNames, int32_t, int16_t inDataType,
                        void *ioUser, char *, int32_t) {
    // The three callbacks serve two kinds of reading, told apart by mMode: 0 is the scan made by
    // openWaves, which locates the data and binds names, and 1 is a measuring pass started by
    // executeLevel.
    auto &run = *static_cast<T_MeasureRun *>(ioUser);
    run.mPoint = 0;
    FILE *stream = run.mWaves->mStream;
    if (run.mMode == 1) {
        // A measuring pass jumps straight to the position found by the scan, so the points of
        // earlier runs are not read again.
        fseek(stream, run.mDataStart, SEEK_SET);
        return 1;
    }
    run.mDataType = inDataType;
    run.mSignalCount = inCount;
    // In the first run the data begins right after the header, where the stream stands now. A
    // further run begins where the scan of the run before it ended, so mDataEnd has to survive in
    // the run state between two calls of measure_RunOnResultFile.
    if (run.mRunIndex == 0)
        run.mDataStart = ftell(stream);
    else
        fseek(stream, run.mDataStart = run.mDataEnd, SEEK_SET);
    std::vector<std::string> names(inNames, inNames + inCount);
    for (int32_t i = 0; i < run.mCount; i++) {
        T_Measure &m = run.mTable[i];
        // Measurements without passes, such as those with VALUE, take nothing from the file and
        // need no columns.
        if (!ofRun(run, m) || m.mPasses <= 0)
            continue;
        // Options that use other measurements' results evaluate once those exist; the
        // thresholds that name signals are bound whatever the other options give.
        for (T_MeasureLevel *level : {&m.mATY, &m.mATY2, &m.mYL, &m.mYH})
            bindThreshold(run, *level, names);
        std::string message;
        // The outcome is ignored on purpose: an option that refers to a result not yet computed
        // fails here and gets its chance in resolveLevels, which also reports the ones that can
        // never be evaluated.
        evaluateOptions(m, false, true, run, &names, message);
        bool done = true;
        // After the first wave fails the second is not tried, so a measurement gives one error
        // line at most from here.
        for (T_MeasureWave *wave : {m.mWave, m.mWave2})
            if (done && wave != nullptr)
                done = bindWave(run, wave, names, message);
        if (!done)
            writeError(run, m.mName, message);
    }
    return 1;
}

int16_t measureOnPoint(int32_t inCount, int32_t, double inX, const double *inValues,
                       const double *inImaginary, void *ioUser, char *, int32_t) {
    auto &run = *static_cast<T_MeasureRun *>(ioUser);
    run.mPoint++;
    size_t bytes = static_cast<size_t>(inCount) * sizeof(double);
    if (run.mMode == 0) {
        // A direction needs two points, so the second one sets it.
        if (run.mPoint == 2)
            run.mXIncreasing = inX > run.mPreviousX ? 1 : 0;
        // A file that holds several runs: the last one starts where x turns back.
        if (run.mRunIndex == 0 && run.mPoint > 2 &&
            (inX > run.mPreviousX) != (run.mXIncreasing != 0) && inX != run.mPreviousX) {
            // The stream already stands behind the row just read, so its length leads back to its
            // first byte. It is 8 bytes for x and 8 for each value, doubled for imaginary parts:
            // three signals take 8 * 3 + 8 = 32 bytes, or 56 with imaginary parts.
            long row = 8L * inCount + 8L + (run.mDataType == 1 ? 8L * inCount : 0L);
            run.mDataStart = ftell(run.mWaves->mStream) - row;
            run.mXIncreasing = inX > run.mPreviousX ? 1 : 0;
        }
    } else {
        // At the first point of a pass the arrays still hold values of an earlier pass, or zeros.
        // Taking the new values as the previous ones too keeps them out of the first interval.
        bool first = run.mPoint == 1;
        // The order counts: the current values must move to the previous ones before they are
        // overwritten. The arrays were sized from mSignalCount in openWaves, so inCount must not
        // exceed that.
        memcpy(run.mPrevious, first ? inValues : run.mCurrent, bytes);
        memcpy(run.mCurrent, inValues, bytes);
        // The imaginary arrays are allocated only for data type 1, and stay null for other files.
        if (inImaginary != nullptr) {
            memcpy(run.mPreviousImag, first ? inImaginary : run.mCurrentImag, bytes);
            memcpy(run.mCurrentImag, inImaginary, bytes);
        }
        // This call must come before the shift of the x values below. With x = 0, 1, 2 the call
        // for 2 finds mPreviousX = 1 and mXBefore = 0, which matches the values in mPrevious.
        measure_OnPoint(run, inX);
    }
    run.mXBefore = run.mPreviousX;
    run.mPreviousX = inX;
    return 1;
}

int16_t measureOnEnd(int32_t, int32_t, void *ioUser, char *, int32_t) {
    auto &run = *static_cast<T_MeasureRun *>(ioUser);
    // The end of the scan is stored as the place where the next run's data will start; at the end
    // of a measuring pass the measurements are told that no more points come.
    if (run.mMode == 0)
        run.mDataEnd = ftell(run.mWaves->mStream);
    else
        measure_OnEnd(run);
    return 1;
}

bool stream(T_MeasureRun &ioRun) {
    char error[WAVES_ERROR_SIZE] = "";
    // The header is read anew on each pass, so the stream has to go back to the beginning.
    // measureOnHeader then moves it on to the data.
    rewind(ioRun.mWaves->mStream);
    // A reading counts as good only when the call returns nonzero and has left the error text
    // empty as well.
    if (WAVES_ReadStream(ioRun.mWaves, measureOnHeader, measureOnPoint, measureOnEnd, &ioRun, error,
                         sizeof error) &&
        error[0] == '\0')
        return true;
    writeLine(ioRun, std::string("Error: in reading the output wave file (") + error + ")\n");
    return false;
}

// ---- Operating point ----

// A node of a voltage name; -1 when there is none of that name.
int32_t nodeOf(const std::string &inName) {
    // Ground has index 0 and is recognized by its name alone, without a lookup.
    if (inName == "0")
        return 0;
    return nametable_GetIndex(&gCircuit.mAnalogNodes, "%s", inName.c_str());
}

// Handles three forms of name: IN(...) for an internal variable, V(a) or V(a,b) for voltages, and
// a bare node name. mValid was cleared by executeLevel and is set only on success, so returning
// after an error is enough to leave the measurement without a result.
void operatingPointValue(T_MeasureRun &ioRun, T_Measure &ioMeasure) {
    T_Measure &m = ioMeasure;
    m.mValue = 0.0;
    std::string name = m.mWave != nullptr && m.mWave->mName != nullptr ? m.mWave->mName : "";
    if (strncasecmp(name.c_str(), "IN(", 3) == 0) {
        T_OutputItem *item =
            output_ResolveName(&gResultLists, kAnalysisOperatingPoint, nullptr, name.c_str(), 0);
        // An item that resolves to another kind is refused, but it was still handed out by
        // output_ResolveName and has to be given back, as on the path of success.
        if (item == nullptr || item->mKind != OUTPUT_INTERNAL) {
            if (item != nullptr)
                output_ReleaseItem(&gResultLists, item);
            writeError(ioRun, m.mName,
                       "unable to evaluate internal variable '" + name.substr(3) + "'");
            return;
        }
        m.mValue = output_GetRealValue(item, 0.0);
        m.mValid = 1;
        output_ReleaseItem(&gResultLists, item);
        return;
    }
    std::string first = name;
    std::string second;
    // back() is read only after the "V(" test has passed, so it is not called on an empty name.
    bool voltage = strncasecmp(name.c_str(), "V(", 2) == 0 && name.back() == ')';
    if (voltage) {
        // Cuts off "V(" and the closing parenthesis: V(A,B) has 6 characters, and the 3 from
        // position 2 on are "A,B". Without a comma the whole inside is the first node and the
        // second stays empty.
        std::string inside = name.substr(2, name.size() - 3);
        size_t comma = inside.find(',');
        first = inside.substr(0, comma);
        second = comma != std::string::npos ? inside.substr(comma + 1) : "";
    } else if (nodeOf(name) < 0) {
        writeError(ioRun, m.mName, "unable to evaluate measure expression '" + name + "'");
        return;
    }
    // Without a converged operating point the solution holds no voltages worth reporting, so the
    // names are not even looked up.
    if (gRunState.mSolution == nullptr || !gCircuit.mOperatingPoint.mConverged) {
        writeError(ioRun, m.mName, "unable to evaluate any .OP voltage");
        return;
    }
    int32_t a = nodeOf(first);
    // A missing second node means ground, so V(OUT) is the voltage of OUT minus that of node 0.
    int32_t b = second.empty() ? 0 : nodeOf(second);
    // Besides unknown names, an index above mNodeCount is refused before it is used to read the
    // solution.
    if (a < 0 || b < 0 || a > gCircuit.mNodeCount || b > gCircuit.mNodeCount) {
        writeError(ioRun, m.mName, "unable to evaluate voltage expression '" + name + "'");
        return;
    }
    m.mValue =
        runstate_ReadUnknown(gRunState.mSolution, a) - runstate_ReadUnknown(gRunState.mSolution, b);
    m.mValid = 1;
}

// The measurement's .PARAM: set to the value, created when missing.
void setParameter(const char *inName, double inValue, const char *inText) {
    int32_t index = param_GetIndex(&gCircuit.mParams, nullptr, inName, 0);
    if (index >= 0) {
        const T_Param *param = param_GetEntry(&gCircuit.mParams, index);
        // A null text leaves the parameter's own text in place and changes the value alone.
        param_SetValue(&gCircuit.mParams, index, inValue,
                       inText != nullptr ? inText : param->mText);
    } else {
        param_Create(&gCircuit.mParams, nullptr, inName, inValue,
                     inText != nullptr ? inText : "0.0", 1);
    }
}

// Works in three steps: the options of the level's measurements are evaluated, the wave file is
// streamed for all of them together, and the results are written and published as parameters.
// Publishing comes last, and the next level depends on it, because its options read these
// parameters.
void executeLevel(T_MeasureRun &ioRun) {
    int32_t passes = 0;
    for (int32_t i = 0; i < ioRun.mCount; i++) {
        T_Measure &m = ioRun.mTable[i];
        if (!ofRun(ioRun, m) || m.mLevel != ioRun.mLevel)
            continue;
        // A value of an earlier run must not be printed for this one.
        m.mValid = 0;
        std::string message;
        // Forces a new evaluation, since the numbers found in resolveLevels may rest on
        // placeholders. By now the lower levels have stored their real results in those
        // parameters.
        if (!evaluateOptions(m, true, false, ioRun, nullptr, message)) {
            writeError(ioRun, m.mName, message);
            continue;
        }
        if (m.mPasses > 0) {
            // The measurements of a level share the passes, so the most demanding one decides:
            // with one measurement of 1 pass and one of 2, the file is streamed twice.
            passes = std::max(passes, m.mPasses);
        } else if (m.mVALUE.mMode != MEASURE_NOT_GIVEN) {
            m.mValue = m.mVALUE.mNumber;
            m.mValid = 1;
        } else if (m.mAnalysis == kAnalysisOperatingPoint) {
            operatingPointValue(ioRun, m);
        }
    }
    // The wave file is open only for the analyses from DC to noise. At an operating point mWaves
    // is null and the values were found above.
    if (ioRun.mWaves != nullptr) {
        for (ioRun.mPass = 1; ioRun.mPass <= passes; ioRun.mPass++) {
            if (ioRun.mAnalysis < kAnalysisDc || ioRun.mAnalysis > kAnalysisNoise) {
                writeLine(ioRun, "Error: this analysis is not supported by measurement function\n");
                break;
            }
            if (!stream(ioRun))
                break;
        }
    }
    for (int32_t i = 0; i < ioRun.mCount; i++) {
        T_Measure &m = ioRun.mTable[i];
        if (!ofRun(ioRun, m) || m.mLevel != ioRun.mLevel)
            continue;
        if (m.mPrint) {
            // This text stands unless there is a valid value, so a failed measurement still has
            // its line in the file.
            char text[64] = "NaN";
            if (m.mValid)
                KORVA_ConvertE3toK(m.mValue, text, -1);
            // In a series the run number joins the name: GAIN in run 2 starts its line with
            // "GAIN[2] = ", while run 0 and plain runs write "GAIN = ".
            writeLine(ioRun, ioRun.mRunIndex > 0
                                 ? std::string(m.mName) + "[" + std::to_string(ioRun.mRunIndex) +
                                       "] = " + text + "\n"
                                 : std::string(m.mName) + " = " + text + "\n");
        }
        if (m.mValid) {
            setParameter(m.mName, m.mValue, nullptr);
        } else {
            // The parameter may still hold the placeholder from resolveLevels. Deleting it makes
            // dependent measurements fail to evaluate instead of using that number, and level -1
            // sends this one through resolveLevels again in the next run.
            param_Delete(&gCircuit.mParams, nullptr, m.mName);
            m.mLevel = -1;
        }
    }
}

// Orders the unresolved measurements by levels; the highest level.
int32_t resolveLevels(T_MeasureRun &ioRun) {
    // Each step tries the measurements that have no level yet, and those that evaluate get the
    // step's number. If B uses A, step 0 resolves A, step 1 resolves B through A's parameter, and
    // step 2 finds nothing and ends the loop. Options evaluated in an earlier step are not
    // evaluated again.
    for (int32_t step = 0; step <= kMaxResolutionSteps; step++) {
        std::vector<int32_t> resolved;
        for (int32_t i = 0; i < ioRun.mCount; i++) {
            T_Measure &m = ioRun.mTable[i];
            std::string message;
            if (ofRun(ioRun, m) && m.mLevel == -1 &&
                evaluateOptions(m, false, false, ioRun, nullptr, message)) {
                m.mLevel = step;
                resolved.push_back(i);
            }
        }
        // The parameters are created after the scan and not during it. Otherwise a measurement
        // later in the table could evaluate through one of the same step and share its level,
        // although it needs that one's result first.
        for (int32_t index : resolved) {
            const char *name = ioRun.mTable[index].mName;
            // Either way the parameter exists afterwards, which is what lets dependent
            // measurements evaluate. executeLevel puts the result in its place, or deletes it,
            // before the next level starts.
            if (param_GetIndex(&gCircuit.mParams, nullptr, name, 0) >= 0)
                setParameter(name, 0.0, nullptr);
            else
                setParameter(name, placeholder(), "0.0");
        }
        // Nothing new evaluated, so further steps would not help: what is left depends on itself,
        // on another of these, or on something unknown. Evaluating once more recovers the message.
        // Their level stays -1, so executeLevel passes over them and writes no result line.
        if (resolved.empty()) {
            for (int32_t i = 0; i < ioRun.mCount; i++) {
                T_Measure &m = ioRun.mTable[i];
                std::string message;
                if (ofRun(ioRun, m) && m.mLevel == -1 &&
                    !evaluateOptions(m, false, false, ioRun, nullptr, message))
                    writeError(ioRun, m.mName, message);
            }
            break;
        }
    }
    // Stays -1 when no measurement has a level, which makes the caller's loop over the levels end
    // at once.
    int32_t highest = -1;
    for (int32_t i = 0; i < ioRun.mCount; i++)
        if (ofRun(ioRun, ioRun.mTable[i]))
            highest = std::max(highest, ioRun.mTable[i].mLevel);
    return highest;
}

void freeArrays(T_MeasureRun &ioRun) {
    // The pointers are cleared after the release because the run state outlives the call, and a
    // later run may end without allocating.
    for (double **values :
         {&ioRun.mCurrent, &ioRun.mPrevious, &ioRun.mCurrentImag, &ioRun.mPreviousImag}) {
        free(*values);
        *values = nullptr;
    }
}

bool allocateArrays(T_MeasureRun &ioRun) {
    // A count of zero could make calloc return null, which the check below would take for a lack
    // of memory.
    size_t count = static_cast<size_t>(std::max(ioRun.mSignalCount, 1));
    ioRun.mCurrent = static_cast<double *>(calloc(count, sizeof(double)));
    ioRun.mPrevious = static_cast<double *>(calloc(count, sizeof(double)));
    if (ioRun.mDataType == 1) {
        ioRun.mCurrentImag = static_cast<double *>(calloc(count, sizeof(double)));
        ioRun.mPreviousImag = static_cast<double *>(calloc(count, sizeof(double)));
    }
    // What was allocated before a failure stays in place; measure_RunOnResultFile frees it.
    return ioRun.mCurrent != nullptr && ioRun.mPrevious != nullptr &&
           (ioRun.mDataType != 1 ||
            (ioRun.mCurrentImag != nullptr && ioRun.mPreviousImag != nullptr));
}

// Opens the analysis's master file and finds the current run's data; false after writing why.
bool openWaves(T_MeasureRun &ioRun) {
    // Starts out empty so that the error message is well defined when there is no extension and no
    // path gets built.
    char path[KORVA_PATH_SIZE] = "";
    const char *extension = master_GetExtension(ioRun.mAnalysis);
    char error[WAVES_ERROR_SIZE] = "";
    if (extension == nullptr || file_BuildCircuitFileName(path, extension) != 0 ||
        (ioRun.mWaves = WAVES_OpenFile(path, error, sizeof error)) == nullptr) {
        writeLine(ioRun, std::string("Error: could not open the output wave file ") + path +
                             ", and execute the associated measure(s) (" + error + ")\n");
        return false;
    }
    ioRun.mWavesPath = path;
    ioRun.mPointCount = WAVES_GetNbOfPointsFromBinary(ioRun.mWaves, error, sizeof error);
    // The signal count and data type must be known before allocateArrays, which sizes the arrays
    // by one and decides on the imaginary ones by the other.
    ioRun.mSignalCount = ioRun.mWaves->mSignalCount;
    ioRun.mDataType = ioRun.mWaves->mDataType;
    if (ioRun.mPointCount < 0 || error[0] != '\0') {
        writeLine(ioRun, std::string("Error: in reading the output wave file (") + error + ")\n");
        return false;
    }
    if (!allocateArrays(ioRun)) {
        writeLine(ioRun, "Error: in reading the output wave file (not enough memory)\n");
        return false;
    }
    // The caller has set mMode to 0, so this reading is the scan that finds the data of the run
    // and binds the waves.
    return stream(ioRun);
}

} // namespace

// Returns 1 when the result file was written, 0 when no path could be built, and -1 when the file
// could not be opened or closed. With nothing to measure, the answer tells whether a measurement
// table exists.
int16_t measure_RunOnResultFile(int32_t inAnalysis) {
    T_MeasureRun &run = gMeasureRun;
    run.mAnalysis = inAnalysis;
    run.mLevel = -1;
    run.mMode = 0;
    // Outside a series the index is 0, so the result file is started afresh and names carry no run
    // number.
    run.mRunIndex = gRunMode != RUNMODE_PLAIN ? gRunState.mRunIndex : 0;
    run.mPoint = 0;
    run.mPass = 0;
    std::string path;
    bool named = measure_BuildResultPath(path, inAnalysis) != 0;
    if (KORVA_MeasureGetCount(static_cast<int16_t>(inAnalysis)) == 0) {
        // Nothing measured: the file of an earlier run must not pass for this one's.
        if (named && run.mRunIndex == 0)
            remove(path.c_str());
        return run.mTable != nullptr ? 1 : 0;
    }
    if (!named)
        return 0;
    // A first run writes a fresh file, a further run of a series adds to it.
    if (result_OpenFile(run.mResult, path.c_str(), run.mRunIndex != 0) == nullptr)
        return -1;
    // Analyses outside the range from DC to noise, such as the operating point, need no wave file
    // and count as opened. If opening fails, the error line is already written, and the cleanup
    // below still runs.
    bool opened = inAnalysis < kAnalysisDc || inAnalysis > kAnalysisNoise || openWaves(run);
    if (opened) {
        // Must follow openWaves: its scan has turned thresholds that name signals into waves,
        // while as plain text they would fail to evaluate here.
        int32_t highest = resolveLevels(run);
        run.mMode = 1;
        for (run.mLevel = 0; run.mLevel <= highest; run.mLevel++)
            executeLevel(run);
    }
    freeArrays(run);
    WAVES_CloseFile(run.mWaves);
    run.mWaves = nullptr;
    return result_CloseFile(run.mResult) ? 1 : -1;
}

int16_t measure_ComputeValue(int32_t inIndex, double *outValue) {
    *outValue = 0.0;
    if (inIndex < 0 || inIndex >= gMeasureRun.mCount)
        return 0;
    // A missing value is computed on demand, by running the measurements of the last analysis as a
    // whole. One that belongs to another analysis stays invalid, and the caller gets 0 with the
    // value 0.0.
    if (!gMeasureRun.mTable[inIndex].mValid)
        measure_RunOnResultFile(gRunState.mLastAnalysisKind);
    const T_Measure &m = gMeasureRun.mTable[inIndex];
    if (!m.mValid)
        return 0;
    *outValue = m.mValue;
    return 1;
}

// Splits a wave name into what bindWave searches for and the part to take from the column. The
// defaults set first, a real part and the whole name only, hold for any prefix that no case below
// recognizes. False means that there is no name at all.
bool measure_DecodeWaveName(const char *inName, bool inAc, T_DecodedWave &outDecoded) {
    outDecoded = T_DecodedWave{};
    outDecoded.mPart = PART_REAL;
    outDecoded.mWholeOnly = true;
    if (inName == nullptr || inName[0] == '\0')
        return false;
    std::string name = inName;
    size_t open = name.find('(');
    std::string prefix;
    std::string argument = name;
    // VDB(A,B) gives the prefix "VDB" and the argument "A,B". Without a closing parenthesis at the
    // end the prefix stays empty.
    if (open != std::string::npos && name.back() == ')') {
        prefix = name.substr(0, open);
        argument = name.substr(open + 1, name.size() - open - 2);
    }
    // Only the prefix is raised to upper case, for the comparisons below. The argument keeps its
    // spelling, which does no harm because findSignal ignores case.
    for (char &c : prefix)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    T_DecodedWave &d = outDecoded;
    auto rebuild = [&](const std::string &inFunction) {
        d.mWholeOnly = false;
        d.mRebuilt = inFunction + "(" + argument + ")";
    };
    // The argument names a wave itself (P(V(OUT)) is the phase of V(OUT)).
    auto inner = [&] {
        d.mWholeOnly = false;
        d.mRebuilt = argument;
    };
    auto isTerminal = [](char inLetter) { return strchr("BCDEGNS", inLetter) != nullptr; };
    auto partOf = [](char inLetter) -> int32_t {
        switch (inLetter) {
        case 'I':
            return PART_IMAGINARY;
        case 'M':
            return PART_MAGNITUDE;
        case 'P':
            return PART_PHASE;
        case 'Y':
            return PART_GROUP_DELAY;
        case 'R':
            return PART_REAL;
        default:
            return -1;
        }
    };
    size_t length = prefix.size();
    // Real data has no phase or imaginary part, so only dB forms and plain voltages and currents
    // are decoded here.
    if (!inAc) {
        if (length == 0 || prefix == "V") {
            if (prefix == "V")
                rebuild("V");
        } else if (prefix == "I") {
            rebuild("I");
        } else if (prefix == "IDB") {
            rebuild("I");
            d.mPart = PART_DB;
        } else if (prefix == "VDB") {
            rebuild("V");
            d.mPart = PART_DB;
        } else if (prefix == "DB") {
            inner();
            d.mPart = PART_DB;
        } else if (length == 4 && prefix[0] == 'I' && isTerminal(prefix[1]) &&
                   prefix.compare(2, 2, "DB") == 0) {
            // A terminal current in dB: ICDB(Q1) is looked up as IC(Q1) and converted.
            rebuild(prefix.substr(0, 2));
            d.mPart = PART_DB;
        } else if (length == 2 && prefix[0] == 'I') {
            // A terminal letter belongs to the signal, so IC(Q1) keeps its prefix, while another
            // second character, as in I1(R1), is dropped to give I(R1).
            rebuild(isTerminal(prefix[1]) ? prefix : "I");
        }
    } else if (length == 1 && partOf(prefix[0]) >= 0) {
        inner();
        d.mPart = partOf(prefix[0]);
    } else if (prefix == "IN") {
        d.mWholeOnly = true;
    } else if (prefix == "DB") {
        inner();
        d.mPart = PART_DB;
    } else if (length == 2 && (prefix[0] == 'V' || prefix[0] == 'I') && partOf(prefix[1]) >= 0) {
        // The second letter is the part: VP(OUT) is the phase of V(OUT), IM(R1) the magnitude of
        // I(R1).
        rebuild(prefix.substr(0, 1));
        d.mPart = partOf(prefix[1]);
    } else if (prefix == "VDB" || prefix == "IDB") {
        rebuild(prefix.substr(0, 1));
        d.mPart = PART_DB;
    } else if (length == 3 && prefix[0] == 'I' && isTerminal(prefix[1]) && partOf(prefix[2]) >= 0) {
        // With three letters the terminal comes before the part: ICM(Q1) is the magnitude of
        // IC(Q1).
        rebuild(prefix.substr(0, 2));
        d.mPart = partOf(prefix[2]);
    } else if (length == 4 && prefix[0] == 'I' && isTerminal(prefix[1]) &&
               prefix.compare(2, 2, "DB") == 0) {
        rebuild(prefix.substr(0, 2));
        d.mPart = PART_DB;
    }
    // Voltages: the first and second node voltages of V(a,b).
    const std::string &voltage = d.mRebuilt;
    // More than three characters means that something stands between the parentheses; "V()" goes
    // to the other branch.
    if (voltage.size() > 3 && strncasecmp(voltage.c_str(), "V(", 2) == 0) {
        std::string nodes = voltage.substr(2, voltage.size() - 3);
        size_t comma = nodes.find(',');
        d.mFirstNode = "V(" + nodes.substr(0, comma) + ")";
        if (comma != std::string::npos)
            d.mSecondNode = "V(" + nodes.substr(comma + 1) + ")";
    } else {
        // There are no nodes to split, so the first name just repeats the rebuilt one, or is empty
        // when only the whole name counts.
        d.mFirstNode = d.mRebuilt;
    }
    return true;
}
