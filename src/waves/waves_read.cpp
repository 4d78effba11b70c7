// Opening and reading waveform files through the API's callbacks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "waves/icd_format.h"
#include "waves/master_format.h"
#include "waves/spice_raw.h"
#include "waves/waves_internal.h"

namespace {

// Opens waveform files, works out their format and passes the names and points they hold to the
// caller's callbacks. A parser reads the stream and reports to a sink; T_CallbackSink turns that
// into one header call, a call per row and an end call from finish. Master files can be used in
// steps, through a T_WavesFile that WAVES_OpenFile fills and WAVES_CloseFile frees, while the
// by-path readers open, parse and close in one call. Each path is opened through openForReading,
// which clears the caller's error text first. Functions that fail return 0, null or -1.
struct T_FileType {
    const char *mExtension;
    int32_t mType;
};

// The extension is the only source of a master file's kind, so a renamed file is read as another
// kind.
constexpr T_FileType kMasterTypes[] = {{".omf", WAVES_FILE_POWERUP},
                                       {".dmf", WAVES_FILE_DC},
                                       {".amf", WAVES_FILE_AC},
                                       {".tmf", WAVES_FILE_TRANSIENT},
                                       {".nmf", WAVES_FILE_NOISE}};

int32_t masterTypeOfPath(const char *inPath) {
    // The last dot counts and case does not: "run.1.AMF" gives WAVES_FILE_AC. A path without a
    // dot, or with an ending outside the table, falls back to WAVES_FILE_MASTER.
    const char *dot = strrchr(inPath, '.');
    for (const T_FileType &entry : kMasterTypes)
        if (dot != nullptr && strcasecmp(dot, entry.mExtension) == 0)
            return entry.mType;
    return WAVES_FILE_MASTER;
}

// Collects the header of an ICD file and stops.
class T_HeaderOnly : public T_WaveSink {
public:
    std::vector<std::string> mNames;
    // Tells a header without names from no header at all, which an empty mNames could not.
    bool mRead = false;
    int16_t header(const std::vector<std::string> &inNames, int16_t) override {
        mNames = inNames;
        mRead = true;
        // A result of 0 asks the parser to stop, so opening an ICD file need not go through its
        // rows.
        return 0;
    }
    int16_t row(double, const double *, const double *) override { return 0; }
    void note(T_WaveNote, const std::string &) override {}
};

// Returns a null-terminated array that the caller frees name by name. The extra slot also means
// that an empty list still asks for one pointer, so a null result stands for lack of memory, not
// for a file without signals.
char **copyNames(const std::vector<std::string> &inNames) {
    auto names = static_cast<char **>(calloc(inNames.size() + 1, sizeof(char *)));
    if (names == nullptr)
        return nullptr;
    for (size_t i = 0; i < inNames.size(); i++) {
        names[i] = strdup(inNames[i].c_str());
        if (names[i] == nullptr) {
            // Only the slots before i hold copies at this point, so these are released before the
            // array itself.
            for (size_t j = 0; j < i; j++)
                free(names[j]);
            free(names);
            return nullptr;
        }
    }
    return names;
}

// The returned stream belongs to the caller, who must close it with fclose. On failure nothing
// stays open and the reason is in the buffer.
FILE *openForReading(const char *inPath, char *outError, int32_t inErrorSize) {
    waves_ClearError(outError, inErrorSize);
    if (inPath == nullptr) {
        waves_SetError(outError, inErrorSize, "no file name given");
        return nullptr;
    }
    // Result files are regular files: a pipe would wait for a writer, a device never end.
    int descriptor = open(inPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    // The check is made on the open descriptor, not on the path, so it concerns the very file that
    // will be read. A directory can be opened read-only and is turned away here. When open itself
    // failed, fstat is skipped and errno keeps the cause for the message below.
    if (descriptor >= 0 && (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))) {
        close(descriptor);
        waves_SetError(outError, inErrorSize, "unable to read file '%s' (not a regular file)",
                       inPath);
        return nullptr;
    }
    // Once fdopen succeeds the stream owns the descriptor, and fclose closes both.
    FILE *stream = descriptor >= 0 ? fdopen(descriptor, "rb") : nullptr;
    if (stream == nullptr) {
        // The message is built before close, which could change errno.
        waves_SetError(outError, inErrorSize, "%s",
                       waves_SystemReason("unable to open", inPath).c_str());
        if (descriptor >= 0)
            close(descriptor);
    }
    return stream;
}

} // namespace

// Text that is too long is cut to fit and still ends in a null. Callers pass ready-made text
// through "%s", so a percent sign in a path is not taken for a format.
void waves_SetError(char *outError, int32_t inErrorSize, const char *inFormat, ...) {
    if (outError == nullptr || inErrorSize <= 0)
        return;
    va_list args;
    va_start(args, inFormat);
    vsnprintf(outError, inErrorSize, inFormat, args);
    va_end(args);
}

void waves_ClearError(char *outError, int32_t inErrorSize) {
    if (outError != nullptr && inErrorSize > 0)
        outError[0] = '\0';
}

// Reads errno, so call it right after the failed call, before another library call can change it.
std::string waves_SystemReason(const char *inAction, const char *inPath) {
    return wave_Format("%s file '%s' (%s)", inAction, inPath, strerror(errno));
}

int16_t waves_IsComplexMasterPath(const char *inPath) {
    return masterTypeOfPath(inPath) == WAVES_FILE_AC ? 1 : 0;
}

int16_t T_CallbackSink::header(const std::vector<std::string> &inNames, int16_t inComplex) {
    // The array points into inNames and dies with this call, so a callback that needs the names
    // later must copy them. It has a null after the last name, which mCount leaves out.
    std::vector<const char *> names;
    for (const std::string &name : inNames)
        names.push_back(name.c_str());
    names.push_back(nullptr);
    mCount = static_cast<int32_t>(inNames.size());
    // Set before the callback runs, so that finish calls the end callback even when the header
    // callback returns 0, and whatever it had allocated can be freed.
    mHeaderCalled = 1;
    return mHeader(mCount, names.data(), mPointCount, inComplex, mUser, mError, mErrorSize);
}

int16_t T_CallbackSink::row(double inX, const double *inReal, const double *inImaginary) {
    // Rows are numbered from 0, and a row the callback refuses is counted too: if it returns 0 for
    // index 2, the end callback is told 3 rows.
    return mPoint(mCount, mRows++, inX, inReal, inImaginary, mUser, mError, mErrorSize);
}

// Warnings land in the caller's error buffer, where a later one replaces an earlier one. Only
// kTruncated also turns the result of finish into 0; other kinds leave a text beside a successful
// read.
void T_CallbackSink::note(T_WaveNote inKind, const std::string &inText) {
    if (inKind == T_WaveNote::kInformation)
        return;
    if (inKind == T_WaveNote::kTruncated)
        mTruncated = 1;
    waves_SetError(mError, mErrorSize, "%s", inText.c_str());
}

int16_t T_CallbackSink::finish(int16_t inParsed) {
    int16_t ok = inParsed && !mTruncated;
    // Without a header call the user's side has set up nothing through the callbacks, so the end
    // callback is left out.
    if (!mHeaderCalled)
        return ok;
    // A stopped read keeps its own reason; the end callback only frees.
    char scratch[WAVES_ERROR_SIZE] = "";
    // The end callback may write to the caller's buffer only when the read went well, or when
    // there is no buffer to protect. Otherwise it gets scratch, so its text cannot replace the
    // reason for the failure.
    bool own = ok || mError == nullptr || mErrorSize <= 0;
    int16_t ended = mEnd(mCount, mRows, mUser, own ? mError : scratch,
                         own ? mErrorSize : static_cast<int32_t>(sizeof scratch));
    return ok && ended ? 1 : 0;
}

int16_t waves_ReadMasterRows(FILE *ioStream, int32_t inCount, int16_t inComplex, int16_t inSwapped,
                             T_WaveSink &ioSink) {
    // A row holds the abscissa, then all real parts, then all imaginary parts. With two complex
    // signals row[0] is the abscissa, row[1] and row[2] are real, row[3] and row[4] imaginary.
    int32_t length = master_RowLength(inCount, inComplex);
    std::vector<double> row(length);
    // The end of the file and a partial last row both give fewer than length values, so both end
    // the loop, and the partial row is not passed on. The buffer is reused for each row, so a sink
    // must copy what it keeps.
    while (master_ReadDoubles(ioStream, length, inSwapped, row.data()) == length) {
        // Real files pass null for the imaginary parts. A 0 from the sink stops the read and is
        // the one case that returns 0.
        if (!ioSink.row(row[0], row.data() + 1, inComplex ? row.data() + 1 + inCount : nullptr))
            return 0;
    }
    return 1;
}

T_WavesFile *WAVES_OpenFile(const char *inPath, char *outError, int32_t inErrorSize) {
    FILE *stream = openForReading(inPath, outError, inErrorSize);
    if (stream == nullptr)
        return nullptr;
    // Zeroed memory lets WAVES_CloseFile take a structure that is only partly filled.
    auto file = static_cast<T_WavesFile *>(calloc(1, sizeof(T_WavesFile)));
    std::vector<std::string> names;
    int16_t swapped = 0;
    bool known = true;
    if (file == nullptr) {
        // The stream is not yet stored in the structure, so it has to be closed here directly.
        fclose(stream);
        waves_SetError(outError, inErrorSize, "not enough memory to open file '%s'", inPath);
        return nullptr;
    }
    if (icd_IsIcdText(stream)) {
        T_HeaderOnly header;
        // The result is ignored because T_HeaderOnly stops the parser on purpose; mRead tells
        // whether a header came.
        icd_Read(stream, inPath, header);
        names = header.mNames;
        known = header.mRead;
        file->mType = WAVES_FILE_ICD;
    } else if (master_ReadNamesAnyOrder(stream, names, &swapped)) {
        file->mType = masterTypeOfPath(inPath);
        file->mDataType = file->mType == WAVES_FILE_AC ? 1 : 0;
        file->mSwapped = swapped;
        // After the names the stream stands at the first row. WAVES_ReadHeader returns to this
        // offset, and the point count is measured from it.
        file->mDataStart = ftell(stream);
    } else {
        known = false;
    }
    // Stored before the checks below, so that from here on WAVES_CloseFile also closes the stream
    // on each failure.
    file->mStream = stream;
    if (!known) {
        waves_SetError(outError, inErrorSize,
                       "file '%s' is neither a master trace file nor an ICD file", inPath);
        WAVES_CloseFile(file);
        return nullptr;
    }
    file->mSignalCount = static_cast<int32_t>(names.size());
    file->mNames = copyNames(names);
    file->mPath = strdup(inPath);
    if (file->mNames == nullptr || file->mPath == nullptr) {
        waves_SetError(outError, inErrorSize, "not enough memory to open file '%s'", inPath);
        WAVES_CloseFile(file);
        return nullptr;
    }
    return file;
}

int16_t WAVES_ReadHeader(T_WavesFile *ioFile, char *outError, int32_t inErrorSize) {
    waves_ClearError(outError, inErrorSize);
    if (ioFile == nullptr || ioFile->mStream == nullptr) {
        waves_SetError(outError, inErrorSize, "no open waveform file");
        return 0;
    }
    // Seeking to the stored offset, wherever the stream stands, lets the rows of one open file be
    // read more than once.
    if (fseek(ioFile->mStream, ioFile->mDataStart, SEEK_SET) != 0) {
        waves_SetError(outError, inErrorSize, "%s",
                       waves_SystemReason("unable to read", ioFile->mPath).c_str());
        return 0;
    }
    return 1;
}

void WAVES_CloseFile(T_WavesFile *ioFile) {
    if (ioFile == nullptr)
        return;
    if (ioFile->mStream != nullptr)
        fclose(ioFile->mStream);
    // mNames can be null while mSignalCount is already set, when copying the names failed, hence
    // the test inside the loop condition.
    for (int32_t i = 0; ioFile->mNames != nullptr && i < ioFile->mSignalCount; i++)
        free(ioFile->mNames[i]);
    free(ioFile->mNames);
    free(ioFile->mPath);
    free(ioFile);
}

// Works out the count from the file size without reading rows. Returns -1 on failure, because 0 is
// a valid count for a file with names only. ICD files are refused since their rows are text of no
// fixed size.
int32_t WAVES_GetNbOfPointsFromBinary(T_WavesFile *ioFile, char *outError, int32_t inErrorSize) {
    waves_ClearError(outError, inErrorSize);
    if (ioFile == nullptr || ioFile->mStream == nullptr || ioFile->mType == WAVES_FILE_ICD) {
        waves_SetError(outError, inErrorSize, "not an open master trace file");
        return -1;
    }
    long here = ftell(ioFile->mStream);
    if (here < 0 || fseek(ioFile->mStream, 0, SEEK_END) != 0) {
        waves_SetError(outError, inErrorSize, "%s",
                       waves_SystemReason("unable to read", ioFile->mPath).c_str());
        return -1;
    }
    long end = ftell(ioFile->mStream);
    // Puts the stream back, so a caller in the middle of the rows can go on reading.
    fseek(ioFile->mStream, here, SEEK_SET);
    long rowBytes = 8L * master_RowLength(ioFile->mSignalCount, ioFile->mDataType);
    // The division drops a partial last row, as waves_ReadMasterRows does: with rows of 32 bytes,
    // 100 bytes of data make 3 points.
    return static_cast<int32_t>((end - ioFile->mDataStart) / rowBytes);
}

int16_t WAVES_ReadStream(T_WavesFile *ioFile, WAVES_HeaderCallback inHeader,
                         WAVES_PointCallback inPoint, WAVES_EndCallback inEnd, void *ioUser,
                         char *outError, int32_t inErrorSize) {
    // This call also rejects a null, closed or ICD file, so ioFile can be used freely afterwards.
    int32_t points = WAVES_GetNbOfPointsFromBinary(ioFile, outError, inErrorSize);
    if (points < 0 || !WAVES_ReadHeader(ioFile, outError, inErrorSize))
        return 0;
    T_CallbackSink sink(inHeader, inPoint, inEnd, ioUser, outError, inErrorSize, points);
    std::vector<std::string> names(ioFile->mNames, ioFile->mNames + ioFile->mSignalCount);
    // If the header callback returns 0 no row is read, but finish still runs. The file stays open
    // and remains the caller's to close.
    int16_t parsed = sink.header(names, ioFile->mDataType) &&
                     waves_ReadMasterRows(ioFile->mStream, ioFile->mSignalCount, ioFile->mDataType,
                                          ioFile->mSwapped, sink);
    return sink.finish(parsed);
}

int16_t WAVES_ReadFile(const char *inPath, WAVES_HeaderCallback inHeader,
                       WAVES_PointCallback inPoint, WAVES_EndCallback inEnd, void *ioUser,
                       char *outError, int32_t inErrorSize) {
    T_WavesFile *file = WAVES_OpenFile(inPath, outError, inErrorSize);
    if (file == nullptr)
        return 0;
    int16_t result = 0;
    // Tested here to give a message with the path in it, before WAVES_ReadStream would refuse the
    // file in more general words.
    if (file->mType == WAVES_FILE_ICD)
        waves_SetError(outError, inErrorSize, "file '%s' is not a master trace file", inPath);
    else
        result = WAVES_ReadStream(file, inHeader, inPoint, inEnd, ioUser, outError, inErrorSize);
    WAVES_CloseFile(file);
    return result;
}

namespace {

// Opens the file and hands it to a parser whose rows go to the callbacks.
template <typename F>
int16_t readByPath(const char *inPath, WAVES_HeaderCallback inHeader, WAVES_PointCallback inPoint,
                   WAVES_EndCallback inEnd, void *ioUser, char *outError, int32_t inErrorSize,
                   F inParse) {
    FILE *stream = openForReading(inPath, outError, inErrorSize);
    if (stream == nullptr)
        return 0;
    // The number of points is not known before parsing, so the header callback gets the default of
    // -1.
    T_CallbackSink sink(inHeader, inPoint, inEnd, ioUser, outError, inErrorSize);
    int16_t result = sink.finish(inParse(stream, sink));
    fclose(stream);
    return result;
}

} // namespace

int16_t WAVES_ReadIcdFile(const char *inPath, WAVES_HeaderCallback inHeader,
                          WAVES_PointCallback inPoint, WAVES_EndCallback inEnd, void *ioUser,
                          char *outError, int32_t inErrorSize) {
    return readByPath(inPath, inHeader, inPoint, inEnd, ioUser, outError, inErrorSize,
                      [inPath](FILE *ioStream, T_WaveSink &ioSink) {
                          return icd_Read(ioStream, inPath, ioSink);
                      });
}

int16_t WAVES_ReadSpi3File(const char *inPath, WAVES_HeaderCallback inHeader,
                           WAVES_PointCallback inPoint, WAVES_EndCallback inEnd, void *ioUser,
                           char *outError, int32_t inErrorSize) {
    return readByPath(inPath, inHeader, inPoint, inEnd, ioUser, outError, inErrorSize,
                      [inPath](FILE *ioStream, T_WaveSink &ioSink) {
                          // The parser needs somewhere to put the kind; it is not passed on to the
                          // caller.
                          int32_t kind;
                          return spiceraw_Read(ioStream, inPath, ioSink, &kind);
                      });
}

int16_t WAVES_ReadCsdfFile(const char *inPath, WAVES_HeaderCallback inHeader,
                           WAVES_PointCallback inPoint, WAVES_EndCallback inEnd, void *ioUser,
                           char *outError, int32_t inErrorSize) {
    return readByPath(inPath, inHeader, inPoint, inEnd, ioUser, outError, inErrorSize,
                      [inPath](FILE *ioStream, T_WaveSink &ioSink) {
                          return csdf_Read(ioStream, inPath, ioSink);
                      });
}

int16_t WAVES_GetDataTypeFromCsdf(const char *inPath, int16_t *outDataType) {
    // There is no error buffer to fill, so a file that cannot be opened shows only as a result of
    // 0.
    FILE *stream = openForReading(inPath, nullptr, 0);
    if (stream == nullptr)
        return 0;
    int16_t result = csdf_ReadDataType(stream, outDataType);
    fclose(stream);
    return result;
}

// Tries the formats in turn: master, ICD, CSDF, and SPICE3 for whatever is left. Only a failure to
// open is written to outError here; what the parsers have to say goes to ioSink.note.
int16_t waves_ReadAny(const char *inPath, T_WaveSink &ioSink, char *outError, int32_t inErrorSize) {
    FILE *stream = openForReading(inPath, outError, inErrorSize);
    if (stream == nullptr)
        return 0;
    std::vector<std::string> names;
    int16_t swapped;
    int16_t complex;
    int32_t kind;
    int16_t result;
    if (master_ReadNamesAnyOrder(stream, names, &swapped)) {
        complex = waves_IsComplexMasterPath(inPath);
        result = ioSink.header(names, complex) &&
                 waves_ReadMasterRows(stream, static_cast<int32_t>(names.size()), complex, swapped,
                                      ioSink);
    } else if (icd_IsIcdText(stream)) {
        result = icd_Read(stream, inPath, ioSink);
    } else if (csdf_ReadDataType(stream, &complex)) {
        // The test for CSDF has read part of the stream, and the parser must start from the first
        // byte. The SPICE3 branch rewinds for the same reason.
        rewind(stream);
        result = csdf_Read(stream, inPath, ioSink);
    } else {
        rewind(stream);
        result = spiceraw_Read(stream, inPath, ioSink, &kind);
    }
    fclose(stream);
    return result;
}

namespace {

class T_CountingSink : public T_WaveSink {
public:
    int32_t mSignals = 0;
    int32_t mRows = 0;
    std::string mFailure;
    int16_t header(const std::vector<std::string> &inNames, int16_t) override {
        mSignals = static_cast<int32_t>(inNames.size());
        return 1;
    }
    int16_t row(double, const double *, const double *) override {
        mRows++;
        return 1;
    }
    void note(T_WaveNote inKind, const std::string &inText) override {
        // Keeps the latest note that is not mere information, so a warning counts as a failure as
        // well.
        if (inKind != T_WaveNote::kInformation)
            mFailure = inText;
    }
};

} // namespace

int32_t WAVES_GetNbOfPoints(const char *inPath, int32_t *outSignalCount, char *outError,
                            int32_t inErrorSize) {
    T_CountingSink counter;
    int16_t read = waves_ReadAny(inPath, counter, outError, inErrorSize);
    // Set on failure too; it is 0 when no header was reached.
    if (outSignalCount != nullptr)
        *outSignalCount = counter.mSignals;
    // A count is given only for a read without warnings: 500 rows followed by a truncation note
    // return 0, not 500. With mFailure empty, the text left by a failed open is kept.
    if (!read || !counter.mFailure.empty()) {
        if (!counter.mFailure.empty())
            waves_SetError(outError, inErrorSize, "%s", counter.mFailure.c_str());
        return 0;
    }
    if (counter.mRows == 0)
        waves_SetError(outError, inErrorSize, "no points in file '%s'", inPath);
    return counter.mRows;
}
