/*
 * Turns the option file into values, lists and the gWriterOptions snapshot. A T_Option picks a row
 * of kOptionKeys, and readKey fetches that row's value from the file named by gOptionFile, which
 * has to be settled before the first read. ReadOption and the tests built on it go back to the
 * file on each call, whereas ReadWriterOptions copies the writers' options once and derives the
 * allowed and default languages from them.
 */
#include "netlister_options.h"

#include <cstdint>
#include <strings.h>

#include "platform/paths.h"
#include "platform/profile.h"

std::string gOptionFile = "korvanet.ini";
T_WriterOptions gWriterOptions;

namespace {

// These lengths leave out the terminating null; readKey adds one character for it.
constexpr int kValueLength = 255;
constexpr int kShortTextLength = 49;
constexpr int kPathLength = 259;
constexpr int kSectionNameLength = 1023;

// T_Option is the index into this table, so the rows must stand in the order of the enumeration. A
// key added to one has to be added at the same place in the other, or later options read their
// neighbour's key.
const T_OptionKey kOptionKeys[OPTION_COUNT] = {
    {"Defaults", "spice", "no", kValueLength},
    {"Defaults", "verilog", "no", kValueLength},
    {"Defaults", "vhdl", "no", kValueLength},
    {"Defaults", "default_korvatype", "", kValueLength},
    {"Defaults", "flat", "no", kValueLength},
    {"Defaults", "flat_busses", "no", kValueLength},
    {"Defaults", "open_config_dialog", "yes", kValueLength},
    {"Defaults", "backup_extension", ".bak", kValueLength},
    {"Defaults", "create_backup_file", "no", kValueLength},
    {"Defaults", "add_global", "no", kPathLength},
    {"Defaults", "add_dc_sources", "no", kPathLength},
    {"Defaults", "generate", "yes", kValueLength},
    {"Defaults", "show_nsx", "no", kValueLength},
    {"Defaults", "show_pat", "no", kValueLength},
    {"Spice", "add_unit", "no", kValueLength},
    {"Spice", "add_mos_multi_prefix", "no", kValueLength},
    {"Spice", "add_always_prefix", "no", kValueLength},
    {"Spice", "use_spice_primitive", "no", kValueLength},
    {"Verilog", "use_named_port", "yes", kValueLength},
    {"Verilog", "case", "U", kValueLength},
    {"Verilog", "global_net_as_supply", "no", kValueLength},
    {"Verilog", "supply1", "", kValueLength},
    {"Verilog", "supply0", "", kValueLength},
    {"Verilog", "use_define_timescale", "no", kValueLength},
    {"Verilog", "timescale_unit", "1ns", kShortTextLength},
    {"Verilog", "timescale_precision", "1ps", kShortTextLength},
    {"Verilog", "use_define_capacitor", "no", kValueLength},
    {"Verilog", "capacitor_scale", "", kShortTextLength},
    {"Verilog", "capacitor_delay_coefficient", "", kShortTextLength},
    {"VHDL", "net_type", "std_logic", kValueLength},
    {"VHDL", "bus_type", "std_logic_vector()", kValueLength},
    {"VHDL", "archi_name", "SCHEMATIC", kValueLength},
    {"VHDL", "use_lib_section", "Generic", kSectionNameLength},
    {"VHDL", "global_net_as_signal", "no", kValueLength},
    {"VHDL", "signal0", "", kValueLength},
    {"VHDL", "signal1", "", kValueLength},
};

// The profile reader takes a bare name from the configuration directory; the option file
// named without a directory is the one in the working directory.
std::string optionFilePath() {
    return platform_IsBareName(gOptionFile.c_str()) ? "./" + gOptionFile : gOptionFile;
}

std::string readKey(const char *inGroup, const char *inKey, const char *inDefault, int inLength) {
    std::vector<char> buffer(static_cast<size_t>(inLength) + 1);
    int32_t length =
        platform_GetProfileString(inGroup, inKey, inDefault, buffer.data(),
                                  static_cast<int32_t>(buffer.size()), optionFilePath().c_str());
    return std::string(buffer.data(), static_cast<size_t>(length));
}

// Counting stops at the first gap: with "path0" and "path2" in the file but no "path1", only the
// value of "path0" is returned.
std::vector<std::string> readNumbered(const std::string &inGroup, const char *inKeyWord,
                                      int inLength) {
    std::vector<std::string> values;
    for (int number = 0;; number++) {
        std::string key = inKeyWord + std::to_string(number);
        std::string value = readKey(inGroup.c_str(), key.c_str(), "", inLength);
        if (value.empty())
            return values;
        values.push_back(value);
    }
}

// A single allowed language wins over the wanted one, which counts only when it is allowed.
// Otherwise Verilog goes before SPICE: mask 6 (Verilog and VHDL) with 'A' gives 'D', and mask 5
// (SPICE and VHDL) with 'D' gives 'A'. For masks 1 to 7 the result is thus an allowed language.
char defaultLanguageFor(unsigned inLanguages, char inWanted) {
    if (char single = SingleLanguage(inLanguages))
        return single;
    if (LanguageAllowed(inWanted, inLanguages))
        return inWanted;
    return (inLanguages & LANGUAGE_VERILOG) != 0 ? 'D' : 'A';
}

} // namespace

const T_OptionKey &OptionKey(T_Option inOption) {
    return kOptionKeys[inOption];
}

std::string ReadOption(T_Option inOption) {
    const T_OptionKey &key = kOptionKeys[inOption];
    return readKey(key.mGroup, key.mKey, key.mDefault, key.mLength);
}

// Not the opposite of OptionIsNo: a value such as "maybe" or "" fails both tests, so callers
// choose the one whose failure is the wanted fallback.
bool OptionIsYes(T_Option inOption) {
    return strcasecmp(ReadOption(inOption).c_str(), "yes") == 0;
}

bool OptionIsNo(T_Option inOption) {
    return strcasecmp(ReadOption(inOption).c_str(), "no") == 0;
}

// With " VDD, VCC" the first piece starts at 1 and ends at 4, and the next starts at 6 and runs to
// the end of the text. Runs of separators yield no empty pieces, so an empty name is not found.
bool NameInOptionList(T_Option inList, const std::string &inName) {
    std::string list = ReadOption(inList);
    const char *separators = " \t,;";
    for (size_t start = list.find_first_not_of(separators); start != std::string::npos;) {
        size_t end = list.find_first_of(separators, start);
        std::string piece = list.substr(start, end == std::string::npos ? end : end - start);
        if (strcasecmp(piece.c_str(), inName.c_str()) == 0)
            return true;
        start = end == std::string::npos ? end : list.find_first_not_of(separators, end);
    }
    return false;
}

std::vector<std::string> ReadLibraryPaths() {
    return readNumbered("Library_path", "path", kPathLength);
}

std::vector<std::string> ReadDefinitionLines(const std::string &inDefinition) {
    return readNumbered(inDefinition, "Line", kValueLength);
}

// Compares the whole mask, so an empty one gives 0 just as a mix of languages does.
char SingleLanguage(unsigned inLanguages) {
    switch (inLanguages) {
    case LANGUAGE_SPICE:
        return 'A';
    case LANGUAGE_VERILOG:
        return 'D';
    case LANGUAGE_VHDL:
        return 'V';
    default:
        return 0;
    }
}

// Letters are compared with their case: 'a' is refused even when SPICE is allowed, and so is the
// null character of an empty option.
bool LanguageAllowed(char inLetter, unsigned inLanguages) {
    return (inLetter == 'A' && (inLanguages & LANGUAGE_SPICE) != 0) ||
           (inLetter == 'D' && (inLanguages & LANGUAGE_VERILOG) != 0) ||
           (inLetter == 'V' && (inLanguages & LANGUAGE_VHDL) != 0);
}

void ReadWriterOptions() {
    T_WriterOptions &options = gWriterOptions;
    options.mLanguages = (OptionIsYes(OPTION_SPICE) ? LANGUAGE_SPICE : 0u) |
                         (OptionIsYes(OPTION_VERILOG) ? LANGUAGE_VERILOG : 0u) |
                         (OptionIsYes(OPTION_VHDL) ? LANGUAGE_VHDL : 0u);
    // No language chosen means all three, a mask of 1 + 2 + 4 = 7, so later code does not meet an
    // empty mask.
    if (options.mLanguages == 0)
        options.mLanguages = LANGUAGE_SPICE | LANGUAGE_VERILOG | LANGUAGE_VHDL;
    // Index 0 of an empty string is the null character, which is no allowed letter. A file without
    // any of these keys therefore gives mask 7 and default language 'D'.
    options.mDefaultLanguage =
        defaultLanguageFor(options.mLanguages, ReadOption(OPTION_DEFAULT_KORVATYPE)[0]);
    options.mFlatNetlist = OptionIsYes(OPTION_FLAT);
    options.mFlatBusses = OptionIsYes(OPTION_FLAT_BUSSES);
    options.mAddUnit = OptionIsYes(OPTION_ADD_UNIT);
    options.mAddMosMultiPrefix = OptionIsYes(OPTION_ADD_MOS_MULTI_PREFIX);
    options.mAddAlwaysPrefix = OptionIsYes(OPTION_ADD_ALWAYS_PREFIX);
    options.mUseNamedPort = OptionIsYes(OPTION_USE_NAMED_PORT);
    // Only the first character counts, and it must be a capital to have an effect; an empty value
    // stores the null character and leaves names as they are.
    options.mNameCase = ReadOption(OPTION_CASE)[0];
    options.mGlobalNetAsSupply = OptionIsYes(OPTION_GLOBAL_NET_AS_SUPPLY);
    options.mUseTimescale = OptionIsYes(OPTION_USE_DEFINE_TIMESCALE);
    // The texts that belong to a switch are read only when it is on; otherwise they are emptied,
    // so nothing from an earlier read stays behind.
    options.mTimescaleUnit = options.mUseTimescale ? ReadOption(OPTION_TIMESCALE_UNIT) : "";
    options.mTimescalePrecision =
        options.mUseTimescale ? ReadOption(OPTION_TIMESCALE_PRECISION) : "";
    options.mUseCapacitor = OptionIsYes(OPTION_USE_DEFINE_CAPACITOR);
    options.mCapacitorScale = options.mUseCapacitor ? ReadOption(OPTION_CAPACITOR_SCALE) : "";
    options.mCapacitorDelayCoefficient =
        options.mUseCapacitor ? ReadOption(OPTION_CAPACITOR_DELAY_COEFFICIENT) : "";
    options.mGlobalNetAsSignal = OptionIsYes(OPTION_GLOBAL_NET_AS_SIGNAL);
}
