#include "option_file.h"
#include "wx_text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <strings.h>
#include <sys/stat.h>

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sstream.h>

#include "platform/files.h"
#include "platform/profile.h"

namespace {

const char *const kOptionGroups[] = {"Defaults", "Spice", "Verilog", "VHDL", "Library_path"};

// Values read as the netlister's profile reader reads them: trimmed, enclosing quotes dropped.
std::string readText(wxConfigBase &inConfig, const wxString &inKey, const char *inDefault) {
    return platform_IniValueText(FromWx(inConfig.Read(inKey, wxString(inDefault))));
}

bool readYes(wxConfigBase &inConfig, const char *inKey, const char *inDefault) {
    return strcasecmp(readText(inConfig, inKey, inDefault).c_str(), "yes") == 0;
}

// The first character when it is one of the letters, else the fallback.
char readLetter(wxConfigBase &inConfig, const char *inKey, const char *inDefault,
                const char *inLetters, char inFallback) {
    std::string text = readText(inConfig, inKey, inDefault);
    return !text.empty() && strchr(inLetters, text[0]) != nullptr ? text[0] : inFallback;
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

void writeLetter(wxConfigBase &ioConfig, const char *inKey, char inLetter) {
    ioConfig.Write(inKey, wxString(1, inLetter));
}

void writeText(wxConfigBase &ioConfig, const char *inKey, const T_OptionText &inText) {
    if (inText)
        ioConfig.Write(inKey, ToWx(*inText));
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

} // namespace

void ReadConfiguration(wxConfigBase &inConfig, NetlistOptions &ioOptions) {
    NetlistOptions &o = ioOptions;
    inConfig.SetPath("/Library_path");
    o.libraryPaths = groupValues(inConfig);

    inConfig.SetPath("/Defaults");
    o.spice = readYes(inConfig, "spice", "no");
    o.verilog = readYes(inConfig, "verilog", "no");
    o.vhdl = readYes(inConfig, "vhdl", "no");
    o.default_korvatype = readLetter(inConfig, "default_korvatype", "", "ADV", 'D');
    o.flat = readYes(inConfig, "flat", "no");
    o.flat_busses = readYes(inConfig, "flat_busses", "no");
    o.open_config_dialog = readYes(inConfig, "open_config_dialog", "no");
    o.backup_extension = readText(inConfig, "backup_extension", ".bak");
    o.show_in_korva = readYes(inConfig, "show_in_korva", "no");
    o.create_backup_file = readYes(inConfig, "create_backup_file", "no");
    o.add_global = readYes(inConfig, "add_global", "no");
    o.add_dc_sources = readYes(inConfig, "add_dc_sources", "no");
    o.show_nsx = readYes(inConfig, "show_nsx", "no");
    o.show_pat = readYes(inConfig, "show_pat", "no");
    o.run_korva = readYes(inConfig, "run_korva", "no");

    inConfig.SetPath("/Spice");
    o.add_unit = readYes(inConfig, "add_unit", "no");
    o.add_mos_multi_prefix = readYes(inConfig, "add_mos_multi_prefix", "no");
    o.add_always_prefix = readYes(inConfig, "add_always_prefix", "no");
    o.use_spice_primitive = readYes(inConfig, "use_spice_primitive", "no");

    inConfig.SetPath("/Verilog");
    o.use_named_port = readYes(inConfig, "use_named_port", "yes");
    o.case_ = readLetter(inConfig, "case", "U", "ALU", 'U');
    o.global_net_as_supply = readYes(inConfig, "global_net_as_supply", "no");
    o.supply1 = readText(inConfig, "supply1", "");
    o.supply0 = readText(inConfig, "supply0", "");
    o.use_define_timescale = readYes(inConfig, "use_define_timescale", "no");
    o.timescale_unit = readText(inConfig, "timescale_unit", "1ns");
    o.timescale_precision = readText(inConfig, "timescale_precision", "1ps");
    o.use_define_capacitor = readYes(inConfig, "use_define_capacitor", "no");
    o.capacitor_scale = readText(inConfig, "capacitor_scale", "");
    o.capacitor_delay_coefficient = readText(inConfig, "capacitor_delay_coefficient", "");

    inConfig.SetPath("/VHDL");
    o.net_type = readText(inConfig, "net_type", "");
    o.bus_type = readText(inConfig, "bus_type", "");
    o.archi_name = readText(inConfig, "archi_name", "");
    o.config_prefix = readText(inConfig, "config_prefix", "");
    o.use_lib_section = readText(inConfig, "use_lib_section", "");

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
            o.AddDefinitionLine(FromWx(name), line);
    }
    inConfig.SetPath("/");
}

void WriteConfiguration(wxConfigBase &ioConfig, const NetlistOptions &inOptions) {
    const NetlistOptions &o = inOptions;
    if (!o.libraryPaths.empty()) {
        ioConfig.SetPath("/Library_path");
        for (size_t number = 0; number < o.libraryPaths.size(); number++)
            ioConfig.Write(wxString::Format("path%zu", number), ToWx(o.libraryPaths[number]));
    }

    ioConfig.SetPath("/Defaults");
    ioConfig.Write("release", wxString::Format("%d.%d.%d%s", 5, 5, 0, ""));
    writeYes(ioConfig, "spice", o.spice);
    writeYes(ioConfig, "verilog", o.verilog);
    writeYes(ioConfig, "vhdl", o.vhdl);
    writeLetter(ioConfig, "default_korvatype", o.default_korvatype);
    writeYes(ioConfig, "flat", o.flat);
    writeYes(ioConfig, "flat_busses", o.flat_busses);
    writeYes(ioConfig, "open_config_dialog", o.open_config_dialog);
    writeText(ioConfig, "backup_extension", o.backup_extension);
    writeYes(ioConfig, "show_in_korva", o.show_in_korva);
    writeYes(ioConfig, "create_backup_file", o.create_backup_file);
    writeYes(ioConfig, "add_global", o.add_global);
    writeYes(ioConfig, "add_dc_sources", o.add_dc_sources);
    writeYes(ioConfig, "generate", o.generateRequested);
    writeYes(ioConfig, "show_nsx", o.show_nsx);
    writeYes(ioConfig, "show_pat", o.show_pat);
    writeYes(ioConfig, "run_korva", o.run_korva);

    ioConfig.SetPath("/Spice");
    writeYes(ioConfig, "add_unit", o.add_unit);
    writeYes(ioConfig, "add_mos_multi_prefix", o.add_mos_multi_prefix);
    writeYes(ioConfig, "add_always_prefix", o.add_always_prefix);
    writeYes(ioConfig, "use_spice_primitive", o.use_spice_primitive);

    ioConfig.SetPath("/Verilog");
    writeYes(ioConfig, "use_named_port", o.use_named_port);
    writeLetter(ioConfig, "case", o.case_);
    writeYes(ioConfig, "global_net_as_supply", o.global_net_as_supply);
    writeText(ioConfig, "supply1", o.supply1);
    writeText(ioConfig, "supply0", o.supply0);
    writeYes(ioConfig, "use_define_timescale", o.use_define_timescale);
    writeText(ioConfig, "timescale_unit", o.timescale_unit);
    writeText(ioConfig, "timescale_precision", o.timescale_precision);
    writeYes(ioConfig, "use_define_capacitor", o.use_define_capacitor);
    writeText(ioConfig, "capacitor_scale", o.capacitor_scale);
    writeText(ioConfig, "capacitor_delay_coefficient", o.capacitor_delay_coefficient);

    ioConfig.SetPath("/VHDL");
    writeText(ioConfig, "net_type", o.net_type);
    writeText(ioConfig, "bus_type", o.bus_type);
    writeText(ioConfig, "archi_name", o.archi_name);
    writeText(ioConfig, "config_prefix", o.config_prefix);
    writeText(ioConfig, "use_lib_section", o.use_lib_section);

    // Groups are found without regard to case: names that differ only in case share one group,
    // whose lines then count on rather than overwrite each other.
    std::map<std::string, int> nextLine;
    for (const T_DefinitionLine &node : o.libraryDefinitions) {
        wxString group = ToWx(node.mName);
        int &number = nextLine[FromWx(group.Lower())];
        ioConfig.SetPath("/" + group);
        ioConfig.Write(wxString::Format("line%d", number++), ToWx(node.mLine));
    }
    ioConfig.SetPath("/");
}

bool ReadOptionFile(const std::string &inPath, NetlistOptions &ioOptions) {
    struct stat status;
    if (stat(inPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    wxFileName file(ToWx(inPath));
    file.MakeAbsolute();
    // The configuration warns about duplicate entries in boxes of its own; the file is read
    // as the netlister reads it, quietly.
    wxLogNull quiet;
    wxFileConfig config(wxEmptyString, wxEmptyString, file.GetFullPath(), wxEmptyString,
                        wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_NO_ESCAPE_CHARACTERS);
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
    if (!config.Save(stream, wxConvUTF8)) {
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
