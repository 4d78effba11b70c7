/*
 * Turns attribute texts into one language letter and one netlist name, by rules that cells and
 * instances share. The public functions fetch the values, from the descriptor or from the
 * instance, and hand them to languageOf, usesModels and modelName, so both sides follow the same
 * order of preference. They depend on gWriterOptions and gAttributeNumbers being filled in first.
 */
#include "cell_languages.h"

#include <cctype>

#include "design_values.h"
#include "netlister_options.h"

T_WriterState gWriterState;

namespace {

// The language of a KORVATYPE value within the options.
char languageOf(const std::string &inKorvaType) {
    const T_WriterOptions &options = gWriterOptions;
    // With one allowed language the attribute is not consulted.
    if (char single = SingleLanguage(options.mLanguages))
        return single;
    char letter = inKorvaType.empty()
                      ? options.mDefaultLanguage
                      : static_cast<char>(toupper(static_cast<unsigned char>(inKorvaType[0])));
    // Only the first letter counts, in either case: "digital" gives 'D'. If 'D' is not among the
    // allowed languages, the default letter is returned instead.
    return LanguageAllowed(letter, options.mLanguages) ? letter : options.mDefaultLanguage;
}

bool usesModels(const std::string &inKorvaUseModel) {
    return inKorvaUseModel.empty() || (inKorvaUseModel[0] != 'N' && inKorvaUseModel[0] != 'n');
}

// The model-name rule over the object's values: KORVAMODEL, the language's model attribute,
// the symbol's name.
std::string modelName(bool inUsesModels, const std::string &inKorvaModel,
                      const std::string &inLanguageModel, T_TreeHandle inDescriptor) {
    // "LIB" ends the search at once: the symbol's name is taken even when the language's own model
    // attribute is set.
    if (inUsesModels && !inKorvaModel.empty())
        return inKorvaModel == "LIB" ? SymbolName(inDescriptor) : inKorvaModel;
    if (inUsesModels && !inLanguageModel.empty())
        return inLanguageModel;
    return SymbolName(inDescriptor);
}

} // namespace

char CellLanguage(T_TreeHandle inDescriptor) {
    return languageOf(SymbolValue(inDescriptor, gAttributeNumbers.mKorvaType));
}

char InstanceLanguage(T_TreeHandle inInstance) {
    return languageOf(InstanceValue(inInstance, gAttributeNumbers.mKorvaType));
}

bool CellLanguageIsDefault(T_TreeHandle inDescriptor) {
    return SingleLanguage(gWriterOptions.mLanguages) != 0 ||
           SymbolValue(inDescriptor, gAttributeNumbers.mKorvaType).empty();
}

bool SymbolUsesModels(T_TreeHandle inDescriptor) {
    return usesModels(SymbolValue(inDescriptor, gAttributeNumbers.mKorvaUseModel));
}

bool InstanceUsesModels(T_TreeHandle inInstance) {
    return usesModels(InstanceValue(inInstance, gAttributeNumbers.mKorvaUseModel));
}

std::string SymbolModelName(T_TreeHandle inDescriptor, int inLanguageModel) {
    return modelName(SymbolUsesModels(inDescriptor),
                     SymbolValue(inDescriptor, gAttributeNumbers.mKorvaModel),
                     SymbolValue(inDescriptor, inLanguageModel), inDescriptor);
}

std::string InstanceModelName(T_TreeHandle inInstance, int inLanguageModel) {
    return modelName(InstanceUsesModels(inInstance),
                     InstanceValue(inInstance, gAttributeNumbers.mKorvaModel),
                     InstanceValue(inInstance, inLanguageModel), DescriptorOfInstance(inInstance));
}

std::string InstanceModelText(T_TreeHandle inInstance) {
    if (!InstanceUsesModels(inInstance))
        return "";
    // "LIB" is returned as it stands and hides HILOMODEL, so callers must tell it from a gate
    // name.
    std::string korvaModel = InstanceValue(inInstance, gAttributeNumbers.mKorvaModel);
    return !korvaModel.empty() ? korvaModel
                               : InstanceValue(inInstance, gAttributeNumbers.mHiloModel);
}
