// The Extensions menu: entries of the section "Extensions_Menu" of the kernel's ini file, added
// to the Tools menu at interactive start-up, each calling a function of a user library or
// starting a program.
#pragma once

#include <cstdint>

// The first entry's command id; the others follow in order.
constexpr int32_t kExtensionFirstCommand = 10000;

// Reads the whole section (at most 101 entries) and appends a separator and its items to the
// Tools menu. An entry whose library, function or program cannot be found says why in a box
// and keeps a grey item.
void extension_ReadMenu();
// 1 when the command id is an entry's.
int16_t extension_IsCommand(int32_t inId);
// 1 when that entry's library and function were found, or its program exists.
int16_t extension_IsAvailable(int32_t inId);
// Calls the entry's function, or starts its program (detached, no arguments); 0 when the id is
// no entry's.
int16_t extension_Run(int32_t inId);
// The entry's status help in the prompt bar; 0 when the id is no entry's.
int16_t extension_ShowHelp(int32_t inId);
// Unloads the libraries and forgets the entries (the main window goes).
void extension_FreeAll();
// Around the build of an extension library: the entries' libraries are freed (their entries
// unavailable), then every unavailable entry is checked again.
void extension_UnloadAll();
void extension_ReloadAll();
// Compiles the C or C++ source and links it into a shared library beside it ("<base>.so"),
// its messages to the report; 1 built.
int16_t extension_CompileDll(const char *inSource);
