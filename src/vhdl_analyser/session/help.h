// The command table and the texts that describe commands and options.
#pragma once

enum T_Command {
    COMMAND_DIRECTORY,
    COMMAND_SETLIB,
    COMMAND_NEWLIB,
    COMMAND_ADDLIB,
    COMMAND_REMLIB,
    COMMAND_UNLOCK,
    COMMAND_GETINFO,
    COMMAND_CREATESTD,
    COMMAND_PURGE,
    COMMAND_DELETE,
    COMMAND_LAST,
    COMMAND_VHDL,
    COMMAND_COMP,
    COMMAND_RECOMP,
    COMMAND_UPDATE,
    COMMAND_VERSION,
    COMMAND_HELP,
    COMMAND_OPTIONS,
    COMMAND_BROWSER,
    COMMAND_EXTRACT,
    COMMAND_REVERSE,
    COMMAND_SH,
    COMMAND_LS,
    COMMAND_QUIT,
    COMMAND_EXIT,
    COMMAND_BYE,
};

extern const char *const kHelpCommandWords[];

// The help command: every command, or the one the word names.
void help_Run(const char *inWord);
