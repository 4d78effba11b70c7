#include "option_file.h"
#include "wx_text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <optional>
#include <strings.h>
#include <sys/stat.h>

#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sstream.h>

#include "platform/files.h"
#include "platform/profile.h"

namespace {

// The file's bytes pass through the configuration unchanged: each byte is one character of
// the configuration's text, whatever encoding the file uses.
wxString fileText(const std::string &inBytes) {
    return wxString(inBytes.data(), wxConvISO8859_1, inBytes.size());
}

std::string fileBytes(const wxString &inText) {
    wxCharBuffer bytes = inText.mb_str(wxConvISO8859_1);
    return std::string(bytes.data(), bytes.length());
}

const char *const kOptionGroups[] = {"Defaults", "Spice", "Verilog", "VHDL", "Library_path"};

// Values read as the netlister's profile reader reads them: trimmed, enclosing quotes dropped.
std::string readText(wxConfigBase &inConfig, const wxString &inKey, const char *inDefault) {
    return platform_IniValueText(fileBytes(inConfig.Read(inKey, wxString(inDefault))));
}

bool readYes(wxConfigBase &inConfig, const char *inKey, const char *inDefault) {
    return strcasecmp(readText(inConfig, inKey, inDefault).c_str(), "yes") == 0;
}

// The first character when it is one of the letters, else the first of the letters.
char readLetter(wxConfigBase &inConfig, const char *inKey, const char *inDefault,
                const char *inLetters) {
    std::string text = readText(inConfig, inKey, inDefault);
    return !text.empty() && strchr(inLetters, text[0]) != nullptr ? text[0] : inLetters[0];
}

// The number that ends a key ("line12" gives 12); keys without one sort last.
long keyNumber(const wxString &inKey) {
    size_t digits = inKey.length();
    while (digits > 0 && wxIsdigit(inKey[digits - 1]))
        digits--;
    unsigned long number = 0;
    if (digits == inKey.length() || !inKey.Mid(digits).ToULong(&number) || number > LONG_MAX)
        return LONG_MAX;
    return static_cast<long>(number);
}

// The values of every entry of the current group in line order. The configuration lists
// entries sorted by name, where line10 comes before line2; the files hold numbered keys in
// number order.
std::vector<std::string> groupValues(wxConfigBase &inConfig) {
    std::vector<wxString> keys;
    wxString key;
    long cookie = 0;
    for (bool more = inConfig.GetFirstEntry(key, cookie); more;
         more = inConfig.GetNextEntry(key, cookie))
        keys.push_back(key);
    std::stable_sort(keys.begin(), keys.end(), [](const wxString &inA, const wxString &inB) {
        return keyNumber(inA) < keyNumber(inB);
    });
    std::vector<std::string> values;
    for (const wxString &entry : keys)
        values.push_back(readText(inConfig, entry, ""));
    return values;
}

bool isOptionGroup(const wxString &inName) {
    return std::any_of(std::begin(kOptionGroups), std::end(kOptionGroups),
                       [&](const char *inGroup) { return inName.IsSameAs(inGroup, false); });
}

void writeYes(wxConfigBase &ioConfig, const char *inKey, bool inValue) {
    ioConfig.Write(inKey, wxString(inValue ? "yes" : "no"));
}

bool holdsLineBreak(const std::string &inText) {
    return inText.find_first_of("\r\n") != std::string::npos;
}

bool holdsLineBreakAnywhere(const NetlistOptions &inOptions) {
    const NetlistOptions &o = inOptions;
    for (const T_OptionText *text :
         {&o.backup_extension, &o.supply1, &o.supply0, &o.timescale_unit, &o.timescale_precision,
          &o.capacitor_scale, &o.capacitor_delay_coefficient, &o.net_type, &o.bus_type,
          &o.archi_name, &o.config_prefix, &o.use_lib_section})
        if (*text && holdsLineBreak(**text))
            return true;
    return std::any_of(o.libraryPaths.begin(), o.libraryPaths.end(), holdsLineBreak) ||
           std::any_of(o.libraryDefinitions.begin(), o.libraryDefinitions.end(),
                       [](const T_DefinitionLine &inNode) { return holdsLineBreak(inNode.mLine); });
}

// The configuration quotes blanks and other characters of group names with backslashes, which
// the netlister's reader would keep as part of the name. Definition names hold no bracket and
// no backslash, so every backslash of a header is such a quote.
std::string withPlainHeaders(const std::string &inText) {
    std::string result;
    bool lineStart = true;
    bool header = false;
    for (size_t i = 0; i < inText.size(); i++) {
        char character = inText[i];
        if (lineStart)
            header = character == '[';
        lineStart = character == '\n';
        if (header && character == '\\' && i + 1 < inText.size() && inText[i + 1] != '\n')
            continue;
        result += character;
    }
    return result;
}

enum class KeyKind { Yes, Letter, Text, Release, Generate };

// A key of the option groups, in the order of writing: its kind, the record's field, the
// editor's default, and for a letter the letters kept (others give the first of them).
struct T_EditorKey {
    const char *mGroup;
    const char *mKey;
    KeyKind mKind;
    const char *mDefault = "";
    bool NetlistOptions::*mYes = nullptr;
    char NetlistOptions::*mLetter = nullptr;
    T_OptionText NetlistOptions::*mText = nullptr;
    const char *mLetters = "";
};

constexpr T_EditorKey yes(const char *inGroup, const char *inKey, bool NetlistOptions::*inField,
                          const char *inDefault = "no") {
    return {inGroup, inKey, KeyKind::Yes, inDefault, inField};
}

constexpr T_EditorKey text(const char *inGroup, const char *inKey,
                           T_OptionText NetlistOptions::*inField, const char *inDefault = "") {
    return {inGroup, inKey, KeyKind::Text, inDefault, nullptr, nullptr, inField};
}

constexpr T_EditorKey letter(const char *inGroup, const char *inKey, char NetlistOptions::*inField,
                             const char *inDefault, const char *inLetters) {
    return {inGroup, inKey, KeyKind::Letter, inDefault, nullptr, inField, nullptr, inLetters};
}

using O = NetlistOptions;
const T_EditorKey kEditorKeys[] = {
    {"Defaults", "release", KeyKind::Release},
    yes("Defaults", "spice", &O::spice),
    yes("Defaults", "verilog", &O::verilog),
    yes("Defaults", "vhdl", &O::vhdl),
    letter("Defaults", "default_korvatype", &O::default_korvatype, "", "DAV"),
    yes("Defaults", "flat", &O::flat),
    yes("Defaults", "flat_busses", &O::flat_busses),
    yes("Defaults", "open_config_dialog", &O::open_config_dialog),
    text("Defaults", "backup_extension", &O::backup_extension, ".bak"),
    yes("Defaults", "show_in_korva", &O::show_in_korva),
    yes("Defaults", "create_backup_file", &O::create_backup_file),
    yes("Defaults", "add_global", &O::add_global),
    yes("Defaults", "add_dc_sources", &O::add_dc_sources),
    {"Defaults", "generate", KeyKind::Generate},
    yes("Defaults", "show_nsx", &O::show_nsx),
    yes("Defaults", "show_pat", &O::show_pat),
    yes("Defaults", "run_korva", &O::run_korva),
    yes("Spice", "add_unit", &O::add_unit),
    yes("Spice", "add_mos_multi_prefix", &O::add_mos_multi_prefix),
    yes("Spice", "add_always_prefix", &O::add_always_prefix),
    yes("Spice", "use_spice_primitive", &O::use_spice_primitive),
    yes("Verilog", "use_named_port", &O::use_named_port, "yes"),
    letter("Verilog", "case", &O::case_, "U", "UAL"),
    yes("Verilog", "global_net_as_supply", &O::global_net_as_supply),
    text("Verilog", "supply1", &O::supply1),
    text("Verilog", "supply0", &O::supply0),
    yes("Verilog", "use_define_timescale", &O::use_define_timescale),
    text("Verilog", "timescale_unit", &O::timescale_unit, "1ns"),
    text("Verilog", "timescale_precision", &O::timescale_precision, "1ps"),
    yes("Verilog", "use_define_capacitor", &O::use_define_capacitor),
    text("Verilog", "capacitor_scale", &O::capacitor_scale),
    text("Verilog", "capacitor_delay_coefficient", &O::capacitor_delay_coefficient),
    text("VHDL", "net_type", &O::net_type),
    text("VHDL", "bus_type", &O::bus_type),
    text("VHDL", "archi_name", &O::archi_name),
    text("VHDL", "config_prefix", &O::config_prefix),
    text("VHDL", "use_lib_section", &O::use_lib_section),
};

} // namespace

void ReadConfiguration(wxConfigBase &inConfig, NetlistOptions &ioOptions) {
    NetlistOptions &o = ioOptions;
    inConfig.SetPath("/Library_path");
    o.libraryPaths = groupValues(inConfig);
    for (const T_EditorKey &key : kEditorKeys) {
        inConfig.SetPath(wxString("/") + key.mGroup);
        switch (key.mKind) {
        case KeyKind::Yes:
            o.*key.mYes = readYes(inConfig, key.mKey, key.mDefault);
            break;
        case KeyKind::Letter:
            o.*key.mLetter = readLetter(inConfig, key.mKey, key.mDefault, key.mLetters);
            break;
        case KeyKind::Text:
            o.*key.mText = readText(inConfig, key.mKey, key.mDefault);
            break;
        case KeyKind::Release:
        case KeyKind::Generate:
            break;
        }
    }

    inConfig.SetPath("/");
    std::vector<wxString> definitions;
    wxString group;
    long cookie = 0;
    for (bool more = inConfig.GetFirstGroup(group, cookie); more;
         more = inConfig.GetNextGroup(group, cookie))
        if (!isOptionGroup(group))
            definitions.push_back(group);
    o.libraryDefinitions.clear();
    for (const wxString &name : definitions) {
        inConfig.SetPath("/" + name);
        for (const std::string &line : groupValues(inConfig))
            o.AddDefinitionLine(fileBytes(name), line);
    }
    inConfig.SetPath("/");
}

void WriteConfiguration(wxConfigBase &ioConfig, const NetlistOptions &inOptions) {
    const NetlistOptions &o = inOptions;
    if (!o.libraryPaths.empty()) {
        ioConfig.SetPath("/Library_path");
        for (size_t number = 0; number < o.libraryPaths.size(); number++)
            ioConfig.Write(wxString::Format("path%zu", number), fileText(o.libraryPaths[number]));
    }
    for (const T_EditorKey &key : kEditorKeys) {
        ioConfig.SetPath(wxString("/") + key.mGroup);
        switch (key.mKind) {
        case KeyKind::Yes:
            writeYes(ioConfig, key.mKey, o.*key.mYes);
            break;
        case KeyKind::Letter:
            ioConfig.Write(key.mKey, wxString(1, o.*key.mLetter));
            break;
        case KeyKind::Text:
            // A text option that was never set has no line.
            if (o.*key.mText)
                ioConfig.Write(key.mKey, fileText(*(o.*key.mText)));
            break;
        case KeyKind::Release:
            ioConfig.Write(key.mKey, wxString::Format("%d.%d.%d%s", 5, 5, 0, ""));
            break;
        case KeyKind::Generate:
            writeYes(ioConfig, key.mKey, o.generateRequested);
            break;
        }
    }

    // Groups are found without regard to case: names that differ only in case share one group,
    // whose lines then count on rather than overwrite each other.
    std::map<std::string, int> nextLine;
    for (const T_DefinitionLine &node : o.libraryDefinitions) {
        wxString group = fileText(node.mName);
        int &number = nextLine[fileBytes(group.Lower())];
        ioConfig.SetPath("/" + group);
        ioConfig.Write(wxString::Format("line%d", number++), fileText(node.mLine));
    }
    ioConfig.SetPath("/");
}

bool ReadOptionFile(const std::string &inPath, NetlistOptions &ioOptions) {
    struct stat status;
    if (stat(inPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    wxFileName file(ToWx(inPath));
    file.MakeAbsolute();
    // A configuration on a file asks the toolkit for the user's directories even when the
    // file's path is absolute: the toolkit is set up for the read when no program did.
    std::optional<wxInitializer> toolkit;
    if (wxAppConsole::GetInstance() == nullptr && !toolkit.emplace().IsOk())
        return false;
    // The configuration warns about duplicate entries in boxes of its own; the file is read
    // as the netlister reads it, quietly.
    wxLogNull quiet;
    wxFileConfig config(wxEmptyString, wxEmptyString, file.GetFullPath(), wxEmptyString,
                        wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_NO_ESCAPE_CHARACTERS,
                        wxConvISO8859_1);
    config.SetExpandEnvVars(false);
    ReadConfiguration(config, ioOptions);
    return true;
}

std::string DefinitionNameFault(const std::string &inName) {
    if (inName.find_first_of("/[]\\") != std::string::npos)
        return "A VHDL library definition name can't hold \"/\", \"[\", \"]\" or \"\\\".";
    if (holdsLineBreak(inName))
        return "A VHDL library definition name can't hold a line break.";
    return "";
}

bool OptionFileText(const NetlistOptions &inOptions, std::string &outText, std::string &outReason) {
    for (const T_DefinitionLine &node : inOptions.libraryDefinitions) {
        outReason = DefinitionNameFault(node.mName);
        if (!outReason.empty())
            return false;
    }
    // A value is one line: a line break would start another key or group.
    if (holdsLineBreakAnywhere(inOptions)) {
        outReason = "a value holds a line break";
        return false;
    }
    wxStringInputStream empty(wxEmptyString);
    wxFileConfig config(empty);
    config.SetAppName("Tarsel");
    config.SetVendorName("KorvanetConfig");
    config.SetStyle(wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_NO_ESCAPE_CHARACTERS);
    config.SetExpandEnvVars(false);
    WriteConfiguration(config, inOptions);
    wxMemoryOutputStream stream;
    if (!config.Save(stream, wxConvISO8859_1)) {
        outReason = "the configuration could not be formatted";
        return false;
    }
    std::string text(stream.GetLength(), '\0');
    stream.CopyTo(text.data(), text.size());
    outText = withPlainHeaders(text);
    return true;
}

bool WriteOptionFile(const std::string &inPath, const NetlistOptions &inOptions,
                     std::string &outReason) {
    std::string text;
    if (!OptionFileText(inOptions, text, outReason))
        return false;
    T_FileReplacement replacement;
    if (!platform_BeginReplacement(inPath.c_str(), replacement)) {
        outReason = strerror(errno);
        return false;
    }
    if (fwrite(text.data(), 1, text.size(), replacement.mFile) != text.size()) {
        int error = errno;
        platform_AbandonReplacement(replacement);
        outReason = strerror(error);
        return false;
    }
    if (!platform_CommitReplacement(replacement)) {
        outReason = strerror(errno);
        return false;
    }
    return true;
}
