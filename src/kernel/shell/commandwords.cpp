#include "korva/messages.h"
#include "korva/shell.h"

// STANDIN: the table of menu command words arrives with the command-word exports; until then
// every word is unknown.
int16_t KORVA_RunMenuCommand(const char *inStrItem) {
    KORVA_SetMessageInPromptBar("KORVA_RunMenuCommand: don't know how to handle '%s'", inStrItem);
    return 0;
}
