// The environment's settings: "ecs.ini" in the product's configuration directory, extended by
// the product's preference file. They name the attributes of the design tree (and mark the
// templates among them), the global constants and nets, the library lists, the notation and
// the auxiliary programs. Read once at start-up into one process-wide record.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Flag bit of an attribute whose value is expanded as a template.
constexpr uint8_t kAttributeTemplate = 0x08;

struct T_AttributeName {
    std::string mName;
    int mId;
    uint8_t mFlags;
    int mExtra; // symbol attributes only: 0 to 255, 255 when not given
};

struct T_GlobalConstant {
    std::string mName;
    std::string mValue;
    int mNumber; // 0 to 19
};

struct T_GlobalNet {
    int mClass; // 0 to 25 from a prefix letter a to z, -1 without
    std::string mName;
};

struct T_SheetSize {
    std::string mName;
    int32_t mFirst;
    int32_t mSecond;
};

enum T_AttributeTable { ATTRIBUTES_SYMBOL, ATTRIBUTES_PIN, ATTRIBUTES_NET };

struct T_EnvironmentSettings {
    bool mBoardProject = false;
    int16_t mDefaultSheetSize[2] = {2720, 3520};
    std::vector<T_SheetSize> mSheetSizes;
    // Sorted by id; the constants by number.
    std::vector<T_AttributeName> mSymAttrNames;
    std::vector<T_AttributeName> mPinAttrNames;
    std::vector<T_AttributeName> mNetAttrNames;
    std::vector<T_GlobalConstant> mGlobalConstants;
    std::vector<std::string> mProjectLibraries;
    std::vector<std::string> mSymbolLibraries;
    std::vector<std::string> mModelLibraries;
    std::vector<T_GlobalNet> mGlobalNets;
    std::vector<std::string> mMasterSymbols;
    std::string mEditor;
    std::string mViewer;
    std::string mBrowser;
    std::vector<std::pair<std::string, std::string>> mSources;
    std::string mSimulatorSettingsFile;
    // Notation and drawing.
    bool mDescendingBus = true;
    char mBusOpen = '[';
    char mBusClose = ']';
    char mNameBarChar = '_';
    char mHierarchyChar = '.';
    bool mAttributeCaps = true;
    bool mNetNameCaps = true;
    bool mFirstCharAlpha = false;
    int mDefaultPinNameOffset = 36;
    int mPinNameOffset = 36;
    bool mShowCrossPageConnects = false;
    bool mShowSolderDots = true;
    bool mMarkOpenEnds = true;
    bool mShowBorder = true;
    bool mRotatePinNumbers = true;
    bool mRotateNetNames = true;
    int16_t mHorzZones = 8;
    int16_t mVertZones = 4;
    bool mAlphaAxis = false;
    int mGrid = 10; // hundredths
    int mUnits = 0; // 2 for M, 1 for C
};

extern T_EnvironmentSettings gEnvironmentSettings;

// The configuration directory: the product's root directory and "config" ("" without a
// registry, or for the cross-probing build without a product "Root").
std::string ConfigurationDirectory();
// Fills the settings record from its defaults, ecs.ini and the preference file. Library
// problems are written to the report stream when one is given; true when one was.
bool LoadEnvironmentSettings(FILE *inReport);
// Reads one settings file over what the record holds; true when a library problem was
// reported.
bool ReadSettingsFile(const std::string &inPath, FILE *inReport);

int ForEachGlobalNet(const std::function<int(const char *inName)> &inCallback);
int IsGlobalNet(const char *inName);

const T_AttributeName *FindAttributeById(T_AttributeTable inTable, int inId);
const T_AttributeName *FindAttributeByName(T_AttributeTable inTable, const char *inName);
// The SymAttrNames entry's template bit.
bool IsTemplateAttribute(T_AttributeTable inTable, int inId);
const T_GlobalConstant *FindConstantByNumber(int inNumber);
const T_GlobalConstant *FindConstantByName(const char *inName);
// The design tree may rename a constant and give it another value; unknown numbers are
// ignored.
void UpdateGlobalConstant(int inNumber, const std::string &inName, const std::string &inValue);
