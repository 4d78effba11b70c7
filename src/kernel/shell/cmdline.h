// Settings that the command line of the kernel decides.
#pragma once

// Name of the kernel preference file ("korva.ini"): a bare name, found in the user's
// configuration directory.
const char *KORVA_GetPreferenceFile();
