// The top-level elaborations: the entities the circuit elaborates itself, found in the kernel's
// catalogue of compiled units and driven through their callback tables at every phase of a
// simulation.
#include <new>

#include "korva/analyses.h"
#include "korva/messages.h"
#include "korva/z3av.h"
#include "libvhdl/compiler.h"
#include "libvhdl/names.h"

namespace {

// The kernel's language code of VHDL for port settings.
constexpr int16_t kElaborationLanguage = 8;
// Has the same value as the language code above but fills a different argument of mSetPort, so the
// two constants must stay separate.
constexpr int16_t kElaborationPortFlags = 8;

// Whether the elaboration was elaborated; otherwise the error "<operation> of <description> at
// top level failed<detail>".
bool elaboration_IsElaborated(const VHDL_Elaboration &inElaboration, const char *inOperation,
                              const char *inDetail) {
    // Both pointers are needed. ElaborateTopLevel stores the callback table before it calls
    // mElaborate, so a failure in between leaves a table without an instance, and a test of the
    // table alone would let a later phase hand a null instance to the model.
    if (inElaboration.mInstance != nullptr && inElaboration.mCallbacks != nullptr)
        return true;
    // The detail follows "failed" directly, so a caller brings its own leading blank, as in " (not
    // elaborated)", or passes an empty string.
    KORVA_Error("%s of %s at top level failed%s\n", inOperation, inElaboration.mDescription.c_str(),
                inDetail);
    return false;
}

} // namespace

// Only records the request; the catalogue is not searched before ElaborateTopLevel runs. The
// entity must not be null, while library and unit may be. A null library with entity TOP and unit
// RTL is described as "library WORK entity TOP unit RTL". Repeated requests are not merged: each
// one becomes an entry and is elaborated by itself.
bool VHDL_Compiler::AddElaboration(const char *inLibrary, const char *inEntity,
                                   const char *inUnit) {
    // Building the strings and growing the list can both run out of memory. The append is the last
    // step, so a failure leaves mElaborations as it was.
    try {
        auto elaboration = std::make_unique<VHDL_Elaboration>();
        elaboration->mLibrary = inLibrary != nullptr ? vhdl_Upper(inLibrary) : "WORK";
        elaboration->mEntity = vhdl_Upper(inEntity);
        // A missing unit is kept as an empty string, which is what ElaborateTopLevel then passes
        // to the catalogue search.
        elaboration->mUnit = vhdl_Upper(inUnit != nullptr ? inUnit : "");
        // Built once here because each later phase quotes it in its messages.
        elaboration->mDescription =
            "library " + elaboration->mLibrary + " entity " + elaboration->mEntity;
        if (!elaboration->mUnit.empty())
            elaboration->mDescription += " unit " + elaboration->mUnit;
        // The local pointer is null after the move, so the entry can no longer be reached through
        // it.
        mElaborations.push_back(std::move(elaboration));
    } catch (const std::bad_alloc &) {
        KORVA_Error("unable to append elaboration of entity %s unit %s (out of memory)\n", inEntity,
                    inUnit != nullptr ? inUnit : "");
        return false;
    }
    return true;
}

// Takes each entry, in the order of addition, through catalogue search, callback table, ports and
// instance. The first failure ends the walk: earlier entries keep their instances, later ones are
// untouched, and FinalizeTopLevel has to clear the list. An empty list succeeds.
bool VHDL_Compiler::ElaborateTopLevel(int32_t inStamp) {
    for (auto &elaboration : mElaborations) {
        const char *description = elaboration->mDescription.c_str();
        // The same string goes to each mSetPort call and to mElaborate, so the ports and the
        // instance are filed under one name.
        const char *hierarchy =
            Z3AV_HashNamedEntity(Z3AV_ENTITY_DECL, elaboration->mEntity.c_str(), nullptr);
        KORVA_SetMessageInPromptBar("Elaborating %s at top level...", description);
        int32_t index =
            KORVA_FindCatalogModel(elaboration->mLibrary.c_str(), elaboration->mEntity.c_str(),
                                   elaboration->mUnit.c_str());
        if (index == -1) {
            KORVA_Error("elaboration of %s at top level failed (not found in catalog)\n",
                        description);
            return false;
        }
        T_Z3AVModelCallbacks *callbacks = nullptr;
        // A successful answer with a null table counts as a failure too, because the table is
        // dereferenced right below.
        if (!KORVA_GetCatalogModelCallbacks(index, &callbacks) || callbacks == nullptr) {
            KORVA_Error("elaboration of %s at top level failed (unable to retreive callbacks from "
                        "catalog)\n",
                        description);
            return false;
        }
        // Stored before the instance exists. From here on FinalizeTopLevel includes the entry in
        // its unloading, while elaboration_IsElaborated goes on refusing it until mInstance is
        // set.
        elaboration->mCallbacks = callbacks;
        // Only the entry points this method calls are checked. The others are tested by the phase
        // that uses them, so a model without mAmsBim elaborates here and is refused at the matrix
        // fill.
        if (callbacks->mGetPortName == nullptr || callbacks->mSetPort == nullptr ||
            callbacks->mElaborate == nullptr) {
            KORVA_Error("elaboration of %s at top level failed (missing entry point in catalog)\n",
                        description);
            return false;
        }
        // Ports count from 1 and a null name ends them: an entity with two ports is asked for
        // names 1, 2 and 3, and the third answer stops the loop. The ports must be set before
        // mElaborate is called.
        for (int16_t port = 1;; port++) {
            const char *name = callbacks->mGetPortName(port);
            if (name == nullptr)
                break;
            if (!callbacks->mSetPort(kElaborationLanguage, hierarchy, name, nullptr, name, nullptr,
                                     0, 0.0, kElaborationPortFlags, 0)) {
                KORVA_Error("elaboration of %s at top level failed (unable to create port %s)\n",
                            description, name);
                return false;
            }
        }
        // The instance is received in a local variable, so a failing call leaves mInstance null
        // and the entry still counts as not elaborated.
        T_Z3AVHandle instance = nullptr;
        if (!callbacks->mElaborate(&instance, hierarchy, inStamp) || instance == nullptr) {
            KORVA_Error("elaboration of %s at top level failed\n", description);
            return false;
        }
        elaboration->mInstance = instance;
        KORVA_Message("Elaborated %s at top level\n", description);
    }
    return true;
}

// Needs a successful ElaborateTopLevel first, since an entry without an instance ends the phase
// with an error. The maximum time step is read before and after the loop to find out whether a
// model has changed it.
bool VHDL_Compiler::InitializeTopLevel(double *ioVt, int32_t inStamp) {
    // Cleared once before the loop, so that a status 3 left from earlier work is not taken for a
    // failure of the first model.
    KORVA_VHDL_SetStatus(1);
    double maximumStep = KORVA_GetTransientMaximumTimestep();
    for (auto &elaboration : mElaborations) {
        const char *description = elaboration->mDescription.c_str();
        if (!elaboration_IsElaborated(*elaboration, "initialization", " (not elaborated)"))
            return false;
        KORVA_SetMessageInPromptBar("Initializing %s at top level...", description);
        if (elaboration->mCallbacks->mInitialize == nullptr) {
            KORVA_Error("initialization of %s at top level failed (no entry point in catalog)\n",
                        description);
            return false;
        }
        // A model can report failure in two ways, by its return value or by leaving status 3, so a
        // true return alone is not enough.
        if (!elaboration->mCallbacks->mInitialize(elaboration->mInstance, inStamp, ioVt) ||
            KORVA_VHDL_GetStatus() == 3) {
            KORVA_Error("initialisation of %s at top level failed\n", description);
            return false;
        }
    }
    double step = KORVA_GetTransientMaximumTimestep();
    // Exact comparison works here because both values come from the same getter and an untouched
    // step is identical. There is one message for the whole list, with the final step: 1e-6 before
    // and 1e-9 after prints 1.000000e-09.
    if (step != maximumStep)
        KORVA_Message("Maximum time step has been set to %e by a VHDL-AMS step limit "
                      "specification\n",
                      step);
    return true;
}

// The same row pointer is handed to each instance in list order, so what one model changes there
// is what the next one finds. AmsBimTopLevel and AmsConvergeTopLevel walk the list in the same
// order.
bool VHDL_Compiler::AmsLinkTopLevel(int32_t *ioRow, int32_t inStamp) {
    for (auto &elaboration : mElaborations) {
        const char *description = elaboration->mDescription.c_str();
        if (!elaboration_IsElaborated(*elaboration, "analog elaboration", ""))
            return false;
        KORVA_SetMessageInPromptBar("Analog elaboration of %s at top level...", description);
        if (elaboration->mCallbacks->mAmsLink == nullptr) {
            KORVA_Error("analog elaboration of %s at top level failed (no entry point in "
                        "catalog)\n",
                        description);
            return false;
        }
        if (!elaboration->mCallbacks->mAmsLink(elaboration->mInstance, inStamp, ioRow)) {
            KORVA_Error("analog elaboration of %s at top level failed\n", description);
            return false;
        }
    }
    return true;
}

// Fills the matrix entry by entry and stops at the first failure, so the contributions of earlier
// entries are already made when it returns false. Unlike the phases before it, it leaves the
// prompt bar alone.
bool VHDL_Compiler::AmsBimTopLevel(TRANS_PARAM_BIM *inBim, int32_t *ioRow, int32_t inStamp) {
    for (auto &elaboration : mElaborations) {
        const char *description = elaboration->mDescription.c_str();
        if (!elaboration_IsElaborated(*elaboration, "matrix fill", ""))
            return false;
        if (elaboration->mCallbacks->mAmsBim == nullptr) {
            KORVA_Error("matrix fill of %s at top level failed (no entry point in catalog)\n",
                        description);
            return false;
        }
        if (!elaboration->mCallbacks->mAmsBim(elaboration->mInstance, inStamp, inBim, ioRow)) {
            KORVA_Error("matrix fill of %s at top level failed\n", description);
            return false;
        }
    }
    return true;
}

// True only when each entry reports convergence, and so also for an empty list. The first refusal
// ends the loop and later entries are not asked. False therefore means either an error, which has
// its message, or plain non-convergence, which has none.
bool VHDL_Compiler::AmsConvergeTopLevel(int32_t *ioRow, double *inResidual, uint8_t *ioFlags,
                                        int32_t inAnalysis, int32_t inStamp) {
    for (auto &elaboration : mElaborations) {
        const char *description = elaboration->mDescription.c_str();
        if (!elaboration_IsElaborated(*elaboration, "convergence check", " (not elaborated)"))
            return false;
        if (elaboration->mCallbacks->mAmsConverge == nullptr) {
            KORVA_Error("convergence check of %s at top level failed (no entry point in "
                        "catalog)\n",
                        description);
            return false;
        }
        // Not converged: the kernel reads the answer, no message.
        if (!elaboration->mCallbacks->mAmsConverge(elaboration->mInstance, inStamp, ioRow,
                                                   inResidual, ioFlags, inAnalysis))
            return false;
    }
    return true;
}

// Goes on after a failure, unlike the other phases, so that one model that cannot be unloaded does
// not keep the rest loaded. The list is empty on return, and the result is false if at least one
// entry failed.
bool VHDL_Compiler::FinalizeTopLevel(int32_t) {
    bool finalized = true;
    while (!mElaborations.empty()) {
        VHDL_Elaboration &elaboration = *mElaborations.front();
        const char *description = elaboration.mDescription.c_str();
        // An entry that never got as far as a callback table has nothing to unload and is dropped
        // without a message.
        if (elaboration.mInstance != nullptr || elaboration.mCallbacks != nullptr) {
            KORVA_SetMessageInPromptBar("Unloading %s at top level...", description);
            if (elaboration.mCallbacks == nullptr || elaboration.mCallbacks->mFinalize == nullptr) {
                KORVA_Error("finalization of %s at top level failed (no entry point in catalog)\n",
                            description);
                finalized = false;
            } else if (!elaboration.mCallbacks->mFinalize(elaboration.mInstance)) {
                KORVA_Error("finalization of %s at top level failed\n", description);
                finalized = false;
            }
            elaboration.mInstance = nullptr;
        }
        // Destroys the entry together with the text description points to, so the messages have to
        // come before it.
        mElaborations.erase(mElaborations.begin());
    }
    return finalized;
}
