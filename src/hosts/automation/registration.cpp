// Registration scripts as key lists: what registering writes is exactly what unregistering
// removes, so a second registration overwrites the same values.
#include "hosts/automation/registration.h"

#include <vector>

#include "platform/registry.h"

namespace {

constexpr const char *kProgId = "Korva.KorvaClass.1";
// The ProgID without a version number; its CurVer sub-key leads to kProgId, so a new version of
// the class means changing both together.
constexpr const char *kIndependentProgId = "Korva.KorvaClass";
constexpr const char *kClassName = "KorvaClass Class";
// The value a key shows without a name.
constexpr const char *kDefault = "@";

std::string classKey() {
    return std::string("CLSID\\") + kClassId;
}

std::string applicationKey() {
    return std::string("AppID\\") + kApplicationId;
}

// One value of one key. The key and text are owned strings because some are composed at run time;
// mName is a bare pointer and must point at storage that outlives the list, as the literals and
// kDefault do.
struct T_RegistryValue {
    std::string mKey;
    const char *mName;
    std::string mText;
};

std::vector<T_RegistryValue> registrationValues(const std::string &inProgramPath) {
    std::string classes = classKey();
    // A key must stand before its own sub-keys, because registration_Unregister walks this list
    // backwards to delete them in the right order. A key with two values appears twice, as the
    // class key does.
    return {
        {applicationKey(), kDefault, "Korva"},
        {"AppID\\Korva.EXE", "AppID", kApplicationId},
        {kProgId, kDefault, kClassName},
        {std::string(kProgId) + "\\CLSID", kDefault, kClassId},
        {kIndependentProgId, kDefault, kClassName},
        {std::string(kIndependentProgId) + "\\CLSID", kDefault, kClassId},
        {std::string(kIndependentProgId) + "\\CurVer", kDefault, kProgId},
        {classes, kDefault, kClassName},
        {classes, "AppID", kApplicationId},
        {classes + "\\ProgID", kDefault, kProgId},
        {classes + "\\VersionIndependentProgID", kDefault, kIndependentProgId},
        {classes + "\\Programmable", kDefault, ""},
        {classes + "\\LocalServer32", kDefault, inProgramPath},
        {classes + "\\TypeLib", kDefault, kTypeLibraryId},
    };
}

} // namespace

bool registration_Register(const std::string &inProgramPath, std::string &outReason) {
    // Stops at the first value that cannot be written. The values before it stay in the registry;
    // a later registration overwrites them and an unregistration removes them.
    for (const T_RegistryValue &value : registrationValues(inProgramPath))
        if (!platform_RegistryWriteText(REGISTRY_CLASSES, value.mKey, value.mName,
                                        value.mText.c_str())) {
            outReason =
                "unable to write the key '" + value.mKey + "' in " + platform_RegistryPath();
            return false;
        }
    return true;
}

void registration_Unregister() {
    // Sub-keys first: a key that still has some is not deleted.
    std::vector<T_RegistryValue> values = registrationValues("");
    // Going backwards, TypeLib, LocalServer32 and the other class sub-keys go before the class key
    // itself. The class key comes up twice, once for each of its values, and the outcome of a
    // deletion is not looked at.
    for (auto value = values.rbegin(); value != values.rend(); ++value)
        platform_RegistryDeleteKey(REGISTRY_CLASSES, value->mKey);
}

bool registration_ServerPath(std::string &outPath) {
    // Reads back the value that registrationValues lists under LocalServer32, so the two key names
    // must stay the same. A value of another type or an empty path counts as not registered.
    return platform_RegistryRead(REGISTRY_CLASSES, classKey() + "\\LocalServer32", kDefault,
                                 nullptr, &outPath) == REGISTRY_TEXT &&
           !outPath.empty();
}
