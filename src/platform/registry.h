// The registry store: values under key paths such as "Software\Tarsel\Korva 5.5\Viewer", kept
// in one ini-style file of the user's configuration directory with the key path as section.
// Each value records its kind, so a number is never read back from a text value.
#pragma once

#include <cstdint>
#include <string>

// REGISTRY_CLASSES holds the automation classes the user's programs register.
enum T_RegistryRoot { REGISTRY_USER, REGISTRY_MACHINE, REGISTRY_CLASSES };

enum T_RegistryKind {
    REGISTRY_MISSING, // no such key or value
    REGISTRY_NUMBER,  // a 32-bit number
    REGISTRY_TEXT,
    REGISTRY_OTHER // a value that is neither (written by hand)
};

// The file behind the store.
std::string platform_RegistryPath();

// Reads a value; the number or the text is stored according to the kind returned.
T_RegistryKind platform_RegistryRead(T_RegistryRoot inRoot, const std::string &inKey,
                                     const char *inName, int32_t *outNumber, std::string *outText);
// Writing creates the key (and the store) when needed; false when the value is not written.
bool platform_RegistryWriteNumber(T_RegistryRoot inRoot, const std::string &inKey,
                                  const char *inName, int32_t inNumber);
bool platform_RegistryWriteText(T_RegistryRoot inRoot, const std::string &inKey, const char *inName,
                                const char *inText);
// Deletes a key with its values; a key that has sub-keys is not deleted.
bool platform_RegistryDeleteKey(T_RegistryRoot inRoot, const std::string &inKey);
