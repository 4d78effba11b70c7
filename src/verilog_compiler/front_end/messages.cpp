// The message catalogue and the program's console catalogue.
#include "verilog_compiler/front_end/messages.h"

#include <cstdlib>
#include <initializer_list>
#include <iterator>

namespace {

// Files numbered message texts in a hash map and writes reports and plain prints from them. A
// report looks its number up, then hands the format and the arguments to reportV, while print and
// trace go straight to printV. Both are virtual: the base class writes to up to two streams, the
// console class to standard error and one information stream. The object also counts the error
// reports.
struct T_MessageText {
    int mNumber;
    const char *mText;
};

// Entries must stand in ascending order of number without duplicates, because the constructor
// walks this table with one cursor. An entry out of order would hold the cursor, and the texts
// after it would not be filed.
const T_MessageText kMessageTexts[] = {
#define V2K_MESSAGE(inNumber, inText) {inNumber, inText},
#include "verilog_compiler/front_end/message_texts.def"
#undef V2K_MESSAGE
};

// The last slot with a text; the slots after it up to 1499 exist without one.
constexpr int kLastText = V2K_MSG_INTERNAL;

// Message texts are trusted formats from the table above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
int messages_Write(FILE *inStream, const char *inPrefix, const char *inText, va_list inArguments) {
    // The returned count covers the text alone, without the prefix and the newline. The argument
    // list is used up here, so a caller that writes twice must pass a fresh copy.
    if (inPrefix != nullptr)
        fputs(inPrefix, inStream);
    int count = vfprintf(inStream, inText, inArguments);
    fputc('\n', inStream);
    return count;
}
#pragma GCC diagnostic pop

const char *messages_Prefix(int inSeverity) {
    switch (inSeverity) {
    case V2K_SEVERITY_WARNING:
        return "WARNING: ";
    case V2K_SEVERITY_INFO:
        return "INFO: ";
    case V2K_SEVERITY_ERROR:
        return "ERROR: ";
    default:
        return nullptr;
    }
}

} // namespace

// The environment is read at the first call and the answer kept, so a later change has no effect.
// The variable counts as set even when its value is empty.
bool V2K_DebugEnabled() {
    static const bool sDebug = getenv("DEBUG") != nullptr;
    return sDebug;
}

V2K_MessageCatalogue::V2K_MessageCatalogue(FILE *inStream1, FILE *inStream2)
    : mStream1(inStream1), mStream2(inStream2),
      mTexts(V2K_IdentityEqual, V2K_IdentityHash, kSlots) {
    size_t next = 0;
    for (int number = 0; number < kSlots; number++) {
        const char *text = nullptr;
        // The cursor moves on a match, so a number without an entry gets an empty text up to 1398
        // and a null one from 1399 to 1499.
        if (next < std::size(kMessageTexts) && kMessageTexts[next].mNumber == number)
            text = kMessageTexts[next++].mText;
        else if (number <= kLastText)
            text = "";
        mTexts.insertMulti(V2K_NumberKey(static_cast<uintptr_t>(number)), const_cast<char *>(text));
    }
}

const char *V2K_MessageCatalogue::text(int inNumber) const {
    // A negative number would turn into a huge unsigned key, so it is refused before the lookup.
    if (inNumber < 0)
        return nullptr;
    V2K_HashEntry *entry = mTexts.find(V2K_NumberKey(static_cast<uintptr_t>(inNumber)));
    return entry != nullptr ? static_cast<const char *>(entry->mValue) : nullptr;
}

// A return of 0 is also what a printed warning gives, since that severity is 0. A slot with an
// empty text is not null and is still reported.
int V2K_MessageCatalogue::report(int inSeverity, int inNumber, const char *inFile, int inLine,
                                 ...) {
    const char *message = text(inNumber);
    if (message == nullptr)
        return 0;
    va_list arguments;
    va_start(arguments, inLine);
    int severity = reportV(inSeverity, message, inFile, inLine, arguments);
    va_end(arguments);
    // Counts by what reportV returned, so a severity that the console version rejects with 0 is
    // not counted.
    if (severity == V2K_SEVERITY_ERROR)
        mErrorCount++;
    return severity;
}

int V2K_MessageCatalogue::print(const char *inFormat, ...) {
    va_list arguments;
    va_start(arguments, inFormat);
    int count = printV(inFormat, arguments);
    va_end(arguments);
    return count;
}

int V2K_MessageCatalogue::trace(const char *inFormat, ...) {
    if (!V2K_DebugEnabled())
        return 0;
    va_list arguments;
    va_start(arguments, inFormat);
    int count = printV(inFormat, arguments);
    va_end(arguments);
    return count;
}

int V2K_MessageCatalogue::reportV(int inSeverity, const char *inText, const char *inFile,
                                  int inLine, va_list inArguments) {
    for (FILE *stream : {mStream1, mStream2}) {
        if (stream == nullptr)
            continue;
        va_list arguments;
        // Writing consumes an argument list, so the second stream needs its own copy.
        va_copy(arguments, inArguments);
        messages_Write(stream, messages_Prefix(inSeverity), inText, arguments);
        va_end(arguments);
        if (hasLocation(inFile, inLine))
            fprintf(stream, "             %s(%d)\n", inFile, inLine);
    }
    return inSeverity;
}

int V2K_MessageCatalogue::printV(const char *inFormat, va_list inArguments) {
    int count = 0;
    for (FILE *stream : {mStream1, mStream2}) {
        if (stream == nullptr)
            continue;
        va_list arguments;
        va_copy(arguments, inArguments);
        count = vfprintf(stream, inFormat, arguments);
        va_end(arguments);
    }
    return count;
}

// Unlike the base version, this puts the location before the text on the same line, as in
// "WARNING: a.v(7): " and then the message. An unknown severity prints nothing.
int VERILOG_ConsoleCatalogue::reportV(int inSeverity, const char *inText, const char *inFile,
                                      int inLine, va_list inArguments) {
    const char *prefix = nullptr;
    FILE *stream = stderr;
    switch (inSeverity) {
    case V2K_SEVERITY_WARNING:
        prefix = "WARNING: ";
        break;
    case V2K_SEVERITY_INFO:
        stream = mInformation;
        break;
    case V2K_SEVERITY_ERROR:
        prefix = "ERROR: ";
        break;
    default:
        return 0;
    }
    if (prefix != nullptr)
        fputs(prefix, stream);
    if (hasLocation(inFile, inLine))
        fprintf(stream, "%s(%d): ", inFile, inLine);
    // The prefix is already out, ahead of the location, so null is passed here.
    messages_Write(stream, nullptr, inText, inArguments);
    fflush(stream);
    return inSeverity;
}

// Both base streams are null in this class, so the base version would write nothing.
int VERILOG_ConsoleCatalogue::printV(const char *inFormat, va_list inArguments) {
    return VERILOG_PrintPrefixed(mInformation, inFormat, inArguments);
}
