// Design files loaded into memory and analysed, and the vhdl/comp command.
#pragma once

#include <string>

// Loads the file (trying the VHDL extensions) as the current source; false after a message.
bool session_OpenDesignFile(const std::string &inName);
bool session_UseSourceText(const std::string &inText);
void session_FileStartHook();
// Analyses the current source with the listing that -l asks for.
int session_CompileFile(const std::string &inSource);
// The vhdl/comp command under its table word.
void session_Compile(const char *inWord);
