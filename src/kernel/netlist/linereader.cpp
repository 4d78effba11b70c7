// Line readers. A carriage return followed by a line feed is one line break everywhere, so a
// file written with CR LF line ends reads exactly like its LF twin; a lone carriage return is
// a line break too.
#include "kernel/netlist/linereader.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "kernel/core/report.h"
#include "korva/messages.h"

void *(*gLineBufferRealloc)(void *ioBlock, size_t inSize) = realloc;

namespace {

constexpr int32_t kLinereaderGrowth = 1024;
constexpr int kNoMemory = -2; // what readPhysical returns when the buffer cannot grow

struct T_LineReader {
    FILE *mFile;
    char **mLine;
    int32_t *mCapacity;
    int32_t mLength;
    int16_t mKeepCase;
    int16_t mDollar;
    int64_t mPosition; // file offset of the next character, kept only with an end offset
    int64_t mEnd;      // -1: the end of the file ends the input
    T_LineOrigin *mOrigin;
    int mPrevious; // the character read before, so that CR LF counts as one break
};

// The statement last delivered with an origin.
T_LineOrigin sLastStatement = {"", 0, "", 1};

T_LineReader makeReader(FILE *ioFile, char **ioLine, int32_t *ioCapacity, int16_t inKeepCase,
                        int16_t inDollar, int64_t inEnd, T_LineOrigin *ioOrigin) {
    T_LineReader reader = {ioFile,   ioLine, ioCapacity, 0,        inKeepCase,
                           inDollar, 0,      inEnd,      ioOrigin, 0};
    if (inEnd >= 0)
        reader.mPosition = ftello(ioFile);
    return reader;
}

bool isBreak(int inChar) {
    return inChar == '\n' || inChar == '\r';
}

int next(T_LineReader &ioReader) {
    if (ioReader.mEnd >= 0 && ioReader.mPosition >= ioReader.mEnd)
        return EOF;
    int c = getc(ioReader.mFile);
    if (c != EOF)
        ioReader.mPosition++;
    if (ioReader.mOrigin != nullptr && isBreak(c) && !(c == '\n' && ioReader.mPrevious == '\r'))
        ioReader.mOrigin->mNextLine++;
    ioReader.mPrevious = c;
    return c;
}

// Only significant characters and characters peeked after a '$' are put back, never the
// line feed of a CR LF pair.
void pushBack(T_LineReader &ioReader, int inChar) {
    if (inChar == EOF)
        return;
    ungetc(inChar, ioReader.mFile);
    ioReader.mPosition--;
    if (ioReader.mOrigin != nullptr && isBreak(inChar))
        ioReader.mOrigin->mNextLine--;
    ioReader.mPrevious = 0;
}

// The statement about to be read starts on the current line.
void markStatement(T_LineReader &ioReader) {
    T_LineOrigin *origin = ioReader.mOrigin;
    if (origin == nullptr)
        return;
    origin->mLine = origin->mNextLine;
    if (strcmp(origin->mFile, origin->mNextFile) != 0)
        memcpy(origin->mFile, origin->mNextFile, sizeof origin->mFile);
}
bool linereaderIsBlank(int inChar) {
    return inChar == ' ' || inChar == '\t';
}
bool linereaderIsWhite(int inChar) {
    return linereaderIsBlank(inChar) || isBreak(inChar);
}

// Consumes the line feed of a CR LF pair after its carriage return.
void finishBreak(T_LineReader &ioReader, int inBreak) {
    if (inBreak != '\r')
        return;
    int c = next(ioReader);
    if (c != '\n')
        pushBack(ioReader, c);
}

// Keeps room for one more character and the terminating zero.
bool linereaderReserve(T_LineReader &ioReader) {
    if (*ioReader.mLine != nullptr && ioReader.mLength < *ioReader.mCapacity - 1)
        return true;
    if (*ioReader.mCapacity >= kNetlistMaximumLineSize) {
        KORVA_Error("line longer than 64 MB\n");
        return false;
    }
    int32_t capacity = *ioReader.mCapacity + kLinereaderGrowth;
    auto *line = static_cast<char *>(gLineBufferRealloc(*ioReader.mLine, capacity));
    if (line == nullptr) {
        viewer_ErrorDialog(nullptr, VIEWER_TEXT_OUT_OF_MEMORY);
        return false;
    }
    *ioReader.mLine = line;
    *ioReader.mCapacity = capacity;
    return true;
}

bool linereaderStore(T_LineReader &ioReader, int inChar) {
    if (!linereaderReserve(ioReader))
        return false;
    (*ioReader.mLine)[ioReader.mLength++] = static_cast<char>(inChar);
    return true;
}

// Stores a character of line text: a tab is a blank, letters are upper-cased on request.
bool linereaderStoreText(T_LineReader &ioReader, int inChar) {
    if (inChar == '\t')
        inChar = ' ';
    else if (!ioReader.mKeepCase)
        inChar = toupper(inChar);
    return linereaderStore(ioReader, inChar);
}

void trimTrailingBlanks(T_LineReader &ioReader) {
    while (ioReader.mLength > 0 && (*ioReader.mLine)[ioReader.mLength - 1] == ' ')
        ioReader.mLength--;
}

// Ends the line: trailing blanks go, the zero is written.
bool deliver(T_LineReader &ioReader) {
    trimTrailingBlanks(ioReader);
    if (!linereaderReserve(ioReader))
        return false;
    (*ioReader.mLine)[ioReader.mLength] = '\0';
    return true;
}

// Skips to the line break (or end) of the current physical line and returns it, unread.
int skipToBreak(T_LineReader &ioReader) {
    int c;
    while ((c = next(ioReader)) != EOF && !isBreak(c)) {
    }
    return c;
}

// After a '`' read with an origin: a position marker up to its line break is taken (the break
// left unread) and true returned; any other text is left unread.
bool takeMarker(T_LineReader &ioReader) {
    if (ioReader.mOrigin == nullptr)
        return false;
    int64_t start = ftello(ioReader.mFile);
    int64_t position = ioReader.mPosition;
    char text[KORVA_PATH_SIZE + 32];
    size_t length = 0;
    int c;
    while ((c = next(ioReader)) != EOF && !isBreak(c) && length < sizeof text - 1)
        text[length++] = static_cast<char>(c);
    text[length] = '\0';
    bool ended = c == EOF || isBreak(c);
    pushBack(ioReader, c);
    long line = 0;
    int consumed = 0;
    const char *quote = strchr(text, '"');
    const char *close = quote != nullptr ? strchr(quote + 1, '"') : nullptr;
    if (!ended || strncasecmp(text, "line ", 5) != 0 ||
        sscanf(text + 5, "%ld %n", &line, &consumed) != 1 || close == nullptr ||
        text + 5 + consumed != quote) {
        fseeko(ioReader.mFile, start, SEEK_SET);
        ioReader.mPosition = position;
        ioReader.mPrevious = '`';
        return false;
    }
    snprintf(ioReader.mOrigin->mNextFile, sizeof ioReader.mOrigin->mNextFile, "%.*s",
             static_cast<int>(close - quote - 1), quote + 1);
    // The marker's own line break, still unread, moves on to line N.
    ioReader.mOrigin->mNextLine = static_cast<int32_t>(line) - 1;
    return true;
}

// After a '*': a marker written as a comment line ("*`line N ..."), taken as a marker.
bool takeCommentMarker(T_LineReader &ioReader) {
    int c = next(ioReader);
    if (c == '`' && takeMarker(ioReader))
        return true;
    pushBack(ioReader, c);
    return false;
}

// Skips white space, blank lines, comment lines and position markers; returns the first
// significant character.
int skipToSignificant(T_LineReader &ioReader) {
    for (;;) {
        int c = next(ioReader);
        if (linereaderIsWhite(c) || (c == '`' && takeMarker(ioReader)))
            continue;
        if (c != '*' && c != '$')
            return c;
        // The preprocessor writes its markers into SPICE text as comment lines.
        if (c == '*' && takeCommentMarker(ioReader))
            continue;
        if (skipToBreak(ioReader) == EOF)
            return EOF;
    }
}

// A '$' after white space starts an in-line comment, unless '$' may appear inside names and
// the next character is neither white space nor a comma.
bool startsComment(T_LineReader &ioReader) {
    if (ioReader.mLength == 0 || (*ioReader.mLine)[ioReader.mLength - 1] != ' ')
        return false;
    if (!ioReader.mDollar)
        return true;
    int c = next(ioReader);
    pushBack(ioReader, c);
    return c == EOF || linereaderIsWhite(c) || c == ',';
}

// Stores the rest of a physical line from inChar on, applying the in-line comment rule;
// returns the line break or end that stopped it, unread, or kNoMemory.
int readPhysical(T_LineReader &ioReader, int inChar) {
    int c = inChar;
    while (c != EOF && !isBreak(c)) {
        if (c == '$' && startsComment(ioReader))
            return skipToBreak(ioReader);
        if (!linereaderStoreText(ioReader, c))
            return kNoMemory;
        c = next(ioReader);
    }
    return c;
}

// Ends a statement read with an origin: it becomes the statement last delivered.
int16_t linereaderDelivered(T_LineReader &ioReader, int16_t inRead, int16_t inFailed) {
    if (!deliver(ioReader))
        return inFailed;
    if (ioReader.mOrigin != nullptr)
        netlist_SetLastStatement(ioReader.mOrigin->mFile, ioReader.mOrigin->mLine);
    return inRead;
}

} // namespace

void netlist_BeginOrigin(T_LineOrigin *outOrigin, const char *inFile) {
    snprintf(outOrigin->mFile, sizeof outOrigin->mFile, "%s", inFile);
    snprintf(outOrigin->mNextFile, sizeof outOrigin->mNextFile, "%s", inFile);
    outOrigin->mLine = 0;
    outOrigin->mNextLine = 1;
}

void netlist_BeginOriginAt(T_LineOrigin *outOrigin, const char *inFile, FILE *ioFile,
                           int64_t inOffset) {
    netlist_BeginOrigin(outOrigin, inFile);
    int64_t position = ftello(ioFile);
    if (inOffset <= 0 || fseeko(ioFile, 0, SEEK_SET) != 0)
        return;
    char *line = nullptr;
    int32_t capacity = 0;
    T_LineReader reader = makeReader(ioFile, &line, &capacity, 1, 0, inOffset, outOrigin);
    bool lineStart = true;
    for (int c; (c = next(reader)) != EOF;)
        if (!(lineStart &&
              ((c == '`' && takeMarker(reader)) || (c == '*' && takeCommentMarker(reader)))))
            lineStart = isBreak(c);
    fseeko(ioFile, position, SEEK_SET);
}

const T_LineOrigin *netlist_LastStatement() {
    return sLastStatement.mLine > 0 ? &sLastStatement : nullptr;
}

void netlist_SetLastStatement(const char *inFile, int32_t inLine) {
    if (inFile != sLastStatement.mFile)
        snprintf(sLastStatement.mFile, sizeof sLastStatement.mFile, "%s", inFile);
    sLastStatement.mLine = inLine;
}

void netlist_ReportOrigin() {
    if (const T_LineOrigin *origin = netlist_LastStatement())
        KORVA_Message("       in file '%s' line %d\n", origin->mFile, origin->mLine);
}

bool netlist_WriteOrigin(FILE *ioFile, const char *inFile, int32_t inLine) {
    return fprintf(ioFile, "`line %d \"%s\"\n", inLine, inFile) >= 0;
}

bool netlist_WriteLineAt(FILE *ioFile, T_OriginTrack &ioTrack, const T_LineOrigin &inOrigin,
                         const char *inLine) {
    if (inOrigin.mLine != ioTrack.mLine || ioTrack.mFile != inOrigin.mFile) {
        if (!netlist_WriteOrigin(ioFile, inOrigin.mFile, inOrigin.mLine))
            return false;
        ioTrack.mFile = inOrigin.mFile;
    }
    ioTrack.mLine = inOrigin.mLine + 1;
    return fprintf(ioFile, "%s\n", inLine) >= 0;
}

int16_t netlist_ReadLine(FILE *ioFile, char **ioLine, int32_t *ioCapacity, int16_t inKeepCase,
                         int16_t inDollar, int64_t inStart, int64_t inEnd, T_LineOrigin *ioOrigin) {
    if (inStart >= 0 && fseeko(ioFile, inStart, SEEK_SET) != 0)
        return NETLIST_LINE_END;
    T_LineReader reader =
        makeReader(ioFile, ioLine, ioCapacity, inKeepCase, inDollar, inEnd, ioOrigin);
    int c = skipToSignificant(reader);
    if (c == EOF)
        return NETLIST_LINE_END;
    markStatement(reader);
    for (;;) {
        int stop = readPhysical(reader, c);
        if (stop == kNoMemory)
            return NETLIST_LINE_NO_MEMORY;
        if (stop == EOF)
            break;
        int following = skipToSignificant(reader);
        if (following != '+') {
            pushBack(reader, following);
            break;
        }
        if (!linereaderStore(reader, ' '))
            return NETLIST_LINE_NO_MEMORY;
        c = next(reader);
    }
    return linereaderDelivered(reader, NETLIST_LINE_READ, NETLIST_LINE_NO_MEMORY);
}

int16_t netlist_ReadRawLine(FILE *ioFile, char **ioLine, int32_t *ioCapacity, int16_t inKeepCase,
                            int16_t inDollar, T_LineOrigin *ioOrigin) {
    T_LineReader reader =
        makeReader(ioFile, ioLine, ioCapacity, inKeepCase, inDollar, -1, ioOrigin);
    int c = skipToSignificant(reader);
    if (c == EOF)
        return NETLIST_RAW_END;
    markStatement(reader);
    int stop = readPhysical(reader, c);
    if (stop == kNoMemory)
        return NETLIST_RAW_NO_MEMORY;
    finishBreak(reader, stop);
    return linereaderDelivered(reader, NETLIST_RAW_READ, NETLIST_RAW_NO_MEMORY);
}

int16_t netlist_ReadLineKeepBreaks(FILE *ioFile, char **ioLine, int32_t *ioCapacity,
                                   int16_t inKeepCase, int16_t /* in-line comments are kept */) {
    T_LineReader reader = makeReader(ioFile, ioLine, ioCapacity, inKeepCase, 0, -1, nullptr);
    int c = next(reader);
    if (c == EOF)
        return NETLIST_LINE_END;
    // Leading blanks, then the kind of line: blank, comment or text.
    while (linereaderIsBlank(c)) {
        if (!linereaderStore(reader, ' '))
            return NETLIST_LINE_NO_MEMORY;
        c = next(reader);
    }
    if (c == EOF || isBreak(c)) {
        finishBreak(reader, c);
        reader.mLength = 0;
        return deliver(reader) ? NETLIST_LINE_READ : NETLIST_LINE_NO_MEMORY;
    }
    if (c == '*' || c == '$') {
        while (c != EOF && !isBreak(c)) {
            if (!linereaderStore(reader, c))
                return NETLIST_LINE_NO_MEMORY;
            c = next(reader);
        }
        finishBreak(reader, c);
        return deliver(reader) ? NETLIST_LINE_READ : NETLIST_LINE_NO_MEMORY;
    }
    for (;;) {
        while (c != EOF && !isBreak(c)) {
            if (!linereaderStoreText(reader, c))
                return NETLIST_LINE_NO_MEMORY;
            c = next(reader);
        }
        if (c == EOF)
            break;
        finishBreak(reader, c);
        int64_t afterBreak = ftello(ioFile);
        int following = skipToSignificant(reader);
        if (following != '+') {
            fseeko(ioFile, afterBreak, SEEK_SET);
            break;
        }
        trimTrailingBlanks(reader);
        if (!linereaderStore(reader, '\n'))
            return NETLIST_LINE_NO_MEMORY;
        c = following;
    }
    return deliver(reader) ? NETLIST_LINE_READ : NETLIST_LINE_NO_MEMORY;
}
