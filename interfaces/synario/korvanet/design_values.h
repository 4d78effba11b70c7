// The design attributes the netlister reads, by the numbers under which the environment's
// name tables store them, and the values of the design tree as the writers take them: a value
// is set when it is present, not empty and does not begin with "*"; an unset value reads as "".
#pragma once

#include <string>

#include "tree_records.h"

// A number that stands for no attribute.
constexpr int kNoAttribute = -1;
// Fixed numbers, named by no table.
constexpr int kNameAttribute = 0;
constexpr int kPinUseAttribute = 1;
constexpr int kKeepsSymbolAttribute = 9;
constexpr int kVerilogNetKindAttribute = 10;

struct T_AttributeNumbers {
    // Symbols and instances.
    int mKorvaType = 112;
    int mKorvaModel = kNoAttribute;
    int mKorvaUseModel = 111;
    int mSpiceModel = 38;
    int mSpiceLine = 39;
    int mSpiceLine2 = 40;
    int mPrefix = 8;
    int mDefSubstrate = 47;
    int mMulti = 37;
    int mLength = 36;
    int mWidth = 35;
    int mAreaS = 41;
    int mAreaD = 42;
    int mPeriS = 43;
    int mPeriD = 44;
    int mNrs = 45;
    int mNrd = 46;
    int mValue = 3;
    int mKorvaVisibility = 76;
    int mKorvaParam = 73;
    int mKorvaParamValue = 74;
    int mHiloModel = 70;
    int mKorvaStrength = 72;
    int mKorvaTimes = 71;
    int mVhdlModel = 80;
    int mVhdlFirst = 81;
    int mVhdlLast = 89;
    // Pins.
    int mKorvaPinPar = 102;
    int mKorvaPinOrder = 103;
    int mKorvaPinName = 101;
    int mVhdlPinName = 0;
    int mVhdlPinType = 30;
    int mVhdlBusPinType = 31;
    int mVhdlDefVal = 32;
    int mVhdlPinUse = 35;
    int mVhdlPinClass = 37;
    // Nets.
    int mVhdlNetType = 30;
    int mVhdlBusType = 31;
    int mVhdlNetClass = 37;
};

extern T_AttributeNumbers gAttributeNumbers;

// The number of the attribute of that name in the table ("SymAttrNames", "PinAttrNames",
// "NetAttrNames") of the preference file, else of the settings file (either path may be ""):
// leading flag characters skipped; the default when no number is given.
int LookUpAttributeNumber(const char *inTable, const char *inName, int inDefault,
                          const std::string &inPreferenceFile, const std::string &inSettingsFile);
// Looks every number up once for the run.
void ReadAttributeNumbers(const std::string &inPreferenceFile, const std::string &inSettingsFile);

bool IsSet(const std::string &inValue);
// Set values only; "" for the number that stands for no attribute.
std::string SymbolValue(T_TreeHandle inDescriptor, int inNumber);
std::string InstanceValue(T_TreeHandle inInstance, int inNumber);
std::string PinValue(T_TreeHandle inPin, int inNumber);
std::string NetValue(T_TreeHandle inNet, int inNumber);
// The instance's value as it is read, a leading "*" included.
std::string RawInstanceValue(T_TreeHandle inInstance, int inNumber);

// Names (number 0). An instance's and a net's name carry the current instance path.
std::string SymbolName(T_TreeHandle inDescriptor);
std::string InstanceNameOf(T_TreeHandle inInstance);
std::string PinNameOf(T_TreeHandle inPin);
std::string NetNameOf(T_TreeHandle inNet);
// The pin's use: "I", "O", "B", or "" and "*" when unspecified.
std::string PinUse(T_TreeHandle inPin);
