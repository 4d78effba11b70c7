// Ini files with the semantics of the Windows private-profile functions that the kernel relies
// on: sections and keys compared without regard to case, values trimmed and unquoted, default
// values, and writes that change one line and keep every other line of the file.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using T_IniEntries = std::vector<std::pair<std::string, std::string>>;

// An ini file held as its lines.
struct T_IniFile {
    std::vector<std::string> mLines;
};

// A value as the reader takes it from the text after "=": trimmed, and without the double or
// single quotes that enclose it.
std::string platform_IniValueText(const std::string &inWritten);

// Reads the file; a missing file reads as an empty one. False only when the file exists but
// cannot be read.
bool platform_IniLoad(const std::string &inPath, T_IniFile &outFile);
// Rewrites the file through a replacement (the original stays when writing fails).
bool platform_IniSave(const std::string &inPath, const T_IniFile &inFile);
// A value of the file as it is on disk; false when the file, the section or the key is missing.
// Files are parsed once and read again only after they changed.
bool platform_IniLookup(const std::string &inPath, const char *inSection, const char *inKey,
                        std::string &outValue);

std::vector<std::string> platform_IniSectionNames(const T_IniFile &inFile);
// Key and value of every key line of the first section of that name; false when the file has
// no such section.
bool platform_IniSectionEntries(const T_IniFile &inFile, const char *inSection,
                                T_IniEntries &outEntries);
bool platform_IniFindValue(const T_IniFile &inFile, const char *inSection, const char *inKey,
                           std::string &outValue);
// Replaces the key's line, or adds it at the end of its section, or adds the section at the
// end of the file.
void platform_IniSetValue(T_IniFile &ioFile, const char *inSection, const char *inKey,
                          const char *inValue);
// True when something was removed.
bool platform_IniDeleteKey(T_IniFile &ioFile, const char *inSection, const char *inKey);
bool platform_IniDeleteSection(T_IniFile &ioFile, const char *inSection);

// The path an ini file name stands for: a bare name lies in the user's configuration
// directory; '\' separates directories like '/'.
std::string platform_ProfilePath(const char *inFile);

// GetPrivateProfileString: a null section lists the section names, a null key the keys of the
// section, each terminated by a NUL and the list by a second one; otherwise the value or the
// default. Returns the number of characters copied, without the terminator.
int32_t platform_GetProfileString(const char *inSection, const char *inKey, const char *inDefault,
                                  char *outBuffer, int32_t inSize, const char *inFile);
// WritePrivateProfileString: a null key deletes the section, a null value the key. Directories
// are not created, except the configuration directory for a bare file name. 1 when written.
int16_t platform_WriteProfileString(const char *inSection, const char *inKey, const char *inValue,
                                    const char *inFile);
// Key and value of every key line of a section; false when the file or the section is missing.
bool platform_ReadProfileSection(const char *inSection, const char *inFile,
                                 T_IniEntries &outEntries);
// GetPrivateProfileSection: every line of a section that is neither blank, a comment nor a
// header, trimmed and otherwise as written (a line without "=" included, values not unquoted);
// false when the file or the section is missing.
bool platform_ReadProfileSectionLines(const char *inSection, const char *inFile,
                                      std::vector<std::string> &outLines);
