// The lines of the design's pattern file that the netlister keeps up to date: the ".GLOBAL"
// directive, DC sources on the top level's inputs and the ".LIB" lines of the library paths.
// Every update rewrites the file through a temporary file beside it that is renamed over it
// once complete, so that a failure at any step leaves the old file whole; everything but the
// updated line, comments included, stays as it was.
#pragma once

#include <string>

// Replaces (or with inKeep leaves) the first line outside /* */ blocks that begins with the
// key followed by a blank, a tab, "=" or the line's end (ignoring case), or appends the new
// line. True when the file holds the line; false after the message that says why not.
bool UpdatePatternFile(const std::string &inPatternPath, const std::string &inKey,
                       const std::string &inLine, bool inKeep);
// ".GLOBAL" with the environment's global nets that the design uses.
void WriteGlobalDirective(const std::string &inPatternPath);
// "V_<net> <net> 0 DC 0.0" for each input of the top level that only analog instances read.
void AddDcSources(const std::string &inPatternPath);
// ".LIB" and the quoted path, for each library path of the option file.
void AddLibraryLines(const std::string &inPatternPath);
