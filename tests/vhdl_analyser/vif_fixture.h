// Libraries built by code with the analyser's own store, symbol table and unit writer, for tests
// that need analysed units before the analyser reads them from text: STD with package STANDARD
// (its types in the order the analysis takes them, and the predefined attributes of the language
// in its region "$") and WORK with package FIX, whose VHDL text GHDL analyses alike.
#pragma once

#include <string>

#include "vhdl_analyser/semantics_sm/analysis.h"

// Language kinds, as a design unit records them.
enum FixtureLanguage { FIXTURE_VHDL87 = 0, FIXTURE_VHDL93 = 1, FIXTURE_AMS = 2 };

// Writes the libraries STD and WORK (mapping STD) below the directory, made when missing, and
// FIX's text there as "fix.vhd"; false after a message.
bool fixture_WriteLibraries(const std::string &inDirectory, FixtureLanguage inLanguage);
// Builds package FIX as the unit under analysis, in the library of the logical name, after
// loading STD.STANDARD from the libraries the working library maps; returns its design unit.
vifNode fixture_BuildFix(const char *inLibrary, FixtureLanguage inLanguage);
// FIX's VHDL text: the positions of its declarations are those of the nodes.
std::string fixture_FixText(FixtureLanguage inLanguage);
