// The model directives: .MODEL cards (also in their "ako:" form) and .MCMOD, with the LOT and
// DEV dispersion specifications they carry.
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "kernel/core/circuit.h"
#include "kernel/core/model.h"
#include "kernel/core/paramvalue.h"
#include "kernel/netlist/directives.h"
#include "kernel/netlist/reader_services.h"
#include "korva/messages.h"
#include "korva/params.h"

namespace {

// The verdict of classifyType on a type word. A table entry comes out with TYPE_DEVICE alone and a
// message with TYPE_REFUSED alone. The other verdicts leave both outputs untouched, so callers
// must start them at null.
enum T_TypeClass { TYPE_DEVICE, TYPE_VERILOG_ITF, TYPE_VHDL_ITF, TYPE_REFUSED, TYPE_UNKNOWN };

// Words that share a kind differ by polarity: 1 and -1 for the two forms of M, Q and J, and 0 for
// the kinds that have one form.
struct T_TypeWord {
    const char *mWord;
    int32_t mKind;
    int16_t mPolarity;
    bool mAko; // allowed in the "ako:" form
};

// Words are compared whole and without regard to case, so the order of the entries does not
// matter. The entries marked false are accepted in a plain card, but the "ako:" form reports them
// as an unknown type.
constexpr T_TypeWord kTypeWords[] = {
    {"NMOS", DEVICE_M, 1, true}, {"PMOS", DEVICE_M, -1, true}, {"C", DEVICE_C, 0, true},
    {"CAP", DEVICE_C, 0, true},  {"D", DEVICE_D, 0, true},     {"L", DEVICE_L, 0, true},
    {"CORE", DEVICE_L, 0, true}, {"R", DEVICE_R, 0, true},     {"RES", DEVICE_R, 0, true},
    {"NPN", DEVICE_Q, 1, true},  {"PNP", DEVICE_Q, -1, true},  {"NJF", DEVICE_J, 1, true},
    {"PJF", DEVICE_J, -1, true}, {"E", DEVICE_E, 0, false},    {"F", DEVICE_F, 0, false},
    {"G", DEVICE_G, 0, false},   {"H", DEVICE_H, 0, false},    {"I", DEVICE_I, 0, false},
    {"V", DEVICE_V, 0, false},
};

struct T_RefusedType {
    const char *mWord;
    const char *mMessage;
    bool mAkoKnows; // the "ako:" form refuses it with the same text, else as an unknown type
};

// This table is searched after kTypeWords and the two interface words, so a word that is also
// listed there would not be refused from here.
constexpr T_RefusedType kRefusedTypes[] = {
    {"LPNP", "lateral PNP bipolar models are not yet supported\n", true},
    {"P", "semiconductor resistor models are not yet supported\n", true},
    {"SW", "voltage controlled switch models are not yet supported\n", true},
    {"CSW", "current controlled switch models are not yet supported\n", true},
    {"URC", "uniform distributed RC models are not yet supported\n", true},
    {"LTRA", "lossy transmission line models are not yet supported\n", true},
    {"TXL", "lossy transmission line models are not yet supported\n", false},
    {"NMF", "n-channel and p-channel mosfet models are not yet supported\n", true},
    {"PMF", "n-channel and p-channel mosfet models are not yet supported\n", true},
    {"NTFT", "n-channel and p-channel tft models are not yet supported\n", false},
    {"PTFT", "n-channel and p-channel tft models are not yet supported\n", false},
};

struct T_DispersionWord {
    const char *mWord;
    int32_t mFlags;
};

// DEV is the absence of DISPERSION_LOT, and uniform is the absence of DISPERSION_GAUSSIAN. A bare
// LOT therefore equals LOT/UNIFORM, and a bare DEV equals DEV/UNIFORM, with no flag at all.
constexpr T_DispersionWord kDispersionWords[] = {
    {"LOT", DISPERSION_LOT},
    {"LOT/GAUSS", DISPERSION_LOT | DISPERSION_GAUSSIAN},
    {"LOT/GAUSSIAN", DISPERSION_LOT | DISPERSION_GAUSSIAN},
    {"LOT/UNIFORM", DISPERSION_LOT},
    {"DEV", 0},
    {"DEV/GAUSS", DISPERSION_GAUSSIAN},
    {"DEV/GAUSSIAN", DISPERSION_GAUSSIAN},
    {"DEV/UNIFORM", 0},
};

// The class of a type word; for a device type its kind and polarity.
T_TypeClass classifyType(const char *inType, bool inAko, const T_TypeWord **outWord,
                         const char **outRefusal) {
    for (const T_TypeWord &word : kTypeWords)
        if (strcasecmp(word.mWord, inType) == 0) {
            // The search ends here for a device word that the "ako:" form does not take: "V" gives
            // TYPE_UNKNOWN, and outWord stays as the caller set it.
            if (inAko && !word.mAko)
                return TYPE_UNKNOWN;
            *outWord = &word;
            return TYPE_DEVICE;
        }
    if (strcasecmp(inType, "ITF") == 0)
        return TYPE_VERILOG_ITF;
    if (strcasecmp(inType, "VHDLITF") == 0)
        return TYPE_VHDL_ITF;
    for (const T_RefusedType &refused : kRefusedTypes)
        if (strcasecmp(refused.mWord, inType) == 0) {
            if (inAko && !refused.mAkoKnows)
                return TYPE_UNKNOWN;
            *outRefusal = refused.mMessage;
            return TYPE_REFUSED;
        }
    return TYPE_UNKNOWN;
}

// The syntax error of a card; with an unknown type word of the "ako:" form, that word.
void reportModelSyntax(const char *inName, const char *inUnknownType) {
    if (inUnknownType != nullptr)
        KORVA_Error("%s: unexpected .MODEL directive syntax (unknown type %s)\n", inName,
                    inUnknownType);
    else
        KORVA_Error("%s: unexpected .MODEL directive syntax\n", inName);
    KORVA_Message("Valid syntaxes are:\n");
    KORVA_Message("    .MODEL <name> <type> {<name>=<value>}+\n");
    KORVA_Message("    .MODEL <name> ako: <name> <type> {<name>=<value>}+\n");
}

// A specification arrives as a named value whose name is the dispersion word, as in LOT=5%.
// Returns the table entry of that word, or null for an unnamed value or an ordinary parameter.
const T_DispersionWord *dispersionWord(const T_ParamValue *inValue) {
    if (inValue->mName == nullptr)
        return nullptr;
    for (const T_DispersionWord &word : kDispersionWords)
        if (strcasecmp(word.mWord, inValue->mName) == 0)
            return &word;
    return nullptr;
}

// A null or empty text counts as no percentage, which keeps the last-character test inside the
// string.
bool endsWithPercent(const char *inText) {
    size_t length = inText != nullptr ? strlen(inText) : 0;
    return length > 0 && inText[length - 1] == '%';
}

// The dispersion specifications of a card (.MODEL) or of a .MCMOD line, taken out of the values
// into a list (null when there are none). In a card every other value must be named. False
// after the errors.
bool takeDispersions(const char *inDirective, const char *inModelName, int32_t inKind, bool inCard,
                     T_ParamValueArray *ioParams, T_DispersionList **outList) {
    *outList = nullptr;
    // The first pass counts the specifications and reports all the bad values before anything is
    // allocated or removed, so a refused card keeps its values as they were. A null array counts
    // as empty and succeeds without a list.
    int32_t count = 0;
    bool valid = true;
    for (int32_t i = 0; ioParams != nullptr && i < ioParams->mCount; i++) {
        const T_ParamValue *value = ioParams->mItems[i];
        if (dispersionWord(value) != nullptr) {
            // A .MCMOD line is exempt because its parameters stand there as bare words: in "VTO
            // LOT=5%" the unnamed VTO is the target of the specification that follows.
            count++;
        } else if (inCard && value->mKind != PARAM_EMPTY && value->mName == nullptr) {
            KORVA_Error("%s %s unsupported parameter '%s'\n", inDirective, inModelName,
                        value->mText != nullptr ? value->mText : "");
            valid = false;
        }
    }
    if (!valid || count == 0)
        return valid;

    auto *list = static_cast<T_DispersionList *>(calloc(1, sizeof(T_DispersionList)));
    auto *items =
        static_cast<T_Dispersion *>(calloc(static_cast<size_t>(count), sizeof(T_Dispersion)));
    if (list == nullptr || items == nullptr) {
        free(list);
        free(items);
        KORVA_Error("%s %s unable to handle %d lot/dev specifications (out of memory)\n",
                    inDirective, inModelName, count);
        return false;
    }
    list->mItems = items;
    // The last value that was no specification. It stays the target for all the specifications
    // that follow it: in "VTO=0.7 LOT=5% DEV=1%" both LOT and DEV apply to VTO.
    const T_ParamValue *previous = nullptr;
    // The header has no increment: removing a specification brings the next value to position i,
    // and stepping on would skip it. The index advances past ordinary values instead.
    for (int32_t i = 0; i < ioParams->mCount;) {
        T_ParamValue *value = ioParams->mItems[i];
        const T_DispersionWord *word = dispersionWord(value);
        if (word == nullptr) {
            previous = value;
            i++;
            continue;
        }
        int32_t flags = word->mFlags;
        const char *target = nullptr;
        if (previous != nullptr) {
            // A card names the parameter on the left of the equals sign. On a .MCMOD line the
            // parameter is the text of a bare word, which is first turned into its hashed name.
            target = inCard ? previous->mName : KORVA_HashModelParamName(previous->mText);
            // A percentage is relative to the parameter, anything else is an absolute amount:
            // LOT=5% leaves the flag clear, LOT=0.1 sets it.
            if (!endsWithPercent(value->mText))
                flags |= DISPERSION_ABSOLUTE;
        } else if (inKind == DEVICE_C || inKind == DEVICE_L || inKind == DEVICE_R) {
            target = KORVA_HashModelParamName(endsWithPercent(value->mText) ? "DELM" : "DELV");
            flags |= DISPERSION_ABSOLUTE;
        } else {
            // The target stays null, so the specification is dropped with this warning. It is
            // still removed from the values below, and the card goes on.
            KORVA_TypedWarning(WARNING_MODPARAM,
                               "%s %s unknown parameter to which to apply %s specification "
                               "'%s'\n",
                               inDirective, inModelName, value->mName, value->mText);
        }
        if (target != nullptr) {
            // The target name and the text are stored as pointers, not copied. Dropped
            // specifications take no slot, so mCount may end below the allocated count.
            list->mItems[list->mCount++] = {value->mKind, flags,         target,
                                            value->mText, value->mValue, 0.0};
            // The list's flags tell which sorts it holds, and both bits may be set.
            // model_ReadMcmod relies on them to find a lot specification without walking the
            // items.
            list->mFlags |= (flags & DISPERSION_LOT) ? DISPERSIONS_LOT : DISPERSIONS_DEV;
        }
        paramarray_RemoveAt(ioParams, i);
    }
    // When all the specifications were dropped, the empty list is freed and the caller sees null,
    // the same as for a card without any.
    if (list->mCount == 0)
        dispersion_FreeLists(list);
    else
        *outList = list;
    return true;
}

// The instance patterns of a .MCMOD line; false after the error.
bool readPatterns(const char *inModelName, const T_ParamValueArray *inPatterns,
                  T_DispersionList *ioList) {
    // Empty values are skipped in this pass and in the filling pass alike, so the count matches
    // the slots filled later. On failure the list stays with the caller, who frees it.
    int32_t count = 0;
    for (int32_t i = 0; inPatterns != nullptr && i < inPatterns->mCount; i++) {
        const T_ParamValue *value = inPatterns->mItems[i];
        if (value->mKind == PARAM_EMPTY)
            continue;
        if (value->mName != nullptr) {
            KORVA_Error(".MCMOD %s invalid instance name specification '%s=%s'\n", inModelName,
                        value->mName, value->mText);
            return false;
        }
        count++;
    }
    // Without patterns mPatternCount stays 0 from the zeroed allocation, which model_ReadMcmod
    // reads as a line not limited to a subset of instances.
    if (count == 0)
        return true;
    ioList->mPatterns = static_cast<T_InstancePattern *>(
        calloc(static_cast<size_t>(count), sizeof(T_InstancePattern)));
    if (ioList->mPatterns == nullptr) {
        KORVA_Error(".MCMOD %s unable to handle instance specification %s (out of memory)\n",
                    inModelName, inPatterns->mItems[0]->mText);
        return false;
    }
    for (int32_t i = 0; i < inPatterns->mCount; i++) {
        const T_ParamValue *value = inPatterns->mItems[i];
        if (value->mKind == PARAM_EMPTY)
            continue;
        // The flag records whether the text holds a wildcard: "M?1" and "M*" get 1, "M1" gets 0.
        // The text is again kept as a pointer.
        int16_t wildcard = strpbrk(value->mText, "?*") != nullptr ? 1 : 0;
        ioList->mPatterns[ioList->mPatternCount++] = {wildcard, value->mText};
    }
    return true;
}

// The syntax help follows only when KORVA_TypedWarning returns non-zero, so it does not appear
// without its warning.
void reportMcmodSyntax(const char *inName) {
    if (KORVA_TypedWarning(WARNING_DIRECTIVE,
                           "%s: unexpected .MCMOD directive syntax (unknown model)\n", inName)) {
        KORVA_Message("Valid syntaxes are:\n");
        KORVA_Message("    .MCMOD <name> {<name> {LOT|DEV}/{GAUSS|UNIFORM} = <value>}+\n");
        KORVA_Message(
            "    .MCMOD <name> ( {<name>}+ ) {<name> {LOT|DEV}/{GAUSS|UNIFORM} = <value>}+\n");
    }
}

// The patterns separated by single blanks, as in "M1 M2*", for the warning about a lot dispersion
// on a subset.
std::string joinedPatterns(const T_DispersionList *inList) {
    std::string text;
    for (int32_t i = 0; i < inList->mPatternCount; i++) {
        if (i > 0)
            text += ' ';
        text += inList->mPatterns[i].mText;
    }
    return text;
}

} // namespace

// Evaluates the values, classifies the type, takes out the dispersions and then creates the model,
// so the creating call receives parameters without LOT or DEV entries. Returns the name or key of
// the model, null after an error.
const char *model_ReadCard(const char *inScope, const char *inName, const char *inType,
                           T_ParamValueArray *ioParams) {
    int32_t faults = paramvalue_FaultCount();
    if (!paramarray_EvaluateAll(inScope, ioParams)) {
        // A value that can never be had has been named; it is no fault of the card's syntax.
        if (paramvalue_FaultCount() == faults)
            reportModelSyntax(inName, nullptr);
        return nullptr;
    }
    const T_TypeWord *word = nullptr;
    const char *refusal = nullptr;
    T_TypeClass type = classifyType(inType, false, &word, &refusal);
    if (type == TYPE_REFUSED) {
        KORVA_Error("%s", refusal);
        return nullptr;
    }
    if (type == TYPE_UNKNOWN) {
        reportModelSyntax(inName, nullptr);
        return nullptr;
    }
    T_DispersionList *dispersions = nullptr;
    // The table entry is null for the interface types, which therefore pass kind 0 here.
    if (!takeDispersions(".MODEL", inName, word != nullptr ? word->mKind : 0, true, ioParams,
                         &dispersions))
        return nullptr;
    if (type == TYPE_VERILOG_ITF || type == TYPE_VHDL_ITF) {
        bool verilog = type == TYPE_VERILOG_ITF;
        if (dispersions != nullptr) {
            // An interface model has no place for the list, so it is freed before the card is
            // refused.
            dispersion_FreeLists(dispersions);
            KORVA_Error("lot/dev specifications not yet supported for %s model '%s'\n", inType,
                        inName);
            return nullptr;
        }
        const T_ReaderServices &services = netlist_ReaderServices();
        const char *key =
            verilog ? services.mCreateVerilogInterfaceModel(inScope, inName, nullptr, ioParams)
                    : services.mCreateVhdlInterfaceModel(inScope, inName, nullptr, ioParams);
        if (key == nullptr)
            KORVA_Error(verilog ? "loading Verilog-HDL interface model '%s'\n"
                                : "loading VHDL interface model '%s'\n",
                        inName);
        return key;
    }
    // Only TYPE_DEVICE is left at this point, so the table entry is set.
    T_DeviceModelEntry *entry =
        model_Create(word->mKind, inScope, inName, inType, ioParams, dispersions);
    if (entry == nullptr) {
        KORVA_Error("loading %s model '%s'\n", inType, inName);
        return nullptr;
    }
    return entry->mName;
}

// Builds the card from its base: the parameters it lacks are merged in from the base model, and
// the result is read by model_ReadCard like a plain card. If the base has VTO=0.7 and KP=2 and the
// card gives VTO=1, the new model gets VTO=1 and KP=2.
const char *model_ReadAkoCard(const char *inScope, const char *inName, const char *inBaseName,
                              const char *inType, T_ParamValueArray *ioParams) {
    const T_TypeWord *word = nullptr;
    const char *refusal = nullptr;
    switch (classifyType(inType, true, &word, &refusal)) {
    case TYPE_VERILOG_ITF:
        KORVA_Error("Verilog-HDL interface models are not yet supported\n");
        return nullptr;
    case TYPE_VHDL_ITF:
        KORVA_Error("VHDL interface models are not yet supported\n");
        return nullptr;
    case TYPE_REFUSED:
        KORVA_Error("%s", refusal);
        return nullptr;
    case TYPE_UNKNOWN:
        reportModelSyntax(inName, inType);
        return nullptr;
    // The one case that goes on, and the one in which the table entry is set, as the code below
    // needs.
    case TYPE_DEVICE:
        break;
    }
    const char *letter = model_GetTypeName(word->mKind);
    T_DeviceModelEntry *base = model_Find(&gCircuit.mModels, word->mKind, inScope, inBaseName,
                                          nullptr, kNoGeometry, kNoGeometry);
    if (base == nullptr) {
        KORVA_Error("loading %s model '%s' (unable to find model '%s')\n", letter, inName,
                    inBaseName);
        return nullptr;
    }
    // The lookup goes by kind, and NPN and PNP share DEVICE_Q. An NPN card based on a PNP model is
    // thus found, and is refused here because 1 differs from -1.
    if (base->mPolarity != word->mPolarity) {
        KORVA_Error("loading %s model '%s' (type mismatch with model '%s')\n", letter, inName,
                    inBaseName);
        return nullptr;
    }
    const char *name = paramarray_MergeMissing(ioParams, base->mParams)
                           ? model_ReadCard(inScope, inName, inType, ioParams)
                           : nullptr;
    // This comes after any error model_ReadCard gave itself and adds which base the card was
    // derived from.
    if (name == nullptr)
        KORVA_Error("loading %s model '%s' a kind of model '%s'\n", letter, inName, inBaseName);
    return name;
}

// Attaches the dispersions of a line to a model that is already loaded, so the model must be read
// first. Returns 0 only inside a sub-circuit; a line that cannot be used ends in a warning and 1.
int16_t model_ReadMcmod(const char *inScope, const char *inName, T_ParamValueArray *ioPatterns,
                        T_ParamValueArray *ioSpecifications) {
    if (inScope != nullptr) {
        KORVA_Error("unexpected .MCMOD directive found in sub-circuit %s\n", inScope);
        return 0;
    }
    // The kinds are tried in this order and the first match wins: when an M and a D model share
    // the name, the M model gets the dispersions.
    constexpr int32_t kKinds[] = {DEVICE_M, DEVICE_C, DEVICE_D, DEVICE_J,
                                  DEVICE_K, DEVICE_L, DEVICE_Q, DEVICE_R};
    T_DeviceModelEntry *entry = nullptr;
    for (int32_t kind : kKinds) {
        // The entry as found, whatever its geometry: a bin group's name selects its head.
        entry = model_Find(&gCircuit.mModels, kind, nullptr, inName, nullptr, 0.0, DBL_MAX);
        if (entry != nullptr)
            break;
    }
    T_DispersionList *list = nullptr;
    // The order of the tests matters: the entry is checked before its kind is read, and the
    // patterns are read only into an existing list. A failure in readPatterns leaves a filled
    // list, hence the freeing below.
    if (entry == nullptr || !paramarray_EvaluateAll(nullptr, ioSpecifications) ||
        !takeDispersions(".MCMOD", inName, entry->mKind, false, ioSpecifications, &list) ||
        (list != nullptr && !readPatterns(inName, ioPatterns, list))) {
        dispersion_FreeLists(list);
        reportMcmodSyntax(inName);
        return 1;
    }
    if (list == nullptr) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           ".MCMOD %s ignored (no parameter dispersion specified)\n", inName);
        return 1;
    }
    // One lot specification rules out the whole line: with LOT=5% and DEV=1% given for the pattern
    // M1, the DEV part is dropped as well.
    if ((list->mFlags & DISPERSIONS_LOT) && list->mPatternCount > 0) {
        KORVA_TypedWarning(WARNING_DIRECTIVE,
                           ".MCMOD %s (%s) ignored (lot dispersion cannot be applied to subset "
                           "of instances)\n",
                           inName, joinedPatterns(list).c_str());
        dispersion_FreeLists(list);
        return 1;
    }
    // The name of a bin group addresses all its bins, while the name of a single bin falls to the
    // branch below.
    if ((entry->mFlags & MODEL_BINNED) && strcasecmp(inName, entry->mBinName) == 0) {
        T_DeviceModelEntry *head = entry;
        list->mNext = head->mGroupDispersions;
        // The bins share one list instead of holding copies, so it must be freed once for the
        // group. The head's earlier list hangs behind it, which puts the latest line first.
        for (T_DeviceModelEntry *bin = head; bin != nullptr; bin = bin->mNextInGroup)
            bin->mGroupDispersions = list;
    } else {
        list->mNext = entry->mInstanceDispersions;
        entry->mInstanceDispersions = list;
    }
    return 1;
}
