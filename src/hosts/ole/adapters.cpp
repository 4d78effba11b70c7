// The adapters are made by the compiler from each export's own signature: the table names the
// export, and a template turns every slot into the argument of the type that the export takes
// at that place. A table row that disagrees with its export is caught by comparing the
// signature read from the export with the row (the tests do).
#include "hosts/ole/adapters.h"

#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "korva/automation.h"
#include "korva_api.h"

namespace {

// The argument of type T that a slot gives.
template <typename T> T slotArgument(T_AutomationSlot &ioSlot) {
    if constexpr (std::is_same_v<T, const char *>) {
        return ioSlot.mText.c_str();
    } else if constexpr (std::is_same_v<T, char *>) {
        return ioSlot.mBuffer;
    } else if constexpr (std::is_same_v<T, int16_t *>) {
        return &ioSlot.mShort;
    } else if constexpr (std::is_same_v<T, int32_t *>) {
        return &ioSlot.mLong;
    } else if constexpr (std::is_same_v<T, double *>) {
        return ioSlot.mDoubles.empty() ? &ioSlot.mDouble : ioSlot.mDoubles.data();
    } else if constexpr (std::is_pointer_v<T>) {
        // A driver or library handle: no client value is one (the calls are refused before).
        return nullptr;
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(ioSlot.mDouble);
    } else {
        return static_cast<T>(ioSlot.mInteger);
    }
}

template <typename T> char typeLetter() {
    if constexpr (std::is_void_v<T>)
        return 'v';
    else if constexpr (std::is_same_v<T, const char *>)
        return 't';
    else if constexpr (std::is_same_v<T, char *>)
        return 'T';
    else if constexpr (std::is_same_v<T, int16_t *>)
        return 'S';
    else if constexpr (std::is_same_v<T, int32_t *>)
        return 'L';
    else if constexpr (std::is_same_v<T, double *>)
        return 'D';
    else if constexpr (std::is_pointer_v<T>)
        return 'h';
    else if constexpr (std::is_floating_point_v<T>)
        return 'd';
    else if constexpr (sizeof(T) == 1)
        return 'b';
    else if constexpr (sizeof(T) == 2)
        return 's';
    else
        return 'l';
}

// The export's result into the result parameter's slot (the last one), as its kind says.
template <typename R>
void storeResult(const T_AutomationMethod &inMethod, T_AutomationSlot *ioSlots, R inResult) {
    if (inMethod.mCount == 0 ||
        inMethod.mParameters[inMethod.mCount - 1].mDirection != PARAMETER_RESULT)
        return;
    T_AutomationSlot &slot = ioSlots[inMethod.mCount - 1];
    if constexpr (std::is_same_v<R, const char *> || std::is_same_v<R, char *>) {
        slot.mText = inResult != nullptr ? inResult : "";
    } else if constexpr (!std::is_pointer_v<R>) {
        switch (inMethod.mParameters[inMethod.mCount - 1].mKind) {
        case KIND_SHORT:
            slot.mShort = static_cast<int16_t>(inResult);
            break;
        case KIND_LONG:
            slot.mLong = static_cast<int32_t>(inResult);
            break;
        default:
            slot.mDouble = static_cast<double>(inResult);
            break;
        }
    }
}

template <auto F, typename T_Function = std::remove_pointer_t<decltype(F)>> struct Adapter;

template <auto F, typename R, typename... A> struct Adapter<F, R(A...)> {
    static void call(const T_AutomationMethod &inMethod, T_AutomationSlot *ioSlots) {
        invoke(inMethod, ioSlots, std::index_sequence_for<A...>());
    }
    template <size_t... I>
    static void invoke(const T_AutomationMethod &inMethod, T_AutomationSlot *ioSlots,
                       std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>)
            F(slotArgument<A>(ioSlots[I])...);
        else
            storeResult<R>(inMethod, ioSlots, F(slotArgument<A>(ioSlots[I])...));
    }
    static std::string signature() {
        return std::string{typeLetter<A>()...} + ':' + typeLetter<R>();
    }
};

// The exports that format their text: the client's text is data, printed as it is.
template <auto F, typename R, typename... A> struct Adapter<F, R(A..., ...)> {
    static void call(const T_AutomationMethod &inMethod, T_AutomationSlot *ioSlots) {
        invoke(inMethod, ioSlots, std::make_index_sequence<sizeof...(A) - 1>());
    }
    template <size_t... I>
    static void invoke(const T_AutomationMethod &inMethod, T_AutomationSlot *ioSlots,
                       std::index_sequence<I...>) {
        using Arguments = std::tuple<A...>;
        constexpr size_t kText = sizeof...(A) - 1;
        const char *text = slotArgument<std::tuple_element_t<kText, Arguments>>(ioSlots[kText]);
        if constexpr (std::is_void_v<R>)
            F(slotArgument<std::tuple_element_t<I, Arguments>>(ioSlots[I])..., "%s", text);
        else
            storeResult<R>(
                inMethod, ioSlots,
                F(slotArgument<std::tuple_element_t<I, Arguments>>(ioSlots[I])..., "%s", text));
    }
    static std::string signature() {
        return std::string{typeLetter<A>()...} + ':' + typeLetter<R>();
    }
};

struct T_AdapterEntry {
    void (*mCall)(const T_AutomationMethod &, T_AutomationSlot *);
    std::string (*mSignature)();
};

// The printf attribute of the formatting exports is no part of their type; their adapters pass
// the text through "%s".
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"
#define KORVA_AUTOMATION_METHOD(dispid, name, help, ...)                                           \
    {&Adapter<&KORVA_##name>::call, &Adapter<&KORVA_##name>::signature},
const T_AdapterEntry kAdapters[] = {
#include "korva/automation_methods.h"
};
#undef KORVA_AUTOMATION_METHOD
#pragma GCC diagnostic pop

} // namespace

void automation_CallExport(const T_AutomationMethod &inMethod, T_AutomationSlot *ioSlots) {
    kAdapters[inMethod.mDispid].mCall(inMethod, ioSlots);
}

std::string automation_ExportSignature(const T_AutomationMethod &inMethod) {
    return kAdapters[inMethod.mDispid].mSignature();
}
