#include "cell_languages.h"

#include <cctype>

#include "design_values.h"
#include "netlister_options.h"

T_WriterState gWriterState;

namespace {

bool languageAllowed(char inLetter) {
    unsigned languages = gWriterOptions.mLanguages;
    return (inLetter == 'A' && (languages & LANGUAGE_SPICE) != 0) ||
           (inLetter == 'D' && (languages & LANGUAGE_VERILOG) != 0) ||
           (inLetter == 'V' && (languages & LANGUAGE_VHDL) != 0);
}

// The language of a KORVATYPE value within the options.
char languageOf(const std::string &inKorvaType) {
    switch (gWriterOptions.mLanguages) {
    case LANGUAGE_SPICE:
        return 'A';
    case LANGUAGE_VERILOG:
        return 'D';
    case LANGUAGE_VHDL:
        return 'V';
    default:
        break;
    }
    char letter = inKorvaType.empty()
                      ? gWriterOptions.mDefaultLanguage
                      : static_cast<char>(toupper(static_cast<unsigned char>(inKorvaType[0])));
    return languageAllowed(letter) ? letter : gWriterOptions.mDefaultLanguage;
}

bool usesModels(const std::string &inKorvaUseModel) {
    return inKorvaUseModel.empty() || (inKorvaUseModel[0] != 'N' && inKorvaUseModel[0] != 'n');
}

// The model-name rule over the object's values: KORVAMODEL, the language's model attribute,
// the symbol's name.
std::string modelName(bool inUsesModels, const std::string &inKorvaModel,
                      const std::string &inLanguageModel, T_TreeHandle inDescriptor) {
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
    return SingleLanguage(gWriterOptions.mLanguages) ||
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
    std::string korvaModel = InstanceValue(inInstance, gAttributeNumbers.mKorvaModel);
    return !korvaModel.empty() ? korvaModel
                               : InstanceValue(inInstance, gAttributeNumbers.mHiloModel);
}
