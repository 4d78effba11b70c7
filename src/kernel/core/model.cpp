// The model store: entries created from cards, looked up by scoped and global key, binned by
// geometry, and derived into lot and dev models with dispersed parameters in Monte Carlo runs.
#include "kernel/core/model.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "kernel/core/arrays.h"
#include "kernel/core/circuit.h"
#include "kernel/core/paramvalue.h"
#include "kernel/core/recovery.h"
#include "kernel/core/report.h"
#include "kernel/core/sweep.h"
#include "kernel/core/text.h"
#include "korva/messages.h"
#include "korva/numbers.h"
#include "korva/params.h"
#include "korva/random.h"

namespace {

// Keeps every model as an entry in an array of slots, with a hash index that maps keys to slot
// numbers. model_Create interns name and key, takes a slot, joins a bin group if the name calls
// for one, binds a library and loads the plug-in model. model_Find builds the key, picks a bin by
// geometry and may derive lot and dev models for the instance. Because the index holds positions,
// whatever moves or frees an entry must also update its keys. Plug-in calls are preceded by a trap
// subject, so that a math error can be traced to a model and value.
constexpr int32_t kEntryGrowth = 16;
// Stored for a key whose entry is gone. The index cannot delete keys, and entryAt turns this
// negative position into null.
constexpr int32_t kNoEntry = -1;
constexpr double kBinTolerance = DBL_EPSILON; // 2^-52
// Already warned that a relative dispersion of a parameter the card lacks stays zero.
constexpr int32_t DISPERSION_WARNED = 0x100;

const char *letterOf(int32_t inKind) {
    return model_GetTypeName(inKind);
}

// Gives null for a position outside 0 to mCount - 1 and for a released slot, so index data can be
// passed in unchecked.
T_DeviceModelEntry *entryAt(T_ModelStore *inStore, int32_t inPosition) {
    if (inPosition < 0 || inPosition >= inStore->mCount)
        return nullptr;
    return inStore->mEntries[inPosition];
}

// A key that maps to a live entry.
T_DeviceModelEntry *entryOfKey(T_ModelStore *inStore, const char *inKey) {
    return entryAt(inStore, KORVA_HashGetData(inStore->mKeyIndex, "%s", inKey));
}

// Takes an entry that is given back out of its bin group.
void unlinkFromGroup(T_ModelStore *ioStore, T_DeviceModelEntry *ioEntry) {
    if (!(ioEntry->mFlags & MODEL_BINNED))
        return;
    // With the head gone the group key leads to no entry, and the next bin created under it starts
    // a new group.
    if (ioEntry->mFlags & MODEL_GROUP_HEAD) {
        KORVA_HashSetData(ioStore->mKeyIndex, kNoEntry, "%s", ioEntry->mBinKey);
        return;
    }
    // A derived model carries MODEL_BINNED but is not linked into the chain, so this walk may end
    // without finding it, and nothing changes.
    T_DeviceModelEntry *head = entryOfKey(ioStore, ioEntry->mBinKey);
    for (T_DeviceModelEntry *e = head; e != nullptr; e = e->mNextInGroup)
        if (e->mNextInGroup == ioEntry) {
            e->mNextInGroup = ioEntry->mNextInGroup;
            break;
        }
}

// The plug-in work a trapped math error of a model came from: its load, then with mUpdate its
// temperature update at mKelvin, then with an instance (of the family) that instance's
// temperature update on the model. One at a time, so it lives here for the trap's report.
struct T_ModelTrial {
    const T_DeviceModelEntry *mEntry;
    bool mUpdate;
    double mKelvin;
    T_DeviceInstance *mInstance;
    const T_DeviceFamily *mFamily;
};
T_ModelTrial sTrapTrial = {};

// Empty until model_SetServices is called. model_Find checks mLoadFromLibrary for null, but the
// trap search calls the other services directly, so they must be set before an instance becomes a
// trap subject.
T_ModelServices sServices = {};

// The trial's work on another card passes. An instance is tried as a copy made from its own
// line, which takes up what the instance copies from the card when it is created; without its
// line, on the instance itself, bound to the trial's model for the time of the trial (the
// temperature update rewrites only what it derives from the instance's and the model's values).
bool trialPasses(const T_ModelTrial &inTrial, const T_ParamValueArray *inCard) {
    const T_DeviceModelEntry *entry = inTrial.mEntry;
    const T_DeviceModelOperations &ops = entry->mLibrary->mOps;
    T_DeviceInstance *instance = inTrial.mInstance;
    T_DeviceModel *bound = instance != nullptr ? instance->mModel : nullptr;
    T_DeviceModel *record = nullptr;
    // Starts at 1 so that a trial without an instance is judged by the guard and the record alone.
    // mTryOnModel sets it to 0 for a failed copy and to a negative value when the instance itself
    // has to be tried.
    int16_t copied = 1;
    // Captures by reference, so a record that was loaded before a later step trapped is still
    // known after the guard and can be freed.
    auto work = [&] {
        record = ops.mLoadModel(entry->mName, entry->mPolarity, entry->mLevel,
                                const_cast<T_ParamValueArray *>(inCard));
        if (record == nullptr || !inTrial.mUpdate)
            return;
        // Set before the update, as loadPluginModel does for a real model, so plug-in code sees a
        // record that knows its entry.
        record->mEntry = const_cast<T_DeviceModelEntry *>(entry);
        if (ops.mInitModel != nullptr)
            ops.mInitModel(record, inTrial.mKelvin);
        if (instance == nullptr)
            return;
        copied = sServices.mTryOnModel(*inTrial.mFamily, instance, record, inTrial.mKelvin);
        if (copied >= 0)
            return;
        instance->mModel = record;
        ops.mInitInstance(instance, inTrial.mKelvin);
    };
    bool passed = recovery_Guard(work) != 0 && record != nullptr && copied != 0;
    // Runs whether or not the work trapped. Otherwise the instance would stay bound to the trial
    // record, which is freed just below.
    if (instance != nullptr)
        instance->mModel = bound;
    if (record != nullptr && ops.mFreeModel != nullptr)
        ops.mFreeModel(record);
    return passed;
}

// The named value (or pair) a math error follows from: of an instance's own line first, then
// of the card, found on copies with the values held back. Null when none is found.
const char *findTrapParameter(const void *inTrial) {
    const T_ModelTrial &trial = *static_cast<const T_ModelTrial *>(inTrial);
    // The trials repeat plug-in work that is expected to fail, so messages are held back until the
    // search and the restoring update are done.
    report_SetMuted(true);
    const char *found =
        trial.mInstance != nullptr
            ? sServices.mFindTrapValue(*trial.mFamily, trial.mInstance, trial.mKelvin)
            : nullptr;
    // The card is searched only when the instance's own values did not explain the error.
    if (found == nullptr) {
        auto passes = [](T_ParamValueArray *ioCard, void *inContext) {
            return trialPasses(*static_cast<const T_ModelTrial *>(inContext), ioCard);
        };
        found = paramarray_FindCulprit(trial.mEntry->mParams, passes,
                                       const_cast<T_ModelTrial *>(&trial));
    }
    // The trials left the instance with values of models now freed: it is given those of its
    // own again, as far as the update that trapped gets.
    if (T_DeviceInstance *instance = trial.mInstance) {
        auto update = [&] { trial.mEntry->mLibrary->mOps.mInitInstance(instance, trial.mKelvin); };
        // Guarded because this is the same update that trapped before, and it may well trap again
        // at the same point.
        recovery_Guard(update);
    }
    report_SetMuted(false);
    return found;
}

// Names the model, and the card value the error follows from, with a trap in its plug-in.
void setTrapSubject(const T_DeviceModelEntry *inEntry, bool inUpdate, double inKelvin) {
    // recovery keeps the address of the trial and not a copy, so the record must be static. Each
    // new subject overwrites the previous one.
    sTrapTrial = {inEntry, inUpdate, inKelvin, nullptr, nullptr};
    recovery_SetSubject(nullptr, inEntry->mName, findTrapParameter, &sTrapTrial);
}

// LoadModel of the entry's plug-in; false after the error.
bool loadPluginModel(T_DeviceModelEntry *ioEntry) {
    // A math error inside the plug-in fails this model alone.
    T_DeviceModel *record = nullptr;
    auto load = [&] {
        record = ioEntry->mLibrary->mOps.mLoadModel(ioEntry->mName, ioEntry->mPolarity,
                                                    ioEntry->mLevel, ioEntry->mParams);
    };
    setTrapSubject(ioEntry, false, 0.0);
    // returned separates the two failures: a plug-in that came back with null, and one that was
    // cut short by a math error. In the second case the assignment to record never happened, so it
    // is still null.
    bool returned = recovery_Guard(load) != 0;
    // Cleared at once, so that a later trap elsewhere is not blamed on this model.
    recovery_SetSubject(nullptr, nullptr);
    if (record == nullptr) {
        KORVA_Error(returned ? "loading model %s level %s\n"
                             : "loading model %s level %s (math error)\n",
                    ioEntry->mName, ioEntry->mLevel);
        return false;
    }
    // Entry and record point at each other. The way back, from record to entry, is what
    // model_SetInstanceTrapSubject uses to get from an instance to its card.
    ioEntry->mModel = record;
    record->mEntry = ioEntry;
    return true;
}

// The bin search: the entry a key maps to, checked against the instance's geometry.
T_DeviceModelEntry *searchBins(T_ModelStore *inStore, const char *inKey, int32_t inKind,
                               double inWidth, double inLength) {
    // The stored key is fetched for its address. The last line compares it with mKey to tell an
    // entry's own key from a group key, which leads to the head but is a different string.
    const char *key = KORVA_HashFindString(inStore->mKeyIndex, "%s", inKey);
    T_DeviceModelEntry *entry = key != nullptr ? entryOfKey(inStore, key) : nullptr;
    if (entry == nullptr || entry->mKind != inKind)
        return nullptr;
    bool asFound = inWidth < FLT_MIN && inLength > FLT_MAX; // .MCMOD asks for the entry itself
    if (asFound)
        return entry;
    // Either dimension being non-negative asks for a bin. The walk starts at the entry the key led
    // to: with a group key that is the head, with a bin's own key it is that bin and those linked
    // after it.
    if ((inWidth >= 0.0 || inLength >= 0.0) && (entry->mFlags & MODEL_BINNED)) {
        for (T_DeviceModelEntry *bin = entry; bin != nullptr; bin = bin->mNextInGroup) {
            if (bin->mKind != DEVICE_M || bin->mModel == nullptr)
                continue;
            // Reads the plug-in's record through T_MosModelHead, so the model record of a DEVICE_M
            // plug-in must begin with those fields.
            const auto *mos = reinterpret_cast<const T_MosModelHead *>(bin->mModel);
            // Both ends of a range count as inside. With mWmin 1e-6 and mWmax 2e-6, a width of
            // 2e-6 gives a difference of 0 and fits, while 2.1e-6 exceeds the limit by 1e-7 and
            // does not. A width on the border of two bins goes to the one earlier in the chain.
            if (mos->mWmin - inWidth < kBinTolerance && inWidth - mos->mWmax < kBinTolerance &&
                mos->mLmin - inLength < kBinTolerance && inLength - mos->mLmax < kBinTolerance)
                return bin;
        }
        return nullptr;
    }
    // A bin group's name alone selects nothing.
    return entry->mKey == key ? entry : nullptr;
}

bool patternsMatch(const T_DispersionList *inList, const char *inInstance) {
    // A list without patterns applies to every instance.
    if (inList->mPatternCount == 0)
        return true;
    for (int32_t i = 0; i < inList->mPatternCount; i++) {
        const T_InstancePattern &pattern = inList->mPatterns[i];
        // Plain names are compared without regard to case. For wildcards the matcher takes no
        // pattern argument and works on the one compiled last, so each compile must come directly
        // before its match. A pattern that does not compile is reported and the next one is tried.
        if (!pattern.mWildcard) {
            if (strcasecmp(pattern.mText, inInstance) == 0)
                return true;
        } else if (!text_CompileWildcard(pattern.mText, 1, 0)) {
            KORVA_Error("unable to compile regular expression '%s'\n", pattern.mText);
        } else if (text_MatchWildcard(inInstance) == 1) {
            return true;
        }
    }
    return false;
}

// The first matching list wins and later ones are ignored, even if they match too, so the order of
// the lists matters.
const T_DispersionList *firstMatching(const T_DispersionList *inLists, const char *inInstance) {
    for (const T_DispersionList *list = inLists; list != nullptr; list = list->mNext)
        if (patternsMatch(list, inInstance))
            return list;
    return nullptr;
}

// The lists that concern one instance: the card's own, the first matching one for instances and
// the first matching one of the bin group. Each may be null.
struct T_Dispersions {
    const T_DispersionList *mCard;
    const T_DispersionList *mInstance;
    const T_DispersionList *mGroup;

    bool any() const { return mCard != nullptr || mInstance != nullptr || mGroup != nullptr; }
    bool holds(int32_t inListFlag) const {
        for (const T_DispersionList *list : {mCard, mInstance, mGroup})
            if (list != nullptr && (list->mFlags & inListFlag))
                return true;
        return false;
    }
};

// Compares addresses, not characters, so both names must have been interned in the same table. A
// null array is treated as empty.
T_ParamValue *findByName(T_ParamValueArray *inParams, const char *inName) {
    for (int32_t i = 0; inParams != nullptr && i < inParams->mCount; i++)
        if (inParams->mItems[i]->mName == inName)
            return inParams->mItems[i];
    return nullptr;
}

double drawFor(T_Dispersion &ioDispersion, bool inGroupLot) {
    bool active = gRunMode == RUNMODE_MONTECARLO || gRunMode == RUNMODE_IMBALANCE_ALL ||
                  gRunMode == RUNMODE_IMBALANCE_ONLY || gRunMode == RUNMODE_IMBALANCE_EXCEPT;
    // Outside these run modes the function returns before any random number is drawn, so derived
    // models keep their nominal values.
    if (!active)
        return 0.0;
    // A lot draw of a bin group is made once and then reused, so all bins of the group shift by
    // the same draw. Other draws are made anew on each call.
    if (inGroupLot && (ioDispersion.mFlags & DISPERSION_DRAWN))
        return ioDispersion.mDraw;
    double draw = (ioDispersion.mFlags & DISPERSION_GAUSSIAN)
                      ? KORVA_Gaussian(ioDispersion.mValue)
                      : KORVA_Uniform() * ioDispersion.mValue;
    if (inGroupLot) {
        ioDispersion.mDraw = draw;
        ioDispersion.mFlags |= DISPERSION_DRAWN;
    }
    return draw;
}

// Applies the specifications of one pass (lot or dev) of a list to the clone's parameters;
// relative spreads scale the base card's value.
bool applyList(T_DeviceModelEntry *ioClone, const T_DeviceModelEntry *inCard,
               T_DispersionList *ioList, bool inLot, bool inGroup) {
    for (int32_t i = 0; i < ioList->mCount; i++) {
        T_Dispersion &dispersion = ioList->mItems[i];
        // Each specification belongs to exactly one pass, so deriving a lot model skips the dev
        // items and the other way round.
        if (((dispersion.mFlags & DISPERSION_LOT) != 0) != inLot)
            continue;
        T_ParamValue *target = findByName(ioClone->mParams, dispersion.mTarget);
        if (target == nullptr) {
            // The dispersed parameter is not on the card. It is added with the value 0, so that an
            // absolute spread has something to act on.
            target = paramvalue_New();
            if (target == nullptr) {
                KORVA_Error("unable to allocate model %s parameter %s for lot/dev derivation\n",
                            ioClone->mName, dispersion.mTarget);
                return false;
            }
            *target = {PARAM_REAL, dispersion.mTarget, "0.0", 0.0};
            if (!paramarray_Append(ioClone->mParams, target)) {
                // The array did not take the new value, so it is still owned here.
                paramvalue_Free(target);
                KORVA_Error("unable to append model %s parameter %s for lot/dev derivation\n",
                            ioClone->mName, dispersion.mTarget);
                return false;
            }
            // A relative spread scales the card's value, and the card has none. The flag stays in
            // the shared specification, so the warning appears once and not for every derived
            // model.
            if ((dispersion.mFlags & (DISPERSION_ABSOLUTE | DISPERSION_WARNED)) == 0) {
                dispersion.mFlags |= DISPERSION_WARNED;
                KORVA_TypedWarning(WARNING_MODLIM,
                                   "lot/dev relative dispersion %s of model %s parameter %s will "
                                   "always be zero\n",
                                   dispersion.mText, inCard->mName, dispersion.mTarget);
            }
        }
        double draw = drawFor(dispersion, inLot && inGroup);
        // An absolute draw is added as it is; a relative one scales the base card's value, not the
        // value already shifted. With a nominal 0.5, a lot draw of 0.1 gives 0.55, and a dev draw
        // of 0.02 on top then adds 0.01, giving 0.56.
        if (dispersion.mFlags & DISPERSION_ABSOLUTE) {
            target->mValue += draw;
        } else if (const T_ParamValue *nominal = findByName(inCard->mParams, dispersion.mTarget)) {
            target->mValue += draw * nominal->mValue;
        }
    }
    return true;
}

// A lot model of the entry (no instance) or a dev model of it for one instance.
T_DeviceModelEntry *deriveModel(T_ModelStore *ioStore, T_DeviceModelEntry *ioEntry,
                                const char *inInstance, const T_Dispersions &inDispersions,
                                bool inLot) {
    if (ioEntry->mParams == nullptr || ioEntry->mParams->mCount == 0) {
        KORVA_Error("unable to derive lot/dev model %s (no parameters to derive)\n",
                    ioEntry->mName);
        return nullptr;
    }
    if (!inDispersions.any()) {
        KORVA_Error("unable to derive lot/dev model %s (no dispersion specified)\n",
                    ioEntry->mName);
        return nullptr;
    }
    const char *name;
    const char *key;
    // Name and key extend those of the source entry, so a dev model made from a lot model carries
    // both suffixes: nch becomes "nch (lot)" and then "nch (lot) (dev m1)".
    if (inLot) {
        name = KORVA_HashString(gCircuit.mNetlistWords, nullptr, "%s (lot)", ioEntry->mName);
        key = KORVA_HashString(ioStore->mKeyIndex, nullptr, "%s (lot)", ioEntry->mKey);
        if (name == nullptr || key == nullptr) {
            KORVA_Error("unable to create lot/dev model name '%s (lot)' (hash table error)\n",
                        ioEntry->mName);
            return nullptr;
        }
    } else {
        name = KORVA_HashString(gCircuit.mNetlistWords, nullptr, "%s (dev %s)", ioEntry->mName,
                                inInstance);
        key =
            KORVA_HashString(ioStore->mKeyIndex, nullptr, "%s (dev %s)", ioEntry->mKey, inInstance);
        if (name == nullptr || key == nullptr) {
            KORVA_Error("unable to create lot/dev model name '%s (dev %s)' (hash table error)\n",
                        ioEntry->mName, inInstance);
            return nullptr;
        }
    }
    // Checked before the index is changed, since mapping the key to a new slot would hide the
    // model that already holds it.
    if (entryOfKey(ioStore, key) != nullptr) {
        KORVA_Error("duplicate lot/dev model name '%s' already used by an other model\n", name);
        return nullptr;
    }
    T_DeviceModelEntry *derived = model_AllocEntry(ioStore, ioEntry->mKind);
    if (derived == nullptr) {
        KORVA_Error("unable to derive lot/dev model %s (out of memory)\n", name);
        return nullptr;
    }
    // This succeeds only because the key was interned above; setting data does not insert.
    if (!KORVA_HashSetData(ioStore->mKeyIndex, derived->mPosition, "%s", key)) {
        KORVA_Error("unable to create lot/dev model %s (hash data error)\n", name);
        model_ReleaseEntry(ioStore, derived);
        return nullptr;
    }
    derived->mName = name;
    derived->mKey = key;
    derived->mParams = KORVA_ParamValueArrayClone(ioEntry->mParams);
    if (derived->mParams == nullptr) {
        KORVA_Error("unable to clone lot/dev model %s parameters (out of memory)\n", name);
        model_ReleaseEntry(ioStore, derived);
        return nullptr;
    }
    // A lot model already has a base, which is passed on, so relative spreads refer to the card
    // however many steps lie between.
    T_DeviceModelEntry *base = ioEntry->mBase != nullptr ? ioEntry->mBase : ioEntry;
    const T_DispersionList *lists[] = {inDispersions.mCard, inDispersions.mInstance,
                                       inDispersions.mGroup};
    // The third list is the group's, and its index tells applyList that lot draws are shared among
    // the bins.
    for (int i = 0; i < 3; i++) {
        // The lists belong to the card models; only their draw state changes here.
        auto *list = const_cast<T_DispersionList *>(lists[i]);
        if (list != nullptr && (list->mFlags & (inLot ? DISPERSIONS_LOT : DISPERSIONS_DEV)) &&
            !applyList(derived, base, list, inLot, i == 2)) {
            model_ReleaseEntry(ioStore, derived);
            return nullptr;
        }
    }
    derived->mPolarity = ioEntry->mPolarity;
    derived->mBinName = ioEntry->mBinName;
    derived->mBinKey = ioEntry->mBinKey;
    derived->mLevel = ioEntry->mLevel;
    // MODEL_CARD and MODEL_GROUP_HEAD are left out on purpose. freeEntry would otherwise free
    // dispersion lists that belong to the card, and a release would unmap the group's key.
    derived->mFlags = ioEntry->mFlags & (MODEL_BINNABLE | MODEL_BINNED);
    derived->mCardDispersions = const_cast<T_DispersionList *>(inDispersions.mCard);
    derived->mInstanceDispersions = const_cast<T_DispersionList *>(inDispersions.mInstance);
    derived->mGroupDispersions = const_cast<T_DispersionList *>(inDispersions.mGroup);
    derived->mLibrary = ioEntry->mLibrary;
    // Counted before the plug-in is called, because a failed load releases the entry and with it
    // one use of the library.
    derived->mLibrary->mUseCount++;
    derived->mBase = base;
    if (!loadPluginModel(derived)) {
        model_ReleaseEntry(ioStore, derived);
        return nullptr;
    }
    // mDerived points in two directions: from a card to its one lot model, so that later instances
    // reuse it, and from a dev model back to the model it was made from.
    if (inLot)
        ioEntry->mDerived = derived;
    else
        derived->mDerived = ioEntry;
    return derived;
}

// The lot and dev models an instance gets from the dispersions that concern it.
T_DeviceModelEntry *disperse(T_ModelStore *ioStore, T_DeviceModelEntry *ioEntry,
                             const char *inInstance) {
    // Without an instance name there is nothing to match or to name a dev model after, so the
    // entry itself is returned.
    if (inInstance == nullptr)
        return ioEntry;
    T_Dispersions dispersions = {ioEntry->mCardDispersions,
                                 firstMatching(ioEntry->mInstanceDispersions, inInstance),
                                 firstMatching(ioEntry->mGroupDispersions, inInstance)};
    if (!dispersions.any())
        return ioEntry;
    T_DeviceModelEntry *model = ioEntry;
    // The first instance that needs the lot model creates it with the lists that matched that
    // instance; later ones share it through mDerived.
    if (dispersions.holds(DISPERSIONS_LOT)) {
        if (ioEntry->mDerived == nullptr &&
            deriveModel(ioStore, ioEntry, nullptr, dispersions, true) == nullptr)
            return nullptr;
        model = ioEntry->mDerived;
    }
    // Builds on the lot model if there is one. Each instance gets its own dev model, and asking
    // again for the same instance ends in the duplicate name error of deriveModel.
    if (dispersions.holds(DISPERSIONS_DEV))
        model = deriveModel(ioStore, model, inInstance, dispersions, false);
    return model;
}

// Interns the bin name and key of a binned entry and links it into its group.
bool joinBinGroup(T_ModelStore *ioStore, T_DeviceModelEntry *ioEntry, const char *inScope,
                  const char *inName) {
    // The last dot separates the bin suffix: "nch.1" belongs to group "nch", and "a.b.3" to "a.b".
    // The name must contain a dot, which model_Create has checked.
    const char *dot = strrchr(inName, '.');
    std::string binName(inName, static_cast<size_t>(dot - inName));
    const char *letter = letterOf(ioEntry->mKind);
    char separator = gCircuit.mOptions.mHierChar;
    bool scoped = inScope != nullptr && inScope[0] != '\0';
    if (scoped) {
        ioEntry->mBinName = KORVA_HashString(gCircuit.mNetlistWords, nullptr, "%s%c%s", inScope,
                                             separator, binName.c_str());
        ioEntry->mBinKey = KORVA_HashString(ioStore->mKeyIndex, nullptr, "%s %s%c%s", letter,
                                            inScope, separator, binName.c_str());
    } else {
        ioEntry->mBinName =
            KORVA_HashString(gCircuit.mNetlistWords, nullptr, "%s", binName.c_str());
        ioEntry->mBinKey =
            KORVA_HashString(ioStore->mKeyIndex, nullptr, "%s %s", letter, binName.c_str());
    }
    if (ioEntry->mBinName == nullptr || ioEntry->mBinKey == nullptr) {
        if (scoped)
            KORVA_Error("unable to create binned model name '%s%c%s' (hash table error)\n", inScope,
                        separator, binName.c_str());
        else
            KORVA_Error("unable to create binned model name '%s' (hash table error)\n",
                        binName.c_str());
        return false;
    }
    // Set only once mBinKey exists, because unlinkFromGroup relies on that key for an entry with
    // this flag.
    ioEntry->mFlags |= MODEL_BINNED;
    T_DeviceModelEntry *head = entryOfKey(ioStore, ioEntry->mBinKey);
    // The first bin becomes the head, and the group key is mapped to its slot. Later bins are
    // reached through the chain and not through the index.
    if (head == nullptr) {
        ioEntry->mFlags |= MODEL_GROUP_HEAD;
        if (!KORVA_HashSetData(ioStore->mKeyIndex, ioEntry->mPosition, "%s", ioEntry->mBinKey)) {
            ioEntry->mFlags &= ~MODEL_GROUP_HEAD;
            KORVA_Error("unable to create binned model '%s' (hash data error)\n",
                        ioEntry->mBinName);
            return false;
        }
        return true;
    }
    // Appending at the end keeps the bins in order of creation, which is the order in which
    // searchBins tries them.
    T_DeviceModelEntry *last = head;
    while (last->mNextInGroup != nullptr)
        last = last->mNextInGroup;
    last->mNextInGroup = ioEntry;
    // The pointer is shared with the head, which alone frees the list.
    ioEntry->mGroupDispersions = head->mGroupDispersions;
    return true;
}

// Kind-specific fields of a new entry; false for a kind without models.
bool setKindFields(T_DeviceModelEntry *ioEntry, const char *inType) {
    switch (ioEntry->mKind) {
    case DEVICE_C:
    case DEVICE_D:
    case DEVICE_K:
    case DEVICE_L:
    case DEVICE_R:
    case DEVICE_S:
        return true;
    case DEVICE_E:
    case DEVICE_F:
    case DEVICE_G:
    case DEVICE_H:
    case DEVICE_I:
    case DEVICE_V:
        // The type itself serves as the level here. model_Create replaces it when it was given
        // parameters, even an empty array.
        ioEntry->mLevel = inType;
        return true;
    case DEVICE_J:
        // NJF, NMOS and NPN, in any case of letters, give polarity 1. Every other text gives -1,
        // so a misspelt type is not refused here.
        ioEntry->mPolarity = strcasecmp(inType, "NJF") == 0 ? 1 : -1;
        return true;
    case DEVICE_M:
        ioEntry->mFlags |= MODEL_BINNABLE;
        ioEntry->mPolarity = strcasecmp(inType, "NMOS") == 0 ? 1 : -1;
        return true;
    case DEVICE_Q:
        ioEntry->mPolarity = strcasecmp(inType, "NPN") == 0 ? 1 : -1;
        return true;
    default:
        return false;
    }
}

// The plug-in model, one use of the library, the values and, for a card, its dispersion lists.
void freeEntry(T_ModelStore *ioStore, T_DeviceModelEntry *ioEntry) {
    // The model goes before the library use is given back, since mFreeModel is code of that
    // library.
    if (ioEntry->mModel != nullptr && ioEntry->mLibrary->mOps.mFreeModel != nullptr)
        ioEntry->mLibrary->mOps.mFreeModel(ioEntry->mModel);
    model_ReleaseLibrary(&ioStore->mLibraries, ioEntry->mLibrary);
    paramarray_Free(ioEntry->mParams);
    // Derived models hold the same list pointers as their card, so freeing is left to cards, and
    // for the shared group lists to the head of the group.
    if (ioEntry->mFlags & MODEL_CARD) {
        dispersion_FreeLists(ioEntry->mCardDispersions);
        dispersion_FreeLists(ioEntry->mInstanceDispersions);
        if (ioEntry->mFlags & MODEL_GROUP_HEAD)
            dispersion_FreeLists(ioEntry->mGroupDispersions);
    }
    free(ioEntry);
}

// Keys begin with the type name of the kind, so sorting by them also brings entries of one kind
// together, which model_DumpParameters needs for its headings.
bool byKey(const T_DeviceModelEntry *inFirst, const T_DeviceModelEntry *inSecond) {
    return strcmp(inFirst->mKey, inSecond->mKey) < 0;
}

} // namespace

void dispersion_FreeLists(T_DispersionList *ioLists) {
    while (ioLists != nullptr) {
        T_DispersionList *next = ioLists->mNext;
        free(ioLists->mPatterns);
        free(ioLists->mItems);
        free(ioLists);
        ioLists = next;
    }
}

// Appends a zeroed entry and records its slot number. Since unset pointers are null and flags are
// 0, model_ReleaseEntry can tell how far the setup of an entry got.
T_DeviceModelEntry *model_AllocEntry(T_ModelStore *ioStore, int32_t inKind) {
    if (ioStore->mCount >= ioStore->mCapacity &&
        !array_Grow(ioStore->mEntries, ioStore->mCapacity, kEntryGrowth))
        return nullptr;
    auto *entry = static_cast<T_DeviceModelEntry *>(calloc(1, sizeof(T_DeviceModelEntry)));
    if (entry == nullptr)
        return nullptr;
    entry->mPosition = ioStore->mCount;
    entry->mKind = inKind;
    ioStore->mEntries[ioStore->mCount++] = entry;
    return entry;
}

// A released slot's key is mapped back to no entry, so that a later entry in the same slot is
// never found under it.
void model_ReleaseEntry(T_ModelStore *ioStore, T_DeviceModelEntry *ioEntry) {
    if (ioEntry == nullptr)
        return;
    int32_t position = ioEntry->mPosition;
    if (entryAt(ioStore, position) == ioEntry) {
        // Other entries keep their positions, which the index depends on: a slot in the middle
        // stays as a null hole until model_Sort, and only the last one is given back for reuse.
        ioStore->mEntries[position] = nullptr;
        if (position == ioStore->mCount - 1)
            ioStore->mCount--;
    }
    // The key is unmapped only if it still leads to this slot, so a mapping to another entry is
    // left alone.
    if (ioEntry->mKey != nullptr &&
        KORVA_HashGetData(ioStore->mKeyIndex, "%s", ioEntry->mKey) == position)
        KORVA_HashSetData(ioStore->mKeyIndex, kNoEntry, "%s", ioEntry->mKey);
    // Needs the entry's flags, bin key and chain link, so it has to come before the entry is
    // freed.
    unlinkFromGroup(ioStore, ioEntry);
    freeEntry(ioStore, ioEntry);
}

void model_FreeAll(T_ModelStore *ioStore) {
    // Skips the unlinking of single entries, because the whole index goes too. The library table
    // is freed after the entries, each of which still gives back a use of its library.
    for (int32_t i = 0; i < ioStore->mCount; i++)
        if (ioStore->mEntries[i] != nullptr)
            freeEntry(ioStore, ioStore->mEntries[i]);
    free(ioStore->mEntries);
    model_FreeLibraryTable(&ioStore->mLibraries);
    KORVA_HashTableFree(ioStore->mKeyIndex);
    *ioStore = {};
}

// Takes over inDispersions in every case: failures before the entry exists free the lists
// directly, later ones through model_ReleaseEntry. The values in ioParams move into the entry, but
// the array itself remains the caller's to free.
T_DeviceModelEntry *model_Create(int32_t inKind, const char *inScope, const char *inName,
                                 const char *inType, T_ParamValueArray *ioParams,
                                 T_DispersionList *inDispersions) {
    T_ModelStore *store = &gCircuit.mModels;
    const char *letter = letterOf(inKind);
    char separator = gCircuit.mOptions.mHierChar;
    bool scoped = inScope != nullptr && inScope[0] != '\0';
    const char *name;
    const char *key;
    if (scoped) {
        name =
            KORVA_HashString(gCircuit.mNetlistWords, nullptr, "%s%c%s", inScope, separator, inName);
        key = KORVA_HashString(store->mKeyIndex, nullptr, "%s %s%c%s", letter, inScope, separator,
                               inName);
        if (name == nullptr || key == nullptr) {
            KORVA_Error("unable to create model name '%s%c%s' (hash table error)\n", inScope,
                        separator, inName);
            dispersion_FreeLists(inDispersions);
            return nullptr;
        }
    } else {
        name = KORVA_HashString(gCircuit.mNetlistWords, nullptr, "%s", inName);
        key = KORVA_HashString(store->mKeyIndex, nullptr, "%s %s", letter, inName);
        if (name == nullptr || key == nullptr) {
            KORVA_Error("unable to create model name '%s' (hash table error)\n", inName);
            dispersion_FreeLists(inDispersions);
            return nullptr;
        }
    }
    if (entryOfKey(store, key) != nullptr) {
        KORVA_Error("duplicate model name '%s' already used by an other model\n", name);
        dispersion_FreeLists(inDispersions);
        return nullptr;
    }
    T_DeviceModelEntry *entry = model_AllocEntry(store, inKind);
    if (entry == nullptr) {
        KORVA_Error("unable to load model %s (out of memory)\n", name);
        dispersion_FreeLists(inDispersions);
        return nullptr;
    }
    // From here on the entry owns the lists. MODEL_CARD must be set along with them, or freeEntry
    // would leave them allocated.
    entry->mFlags = MODEL_CARD;
    entry->mCardDispersions = inDispersions;
    if (!KORVA_HashSetData(store->mKeyIndex, entry->mPosition, "%s", key)) {
        KORVA_Error("unable to create model %s (hash data error)\n", name);
        model_ReleaseEntry(store, entry);
        return nullptr;
    }
    entry->mName = name;
    entry->mKey = key;
    entry->mLevel = "default";
    entry->mParams = paramarray_New();
    if (entry->mParams == nullptr ||
        (ioParams != nullptr && !paramarray_MoveAll(entry->mParams, ioParams))) {
        KORVA_Error("unable to load model %s (out of memory)\n", name);
        model_ReleaseEntry(store, entry);
        return nullptr;
    }
    if (!setKindFields(entry, inType)) {
        KORVA_Error("unable to load model %s (unhandled type)\n", name);
        model_ReleaseEntry(store, entry);
        return nullptr;
    }
    // Tests the name without its scope, so a dot used as hierarchy separator does not turn a model
    // into a bin. Only DEVICE_M entries are binnable.
    if ((entry->mFlags & MODEL_BINNABLE) && strchr(inName, '.') != nullptr &&
        !joinBinGroup(store, entry, inScope, inName)) {
        model_ReleaseEntry(store, entry);
        return nullptr;
    }
    // Without a parameter array the level stays "default", or the type for the kinds that set it
    // above.
    if (ioParams != nullptr)
        entry->mLevel = model_GetLevelKey(letter, inScope, entry->mParams);
    // The level must be settled first, as it takes part in choosing the library.
    entry->mLibrary = model_BindLibrary(letter, name, entry->mLevel);
    if (entry->mLibrary == nullptr || !loadPluginModel(entry)) {
        model_ReleaseEntry(store, entry);
        return nullptr;
    }
    return entry;
}

T_DeviceModelEntry *model_Find(T_ModelStore *ioStore, int32_t inKind, const char *inScope,
                               const char *inName, const char *inInstance, double inWidth,
                               double inLength) {
    if (inName == nullptr)
        return nullptr;
    const char *letter = letterOf(inKind);
    std::string key;
    T_DeviceModelEntry *entry = nullptr;
    // A model of the instance's scope hides a global one of the same name. If the scoped name
    // exists but no bin fits the geometry, the global name is still tried.
    if (inScope != nullptr && inScope[0] != '\0') {
        key = std::string(letter) + " " + inScope + gCircuit.mOptions.mHierChar + inName;
        entry = searchBins(ioStore, key.c_str(), inKind, inWidth, inLength);
    }
    if (entry == nullptr) {
        key = std::string(letter) + " " + inName;
        entry = searchBins(ioStore, key.c_str(), inKind, inWidth, inLength);
        // Last resort: the service may create the model from a library file, and if it reports
        // success the global key is searched once more.
        if (entry == nullptr && sServices.mLoadFromLibrary != nullptr &&
            sServices.mLoadFromLibrary(inName))
            entry = searchBins(ioStore, key.c_str(), inKind, inWidth, inLength);
    }
    // Null can also mean that a model was found but its lot or dev model could not be derived.
    return entry != nullptr ? disperse(ioStore, entry, inInstance) : nullptr;
}

int32_t model_ReportMissing(T_ModelStore *inStore, int32_t inKind, const char *inScope,
                            const char *inName) {
    KORVA_Error("No matching '.MODEL %s' statement found in netlist/pattern or library...\n",
                inName);
    const char *letter = letterOf(inKind);
    T_DeviceModelEntry *entry = nullptr;
    if (inScope != nullptr && inScope[0] != '\0')
        entry = entryAt(inStore, KORVA_HashGetData(inStore->mKeyIndex, "%s %s%c%s", letter, inScope,
                                                   gCircuit.mOptions.mHierChar, inName));
    // The lookup goes through the index without checking geometry, so a bin group that had no
    // fitting bin is found here and its ranges can be listed. The result is 0 after a listing and
    // -1 when the name is unknown.
    if (entry == nullptr)
        entry = entryAt(inStore, KORVA_HashGetData(inStore->mKeyIndex, "%s %s", letter, inName));
    if (entry == nullptr)
        return -1;
    // The longest name sets the column width, so that the ranges line up.
    size_t width = 0;
    for (T_DeviceModelEntry *bin = entry; bin != nullptr; bin = bin->mNextInGroup)
        width = std::max(width, strlen(bin->mName));
    for (T_DeviceModelEntry *bin = entry; bin != nullptr; bin = bin->mNextInGroup) {
        if (bin->mKind != DEVICE_M || bin->mModel == nullptr) {
            KORVA_Message("    %s\n", bin->mName);
            continue;
        }
        const auto *mos = reinterpret_cast<const T_MosModelHead *>(bin->mModel);
        char wmin[64], wmax[64], lmin[64], lmax[64];
        KORVA_ConvertE3toK(mos->mWmin, wmin, -1);
        KORVA_ConvertE3toK(mos->mWmax, wmax, -1);
        KORVA_ConvertE3toK(mos->mLmin, lmin, -1);
        KORVA_ConvertE3toK(mos->mLmax, lmax, -1);
        KORVA_Message("    %-*s  wmin = %-5s  wmax = %-5s  lmin = %-5s  lmax = %-5s\n",
                      static_cast<int>(width), bin->mName, wmin, wmax, lmin, lmax);
    }
    return 0;
}

// Creates the default model on first use and returns the same entry afterwards. inLetter must
// equal the type name of inKind, because model_Create builds the key from the latter while the
// lookup here uses the former.
T_DeviceModelEntry *model_GetDefault(int32_t inKind, const char *inLetter) {
    T_ModelStore *store = &gCircuit.mModels;
    if (T_DeviceModelEntry *entry =
            entryAt(store, KORVA_HashGetData(store->mKeyIndex, "%s default", inLetter)))
        return entry;
    if (KORVA_HashString(store->mKeyIndex, nullptr, "%s default", inLetter) == nullptr) {
        KORVA_Error("unable to create default %s model name (hash table error)\n", inLetter);
        return nullptr;
    }
    T_ParamValueArray *params = paramarray_New();
    T_ParamValue *level = paramvalue_New();
    // If any step fails, level was not taken by the array, so the two are freed separately.
    if (params == nullptr || level == nullptr || !paramarray_Append(params, level)) {
        paramvalue_Free(level);
        paramarray_Free(params);
        KORVA_Error("unable to create default %s model (out of memory)\n", inLetter);
        return nullptr;
    }
    *level = {PARAM_NAME, KORVA_HashModelParamName("LEVEL"), "default", 0.0};
    T_DeviceModelEntry *entry = model_Create(inKind, nullptr, "default", inLetter, params, nullptr);
    // model_Create has moved the level value out, and what is left to free is the array.
    paramarray_Free(params);
    if (entry == nullptr)
        KORVA_Error("unable to create default %s model\n", inLetter);
    return entry;
}

void model_Sort(T_ModelStore *ioStore) {
    // Closes the holes that releases left, then renumbers. With slots A, null, B the entry B moves
    // from position 2 to 1, and its key must follow. Group links are pointers to entries and need
    // no change.
    T_DeviceModelEntry **end =
        std::remove(ioStore->mEntries, ioStore->mEntries + ioStore->mCount, nullptr);
    ioStore->mCount = static_cast<int32_t>(end - ioStore->mEntries);
    std::sort(ioStore->mEntries, end, byKey);
    for (int32_t i = 0; i < ioStore->mCount; i++) {
        T_DeviceModelEntry *entry = ioStore->mEntries[i];
        entry->mPosition = i;
        KORVA_HashSetData(ioStore->mKeyIndex, i, "%s", entry->mKey);
        // The head's slot is stored under a second key, the group's, which would otherwise lead to
        // whatever entry now sits in the old slot.
        if (entry->mFlags & MODEL_GROUP_HEAD)
            KORVA_HashSetData(ioStore->mKeyIndex, i, "%s", entry->mBinKey);
    }
}

void model_InitAll(T_ModelStore *ioStore, int32_t, double inKelvin) {
    for (int32_t i = 0; i < ioStore->mCount; i++) {
        T_DeviceModelEntry *entry = ioStore->mEntries[i];
        if (entry != nullptr && (entry->mFlags & MODEL_IN_USE) &&
            entry->mLibrary->mOps.mInitModel != nullptr) {
            // Set anew for each entry, since the update runs without a guard here and a trap has
            // to name the model being updated.
            setTrapSubject(entry, true, inKelvin);
            entry->mLibrary->mOps.mInitModel(entry->mModel, inKelvin);
        }
    }
    recovery_SetSubject(nullptr, nullptr);
}

void model_SetInstanceTrapSubject(const T_DeviceFamily &inFamily, T_DeviceInstance *inInstance,
                                  double inKelvin) {
    // The instance must already be bound to a model loaded by loadPluginModel, which sets mEntry.
    // The addresses of instance and family are kept, so both must outlive this trap subject.
    const T_DeviceModelEntry *entry = inInstance->mModel->mEntry;
    sTrapTrial = {entry, true, inKelvin, inInstance, &inFamily};
    recovery_SetSubject(inInstance->mName, entry->mName, findTrapParameter, &sTrapTrial);
}

void model_SetServices(const T_ModelServices &inServices) {
    sServices = inServices;
}

void model_DumpParameters(T_ModelStore *inStore) {
    int32_t previousKind = -1;
    for (int32_t i = 0; i < inStore->mCount; i++) {
        T_DeviceModelEntry *entry = inStore->mEntries[i];
        if (entry == nullptr || !(entry->mFlags & MODEL_IN_USE) ||
            entry->mLibrary->mOps.mDumpModel == nullptr)
            continue;
        // A heading is printed whenever the kind changes from one printed entry to the next, so
        // one heading per kind needs the order model_Sort produces.
        if (entry->mKind != previousKind) {
            previousKind = entry->mKind;
            KORVA_Message("\n");
            KORVA_Message("* ----------------------------------------------------------------"
                          "------\n");
            KORVA_Message("* %s model parameters\n", letterOf(entry->mKind));
            KORVA_Message("* ----------------------------------------------------------------"
                          "------\n");
        }
        KORVA_Message("\n");
        entry->mLibrary->mOps.mDumpModel(entry->mModel);
    }
    KORVA_Message("\n");
}

void model_ListLibraries(T_ModelStore *inStore) {
    const T_DeviceModelLibrary *previous = nullptr;
    for (int32_t i = 0; i < inStore->mCount; i++) {
        T_DeviceModelEntry *entry = inStore->mEntries[i];
        if (entry == nullptr || !(entry->mFlags & MODEL_IN_USE))
            continue;
        const T_DeviceModelLibrary *library = entry->mLibrary;
        // Compares with the previous entry's library only, so a library whose models are not
        // adjacent is listed again.
        if (library != previous) {
            previous = library;
            KORVA_Message("    %s\n", library->mOps.mGetVersionString != nullptr
                                          ? library->mOps.mGetVersionString()
                                          : library->mPath);
        }
        KORVA_Message("        level %s model %s\n", entry->mLevel, entry->mName);
    }
}

int32_t model_FindKindByPattern(T_ModelStore *inStore, const char *inPattern) {
    if (!text_CompileWildcard(inPattern, 1, 0)) {
        KORVA_Error("unable to compile regular expression '%s'\n", inPattern);
        return 0;
    }
    for (int32_t i = 0; i < inStore->mCount; i++) {
        T_DeviceModelEntry *entry = inStore->mEntries[i];
        // Matches the full name including its scope. The first match in slot order decides, and 0
        // is returned both for no match and for a pattern that does not compile.
        if (entry != nullptr && text_MatchWildcard(entry->mName) == 1)
            return entry->mKind;
    }
    return 0;
}
