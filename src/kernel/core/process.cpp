// External programs: captured runs, documentation viewers and waiting.
#include "kernel/core/process.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kernel/core/text.h"
#include "korva/files.h"
#include "platform/process.h"

namespace {

// Unknown means the desktop has not been asked yet. None is remembered just as Found is, so a
// missing viewer does not start the query again on each call.
enum class Association { Unknown, Found, None };

Association sPdfViewer = Association::Unknown;
Association sHtmlViewer = Association::Unknown;
// Null until the frame registers its function; runCaptured hands the current value to each run.
void (*sWaitPump)() = nullptr;

// Keeps the first chunk of output, cut at its first line feed.
void keepFirstLine(const char *inChunk, char *outBuffer, int32_t inSize) {
    // An empty first byte means that nothing has been kept yet, which is why the caller must clear
    // the buffer before the run. A chunk that starts with a line feed leaves it empty, so the next
    // chunk is tried.
    if (outBuffer == nullptr || inSize <= 0 || outBuffer[0] != '\0')
        return;
    int32_t length = 0;
    // One byte is held back for the terminator: with inSize 4, "abcdef" is kept as "abc".
    for (const char *c = inChunk; *c != '\0' && *c != '\n' && length < inSize - 1; c++)
        outBuffer[length++] = *c;
    outBuffer[length] = '\0';
}

// Three outcomes share the buffer: exit code 0 gives 1 and the output line, another exit code
// gives 0 and still the output line, and a run that failed in itself gives 0 with the reason
// written over whatever was captured.
int16_t runCaptured(const std::vector<std::string> &inArguments, const char *inCommandLine,
                    char *outBuffer, int32_t inSize) {
    if (outBuffer != nullptr && inSize > 0)
        outBuffer[0] = '\0';
    T_RunHandlers handlers;
    // The lambda refers to this call's parameters, so the handlers must not be used after it
    // returns.
    handlers.mChunk = [&](const char *inChunk, bool) { keepFirstLine(inChunk, outBuffer, inSize); };
    handlers.mPump = sWaitPump;
    int exitCode = 0;
    T_RunStep failedStep = RUN_START;
    int error = platform_RunProcess(inArguments, handlers, &exitCode, &failedStep);
    if (error == 0)
        return exitCode == 0 ? 1 : 0;
    text_Format(outBuffer, inSize, "%s",
                platform_RunFailureMessage(failedStep, inCommandLine, error).c_str());
    return 0;
}

// Builds text for failure messages only; arguments are not quoted, so the result must not be split
// or run again.
std::string joined(const std::vector<std::string> &inArguments) {
    std::string text;
    for (const std::string &argument : inArguments)
        text += (text.empty() ? "" : " ") + argument;
    return text;
}

int16_t runQuietly(const std::vector<std::string> &inArguments, std::string *outFirstLine) {
    char line[1024];
    int16_t done = runCaptured(inArguments, joined(inArguments).c_str(), line, sizeof line);
    // After a failure the line may hold an error text, which must not pass for an answer; the
    // caller gets an empty string instead.
    if (outFirstLine != nullptr)
        *outFirstLine = done ? line : "";
    return done;
}

// A program is associated with a MIME type when the desktop's database names one for it; the
// answer is asked once per process.
bool isAssociated(Association &ioAssociation, const char *inMimeType) {
    if (ioAssociation == Association::Unknown) {
        std::string application;
        runQuietly({"xdg-mime", "query", "default", inMimeType}, &application);
        // A failed query and a blank answer both count as None.
        ioAssociation = application.find_first_not_of(' ') != std::string::npos ? Association::Found
                                                                                : Association::None;
    }
    return ioAssociation == Association::Found;
}

} // namespace

int16_t process_RunCaptured(const char *inCommandLine, char *outBuffer, int32_t inSize) {
    return runCaptured(platform_SplitCommandLine(inCommandLine), inCommandLine, outBuffer, inSize);
}

int16_t KORVA_OpenPDF(const char *inPath, int16_t inOpen) {
    if (inPath == nullptr || access(inPath, R_OK) != 0)
        return 0;
    if (!isAssociated(sPdfViewer, "application/pdf"))
        return 0;
    // With inOpen 0 this only tells whether the file is readable and a viewer exists; nothing is
    // started.
    return inOpen ? runQuietly({"xdg-open", inPath}, nullptr) : 1;
}

int16_t KORVA_OpenHTML(const char *inParameters, int16_t inOpen) {
    if (!isAssociated(sHtmlViewer, "text/html"))
        return 0;
    if (!inOpen)
        return 1;
    return inParameters != nullptr ? runQuietly({"xdg-open", inParameters}, nullptr) : 0;
}

void KORVA_WaitNSeconds(double inSeconds) {
    // Written as a negation so that NaN returns at once too, along with zero and negative times.
    if (!(inSeconds > 0))
        return;
    clock_t start = clock();
    while (static_cast<double>(clock() - start) / CLOCKS_PER_SEC < inSeconds) {
    }
}

void process_SetWaitPump(void (*inPump)()) {
    sWaitPump = inPump;
}
