// Banner, short and long help, and the display of the session's options.
#include "vhdl_analyser/session/help.h"

#include <string>

#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/session/text.h"

// Prints the session's banner, a short help, the full or per-command help, and the current default
// options. The help texts sit in two tables, one of command lines and one of option lines, and
// help_Run walks them in order, so table order is display order. A command is known by its
// position in kHelpCommandWords: the command lines compare against that number and the option
// lines against a letter made from it. Inserting or moving a word therefore shifts the meaning of
// the letters after it, and the COMMAND_ constants must move with it. The closing null marks the
// end of the list, since the lookup is given no count.
const char *const kHelpCommandWords[] = {
    "DIRECTORY", "SETLIB",  "NEWLIB", "ADDLIB",  "REMLIB",  "UNLOCK",  "GETINFO",
    "CREATESTD", "PURGE",   "DELETE", "LAST",    "VHDL",    "COMP",    "RECOMP",
    "UPDATE",    "VERSION", "HELP",   "OPTIONS", "BROWSER", "EXTRACT", "REVERSE",
    "SH",        "LS",      "QUIT",   "EXIT",    "BYE",     nullptr};

namespace {

constexpr const char *kHelpMaker = "Korva";
constexpr const char *kHelpElaborator = "the Korva simulator";
// Below zero so that it equals no command index: headings appear in the full help and are left out
// of help on one command.
constexpr int kHelpHeading = -1;

// One printed line of help. A command whose text needs several lines, such as ADDLIB, has several
// rows with the same number, and help_Run prints them all.
struct T_HelpLine {
    int mCommand;
    const char *mText;
};

const T_HelpLine kHelpCommandLines[] = {
    {kHelpHeading,
     "LIBRARY MANAGEMENT (<lib> = physical library name, <log> = logical library name)"},
    {COMMAND_DIRECTORY, "  directory            : list design units in the working library"},
    {COMMAND_SETLIB, "  setlib <lib>         : set <lib> as working library"},
    {COMMAND_NEWLIB, "  newlib <lib>         : create library <lib> and set it as working library"},
    {COMMAND_ADDLIB, "  addlib <log> [<lib>] : add the reference to <lib> in the working library"},
    {COMMAND_ADDLIB, "                         with logical name <log> (default : <lib> = <log>)"},
    {COMMAND_REMLIB,
     "  remlib    <log>      : remove the logical reference <log> of the working library"},
    {COMMAND_REMLIB, "  remlib -r <lib>      : delete the physical library <lib> (with option -r)"},
    {COMMAND_UNLOCK, "  unlock <lib>         : restore an unclosed library"},
    {COMMAND_GETINFO, "  getinfo              : get information about the working library"},
    {COMMAND_CREATESTD, "  createstd            : install a VHDL standard environment"},
    {COMMAND_PURGE, "  purge                : delete single units (obsolete secondary units"},
    {COMMAND_PURGE, "                         for which primary unit has been deleted)"},
    {COMMAND_DELETE, "  delete <unit>        : delete the unit <unit> from the working library"},
    {COMMAND_LAST, "  last <entity>        : display the last compiled architecture of entity "
                   "named <entity>"},
    {kHelpHeading, "COMPILER"},
    {COMMAND_COMP, "  comp <filename>      : compile file <filename>"},
    {COMMAND_VHDL, "  vhdl <filename>      : compile file <filename> (equivalent to <comp>)"},
    {COMMAND_RECOMP, "  recomp <unit>        : recompile unit named <unit>"},
    {COMMAND_UPDATE, "  update [<unit>]      : create recompilation script file for unit <unit>"},
    {COMMAND_UPDATE, "                         (default: all units of the working library)"},
    {kHelpHeading, "DEBUG"},
    {COMMAND_BROWSER, "  browser              : enter the browser to the intermediate format"},
    {COMMAND_EXTRACT,
     "  extract <unit>       : create a file containing the original source of unit <unit>"},
    {COMMAND_REVERSE,
     "  reverse <unit>       : create a source file reverse-analyzed from unit <unit>"},
    {kHelpHeading, "OTHERS"},
    {COMMAND_VERSION, "  version              : display the current version of the compiler"},
    {COMMAND_HELP, "  help <command>       : display help on <command> (default: all commands)"},
    {COMMAND_OPTIONS,
     "  options              : display and/or set the options of the current QELT session"},
    {COMMAND_SH, "  sh                   : open a shell"},
    {COMMAND_LS, "  ls                   : call unix's ls"},
    {COMMAND_QUIT, "  quit|exit|bye        : quit QELT session"},
};

// Which commands show an option line: letters index kHelpCommandWords ('A' + index).
constexpr const char *kHelpAll = "ABCDEFGHIJKLMNORSTU";
// Decoded by position, H is 7 (CREATESTD), M is 12 (COMP), L is 11 (VHDL), N is 13 (RECOMP) and O
// is 14 (UPDATE). The order of letters within the string has no effect, because help_Shows scans
// all of it.
constexpr const char *kHelpCompilers = "HMLNO";

// mCommands has three cases: letters name the commands that show the line, an empty string marks a
// group title, and null marks general notes. Titles and notes both appear only in the full help.
// mText is a std::string because one row is joined from pieces when the table is built.
struct T_HelpOption {
    const char *mCommands; // null: shown by help without a command only
    std::string mText;
};

// Letters follow the positions in kHelpCommandWords: "CD" is NEWLIB and ADDLIB, "OJ" is UPDATE and
// DELETE, "TUO" is EXTRACT, REVERSE and UPDATE. An option whose text runs over several lines must
// carry the same letters on each row, or help on one command would show only part of it. The two
// -k forms for compilers and for REVERSE are separate rows because they accept different values.
const T_HelpOption kHelpOptionLines[] = {
    {"", "  -- Options for all commands:"},
    {kHelpAll, "  -w <lib>        : set <lib> as the working library"},
    {kHelpAll, "  -s NOTE|WARNING|ERROR|FAILURE : set the severity level for error messages"},
    {kHelpAll,
     "  -n              : cancel all boolean options (i.e: -v, -l, -c, -m, -x, -g, -h, -a)"},
    {kHelpAll, "  -v              : set the verbose mode"},
    {"", "  -- Option for commands NEWLIB, ADDLIB:"},
    {"CD", "  -m              : copy logical/physical mappings from other library"},
    {"", "  -- Options for commands ADDLIB, REMLIB (\"-r\" for REMLIB only):"},
    {"E", "  -r              : delete the library having the physical name of the argument"},
    {"DE", "  -f              : use the global setting file for the logical/physical mappings"},
    {"", "  -- Options for commands CREATESTD, COMP, VHDL, RECOMP, UPDATE:"},
    {kHelpCompilers, "  -k 87|92|93     : set the VHDL kind (87 = VHDL'87, 92 or 93 = VHDL'93)"},
    {kHelpCompilers,
     "  -k 87e|92e|93e  : set the operator visibility exception rule for VHDL'87 or '93"},
    {kHelpCompilers, "  -p              : interpret industry standard compiler-off/on directives"},
    {kHelpCompilers, "  -l              : compilation will generate a listing"},
    {kHelpCompilers, std::string("  -c              : compilation will generate elaboration "
                                 "p-code (for ") +
                         kHelpElaborator + ")"},
    {kHelpCompilers, "  -g              : original source is stored in binary format (default)"},
    {kHelpCompilers, "  -h              : unit internal files are compressed after compilation"},
    {kHelpCompilers, "  -i              : original source comments are inserted in binary format"},
    {kHelpCompilers,
     "  -e <Nb>         : set <Nb> as the maximum number of displayed error messages"},
    {"", "  -- Options for commands RECOMP, UPDATE:"},
    {"NO", "  -b              : recompilation will use source stored in binary format"},
    {"NO", "  -t              : recompilation will use original source text file"},
    {"", "  -- Options for commands DELETE, UPDATE:"},
    {"OJ", "  -a              : delete/update secondary unit(s) with primary unit(s)"},
    {"", "  -- Options for command REVERSE:"},
    {"U", "  -k 87|92|93|92+|93+|SAME : set the VHDL kind of the reverse-analyzer"},
    {"U", "                    87 = VHDL'87, 92 or 93 = VHDL'93 minimum,"},
    {"U", "                    92+ or 93+ = VHDL'93 maximum, SAME = same as origin"},
    {"", "  -- Options for commands EXTRACT, REVERSE, UPDATE:"},
    {"TUO", "  -o <filename>   : optional output file name"},
    {"TUO", "  -x              : \"more\" output source file (EXTRACT, REVERSE)"},
    {"TUO", "                    or execute updating script file (UPDATE)"},
    {nullptr, "ABOUT OPTIONS:"},
    {nullptr, "  Options (one-letter only) and option parameters are case insensitive,"},
    {nullptr, "  except the option parameters that are names of some directory or files."},
    {nullptr, "  If some options are specified after \"v\" (command opening an QELT session)"},
    {nullptr, "  then these options will remain the default options for all commands executed"},
    {nullptr, "  in this QELT session. Example:"},
    {nullptr, "    \"v -k93\" opens a QELT session where all compilations use VHDL'93 by default"},
    {nullptr, "  If some options are specified after a given command in a given QELT session,"},
    {nullptr, "  then these options override the session options only during the execution of "},
    {nullptr, "  the given command. Example:"},
    {nullptr, "    \"QELT> comp -k87\" always executes a VHDL'87 compilation"},
    {nullptr, "  Options of current QELT session can be listed and changed by command \"options\""},
};

// Tells whether help on one command includes this line. For RECOMP, command 13, the scan of
// "HMLNO" stops at 'N', since 'N' - 'A' is 13. An empty string ends the loop at once and gives
// false, which keeps group titles out.
bool help_Shows(const T_HelpOption &inLine, int inCommand) {
    if (inLine.mCommands == nullptr)
        return false;
    for (const char *scan = inLine.mCommands; *scan != '\0'; scan++)
        if (*scan - 'A' == inCommand)
            return true;
    return false;
}

} // namespace

void session_PrintBanner() {
    std::string rule(65, '-');
    session_Print("\n");
    session_Print("%s\n", rule.c_str());
    session_Print("- %s - %s\n", kSessionTitle, kHelpMaker);
    session_Print("%s\n", rule.c_str());
    // The three release parts are printed with %c, so each must be a single character rather than
    // a number: 10 could not be shown as a part.
    session_Print("  Release %c.%c.%c of %s\n", kSessionMajor, kSessionMinor, kSessionRevision,
                  kSessionBuildDate);
    session_Print("%s\n", rule.c_str());
    session_Print("\n");
}

// The short summary is fixed text, independent of the tables above. A command or option added to
// the tables must be added here by hand to show up in both.
void session_PrintHelp() {
    session_Print("Welcome in %s\n", kSessionTitle);
    session_Print("Commands are:\n");
    session_Print("  library  : directory newlib setlib addlib remlib\n");
    session_Print("             createstd purge delete last unlock\n");
    session_Print("  compiler : comp vhdl recomp update\n");
    session_Print("  debug    : browser extract reverse\n");
    session_Print("  others   : help version options sh ls quit exit bye\n");
    session_Print("Possible options are:\n");
    session_Print("  -w <LibName>, -s <Severity>, -k 87|93[e], -p, -e <Nb>, -v, -l,\n");
    session_Print("  -i, -c, -g, -h, -b|t, -m, -r, -f, -a, -o <Scriptfile>, -x\n");
    session_Print("Type command <help> for more details\n\n");
}

// Writes the session defaults in the form of a command line, with an option letter for each flag
// that is set. It reads mDefaults, not the options of the command now running, so a value given
// for one command alone is not what appears here.
void session_PrintOptions() {
    const T_Options &defaults = gSession.mDefaults;
    session_Print("ACTUAL OPTIONS:");
    // Any language other than the two tested is shown as "AMS".
    const char *language = defaults.mLanguage == LANGUAGE_VHDL87   ? "87"
                           : defaults.mLanguage == LANGUAGE_VHDL93 ? "93"
                                                                   : "AMS";
    // Unset flags yield empty strings, so the arguments must stay in step with the %s fields. The
    // mask keeps the severity index between 0 and 3. The "e" joins the language without a space,
    // and the "-" before the b or t belongs to the format, so one of the two is always shown:
    // VHDL'93 with the exception rule, verbose mode and stored source gives "-k 93e -v -b" among
    // the rest.
    session_Print("  -w %s -s %s -k %s%s%s%s%s%s%s%s -%s%s%s%s%s", defaults.mWorkLibrary.c_str(),
                  kSessionSeverityWords[defaults.mThreshold & 3], language,
                  defaults.mExceptionRule ? "e" : "", defaults.mDirectives ? " -p" : "",
                  defaults.mVerbose ? " -v" : "", defaults.mListing ? " -l" : "",
                  defaults.mComments ? " -i" : "", defaults.mDifferences != 0 ? " -j" : "",
                  defaults.mCopyMappings ? " -m" : "", defaults.mStoredSource ? "b" : "t",
                  defaults.mSecondaryUnits ? " -a" : "", defaults.mMore ? " -x" : "",
                  gSession.mStoreOriginalSource ? " -g" : "", "");
}

// Without a word it prints both tables whole, headings and notes included, then the current
// options. With a word it prints only the rows for that command: "recomp" becomes index 13, which
// selects its single command line and then every option row holding the letter 'N'.
void help_Run(const char *inWord) {
    if (inWord == nullptr || inWord[0] == '\0') {
        session_Print("\nCOMMANDS ARE:");
        for (const T_HelpLine &line : kHelpCommandLines)
            session_Print("%s", line.mText);
        session_Print("\nOPTIONS ARE:");
        for (const T_HelpOption &line : kHelpOptionLines)
            session_Print("%s", line.mText.c_str());
        session_PrintOptions();
        return;
    }
    // The command words are stored in capitals, so the typed word is raised to match them, and the
    // error messages below show it in capitals too.
    std::string word = text_UpcaseCopy(inWord);
    int command = lib_MatchName(word.c_str(), kHelpCommandWords);
    // The lookup has three outcomes: -1 for no match, a lower number for an ambiguous word, and
    // otherwise the index into kHelpCommandWords. Both negative cases must return before the
    // loops, since -1 is also kHelpHeading and would print every heading.
    if (command == -1) {
        session_Print("Unknown command %s", word.c_str());
        return;
    }
    if (command < -1) {
        session_Print("Ambiguous command %s", word.c_str());
        return;
    }
    for (const T_HelpLine &line : kHelpCommandLines)
        if (line.mCommand == command)
            session_Print("%s", line.mText);
    // Delays the title until a matching option turns up, so a command without options, such as
    // VERSION (letter 'P', found in no row), prints no empty section.
    bool first = true;
    for (const T_HelpOption &line : kHelpOptionLines)
        if (help_Shows(line, command)) {
            if (first)
                session_Print("  -- Possible options are:");
            first = false;
            session_Print("%s", line.mText.c_str());
        }
}
