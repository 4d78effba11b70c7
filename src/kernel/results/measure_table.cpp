// The measurement table: records, the management exports, the descriptor line that prints a
// definition back, and the check that every measured wave is saved.
#include <strings.h>

#include <cfloat>
#include <cstdlib>
#include <cstring>

#include "kernel/core/circuit.h"
#include "kernel/core/formula.h"
#include "kernel/core/report.h"
#include "kernel/core/runstate.h"
#include "kernel/netlist/parse.h"
#include "kernel/results/loadchecks.h"
#include "kernel/results/measure.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "korva/measures.h"
#include "korva/messages.h"
#include "korva/numbers.h"
#include "korva/shell.h"

// The initialiser value-initialises the whole record, then sets the one flag that has to start at
// 1. KORVA_MeasureDeleteAll puts that flag back to the same value.
T_MeasureRun gMeasureRun = [] {
    T_MeasureRun run{};
    run.mUsageNotPrinted = 1;
    return run;
}();

namespace {

// Number of records by which measure_GrowTable extends the capacity each time.
constexpr int32_t kTableStep = 10;

// Clearing the pointer after the free makes a second call on the same option harmless. The mode
// and number keep their values, so a caller that reuses the record must reset them.
void freeOption(T_MeasureOption &ioOption) {
    free(ioOption.mText);
    ioOption.mText = nullptr;
}

// The result becomes a std::string before the local buffer goes out of scope.
std::string numberText(double inValue) {
    char text[64];
    return KORVA_ConvertE3toK(inValue, text, -1);
}

// An option as the descriptor prints it: a number with its scale, a count as its number,
// otherwise the text.
std::string optionText(const T_MeasureOption &inOption) {
    if (inOption.mMode == MEASURE_NUMBER)
        return numberText(inOption.mNumber);
    // The cast drops any fraction, so a stored 3.0 prints as "3" without a scale letter.
    if (inOption.mMode == MEASURE_COUNT)
        return std::to_string(static_cast<long>(inOption.mNumber));
    // A missing text gives an empty string, because building a std::string from a null pointer is
    // undefined.
    return inOption.mText != nullptr ? inOption.mText : "";
}

// A mode that needs a text has one.
bool hasNeededText(const T_MeasureOption &inOption) {
    bool needsText = inOption.mMode == MEASURE_TEXT || inOption.mMode == MEASURE_EVALUATED ||
                     inOption.mMode == MEASURE_WAVE;
    return !needsText || inOption.mText != nullptr;
}

// An option that was not given leaves no trace in the line. The leading space lets calls follow
// one another without a separator.
void appendOption(std::string &ioLine, const char *inKey, const T_MeasureOption &inOption) {
    if (inOption.mMode != MEASURE_NOT_GIVEN)
        ioLine += std::string(" ") + inKey + "=" + optionText(inOption);
}

// Both slope kinds share one word; the printed line tells them apart by WHENWAVE or CROSS. A null
// result makes the caller leave out EXTRACT altogether.
const char *extractWord(int32_t inKind) {
    switch (inKind) {
    case MEASURE_AVERAGE:
        return "AVERAGE";
    case MEASURE_MIN:
        return "MIN";
    case MEASURE_MAX:
        return "MAX";
    case MEASURE_PEAKTOPEAK:
        return "PEAKTOPEAK";
    case MEASURE_ATMIN:
        return "ATMIN";
    case MEASURE_ATMAX:
        return "ATMAX";
    case MEASURE_RMS:
        return "RMS";
    case MEASURE_AREA:
        return "AREA";
    case MEASURE_X:
        return "X";
    case MEASURE_SLOPE:
    case MEASURE_SLOPE_AT_CROSSING:
        return "SLOPE";
    case MEASURE_Y:
        return "Y";
    case MEASURE_SETTLING:
        return "SETTLING";
    case MEASURE_STDEV:
        return "STDEV";
    case MEASURE_CRESTF:
        return "CRESTF";
    case MEASURE_DX:
        return "DX";
    default:
        return nullptr;
    }
}

// Null for a number without a word, such as 2, and measure_Descriptor then refuses the whole
// measurement.
const char *analysisWord(int32_t inAnalysis) {
    switch (inAnalysis) {
    case 1:
        return "OP";
    case 3:
        return "DC";
    case 4:
        return "AC";
    case 5:
        return "TRAN";
    case 6:
        return "NOISE";
    default:
        return nullptr;
    }
}

// Any value other than up or down adds nothing to the line.
void appendCross(std::string &ioLine, const char *inKey, int32_t inCross) {
    if (inCross == CROSS_UP)
        ioLine += std::string(" ") + inKey + "=UP";
    else if (inCross == CROSS_DOWN)
        ioLine += std::string(" ") + inKey + "=DOWN";
}

// The analysis indexes the list heads without a range check here, so callers must pass a valid
// one; measure_CheckTraces filters the values beforehand. Names compare without regard to case.
bool isTraceOf(int32_t inAnalysis, const std::string &inName) {
    for (const ViewerTrace *trace = gResultLists.mTraces[inAnalysis]; trace != nullptr;
         trace = trace->mNext)
        if (trace->mName != nullptr && strcasecmp(trace->mName, inName.c_str()) == 0)
            return true;
    return false;
}

// A column of the analysis's master file: a trace's item, a saved output, or under print-all
// a node voltage or a device current.
bool isSaved(int32_t inAnalysis, const std::string &inName) {
    // Decoded wave names can have empty parts, and an empty part must not count as saved.
    if (inName.empty())
        return false;
    if (isTraceOf(inAnalysis, inName))
        return true;
    for (const T_OutputItem *item = gResultLists.mItems[inAnalysis]; item != nullptr;
         item = item->mNext)
        if (item->mText != nullptr && strcasecmp(item->mText, inName.c_str()) == 0)
            return true;
    // Noise analysis has a fixed set of output names of its own, which need no entry in the lists.
    if (inAnalysis == kAnalysisNoise)
        for (int32_t i = 0; i < kOutputNoiseNames; i++)
            if (strcasecmp(output_GetNoiseName(i), inName.c_str()) == 0)
                return true;
    // Without print-all only the explicit lists and noise names count, so the name need not be
    // resolved.
    if (!output_GetPrintAll(&gResultLists))
        return false;
    T_OutputItem *item = output_ResolveName(&gResultLists, inAnalysis, nullptr, inName.c_str(), 0);
    if (item == nullptr)
        return false;
    // The answer is taken before the item is released, since the item may not be read afterwards.
    bool covered = output_CoveredByPrintAll(item) != 0;
    output_ReleaseItem(&gResultLists, item);
    return covered;
}

// Looks for the wave under its literal name first and decodes it only when that fails, so a saved
// wave costs no decoding. A null wave is normal, as many measurements have no second one.
void checkWave(const T_Measure &inMeasure, const T_MeasureWave *inWave) {
    if (inWave == nullptr || inWave->mName == nullptr)
        return;
    int32_t analysis = inMeasure.mAnalysis;
    if (isSaved(analysis, inWave->mName))
        return;
    T_DecodedWave decoded;
    if (!measure_DecodeWaveName(inWave->mName, analysis == kAnalysisAc, decoded)) {
        KORVA_TypedWarning(WARNING_MISC, "no waveform name found for the measure %s\n",
                           inMeasure.mName);
        return;
    }
    // Either the rebuilt name is saved, or the nodes it is made from are. With nodes a and b both
    // must be saved; with an empty second node, a alone is enough.
    if (isSaved(analysis, decoded.mRebuilt) ||
        (isSaved(analysis, decoded.mFirstNode) &&
         (decoded.mSecondNode.empty() || isSaved(analysis, decoded.mSecondNode))))
        return;
    KORVA_TypedWarning(WARNING_MISC,
                       "no .TRACE directive found for waveform named '%s' used in .MEASURE %s\n",
                       inWave->mName, inMeasure.mName);
}

} // namespace

// Overwrites the record without freeing anything, so it suits raw memory or a record whose
// pointers were already released. The ranges start fully open at plus and minus DBL_MAX, and the
// occurrence counts start at 1.
void measure_Init(T_Measure *outMeasure) {
    *outMeasure = {};
    T_Measure &m = *outMeasure;
    m.mLevel = -1;
    m.mPrint = 1;
    m.mXMIN.mNumber = -DBL_MAX;
    m.mXMAX.mNumber = DBL_MAX;
    m.mYL.mOption.mNumber = -DBL_MAX;
    m.mYH.mOption.mNumber = DBL_MAX;
    m.mTD2.mNumber = -DBL_MAX;
    m.mFirstCrossingX = -DBL_MAX;
    m.mOCCUR.mCount = 1;
    m.mOCCUR2.mCount = 1;
    // The extremes start reversed, so that any ordinary value lies below mMin and above mMax.
    m.mMin = DBL_MAX;
    m.mMax = -DBL_MAX;
}

// Releases all the texts and waves the record owns, then resets it to its starting state. No stale
// pointer is left, so freeing the record again does no harm. The record's own memory belongs to
// the table and stays.
void measure_Free(T_Measure *ioMeasure) {
    T_Measure &m = *ioMeasure;
    free(m.mName);
    for (T_MeasureOption *option :
         {&m.mVALUE, &m.mXMIN, &m.mXMAX, &m.mATX, &m.mATY.mOption, &m.mATYATX, &m.mYL.mOption,
          &m.mYH.mOption, &m.mATY2.mOption, &m.mATY2ATX, &m.mOCCUR2.mOption, &m.mTD2,
          &m.mOCCUR.mOption, &m.mDY})
        freeOption(*option);
    for (T_MeasureWave *wave :
         {m.mWave, m.mWave2, m.mATY.mWave, m.mYL.mWave, m.mYH.mWave, m.mATY2.mWave})
        measure_FreeWave(wave);
    measure_Init(ioMeasure);
}

// The search runs from the end, so among equal names the latest wins: with a, b, a the answer for
// a is 2. Unlike the trace lookup, the comparison is case-sensitive. Not found, or a null name,
// gives -1.
int32_t measure_Find(const char *inName) {
    if (inName == nullptr)
        return -1;
    for (int32_t i = gMeasureRun.mCount - 1; i >= 0; i--)
        if (gMeasureRun.mTable[i].mName != nullptr &&
            strcmp(gMeasureRun.mTable[i].mName, inName) == 0)
            return i;
    return -1;
}

// Extends the capacity only: from an empty table to 10, then 20, and so on. The added records are
// raw memory and need measure_Init before use, and mCount is unchanged. The table may move, so
// pointers and references into it do not survive the call.
int16_t measure_GrowTable() {
    T_MeasureRun &run = gMeasureRun;
    int32_t capacity = run.mCapacity + kTableStep;
    auto *table = static_cast<T_Measure *>(
        realloc(run.mTable, static_cast<size_t>(capacity) * sizeof(T_Measure)));
    // When realloc fails the old block is still valid, so the table pointer and capacity are left
    // as they were.
    if (table == nullptr) {
        viewer_ErrorDialog(nullptr, VIEWER_TEXT_OUT_OF_MEMORY);
        return 0;
    }
    run.mTable = table;
    run.mCapacity = capacity;
    return 1;
}

// Returns 1 on success and 0 when memory runs out, in which case the old text is kept. The new
// text must not be null or lie inside the old buffer, which may be moved or overwritten.
int16_t measure_SetText(char **ioText, const char *inText) {
    size_t length = strlen(inText);
    // The length of the present text is a lower bound for its buffer. After "abcd", setting "ab"
    // reuses the buffer; setting "abc" next reallocates, since 2 is less than 3.
    if (*ioText == nullptr || strlen(*ioText) < length) {
        auto *text = static_cast<char *>(realloc(*ioText, length + 1));
        if (text == nullptr)
            return 0;
        *ioText = text;
    }
    memcpy(*ioText, inText, length + 1);
    return 1;
}

// The caller owns the wave and releases it with measure_FreeWave. Null means out of memory; a null
// name is allowed and leaves mName null.
T_MeasureWave *measure_NewWave(const char *inName) {
    auto *wave = static_cast<T_MeasureWave *>(calloc(1, sizeof(T_MeasureWave)));
    if (wave == nullptr)
        return nullptr;
    // calloc's zero would be a valid index, so both start at -1.
    wave->mColumn = -1;
    wave->mReference = -1;
    wave->mPart = PART_REAL;
    if (inName != nullptr && !measure_SetText(&wave->mName, inName)) {
        free(wave);
        return nullptr;
    }
    return wave;
}

void measure_FreeWave(T_MeasureWave *ioWave) {
    if (ioWave == nullptr)
        return;
    free(ioWave->mName);
    free(ioWave);
}

int32_t measure_CountOf(double inValue) {
    const double rounded = inValue + 0.5;
    // The limits are tested before the cast because converting an out-of-range double to an
    // integer is undefined. The first test is written negated so that NaN, which fails every
    // comparison, gives INT32_MIN. Within range, 2.4 becomes 2.9 and then 2, while 2.5 becomes 3.
    return !(rounded > INT32_MIN) ? INT32_MIN
           : rounded >= INT32_MAX ? INT32_MAX
                                  : static_cast<int32_t>(rounded);
}

// Only the start of the text has to match, in capitals, so "TRANSIENT" is taken as TRAN. No prefix
// begins with another, so their order does not affect the result. Null or unknown text gives 0.
int32_t measure_AnalysisFromText(const char *inText) {
    struct T_Prefix {
        const char *mPrefix;
        int32_t mAnalysis;
    };
    constexpr T_Prefix kPrefixes[] = {{"TRAN", kAnalysisTransient},
                                      {"AC", kAnalysisAc},
                                      {"DC", kAnalysisDc},
                                      {"OP", kAnalysisOperatingPoint},
                                      {"NOISE", kAnalysisNoise}};
    for (const T_Prefix &entry : kPrefixes)
        if (inText != nullptr && strncmp(inText, entry.mPrefix, strlen(entry.mPrefix)) == 0)
            return entry.mAnalysis;
    return 0;
}

// Returns 1 when the text parses and evaluates to a number, else 0 with the reason in outMessage,
// which is left alone on success.
int16_t measure_EvaluateText(const char *inText, double *outValue, std::string &outMessage) {
    if (inText == nullptr || inText[0] == '\0') {
        outMessage = "numeric value expected in empty string ";
        return 0;
    }
    // Starting empty lets the code below see whether the formula calls left a message, and fall
    // back to a general one if not.
    char error[1024] = "";
    Formula *formula = formula_ParseText(0, nullptr, inText, nullptr, error, sizeof error);
    int16_t done =
        formula != nullptr && formula_Evaluate(formula, 0, 0.0, outValue, error, sizeof error) != 0;
    // The formula is needed for this one evaluation only and is deleted on success and failure
    // alike.
    formula_Delete(formula);
    if (done)
        return 1;
    outMessage = error[0] != '\0'
                     ? std::string(error)
                     : std::string("numeric value expected in string \"") + inText + "\"";
    return 0;
}

// Builds the line in a local string and hands it over only at the end, so outLine is unchanged
// when the result is false. For example, a transient maximum named m1 on V(out) without options
// gives ".MEASURE NAME=m1 WAVEFORM=V(out) EXTRACT=MAX ANALYSIS=TRAN PRINT=YES".
bool measure_Descriptor(const T_Measure &inMeasure, std::string &outLine) {
    const T_Measure &m = inMeasure;
    const char *analysis = analysisWord(m.mAnalysis);
    bool hasWave = m.mWave != nullptr && m.mWave->mName != nullptr;
    if (m.mName == nullptr || analysis == nullptr || (!hasWave && m.mVALUE.mMode == 0))
        return false;
    // Missing texts are refused before anything is built, as optionText would print them as a key
    // with nothing after it.
    for (const T_MeasureOption *option :
         {&m.mVALUE, &m.mXMIN, &m.mXMAX, &m.mATX, &m.mATY.mOption, &m.mOCCUR.mOption, &m.mDY,
          &m.mYL.mOption, &m.mYH.mOption, &m.mATY2.mOption, &m.mOCCUR2.mOption})
        if (!hasNeededText(*option))
            return false;
    std::string line = std::string(".MEASURE NAME=") + m.mName;
    // A measurement with VALUE is defined by that expression alone, so the wave, range and
    // crossing keys are skipped.
    if (m.mVALUE.mMode != MEASURE_NOT_GIVEN) {
        line += " VALUE=" + optionText(m.mVALUE);
    } else {
        line += std::string(" WAVEFORM=") + m.mWave->mName;
        if (const char *word = extractWord(m.mKind))
            line += std::string(" EXTRACT=") + word;
        // The second wave goes out under a key that depends on the kind: WHENWAVE for a slope or Y
        // value, WAVEFORM2 for DX.
        bool second = m.mWave2 != nullptr && m.mWave2->mName != nullptr;
        if (second && (m.mKind == MEASURE_SLOPE || m.mKind == MEASURE_Y))
            line += std::string(" WHENWAVE=") + m.mWave2->mName;
        if (second && m.mKind == MEASURE_DX)
            line += std::string(" WAVEFORM2=") + m.mWave2->mName;
        appendOption(line, "XMIN", m.mXMIN);
        appendOption(line, "XMAX", m.mXMAX);
        appendOption(line, "ATX", m.mATX);
        appendOption(line, "ATY", m.mATY.mOption);
        // With mLast set the occurrence is not a plain number, so OCCUR is left out.
        if (!m.mOCCUR.mLast)
            appendOption(line, "OCCUR", m.mOCCUR.mOption);
        appendOption(line, "DY", m.mDY);
        // DX has two forms: on a single wave it is bounded by YL and YH, while with two waves the
        // second one has its own ATY2, OCCUR2 and CROSS2 below.
        if (m.mKind == MEASURE_DX && !second) {
            appendOption(line, "YL", m.mYL.mOption);
            appendOption(line, "YH", m.mYH.mOption);
        }
        bool crossing =
            m.mKind == MEASURE_X || m.mKind == MEASURE_SLOPE_AT_CROSSING || m.mKind == MEASURE_DX;
        if (crossing)
            appendCross(line, "CROSS", m.mCROSS);
        if (m.mKind == MEASURE_DX && second) {
            appendOption(line, "ATY2", m.mATY2.mOption);
            if (!m.mOCCUR2.mLast)
                appendOption(line, "OCCUR2", m.mOCCUR2.mOption);
            appendCross(line, "CROSS2", m.mCROSS2);
        }
        bool scaled = m.mKind == MEASURE_SLOPE || m.mKind == MEASURE_SLOPE_AT_CROSSING ||
                      m.mKind == MEASURE_DX;
        if (scaled && m.mXSCALE == XSCALE_DEC)
            line += " XSCALE=DEC";
        else if (scaled && m.mXSCALE == XSCALE_OCT)
            line += " XSCALE=OCT";
    }
    line += std::string(" ANALYSIS=") + analysis + (m.mPrint ? " PRINT=YES" : " PRINT=NO");
    outLine = line;
    return true;
}

void measure_CheckTraces() {
    for (int32_t i = 0; i < gMeasureRun.mCount; i++) {
        const T_Measure &m = gMeasureRun.mTable[i];
        // Skips measurements computed from an expression, those of the operating point, and
        // analysis numbers that would fall outside the list heads indexed further down.
        if (m.mVALUE.mMode != MEASURE_NOT_GIVEN || m.mAnalysis == kAnalysisOperatingPoint ||
            m.mAnalysis <= 0 || m.mAnalysis >= kTraceResultKinds)
            continue;
        checkWave(m, m.mWave);
        checkWave(m, m.mWave2);
    }
}

// Returns 0 on success and 1 on failure, the reverse of the internal functions such as
// measure_GrowTable. The count is noted before the line is read, because for a call without a name
// its growth is the only sign that something was added.
int16_t KORVA_MeasureAdd(const char *inName, const char *inDescriptor) {
    int32_t before = gMeasureRun.mCount;
    if (KORVA_ReadDirective(inDescriptor) != 0)
        return 1;
    measure_CheckTraces();
    // A line dropped with a warning is read but adds nothing.
    bool added = inName != nullptr && inName[0] != '\0' ? measure_Find(inName) >= 0
                                                        : gMeasureRun.mCount > before;
    return added ? 0 : 1;
}

int16_t KORVA_MeasureCheck(const char *) {
    return 0;
}

// Later measurements move down by one, so indexes fetched earlier must be looked up again. Returns
// 1 when the name is unknown.
int16_t KORVA_MeasureDelete(const char *inName) {
    int32_t index = measure_Find(inName);
    if (index < 0)
        return 1;
    T_MeasureRun &run = gMeasureRun;
    // Removing the last remaining measurement also frees the table and resets the run state.
    if (run.mCount == 1)
        return KORVA_MeasureDeleteAll();
    // The record's own memory is released first, because the move overwrites its pointers. With
    // five records and index 1, records 2 to 4 move to 1 to 3. The old last slot still holds
    // copies of pointers now owned by its neighbour, so it must be initialised before reuse, never
    // freed.
    measure_Free(&run.mTable[index]);
    memmove(&run.mTable[index], &run.mTable[index + 1],
            static_cast<size_t>(run.mCount - index - 1) * sizeof(T_Measure));
    run.mCount--;
    return 0;
}

// Frees what each record owns before the array itself, then returns the counters to their starting
// values so that measure_GrowTable can begin afresh.
int16_t KORVA_MeasureDeleteAll() {
    T_MeasureRun &run = gMeasureRun;
    for (int32_t i = 0; i < run.mCount; i++)
        measure_Free(&run.mTable[i]);
    free(run.mTable);
    run.mTable = nullptr;
    run.mCount = 0;
    run.mCapacity = 0;
    run.mLevel = 0;
    run.mPass = 0;
    run.mMode = 0;
    run.mRunIndex = 0;
    run.mUsageNotPrinted = 1;
    return 0;
}

// Analysis 0 counts the whole table; another number counts only the measurements of that analysis.
int32_t KORVA_MeasureGetCount(int16_t inAnalysis) {
    int32_t count = 0;
    for (int32_t i = 0; i < gMeasureRun.mCount; i++)
        if (inAnalysis == 0 || gMeasureRun.mTable[i].mAnalysis == inAnalysis)
            count++;
    return count;
}

int32_t KORVA_MeasureGetIndex(const char *inName) {
    return measure_Find(inName);
}

// The text belongs to the table and is valid only until the measurement is changed or deleted. A
// bad index or missing name gives an empty string, never null.
const char *KORVA_MeasureGetName(int32_t inIndex) {
    if (gMeasureRun.mTable == nullptr || inIndex < 0 || inIndex >= gMeasureRun.mCount ||
        gMeasureRun.mTable[inIndex].mName == nullptr)
        return "";
    return gMeasureRun.mTable[inIndex].mName;
}

int16_t KORVA_MeasureGetDescriptor(int32_t inIndex, char *outText, int32_t inSize) {
    std::string line;
    if (inIndex < 0 || inIndex >= gMeasureRun.mCount ||
        !measure_Descriptor(gMeasureRun.mTable[inIndex], line))
        return 1;
    // A line too long for the buffer is cut off and still counts as success. With a null buffer
    // the call only tells whether a descriptor can be made.
    if (outText != nullptr && inSize > 0)
        snprintf(outText, static_cast<size_t>(inSize), "%s", line.c_str());
    return 0;
}

// A bad index leaves outResult untouched, whereas a failed computation still writes to it, so
// callers must check the return code before using the number. The message is written only on
// failure.
int16_t KORVA_MeasureCompute(int32_t inIndex, double *outResult, char *outMessage, int32_t inSize) {
    auto refuse = [&](const char *inReason) -> int16_t {
        if (outMessage != nullptr && inSize > 0)
            snprintf(outMessage, static_cast<size_t>(inSize), "%s", inReason);
        return 1;
    };
    if (gMeasureRun.mTable == nullptr || inIndex < 0 || inIndex >= gMeasureRun.mCount)
        return refuse("no measurement at this index");
    double value = 0.0;
    int16_t delivered = measure_ComputeValue(inIndex, &value);
    if (outResult != nullptr)
        *outResult = value;
    return delivered ? 0 : refuse("the measurement has no value");
}
