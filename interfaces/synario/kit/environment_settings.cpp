/*
 * Builds the kit's global settings from built-in defaults and then from settings files, and
 * answers lookups of attributes, constants and global nets. LoadEnvironmentSettings resets
 * everything, reads "ecs.ini" and then the preference file through the same ReadSettingsFile, and
 * finishes with steps that need the merged result: joining library lists, forcing flags and
 * scaling sheet sizes. Each section has its own merge rule, so a later file can override, reorder
 * or remove what an earlier one gave. All of it works on gEnvironmentSettings, and lookups return
 * pointers into its tables, which a new load makes invalid.
 */
#include "environment_settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "kit_build.h"
#include "kit_paths.h"
#include "platform/directories.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "product_registry.h"

T_EnvironmentSettings gEnvironmentSettings;

namespace {

// Flags an attribute line starts from, before its prefix characters act.
constexpr uint8_t kAttributeDefaultFlags = 0x27;
// File lines may use ids 0 to 249, so the built-in "Location" entry with id 253 cannot be replaced
// by a file.
constexpr int kHighestAttributeId = 249;
// Constants are numbered 0 to 19; a file line with a higher number is skipped.
constexpr int kHighestConstant = 19;

// The configuration directory of the load under way, for the "Simulator" control.
std::string sLoadingConfigDir;

bool sameText(const std::string &inA, const char *inB) {
    return strcasecmp(inA.c_str(), inB) == 0;
}

// Strips spaces and tabs at both ends, and text made up of nothing else becomes "".
std::string settingsTrim(const std::string &inText) {
    size_t first = inText.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return inText.substr(first, inText.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> settingsWords(const std::string &inText) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < inText.size()) {
        size_t start = inText.find_first_not_of(" \t", at);
        if (start == std::string::npos)
            break;
        // For the last word the end is npos, and substr then simply takes the rest of the text.
        size_t end = inText.find_first_of(" \t", start);
        words.push_back(inText.substr(start, end - start));
        at = end == std::string::npos ? inText.size() : end;
    }
    return words;
}

// The key=value lines of a section, lines without "=" left out.
std::vector<std::pair<std::string, std::string>> settingsSection(const std::string &inPath,
                                                                 const char *inSection) {
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, std::string>> entries;
    platform_ReadProfileSectionLines(inSection, inPath.c_str(), lines);
    for (const std::string &line : lines) {
        size_t equal = line.find('=');
        // A comment is recognised by ";" in the very first column. The split is at the first "=",
        // so "A = B=C" gives the key "A" and the value "B=C".
        if (line[0] == ';' || equal == std::string::npos)
            continue;
        entries.emplace_back(settingsTrim(line.substr(0, equal)),
                             settingsTrim(line.substr(equal + 1)));
    }
    return entries;
}

// The symbol case leaves the switch and shares the final return, so an unexpected table value gets
// the symbol table too.
std::vector<T_AttributeName> &attributeTable(T_AttributeTable inTable) {
    switch (inTable) {
    case ATTRIBUTES_PIN:
        return gEnvironmentSettings.mPinAttrNames;
    case ATTRIBUTES_NET:
        return gEnvironmentSettings.mNetAttrNames;
    case ATTRIBUTES_SYMBOL:
        break;
    }
    return gEnvironmentSettings.mSymAttrNames;
}

// Replaces the whole settings object, so nothing of an earlier load survives. The attribute tables
// must be listed in rising id order, because settingsAttributeNames finds its place in them by
// binary search.
void settingsDefaults() {
    gEnvironmentSettings = T_EnvironmentSettings();
    gEnvironmentSettings.mSymAttrNames = {{"InstName", 0, 0x30, 0},
                                          {"Type", 1, 0x20, 1},
                                          {"RefName", 2, 0x31, 2},
                                          {"Location", 253, 0x00, 255}};
    gEnvironmentSettings.mPinAttrNames = {{"PinName", 0, 0x21, 255},
                                          {"PinUse", 1, 0x21, 255},
                                          {"PinNum", 4, 0x31, 255},
                                          {"PinGroup", 6, 0x21, 255}};
    gEnvironmentSettings.mNetAttrNames = {{"NetName", 0, 0x20, 255}};
    // There is no notepad here: the desktop's opener shows a text file.
    gEnvironmentSettings.mEditor = "xdg-open";
    gEnvironmentSettings.mViewer = "xdg-open";
}

// Hundredths of a decimal with up to two decimals.
int settingsGrid(const std::string &inValue) {
    // Digits after the point are weighted 10 and then 1, and further ones are ignored: "2.54"
    // gives 200 + 50 + 4 = 254. A result below 1 becomes 10, which also keeps a grid read from a
    // file from being 0 when settingsConvertSheetSizes divides by it.
    int whole = atoi(inValue.c_str());
    int hundredths = whole * 100;
    size_t point = inValue.find('.');
    if (point != std::string::npos) {
        int weight = 10;
        for (size_t i = point + 1; i < inValue.size() && weight > 0 && isdigit(inValue[i]); i++) {
            hundredths += (inValue[i] - '0') * weight;
            weight /= 10;
        }
    }
    return hundredths < 1 ? 10 : hundredths;
}

// A leading lowercase letter is taken off as the class, and without one the class is -1: "bVCC"
// gives class 1 and "VCC", while "VCC" gives class -1. An all-lowercase name loses its first
// letter as well: "gnd" becomes class 6 and "nd". A net listed again, ignoring case, keeps its
// place and takes the new class.
void settingsGlobalNets(const std::string &inValue) {
    for (const std::string &word : settingsWords(inValue)) {
        int netClass = -1;
        std::string name = word;
        if (islower(static_cast<unsigned char>(word[0]))) {
            netClass = word[0] - 'a';
            name = word.substr(1);
        }
        // A word of one lowercase letter has a class but no name left.
        if (name.empty())
            continue;
        auto &nets = gEnvironmentSettings.mGlobalNets;
        auto found = std::find_if(nets.begin(), nets.end(), [&](const T_GlobalNet &inNet) {
            return sameText(inNet.mName, name.c_str());
        });
        if (found != nets.end())
            found->mClass = netClass;
        else
            nets.push_back({netClass, name});
    }
}

// Applies one line of the "Controls" section. Keys are compared without case, unknown keys are
// ignored, and since each file is applied in turn the last value wins, except for the lists, which
// grow.
void settingsControl(const std::string &inKey, const std::string &inValue) {
    T_EnvironmentSettings &settings = gEnvironmentSettings;
    const char *key = inKey.c_str();
    if (strcasecmp(key, "GlobalNets") == 0) {
        settingsGlobalNets(inValue);
        return;
    }
    if (strcasecmp(key, "Simulator") == 0) {
        // Relies on sLoadingConfigDir, which LoadEnvironmentSettings sets before it reads the
        // first file. The extension in the value is replaced by ".ini".
        settings.mSimulatorSettingsFile =
            platform_JoinPath(sLoadingConfigDir, ChangeExtension(inValue, ".ini"));
        return;
    }
    if (strcasecmp(key, "Editor") == 0) {
        settings.mEditor = inValue;
        return;
    }
    if (strcasecmp(key, "Viewer") == 0) {
        settings.mViewer = inValue;
        return;
    }
    if (strcasecmp(key, "Browser") == 0) {
        if (KitBuild() != KIT_BUILD_CROSSPROBE)
            settings.mBrowser = inValue;
        return;
    }
    if (strcasecmp(key, "MasterSymbols") == 0) {
        // Names add up over all files; a repeat that differs just in case is dropped and the first
        // spelling stays.
        for (const std::string &name : settingsWords(inValue)) {
            auto &symbols = settings.mMasterSymbols;
            if (std::none_of(symbols.begin(), symbols.end(), [&](const std::string &inSymbol) {
                    return sameText(inSymbol, name.c_str());
                }))
                symbols.push_back(name);
        }
        return;
    }
    // Only the first character decides, in either case: "y" and "Yes" both switch a flag on, while
    // any other value, the empty one included, switches it off.
    char first = static_cast<char>(toupper(static_cast<unsigned char>(inValue[0])));
    bool yes = first == 'Y';
    int number = atoi(inValue.c_str());
    static const struct {
        const char *mKey;
        bool T_EnvironmentSettings::*mFlag;
    } kFlags[] = {{"DescendingBus", &T_EnvironmentSettings::mDescendingBus},
                  {"AttributeCaps", &T_EnvironmentSettings::mAttributeCaps},
                  {"NetNameCaps", &T_EnvironmentSettings::mNetNameCaps},
                  {"FirstCharAlpha", &T_EnvironmentSettings::mFirstCharAlpha},
                  {"ShowCrossPageConnects", &T_EnvironmentSettings::mShowCrossPageConnects},
                  {"ShowSolderDots", &T_EnvironmentSettings::mShowSolderDots},
                  {"MarkOpenEnds", &T_EnvironmentSettings::mMarkOpenEnds},
                  {"ShowBorder", &T_EnvironmentSettings::mShowBorder},
                  {"RotatePinNumbers", &T_EnvironmentSettings::mRotatePinNumbers},
                  {"RotateNetNames", &T_EnvironmentSettings::mRotateNetNames}};
    for (const auto &flag : kFlags) {
        if (strcasecmp(key, flag.mKey) == 0) {
            settings.*flag.mFlag = yes;
            return;
        }
    }
    if (strcasecmp(key, "RetainParentheses") == 0) {
        static const char kPairs[] = "[]()<>{}";
        // Opening brackets stand at even positions, so "(" at 2 selects "()", while ")" at 3 falls
        // back to "[]". The test for NUL is needed because strchr would find the terminator at
        // position 8, which is even, and pair[1] would then lie outside the array.
        const char *pair = first != '\0' ? strchr(kPairs, first) : nullptr;
        if (pair == nullptr || (pair - kPairs) % 2 != 0)
            pair = kPairs;
        settings.mBusOpen = pair[0];
        settings.mBusClose = pair[1];
    } else if (strcasecmp(key, "DefaultPinNameOffset") == 0) {
        settings.mDefaultPinNameOffset = std::clamp(number, 0, 127);
    } else if (strcasecmp(key, "PinNameOffset") == 0) {
        // The product is formed in long long so that a huge number is clamped instead of
        // overflowing: 31 gives 124, and 32 gives 128, cut to 127.
        settings.mPinNameOffset = static_cast<int>(std::clamp(number * 4LL, 0LL, 127LL));
    } else if (strcasecmp(key, "HorzZones") == 0) {
        settings.mHorzZones = static_cast<int16_t>(number);
    } else if (strcasecmp(key, "VertZones") == 0) {
        settings.mVertZones = static_cast<int16_t>(number);
    } else if (strcasecmp(key, "AlphaAxis") == 0) {
        // Anything that does not start with "H" sets this, an empty value included.
        settings.mAlphaAxis = first != 'H';
    } else if (strcasecmp(key, "Grid") == 0) {
        settings.mGrid = settingsGrid(inValue);
    } else if (strcasecmp(key, "Units") == 0) {
        settings.mUnits = first == 'M' ? 2 : first == 'C' ? 1 : 0;
    }
    // "NameBarChar" and "HierarchyChar" keep "_" and ".", whatever the file says.
}

// A file the environment's libraries hold starts with these two bytes, in either order.
bool settingsIsLibraryFile(const std::string &inPath) {
    FILE *file = fopen(inPath.c_str(), "rb");
    if (file == nullptr)
        return false;
    unsigned char head[2] = {0, 0};
    size_t length = fread(head, 1, 2, file);
    fclose(file);
    return length == 2 &&
           ((head[0] == 0xA2 && head[1] == 0x2A) || (head[0] == 0x2A && head[1] == 0xA2));
}

// Merges one library section into the list. This file's paths go to the front in file order, ahead
// of those from earlier files, and a path listed again moves to its new place. With the list A, B
// and the lines C=Y, B=Y, A=N the list becomes C, A, B, then C, B, A, then C, B. Returns true when
// a problem was written to the report, so without a report the result is false.
bool settingsLibraries(const std::string &inFile, const char *inSection,
                       std::vector<std::string> &ioList, FILE *inReport) {
    bool reported = false;
    size_t insertAt = 0;
    std::string fileDir = platform_ParentDir(inFile);
    for (const auto &[path, flag] : settingsSection(inFile, inSection)) {
        // An empty flag disables the path just as "N" does; any other first character enables it.
        bool enabled = !flag.empty() && flag[0] != 'N' && flag[0] != 'n';
        std::string text = path;
        std::string macro;
        // Expands a macro at the start of the path when text follows the closing parenthesis:
        // "$(LIB)/x" becomes the product string for "LIB" followed by "/x". A macro standing alone
        // is left as it is.
        if (text.size() > 3 && text[0] == '$' && text[1] == '(') {
            size_t close = text.find(')');
            if (close != std::string::npos && close + 1 < text.size()) {
                macro = text.substr(2, close - 2);
                text = DefaultProductString(macro.c_str()) + text.substr(close + 1);
            }
        }
        text = platform_NormalizeSeparators(text.c_str());
        std::string absolute;
        // Relative paths count from the directory of the settings file, not from the working
        // directory.
        if (text.empty() || text[0] != '/')
            text = platform_JoinPath(fileDir, text);
        if (!platform_MakeAbsolute(text.c_str(), absolute))
            absolute = text;
        // The old entry goes before the flag and the path are looked at. That is how a disabled
        // line removes a library an earlier file added, and an invalid path is dropped in the same
        // way.
        auto existing = std::find(ioList.begin(), ioList.end(), absolute);
        if (existing != ioList.end()) {
            size_t index = static_cast<size_t>(existing - ioList.begin());
            ioList.erase(existing);
            // When the erased entry lay before the insertion point, the rest moved down by one,
            // and the index must follow to keep the file's order.
            if (index < insertAt)
                insertAt--;
        }
        if (!enabled)
            continue;
        if (!platform_IsDirectory(absolute) && !settingsIsLibraryFile(absolute)) {
            if (inReport != nullptr) {
                // The heading is printed once, before the section's first bad path.
                if (!reported)
                    fprintf(inReport,
                            "The %s section of %s has problems.\nPlease run the %s to correct "
                            "them.\n",
                            inSection, inFile.c_str(), "Ini Editor");
                fprintf(inReport, "\tInvalid path '%s'\n", absolute.c_str());
                if (!macro.empty())
                    fprintf(inReport, "\t\tCheck the macro $(%s).\n", macro.c_str());
                reported = true;
            }
            continue;
        }
        ioList.insert(ioList.begin() + static_cast<long>(insertAt), absolute);
        insertAt++;
    }
    return reported;
}

// A value is a run of prefix characters, an id and, for symbols, an optional number after a comma.
// "#!12,3" starts from 0x27, "#" makes it 0x67, "!" makes it 0x60, and the entry gets id 12 and
// extra 3. Each character sets or clears its own bits and none undoes another, so their order does
// not matter; unknown characters are passed over.
void settingsAttributeNames(const std::string &inFile, const char *inSection,
                            T_AttributeTable inTable) {
    std::vector<T_AttributeName> &table = attributeTable(inTable);
    for (const auto &[name, value] : settingsSection(inFile, inSection)) {
        uint8_t flags = kAttributeDefaultFlags;
        size_t at = 0;
        for (; at < value.size() && !isdigit(static_cast<unsigned char>(value[at])); at++) {
            switch (value[at]) {
            case '*':
                flags |= 0x08;
                break;
            case '!':
                flags &= ~0x07;
                break;
            case '-':
                flags &= ~0x06;
                break;
            case '$':
                flags &= ~0x04;
                break;
            case '~':
                flags &= ~0x20;
                break;
            case '#':
                flags |= 0x40;
                break;
            default:
                break;
            }
        }
        // Without a digit there is no id, and the line is ignored.
        if (at == value.size())
            continue;
        char *end = nullptr;
        long id = strtol(value.c_str() + at, &end, 10);
        if (id < 0 || id > kHighestAttributeId)
            continue;
        int extra = 255;
        if (*end == ',')
            extra = std::clamp(atoi(end + 1), 0, 255);
        // Pin and net entries carry 255 here whatever the line says, as their built-in defaults
        // do.
        if (inTable != ATTRIBUTES_SYMBOL)
            extra = 255;
        auto sameName = std::find_if(table.begin(), table.end(),
                                     [&name = name](const T_AttributeName &inEntry) {
                                         return sameText(inEntry.mName, name.c_str());
                                     });
        // A name stays with the id it first got: a line may rename an id or change its flags, but
        // cannot give a known name to a second id.
        if (sameName != table.end() && sameName->mId != id)
            continue;
        T_AttributeName entry = {name, static_cast<int>(id), flags, extra};
        // Finds the first entry with an id not below this one and replaces it on a match or
        // inserts before it, so the table stays sorted with one entry per id.
        auto place = std::lower_bound(
            table.begin(), table.end(), id,
            [](const T_AttributeName &inEntry, long inId) { return inEntry.mId < inId; });
        if (place != table.end() && place->mId == id)
            *place = entry;
        else
            table.insert(place, entry);
    }
}

// A line reads name=number,text, and just the first word of the text is kept: "3,abc def" gives
// number 3 and "abc". With nothing after the comma the constant is empty. The same merge rules
// hold as for attributes: sorted by number, one entry per number, and a known name cannot move to
// another number.
void settingsConstants(const std::string &inFile) {
    auto &constants = gEnvironmentSettings.mGlobalConstants;
    for (const auto &[name, value] : settingsSection(inFile, "GlobalConstants")) {
        size_t comma = value.find(',');
        if (comma == std::string::npos || !isdigit(static_cast<unsigned char>(value[0])))
            continue;
        int number = atoi(value.c_str());
        if (number > kHighestConstant)
            continue;
        std::vector<std::string> words = settingsWords(value.substr(comma + 1));
        std::string constant = words.empty() ? "" : words.front();
        const T_GlobalConstant *named = FindConstantByName(name.c_str());
        if (named != nullptr && named->mNumber != number)
            continue;
        auto place = std::lower_bound(constants.begin(), constants.end(), number,
                                      [](const T_GlobalConstant &inEntry, int inNumber) {
                                          return inEntry.mNumber < inNumber;
                                      });
        T_GlobalConstant entry = {name, constant, number};
        if (place != constants.end() && place->mNumber == number)
            *place = entry;
        else
            constants.insert(place, entry);
    }
}

// Stores sizes in hundredths, so "11 8.5" becomes 1100 and 850; lines with fewer than two words
// are skipped. As with libraries, a later file's sizes go to the front in their own order, which
// matters because the first size left at the end becomes the default.
void settingsSheetSizes(const std::string &inFile) {
    auto &sizes = gEnvironmentSettings.mSheetSizes;
    size_t insertAt = 0;
    for (const auto &[name, value] : settingsSection(inFile, "SchSheetSizes")) {
        std::vector<std::string> words = settingsWords(value);
        if (words.size() < 2)
            continue;
        T_SheetSize size = {name, static_cast<int32_t>(atof(words[0].c_str()) * 100),
                            static_cast<int32_t>(atof(words[1].c_str()) * 100)};
        auto existing =
            std::find_if(sizes.begin(), sizes.end(), [&name = name](const T_SheetSize &inSize) {
                // Sheet names are compared with case, unlike most names in these settings.
                return inSize.mName == name;
            });
        if (existing != sizes.end()) {
            size_t index = static_cast<size_t>(existing - sizes.begin());
            sizes.erase(existing);
            if (index < insertAt)
                insertAt--;
        }
        sizes.insert(sizes.begin() + static_cast<long>(insertAt), size);
        insertAt++;
    }
}

// A repeated key, ignoring case, takes the new value but keeps its place in the list. Lines for
// ".sch" and lines with an empty key or value are left out.
void settingsSources(const std::string &inFile) {
    auto &sources = gEnvironmentSettings.mSources;
    for (const auto &[key, value] : settingsSection(inFile, "Sources")) {
        if (key.empty() || value.empty() || sameText(key, ".sch"))
            continue;
        auto existing =
            std::find_if(sources.begin(), sources.end(), [&key = key](const auto &inSource) {
                return sameText(inSource.first, key.c_str());
            });
        if (existing != sources.end())
            existing->second = value;
        else
            sources.emplace_back(key, value);
    }
}

// Whatever the files say, these attributes keep their own flags: none can be a template.
void settingsForceFlags() {
    static const struct {
        T_AttributeTable mTable;
        int mId;
        uint8_t mFlags;
    } kForced[] = {
        {ATTRIBUTES_SYMBOL, 0, 0x30}, {ATTRIBUTES_SYMBOL, 1, 0x20}, {ATTRIBUTES_SYMBOL, 2, 0x31},
        {ATTRIBUTES_SYMBOL, 7, 0x21}, {ATTRIBUTES_PIN, 0, 0x21},    {ATTRIBUTES_PIN, 1, 0x21},
        {ATTRIBUTES_PIN, 4, 0x31},    {ATTRIBUTES_PIN, 6, 0x21},    {ATTRIBUTES_NET, 0, 0x20}};
    // Changes flags of entries that exist and adds none, so symbol attribute 7 matters just when a
    // file defined it.
    for (const auto &forced : kForced)
        for (T_AttributeName &entry : attributeTable(forced.mTable))
            if (entry.mId == forced.mId)
                entry.mFlags = forced.mFlags;
}

// Sheet sizes in grid units; sizes out of 160..16000 are dropped.
void settingsConvertSheetSizes() {
    // Must run once, after all files: the grid may come from the last one, and a second run would
    // scale the sizes again. With a grid of 10, 1100 by 850 becomes 1760 by 1360.
    T_EnvironmentSettings &settings = gEnvironmentSettings;
    auto &sizes = settings.mSheetSizes;
    for (T_SheetSize &size : sizes) {
        size.mFirst = size.mFirst * 16 / settings.mGrid;
        size.mSecond = size.mSecond * 16 / settings.mGrid;
    }
    auto outside = [](int32_t inNumber) { return inNumber < 160 || inNumber > 16000; };
    sizes.erase(std::remove_if(sizes.begin(), sizes.end(),
                               [&](const T_SheetSize &inSize) {
                                   return outside(inSize.mFirst) || outside(inSize.mSecond);
                               }),
                sizes.end());
    if (!sizes.empty()) {
        // The default takes the two numbers in swapped order, 1360 and then 1760 in that example.
        // They fit 16 bits because sizes above 16000 are already gone; with no size left the
        // default stays as it was.
        settings.mDefaultSheetSize[0] = static_cast<int16_t>(sizes.front().mSecond);
        settings.mDefaultSheetSize[1] = static_cast<int16_t>(sizes.front().mFirst);
    }
}

} // namespace

// The root comes from the product registry in the crossprobe build and from GetRootDirectory
// otherwise. An empty result means there is no root, and the caller must then not build paths from
// it.
std::string ConfigurationDirectory() {
    std::string root;
    if (KitBuild() == KIT_BUILD_CROSSPROBE) {
        if (T_Product *product = OpenProductRegistry()) {
            GetProductPath(*product, "Root", root);
            ReleaseProductRegistry(product);
        }
    } else {
        root = GetRootDirectory();
    }
    return root.empty() ? "" : platform_JoinPath(root, "config");
}

// Adds one file on top of the current settings without resetting them, so the order of calls
// decides which file wins. Returns true when any library section reported a problem.
bool ReadSettingsFile(const std::string &inPath, FILE *inReport) {
    T_EnvironmentSettings &settings = gEnvironmentSettings;
    for (const auto &[key, value] : settingsSection(inPath, "Controls"))
        settingsControl(key, value);
    bool reported =
        settingsLibraries(inPath, "ProjectLibraries", settings.mProjectLibraries, inReport);
    // The call stands on the right of |=, so it runs even after an earlier problem; with || the
    // remaining libraries would not be read.
    reported |= settingsLibraries(inPath, "SymbolLibraries", settings.mSymbolLibraries, inReport);
    reported |= settingsLibraries(inPath, "ModelLibraries", settings.mModelLibraries, inReport);
    settingsAttributeNames(inPath, "SymAttrNames", ATTRIBUTES_SYMBOL);
    settingsAttributeNames(inPath, "PinAttrNames", ATTRIBUTES_PIN);
    settingsAttributeNames(inPath, "NetAttrNames", ATTRIBUTES_NET);
    settingsConstants(inPath);
    settingsSheetSizes(inPath);
    settingsSources(inPath);
    return reported;
}

bool LoadEnvironmentSettings(FILE *inReport) {
    // Defaults come first because the readers merge into whatever is already there.
    settingsDefaults();
    T_EnvironmentSettings &settings = gEnvironmentSettings;
    sLoadingConfigDir = ConfigurationDirectory();
    bool reported = false;
    // Without a registry there is no configuration directory, and no settings file to read.
    if (!sLoadingConfigDir.empty()) {
        reported = ReadSettingsFile(platform_JoinPath(sLoadingConfigDir, "ecs.ini"), inReport);
        std::string preferences = DefaultProductSymbol("PreferenceFile");
        if (!preferences.empty()) {
            // A bare file name is looked up in the configuration directory, while anything with a
            // path is used as given.
            if (platform_IsBareName(preferences.c_str()))
                preferences = platform_JoinPath(sLoadingConfigDir, preferences);
            reported |= ReadSettingsFile(preferences, inReport);
        }
        settings.mBoardProject = sameText(DefaultProductSymbol("ProjectType"), "Board");
    }
    // Done after both files, since each may still move or remove project libraries. They go in
    // front of the symbol and model libraries, and no check for repeats is made here.
    for (auto *list : {&settings.mSymbolLibraries, &settings.mModelLibraries})
        list->insert(list->begin(), settings.mProjectLibraries.begin(),
                     settings.mProjectLibraries.end());
    // Comes after the files so that none of their flags for these attributes survives.
    settingsForceFlags();
    settingsConvertSheetSizes();
    return reported;
}

// Stops at the first callback that returns nonzero and passes that value on; 0 means every net was
// visited.
int ForEachGlobalNet(const std::function<int(const char *inName)> &inCallback) {
    for (const T_GlobalNet &net : gEnvironmentSettings.mGlobalNets)
        if (int result = inCallback(net.mName.c_str()))
            return result;
    return 0;
}

int IsGlobalNet(const char *inName) {
    for (const T_GlobalNet &net : gEnvironmentSettings.mGlobalNets)
        if (sameText(net.mName, inName))
            return 1;
    return 0;
}

// The pointer leads into the settings table, so it must not be kept over a new load or the reading
// of another file, which may move entries.
const T_AttributeName *FindAttributeById(T_AttributeTable inTable, int inId) {
    for (const T_AttributeName &entry : attributeTable(inTable))
        if (entry.mId == inId)
            return &entry;
    return nullptr;
}

const T_AttributeName *FindAttributeByName(T_AttributeTable inTable, const char *inName) {
    for (const T_AttributeName &entry : attributeTable(inTable))
        if (sameText(entry.mName, inName))
            return &entry;
    return nullptr;
}

// An id missing from the table counts as no template.
bool IsTemplateAttribute(T_AttributeTable inTable, int inId) {
    const T_AttributeName *entry = FindAttributeById(inTable, inId);
    return entry != nullptr && (entry->mFlags & kAttributeTemplate) != 0;
}

const T_GlobalConstant *FindConstantByNumber(int inNumber) {
    for (const T_GlobalConstant &constant : gEnvironmentSettings.mGlobalConstants)
        if (constant.mNumber == inNumber)
            return &constant;
    return nullptr;
}

const T_GlobalConstant *FindConstantByName(const char *inName) {
    for (const T_GlobalConstant &constant : gEnvironmentSettings.mGlobalConstants)
        if (sameText(constant.mName, inName))
            return &constant;
    return nullptr;
}

// Overwrites name and value of a constant already present; a number the settings do not hold is
// ignored, so nothing is inserted and the order by number stays intact.
void UpdateGlobalConstant(int inNumber, const std::string &inName, const std::string &inValue) {
    for (T_GlobalConstant &constant : gEnvironmentSettings.mGlobalConstants) {
        if (constant.mNumber == inNumber) {
            constant.mName = inName;
            constant.mValue = inValue;
        }
    }
}
