// Which model a gate stands for and in which order its pins' nets are written: the settings in
// korva.ini, the pin cross-reference file, the part-type cross-reference file and the part's
// own "KORVA XRF" attribute.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct T_PinCrossReference {
    std::string mName;
    int16_t mGate = 0;
    std::vector<int16_t> mPins;
};

// A record holds at most this many pin numbers.
constexpr size_t kCrossReferenceMaximumPins = 128;

// A setting of section "pads" of korva.ini, or its default.
std::string netxfer_Setting(const char *inKey);

// Reads a pin cross-reference file into a table sorted by name without regard to case; a
// malformed file gives an empty table.
void netxfer_ReadCrossReference(FILE *inFile, std::vector<T_PinCrossReference> &outTable);
// Loads the file that quillet_crossref names; false when it cannot be opened.
bool LoadCrossReference(std::vector<T_PinCrossReference> &outTable);
// The first record of that name (case ignored) and gate; null when none.
const T_PinCrossReference *FindCrossReference(const std::vector<T_PinCrossReference> &inTable,
                                              const std::string &inName, int inGate);
// The pin list of one gate in a "KORVA XRF" value; false when it has none or is malformed.
bool ParseXrfAttribute(const std::string &inValue, int inGate, std::vector<int16_t> &outPins);
// U1-A gives 1, U1-B 2; a name without "-", or ending in one, gives 1.
int GateNumberOf(const std::string &inGateName);
// Replaces every occurrence of the marker, compared without regard to case.
void netxfer_ReplaceMarker(std::string &ioText, const std::string &inMarker,
                           const std::string &inReplacement);
// The model name from a "KORVA MODEL" value: <PARTTYPE> expanded, then replaced through the
// part-type cross-reference file when it names one.
std::string netxfer_ModelName(const std::string &inModel, const std::string &inPartType);
