// Netlist instances of compiled units. Every instance keeps a copy of its unit's callbacks, so
// the analog passes call them without going back to the catalogue.
#include "kernel/compiled/hdlunit.h"

#include <cstdio>
#include <string>

#include "kernel/compiled/ams.h"
#include "kernel/compiled/catalog.h"
#include "kernel/compiled/libcatalog.h"
#include "kernel/compiled/verilog.h"
#include "kernel/compiled/vord.h"
#include "kernel/compiled/zmodule.h"
#include "kernel/core/arrays.h"
#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/session.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/numbers.h"
#include "platform/library.h"

namespace {

// Turns netlist lines into elaborated instances and then drives them together.
// hdlunit_CreateFromCatalog uses a unit whose library the catalogue owns, while
// hdlunit_CreateFromCircuitVerilog loads a library for the one instance; both finish in
// hdlunit_Create. That function sets the generics, then the ports, registers the record in
// sInstances and elaborates last. The passes walk sInstances in the order of registration, and
// hdlunit_FreeAll finalises the instances and empties the table.
T_RecordArray<T_HdlUnitInstance, 32> sInstances;

// Checked before any lookup or loading, because hdlunit_Create reads the generics as groups of
// three words that begin with a name.
bool hdlunit_NamedGenerics(const T_HdlUnitLine &inLine) {
    if (inLine.mNamed)
        return true;
    KORVA_Error("%s: unable to create instance of unit %s (expected named parameters/generics)\n",
                inLine.mPath, inLine.mUnit);
    return false;
}

int16_t hdlunit_Refused(const T_HdlUnitLine &inLine) {
    KORVA_Error("%s: unable to create instance of unit %s (xxx)\n", inLine.mPath, inLine.mUnit);
    return 0;
}

} // namespace

int16_t hdlunit_CreateFromCatalog(const T_HdlUnitLine &inLine) {
    if (!hdlunit_NamedGenerics(inLine))
        return 0;
    char model[100] = "";
    char body[100] = "";
    // "adder(rtl)" gives the model "adder" and the body "rtl"; plain "adder" leaves the body
    // empty. Each part is limited to 99 characters to fit its buffer.
    sscanf(inLine.mUnit, "%99[^(](%99[^)])", model, body);
    // This call already includes the ".v" and ".ckt" fallbacks, so either of them can win over a
    // loaded unit of the same name in another library, which only the second call considers.
    int32_t index = KORVA_FindCatalogModel("WORK", model, body);
    if (index < 0)
        index = KORVA_FindCatalogModel(nullptr, model, body);
    T_Z3AVModelCallbacks *callbacks = nullptr;
    if (index < 0 || !KORVA_GetCatalogModelCallbacks(index, &callbacks))
        return 0;
    int16_t language = catalog_GetLanguage(index);
    const char *type = language == CATALOG_VERILOG ? "REAL"
                       : language == CATALOG_VHDL  ? "STANDARD_REAL"
                                                   : "Unknown";
    // The null library says that the catalogue keeps ownership, so neither a failure here nor
    // hdlunit_FreeAll releases it.
    return hdlunit_Create(nullptr, *callbacks, inLine, type);
}

int16_t hdlunit_CreateFromCircuitVerilog(const T_HdlUnitLine &inLine) {
    // The unit name becomes part of a file name below, so it has to pass as a module name first.
    if (!hdlunit_NamedGenerics(inLine) || !vlg_CheckModuleName(inLine.mUnit))
        return 0;
    char directory[KORVA_PATH_SIZE] = ".";
    file_BuildOutputDirName(directory);
    std::string path = std::string(directory) + "/work_" + inLine.mUnit + ".vlg";
    void *library = platform_LoadLibrary(path.c_str());
    if (library == nullptr) {
        KORVA_Error("loading %s (%s)\n", path.c_str(), platform_GetLibraryError().c_str());
        return 0;
    }
    auto refuse = [library]() {
        platform_FreeLibrary(library);
        return static_cast<int16_t>(0);
    };
    char unitRelease[CATALOG_NAME_BUFFER] = "";
    int16_t release = catalog_UnitRelease(library, unitRelease);
    auto get = reinterpret_cast<T_Z3AVGetModelCallbacks>(
        platform_FindSymbol(library, "GetModelCallbacks"));
    // Both exports are required here, whereas catalog_AddUnit accepts a unit without
    // GetModelCallbacks. When both are absent, the message names GetReleaseString.
    if (release < 0 || get == nullptr) {
        KORVA_Error("loading %s (no %s function provided)\n", path.c_str(),
                    release < 0 ? "GetReleaseString" : "GetModelCallbacks");
        return refuse();
    }
    if (release == 0) {
        KORVA_Error("loading %s (dll release %s mismatch compared to kernel release %s)\n",
                    path.c_str(), unitRelease, catalog_KernelRelease());
        return refuse();
    }
    char names[3][CATALOG_NAME_BUFFER] = {};
    T_Z3AVModelCallbacks callbacks = {};
    get(names[0], names[1], names[2], &callbacks);
    // The unit is a Verilog module, so GetGenericName is demanded along with the other callbacks.
    if (const char *missing = catalog_MissingCallback(callbacks, true)) {
        KORVA_Error("loading %s %s %s from %s (no %s callback provided)\n", names[0], names[1],
                    names[2], path.c_str(), missing);
        return refuse();
    }
    if (!hdlunit_Create(library, callbacks, inLine, "REAL"))
        return 0; // a registered instance releases its library when it is freed
    return 1;
}

// Takes over inLibrary whatever the outcome: a failure before registration frees it, and after
// that the record in sInstances owns it. Callers must therefore not free it when this returns 0.
int16_t hdlunit_Create(void *inLibrary, const T_Z3AVModelCallbacks &inCallbacks,
                       const T_HdlUnitLine &inLine, const char *inTypeName) {
    auto release = [inLibrary]() {
        if (inLibrary != nullptr)
            platform_FreeLibrary(inLibrary);
        return static_cast<int16_t>(0);
    };
    // Each generic takes three words, of which the first is the name and the third the value; the
    // middle one is not read. With mFirstGeneric 4 and mCount 10 the values are words 6 and 9. An
    // incomplete group at the end is ignored.
    for (int32_t i = inLine.mFirstGeneric; i + 2 < inLine.mCount; i += 3) {
        const char *text = inLine.mWords[i + 2];
        double value = 0.0;
        char reason[256] = "";
        if (!KORVA_ExtractValue(inLine.mPath, text, &value, reason, sizeof reason)) {
            KORVA_Error("%s: invalid parameter value '%s' (%s)\n", inLine.mPath, text, reason);
            return release();
        }
        // The value is passed in two forms, the truncated integer and the double: 2.7 goes over as
        // 2 and as 2.7.
        if (!inCallbacks.mSetGeneric(inLine.mPath, inLine.mWords[i], inTypeName,
                                     static_cast<int32_t>(value), value, nullptr)) {
            hdlunit_Refused(inLine);
            return release();
        }
    }
    // Ports are numbered from 1 and line up with the words of the line, so word n is the node of
    // port n. A line with more pins than the unit has names for is refused at the first null name.
    for (int32_t n = 1; n <= inLine.mPinCount; n++) {
        const char *port = inCallbacks.mGetPortName(static_cast<int16_t>(n));
        if (port == nullptr || !inCallbacks.mSetPort(1, inLine.mPath, port, nullptr,
                                                     inLine.mWords[n], nullptr, 0, 0.0, 8, 0)) {
            hdlunit_Refused(inLine);
            return release();
        }
    }
    // Registered before elaboration, so that whatever a failed elaboration leaves behind is still
    // finalised and released by hdlunit_FreeAll.
    int32_t position = hdlunit_Register({inLibrary, nullptr, inCallbacks});
    if (position < 0) {
        KORVA_Error("%s: unable to create %s instance (out of memory)\n", inLine.mPath,
                    inLine.mUnit);
        return release();
    }
    T_Z3AVHandle instance = nullptr;
    int16_t elaborated = inCallbacks.mElaborate(&instance, inLine.mPath, gLoadCounter);
    // The record is reached by its position because a pointer would go stale if the table grew
    // during elaboration. The handle is stored even after a failure, for the later mFinalize call.
    sInstances.mItems[position].mInstance = instance;
    if (!elaborated) {
        KORVA_Error("%s: unable to elaborate instance of unit '%s'\n%s\n", inLine.mPath,
                    inLine.mUnit, inLine.mLine);
        // The library is not released on this path: the registered record already owns it, and
        // hdlunit_FreeAll would release it a second time.
        return 0;
    }
    return 1;
}

int32_t hdlunit_Register(const T_HdlUnitInstance &inInstance) {
    T_HdlUnitInstance *record = sInstances.append();
    if (record == nullptr)
        return -1;
    *record = inInstance;
    return sInstances.mCount - 1;
}

// Only drops the records. Finalising the instances and releasing their libraries is the work of
// hdlunit_FreeAll, which ends by calling this.
void hdlunit_ResetTable() {
    sInstances.clear();
}

// Stops at the first instance that answers 0, so the ones after it are not called. A callback that
// is null is passed over and counts as success.
int16_t hdlunit_InitializeAll(double *inSolution, int32_t inStamp) {
    for (int32_t i = 0; i < sInstances.mCount; i++) {
        const T_HdlUnitInstance &unit = sInstances.mItems[i];
        if (unit.mCallbacks.mInitialize != nullptr &&
            !unit.mCallbacks.mInitialize(unit.mInstance, inStamp, inSolution))
            return 0;
    }
    return 1;
}

// The same ioRow goes to each instance in table order, so an instance sees what the ones before it
// left there. Changing the table order would change the rows.
int16_t hdlunit_AmsLinkAll(int32_t *ioRow, int32_t inStamp) {
    for (int32_t i = 0; i < sInstances.mCount; i++) {
        const T_HdlUnitInstance &unit = sInstances.mItems[i];
        if (unit.mCallbacks.mAmsLink != nullptr &&
            !unit.mCallbacks.mAmsLink(unit.mInstance, inStamp, ioRow))
            return 0;
    }
    return 1;
}

int16_t hdlunit_AmsBimAll(int32_t *ioRow, int32_t inStamp, TRANS_PARAM_BIM *ioBim) {
    for (int32_t i = 0; i < sInstances.mCount; i++) {
        const T_HdlUnitInstance &unit = sInstances.mItems[i];
        if (unit.mCallbacks.mAmsBim != nullptr &&
            !unit.mCallbacks.mAmsBim(unit.mInstance, inStamp, ioBim, ioRow))
            return 0;
    }
    return 1;
}

// A result of 0 can come from one unconverged instance, in which case the later ones have neither
// been tested nor had the chance to update ioFlags.
int16_t hdlunit_AmsConvergeAll(int32_t *ioRow, double *inResidual, uint8_t *ioFlags,
                               int32_t inAnalysis, int32_t inStamp) {
    for (int32_t i = 0; i < sInstances.mCount; i++) {
        const T_HdlUnitInstance &unit = sInstances.mItems[i];
        if (unit.mCallbacks.mAmsConverge != nullptr &&
            !unit.mCallbacks.mAmsConverge(unit.mInstance, inStamp, ioRow, inResidual, ioFlags,
                                          inAnalysis))
            return 0;
    }
    return 1;
}

void hdlunit_FreeAll() {
    for (int32_t i = 0; i < sInstances.mCount; i++) {
        const T_HdlUnitInstance &unit = sInstances.mItems[i];
        if (unit.mCallbacks.mFinalize != nullptr)
            unit.mCallbacks.mFinalize(unit.mInstance);
        // Released only after mFinalize has returned, since the callback's code lies in this
        // library. Instances of catalogued units have null here and need the catalogue to be still
        // loaded at this point.
        if (unit.mLibrary != nullptr)
            platform_FreeLibrary(unit.mLibrary);
    }
    hdlunit_ResetTable();
}

// Hands over two functions: the first only empties tables and reports success, the second also
// unloads modules and releases the circuit's catalogue and its library records.
void compiled_RegisterCircuitTables() {
    circuit_RegisterTables(
        [] {
            hdlunit_ResetTable();
            ams_ResetTables();
            return static_cast<int16_t>(1);
        },
        [] {
            vord_UnloadModules();
            zmodule_FreeAll();
            catalog_FreeModelLibraries(CATALOG_CIRCUIT);
            ams_ResetTables();
            // Clearing calls no callback, which matters here because the catalogue's libraries,
            // into which the records may point, have just been released.
            hdlunit_ResetTable();
            // The circuit's library records hold paths interned in the circuit's tables.
            catalog_FreeCircuitLibraryList();
        });
}
