// Small path functions of the kit. Paths from the environment's files may use "\" as well as
// "/"; there are no drive letters.
#pragma once

#include <string>

// The path with its extension (from the last "." of the file name) replaced by inExtension,
// which holds its dot, or removed when inExtension is "".
std::string ChangeExtension(const std::string &inPath, const std::string &inExtension);
// The text after the last separator.
std::string FileNamePart(const std::string &inPath);
// The absolute path ("" for ""), with "/" separators and no "." or ".." left.
std::string FullPath(const std::string &inPath);
// The directory of the absolute path: "/" when that is the root.
std::string DirectoryOf(const std::string &inPath);
// Makes that directory the working directory; a bare name or "" succeeds at once.
bool ChangeToDirectoryOf(const std::string &inPath);
