// The automation class's registration in the platform registry store (classes root): the keys
// of the application and of the class with its two ProgIDs, which korva_ole writes and removes
// and through which a client finds the program to start.
#pragma once

#include <string>

// The identities, chosen once: every client and registration uses them.
constexpr const char *kTypeLibraryId = "{5E0A3C21-7B44-4D1E-9A63-2F1C8B7D4E01}";
constexpr const char *kInterfaceId = "{5E0A3C22-7B44-4D1E-9A63-2F1C8B7D4E01}";
constexpr const char *kClassId = "{5E0A3C23-7B44-4D1E-9A63-2F1C8B7D4E01}";
constexpr const char *kApplicationId = "{5E0A3C24-7B44-4D1E-9A63-2F1C8B7D4E01}";

// Writes the keys with inProgramPath (absolute) as the class's LocalServer32; writing them
// again leaves one set. False with the reason when a value cannot be written.
bool registration_Register(const std::string &inProgramPath, std::string &outReason);
// Removes the application's keys, the ProgIDs and the class's key with its sub-keys; the AppID
// and CLSID roots and whatever else they hold stay.
void registration_Unregister();
// The registered program (LocalServer32); false when the class is not registered.
bool registration_ServerPath(std::string &outPath);
