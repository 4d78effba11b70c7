// The circuit's load on the generator's side: its own VHDL part joins library WORK, then each
// registered library (the built-in ones first) is analysed, its units are read back, the units
// whose unit library is out of date are generated, all are put in dependency order and built,
// and the output directory is catalogued for the kernel.
#include <sys/stat.h>

#include "korva/messages.h"
#include "korva/z3av.h"
#include "libvhdl/compiler.h"
#include "libvhdl/reader.h"

namespace {

// The kernel's language code of VHDL units in its catalogue.
constexpr int16_t kCatalogVhdl = 8;
constexpr int16_t kCircuitCatalogue = 1;

} // namespace

bool VHDL_Compiler::LoadCircuit(const char *inNetlist, const char *inVhdlSource) {
    if (inNetlist != nullptr && inVhdlSource != nullptr) {
        struct stat status;
        time_t netlistTime = stat(inNetlist, &status) == 0 ? status.st_mtime : 0;
        if (AddSourceFileWithTime("WORK", inVhdlSource, "NONE", netlistTime) == nullptr)
            return false;
    }
    if (mLibraries.empty())
        return true;
    if (!GenerateLibrary())
        return false;
    // A unit that cannot be catalogued is reported by the kernel; the load itself stands.
    KORVA_FindAndCatalogModel(mOutputDirectory.c_str(), kCatalogVhdl, kCircuitCatalogue, 0);
    return true;
}

bool VHDL_Compiler::GenerateUnits(VHDL_Library *inLibrary) {
    const char *library = inLibrary->mName.c_str();
    int32_t status = 0;
    long count = vifWorkUnitCount();
    long position = 0;
    for (long index = 0; index < count; index++) {
        std::string name = vifWorkUnitName(static_cast<int32_t>(index));
        vifUnitHandle *handle = nullptr;
        vifOpenUnit(name.c_str(), kVifReadMode, handle, status);
        if (status != VIF_STATUS_OK && status != VIF_UNIT_ALREADY_OPEN) {
            KORVA_Error("unable to open library %s unit %s (%s)\n", library, name.c_str(),
                        vifStatusName(status));
            return false;
        }
        bool rebuilt = false;
        if (inLibrary->IsBuiltInUnit(name.c_str(), rebuilt) && !(mRebuildBuiltIns && rebuilt))
            continue;
        position++;
        VHDL_Unit *unit = inLibrary->FindUnit(name.c_str());
        if (unit == nullptr) {
            KORVA_Error("unable to find library %s unit %s (internal error)\n", library,
                        name.c_str());
            return false;
        }
        if (unit->mIsPackage)
            unit->mPackageHasBody = vifWorkUnitIndex(("BODY/" + name).c_str()) >= 0;
        if (!unit->BaseFileName(vifGet_has_unit(vifUnitRoot(handle)), library, name.c_str()))
            return false;
        // A package and its body share one unit library, named after the package.
        const VHDL_Unit *package =
            unit->mIsPackageBody && unit->mPartner != nullptr ? unit->mPartner : unit;
        mBaseName = package->mBaseName;
        const char *dependencyFile = mDependencyFile.c_str();
        bool upToDate = inLibrary->IsUnitUpToDate(unit, mBaseName.c_str(), dependencyFile);
        if (unit->mIsPackage && unit->mPartner != nullptr)
            upToDate = upToDate &&
                       inLibrary->IsUnitUpToDate(unit->mPartner, mBaseName.c_str(), dependencyFile);
        // The body of a package generated now must join it in the new unit library.
        if (unit->mIsPackageBody && package->mGenerated)
            upToDate = false;
        if (!CollectUnitDependencies(inLibrary, unit, handle))
            return false;
        if (upToDate)
            continue;
        mCurrentUnitProtected = unit->mSource != nullptr && unit->mSource->mProtected;
        KORVA_SetMessageInPromptBar("Library %s generating %ld / %ld (%s)...", library, position,
                                    count, name.c_str());
        if (!GenerateUnit(inLibrary, unit, handle))
            return false;
    }
    return true;
}

bool VHDL_Compiler::GenerateLibrary() {
    bool generated = true;
    for (auto &entry : mLibraries) {
        VHDL_Library *library = entry.get();
        const char *name = library->mName.c_str();
        if (!library->Parse(mOutputDirectory.c_str()))
            return false;
        std::string path = vhdl_ExpandPath(library->mDirectory + "/" + library->mName);
        try {
            int32_t status = 0;
            vifInitialize();
            vifSetPrintLevel(VIF_FAILURE, status);
            for (int32_t code :
                 {VIF_UNIT_NOT_FOUND, VIF_OBSOLETE_UNIT, VIF_PHYSICAL_LIBRARY_NOT_FOUND})
                vifSetSeverity(code, VIF_WARNING, status);
            vifOpenWorkLibrary(path.c_str(), status);
            if (status != VIF_STATUS_OK) {
                KORVA_Error("unable to open library %s (%s)\n", name, vifStatusName(status));
                generated = false;
            } else {
                generated = GenerateUnits(library);
                library->OrderUnitsByDependency();
                if (generated)
                    generated =
                        library->Build(mObjectExtension.c_str(), mLibrarySearchOption.c_str(),
                                       mLibrarySearchExtension.c_str());
                library->RemoveGeneratedFiles();
                vifCloseWorkLibrary(status);
                if (status != VIF_STATUS_OK) {
                    KORVA_Error("unable to close library %s (%s)\n", name, vifStatusName(status));
                    generated = false;
                }
            }
        } catch (const vifSessionStop &) {
            // The unit being generated is abandoned where it stood.
            AbandonUnitFiles();
            mCurrentLibrary = nullptr;
            mCurrentUnit = nullptr;
            library->RemoveGeneratedFiles();
            KORVA_Error("unhandled LPI in library %s during generation [%s:%ld]\n", name,
                        vifCallSite.mFile, static_cast<long>(vifCallSite.mLine));
            generated = false;
        }
        vifTerminate();
        if (!generated)
            break;
    }
    return generated;
}
