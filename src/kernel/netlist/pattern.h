// Rewriting the directives of the circuit's pattern file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

// Replaces the lines of one directive (lines beginning with the prefix, outside /* */ blocks
// and before .END) by the text: the first one by the text, the others dropped; without such a
// line the text goes before .END, else at the end. Without a prefix the file holds only the
// text. 1 done, 0 failed with the pattern file untouched.
int16_t pattern_ReplaceDirectiveLines(const char *inPrefix, const char *inText);
// The same for the lines of several directives, replaced together by one text.
int16_t pattern_ReplaceDirectiveGroup(const char *const *inPrefixes, int32_t inCount,
                                      const char *inText);

// The directive update of the dialogs and of KORVA_UpdatePatternFileEx: saves an editor that
// shows the pattern file, rewrites the file, reloads the editor, on request each.
int16_t pattern_UpdateDirectiveLine(const char *inPrefix, const char *inText, int16_t inSaveEditor,
                                    int16_t inRewrite, int16_t inReloadEditor);
int16_t pattern_UpdateDirectiveGroup(const char *const *inPrefixes, int32_t inCount,
                                     const char *inText, int16_t inSaveEditor, int16_t inRewrite,
                                     int16_t inReloadEditor);

// A rewrite of a pattern file line by line. Lines inside /* */ blocks and from the first .END on
// are copied as they are; every other line (with its line end) goes to mLine, which writes what
// takes its place, nothing to drop it. mBeforeEnd writes what goes before .END, or at the end
// of a file without one. With a null out the file is only read.
struct T_PatternRewrite {
    std::function<void(FILE *ioOut, const char *inLine)> mLine;
    std::function<void(FILE *ioOut)> mBeforeEnd;
};
void pattern_CopyLines(FILE *inPattern, FILE *ioOut, const T_PatternRewrite &inRewrite);
// The file rewritten beside itself and renamed over itself when complete; 0 after the error
// dialog, the file untouched.
int16_t pattern_RewriteFile(const char *inPath, const T_PatternRewrite &inRewrite);
// An editor window that shows the file: saved when its text changed, or read again keeping its
// first visible line.
void pattern_SaveEditor(const char *inPath);
void pattern_ReloadEditor(const char *inPath);
// The loaded pattern file counts as changed since the load, also when it was rewritten within
// the second of the load: the next command that needs the circuit reloads it.
void pattern_MarkChanged();
// The pattern file of the loaded circuit (a one-file netlist is its own), null without a
// loaded circuit or when the file is missing.
const char *pattern_LoadedPath();
// The loaded pattern file's present time counts as the loaded one: the kernel's own rewrite
// does not make the circuit out of date. A path (null: the loaded pattern file) that is not the
// loaded circuit's is left alone.
void pattern_KeepAsLoaded(const char *inPath);
