// The catalogue of compiled units. A unit library is loaded once, refused unless the same tool
// chain and release built it, and kept loaded with its entry. Lookups walk from the newest
// global entry down to the oldest circuit entry, so a global unit hides a circuit unit of the
// same name.
#include "kernel/compiled/catalog.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/compiled/verilog.h"
#include "kernel/core/arrays.h"
#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "korva/libraries.h"
#include "korva/messages.h"
#include "korva/preferences.h"
#include "platform/directories.h"
#include "platform/library.h"
#include "platform/paths.h"

namespace {

// Keeps loaded unit libraries in two lists and presents them as one index range, circuit entries
// first and global ones after them. Paths come in through KORVA_FindAndCatalogModel, which leads
// each matching file to catalog_AddUnit. Names come in through KORVA_FindCatalogModel, which
// searches the entries and otherwise compiles a known Verilog module or adds a SPICE entry. The
// index found goes to KORVA_GetCatalogModelCallbacks, which hands out the callback table and marks
// the entry in use. A new circuit entry moves each global index up by one, so an index should be
// used before the catalogue changes.
constexpr int32_t kCatalogueGrowth = 50;
constexpr int32_t kSpiceListGrowth = 50;

using T_Catalogue = T_RecordArray<T_CatalogEntry, kCatalogueGrowth>;

T_Catalogue sCatalogues[2]; // 0 global, 1 circuit
int32_t sCurrent = -1;      // the entry the last lookup found

// What the SPICE fallback's callbacks collect for the instance being elaborated.
T_RecordArray<double, kSpiceListGrowth> sSpiceValues;
// Node numbers in the order of the spice_SetPort calls. The port names are not kept, so the order
// is the only link back to the pins.
T_RecordArray<int32_t, kSpiceListGrowth> sSpiceNodes;

// The length test comes first because the subtraction is unsigned: for "a.v" against ".vlg" it
// would compute 3 - 4 and point far outside the name.
bool catalog_EndsWith(const char *inName, const char *inExtension) {
    size_t length = strlen(inName);
    size_t extension = strlen(inExtension);
    return length >= extension && strcasecmp(inName + length - extension, inExtension) == 0;
}

// Any language other than CATALOG_VERILOG yields the VHDL extension. The value is not checked
// here; catalog_AddUnit refuses other languages.
const char *catalog_Extension(int16_t inLanguage) {
    return inLanguage == CATALOG_VERILOG ? ".vlg" : ".vhl";
}

bool catalog_Same(const char *inWanted, const char *inHave) {
    return strcasecmp(inWanted, inHave) == 0;
}

// Entries without a model name (package units) are never found.
int32_t catalog_Search(const char *inLibrary, const char *inModel, const char *inBody) {
    if (inModel[0] == '\0')
        return -1;
    // A null or empty library name matches every library, but the body name is no such wildcard: a
    // null body is taken as "" and matches only entries whose body name is empty.
    bool anyLibrary = inLibrary == nullptr || inLibrary[0] == '\0';
    const char *body = inBody != nullptr ? inBody : "";
    for (int32_t i = catalog_GetModelCount() - 1; i >= 0; i--) {
        const T_CatalogEntry *entry = catalog_GetEntry(i);
        if ((anyLibrary || catalog_Same(inLibrary, entry->mLibraryName)) &&
            catalog_Same(inModel, entry->mModelName) && catalog_Same(body, entry->mBodyName)) {
            // spice_Elaborate receives no catalogue index, so it reads the entry from sCurrent. A
            // search that finds nothing leaves the earlier value in place.
            sCurrent = i;
            return i;
        }
    }
    return -1;
}

// Walks one directory, and its subdirectories when inRecursive is set. ioResult stays as the
// caller set it when no file has the extension of the language.
void catalog_Tree(const std::string &inPath, int16_t inLanguage, int16_t inCatalogue,
                  int16_t inRecursive, int16_t &ioResult) {
    std::vector<std::string> names;
    platform_ListDirectory(inPath, names);
    for (const std::string &name : names) {
        std::string path = platform_JoinPath(inPath, name);
        if (platform_IsDirectory(path)) {
            // Without this test an entry "." would lead back into the same directory and the
            // recursion would not end.
            if (inRecursive && name != "." && name != "..")
                catalog_Tree(path, inLanguage, inCatalogue, inRecursive, ioResult);
        } else if (catalog_EndsWith(name.c_str(), catalog_Extension(inLanguage))) {
            ioResult = catalog_AddUnit(path.c_str(), inLanguage, inCatalogue);
        }
    }
}

// The five analog and life-cycle callbacks of a SPICE fallback have nothing to do.
int16_t spice_NoInstance(T_Z3AVHandle, int32_t, int32_t *) {
    // The passes in hdlunit.cpp read 0 as a failure and stop there, so a callback with nothing to
    // do has to answer 1. For the convergence test, 1 likewise counts as converged.
    return 1;
}
int16_t spice_NoBim(T_Z3AVHandle, int32_t, TRANS_PARAM_BIM *, int32_t *) {
    return 1;
}
int16_t spice_NoConverge(T_Z3AVHandle, int32_t, int32_t *, double *, uint8_t *, int32_t) {
    return 1;
}
int16_t spice_NoInitialize(T_Z3AVHandle, int32_t, double *) {
    return 1;
}
int16_t spice_NoFinalize(T_Z3AVHandle) {
    return 1;
}
// With no port names to give, hdlunit_Create gets null for the first pin and refuses a netlist
// instance that has pins, before spice_SetPort is reached.
const char *spice_NoName(int16_t) {
    return nullptr;
}

// Values are kept in call order. The generic's name serves only the error message, and the integer
// form of the value is ignored in favour of the double.
int16_t spice_SetGeneric(const char *inPath, const char *inGeneric, const char *, int32_t,
                         double inValue, void *) {
    double *slot = sSpiceValues.append();
    if (slot == nullptr) {
        KORVA_Error("Setting parameter '%s' in instance '%s' (out of memory)\n", inGeneric, inPath);
        return 0;
    }
    *slot = inValue;
    return 1;
}

int16_t spice_SetPort(int16_t inLanguage, const char *inPath, const char *inPort,
                      const char *inType, const char *inActual, void *, int32_t, double, int16_t,
                      int16_t) {
    if (inLanguage == CATALOG_VHDL) {
        KORVA_Error("The SPICE subckt instantiation from LOGIC is currently disabled\n");
        return 0;
    }
    // Only a Verilog caller passing the type "BASEDNUM_SCALAR" gets past this point. A null type
    // is tested first because strcmp must not receive it.
    if (inLanguage != CATALOG_VERILOG || inType == nullptr ||
        strcmp(inType, "BASEDNUM_SCALAR") != 0) {
        Z3AV_McdPrintf(Z3AV_MCD_STDOUT, "unable to elaborate analog instance '%s'\n", inPath);
        Z3AV_McdPrintf(Z3AV_MCD_STDOUT, "  only logic scalar connection is allowed\n");
        return 0;
    }
    // The actual's name is passed as an argument of "%s", so a percent sign in it stays plain
    // text. A negative result means that no node was made.
    int32_t node = node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "%s", inActual);
    if (node < 0) {
        KORVA_Error("unable to create internal analog net '%s'\n", inActual);
        return 0;
    }
    int32_t *slot = sSpiceNodes.append();
    if (slot == nullptr) {
        KORVA_Error("setting port '%s' in instance '%s' (out of memory)\n", inPort, inPath);
        return 0;
    }
    *slot = node;
    return 1;
}

// STANDIN: a sub-circuit call from a compiled Verilog instance (the collected nodes and values
// bound to the definition's pins and parameters) is not built yet; the elaboration is refused.
int16_t spice_Elaborate(T_Z3AVHandle *outInstance, const char *inPath, int32_t) {
    *outInstance = catalog_GetEntry(sCurrent);
    KORVA_Error("instance %s: a SPICE sub-circuit cannot be called from Verilog yet\n",
                inPath != nullptr ? inPath : "");
    sSpiceValues.clear();
    sSpiceNodes.clear();
    return 0;
}

} // namespace

// Returns a static buffer that each call fills again, so callers must not free it. The tool chain
// name is cut to 19 characters; with "_5_5_0" and the terminator that takes at most 26 of the 32
// bytes.
const char *catalog_KernelRelease() {
    static char release[32];
    char toolChain[64];
    KORVA_GetKernelCompiler(toolChain, sizeof toolChain, 0);
    snprintf(release, sizeof release, "%.19s_%d_%d_%d", toolChain, 5, 5, 0);
    return release;
}

// Gives three answers, so callers must test for a negative value before they test for 0.
// outRelease needs CATALOG_NAME_BUFFER bytes, and it is left untouched when the function is not
// exported.
int16_t catalog_UnitRelease(void *inLibrary, char *outRelease) {
    auto release = reinterpret_cast<T_Z3AVGetReleaseString>(
        platform_FindSymbol(inLibrary, "GetReleaseString"));
    if (release == nullptr)
        return -1;
    // Emptied beforehand, so a unit that writes nothing compares as "" and counts as a mismatch,
    // since the kernel's string is never empty.
    outRelease[0] = '\0';
    release(outRelease);
    return strcmp(outRelease, catalog_KernelRelease()) == 0 ? 1 : 0;
}

const char *catalog_MissingCallback(const T_Z3AVModelCallbacks &inCallbacks,
                                    bool inNeedGenericNames) {
    // Pairs each callback, turned into a plain pointer, with the name used in messages, so that
    // one loop can test functions of different types. GetGenericName has to stay the first row,
    // because the loop leaves it out by starting at 1.
    const struct {
        const void *mCallback;
        const char *mName;
    } table[] = {
        {reinterpret_cast<const void *>(inCallbacks.mGetGenericName), "GetGenericName"},
        {reinterpret_cast<const void *>(inCallbacks.mGetPortName), "GetPortName"},
        {reinterpret_cast<const void *>(inCallbacks.mSetGeneric), "SetGeneric"},
        {reinterpret_cast<const void *>(inCallbacks.mSetPort), "SetPort"},
        {reinterpret_cast<const void *>(inCallbacks.mElaborate), "Elaborate"},
        {reinterpret_cast<const void *>(inCallbacks.mAmsLink), "AmsLink"},
        {reinterpret_cast<const void *>(inCallbacks.mAmsBim), "AmsBim"},
        {reinterpret_cast<const void *>(inCallbacks.mAmsConverge), "AmsConverge"},
        {reinterpret_cast<const void *>(inCallbacks.mInitialize), "Initialize"},
        {reinterpret_cast<const void *>(inCallbacks.mFinalize), "Finalize"},
    };
    // The first gap in table order is reported. A VHDL unit lacking both GetGenericName and
    // Finalize starts at row 1 and is reported for Finalize.
    for (size_t n = inNeedGenericNames ? 0 : 1; n < std::size(table); n++)
        if (table[n].mCallback == nullptr)
            return table[n].mName;
    return nullptr;
}

// Looks through both catalogues, so a unit already held globally is not loaded again for the
// circuit. The path texts are compared as they stand, ignoring case, which is why
// KORVA_FindAndCatalogModel makes paths absolute first.
int16_t catalog_IsCatalogued(const char *inPath) {
    for (int32_t i = 0; i < catalog_GetModelCount(); i++)
        if (strcasecmp(catalog_GetEntry(i)->mPath, inPath) == 0)
            return 1;
    return 0;
}

int16_t catalog_AddUnit(const char *inPath, int16_t inLanguage, int16_t inCatalogue) {
    if (catalog_IsCatalogued(inPath))
        return 1;
    void *library = platform_LoadLibrary(inPath);
    if (library == nullptr) {
        KORVA_Error("cataloguing %s (%s)\n", inPath, platform_GetLibraryError().c_str());
        return 0;
    }
    // Every refusal after loading goes through here, so that the library handle is given back.
    // Once the entry exists it owns the handle, and catalog_FreeModelLibraries releases it.
    auto refuse = [library]() {
        platform_FreeLibrary(library);
        return static_cast<int16_t>(0);
    };
    char unitRelease[CATALOG_NAME_BUFFER] = "";
    int16_t release = catalog_UnitRelease(library, unitRelease);
    if (release < 0) {
        KORVA_Error("cataloguing %s (no GetReleaseString function provided)\n", inPath);
        return refuse();
    }
    if (inLanguage != CATALOG_VERILOG && inLanguage != CATALOG_VHDL) {
        KORVA_Error("cataloguing %s (allowed model dll language is Verilog or VHDL)\n", inPath);
        return refuse();
    }
    // This check has to come before GetModelCallbacks is called: that function fills a
    // T_Z3AVModelCallbacks in place, which only works when both sides agree on its layout.
    if (release == 0) {
        KORVA_Error("cataloguing %s (dll release %s mismatch compared to kernel release %s)\n",
                    inPath, unitRelease, catalog_KernelRelease());
        return refuse();
    }
    char names[3][CATALOG_NAME_BUFFER] = {};
    T_Z3AVModelCallbacks callbacks = {};
    // A unit without GetModelCallbacks is still catalogued, with empty names and an empty callback
    // table. It stays loaded and its path is known, but no search by model name returns it.
    if (auto get = reinterpret_cast<T_Z3AVGetModelCallbacks>(
            platform_FindSymbol(library, "GetModelCallbacks"))) {
        get(names[0], names[1], names[2], &callbacks);
        if (const char *missing =
                catalog_MissingCallback(callbacks, inLanguage == CATALOG_VERILOG)) {
            KORVA_Error("cataloguing %s %s %s from %s (no %s callback provided)\n", names[0],
                        names[1], names[2], inPath, missing);
            return refuse();
        }
    }
    T_CatalogEntry *entry = catalog_NewEntry(inCatalogue);
    if (entry == nullptr) {
        KORVA_Error("cataloguing %s %s %s from %s (out of memory)\n", names[0], names[1], names[2],
                    inPath);
        return refuse();
    }
    snprintf(entry->mPath, sizeof entry->mPath, "%s", inPath);
    // The unit may write names of up to 1023 characters, while the entry keeps the first 99 and a
    // terminator. A longer name can therefore not be found under its full spelling.
    snprintf(entry->mLibraryName, sizeof entry->mLibraryName, "%.99s", names[0]);
    snprintf(entry->mModelName, sizeof entry->mModelName, "%.99s", names[1]);
    snprintf(entry->mBodyName, sizeof entry->mBodyName, "%.99s", names[2]);
    entry->mLibrary = library;
    entry->mCallbacks = callbacks;
    entry->mLanguage = static_cast<uint8_t>(inLanguage);
    entry->mFlags = 0;
    return 1;
}

// Any non-zero catalogue number selects the circuit list. Null means that the list could not grow.
T_CatalogEntry *catalog_NewEntry(int16_t inCatalogue) {
    return sCatalogues[inCatalogue != 0 ? 1 : 0].append();
}

// Maps the common index onto the two lists. With 3 circuit and 2 global entries, indexes 0 to 2
// are circuit entries, 3 and 4 are global entries 0 and 1, and 5 or a negative index gives null.
T_CatalogEntry *catalog_GetEntry(int32_t inIndex) {
    int32_t circuit = sCatalogues[1].mCount;
    if (inIndex < 0 || inIndex >= catalog_GetModelCount())
        return nullptr;
    return inIndex < circuit ? &sCatalogues[1].mItems[inIndex]
                             : &sCatalogues[0].mItems[inIndex - circuit];
}

int32_t catalog_GetModelCount() {
    return sCatalogues[0].mCount + sCatalogues[1].mCount;
}

int32_t catalog_GetListCount(int16_t inCatalogue) {
    return sCatalogues[inCatalogue != 0 ? 1 : 0].mCount;
}

const char *catalog_GetModelName(int32_t inIndex) {
    const T_CatalogEntry *entry = catalog_GetEntry(inIndex);
    return entry != nullptr ? entry->mModelName : nullptr;
}

// Returns 0 for an index out of range, which is also the value of CATALOG_LANGUAGE_SPICE, so the
// two cases cannot be told apart by the result.
int16_t catalog_GetLanguage(int32_t inIndex) {
    const T_CatalogEntry *entry = catalog_GetEntry(inIndex);
    return entry != nullptr ? entry->mLanguage : 0;
}

int16_t catalog_IsInUse(int32_t inIndex) {
    const T_CatalogEntry *entry = catalog_GetEntry(inIndex);
    return entry != nullptr && (entry->mFlags & CATALOG_IN_USE) != 0 ? 1 : 0;
}

// Languages are bits: 2 asks for Verilog, 8 for VHDL and 10 for either. A SPICE entry has language
// 0 and so matches no mask.
int16_t catalog_AnyInUse(int32_t inLanguageBits) {
    for (int32_t i = 0; i < sCatalogues[1].mCount; i++) {
        const T_CatalogEntry &entry = sCatalogues[1].mItems[i];
        if ((entry.mLanguage & inLanguageBits) != 0 && (entry.mFlags & CATALOG_IN_USE) != 0)
            return 1;
    }
    return 0;
}

namespace {

// Looks the function up in the unit's library at each call and passes on its result. A SPICE entry
// has no library and ends in the same message as a unit without the function. outBuffer is emptied
// only once the function is found.
int16_t catalog_AskUnit(int32_t inIndex, const char *inFunction, char *outBuffer, int32_t inSize) {
    const T_CatalogEntry *entry = catalog_GetEntry(inIndex);
    if (entry == nullptr)
        return 0;
    auto ask =
        entry->mLibrary != nullptr
            ? reinterpret_cast<T_Z3AVGetText>(platform_FindSymbol(entry->mLibrary, inFunction))
            : nullptr;
    if (ask == nullptr) {
        KORVA_Error("cataloguing %s (no %s function provided)\n", entry->mModelName, inFunction);
        return 0;
    }
    outBuffer[0] = '\0';
    return ask(outBuffer, inSize);
}

} // namespace

int16_t catalog_GetSourceFilePath(int32_t inIndex, char *outBuffer, int32_t inSize) {
    return catalog_AskUnit(inIndex, "GetSourceFilePath", outBuffer, inSize);
}

int16_t catalog_GetModelDependencies(int32_t inIndex, char *outBuffer, int32_t inSize) {
    return catalog_AskUnit(inIndex, "GetModelDependencies", outBuffer, inSize);
}

// Copies of the callbacks held by netlist instances point into these libraries, so instances of
// catalogued units have to be finalised before this runs.
void catalog_FreeModelLibraries(int16_t inCatalogue) {
    T_Catalogue &catalogue = sCatalogues[inCatalogue != 0 ? 1 : 0];
    for (int32_t i = catalogue.mCount - 1; i >= 0; i--)
        if (catalogue.mItems[i].mLibrary != nullptr)
            platform_FreeLibrary(catalogue.mItems[i].mLibrary);
    catalogue.clear();
    // Reset whichever list is emptied: the remembered index may name a freed entry, and global
    // entries take new indexes when the circuit entries go.
    sCurrent = -1;
    sSpiceValues.clear();
    sSpiceNodes.clear();
}

// Library and body name stay empty, so catalog_Search returns this entry only when the caller
// names neither. The library handle and flags are not set here, so the entry relies on append
// handing out a zeroed record.
int32_t catalog_AddSpiceEntry(const char *inModel, const char *inPath) {
    T_CatalogEntry *entry = catalog_NewEntry(CATALOG_CIRCUIT);
    if (entry == nullptr) {
        KORVA_Error("cataloguing %s from %s (out of memory)\n", inModel, inPath);
        return -1;
    }
    snprintf(entry->mPath, sizeof entry->mPath, "%s", inPath);
    snprintf(entry->mModelName, sizeof entry->mModelName, "%s", inModel);
    entry->mLanguage = CATALOG_LANGUAGE_SPICE;
    // The initialiser follows the member order of T_Z3AVModelCallbacks, so a change of that order
    // has to be repeated here.
    entry->mCallbacks = {spice_NoName,       spice_NoName,     spice_SetGeneric, spice_SetPort,
                         spice_Elaborate,    spice_NoInstance, spice_NoBim,      spice_NoConverge,
                         spice_NoInitialize, spice_NoFinalize};
    // Circuit entries come first in the common index, so the position in the circuit list is also
    // the catalogue index.
    return sCatalogues[1].mCount - 1;
}

// Accepts one file or a directory. A single file with another extension is left alone and still
// yields 1, whereas a path that does not exist yields 0 after a warning.
int16_t KORVA_FindAndCatalogModel(const char *inPath, int16_t inLanguage, int16_t inCatalogue,
                                  int16_t inRecursive) {
    std::string path;
    if (inPath == nullptr || !platform_MakeAbsolute(inPath, path) ||
        (!platform_IsDirectory(path) && !file_Exists(path.c_str()))) {
        KORVA_TypedWarning(WARNING_MISC, "unable to find file or directory \"%s\"\n",
                           inPath != nullptr ? inPath : "");
        return 0;
    }
    int16_t result = 1;
    if (!platform_IsDirectory(path)) {
        if (catalog_EndsWith(path.c_str(), catalog_Extension(inLanguage)))
            result = catalog_AddUnit(path.c_str(), inLanguage, inCatalogue);
        return result;
    }
    KORVA_SetMessageInPromptBar("Cataloguing '%s'...", inPath);
    catalog_Tree(path, inLanguage, inCatalogue, inRecursive, result);
    KORVA_SetMessageInPromptBar("Cataloguing '%s' done.", inPath);
    return result;
}

// Tries the loaded units first, then a ".v" record, then a ".ckt" record. Once a ".v" record
// exists its outcome is final: if it fails to compile, the result is -1 and the SPICE fallback is
// not tried.
int32_t KORVA_FindCatalogModel(const char *inLibrary, const char *inModel, const char *inBody) {
    if (inModel == nullptr)
        return -1;
    int32_t found = catalog_Search(inLibrary, inModel, inBody);
    if (found >= 0)
        return found;
    char file[KORVA_PATH_SIZE];
    // The offsets mark the module inside a library file. They come back as -1 when the record
    // stands for a whole file.
    int32_t start = -1;
    int32_t end = -1;
    if (KORVA_FindFileDirectory(inModel, ".v", nullptr, file, nullptr, &start, &end, nullptr))
        return vlg_CompileLibraryModule(inModel, file, start, end)
                   ? catalog_Search(inLibrary, inModel, inBody)
                   : -1;
    if (KORVA_FindFileDirectory(inModel, ".ckt", nullptr, file, nullptr, nullptr, nullptr,
                                nullptr)) {
        KORVA_Message("instantiation of model %s uses the SPICE model %s\n", inModel, file);
        // Set here because the new entry did not come from catalog_Search. If adding it failed,
        // both sCurrent and the result are -1.
        sCurrent = catalog_AddSpiceEntry(inModel, file);
        return sCurrent;
    }
    return -1;
}

// The pointer handed out leads into the entry itself, so it lasts no longer than the entry. Asking
// for the callbacks is what marks a unit as in use for catalog_IsInUse and catalog_AnyInUse.
int16_t KORVA_GetCatalogModelCallbacks(int32_t inIndex, T_Z3AVModelCallbacks **outCallbacks) {
    T_CatalogEntry *entry = catalog_GetEntry(inIndex);
    *outCallbacks = entry != nullptr ? &entry->mCallbacks : nullptr;
    if (entry == nullptr)
        return 0;
    entry->mFlags |= CATALOG_IN_USE;
    return 1;
}

int32_t Z3AV_FindModel(const char *inLibrary, const char *inModel, const char *inBody) {
    return KORVA_FindCatalogModel(inLibrary, inModel, inBody);
}

int16_t Z3AV_GetModelCallbacks(int32_t inIndex, T_Z3AVModelCallbacks **outCallbacks) {
    return KORVA_GetCatalogModelCallbacks(inIndex, outCallbacks);
}
