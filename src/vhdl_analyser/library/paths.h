// Library paths: expansion of variables and "~", absolute and relative forms. A library path
// is kept absolute, with "." and ".." and doubled or trailing '/' removed, case as written,
// and compared as bytes.
#pragma once

#include <string>

std::string lib_ExpandPathVariables(const char *inText);
std::string lib_MakeAbsolutePath(const char *inName);
// The name made absolute against the directory that holds inBase.
std::string lib_JoinPath(const char *inName, const std::string &inBase);
// The absolute path expressed from the directory that holds inBase.
std::string lib_MakeRelativePath(const std::string &inPath, const std::string &inBase);
