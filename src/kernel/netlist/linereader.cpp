// Line readers. A carriage return followed by a line feed is one line break everywhere, so a
// file written with CR LF line ends reads exactly like its LF twin; a lone carriage return is
// a line break too.
#include "kernel/netlist/linereader.h"

#include <cctype>
#include <cstdlib>

#include "kernel/viewer/dialogs.h"
#include "korva/messages.h"

void *(*gLineBufferRealloc)(void *ioBlock, size_t inSize) = realloc;

namespace {

constexpr int32_t kLinereaderGrowth = 1024;
// A longer logical line is not a netlist's: the reader stops instead of growing further.
constexpr int32_t kMaximumLineSize = 64 * 1024 * 1024;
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
};

T_LineReader makeReader(FILE *ioFile, char **ioLine, int32_t *ioCapacity, int16_t inKeepCase,
                        int16_t inDollar, int64_t inEnd) {
    T_LineReader reader = {ioFile, ioLine, ioCapacity, 0, inKeepCase, inDollar, 0, inEnd};
    if (inEnd >= 0)
        reader.mPosition = ftello(ioFile);
    return reader;
}

int next(T_LineReader &ioReader) {
    if (ioReader.mEnd >= 0 && ioReader.mPosition >= ioReader.mEnd)
        return EOF;
    int c = getc(ioReader.mFile);
    if (c != EOF)
        ioReader.mPosition++;
    return c;
}

void pushBack(T_LineReader &ioReader, int inChar) {
    if (inChar == EOF)
        return;
    ungetc(inChar, ioReader.mFile);
    ioReader.mPosition--;
}

bool isBreak(int inChar) {
    return inChar == '\n' || inChar == '\r';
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
    if (*ioReader.mCapacity >= kMaximumLineSize) {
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

// Skips white space, blank lines and comment lines; returns the first significant character.
int skipToSignificant(T_LineReader &ioReader) {
    for (;;) {
        int c = next(ioReader);
        if (linereaderIsWhite(c))
            continue;
        if (c != '*' && c != '$')
            return c;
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

} // namespace

int16_t netlist_ReadLine(FILE *ioFile, char **ioLine, int32_t *ioCapacity, int16_t inKeepCase,
                         int16_t inDollar, int64_t inStart, int64_t inEnd) {
    if (inStart >= 0 && fseeko(ioFile, inStart, SEEK_SET) != 0)
        return NETLIST_LINE_END;
    T_LineReader reader = makeReader(ioFile, ioLine, ioCapacity, inKeepCase, inDollar, inEnd);
    int c = skipToSignificant(reader);
    if (c == EOF)
        return NETLIST_LINE_END;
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
    return deliver(reader) ? NETLIST_LINE_READ : NETLIST_LINE_NO_MEMORY;
}

int16_t netlist_ReadRawLine(FILE *ioFile, char **ioLine, int32_t *ioCapacity, int16_t inKeepCase,
                            int16_t inDollar) {
    T_LineReader reader = makeReader(ioFile, ioLine, ioCapacity, inKeepCase, inDollar, -1);
    int c = skipToSignificant(reader);
    if (c == EOF)
        return NETLIST_RAW_END;
    int stop = readPhysical(reader, c);
    if (stop == kNoMemory)
        return NETLIST_RAW_NO_MEMORY;
    finishBreak(reader, stop);
    return deliver(reader) ? NETLIST_RAW_READ : NETLIST_RAW_NO_MEMORY;
}

int16_t netlist_ReadLineKeepBreaks(FILE *ioFile, char **ioLine, int32_t *ioCapacity,
                                   int16_t inKeepCase, int16_t /* in-line comments are kept */) {
    T_LineReader reader = makeReader(ioFile, ioLine, ioCapacity, inKeepCase, 0, -1);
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
