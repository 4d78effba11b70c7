// The frame of the waveform sources. A waveform (pulse, sine, ...) is a struct of its fields
// with its physics as members, and makes one voltage and one current plug-in: its fields
// follow the source core's record, and the macros at the end give either letter's exports.
//
// A waveform W has:
//   static constexpr int32_t kKind;           the T_SourceKind of its voltage plug-in
//   static constexpr const char *kSyntax;     the usage text after the DC part, or null for no
//   static constexpr const char *kAcSyntax;   usage lines; the AC part of the voltage usage
//   using T_Form = ...;                       its form of the waveform exchange record
//   void setDefaults();                       before the line is read
//   bool readValues(T_SourceLine &);          its positional values; false refuses the line
//   void finishLine(T_SourceLine &);          after the whole line (the DC default and so on)
//   void init(const T_DeviceInstance &);      at every InitInstance, after the core's copies
//   double value(const T_SourceValues &, double inTime);
//   int16_t breakTime(double inTime, double *ioBreak, int16_t *outFlag);
//   bool get(T_Form &);                       the exchange: what Get writes after the header
//   bool check(const T_Form &, bool inCurrent, char *outMessage, int32_t inSize);
//   bool apply(const T_Form &, bool inCurrent, T_SourceValues &, char *, int32_t);
// and, where it needs them:
//   static bool keyword(T_SourceLine &, const T_ParamValue *, void *ioWaveform);
//   void rest();                              a load that does not use the waveform
//   void destroy();                           FreeInstance
//   void assign(); void shift();              Assign- and ShiftTemporalParameters
#pragma once

#include "korva/devices.h"
#include "models/common/skeleton.h"
#include "models/sources/source_core.h"

// For the same waveform the current-source kind is the voltage-source kind plus 8.
constexpr int32_t kCurrentKindOffset = SOURCE_I_DC - SOURCE_V_DC;

// The exchange of a waveform that the dialogs can neither read nor change: the header of its
// form is checked, nothing else is transferred.
template <class F> struct T_HeaderOnlyExchange {
    using T_Form = F;
    bool get(T_Form &) const { return true; }
    bool check(const T_Form &, bool, char *, int32_t) const { return true; }
    bool apply(const T_Form &, bool, T_SourceValues &, char *, int32_t) { return true; }
};

template <class W> struct T_VWaveformInstance {
    static constexpr bool kCurrent = false;
    using T_Waveform = W;
    T_VSourceInstance mSource;
    W mWave;
    double *mCells[4]; // (+, branch), (-, branch), (branch, +), (branch, -)

    T_SourceValues &values() { return mSource.mValues; }
    double *multiplicity() { return nullptr; }
    int32_t &kind() { return mSource.mHead.mWaveform; }
};

template <class W> struct T_IWaveformInstance {
    static constexpr bool kCurrent = true;
    using T_Waveform = W;
    T_ISourceInstance mSource;
    W mWave;

    T_SourceValues &values() { return mSource.mValues; }
    double *multiplicity() { return &mSource.mMultiplicity; }
    int32_t &kind() { return mSource.mHead.mWaveform; }
};

template <class T> T *waveform_Instance(T_DeviceInstance *inInstance) {
    return reinterpret_cast<T *>(inInstance);
}

template <class T> constexpr int32_t waveform_Kind() {
    return T::T_Waveform::kKind + (T::kCurrent ? kCurrentKindOffset : 0);
}

template <class T>
int16_t waveform_Create(T_DeviceInstance *ioInstance, const char *inScope,
                        T_ParamValueArray *inParams, double inMultiplicity) {
    using W = typename T::T_Waveform;
    T *source = waveform_Instance<T>(ioInstance);
    source->kind() = waveform_Kind<T>();
    if constexpr (T::kCurrent)
        *source->multiplicity() = 1.0;
    source->mWave.setDefaults();
    if (inParams != nullptr) {
        T_SourceLine line = {
            ioInstance, &source->values(), source->multiplicity(), inScope, inParams, 0, false};
        source_ReadLeadingDc(line);
        if (!source->mWave.readValues(line)) {
            if (W::kSyntax != nullptr)
                source_PrintUsage(ioInstance, W::kSyntax, W::kAcSyntax);
            return 0;
        }
        if constexpr (requires { &W::keyword; })
            source_ReadOptions(line, W::keyword, &source->mWave);
        else
            source_ReadOptions(line);
        source->mWave.finishLine(line);
    }
    if constexpr (T::kCurrent)
        *source->multiplicity() *= inMultiplicity;
    return 1;
}

template <class T> void waveform_Destroy(T_DeviceInstance *ioInstance) {
    if constexpr (requires(typename T::T_Waveform w) { w.destroy(); })
        waveform_Instance<T>(ioInstance)->mWave.destroy();
}

template <class T> void waveform_Init(T_DeviceInstance *ioInstance) {
    T *source = waveform_Instance<T>(ioInstance);
    source_Init(source->values());
    source->mWave.init(*ioInstance);
}

// The waveform drives the matrix-loading transient loads; power-up and every other load take
// the DC value.
template <class T> double waveform_LoadValue(T *ioSource, const TRANS_PARAM_BIM *inBim) {
    if (inBim->mAnalysis != ANALYSIS_POWERUP && inBim->mTimeDomain == 1 && inBim->mLoadMatrix == 1)
        return ioSource->mWave.value(ioSource->values(), inBim->mTime);
    if constexpr (requires(typename T::T_Waveform w) { w.rest(); })
        ioSource->mWave.rest();
    return source_DcValue(ioSource->values(), inBim);
}

template <class T> void waveform_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T *source = waveform_Instance<T>(ioInstance);
    double value = waveform_LoadValue(source, ioBim);
    if constexpr (T::kCurrent)
        isource_Load(&source->mSource, ioBim, value);
    else
        vsource_Load(&source->mSource, source->mCells, ioBim, value);
}

template <class T> void waveform_LoadForAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T *source = waveform_Instance<T>(ioInstance);
    if constexpr (T::kCurrent)
        isource_LoadForAC(&source->mSource, ioBim);
    else
        vsource_LoadForAC(&source->mSource, source->mCells, ioBim);
}

template <class T> void waveform_CurrentAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T *source = waveform_Instance<T>(ioInstance);
    if constexpr (T::kCurrent)
        isource_CurrentAC(&source->mSource);
    else
        vsource_CurrentAC(&source->mSource, ioBim);
}

template <class T>
int16_t waveform_GetBreakTime(T_DeviceInstance *inInstance, double inTime, double *ioBreak,
                              int16_t *outFlag) {
    return waveform_Instance<T>(inInstance)->mWave.breakTime(inTime, ioBreak, outFlag);
}

template <class T> int16_t waveform_Get(T_DeviceInstance *inInstance, T_SourceData *outData) {
    using T_Form = typename T::T_Waveform::T_Form;
    if (inInstance == nullptr || !source_HeaderMatches(waveform_Kind<T>(), outData, sizeof(T_Form)))
        return 0;
    return waveform_Instance<T>(inInstance)->mWave.get(*reinterpret_cast<T_Form *>(outData));
}

template <class T>
int16_t waveform_Set(T_DeviceInstance *ioInstance, const T_SourceData *inData, int16_t inCheckOnly,
                     char *outMessage, int32_t inMessageSize) {
    using T_Form = typename T::T_Waveform::T_Form;
    if (ioInstance == nullptr || !source_HeaderMatches(waveform_Kind<T>(), inData, sizeof(T_Form)))
        return 0;
    T *source = waveform_Instance<T>(ioInstance);
    const auto &form = *reinterpret_cast<const T_Form *>(inData);
    if (!source->mWave.check(form, T::kCurrent, outMessage, inMessageSize))
        return 0;
    if (inCheckOnly != 0)
        return 1;
    return source->mWave.apply(form, T::kCurrent, source->values(), outMessage, inMessageSize);
}

// The exports of both letters.
#define KORVA_WAVEFORM_EXPORTS(letter, T)                                                          \
    KORVA_PLUGIN_SKELETON(letter)                                                                  \
    KORVA_PLUGIN_EXPORT int16_t letter##_CreateInstance(                                           \
        T_DeviceInstance *ioInstance, const char *inScope, T_ParamValueArray *inParams,            \
        double inMultiplicity) {                                                                   \
        return waveform_Create<T>(ioInstance, inScope, inParams, inMultiplicity);                  \
    }                                                                                              \
    KORVA_PLUGIN_FREE_INSTANCE(letter, waveform_Destroy<T>)                                        \
    KORVA_PLUGIN_EXPORT void letter##_InitInstance(T_DeviceInstance *ioInstance, double) {         \
        waveform_Init<T>(ioInstance);                                                              \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT void letter##_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {  \
        waveform_Bim<T>(ioInstance, ioBim);                                                        \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT void letter##_LoadForAC(T_DeviceInstance *ioInstance,                      \
                                                TRANS_PARAM_BIM *ioBim) {                          \
        waveform_LoadForAC<T>(ioInstance, ioBim);                                                  \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT void letter##_CurrentAC(T_DeviceInstance *ioInstance,                      \
                                                TRANS_PARAM_BIM *ioBim) {                          \
        waveform_CurrentAC<T>(ioInstance, ioBim);                                                  \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT int16_t letter##_GetBreakTime(T_DeviceInstance *inInstance, double inTime, \
                                                      double *ioBreak, int16_t *outFlag) {         \
        return waveform_GetBreakTime<T>(inInstance, inTime, ioBreak, outFlag);                     \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT int16_t letter##_SourceDataGet(T_DeviceInstance *inInstance,               \
                                                       T_SourceData *outData) {                    \
        return waveform_Get<T>(inInstance, outData);                                               \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT int16_t letter##_SourceDataSet(                                            \
        T_DeviceInstance *ioInstance, const T_SourceData *inData, int16_t inCheckOnly,             \
        char *outMessage, int32_t inMessageSize) {                                                 \
        return waveform_Set<T>(ioInstance, inData, inCheckOnly, outMessage, inMessageSize);        \
    }

// The voltage plug-in of waveform W, described by its version text's name.
#define KORVA_VOLTAGE_WAVEFORM_SOURCE(W, kindName)                                                 \
    const T_PluginDescription gPlugin = {                                                          \
        "V",     kindName, DEVICE_V, sizeof(T_DeviceModel), sizeof(T_VWaveformInstance<W>),        \
        nullptr, nullptr};                                                                         \
    KORVA_WAVEFORM_EXPORTS(V, T_VWaveformInstance<W>)                                              \
    KORVA_PLUGIN_EXPORT int16_t V_SMLink(T_DeviceInstance *ioInstance) {                           \
        auto *source = waveform_Instance<T_VWaveformInstance<W>>(ioInstance);                      \
        return vsource_Link(&source->mSource, source->mCells);                                     \
    }

// The current plug-in of waveform W: no matrix cells of its own.
#define KORVA_CURRENT_WAVEFORM_SOURCE(W, kindName)                                                 \
    const T_PluginDescription gPlugin = {                                                          \
        "I",     kindName, DEVICE_I, sizeof(T_DeviceModel), sizeof(T_IWaveformInstance<W>),        \
        nullptr, nullptr};                                                                         \
    KORVA_WAVEFORM_EXPORTS(I, T_IWaveformInstance<W>)

// The history operations of a waveform that keeps state between loads.
#define KORVA_WAVEFORM_HISTORY(letter, T)                                                          \
    KORVA_PLUGIN_EXPORT void letter##_AssignTemporalParameters(T_DeviceInstance *ioInstance,       \
                                                               int32_t, double *) {                \
        waveform_Instance<T>(ioInstance)->mWave.assign();                                          \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT void letter##_ShiftTemporalParameters(T_DeviceInstance *ioInstance) {      \
        waveform_Instance<T>(ioInstance)->mWave.shift();                                           \
    }
