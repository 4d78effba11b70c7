// Pattern-file rewriting. The new text is written to a temporary file in the same directory
// and renamed over the pattern file only once it is complete, so a failure at any point
// leaves the user's file as it was.
#include "kernel/netlist/pattern.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "kernel/core/file.h"
#include "kernel/shell/editor.h"
#include "kernel/shell/session.h"
#include "kernel/viewer/dialogs.h"

namespace {

bool isLineEnd(char inChar) {
    return inChar == '\0' || isspace(static_cast<unsigned char>(inChar));
}

bool beginsWithNoCase(const char *inLine, const char *inPrefix, size_t inLength) {
    return strncasecmp(inLine, inPrefix, inLength) == 0;
}

// A directive's text as one or more whole lines: a line feed is added when missing.
void writeDirective(FILE *ioOut, const char *inText) {
    if (inText == nullptr || inText[0] == '\0')
        return;
    fputs(inText, ioOut);
    if (inText[strlen(inText) - 1] != '\n')
        fputc('\n', ioOut);
}

bool isContinuation(const char *inLine) {
    inLine += strspn(inLine, " \t");
    return *inLine == '+';
}

bool isBlankOrComment(const char *inLine) {
    inLine += strspn(inLine, " \t");
    return *inLine == '\0' || *inLine == '\n' || *inLine == '\r' || *inLine == '*' ||
           *inLine == '$';
}

// Copies the pattern file line by line, replacing the directive's lines.
void copyReplacing(FILE *inPattern, FILE *ioOut, const char *inPrefix, const char *inText) {
    size_t prefixLength = strlen(inPrefix);
    bool skipping = false;   // inside a /* */ block, or after .END
    bool placed = false;     // the replacement has been written
    bool continuing = false; // '+' lines that follow a replaced directive line are dropped
    char *line = nullptr;
    size_t capacity = 0;
    while (getline(&line, &capacity, inPattern) > 0) {
        if (continuing) {
            if (isContinuation(line))
                continue;
            if (!isBlankOrComment(line))
                continuing = false;
        }
        if (strncmp(line, "/*", 2) == 0)
            skipping = true;
        if (strstr(line, "*/") != nullptr)
            skipping = false;
        if (beginsWithNoCase(line, ".END", 4) && isLineEnd(line[4])) {
            skipping = true;
            if (!placed && inText != nullptr) {
                if (inText[0] == '\0')
                    fputc('\n', ioOut);
                writeDirective(ioOut, inText);
            }
            placed = true;
        } else if (!skipping && beginsWithNoCase(line, inPrefix, prefixLength) &&
                   isLineEnd(line[prefixLength])) {
            if (!placed)
                writeDirective(ioOut, inText);
            placed = true;
            continuing = true;
            continue;
        }
        fputs(line, ioOut);
    }
    free(line);
    if (!placed)
        writeDirective(ioOut, inText);
}

} // namespace

int16_t pattern_ReplaceDirectiveLines(const char *inPrefix, const char *inText) {
    const char *path = gSession.mPattern;
    FILE *pattern = fopen(path, "rb");
    if (pattern == nullptr) {
        viewer_ErrorDialog(path, VIEWER_TEXT_PATTERN_OPEN);
        return 0;
    }
    std::string temporary = std::string(path) + ".tmpXXXXXX";
    int descriptor = mkstemp(temporary.data());
    FILE *out = descriptor < 0 ? nullptr : fdopen(descriptor, "wb");
    if (out == nullptr) {
        if (descriptor >= 0) {
            close(descriptor);
            unlink(temporary.c_str());
        }
        fclose(pattern);
        viewer_ErrorDialog(temporary.c_str(), VIEWER_TEXT_TEMPORARY_SAVE);
        return 0;
    }
    struct stat status;
    bool done =
        fstat(fileno(pattern), &status) == 0 && fchmod(descriptor, status.st_mode & 07777) == 0;
    if (inPrefix != nullptr)
        copyReplacing(pattern, out, inPrefix, inText);
    else if (inText != nullptr)
        fputs(inText, out);
    fclose(pattern);
    done = done && !ferror(out) && fflush(out) == 0 && fsync(descriptor) == 0;
    done = fclose(out) == 0 && done;
    done = done && rename(temporary.c_str(), path) == 0;
    if (!done) {
        unlink(temporary.c_str());
        viewer_ErrorDialog(temporary.c_str(), VIEWER_TEXT_TEMPORARY_SAVE);
        return 0;
    }
    return 1;
}

int16_t pattern_UpdateDirectiveLine(const char *inPrefix, const char *inText, int16_t inSaveEditor,
                                    int16_t inRewrite, int16_t inReloadEditor) {
    T_EditorWindow *window = editor_FindByPath(gSession.mPattern);
    if (inSaveEditor && window != nullptr)
        editor_Save(window);
    if (inRewrite && !pattern_ReplaceDirectiveLines(inPrefix, inText))
        return 0;
    if (inReloadEditor && window != nullptr) {
        int32_t firstLine = editor_GetFirstVisibleLine(window);
        editor_Revert(window, 0);
        editor_ScrollLines(window, firstLine);
    }
    // The kernel's own rewrite does not make the loaded circuit out of date.
    int32_t modified = file_GetModificationTime(gSession.mPattern);
    if (modified >= 0)
        gSession.mLoadTime = modified;
    return 1;
}
