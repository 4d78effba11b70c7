// The plug-in frame: pools live from the first model card to the last freed model, so every
// record of the plug-in goes at once when the circuit closes.
#include "models/common/skeleton.h"

#include "korva/messages.h"
#include "korva/params.h"
#include "korva/pools.h"
#include "models/common/cards.h"

namespace {

constexpr int16_t kModelsPerBlock = 20;
constexpr int16_t kInstancesPerBlock = 200;

// Both pools are created and freed together, so testing the model pool alone tells whether either
// exists.
T_BlockPool *sModelPool = nullptr;
T_BlockPool *sInstancePool = nullptr;
// Counts model records in use, not instances: when it returns to 0 the instance records go too, so
// no instance may be used after the last model is freed.
int32_t sUseCount = 0;

// The slot is an offset in bytes, hence the char pointer. Callers rule out kNoSlot first, since -1
// would address memory before the record.
double *valueSlot(T_DeviceModel *ioModel, const T_ModelParameter &inEntry) {
    return reinterpret_cast<double *>(reinterpret_cast<char *>(ioModel) + inEntry.mSlot);
}

// Step 1 of the table reader: names are interned once per pool lifetime (the kernel's name
// table may go with the circuit that closed the pools), defaults stored.
bool applyDefaults(T_DeviceModel *ioModel) {
    for (T_ModelParameter *entry = gPlugin.mParameters; entry->mName != nullptr; entry++) {
        if (entry->mInterned == nullptr) {
            entry->mInterned = KORVA_HashModelParamName(entry->mName);
            if (entry->mInterned == nullptr) {
                KORVA_Error(".MODEL %s unable to initialize parameter '%s' (hash table error)\n",
                            ioModel->mName, entry->mName);
                return false;
            }
        }
        // An alias shares the slot of the entry before it, so storing its default too would
        // overwrite that entry's: a default of 5 followed by an alias with default 0 must stay 5.
        if (entry->mSlot != kNoSlot && entry->mAlias == 0)
            *valueSlot(ioModel, *entry) = entry->mDefault;
    }
    return true;
}

// Compares pointers, not text, so it works only after applyDefaults has filled mInterned and only
// for card names interned by the same kernel table.
const T_ModelParameter *findParameter(const char *inName) {
    for (const T_ModelParameter *entry = gPlugin.mParameters; entry->mName != nullptr; entry++)
        if (entry->mInterned == inName)
            return entry;
    return nullptr;
}

// Defaults go in first, card values over them in card order, so a parameter given twice keeps its
// last value. Bad items only warn; the sole failure is a name that cannot be interned.
T_DeviceModel *readTable(T_DeviceModel *ioModel, const T_ParamValueArray *inParams,
                         const T_CardReading &inReading) {
    if (!applyDefaults(ioModel))
        return nullptr;
    for (int32_t i = 0; inParams != nullptr && i < inParams->mCount; i++) {
        const T_ParamValue *value = inParams->mItems[i];
        if (skeleton_Skipped(value))
            continue;
        // Items that are not named real constants stop here, so the lookup and the read of mValue
        // below see only named numbers.
        if (!KORVA_ParamIsStaticRealNamed(nullptr, value)) {
            KORVA_TypedWarning(WARNING_MODPARAM, ".MODEL %s unexpected parameter '%s' ignored\n",
                               ioModel->mName, KORVA_ParamGetDisplayString(value));
            continue;
        }
        const T_ModelParameter *entry = findParameter(value->mName);
        if (entry == nullptr) {
            KORVA_TypedWarning(
                WARNING_MODPARAM, ".MODEL %s unsupported parameter '%s' ignored\n", ioModel->mName,
                inReading.mUnknownByName ? value->mName : KORVA_ParamGetDisplayString(value));
            continue;
        }
        if (entry->mSlot != kNoSlot)
            *valueSlot(ioModel, *entry) = value->mValue;
        // The flag separates a value given on the card from an equal default.
        if (entry->mGiven != kNoSlot)
            reinterpret_cast<char *>(ioModel)[entry->mGiven] = 1;
        // Runs after the value and flag are stored, so the hook can check or correct the record;
        // it is also called for entries without a slot.
        if (inReading.mStored != nullptr)
            inReading.mStored(ioModel, *entry, value);
    }
    // Derived values wait until the whole card is read, because they may combine several
    // parameters; this also runs when the card is empty.
    if (gPlugin.mDeriveModel != nullptr)
        gPlugin.mDeriveModel(ioModel);
    return ioModel;
}

T_DeviceModel *readParameterless(T_DeviceModel *ioModel, const T_ParamValueArray *inParams) {
    for (int32_t i = 0; inParams != nullptr && i < inParams->mCount; i++) {
        const T_ParamValue *value = inParams->mItems[i];
        if (skeleton_Skipped(value))
            continue;
        if (KORVA_ParamIsStaticRealNamed(nullptr, value))
            KORVA_TypedWarning(WARNING_MODPARAM, ".MODEL %s unsupported parameter '%s' ignored\n",
                               ioModel->mName, value->mName);
        else
            KORVA_TypedWarning(WARNING_MODPARAM, ".MODEL %s unexpected parameter '%s' ignored\n",
                               ioModel->mName, KORVA_ParamGetDisplayString(value));
    }
    return ioModel;
}

// Clearing the interned names makes the next applyDefaults look them up again. A plug-in without
// parameters has no table to clear.
void freePools() {
    KORVA_BlockFreePool(sInstancePool);
    KORVA_BlockFreePool(sModelPool);
    sInstancePool = nullptr;
    sModelPool = nullptr;
    if (gPlugin.mParameters != nullptr)
        for (T_ModelParameter *entry = gPlugin.mParameters; entry->mName != nullptr; entry++)
            entry->mInterned = nullptr;
}

// A card that fails gives its use back, so that its pools still go with the last model.
void dropUse() {
    // Must run once for each raised count: with two models in use the first call leaves 1 and
    // keeps the pools, the second reaches 0 and frees them.
    if (--sUseCount == 0)
        freePools();
}

// The model record of a new card: the pools created with the first card, the use count
// raised, the head filled; null after the allocation error.
T_DeviceModel *allocModel(const char *inName, int16_t inPolarity, const char *inLevel) {
    if (sModelPool == nullptr) {
        sModelPool = KORVA_BlockAllocatePool(gPlugin.mModelSize, kModelsPerBlock, 1);
        sInstancePool = KORVA_BlockAllocatePool(gPlugin.mInstanceSize, kInstancesPerBlock, 1);
        if (sModelPool == nullptr || sInstancePool == nullptr) {
            KORVA_Error("unable to load %s model '%s' level %s (cannot allocate pool)\n",
                        gPlugin.mLetter, inName, inLevel);
            // The count has not been raised yet, so the pools are freed directly; dropUse would
            // take 0 to -1 and free nothing.
            freePools();
            return nullptr;
        }
    }
    // Raised before the record is taken so that dropUse balances a failure: on a first card 0 goes
    // to 1 and back to 0, freeing the new pools, while with 3 models in use it returns to 3.
    sUseCount++;
    auto *model = static_cast<T_DeviceModel *>(KORVA_BlockAllocateElement(sModelPool));
    if (model == nullptr) {
        KORVA_Error("unable to load %s model '%s' level %s (cannot allocate element)\n",
                    gPlugin.mLetter, inName, inLevel);
        dropUse();
        return nullptr;
    }
    model->mPolarity = inPolarity;
    // Name and level are kept as pointers, not copied, so both texts must outlive the record.
    model->mName = inName;
    model->mLevel = inLevel;
    return model;
}

} // namespace

T_DeviceModel *skeleton_LoadModel(const char *inName, int16_t inPolarity, const char *inLevel,
                                  T_ParamValueArray *inParams) {
    // The empty braces give the common reading: mUnknownByName false and mStored null.
    return skeleton_LoadModelWith(inName, inPolarity, inLevel, inParams, T_CardReading{});
}

T_DeviceModel *skeleton_LoadModelWith(const char *inName, int16_t inPolarity, const char *inLevel,
                                      T_ParamValueArray *inParams, const T_CardReading &inReading) {
    T_DeviceModel *model = allocModel(inName, inPolarity, inLevel);
    if (model == nullptr)
        return nullptr;
    T_DeviceModel *loaded = gPlugin.mParameters != nullptr ? readTable(model, inParams, inReading)
                                                           : readParameterless(model, inParams);
    // Only a failed table reading gets here with null; the parameterless reader always returns its
    // model.
    if (loaded == nullptr)
        dropUse();
    return loaded;
}

T_DeviceModel *skeleton_LoadKeywordModel(const char *inName, int16_t inPolarity,
                                         const char *inLevel, T_ParamValueArray *inParams,
                                         void (*inDefaults)(T_DeviceModel *ioModel),
                                         T_KeywordReader inReader) {
    T_DeviceModel *model = allocModel(inName, inPolarity, inLevel);
    if (model == nullptr)
        return nullptr;
    // Defaults must precede the keywords, or they would overwrite what the card gave.
    inDefaults(model);
    card_ReadKeywords(model, inParams, inReader);
    if (gPlugin.mDeriveModel != nullptr)
        gPlugin.mDeriveModel(model);
    return model;
}

T_DeviceModel *skeleton_LoadOwnCardModel(const char *inName, int16_t inPolarity,
                                         const char *inLevel, T_ParamValueArray *inParams,
                                         void (*inRead)(T_DeviceModel *ioModel,
                                                        const T_ParamValueArray *inParams)) {
    // The reader returns nothing, so it cannot fail the card, and mDeriveModel is not called here:
    // inRead has to compute derived values itself.
    T_DeviceModel *model = allocModel(inName, inPolarity, inLevel);
    if (model != nullptr)
        inRead(model, inParams);
    return model;
}

void skeleton_FreeModel(T_DeviceModel *ioModel) {
    // Nothing goes back to the pool singly; only the use is dropped. The count test keeps a call
    // made after the pools are gone from driving it below 0.
    if (ioModel != nullptr && sUseCount > 0)
        dropUse();
}

T_DeviceInstance *skeleton_AllocInstance() {
    // The instance pool exists only while a model is in use, so a model must be loaded first. Only
    // the kind is written here, and null is returned without a message.
    auto *instance = static_cast<T_DeviceInstance *>(KORVA_BlockAllocateElement(sInstancePool));
    if (instance != nullptr)
        instance->mKind = gPlugin.mKind;
    return instance;
}
