/*
 * Tests the binary master format from both sides, writing files with the library's writers or byte
 * by byte and reading them back. A file is a header of counted, NUL-terminated names followed by
 * rows of doubles: x, the values, and imaginary parts when complex. The helpers build ordinary,
 * byte-reversed and malformed files. The reading tests then use the recording callbacks, or local
 * ones that move the stream or stop the read. Comparisons of rows are exact because the doubles
 * are stored in binary, not as text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/scratch.h"
#include "waves/callbacks.h"


namespace {

// Writes a master file through the library's writers.
void writeMaster(const std::string &inPath, const std::vector<const char *> &inNames,
                 const std::vector<std::vector<double>> &inRows, bool inComplex = false) {
    FILE *stream = fopen(inPath.c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    char error[WAVES_ERROR_SIZE];
    // Rows must hold 1 + count doubles, or 1 + 2 * count when complex. With two signals the
    // imaginary parts start at row[3].
    auto count = static_cast<int32_t>(inNames.size());
    ASSERT_EQ(WAVES_WriteRealHeader(stream, inNames.data(), count, error, sizeof error), 1);
    for (const std::vector<double> &row : inRows) {
        if (inComplex)
            ASSERT_EQ(WAVES_WriteComplexBody(stream, count, row[0], &row[1], &row[1 + count], error,
                                             sizeof error),
                      1);
        else
            ASSERT_EQ(WAVES_WriteRealBody(stream, count, row[0], &row[1], error, sizeof error), 1);
    }
    fclose(stream);
}

// The same file with every integer and double byte-reversed.
std::string swapped(const std::string &inFile) {
    std::string out;
    size_t at = 0;
    // Appends the next inWidth bytes back to front and moves on. A reverse iterator at offset size
    // - at - inWidth points to the field's last byte, and the range ends after its first: at = 0
    // and width 2 copies byte 1, then byte 0.
    auto field = [&](size_t inWidth) {
        out.append(inFile.rbegin() + (inFile.size() - at - inWidth),
                   inFile.rbegin() + (inFile.size() - at));
        at += inWidth;
    };
    // The count is assembled from the original bytes, low byte first, because the output already
    // being built holds it reversed.
    uint16_t count = static_cast<unsigned char>(inFile[0]) | static_cast<unsigned char>(inFile[1])
                                                                 << 8;
    field(2);
    for (uint16_t i = 0; i < count; i++) {
        field(2);
        int32_t length;
        // The length is taken before field(4) steps past it, since it is needed to find the end of
        // the name.
        memcpy(&length, &inFile[at], 4);
        field(4);
        // Name bytes have no byte order and are copied as they are.
        out.append(inFile, at, length);
        at += length;
    }
    // What follows the header is doubles only, so it is reversed in steps of eight bytes; a
    // remainder shorter than eight is not copied.
    while (at + 8 <= inFile.size())
        field(8);
    return out;
}

const std::vector<std::vector<double>> kRows = {{0.0, 1.0, -2.5}, {1e-9, 0.75, 1e-300}};

TEST(MasterFiles, RowsReadBackUnchangedInEitherByteOrder) {
    std::string path = tempPath(".tmf");
    writeMaster(path, {"V(out)", "I(V1)"}, kRows);
    std::string reversed = tempPath("_swapped.tmf");
    writeFile(reversed, swapped(readFile(path)));
    // Both files must give identical results, which shows that the reader detects the byte order
    // itself: it gets nothing but the path.
    for (const std::string &file : {path, reversed}) {
        Recorded recorded;
        ASSERT_EQ(readWith(WAVES_ReadFile, file, recorded), 1) << file;
        EXPECT_EQ(recorded.names, (std::vector<std::string>{"V(out)", "I(V1)"}));
        EXPECT_EQ(recorded.pointCount, 2);
        EXPECT_EQ(recorded.dataType, 0);
        EXPECT_EQ(recorded.rows, kRows);
        EXPECT_EQ(recorded.ends, 1);
    }
}

TEST(MasterFiles, SmallSignalFilesAreComplexAndPartialRowsAreDropped) {
    std::string path = tempPath(".amf");
    std::vector<std::vector<double>> rows = {{10.0, 1.0, 0.5, -1.0, 0.25}};
    // The header writer is not told that the rows are complex, so the header carries no such mark
    // from this call; the path's .amf suffix is what differs from the real files above.
    writeMaster(path, {"V(a)", "I(R1)"}, rows, true);
    // A complex row of two signals takes 5 * 8 = 40 bytes. The 12 extra bytes are an incomplete
    // second row, which neither the reader nor the point count may include.
    writeFile(path, readFile(path) + std::string(12, '\0'));
    Recorded recorded;
    ASSERT_EQ(readWith(WAVES_ReadFile, path, recorded), 1);
    EXPECT_EQ(recorded.dataType, 1);
    EXPECT_EQ(recorded.rows, rows);

    char error[WAVES_ERROR_SIZE];
    T_WavesFile *file = WAVES_OpenFile(path.c_str(), error, sizeof error);
    ASSERT_NE(file, nullptr) << error;
    EXPECT_EQ(file->mType, WAVES_FILE_AC);
    EXPECT_EQ(WAVES_GetNbOfPointsFromBinary(file, error, sizeof error), 1);
    WAVES_CloseFile(file);
}

// Header bytes: count, then (index, length, name bytes) per entry.
std::string header(const std::vector<std::string> &inNames, int inClaimed = -1) {
    std::string bytes;
    // Writes the low inWidth bytes of the value, lowest first: 3 in two bytes becomes 03 00.
    auto put = [&](uint32_t inValue, int inWidth) {
        for (int i = 0; i < inWidth; i++)
            bytes += static_cast<char>(inValue >> (8 * i));
    };
    put(inClaimed >= 0 ? inClaimed : static_cast<uint32_t>(inNames.size()), 2);
    for (const std::string &name : inNames) {
        put(0, 2);
        // The length covers the NUL when the caller put one in the name, so "V(a)" with its NUL is
        // stored as 5.
        put(static_cast<uint32_t>(name.size()), 4);
        bytes += name;
    }
    return bytes;
}

TEST(MasterFiles, InvalidHeadersAreRefused) {
    // Each NUL is appended as a separate character because a string built from a literal stops
    // before it. The limit of 1024 includes the NUL: 1024 letters plus NUL make 1025 and are
    // refused.
    struct Case {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"name of the NUL only", header({std::string(1, '\0')})},
        {"blank in a name", header({std::string("V(a b)") + '\0'})},
        {"control character", header({std::string("V(a\tb)") + '\0'})},
        {"name without its NUL", header({"V(a)"})},
        {"name longer than 1024", header({std::string(1024, 'x') + '\0'})},
        {"more entries than the file holds", header({std::string("V(a)") + '\0'}, 3)},
    };
    for (const Case &c : cases) {
        std::string path = tempPath(".tmf");
        writeFile(path, c.bytes);
        char error[WAVES_ERROR_SIZE] = "";
        EXPECT_EQ(WAVES_OpenFile(path.c_str(), error, sizeof error), nullptr) << c.what;
        EXPECT_NE(error[0], '\0') << c.what;
    }
    std::string longest = tempPath("_longest.tmf");
    // 1023 letters plus NUL reach the limit exactly and are accepted. The file also shows that a
    // header without any rows can be opened.
    writeFile(longest, header({std::string(1023, 'x') + '\0'}));
    char error[WAVES_ERROR_SIZE];
    T_WavesFile *file = WAVES_OpenFile(longest.c_str(), error, sizeof error);
    EXPECT_NE(file, nullptr) << error;
    WAVES_CloseFile(file);
}

TEST(MasterFiles, WritersRefuseWhatReadersWouldReject) {
    FILE *stream = tmpfile();
    char error[WAVES_ERROR_SIZE];
    const char *blank[] = {"V(a b)"};
    EXPECT_EQ(WAVES_WriteRealHeader(stream, blank, 1, error, sizeof error), 0);
    EXPECT_STREQ(error, "invalid signal name 'V(a b)'");
    // The count field has two bytes, so 65535 is the largest number of signals that fits and 65536
    // is refused.
    std::vector<const char *> many(65536, "V(x)");
    EXPECT_EQ(WAVES_WriteRealHeader(stream, many.data(), 65536, error, sizeof error), 0);
    // Both refused headers must leave the stream untouched; a partly written header would spoil
    // the valid one that follows.
    EXPECT_EQ(ftell(stream), 0);
    EXPECT_EQ(WAVES_WriteRealHeader(stream, many.data(), 65535, error, sizeof error), 1);
    fclose(stream);
}

// Shared by the callbacks through the user pointer. The stream is the one the opened file reads
// from, so moving it here moves the reader.
struct StreamState {
    FILE *stream;
    long dataStart;
    long rowBytes;
    std::vector<long> positions;
    std::vector<double> xs;
};

// Measurement passes move the stream in the header callback; rows follow from there.
int16_t skipFirstRow(int32_t, const char *const *, int32_t, int16_t, void *ioUser, char *,
                     int32_t) {
    auto *state = static_cast<StreamState *>(ioUser);
    // When the header callback runs, the stream stands at the first row, directly behind the
    // names.
    state->dataStart = ftell(state->stream);
    return fseek(state->stream, state->dataStart + state->rowBytes, SEEK_SET) == 0;
}

int16_t notePosition(int32_t, int32_t, double inX, const double *, const double *, void *ioUser,
                     char *, int32_t) {
    auto *state = static_cast<StreamState *>(ioUser);
    // Taken while a row is being delivered, so it shows how far the reader has consumed the
    // stream: exactly to the end of that row.
    state->positions.push_back(ftell(state->stream));
    state->xs.push_back(inX);
    return 1;
}

int16_t endStream(int32_t, int32_t, void *, char *, int32_t) {
    return 1;
}

TEST(MasterFiles, StreamReadsFromWhereTheCallbacksLeaveTheStream) {
    std::string path = tempPath(".tmf");
    writeMaster(path, {"V(out)", "I(V1)"}, {{0.0, 1, 2}, {1.0, 3, 4}, {2.0, 5, 6}});
    char error[WAVES_ERROR_SIZE];
    T_WavesFile *file = WAVES_OpenFile(path.c_str(), error, sizeof error);
    ASSERT_NE(file, nullptr) << error;
    EXPECT_EQ(file->mSignalCount, 2);
    EXPECT_STREQ(file->mNames[1], "I(V1)");
    // A row is x and two values, 3 * 8 = 24 bytes.
    StreamState state{file->mStream, 0, 24, {}, {}};
    ASSERT_EQ(
        WAVES_ReadStream(file, skipFirstRow, notePosition, endStream, &state, error, sizeof error),
        1)
        << error;
    EXPECT_EQ(state.xs, (std::vector<double>{1.0, 2.0}));
    // The skipped row ends at 24 bytes past the data start, so the second row ends at 48 and the
    // third at 72. A reader that fetched further rows ahead would show larger positions.
    EXPECT_EQ(state.positions, (std::vector<long>{state.dataStart + 48, state.dataStart + 72}));
    WAVES_CloseFile(file);
}

int16_t stopAtSecondRow(int32_t, int32_t inIndex, double, const double *, const double *, void *,
                        char *outError, int32_t inErrorSize) {
    // Indexes count from 0, so the first row passes and index 1 ends the read.
    if (inIndex < 1)
        return 1;
    snprintf(outError, inErrorSize, "enough");
    return 0;
}

int16_t failingEnd(int32_t, int32_t, void *ioUser, char *outError, int32_t inErrorSize) {
    static_cast<Recorded *>(ioUser)->ends++;
    // Writes a message while returning 1, so the test can tell whether an end callback's text
    // replaces the earlier reason.
    snprintf(outError, inErrorSize, "end callback text");
    return 1;
}

TEST(MasterFiles, AStoppedReadStillEndsAndKeepsItsReason) {
    std::string path = tempPath(".tmf");
    writeMaster(path, {"V(out)"}, {{0.0, 1}, {1.0, 2}, {2.0, 3}});
    Recorded recorded;
    char error[WAVES_ERROR_SIZE];
    EXPECT_EQ(WAVES_ReadFile(path.c_str(), recordHeader, stopAtSecondRow, failingEnd, &recorded,
                             error, sizeof error),
              0);
    // The end callback runs once even after a stopped read, and the message of the callback that
    // stopped it survives.
    EXPECT_STREQ(error, "enough");
    EXPECT_EQ(recorded.ends, 1);
}

} // namespace
