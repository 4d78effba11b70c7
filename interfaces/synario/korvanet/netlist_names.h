// Names the writers share: bus names in the environment's bracket style, port and signal
// lists whose bus bits are gathered into ranges, pins in connection order, the names of
// unconnected pins and the case of Verilog identifiers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tree_records.h"

// A bus range "base[first:last]"; on failure the base is the whole name and the indexes -1.
bool ParseBusRange(const std::string &inName, std::string &outBase, int &outFirst, int &outLast);
// A bus bit "base[index]" (a range reads as its first bit); on failure the base is the whole
// name and the index -1.
bool ParseBusBit(const std::string &inName, std::string &outBase, int &outIndex);

// An entry of a port or signal list: a scalar (indexes -1) or a bus with the range of the bits
// met, and the pin or the net it came from.
struct T_PortEntry {
    std::string mName;
    int mFirst;
    int mLast;
    T_TreeHandle mPin;
    T_TreeHandle mNet;
};

// A pin and its net, each split into base name and index (-1 for a scalar).
struct T_PinNetEntry {
    std::string mPinBase;
    std::string mNetBase;
    int mPinIndex;
    int mNetIndex;
    T_TreeHandle mPin;
    T_TreeHandle mNet;
};

// Adds a pin (not a global one) to the port list under its value of the port-name attribute,
// else its own name.
void GeneratePort(std::vector<T_PortEntry> &ioList, T_TreeHandle inPin, int inPortNameAttribute);
// Adds a net of a block to the list: global nets never, external ones only when asked.
void CollectNet(std::vector<T_PortEntry> &ioList, T_TreeHandle inNet, bool inIncludeExternal);
// The net on the pin, in a flat netlist its highest-level net; 0 when the pin is open.
T_TreeHandle ConnectedNet(T_TreeHandle inPin);
// Adds a connected pin (not a global one) and its net (in a flat netlist its highest-level
// net).
void GetPinNetList(std::vector<T_PinNetEntry> &ioList, T_TreeHandle inPin);
// Grows a range to the lowest and highest index met, in the direction of its first two bits.
void ExtendRange(T_PortEntry &ioEntry, int inIndex);
// The index continues the range at its last end: next to a single index either way, one
// above the last of a rising range, one below the last of a falling one.
bool ContinuesRange(int inFirst, int inLast, int inIndex);
// Extends a range by an index next to one of its ends; any other index changes nothing.
void ExtendContiguous(int inIndex, int &ioFirst, int &ioLast);

// Visits the instance's pins that are not global: in connection order when a pin has the
// order "0" (pins of equal order in pin order, "missing order for pin %s" for each unordered
// pin at each order), else in pin order.
void WritePinsInOrder(T_TreeHandle inInstance, int inOrderAttribute,
                      const std::function<void(T_TreeHandle inPin)> &inWritePin);
// "NC<n>" with the next number that names no net of the design.
std::string NewUnconnectedName();
// The name in the case the options choose for Verilog identifiers.
std::string ApplyNameCase(const std::string &inName);
