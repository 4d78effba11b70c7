// Rewriting the directives of the circuit's pattern file.
#pragma once

#include <cstdint>

// Replaces the lines of one directive (lines beginning with the prefix, outside /* */ blocks
// and before .END) by the text: the first one by the text, the others dropped; without such a
// line the text goes before .END, else at the end. Without a prefix the file holds only the
// text. 1 done, 0 failed with the pattern file untouched.
int16_t pattern_ReplaceDirectiveLines(const char *inPrefix, const char *inText);

// The directive update of the dialogs and of KORVA_UpdatePatternFileEx: saves an editor that
// shows the pattern file, rewrites the file, reloads the editor, on request each.
int16_t pattern_UpdateDirectiveLine(const char *inPrefix, const char *inText, int16_t inSaveEditor,
                                    int16_t inRewrite, int16_t inReloadEditor);
