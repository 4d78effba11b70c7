// The registration words of korva_ole's command line.
#pragma once

#include <string>

enum T_OleStart { OLE_SERVE, OLE_REGISTER, OLE_UNREGISTER };

// After each "-" the whole rest of the line is compared, case ignored, with "UnregServer" and
// then with "RegServer"; the first exact match decides. A word starting with "/" is a path,
// never an option.
T_OleStart ole_RegistrationWord(const std::string &inCommandLine);
