/*
 * Records the changes of selected logic signals in a binary ".bhf" file, reads it back, converts
 * it to a ".his" text and exports a time window of that text as a WAVEFORM block. The writing side
 * shares one selection and one open file: signals are selected first, then the file is opened,
 * changes are appended and the file is closed. The binary file has a header of indexes and names,
 * then records of a time, the changed values and an end mark. Readers check counts and lengths
 * against the file's size or fixed limits before relying on them.
 */
#include "kernel/results/history.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/runstate.h"
#include "kernel/logic/delta.h"
#include "kernel/logic/signal.h"
#include "kernel/results/masterfile.h"
#include "korva/messages.h"
#include "waves/master_format.h"

namespace {

struct T_HistoryItem {
    // Position in the circuit's signal table, also written as the index of each change.
    int32_t mSignal;
    // The value last written; a signal is written again when it differs from this or when a record
    // is forced.
    T_StrengthPair mLast;
};

// The selection lives from one load to the next.
T_HistoryItem *sItems = nullptr;
int32_t sItemCount = 0;
// A null stream means that no history is being written, and the functions that append, flush or
// close then do nothing.
T_ResultFile sFile;
// Limits the error to one message per file and makes history_CloseFile close the file as failed.
bool sWriteFailed = false;

// A name longer than any the kernel interns marks a corrupt file.
constexpr int32_t kHistoryMaxNameLength = 8096;
// Entries of a header or a record take at least this many bytes: a count beyond the file's
// size cannot be true.
constexpr int32_t kHistoryMinHeaderEntry = 9;
constexpr int32_t kHistoryEntrySize = 12;

bool historyWriteInt32(FILE *ioFile, int32_t inValue) {
    const auto bits = static_cast<uint32_t>(inValue);
    // The bytes go out lowest first whatever the machine's own order: 258 is written as 2, 1, 0,
    // 0.
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
        static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    return fwrite(bytes, 1, 4, ioFile) == 4;
}

bool historyReadInt32(FILE *ioFile, int32_t *outValue) {
    unsigned char bytes[4];
    if (fread(bytes, 1, 4, ioFile) != 4)
        return false;
    *outValue = static_cast<int32_t>(
        static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
        static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

bool historyWriteEntry(FILE *ioFile, int32_t inIndex, const T_StrengthPair &inPair) {
    return historyWriteInt32(ioFile, inIndex) && historyWriteInt32(ioFile, inPair.mMin) &&
           historyWriteInt32(ioFile, inPair.mMax);
}

bool historyWriteHeader(FILE *ioFile) {
    if (!historyWriteInt32(ioFile, sItemCount))
        return false;
    for (int32_t i = 0; i < sItemCount; i++) {
        const T_LogicSignal *signal = logic_GetSignal(sItems[i].mSignal);
        // The stored length counts the terminator, and the reader insists on finding it. The
        // smallest entry is thus 4 + 4 + 1 = 9 bytes.
        const auto length = static_cast<int32_t>(strlen(signal->mName) + 1);
        // Records carry the item's mSignal and the reader looks it up among the indexes written
        // here, so mIndex must equal the signal's position in the table.
        if (!historyWriteInt32(ioFile, signal->mIndex) || !historyWriteInt32(ioFile, length) ||
            fwrite(signal->mName, 1, static_cast<size_t>(length), ioFile) !=
                static_cast<size_t>(length))
            return false;
        // A new file knows no values yet; the reset makes the first record hold each signal that
        // has one.
        sItems[i].mLast = kHistoryNoValue;
    }
    return true;
}

int16_t historyCorrupt(T_HistoryReader &ioReader) {
    KORVA_Error("corrupt logic history file '%s'\n", ioReader.mPath.c_str());
    return -1;
}

// The record time in time units, rounded half up.
unsigned long historyTimeUnits(double inTime) {
    // At a time scale of 1e-9, 2.6e-9 s becomes 2.6 + 0.5 = 3.1 and is cut to 3. Negative results
    // become 0, as they cannot be converted to an unsigned number.
    const double units = inTime / gCircuit.mOptions.mTimeScale + 0.5;
    return units > 0.0 ? static_cast<unsigned long>(units) : 0UL;
}

} // namespace

int16_t history_SelectLogicItems() {
    free(sItems);
    sItems = nullptr;
    sItemCount = 0;
    const T_LogicSignalTable &signals = gCircuit.mLogicSignals;
    int32_t count = 0;
    // The mask asks for the history flag set and the internal flag clear. The filling loop below
    // must use the same test, since this count sizes the array.
    for (int32_t i = 0; i < signals.mCount; i++)
        if ((signals.mSignals[i]->mFlags & (kSignalInHistory | kSignalInternal)) ==
            kSignalInHistory)
            count++;
    // An empty selection is a success; history_OpenFile then creates no file.
    if (count == 0)
        return 1;
    sItems = static_cast<T_HistoryItem *>(malloc(static_cast<size_t>(count) * sizeof *sItems));
    if (sItems == nullptr) {
        KORVA_Error("unable to allocate logic items to save (out of memory)\n");
        return 0;
    }
    for (int32_t i = 0; i < signals.mCount; i++)
        if ((signals.mSignals[i]->mFlags & (kSignalInHistory | kSignalInternal)) ==
            kSignalInHistory)
            sItems[sItemCount++] = {i, kHistoryNoValue};
    return 1;
}

int32_t history_GetSelectionCount() {
    return sItemCount;
}

void history_OpenFile(int16_t inAppend) {
    result_CloseFile(sFile);
    sWriteFailed = false;
    if (gLogicCounters.mVerilogSignals == 0 || sItemCount == 0)
        return;
    char path[KORVA_PATH_SIZE];
    if (file_BuildCircuitFileName(path, ".bhf") != 0 ||
        result_OpenFile(sFile, path, inAppend != 0, true, "write the logic history") == nullptr)
        return;
    // A continued file already has its header, and the items keep their last values, so the
    // records go on with changes alone.
    if (inAppend)
        return;
    // Flushing at once brings out a full disk here rather than at the first record.
    if (!historyWriteHeader(sFile.mStream) || fflush(sFile.mStream) != 0)
        result_CloseFile(sFile, true);
}

void history_AppendLogicChanges(int16_t inForced) {
    if (sFile.mStream == nullptr)
        return;
    const double time = gLogicEngine.mLogicTime;
    // The time is written even if nothing changed, so a record may consist of a time and an end
    // mark.
    bool written = master_WriteDoubles(sFile.mStream, &time, 1);
    for (int32_t i = 0; i < sItemCount && written; i++) {
        T_StrengthPair pair = kHistoryNoValue;
        logic_ReadSignalStrengthPair(sItems[i].mSignal, &pair);
        if (!inForced && !logic_StrengthPairDiffers(pair, sItems[i].mLast))
            continue;
        written = historyWriteEntry(sFile.mStream, sItems[i].mSignal, pair);
        sItems[i].mLast = pair;
    }
    // The reader knows the end mark by its no-value pair; the index 0 beside it means nothing,
    // being a valid signal index too.
    written = written && historyWriteEntry(sFile.mStream, 0, kHistoryNoValue);
    if (!written && !sWriteFailed) {
        sWriteFailed = true;
        KORVA_Error("unable to write file '%s'\n", sFile.mPath.c_str());
    }
}

int16_t history_CloseFile(int32_t inAnalysis) {
    if (inAnalysis != kAnalysisTransient || sFile.mStream == nullptr)
        return 1;
    // The flag is copied before it is cleared, because the close still needs to know whether a
    // write failed.
    const bool failed = sWriteFailed;
    sWriteFailed = false;
    return result_CloseFile(sFile, failed);
}

int16_t history_IsOpen() {
    return sFile.mStream != nullptr ? 1 : 0;
}

std::string history_FlushOpenFile() {
    // Without the flush, a reader opening the file by name would miss the records still in the
    // buffer.
    if (sFile.mStream == nullptr || fflush(sFile.mStream) != 0)
        return "";
    return sFile.mWritten;
}

std::string history_GetReadPath() {
    std::string open = history_FlushOpenFile();
    if (!open.empty())
        return open;
    char path[KORVA_PATH_SIZE];
    return file_BuildCircuitFileName(path, ".bhf") == 0 ? path : "";
}

int16_t history_OpenReader(T_HistoryReader &outReader, const char *inPath, bool inQuiet) {
    outReader = {};
    outReader.mPath = inPath;
    outReader.mFile = fopen(inPath, "rb");
    if (outReader.mFile == nullptr) {
        if (!inQuiet)
            KORVA_Error("unable to open logic history file '%s'\n", inPath);
        return 0;
    }
    struct stat info;
    // A failed fstat counts as size 0, which turns away any header that announces signals.
    const int64_t size = fstat(fileno(outReader.mFile), &info) == 0 ? info.st_size : 0;
    int32_t count = 0;
    // This bounds the loop and the growth of the vectors by the file's real size: a count of 1000
    // needs at least 9000 bytes. The product is 64-bit so that a huge count cannot wrap.
    bool sound = historyReadInt32(outReader.mFile, &count) && count >= 0 &&
                 static_cast<int64_t>(count) * kHistoryMinHeaderEntry <= size;
    for (int32_t i = 0; i < count && sound; i++) {
        int32_t index = 0;
        int32_t length = 0;
        sound = historyReadInt32(outReader.mFile, &index) && index >= 0 &&
                historyReadInt32(outReader.mFile, &length) && length >= 1 &&
                length <= kHistoryMaxNameLength;
        // The string is sized after the length has passed its limits, so a corrupt length cannot
        // ask for a huge allocation.
        std::string name(sound ? static_cast<size_t>(length) : 0, '\0');
        // The terminator must be the last byte and the first zero: a name with a zero inside has a
        // shorter strlen and is refused.
        sound = sound && fread(name.data(), 1, name.size(), outReader.mFile) == name.size() &&
                name.back() == '\0' && strlen(name.c_str()) + 1 == name.size();
        if (sound) {
            name.pop_back();
            outReader.mPositions.emplace(index, i);
            outReader.mIndexes.push_back(index);
            outReader.mNames.push_back(name);
        }
    }
    if (sound)
        return 1;
    // Corruption is reported even to a quiet caller; inQuiet silences the failure to open.
    historyCorrupt(outReader);
    history_CloseReader(outReader);
    return 0;
}

int16_t history_ReadRecord(T_HistoryReader &ioReader, double *outTime,
                           std::vector<T_HistoryChange> &outChanges) {
    outChanges.clear();
    if (ioReader.mFile == nullptr)
        return 0;
    // A record's time, read byte by byte so that a clean end is told from a cut one.
    const int first = fgetc(ioReader.mFile);
    // outTime is untouched at a clean end, so the caller still holds the last record's time.
    // Results are 1 for a record, 0 for the end and -1 for a corrupt file.
    if (first == EOF)
        return 0;
    ungetc(first, ioReader.mFile);
    if (master_ReadDoubles(ioReader.mFile, 1, 0, outTime) != 1)
        return historyCorrupt(ioReader);
    for (;;) {
        int32_t index = 0;
        T_StrengthPair pair{};
        if (!historyReadInt32(ioReader.mFile, &index) ||
            !historyReadInt32(ioReader.mFile, &pair.mMin) ||
            !historyReadInt32(ioReader.mFile, &pair.mMax))
            return historyCorrupt(ioReader);
        if (!logic_StrengthPairDiffers(pair, kHistoryNoValue))
            return 1;
        auto found = ioReader.mPositions.find(index);
        // A record cannot hold more changes than there are signals: with three signals a fourth
        // change is refused, which also stops a damaged file without an end mark from filling
        // memory.
        if (found == ioReader.mPositions.end() || outChanges.size() >= ioReader.mIndexes.size())
            return historyCorrupt(ioReader);
        outChanges.push_back({found->second, pair});
    }
}

void history_CloseReader(T_HistoryReader &ioReader) {
    if (ioReader.mFile != nullptr)
        fclose(ioReader.mFile);
    // Cleared so that a second close does nothing and history_ReadRecord reports the end.
    ioReader.mFile = nullptr;
}

int32_t history_ValueDigit(const T_StrengthPair &inPair) {
    // The digits are those hisLetter turns into letters. (-5, -3) gives 0, (-5, 4) gives 2 (X),
    // (0, 0) gives 3 (Z), and (0, 4) and (3, 5) both give 1. The limits -1 and 1 themselves belong
    // to the middle range.
    if (inPair.mMin < -1)
        return inPair.mMax <= 1 ? 0 : 2;
    if (inPair.mMin <= 1)
        return inPair.mMax > 1 ? 1 : 3;
    return 1;
}

int16_t history_ConvertToHis() {
    T_HistoryReader reader;
    char path[KORVA_PATH_SIZE];
    if (file_BuildCircuitFileName(path, ".bhf") != 0 || !history_OpenReader(reader, path, true))
        return 0;
    T_ResultFile his;
    if (file_BuildCircuitFileName(path, ".his") != 0 ||
        result_OpenFile(his, path, false, false, "write the logic history text") == nullptr) {
        history_CloseReader(reader);
        return 0;
    }
    FILE *out = his.mStream;
    fputs("0 ", out);
    // The final time is not known yet, so its place is noted and fifteen blanks are written there,
    // followed by the signal count.
    const long timePosition = ftell(out);
    fprintf(out, "%15s%d\n", "", static_cast<int>(reader.mNames.size()));
    for (size_t i = 0; i < reader.mNames.size(); i++)
        fprintf(out, i == 0 ? "%s" : " %s", reader.mNames[i].c_str());
    fputs("\n\n\n", out);
    double time = 0.0;
    std::vector<T_HistoryChange> changes;
    int16_t read;
    while ((read = history_ReadRecord(reader, &time, changes)) == 1) {
        fprintf(out, "%lu", historyTimeUnits(time));
        for (const T_HistoryChange &change : changes)
            fprintf(out, " %ld %d", static_cast<long>(change.mPosition),
                    history_ValueDigit(change.mPair));
        fputc('\n', out);
    }
    history_CloseReader(reader);
    // A corrupt record ends the loop with -1, a clean end with 0.
    if (read != 0) {
        // The reader reported the corrupt file; no partial text stays.
        fclose(out);
        unlink(his.mWritten.c_str());
        return 0;
    }
    // The last record's time goes into the field left for it on the first line.
    char field[32];
    snprintf(field, sizeof field, "%-15lu", historyTimeUnits(time));
    // Exactly the fifteen reserved bytes are replaced, since writing more would run into the
    // signal count. The final seek returns to the end of the text.
    const bool placed = timePosition >= 0 && fseek(out, timePosition, SEEK_SET) == 0 &&
                        fwrite(field, 1, 15, out) == 15 && fseek(out, 0, SEEK_END) == 0;
    // The close comes first in the expression so that it runs even when the time could not be
    // placed.
    return result_CloseFile(his, !placed) && placed ? 1 : 0;
}

namespace {

// A ".his" file as the block export reads it: its names, then its records line by line.
struct T_HisLine {
    unsigned long mTime;
    std::vector<std::pair<int32_t, char>> mChanges; // position in the file, value digit
};

// A blank-separated word of any length; false at the end of the file.
bool hisReadWord(FILE *ioFile, std::string &outWord) {
    outWord.clear();
    int c;
    while ((c = fgetc(ioFile)) != EOF && isspace(c))
        ;
    // The blank after the word is consumed as well, so once the last name is read its newline may
    // already be gone.
    for (; c != EOF && !isspace(c); c = fgetc(ioFile))
        outWord += static_cast<char>(c);
    return !outWord.empty();
}

// One record line: false at the end of the file or for a line that does not parse (positions
// outside the file's signals included).
bool hisReadLine(FILE *ioFile, int32_t inSignalCount, T_HisLine &outLine, bool &outBad) {
    outBad = false;
    outLine.mChanges.clear();
    std::string text;
    const char *cursor = nullptr;
    char *end = nullptr;
    // Blank lines stand between the names and the records.
    for (int c = '\n'; c != EOF;) {
        text.clear();
        while ((c = fgetc(ioFile)) != EOF && c != '\n')
            text += static_cast<char>(c);
        cursor = text.c_str();
        // A line without a leading number leaves end at the start. If it is blank it is skipped,
        // otherwise the file is bad; a last line without a newline is still parsed.
        outLine.mTime = strtoul(cursor, &end, 10);
        if (end != cursor)
            break;
        if (text.find_first_not_of(" \t\r") != std::string::npos)
            outBad = true;
        if (outBad || c == EOF)
            return false;
    }
    // After the time come pairs of position and digit: "150 0 1 2 3" is time 150, signal 0 at '1'
    // and signal 2 at '3'. A position without its digit makes the line bad; which character the
    // digit is gets checked later, in hisLetter.
    for (cursor = end; *(cursor += strspn(cursor, " \t\r")) != '\0';) {
        const char *start = cursor;
        const long position = strtol(start, &end, 10);
        cursor = end + strspn(end, " \t");
        if (end == start || position < 0 || position >= inSignalCount || *cursor == '\0' ||
            *cursor == '\r') {
            outBad = true;
            return false;
        }
        outLine.mChanges.emplace_back(static_cast<int32_t>(position), *cursor++);
    }
    return true;
}

char hisLetter(char inDigit) {
    switch (inDigit) {
    case '0':
        return '0';
    case '1':
        return '1';
    case '2':
        return 'X';
    case '3':
        return 'Z';
    default:
        KORVA_MessageBox(KORVA_BOX_ERROR, "UNKNOWN .his VALUE '%c'\n", inDigit);
        return '?';
    }
}

// Items of one line, wrapped with "+0 " after 70 characters of items.
struct T_HisItems {
    FILE *mOutput;
    int32_t mWidth = 0;
    bool mOpen = false;

    void begin(const char *inDelay) {
        fputs(inDelay, mOutput);
        mWidth = 0;
        mOpen = true;
    }
    void item(const T_HisSignal &inSignal) {
        // Three more than the name, for the blank, the equals sign and the value. With names of
        // five letters an item takes 8, so eight make 64 and the ninth, reaching 72, starts a new
        // line.
        mWidth += static_cast<int32_t>(strlen(inSignal.mNewName)) + 3;
        if (mWidth > 70) {
            fputs("\n+0 ", mOutput);
            mWidth = 0;
        }
        fprintf(mOutput, " %s=%c", inSignal.mNewName, hisLetter(inSignal.mDigit));
    }
    void end() {
        // Ending twice, or without a begin, writes nothing.
        if (mOpen)
            fputs(";\n", mOutput);
        mOpen = false;
    }
};

void hisWriteState(T_HisItems &ioItems, const char *inDelay, const T_HisSignal *inSelection,
                   int32_t inCount) {
    ioItems.begin(inDelay);
    for (int32_t i = 0; i < inCount; i++)
        ioItems.item(inSelection[i]);
    ioItems.end();
}

std::string hisDelay(double inDelay) {
    char text[64];
    snprintf(text, sizeof text, "+%.0f ", inDelay);
    return text;
}

} // namespace

int16_t his_ExportWaveformBlock(const char *inHisPath, FILE *ioInput, FILE *ioOutput, double inTmin,
                                double inTmax, T_HisSignal *ioSelection, int32_t inCount,
                                int32_t inSignalCount) {
    // The last four characters, the extension, are cut from the block's name: "adder.his" gives
    // "adder".
    const size_t pathLength = strlen(inHisPath);
    fprintf(ioOutput, "WAVEFORM %.*s \n*\n*  from file : %s \n*\n",
            static_cast<int>(pathLength > 4 ? pathLength - 4 : 0), inHisPath, inHisPath);
    fprintf(ioOutput, "*  with Tmin = %.0f\n*       Tmax = %.0f\n*\n", inTmin, inTmax);
    if (inCount > 0) {
        fputs("*  Renamed Signals :\n", ioOutput);
        for (int32_t i = 0; i < inCount; i++)
            if (strcmp(ioSelection[i].mName, ioSelection[i].mNewName) != 0)
                fprintf(ioOutput, "*      %s -> %s\n", ioSelection[i].mName,
                        ioSelection[i].mNewName);
    }
    fputs("*\n\n", ioOutput);

    // The first line's three words, then the names; a count the file cannot hold is corrupt.
    rewind(ioInput);
    struct stat info;
    const int64_t size = fstat(fileno(ioInput), &info) == 0 ? info.st_size : 0;
    std::string word;
    for (int32_t i = 0; i < 3; i++)
        hisReadWord(ioInput, word);
    // A name takes at least one character and one separator, hence two bytes per signal.
    if (inSignalCount < 0 || 2 * static_cast<int64_t>(inSignalCount) > size) {
        KORVA_MessageBox(KORVA_BOX_ERROR, "Corrupt .his file '%s'\n", inHisPath);
        return 0;
    }
    for (int32_t i = 0; i < inCount; i++) {
        ioSelection[i].mColumn = -1;
        // Until the file gives a value, a signal counts as '2', written X.
        ioSelection[i].mDigit = '2';
    }
    for (int32_t column = 0; column < inSignalCount; column++) {
        if (!hisReadWord(ioInput, word)) {
            KORVA_MessageBox(KORVA_BOX_ERROR, "Corrupt .his file '%s'\n", inHisPath);
            return 0;
        }
        for (int32_t i = 0; i < inCount; i++) {
            if (strcmp(ioSelection[i].mName, word.c_str()) != 0)
                continue;
            // A name found in two columns would leave it open which one to follow, so the export
            // stops.
            if (ioSelection[i].mColumn >= 0) {
                KORVA_MessageBox(KORVA_BOX_ERROR, "Two times the same signal '%s'\n",
                                 ioSelection[i].mName);
                return 0;
            }
            ioSelection[i].mColumn = column;
        }
    }
    for (int32_t i = 0; i < inCount; i++)
        if (ioSelection[i].mColumn < 0) {
            KORVA_MessageBox(KORVA_BOX_ERROR, "Signal '%s' not found in file '%s'\n",
                             ioSelection[i].mName, inHisPath);
            return 0;
        }
    // The rest of the names' line ends there.
    for (int c; (c = fgetc(ioInput)) != EOF && c != '\n';)
        ;

    T_HisItems items{ioOutput};
    bool started = false;
    double reference = 0.0;
    T_HisLine line;
    bool bad = false;
    while (hisReadLine(ioInput, inSignalCount, line, bad)) {
        const auto time = static_cast<double>(line.mTime);
        if (time > inTmax)
            break;
        // Records up to and including Tmin merely update the digits. The first one past it writes
        // the state they built up, at 0 and again at Tmin unless that is 0, before its own changes
        // are applied.
        if (time > inTmin && !started) {
            hisWriteState(items, "0 ", ioSelection, inCount);
            if (inTmin != 0.0)
                hisWriteState(items, hisDelay(inTmin).c_str(), ioSelection, inCount);
            reference = inTmin;
            started = true;
        }
        for (const auto &change : line.mChanges)
            for (int32_t i = 0; i < inCount; i++) {
                // A forced record repeats values that did not change.
                if (ioSelection[i].mColumn != change.first ||
                    (started && ioSelection[i].mDigit == change.second))
                    continue;
                ioSelection[i].mDigit = change.second;
                if (!started)
                    continue;
                // The statement is opened by the first visible change, so a record without one
                // writes nothing.
                if (!items.mOpen)
                    items.begin(hisDelay(time - reference).c_str());
                items.item(ioSelection[i]);
            }
        if (items.mOpen) {
            items.end();
            // Delays count from the last statement written: with Tmin = 100, changes at 130 and
            // 150 come out as +30 and +20. A record that wrote nothing leaves the reference alone,
            // and its time goes into the next delay.
            reference = time;
        }
    }
    // hisReadLine returns false both at the end and for a bad line; this flag tells them apart.
    // The statements written before the bad line stay in the output.
    if (bad) {
        KORVA_MessageBox(KORVA_BOX_ERROR, "Corrupt .his file '%s'\n", inHisPath);
        return 0;
    }
    // A window past the last change still holds the signals' state.
    if (!started)
        hisWriteState(items, "0 ", ioSelection, inCount);
    return ferror(ioOutput) ? 0 : 1;
}
