// Components and configurations. Generated code reaches an instantiated unit's exports by name,
// so the library that holds it is looked up in the library being generated and then in its
// reference libraries; the declarations of those exports go into the instantiating unit. A
// configuration unit is a class derived from the configured architecture's class, with the
// members and exports that apply its component configurations.
#include <cstdio>
#include <cstring>
#include <string>

#include "korva/messages.h"
#include "libvhdl/compiler.h"
#include "libvhdl/units.h"

namespace {

// An identifier as it goes into exported names and class names.
std::string config_Name(vifNode inNode) {
    return vhdl_EncodeIdentifier(vhdl_SimpleName(inNode));
}

} // namespace

const char *VHDL_Compiler::LookUpComponentLibrary(const char *inName, bool inStrict) {
    return FindComponentLibrary(inName, inStrict);
}

// Units of the library being generated are searched first and a match returns at once, so a local
// unit hides one of the same name in a reference library. The result points into the mName of the
// library that was found: it is not the caller's to free, and it stays good only while that
// library and its name are left unchanged.
const char *VHDL_Compiler::FindComponentLibrary(const char *inName, bool inStrict) {
    for (const auto &unit : mCurrentLibrary->mUnits)
        if (unit->mUnitName == inName)
            return mCurrentLibrary->mName.c_str();
    const char *found = nullptr;
    // The loop goes on after a hit so that a second one is noticed. With the name in reference
    // libraries A and B, found already holds A when B is reached, and the call throws. This
    // happens whatever inStrict says, because that flag only governs a name found nowhere. A
    // reference that FindLibrary cannot resolve is passed over without a message.
    for (const auto &reference : mCurrentLibrary->mReferenceLibraries) {
        VHDL_Library *library = FindLibrary(reference->mName.c_str());
        if (library == nullptr || library->FindUnit(inName) == nullptr)
            continue;
        if (found != nullptr) {
            KORVA_Error("component '%s' found in multiple referenced libraries (conflict)\n",
                        inName);
            throw VHDL_Exception();
        }
        found = library->mName.c_str();
    }
    if (found != nullptr)
        return found;
    // Null is returned only to callers that pass false. Callers that pass true may use the result
    // unchecked, since a missing name throws here.
    if (inStrict) {
        KORVA_Error("component '%s' not found in VHDL libraries\n", inName);
        throw VHDL_Exception();
    }
    KORVA_Warning("component '%s' not found in VHDL libraries\n", inName);
    return nullptr;
}

// Two names are built because the exports fall into two groups: entityPart stays a plain name,
// serves the lookup and is encoded later, while unitPart is encoded straight away and may also
// carry an architecture. For entity E with body B in library L, the output declares L_E_SetPort
// but L_E_B_Elaborate.
void VHDL_Compiler::WriteComponentDeclarations(vifNode inNode) {
    std::string entityPart;
    std::string unitPart;
    bool strict = true;
    switch (vif_KindOf(inNode)) {
    case va_component_decl:
        entityPart = vhdl_SimpleName(inNode);
        unitPart = config_Name(inNode);
        // A component declaration may name something no library holds: the lookup then warns and
        // the function writes nothing. The other two kinds keep strict set, so there a missing
        // unit throws.
        strict = false;
        break;
    case va_entity_decl:
        entityPart = vhdl_SimpleName(inNode);
        unitPart = config_Name(inNode);
        break;
    case va_entity_instantiate_stm: {
        vifNode entity = vifGet_has_bound_entity(inNode);
        entityPart = vhdl_SimpleName(entity);
        unitPart = config_Name(entity);
        vifNode body = vifGet_has_bound_body_name(inNode);
        // Without a bound architecture, unitPart remains the entity name alone and the second
        // group of exports is declared as for a plain entity declaration.
        if (body != kVifNullNode)
            unitPart += "_" + config_Name(body);
        break;
    }
    default:
        vhdl_FailBadNode(inNode, VHDL_HERE);
    }
    // The lookup needs the plain name, as units are matched by it. Encoding comes afterwards and
    // only shapes the identifiers in the generated text.
    const char *library = LookUpComponentLibrary(entityPart.c_str(), strict);
    if (library == nullptr)
        return;
    const char *base = mBaseName.c_str();
    std::string entity = vhdl_EncodeIdentifier(entityPart);
    const char *name = entity.c_str();
    // The exports that deal with ports and generics use the entity name, so they are the same for
    // each architecture of that entity.
    fprintf(mStream, "extern \"C\" %s_export const char *%s_%s_GetPortName(short);\n", base,
            library, name);
    fprintf(mStream, "extern \"C\" %s_export void %s_%s_InitStaticGenericPort(void);\n", base,
            library, name);
    fprintf(mStream,
            "extern \"C\" %s_export short %s_%s_SetGeneric(const char *, const char *, const char "
            "*, int32_t, double, void *);\n",
            base, library, name);
    fprintf(mStream,
            "extern \"C\" %s_export short %s_%s_SetPort(short inLang, const char *, const char *, "
            "const char *, const char *, void *, int32_t, double, short, short);\n",
            base, library, name);
    fprintf(mStream, "extern \"C\" %s_export short %s_%s_InstantiateUnmappedPort(const char *);\n",
            base, library, name);
    const char *unit = unitPart.c_str();
    // From here on the names use unitPart, because elaboration, initialization, finalization and
    // the Ams exports differ from one architecture to another.
    fprintf(mStream,
            "extern \"C\" %s_export short %s_%s_Elaborate(T_Z3AVHandle *, const char *, "
            "int32_t);\n",
            base, library, unit);
    fprintf(mStream,
            "extern \"C\" %s_export short %s_%s_Initialize(T_Z3AVHandle, int32_t, double *);\n",
            base, library, unit);
    fprintf(mStream, "extern \"C\" %s_export short %s_%s_Finalize(T_Z3AVHandle);\n", base, library,
            unit);
    fprintf(mStream,
            "extern \"C\" %s_export short %s_%s_AmsLink(T_Z3AVHandle, int32_t, int32_t *);\n", base,
            library, unit);
    fprintf(mStream,
            "extern \"C\" %s_export short %s_%s_AmsBim(T_Z3AVHandle, int32_t, TRANS_PARAM_BIM *, "
            "int32_t *);\n",
            base, library, unit);
    fprintf(mStream,
            "extern \"C\" %s_export short %s_%s_AmsConverge(T_Z3AVHandle, int32_t, int32_t *, "
            "double *, uint8_t *, int32_t);\n",
            base, library, unit);
}

void VHDL_Compiler::WriteConfiguration(vifNode inConfiguration) {
    WriteConfigurationDeclaration(inConfiguration);
}

void VHDL_Compiler::WriteConfigurationDeclaration(vifNode inConfiguration) {
    vhdl_CheckNodeKind(inConfiguration, va_configuration_decl, VHDL_HERE);
    std::string name = vhdl_SimpleName(inConfiguration);
    // Both kinds of declaration are refused before the stream is selected, so an unsupported
    // configuration throws without this function having written anything.
    if (vifGet_has_decl_s(inConfiguration) != kVifEmptyList) {
        KORVA_Error("declarative part is not supported in '%s' configuration declaration\n",
                    name.c_str());
        throw VHDL_Unsupported();
    }
    if (vifGet_has_implicit_decl_s(inConfiguration) != kVifEmptyList) {
        KORVA_Error("implicit declarative part is not supported in '%s' configuration "
                    "declaration\n",
                    name.c_str());
        throw VHDL_Unsupported();
    }
    mStream = mHeaderStream;
    WriteBlockConfiguration(vifGet_has_config(inConfiguration), inConfiguration);
    RotateFragmentFiles();
    // Writing a configured class leaves mStream on a fragment, so the header has to be selected
    // again before the writers below run.
    mStream = mHeaderStream;
    WriteConfigurationElaborate(inConfiguration);
    WriteConfigurationInitialize(inConfiguration);
    WriteConfigurationFinalize(inConfiguration);
    WriteConfigurationAmsLink(inConfiguration);
    WriteConfigurationAmsBim(inConfiguration);
    WriteConfigurationAmsConverge(inConfiguration);
    WriteConfigurationCatalogEntry(inConfiguration);
}

// Works from the outside in: the class for this block is written first, then those of nested block
// configurations, in list order. A component configuration counts only through the block
// configuration inside it and adds nothing here when it has none.
void VHDL_Compiler::WriteBlockConfiguration(vifNode inBlockConfiguration, vifNode inConfiguration) {
    vhdl_CheckNodeKind(inBlockConfiguration, va_block_config, VHDL_HERE);
    vifList items = vifGet_has_next_level_s(inBlockConfiguration);
    WriteConfiguredClass(vifGet_has_block(inBlockConfiguration), inConfiguration, items);
    units_ForEach(items, [&](vifNode inItem) {
        if (vhdl_IsKind(inItem, {va_block_config})) {
            WriteBlockConfiguration(inItem, inConfiguration);
        } else if (vhdl_IsKind(inItem, {va_component_config})) {
            vifNode nested = vifGet_has_next_level(inItem);
            if (nested != kVifNullNode)
                WriteBlockConfiguration(nested, inConfiguration);
        } else {
            vhdl_FailBadNode(inItem, VHDL_HERE);
        }
    });
}

void VHDL_Compiler::WriteConfiguredClass(vifNode inBlockSpecification, vifNode inConfiguration,
                                         vifList inItems) {
    // Only an architecture gets a derived class. For a block or generate statement, just the
    // regions nested in its statements are written, and the function returns before any class text
    // or dependency is produced.
    switch (vif_KindOf(inBlockSpecification)) {
    case va_architecture_body:
        break;
    case va_block_stm:
    case va_generate_stm:
        units_ForEach(vifGet_has_stm_s(inBlockSpecification), [&](vifNode inStatement) {
            WriteNestedRegions(inStatement, inConfiguration, 0);
        });
        return;
    default:
        vhdl_FailBadNode(inBlockSpecification, VHDL_HERE);
    }
    vifNode architecture = inBlockSpecification;
    std::string entitySimple = vhdl_SimpleName(vifGet_has_entity_name(architecture));
    // The strict lookup matters here: a std::string is built from the result, which must not be
    // null.
    std::string library = LookUpComponentLibrary(entitySimple.c_str(), true);
    std::string entity = vhdl_EncodeIdentifier(entitySimple);
    std::string body = config_Name(architecture);
    std::string configuration = config_Name(inConfiguration);
    std::string include = vhdl_Lower(library + "_" + entity + "_" + body) + ".hpp";
    const char *current = mCurrentLibrary->mName.c_str();
    // The leading brace closes the namespace that is open in the output, so that the include lands
    // at file scope. The namespace is reopened just before the class and is not closed after it,
    // which leaves the text that follows inside it.
    fprintf(mStream, "}\n#include \"%s\"\nusing namespace %s;\n", include.c_str(), library.c_str());
    RecordInclude(include.c_str());
    mCurrentUnit->AddDependency(library.c_str(), entitySimple.c_str(), nullptr);
    std::string architectureSimple = vhdl_SimpleName(architecture);
    mCurrentUnit->AddDependency(library.c_str(), entitySimple.c_str(), architectureSimple.c_str());
    // The configuration also takes over what the architecture's own unit depends on. That unit is
    // looked up as architecture/entity, for instance RTL/ADDER. If it is not found, only the two
    // direct dependencies above are recorded.
    for (const auto &registered : mLibraries) {
        if (registered->mName != library)
            continue;
        if (const VHDL_Unit *unit =
                registered->FindUnit((architectureSimple + "/" + entitySimple).c_str()))
            mCurrentUnit->AddDependencies(unit->mDependencies);
    }
    // For entity ADDER, architecture RTL and configuration CFG, class ADDER_RTL_CFG derives from
    // ADDER_RTL, provided encoding leaves these names as they are.
    std::string configured = entity + "_" + body + "_" + configuration;
    std::string parent = entity + "_" + body;
    fprintf(mStream, "namespace %s\n{\nclass %s_export %s : public %s {\npublic:\n", current,
            mBaseName.c_str(), configured.c_str(), parent.c_str());
    WriteElaborateDeclarations(architecture, inConfiguration);
    fprintf(mStream, "public:\n%s();\nvirtual ~%s();\n};\n", configured.c_str(),
            configured.c_str());
    // The class declaration belongs in the header, while the constructor and destructor
    // definitions go to this fragment.
    mStream = mFragments[1];
    fprintf(mStream, "%s::%s()\n: %s()\n{\n}\n%s::~%s()\n{\n}\n", configured.c_str(),
            configured.c_str(), parent.c_str(), configured.c_str(), configured.c_str());

    // These tables are local, so each configured architecture starts with empty ones and nothing
    // carries over between nested configurations. The calls below share them, beginning with the
    // elaborate writer, so keep their order.
    DriverGroups drivers;
    TerminalTable portTerminals;
    TerminalTable terminals;
    AnalogUses analogUses;
    AmsAttributes attributeUses;
    StatementList matrixPointers;
    SensitivityMap dispatchers;
    BreakList breaks;
    ToleranceList tolerances;
    WriteArchitectureElaborate(architecture, inConfiguration, inItems, dispatchers, drivers,
                               attributeUses, matrixPointers, portTerminals, terminals, tolerances,
                               analogUses);
    WriteArchitectureInitialize(architecture, inConfiguration, inItems, dispatchers, attributeUses,
                                analogUses);
    WriteArchitectureFinalize(architecture, inConfiguration, inItems, dispatchers, drivers,
                              matrixPointers, attributeUses, portTerminals, terminals);
    WriteArchitectureAmsLink(architecture, inConfiguration, matrixPointers, attributeUses,
                             terminals, portTerminals, breaks);
    WriteArchitectureAmsBim(architecture, inConfiguration, matrixPointers, attributeUses, terminals,
                            portTerminals, breaks);
    WriteArchitectureAmsConverge(architecture, inConfiguration, matrixPointers, attributeUses,
                                 terminals, portTerminals, breaks);
    units_ForEach(vifGet_has_stm_s(architecture), [&](vifNode inStatement) {
        WriteNestedRegions(inStatement, inConfiguration, 0);
    });
}

// Writes only the beginning of a name, ending in an underscore, and the caller has to complete it.
// With library WORK, entity ADDER, architecture RTL and suffix CFG the output is
// WORK_ADDER_RTL_CFG_, and without a suffix WORK_ADDER_RTL_.
void VHDL_Compiler::ApplyBlockConfiguration(vifNode inBlockConfiguration, const char *inSuffix) {
    vifNode block = vifGet_has_block(inBlockConfiguration);
    if (block == kVifNullNode)
        vhdl_FailBadNode(block, VHDL_HERE);
    // Blocks and generate statements are tested ahead of the general kind check so that they are
    // reported as unsupported rather than as a bad node.
    if (vhdl_IsKind(block, {va_block_stm}))
        vhdl_FailUnsupported(block, "block statement not yet supported in configuration");
    if (vhdl_IsKind(block, {va_generate_stm}))
        vhdl_FailUnsupported(block, "generate statement not yet supported in configuration");
    vhdl_CheckNodeKind(block, va_architecture_body, VHDL_HERE);
    vifNode entity = vifGet_has_entity_name(block);
    std::string entitySimple = vhdl_SimpleName(entity);
    // The lookup is an argument of the call, so when it throws, no partial name has been written.
    fprintf(mStream, "%s_%s_%s_", LookUpComponentLibrary(entitySimple.c_str(), true),
            vhdl_EncodeIdentifier(entitySimple).c_str(), config_Name(block).c_str());
    if (inSuffix != nullptr)
        fprintf(mStream, "%s_", inSuffix);
}
