// The option file on the editor's side: the record read from and written to a configuration
// object group by group, and the file read and replaced whole. Values carry no escapes and are
// read as the netlister's profile reader reads them, so both programs see one text.
#pragma once

#include <string>

#include "netlist_options.h"

class wxConfigBase;

// Fills the record from the configuration; the record's path, name, saved flag and generate
// request stay as they were.
void ReadConfiguration(wxConfigBase &inConfig, NetlistOptions &ioOptions);
// Writes every option of the record into an empty configuration.
void WriteConfiguration(wxConfigBase &ioConfig, const NetlistOptions &inOptions);

// Reads the option file into the record; false when there is no such file.
bool ReadOptionFile(const std::string &inPath, NetlistOptions &ioOptions);
// The file's new text: exactly what WriteConfiguration writes. False, with the reason, when a
// value or a definition name cannot stand in the file (a line break, a bracket, a slash).
bool OptionFileText(const NetlistOptions &inOptions, std::string &outText, std::string &outReason);
// Replaces the file whole with OptionFileText: written beside it and renamed over it, so a
// failure keeps the old file; false with the reason.
bool WriteOptionFile(const std::string &inPath, const NetlistOptions &inOptions,
                     std::string &outReason);

// Why a definition name cannot name a group of the file ("" when it can).
std::string DefinitionNameFault(const std::string &inName);
