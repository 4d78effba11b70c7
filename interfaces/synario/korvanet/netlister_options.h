// The netlister's side of its option file: every key it reads, with the default it applies when
// the key is absent and the length its reader keeps, read one key at a time at the moment the
// option is needed, so that an option editor saving the file meanwhile is seen by later reads.
// The option editor writes the same file whole; values carry no escapes on either side.
#pragma once

#include <string>
#include <vector>

// The option file of the run: "korvanet.ini" in the working directory until the run settles
// another.
extern std::string gOptionFile;

enum T_Option {
    // Defaults
    OPTION_SPICE,
    OPTION_VERILOG,
    OPTION_VHDL,
    OPTION_DEFAULT_KORVATYPE,
    OPTION_FLAT,
    OPTION_FLAT_BUSSES,
    OPTION_OPEN_CONFIG_DIALOG,
    OPTION_BACKUP_EXTENSION,
    OPTION_CREATE_BACKUP_FILE,
    OPTION_ADD_GLOBAL,
    OPTION_ADD_DC_SOURCES,
    OPTION_GENERATE,
    OPTION_SHOW_NSX,
    OPTION_SHOW_PAT,
    // Spice
    OPTION_ADD_UNIT,
    OPTION_ADD_MOS_MULTI_PREFIX,
    OPTION_ADD_ALWAYS_PREFIX,
    OPTION_USE_SPICE_PRIMITIVE,
    // Verilog
    OPTION_USE_NAMED_PORT,
    OPTION_CASE,
    OPTION_GLOBAL_NET_AS_SUPPLY,
    OPTION_SUPPLY1,
    OPTION_SUPPLY0,
    OPTION_USE_DEFINE_TIMESCALE,
    OPTION_TIMESCALE_UNIT,
    OPTION_TIMESCALE_PRECISION,
    OPTION_USE_DEFINE_CAPACITOR,
    OPTION_CAPACITOR_SCALE,
    OPTION_CAPACITOR_DELAY_COEFFICIENT,
    // VHDL
    OPTION_NET_TYPE,
    OPTION_BUS_TYPE,
    OPTION_ARCHI_NAME,
    OPTION_USE_LIB_SECTION,
    OPTION_GLOBAL_NET_AS_SIGNAL,
    OPTION_SIGNAL0,
    OPTION_SIGNAL1,
    OPTION_COUNT
};

struct T_OptionKey {
    const char *mGroup;
    const char *mKey;
    const char *mDefault;
    // Characters kept of a longer value.
    int mLength;
};

const T_OptionKey &OptionKey(T_Option inOption);

// The value in the option file, or the option's default when the key is absent; a key present
// with an empty value reads as "".
std::string ReadOption(T_Option inOption);
// True exactly when the value equals "yes" ignoring case.
bool OptionIsYes(T_Option inOption);
// True exactly when the value equals "no" ignoring case: "generate" stops the run only then.
bool OptionIsNo(T_Option inOption);
// True when the list option, split at blanks, tabs, commas and semicolons, holds the name
// (ignoring case).
bool NameInOptionList(T_Option inList, const std::string &inName);

// Numbered entries "path0", "path1"... of group "Library_path", up to the first empty or
// absent one.
std::vector<std::string> ReadLibraryPaths();
// The lines "Line0", "Line1"... of a library definition (the group of that name), up to the
// first empty or absent one.
std::vector<std::string> ReadDefinitionLines(const std::string &inDefinition);

// Allowed netlisting languages, as bits.
enum : unsigned { LANGUAGE_SPICE = 1, LANGUAGE_VERILOG = 2, LANGUAGE_VHDL = 4 };

// The options the writers consult throughout a run, read once before the netlist is written.
struct T_WriterOptions {
    unsigned mLanguages = 0;
    // 'A' SPICE, 'D' Verilog, 'V' VHDL: the language of cells without one of their own.
    char mDefaultLanguage = 0;
    bool mFlatNetlist = false;
    bool mFlatBusses = false;
    bool mAddUnit = false;
    bool mAddMosMultiPrefix = false;
    bool mAddAlwaysPrefix = false;
    bool mUseNamedPort = true;
    // 'L' lowers and 'U' raises Verilog identifiers; anything else leaves them.
    char mNameCase = 'U';
    bool mGlobalNetAsSupply = false;
    bool mUseTimescale = false;
    std::string mTimescaleUnit;
    std::string mTimescalePrecision;
    bool mUseCapacitor = false;
    std::string mCapacitorScale;
    std::string mCapacitorDelayCoefficient;
    bool mGlobalNetAsSignal = false;
};

extern T_WriterOptions gWriterOptions;

void ReadWriterOptions();
// The letter of the one language allowed; 0 when more are.
char SingleLanguage(unsigned inLanguages);
// True when the language of the letter is among the allowed ones.
bool LanguageAllowed(char inLetter, unsigned inLanguages);
