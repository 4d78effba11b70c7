// Pattern-file rewriting. The new text is written to a temporary file in the same directory
// and renamed over the pattern file only once it is complete, so a failure at any point
// leaves the user's file as it was.
#include "kernel/netlist/pattern.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <strings.h>

#include "kernel/core/editors.h"
#include "kernel/core/file.h"
#include "kernel/core/report.h"
#include "kernel/core/session.h"
#include "korva/files.h"
#include "korva/shell.h"
#include "platform/files.h"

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

// A directive's line: one of the prefixes (without regard to case), then the line's end or a
// blank.
bool beginsWithAny(const char *inLine, const char *const *inPrefixes, int32_t inCount) {
    for (int32_t i = 0; i < inCount; i++) {
        size_t length = strlen(inPrefixes[i]);
        if (beginsWithNoCase(inLine, inPrefixes[i], length) && isLineEnd(inLine[length]))
            return true;
    }
    return false;
}

// Copies the pattern file line by line, replacing the lines of the directives by the text,
// written where the first of them stood.
void copyReplacing(FILE *inPattern, FILE *ioOut, const char *const *inPrefixes, int32_t inCount,
                   const char *inText) {
    bool placed = false;     // the replacement has been written
    bool continuing = false; // '+' lines that follow a replaced directive line are dropped
    auto place = [&](FILE *ioTo) {
        if (!placed)
            writeDirective(ioTo, inText);
        placed = true;
    };
    pattern_CopyLines(inPattern, ioOut,
                      {[&](FILE *ioTo, const char *inLine) {
                           if (continuing) {
                               if (isContinuation(inLine))
                                   return;
                               if (!isBlankOrComment(inLine))
                                   continuing = false;
                           }
                           if (beginsWithAny(inLine, inPrefixes, inCount)) {
                               place(ioTo);
                               continuing = true;
                               return;
                           }
                           fputs(inLine, ioTo);
                       },
                       place});
}

// Writes the file anew through the copy function, from the old text (a regular file: a device
// or a pipe is refused as a file that cannot be opened) to a replacement beside it, renamed
// over it once complete; false after the error dialog, the file untouched.
bool rewritePatternFile(const char *inPath, const std::function<void(FILE *, FILE *)> &inCopy) {
    FILE *pattern = file_OpenText(inPath);
    if (pattern == nullptr) {
        viewer_ErrorDialog(inPath, VIEWER_TEXT_PATTERN_OPEN);
        return false;
    }
    T_FileReplacement replacement;
    bool done = platform_BeginReplacement(inPath, replacement);
    if (done) {
        inCopy(pattern, replacement.mFile);
        done = platform_CommitReplacement(replacement);
    }
    fclose(pattern);
    if (!done)
        viewer_ErrorDialog(replacement.mTemporary.empty() ? inPath : replacement.mTemporary.c_str(),
                           VIEWER_TEXT_TEMPORARY_SAVE);
    return done;
}

// Every line that begins with the prefix (without regard to case) becomes the replacement,
// or goes when there is none; without such a line the replacement is appended.
void copyReplacingEvery(FILE *inPattern, FILE *ioOut, const char *inPrefix,
                        const char *inReplacement) {
    size_t prefixLength = strlen(inPrefix);
    bool matched = false;
    char *line = nullptr;
    size_t capacity = 0;
    while (getline(&line, &capacity, inPattern) > 0) {
        if (beginsWithNoCase(line, inPrefix, prefixLength)) {
            writeDirective(ioOut, inReplacement);
            matched = true;
        } else {
            fputs(line, ioOut);
        }
    }
    free(line);
    if (!matched)
        writeDirective(ioOut, inReplacement);
}

} // namespace

void pattern_CopyLines(FILE *inPattern, FILE *ioOut, const T_PatternRewrite &inRewrite) {
    bool inComment = false;
    bool ended = false; // .END was met: the rest is copied as it is
    char *line = nullptr;
    size_t capacity = 0;
    while (getline(&line, &capacity, inPattern) > 0) {
        if (!ended && strncmp(line, "/*", 2) == 0)
            inComment = true;
        bool active = !ended && !inComment;
        if (strstr(line, "*/") != nullptr)
            inComment = false;
        if (active && beginsWithNoCase(line, ".END", 4) && isLineEnd(line[4])) {
            inRewrite.mBeforeEnd(ioOut);
            ended = true;
        } else if (active) {
            inRewrite.mLine(ioOut, line);
            continue;
        }
        if (ioOut != nullptr)
            fputs(line, ioOut);
    }
    free(line);
    if (!ended)
        inRewrite.mBeforeEnd(ioOut);
}

int16_t pattern_RewriteFile(const char *inPath, const T_PatternRewrite &inRewrite) {
    return rewritePatternFile(inPath, [&](FILE *inPattern, FILE *ioOut) {
        pattern_CopyLines(inPattern, ioOut, inRewrite);
    });
}

void pattern_SaveEditor(const char *inPath) {
    // An unchanged editor holds the text of its last load or save: writing it would undo what
    // others wrote to the file since.
    void *window = editors_FindByPath(inPath);
    if (window != nullptr && editors_IsModified(window))
        editors_Save(window);
}

void pattern_ReloadEditor(const char *inPath) {
    if (void *window = editors_FindByPath(inPath)) {
        int32_t firstLine = editors_GetFirstVisibleLine(window);
        editors_Revert(window, 0);
        editors_ScrollLines(window, firstLine);
    }
}

const char *pattern_LoadedPath() {
    return gSession.mLoaded && gSession.mPattern[0] != '\0' &&
                   file_GetModificationTime(gSession.mPattern) >= 0
               ? gSession.mPattern
               : nullptr;
}

void pattern_MarkChanged() {
    int32_t modified = file_GetModificationTime(gSession.mPattern);
    if (modified >= 0 && gSession.mLoadTime >= modified)
        gSession.mLoadTime = modified - 1;
}

void pattern_KeepAsLoaded(const char *inPath) {
    if (inPath != nullptr && strcmp(inPath, gSession.mPattern) != 0)
        return;
    int32_t modified = file_GetModificationTime(gSession.mPattern);
    if (modified >= 0)
        gSession.mLoadTime = modified;
}

int16_t pattern_ReplaceDirectiveLines(const char *inPrefix, const char *inText) {
    return pattern_ReplaceDirectiveGroup(&inPrefix, inPrefix != nullptr ? 1 : 0, inText);
}

int16_t pattern_ReplaceDirectiveGroup(const char *const *inPrefixes, int32_t inCount,
                                      const char *inText) {
    return rewritePatternFile(gSession.mPattern, [&](FILE *inPattern, FILE *ioOut) {
        if (inCount > 0)
            copyReplacing(inPattern, ioOut, inPrefixes, inCount, inText);
        else if (inText != nullptr)
            fputs(inText, ioOut);
    });
}

int16_t KORVA_UpdatePatternFile(const char *inPath, const char *inPrefix,
                                const char *inReplacement) {
    char path[KORVA_PATH_SIZE];
    if (inPath != nullptr)
        snprintf(path, sizeof path, "%s", inPath);
    else if (!gSession.mLoaded || file_ReplaceExtension(path, gSession.mNetlist, ".pat") != 0)
        return 1;
    if (inPrefix == nullptr)
        return 1;
    return rewritePatternFile(path,
                              [&](FILE *inPattern, FILE *ioOut) {
                                  copyReplacingEvery(inPattern, ioOut, inPrefix, inReplacement);
                              })
               ? 0
               : 1;
}

int16_t KORVA_UpdatePatternFileEx(const char *inPattern, const char *inReplacement, int16_t inSave,
                                  int16_t inUpdate, int16_t inRevert) {
    return pattern_UpdateDirectiveLine(inPattern, inReplacement, inSave, inUpdate, inRevert);
}

int16_t pattern_UpdateDirectiveLine(const char *inPrefix, const char *inText, int16_t inSaveEditor,
                                    int16_t inRewrite, int16_t inReloadEditor) {
    return pattern_UpdateDirectiveGroup(&inPrefix, inPrefix != nullptr ? 1 : 0, inText,
                                        inSaveEditor, inRewrite, inReloadEditor);
}

int16_t pattern_UpdateDirectiveGroup(const char *const *inPrefixes, int32_t inCount,
                                     const char *inText, int16_t inSaveEditor, int16_t inRewrite,
                                     int16_t inReloadEditor) {
    if (inSaveEditor)
        pattern_SaveEditor(gSession.mPattern);
    if (inRewrite && !pattern_ReplaceDirectiveGroup(inPrefixes, inCount, inText))
        return 0;
    if (inReloadEditor)
        pattern_ReloadEditor(gSession.mPattern);
    // The kernel's own rewrite does not make the loaded circuit out of date.
    pattern_KeepAsLoaded(nullptr);
    return 1;
}
