// The library file "library.qsx": which simulator to start and how, the model file, the result
// format and the sub-circuit directories.
#pragma once

#include <string>
#include <vector>

enum T_QuassoSimulator { SIMULATOR_NONE, SIMULATOR_KORVA, SIMULATOR_ELDO };
enum T_QuassoFormat { FORMAT_BINARY = 0, FORMAT_ICD = 1, FORMAT_SPI3 = 2 };

// The library as read at start; not available when it was missing or faulty.
struct T_QuassoLibrary {
    bool mAvailable = false;
    T_QuassoSimulator mSimulator = SIMULATOR_NONE;
    // The simulator's command line, trailing blanks cut; may be empty.
    std::string mCommand;
    T_QuassoFormat mFormat = FORMAT_BINARY;
    // The file's lines as read, line ends kept.
    std::vector<std::string> mLines;
};

extern T_QuassoLibrary gQuassoLibrary;

// The name messages give the library file, which is always read from the working directory.
constexpr char kQuassoLibraryFile[] = "library.qsx";

// The value of a key (.SIMULATOR, .COMMAND, .MODEL or .FORMAT) as its key reader returns it.
bool QuassoLibraryValue(const std::vector<std::string> &inLines, const char *inKey,
                        std::string &outValue);
// Reads the library file into gQuassoLibrary, reporting what is missing or wrong.
bool QuassoReadLibrary();
// The directories listed after the .SUBCKT key, each ending with "/"; false after the message.
bool QuassoSubcircuitDirectories(std::vector<std::string> &outDirectories);
