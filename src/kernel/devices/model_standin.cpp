// STANDIN: the model store and the plug-in binding are not built yet; see model_standin.h.
#include "kernel/devices/model_standin.h"

#include <strings.h>

#include <string>
#include <vector>

#include "korva/files.h"
#include "korva/messages.h"
#include "korva/settings.h"

namespace {

std::vector<T_DeviceModelEntry *> sEntries;

bool sameScope(const char *inFirst, const char *inSecond) {
    if (inFirst == nullptr || inSecond == nullptr)
        return inFirst == inSecond;
    return strcasecmp(inFirst, inSecond) == 0;
}

T_DeviceModelEntry *lookUp(int32_t inKind, const char *inScope, const char *inName) {
    for (T_DeviceModelEntry *entry : sEntries)
        if (entry->mKind == inKind && sameScope(entry->mScope, inScope) &&
            strcasecmp(entry->mName, inName) == 0)
            return entry;
    return nullptr;
}

} // namespace

// STANDIN: no binning and no dispersions: a scoped name, then a global one.
T_DeviceModelEntry *model_Find(T_ModelStore *, int32_t inKind, const char *inScope,
                               const char *inName, const char *, double, double) {
    T_DeviceModelEntry *entry = inScope != nullptr ? lookUp(inKind, inScope, inName) : nullptr;
    return entry != nullptr ? entry : lookUp(inKind, nullptr, inName);
}

// STANDIN: no bin listing.
int32_t model_ReportMissing(T_ModelStore *, int32_t inKind, const char *inScope,
                            const char *inName) {
    KORVA_Message("No matching '.MODEL %s' statement found in netlist/pattern or library...\n",
                  inName);
    return model_Find(nullptr, inKind, inScope, inName, nullptr, -1.0, -1.0) != nullptr ? 0 : -1;
}

// STANDIN: only a registered default model is found.
T_DeviceModelEntry *model_GetDefault(int32_t inKind, const char *inLetter) {
    T_DeviceModelEntry *entry = lookUp(inKind, nullptr, "default");
    if (entry == nullptr)
        KORVA_Error("unable to create default %s model\n", inLetter);
    return entry;
}

// STANDIN: no plug-in can be bound yet.
T_DeviceModelEntry *model_Create(int32_t, const char *, const char *inName, const char *inType,
                                 T_ParamValueArray *, void *) {
    KORVA_Error("loading %s model '%s'\n", inType, inName);
    return nullptr;
}

// STANDIN: the installation's levels.ini alone, without dialect sections or preferences.
int16_t model_GetLibraryIniValue(const char *inLetter, const char *inKey, char *outPath,
                                 int32_t inSize) {
    std::string levels = std::string(KORVA_GetEtcDir()) + "/levels.ini";
    std::string section = std::string(inLetter) + "_models";
    KORVA_GetPrivateProfileString(section.c_str(), inKey, "", outPath, inSize, levels.c_str());
    return outPath[0] != '\0';
}

void model_RegisterEntry(T_DeviceModelEntry *inEntry) {
    sEntries.push_back(inEntry);
}

void model_ForgetEntries() {
    sEntries.clear();
}
