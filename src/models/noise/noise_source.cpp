/*
 * Turns the noise settings of a model card and an instance line into a power density for the noise
 * analysis and an amplitude spectrum for transient noise. The card is read into a T_NoiseModel,
 * whose settings the plug-in copies into a T_NoiseState before the line is read over them.
 * noisesource_Init must then run before a sequence is built, since it allocates the generator that
 * the sequence goes into and that each transient load samples. The last density and the last term
 * stay in the state, where the output variables read them. A GNOISE that is not positive switches
 * off both kinds of noise.
 */
#include "models/noise/noise_source.h"

#include <strings.h>

#include <cmath>
#include <cstring>

#include "korva/analyses.h"
#include "korva/devices.h"
#include "korva/messages.h"
#include "korva/params.h"
#include "models/common/noise.h"
#include "models/common/skeleton.h"
#include "models/noise/spectrum_file.h"

namespace {

// Converts the angular frequency of the analysis to hertz: an omega of 6.2832 gives 1 Hz.
constexpr double kInverseTwoPi = 0.15915494309189535;
// Added to FC so that FC=0 does not make rollOff divide by zero.
constexpr double kCornerOffset = 1e-20;
constexpr double kLinear = 0.0;
constexpr double kLogarithmic = 1.0;

// The empty braces zero THN, FLN, the exponent and both texts, so a card without parameters
// describes a source with no noise. With the exponent at 0 the roll-off is 1. If only N is given,
// the corner of 1e20 Hz still keeps it at 1 for practical frequencies: at 1 GHz the squared ratio
// is 1e-22.
T_NoiseSettings defaultSettings() {
    T_NoiseSettings settings = {};
    settings.mGain = 1.0;
    settings.mAlpha = 1.0;
    settings.mCorner = 1e20;
    return settings;
}

// A number of the card (inLine false) or of the line, in its stored form; false for a name
// that is not a noise setting.
bool readNumber(T_NoiseSettings &ioSettings, const char *inName, double inValue, bool inLine) {
    // The sign of GNOISE is dropped on the card but kept on the line, so GNOISE=-1 means a gain of
    // 1 on a card and no noise on a line, where later code tests for a gain above 0. N is stored
    // ready for use as the exponent of an amplitude: N=2 becomes -1.
    if (strcasecmp(inName, "GNOISE") == 0)
        ioSettings.mGain = inLine ? inValue : fabs(inValue);
    else if (strcasecmp(inName, "THN") == 0)
        ioSettings.mThermal = fabs(inValue);
    else if (strcasecmp(inName, "FLN") == 0)
        ioSettings.mFlicker = fabs(inValue);
    else if (strcasecmp(inName, "ALPHA") == 0)
        ioSettings.mAlpha = inValue;
    else if (strcasecmp(inName, "FC") == 0)
        ioSettings.mCorner = fabs(inValue) + kCornerOffset;
    else if (strcasecmp(inName, "N") == 0)
        ioSettings.mExponent = -inValue / 2.0;
    else
        return false;
    return true;
}

// XSCALE or YSCALE, for a text value; null for other names.
double *scaleOf(T_NoiseSettings &ioSettings, const char *inName) {
    if (strcasecmp(inName, "XSCALE") == 0)
        return &ioSettings.mXScale;
    if (strcasecmp(inName, "YSCALE") == 0)
        return &ioSettings.mYScale;
    // Null makes the callers try textOf next, before they treat the name as unknown.
    return nullptr;
}

// False when the text is neither LIN nor LOG: the scale is then linear.
bool readScale(double *outScale, const char *inText) {
    // The scale is written even when the text is not recognised, so a bad XSCALE on the line
    // replaces a LOG taken from the card with linear.
    bool log = strcasecmp(inText, "LOG") == 0;
    *outScale = log ? kLogarithmic : kLinear;
    return log || strcasecmp(inText, "LIN") == 0;
}

// FILE or SIGNAL, for a text value; null for other names.
char *textOf(T_NoiseSettings &ioSettings, const char *inName) {
    if (strcasecmp(inName, "FILE") == 0)
        return ioSettings.mFile;
    if (strcasecmp(inName, "SIGNAL") == 0)
        return ioSettings.mSignal;
    return nullptr;
}

// A text that fits is stored as written.
bool storeText(char *outText, const char *inText) {
    size_t length = strlen(inText);
    // One byte is needed for the terminator, so the longest text accepted is 1023 characters. A
    // longer one leaves the earlier text in place, which on the line is the card's.
    if (length >= static_cast<size_t>(kNoiseTextSize))
        return false;
    memcpy(outText, inText, length + 1);
    return true;
}

// Handles the quoted values of a card: first the scales, then FILE and SIGNAL, and a warning for
// other names. The setting is reached through a pointer, so the same lookups serve readLineText.
void readCardText(T_NoiseModel *ioModel, const T_ParamValue *inValue) {
    T_NoiseSettings &settings = ioModel->mSettings;
    const char *name = inValue->mName;
    if (double *scale = scaleOf(settings, name)) {
        if (!readScale(scale, inValue->mText))
            KORVA_TypedWarning(WARNING_MODLIM, "model %s: %s is equal to %s. %s is set to LIN\n",
                               ioModel->mHead.mName, name, inValue->mText, name);
    } else if (char *text = textOf(settings, name)) {
        if (!storeText(text, inValue->mText))
            KORVA_TypedWarning(WARNING_MODPARAM,
                               "parameter '%s' in .MODEL %s statement ignored (longer than %d "
                               "characters)\n",
                               name, ioModel->mHead.mName, kNoiseTextSize - 1);
    } else {
        KORVA_TypedWarning(WARNING_MODPARAM,
                           "unsupported parameter '%s' in .MODEL %s statement ignored\n", name,
                           ioModel->mHead.mName);
    }
}

// Passed to skeleton_LoadOwnCardModel as the reader of the card. The cast relies on mHead being
// the first member of T_NoiseModel. Defaults are set before the loop, so a null or empty list
// leaves them in force, and when a name is repeated the last accepted value wins.
void readCard(T_DeviceModel *ioModel, const T_ParamValueArray *inParams) {
    auto *model = reinterpret_cast<T_NoiseModel *>(ioModel);
    model->mSettings = defaultSettings();
    for (int32_t i = 0; inParams != nullptr && i < inParams->mCount; i++) {
        const T_ParamValue *value = inParams->mItems[i];
        if (skeleton_Skipped(value))
            continue;
        const char *name = value->mName;
        // Tested before the other cases, because they compare or print the name.
        if (name == nullptr) {
            KORVA_TypedWarning(WARNING_MODPARAM,
                               "parameter '%s' in .MODEL %s statement ignored (expected "
                               "<name>=<value>)\n",
                               KORVA_ParamGetDisplayString(value), ioModel->mName);
        } else if (KORVA_ParamIsStaticRealNamed(nullptr, value)) {
            if (!readNumber(model->mSettings, name, value->mValue, false))
                KORVA_TypedWarning(WARNING_MODPARAM,
                                   "unsupported parameter '%s' in .MODEL %s statement ignored\n",
                                   name, ioModel->mName);
        } else if (value->mKind == PARAM_NAME) {
            KORVA_TypedWarning(WARNING_MODPARAM,
                               "parameter '%s' in .MODEL %s statement ignored (unexpected "
                               "identifier value '%s')\n",
                               name, ioModel->mName, value->mText);
        } else if (value->mKind == PARAM_TEXT) {
            readCardText(model, value);
        } else {
            // What remains is neither a constant, an identifier nor a quoted text, so it is
            // reported as a formula and the setting keeps its value.
            KORVA_TypedWarning(WARNING_MODPARAM,
                               "parameter '%s' in .MODEL %s statement ignored (unexpected dynamic "
                               "formula value \"%s\")\n",
                               name, ioModel->mName, value->mText);
        }
    }
}

// Follows the same order as readCardText, but writes into the instance's own copy of the settings
// and words its warnings for the instance.
void readLineText(const char *inInstance, T_NoiseSettings &ioSettings,
                  const T_ParamValue *inValue) {
    const char *name = inValue->mName;
    if (double *scale = scaleOf(ioSettings, name)) {
        if (!readScale(scale, inValue->mText))
            KORVA_TypedWarning(WARNING_DEVGEO, "instance %s: %s is equal to %s. %s is set to LIN\n",
                               inInstance, name, inValue->mText, name);
    } else if (char *text = textOf(ioSettings, name)) {
        if (!storeText(text, inValue->mText))
            KORVA_TypedWarning(WARNING_DEVPARAM,
                               "%s: instance parameter '%s' ignored (longer than %d characters)\n",
                               inInstance, name, kNoiseTextSize - 1);
    } else {
        card_RefuseNamedText(inInstance, inValue);
    }
}

// A named constant of the line; false when it is none of the source's.
bool readLineNumber(T_DeviceInstance *ioInstance, T_SourceValues &ioValues, T_NoiseState &ioNoise,
                    double *outMultiplicity, const T_ParamValue *inValue) {
    const char *name = inValue->mName;
    // The source's own names come first and the rest goes to readNumber. M counts only where the
    // caller passes a place for it; with a null outMultiplicity it reaches readNumber, which does
    // not know it and returns false.
    if (strcasecmp(name, "DC") == 0)
        ioValues.mDcGiven = inValue->mValue;
    else if (strcasecmp(name, "AC") == 0) {
        ioValues.mAcMagnitudeGiven = inValue->mValue;
        // The flag is set whenever AC is given, even with a magnitude of 0.
        ioInstance->mFlags |= INSTANCE_HAS_AC;
    } else if (strcasecmp(name, "M") == 0 && outMultiplicity != nullptr)
        *outMultiplicity = fabs(inValue->mValue);
    else
        return readNumber(ioNoise.mSettings, name, inValue->mValue, true);
    return true;
}

// Both names are needed. With FILE or SIGNAL alone no file is opened and only the model's density
// counts.
bool hasFile(const T_NoiseSettings &inSettings) {
    return inSettings.mFile[0] != '\0' && inSettings.mSignal[0] != '\0';
}

// FLN^2 / f^ALPHA + THN^2 (THN^2 at and below 0 Hz).
double modelDensity(const T_NoiseSettings &inSettings, double inFrequency) {
    double thermal = inSettings.mThermal * inSettings.mThermal;
    // Keeps the flicker part from dividing by zero at 0 Hz, which is the first point of the
    // transient spectrum. The negated test also sends a NaN frequency here.
    if (!(inFrequency > 0.0))
        return thermal;
    return inSettings.mFlicker * inSettings.mFlicker / pow(inFrequency, inSettings.mAlpha) +
           thermal;
}

// (1 + f^2 / FC^2)^(-N/2), the roll-off of an amplitude.
double rollOff(const T_NoiseSettings &inSettings, double inFrequency) {
    // At f = FC = 1000 with N=2 the ratio is 1 and the exponent -1, so the amplitude falls to 0.5
    // and the density, which applies the factor twice, to 0.25.
    double ratio = inFrequency / inSettings.mCorner;
    return pow(1.0 + ratio * ratio, inSettings.mExponent);
}

double density(const T_DeviceInstance *inInstance, const T_NoiseSettings &inSettings,
               double inFrequency) {
    // The file is opened and closed again within each call, so once per frequency of the noise
    // analysis. If it cannot be opened, or gives no value at this frequency, its part stays 0 and
    // the model's density is used alone.
    double file = 0.0;
    T_SpectrumFile spectrum;
    if (hasFile(inSettings) &&
        spectrum_Open(inInstance->mName, inSettings.mFile, inSettings.mSignal,
                      inSettings.mXScale != kLinear, spectrum)) {
        double y = 0.0;
        // The file holds an amplitude, or decibels when YSCALE is LOG, and a power is wanted here.
        // An amplitude of 10 and a level of 20 dB both give 100.
        if (spectrum_ValueAt(spectrum, inFrequency, &y))
            file = inSettings.mYScale != kLinear ? pow(10.0, 0.1 * y) : y * y;
        spectrum_Close(spectrum);
    }
    double roll = rollOff(inSettings, inFrequency);
    // rollOff is for an amplitude, so a density takes it squared.
    return (modelDensity(inSettings, inFrequency) + file) * roll * roll;
}

} // namespace

T_DeviceModel *noisesource_LoadModel(const T_NoiseSourceKind &inKind, const char *inName,
                                     int16_t inPolarity, const char *inLevel,
                                     T_ParamValueArray *inParams) {
    T_DeviceModel *model =
        skeleton_LoadOwnCardModel(inName, inPolarity, inLevel, inParams, readCard);
    // A null model is reported here and still returned, so the caller has to expect it.
    if (model == nullptr)
        KORVA_Error("%s: unable to load %s source model '%s' level %s (out of memory)\n",
                    inKind.mCardPrefix, inKind.mWhat, inName, inLevel);
    return model;
}

void noisesource_ReadLine(T_DeviceInstance *ioInstance, T_SourceValues &ioValues,
                          T_NoiseState &ioNoise, double *outMultiplicity, const char *inScope,
                          const T_ParamValueArray *inParams) {
    const char *instance = ioInstance->mName;
    int32_t count = inParams != nullptr ? inParams->mCount : 0;
    for (int32_t i = 0; i < count; i++) {
        const T_ParamValue *value = inParams->mItems[i];
        if (skeleton_Skipped(value))
            continue;
        // A value without a name is only warned about, except right after AC: in "AC=1 90" the
        // branch below takes the 90 as the phase and steps the index past it, so it does not come
        // back here. A named constant that readLineNumber refuses falls through to the later
        // branches and gets its warning there.
        if (value->mName == nullptr) {
            card_WarnInstanceValue(instance, value, "");
        } else if (KORVA_ParamIsStaticRealNamed(inScope, value) &&
                   readLineNumber(ioInstance, ioValues, ioNoise, outMultiplicity, value)) {
            // The phase may follow the AC magnitude.
            if (strcasecmp(value->mName, "AC") == 0 && i + 1 < count &&
                KORVA_ParamIsStaticRealValue(inScope, inParams->mItems[i + 1]))
                ioValues.mAcPhaseGiven = inParams->mItems[++i]->mValue;
        } else if (value->mKind == PARAM_TEXT) {
            readLineText(instance, ioNoise.mSettings, value);
        } else if (value->mKind == PARAM_NAME) {
            card_RefuseNamedText(instance, value);
        } else {
            KORVA_TypedWarning(WARNING_DEVPARAM,
                               "%s: unexpected instance parameter '%s=%s' ignored\n", instance,
                               value->mName, value->mText);
        }
    }
    // Tested after the loop because FILE and SIGNAL may come in either order, or one from the card
    // and the other from the line.
    if (ioNoise.mSettings.mFile[0] != '\0' && ioNoise.mSettings.mSignal[0] == '\0')
        KORVA_TypedWarning(WARNING_DEVPARAM,
                           "instance %s: signal name is not given, the transient noise "
                           "simulation is not posible.\n",
                           instance);
}

void noisesource_Init(T_NoiseState &ioNoise) {
    ioNoise.mTerm = 0.0;
    ioNoise.mDensity = 0.0;
    // An existing generator is kept, so repeated initialisation does not allocate a second one.
    // This requires mGenerator to be null before the first call. Without a positive gain none is
    // allocated, and the functions that use it test the gain first.
    if (ioNoise.mGenerator == nullptr && ioNoise.mSettings.mGain > 0.0)
        ioNoise.mGenerator = KORVA_AllocSpectrumNoise();
}

void noisesource_ComputeNoise(const T_DeviceInstance *inInstance, T_NoiseState &ioNoise,
                              TRANS_PARAM_BIM *ioBim, double inTransfer) {
    const T_NoiseSettings &settings = ioNoise.mSettings;
    // Cleared before the gain test, so PSD and SQRT_PSD read 0 for a source that is switched off.
    ioNoise.mDensity = 0.0;
    if (!(settings.mGain > 0.0))
        return;
    ioNoise.mDensity = density(inInstance, settings, ioBim->omega * kInverseTwoPi);
    // The stored density leaves out the gain and the transfer, which are applied only to the sum.
    // With a gain of 2, a transfer of 3 and a density of 5, 60 is added.
    ioBim->mNoiseTotal += settings.mGain * settings.mGain * inTransfer * ioNoise.mDensity;
}

double noisesource_Term(T_NoiseState &ioNoise, const TRANS_PARAM_BIM *inBim) {
    ioNoise.mTerm = 0.0;
    // The generator is sampled only when all three conditions hold. The gain test matches the one
    // in noisesource_Init, which allocates no generator without it. In other loads the term stays
    // at the 0 set above.
    if (inBim->mTimeDomain == 1 && ioNoise.mSettings.mGain > 0.0 && noise_TransientRequested())
        ioNoise.mTerm = ioNoise.mSettings.mGain * KORVA_GetSpectrumNoise(ioNoise.mGenerator);
    return ioNoise.mTerm;
}

void noisesource_BuildSequence(const T_NoiseSourceKind &inKind, const T_DeviceInstance *inInstance,
                               T_NoiseState &ioNoise, int32_t inZero) {
    const T_NoiseSettings &settings = ioNoise.mSettings;
    // Only a call with inZero equal to 0 builds a sequence.
    if (inZero != 0 || !(settings.mGain > 0.0) || !noise_TransientRequested())
        return;
    double *spectrum = nullptr;
    double step = 0.0;
    int32_t count = 0;
    // The kernel supplies the array to fill, and entry i belongs to the frequency i * step.
    KORVA_GetSpectrumStruct(&spectrum, &step, &count);
    T_SpectrumNoise *generator = ioNoise.mGenerator;
    // Leaves before the spectrum file is opened, so there is nothing to close on this path.
    if (generator == nullptr)
        return;
    T_SpectrumFile file;
    bool withFile =
        hasFile(settings) && spectrum_Open(inInstance->mName, settings.mFile, settings.mSignal,
                                           settings.mXScale != kLinear, file);
    for (int32_t i = 0; withFile && i < count; i++) {
        double y = 0.0;
        // An amplitude is wanted here, hence 0.05 where density() has 0.1: 20 dB gives 10, whose
        // square is the 100 found there. An entry for which the file has no value keeps what the
        // array already held, and the next loop adds to it.
        if (spectrum_ValueAt(file, i * step, &y))
            spectrum[i] = settings.mYScale != kLinear ? pow(10.0, 0.05 * y) : y;
    }
    // The file's amplitude and the model's add as amplitudes here.
    for (int32_t i = 0; i < count; i++) {
        double f = i * step;
        // With no roll-off, a file amplitude of 3 and a model density of 16 give 3 + 4 = 7, while
        // density() adds powers, 9 + 16 = 25. GNOISE is left out of the spectrum because
        // noisesource_Term applies it to each sample.
        spectrum[i] = (spectrum[i] + sqrt(modelDensity(settings, f))) * rollOff(settings, f);
    }
    // mNumber counts from 0 and the message from 1.
    int32_t number = generator->mNumber + 1;
    int32_t total = KORVA_GetSpectrumNoiseCount();
    KORVA_SetMessageInPromptBar("Computing noise for %s source %s n°%d/%d", inKind.mWhat,
                                inInstance->mName, number, total);
    // Has to follow both loops, since the sequence is built from the spectrum they fill.
    int16_t built = KORVA_InitSpectrumNoise(generator);
    // Closed before the result is tested, because a failure abandons the run through
    // KORVA_MathErrorJump and the file would stay open.
    if (withFile)
        spectrum_Close(file);
    if (!built) {
        KORVA_Error("%s noise for %s source %s n°%d/%d\n", inKind.mFailureVerb, inKind.mWhat,
                    inInstance->mName, number, total);
        KORVA_MathErrorJump();
    }
}

int16_t noisesource_VariableIndex(const char *inName) {
    // The position of a name is the index that noisesource_VariableValue switches on, so the two
    // must keep the same order. NEXT_INDEX has no case there and reads as 0.
    const char *names[] = {"PSD", "SQRT_PSD", "NOISE", "NEXT_INDEX"};
    for (int16_t i = 0; i < 4; i++)
        if (strcasecmp(inName, names[i]) == 0)
            return i;
    return -1;
}

double noisesource_VariableValue(const T_NoiseState &inNoise, int16_t inIndex,
                                 double inMultiplicity) {
    // For M=4, a gain of 2 and a density of 9, PSD is 4 * 4 * 9 = 144 and SQRT_PSD is 2 * sqrt(36)
    // = 12. NOISE takes only sqrt(M), since mTerm already includes the gain. These are values of
    // the source itself, without the transfer to the output.
    double gain = inNoise.mSettings.mGain;
    switch (inIndex) {
    case 0:
        return inMultiplicity * gain * gain * inNoise.mDensity;
    case 1:
        return gain * sqrt(inMultiplicity * inNoise.mDensity);
    case 2:
        return sqrt(inMultiplicity) * inNoise.mTerm;
    default:
        return 0.0;
    }
}
