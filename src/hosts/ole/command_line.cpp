/*
 * Scans a command line from left to right for a "-" whose entire remainder is a registration word,
 * and reports serving when there is none.
 */
#include "hosts/ole/command_line.h"

#include <strings.h>

T_OleStart ole_RegistrationWord(const std::string &inCommandLine) {
    for (size_t mark = inCommandLine.find('-'); mark != std::string::npos;
         mark = inCommandLine.find('-', mark + 1)) {
        // With "a-b -RegServer" the first mark leaves "b -RegServer", which fails, and the second
        // one matches.
        const char *rest = inCommandLine.c_str() + mark + 1;
        if (strcasecmp(rest, "UnregServer") == 0)
            return OLE_UNREGISTER;
        if (strcasecmp(rest, "RegServer") == 0)
            return OLE_REGISTER;
    }
    return OLE_SERVE;
}
