// Splitting of netlist and result-file lines into words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Splits at blanks and tabs, each bus name name[a:b] becoming one word per bit; 0 with
// "incorrect node name '%s'" on a malformed bus.
int16_t netlist_SplitLineExpandBuses(const char *inLine, std::vector<std::string> &outWords);
