// A unit written as the VHDL generator writes one, built as generated units are (gnu++17): what
// the tests ask of it.
#pragma once

#include <string>

// Wakes the counting process inWakes times through dispatcher records on its clock; the count
// it reached and the text of its word signal.
long generatedUnit_Count(int inWakes, std::string *outWord);
