// netxfer: carries the design open in PowerLogic to the simulator (netlist, pattern file and
// name map) and operating-point results back into it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "crossref.h"
#include "platform/profile.h"
#include "powerlogic_link.h"

// What one run knows: the link, the objects it works on and the lists the netlist job fills.
struct T_NetxferRun {
    T_PowerLogic mLink;
    uint32_t mApplication = kPowerLogicApplication;
    uint32_t mDocument = 0;
    std::vector<std::string> mErrors;
    std::vector<std::string> mMappings;
    int mUnconnected = 0;
    int mInstances = 0;
    T_IniFile mNameMap;
    std::vector<T_PinCrossReference> mCrossReferences;
};

// An attribute of a part or net by exact name; false when the object has none.
bool netxfer_Attribute(const T_NetxferRun &inRun, uint32_t inAttributes, const std::string &inName,
                       std::string &outValue);
// The part's "KORVA VISIBILITY" hides it.
bool netxfer_IsHidden(const T_NetxferRun &inRun, uint32_t inAttributes);
// The element kind: "KORVA PREFIX" with its first character in upper case, "X" when absent.
std::string netxfer_Kind(const T_NetxferRun &inRun, uint32_t inAttributes);
enum T_ElementKind {
    ELEMENT_PASSIVE,
    ELEMENT_SEMICONDUCTOR,
    ELEMENT_DC_SOURCE,
    ELEMENT_SINE_SOURCE,
    ELEMENT_PWL_SOURCE,
    ELEMENT_PULSE_SOURCE,
    ELEMENT_VOLTAGE_CONTROLLED,
    ELEMENT_CURRENT_CONTROLLED,
    ELEMENT_CLOCK,
    ELEMENT_TRACE,
    ELEMENT_COUPLING,
    ELEMENT_SUBCIRCUIT,
};
T_ElementKind netxfer_Classify(const std::string &inKind);
// The letter the instance names of a kind start with.
char netxfer_KindLetter(const std::string &inKind);

// Adds the line unless the list holds it already.
void netxfer_AddOnce(std::vector<std::string> &ioList, const std::string &inLine);

std::string MapInstanceName(T_NetxferRun &ioRun, const std::string &inName);
std::string MapNetName(T_NetxferRun &ioRun, const std::string &inName);
// The simulator's name of a gate of a kind with that letter.
std::string netxfer_InstanceName(T_NetxferRun &ioRun, const std::string &inGateName, char inLetter);

// Replaces the first line of the pattern file that the key matches (outside /* */ blocks), drops
// later ones, or appends the line; an empty line only removes. False when the file cannot be
// read or written.
bool UpdatePatternLine(const std::string &inPath, const std::string &inKey,
                       const std::string &inLine);

bool NetxferWriteNetlist(T_NetxferRun &ioRun);
bool NetxferBackAnnotate(T_NetxferRun &ioRun);

void netxfer_ShowStatus(const T_NetxferRun &inRun, const std::string &inText);
void netxfer_ShowProgress(const T_NetxferRun &inRun, int inPercent);

int NetxferMain(int argc, char **argv);
