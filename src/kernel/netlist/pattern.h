// Rewriting the directives of the circuit's pattern file.
#pragma once

#include <cstdint>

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
