/* Persistent settings: the per-user and machine-wide registry values of the product, ini files
   read and written with the private-profile rules, and the preferences file of the loaded
   circuit. Readers store the default and return 0 when the value is missing or of another
   kind; numbers read from ini files may carry scale suffixes. */
#ifndef KORVA_SETTINGS_H
#define KORVA_SETTINGS_H

#include <stdint.h>

#include "korva_export.h"

/* Values under "Software\Tarsel\Korva 5.5" followed by "\<sub-key>" when one is given. */
KORVA_EXPORT int16_t KORVA_GetUserRegistryLong(const char *inSubKey, const char *inName,
                                               int32_t inDefault, int32_t *outValue);
KORVA_EXPORT int16_t KORVA_GetUserRegistryDouble(const char *inSubKey, const char *inName,
                                                 double inDefault, double *outValue);
KORVA_EXPORT int16_t KORVA_GetUserRegistryString(const char *inSubKey, const char *inName,
                                                 const char *inDefault, char *outBuffer,
                                                 int32_t inSize);
KORVA_EXPORT int16_t KORVA_SetUserRegistryLong(const char *inSubKey, const char *inName,
                                               int32_t inValue);
KORVA_EXPORT int16_t KORVA_SetUserRegistryDouble(const char *inSubKey, const char *inName,
                                                 double inValue);
KORVA_EXPORT int16_t KORVA_SetUserRegistryString(const char *inSubKey, const char *inName,
                                                 const char *inText);
KORVA_EXPORT int16_t KORVA_DeleteUserRegistry(const char *inSubKey, const char *inKeyName);
KORVA_EXPORT int16_t KORVA_GetMachineRegistryString(const char *inSubKey, const char *inName,
                                                    const char *inDefault, char *outBuffer,
                                                    int32_t inSize);
KORVA_EXPORT int16_t KORVA_SetMachineRegistryString(const char *inSubKey, const char *inName,
                                                    const char *inText);

/* A bare file name ("korva.ini") lies in the user's configuration directory. */
KORVA_EXPORT int32_t KORVA_GetPrivateProfileString(const char *inSection, const char *inKey,
                                                   const char *inDefault, char *outBuffer,
                                                   int32_t inSize, const char *inFile);
KORVA_EXPORT int16_t KORVA_WritePrivateProfileString(const char *inSection, const char *inKey,
                                                     const char *inText, const char *inFile);
KORVA_EXPORT int16_t KORVA_GetPrivateProfileLong(const char *inSection, const char *inKey,
                                                 int32_t inDefault, int32_t *outValue,
                                                 const char *inFile);
KORVA_EXPORT int16_t KORVA_GetPrivateProfileDouble(const char *inSection, const char *inKey,
                                                   double inDefault, double *outValue,
                                                   const char *inFile);

/* The file "<netlist without extension>-korva/<circuit name>.preferences". */
KORVA_EXPORT int16_t KORVA_GetCircuitPreferenceLong(const char *inSection, const char *inKey,
                                                    int32_t inDefault, int32_t *outValue);
KORVA_EXPORT int16_t KORVA_GetCircuitPreferenceDouble(const char *inSection, const char *inKey,
                                                      double inDefault, double *outValue);
KORVA_EXPORT int32_t KORVA_GetCircuitPreferenceString(const char *inSection, const char *inKey,
                                                      const char *inDefault, char *outBuffer,
                                                      int32_t inSize);
KORVA_EXPORT int16_t KORVA_SetCircuitPreferenceLong(const char *inSection, const char *inKey,
                                                    int32_t inValue);
KORVA_EXPORT int16_t KORVA_SetCircuitPreferenceDouble(const char *inSection, const char *inKey,
                                                      double inValue);
KORVA_EXPORT int16_t KORVA_SetCircuitPreferenceString(const char *inSection, const char *inKey,
                                                      const char *inText);

#endif
