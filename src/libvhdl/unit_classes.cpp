// Entity and architecture units. An entity becomes an abstract class holding the instance's name
// and its generics and ports, with the exports through which the kernel reaches the architecture
// analysed last; an architecture becomes a class derived from it that holds everything else of
// one instance, with its Elaborate, Initialize, Finalize and analog members and their exports.
#include <cstdio>
#include <string>

#include "korva/messages.h"
#include "libvhdl/compiler.h"
#include "libvhdl/units.h"

namespace {

// Codes compared with vifGet_has_class of a port. They pick out the quantity and terminal ports
// whose tolerances the entity class gathers, so they must agree with the values stored in the node
// tree.
enum : int32_t { kUnitClassQuantity = 5, kUnitClassTerminal = 6 };

// The refusal of an item in an entity's declarative part.
const char *classes_EntityRefusal(vifNode inItem) {
    // Types are tested before the switch through the shared predicate, so the switch needs no case
    // for them. An implicit subtype gets the same wording.
    if (units_IsTypeItem(inItem) || vhdl_IsKind(inItem, {va_implicit_subtype_decl}))
        return "type declared inside entity not yet supported";
    switch (vif_KindOf(inItem)) {
    case va_alias_decl:
        return "alias declared inside entity not yet supported";
    case va_constant_decl:
        return "constant declared inside entity not yet supported";
    case va_file_decl:
        return "file declared inside entity not yet supported";
    case va_func_body:
        return "function declared inside entity not yet supported";
    // Declarations share one wording here, while function and procedure bodies have their own
    // cases.
    case va_func_decl:
    case va_implicit_func_decl:
    case va_implicit_operator_decl:
    case va_implicit_proc_decl:
    case va_indexed_func_decl:
    case va_operator_decl:
    case va_proc_decl:
        return "subprogram declared inside entity not yet supported";
    case va_proc_body:
        return "procedure declared inside entity not yet supported";
    case va_shared_variable_decl:
        return "shared variables declared inside entity not yet supported";
    case va_use_clause:
        return "use clause declared inside entity not yet supported";
    case va_variable_decl:
        return "variables declared inside entity not yet supported";
    // Null means that there is no special wording, and the caller then builds a general message
    // from the kind's name.
    default:
        return nullptr;
    }
}

} // namespace

// This does more than check. Attribute and group items are handed to their writers, so it must run
// while mStream is the header and the entity class is open. Any other declaration ends in a
// refusal, and so does a statement part that is not empty.
void VHDL_Compiler::CheckEntityDeclarations(vifNode inEntity) {
    vhdl_CheckNodeKind(inEntity, va_entity_decl, VHDL_HERE);
    units_ForEach(vifGet_has_decl_s(inEntity), [&](vifNode inItem) {
        switch (vif_KindOf(inItem)) {
        case va_attribute_decl:
            WriteAttributeDeclaration(inItem);
            return;
        case va_attribute_spec:
            WriteAttributeSpecification(inItem);
            return;
        case va_group_template_decl:
            WriteGroupTemplateDeclaration(inItem);
            return;
        case va_group_decl:
            WriteGroupDeclaration(inItem);
            return;
        default:
            break;
        }
        if (const char *refusal = classes_EntityRefusal(inItem))
            vhdl_FailUnsupported(inItem, refusal);
        // Reached only for a kind without its own wording. A kind named X gives "X not yet
        // supported in entity declarative part".
        std::string text = vhdl_KindName(inItem) + " not yet supported in entity declarative part";
        vhdl_FailUnsupported(inItem, text.c_str());
    });
    // Tested after the declarations, so when both parts hold something unsupported it is the
    // declaration that gets reported.
    if (vifListLength(vifGet_has_stm_s(inEntity)) > 0)
        vhdl_FailUnsupported(inEntity, "entity statement part not yet supported");
}

// Works in three steps: the class declaration goes to the header, the statics, constructor and
// destructor go to a fragment, and the exports follow once the latest architecture is found. One
// tolerance list runs through all three, so it must be filled while the header is written.
void VHDL_Compiler::WriteEntityClass(vifNode inEntity) {
    vhdl_CheckNodeKind(inEntity, va_entity_decl, VHDL_HERE);
    const char *library = mCurrentLibrary->mName.c_str();
    const char *entity = vhdl_GeneratedName(inEntity);
    mStream = mHeaderStream;
    // With base name work and a generated entity name amp, the class opens as "class work_export
    // amp {".
    fprintf(mStream, "class %s_export %s {\npublic:\nconst char *mInstanceName;\n",
            mBaseName.c_str(), entity);
    CheckEntityDeclarations(inEntity);
    ToleranceList tolerances;
    // Quantity ports are gathered in one pass and terminal ports in the next, so the list does not
    // follow the order of the ports in the source. The members, the statics and the entry points
    // all read this same list.
    units_ForEach(vifGet_has_port_s(inEntity), [&](vifNode inPort) {
        if (vifGet_has_class(inPort) == kUnitClassQuantity)
            GetQuantityTolerances(inPort, tolerances);
    });
    units_ForEach(vifGet_has_port_s(inEntity), [&](vifNode inPort) {
        if (vifGet_has_class(inPort) == kUnitClassTerminal) {
            GetTerminalTolerances(inPort, tolerances, true);
            GetTerminalTolerances(inPort, tolerances, false);
        }
    });
    WriteToleranceMembers(tolerances);
    WriteGenericPortMembers(inEntity);
    // The pure virtual member makes the entity class abstract. WriteElaborateDeclarations declares
    // the override in the architecture's class, so the two signatures must change together.
    fprintf(mStream, "virtual short ElaborateConfiguration(const char *, long) = 0;\n");
    fprintf(mStream, "public:\n%s();\nvirtual ~%s();\n};\n", entity, entity);

    mStream = mFragments[1];
    WriteToleranceStatics(tolerances, entity);
    WriteGenericPortStatics(inEntity, entity);
    // The initialiser list starts with mInstanceName and no trailing comma. The generics and ports
    // are appended only if the entity has some, so their writer has to supply the separator
    // itself. With neither, the list is complete as it stands.
    fprintf(mStream, "%s::%s()\n: mInstanceName(NULL)\n", entity, entity);
    if (vifGet_has_generic_s(inEntity) != kVifEmptyList ||
        vifGet_has_port_s(inEntity) != kVifEmptyList)
        WriteGenericPortInitializers(inEntity, entity);
    fputs("{\n", mStream);
    WritePortIndexCopies(inEntity, entity);
    fprintf(mStream, "}\n%s::~%s()\n{\n", entity, entity);
    WriteGenericPortDeletes(inEntity, entity);
    fputs("}\n", mStream);
    RotateFragmentFiles();
    // mStream holds a copy of the slot's stream, so it is read again after each rotation before
    // anything more is written.
    mStream = mFragments[1];

    // The library is searched by the simple name, not by the generated C++ name used for the
    // class.
    std::string simple = vhdl_SimpleName(inEntity);
    std::string latest = vifLatestArchitecture(library, simple.c_str());
    // The entity's exports name an architecture, so an entity without any analysed architecture
    // cannot be finished and generation stops here.
    if (latest.empty()) {
        KORVA_Error("unable to find last compiled architecture of library %s entity '%s'\n",
                    library, entity);
        throw VHDL_Exception();
    }
    // An architecture rtl of entity amp is looked up as the unit "rtl/amp".
    std::string unitName = latest + "/" + simple;
    vifUnitHandle *handle = nullptr;
    vifNode root = vifFindLoadedUnit(library, unitName.c_str(), handle);
    // A unit that is already loaded is used in place. It was not opened here, so this path returns
    // without closing it.
    if (root != kVifNullNode) {
        vifNode architecture = vifGet_has_unit(root);
        if (vhdl_IsKind(architecture, {va_architecture_body}))
            WriteEntityUnitEntryPoints(inEntity, architecture, tolerances);
        return;
    }
    // The unit is not in memory and is opened for reading. Both the handle and the status must be
    // good before its root is used.
    int32_t status = 0;
    vifOpenUnit(unitName.c_str(), kVifReadMode, handle, status);
    if (handle == nullptr || status != VIF_STATUS_OK) {
        KORVA_Error("unable to open library %s unit '%s'\n", library, latest.c_str());
        throw VHDL_Exception();
    }
    root = vifUnitRoot(handle);
    if (root == kVifNullNode) {
        KORVA_Error("unable to get unit '%s' in library '%s'\n", latest.c_str(), library);
        throw VHDL_Exception();
    }
    vifNode architecture = vifGet_has_unit(root);
    if (!vhdl_IsKind(architecture, {va_architecture_body})) {
        KORVA_Error("unit '%s' in library '%s' in not an architecture body\n", latest.c_str(),
                    library);
        throw VHDL_Exception();
    }
    // The architecture node comes from the unit opened above, so everything that reads it is
    // written before the unit is closed.
    WriteEntityUnitEntryPoints(inEntity, architecture, tolerances);
    vifCloseUnit(handle, status);
    if (status != VIF_STATUS_OK) {
        KORVA_Error("unable to close library %s unit '%s'\n", library, latest.c_str());
        throw VHDL_Exception();
    }
}

// Only the architecture's name is taken from its node. The encoded name is kept in a local string
// because the three writers below receive a pointer into it. The tolerance list must be the one
// filled by WriteEntityClass.
void VHDL_Compiler::WriteEntityUnitEntryPoints(vifNode inEntity, vifNode inArchitecture,
                                               ToleranceList &inTolerances) {
    std::string latest = vhdl_EncodeIdentifier(vhdl_SimpleName(inArchitecture));
    WriteEntityEntryPoints(inEntity, latest.c_str(), inTolerances);
    WriteEntityInitialize(inEntity, latest.c_str());
    WriteEntityFinalize(inEntity, latest.c_str());
    WriteInstanceAmsLink(inEntity);
    WriteInstanceAmsBim(inEntity);
    WriteInstanceAmsConverge(inEntity);
    WriteEntityCatalogEntry(inEntity);
}

// Writes members in the order of the declarations, so a type declared in the unit comes ahead of
// the members that use it, as C++ requires for a member held by value. Process members and delayed
// signals follow. The order also fixes the order in which C++ constructs the members, whatever the
// order of the constructor's initialiser list.
void VHDL_Compiler::WriteDeclarationMembers(vifNode inUnit, AmsAttributes &inAttributeUses) {
    vhdl_CheckNodeKindIn(inUnit, {va_entity_decl, va_architecture_body}, VHDL_HERE);
    units_ForEach(vifGet_has_decl_s(inUnit), [&](vifNode inItem) {
        if (units_IsTypeItem(inItem)) {
            WriteTypeDeclaration(inItem);
            // Puts the output back on the header, whichever stream the type's writer left
            // selected; the next member would otherwise land outside the class.
            mStream = mHeaderStream;
            return;
        }
        if (units_IsObjectItem(inItem)) {
            WriteObjectMember(inUnit, inItem);
            return;
        }
        const char *type = nullptr;
        const char *name = nullptr;
        switch (vif_KindOf(inItem)) {
        case va_attribute_decl:
            WriteAttributeDeclaration(inItem);
            return;
        case va_attribute_spec:
            WriteAttributeSpecification(inItem);
            return;
        case va_group_template_decl:
            WriteGroupTemplateDeclaration(inItem);
            return;
        case va_group_decl:
            WriteGroupDeclaration(inItem);
            return;
        // Only the declarations of subprograms belong in the class. Their bodies are passed over
        // below and written later by WriteDeclarationBodies.
        case va_func_decl:
            WriteFunctionDeclaration(inItem, true);
            return;
        case va_operator_decl:
            WriteOperatorDeclaration(inItem, true);
            return;
        case va_proc_decl:
            WriteProcedureDeclaration(inItem, true);
            return;
        // Each of these quantities gets two members of its type. With generated names voltage and
        // v the text is "voltage v;" and "voltage mM1_v;".
        case va_across_quantity_decl:
        case va_free_quantity_decl:
        case va_through_quantity_decl:
            type = vhdl_GeneratedName(units_TypeMark(inItem));
            name = vhdl_GeneratedName(inItem);
            fprintf(mStream, "%s %s;\n%s mM1_%s;\n", type, name, type, name);
            return;
        // Source quantities and terminals get a single member, without the mM1_ companion.
        case va_noise_source_quantity_decl:
        case va_spectrum_source_quantity_decl:
        case va_reference_terminal_decl:
        case va_terminal_decl:
            fprintf(mStream, "%s %s;\n", vhdl_GeneratedName(units_TypeMark(inItem)),
                    vhdl_GeneratedName(inItem));
            return;
        // These kinds add no member. They are listed one by one so that a kind nobody has
        // considered reaches the default and is reported as a bad node.
        case va_component_decl:
        case va_configuration_spec:
        case va_func_body:
        case va_proc_body:
        case va_implicit_func_decl:
        case va_implicit_operator_decl:
        case va_implicit_proc_decl:
        case va_use_clause:
        // A physical type's units are written with its class.
        case va_phy_unit_decl:
        case va_break_element:
        case va_nature_element_decl:
        case va_step_limit_spec:
            return;
        default:
            vhdl_FailBadNode(inItem, VHDL_HERE);
        }
    });
    units_ForEach(vifGet_has_stm_s(inUnit),
                  [&](vifNode inStatement) { WriteProcessMembers(inStatement); });
    WriteDelayedSignalMembers(inUnit, inAttributeUses);
}

// Only function and procedure bodies produce text. The rest of the method is a filter that accepts
// the kinds handled elsewhere and rejects the others.
void VHDL_Compiler::WriteDeclarationBodies(vifNode inItem) {
    if (vhdl_IsKind(inItem, {va_func_body})) {
        WriteFunctionBody(inItem);
        return;
    }
    if (vhdl_IsKind(inItem, {va_proc_body})) {
        WriteProcedureBody(inItem);
        return;
    }
    // The null test stands first so that the predicates after it are not asked about a null node.
    if (inItem == kVifNullNode ||
        !(units_IsSilentItem(inItem) || units_IsObjectItem(inItem) ||
          units_IsQuantityOrTerminal(inItem) || vhdl_IsKind(inItem, {va_step_limit_spec})))
        vhdl_FailBadNode(inItem, VHDL_HERE);
}

// Gathers everything the writers need, then writes the class to the header, the constructor and
// destructor to one fragment, and the member definitions and exports after a further rotation. A
// member declared in the first step needs its definition in a later one, under the same condition.
void VHDL_Compiler::WriteArchitectureClass(vifNode inArchitecture) {
    vhdl_CheckNodeKind(inArchitecture, va_architecture_body, VHDL_HERE);
    vifNode entity = vifGet_has_entity_name(inArchitecture);
    const char *entityClass = vhdl_GeneratedName(entity);
    const char *architectureClass = vhdl_GeneratedName(inArchitecture);
    vifList statements = vifGet_has_stm_s(inArchitecture);
    mStream = mHeaderStream;
    fprintf(mStream, "class %s_export %s : public %s {\npublic:\n", mBaseName.c_str(),
            architectureClass, entityClass);

    DriverGroups drivers;
    TerminalTable portTerminals;
    TerminalTable terminals;
    AnalogUses analogUses;
    AmsAttributes attributeUses;
    StatementList matrixPointers;
    SensitivityMap dispatchers;
    BreakList breaks;
    ToleranceList tolerances;
    // The tables are filled before the first member is written, since the writers below share
    // them. CollectDelayedSignals comes last because it works on the attribute uses, drivers and
    // dispatchers gathered before it.
    ExtractDrivers(inArchitecture, drivers);
    CollectTerminalPorts(inArchitecture, portTerminals);
    CollectTerminals(inArchitecture, terminals);
    CollectAnalogUses(inArchitecture, analogUses);
    CollectAttributeUses(inArchitecture, attributeUses);
    ExtractBreakElements(inArchitecture, breaks);
    ExtractMatrixPointers(inArchitecture, matrixPointers);
    ComputeSensitivity(inArchitecture, dispatchers);
    CollectDelayedSignals(inArchitecture, attributeUses, drivers, dispatchers);

    WriteDeclarationMembers(inArchitecture, attributeUses);
    // Stage 0 is the part inside the class. WriteArchitectureElaborate calls the same writer with
    // 2 for Elaborate and with 1 for ElaborateDrivers, and WriteAboveDrivers follows the same
    // numbering.
    WriteDriverGroups(0, drivers);
    WritePortThroughQuantities(inArchitecture, SECTION_DECLARATION, PHASE_NONE, portTerminals,
                               tolerances);
    WriteAboveDrivers(0);
    WriteExpressionMatrixPointerTypes(matrixPointers);
    WriteQuantityAttributes(SECTION_DECLARATION, attributeUses, tolerances, breaks);
    WriteSpectrumSourceQuantities(SECTION_DECLARATION, PHASE_NONE, inArchitecture, tolerances);
    WriteNoiseSourceQuantities(SECTION_DECLARATION, PHASE_NONE, inArchitecture, tolerances);
    WriteAcrossQuantities(SECTION_DECLARATION, PHASE_NONE, inArchitecture, tolerances);
    WriteThroughQuantities(SECTION_DECLARATION, PHASE_NONE, terminals, inArchitecture, tolerances);
    WriteSimultaneousStatementsLink(SECTION_DECLARATION, inArchitecture, matrixPointers);
    // The tolerance list has passed through the quantity writers above and is completed here. Its
    // members are written only afterwards, so that they cover whatever was added on the way.
    CollectToleranceGroups(inArchitecture, matrixPointers, tolerances);
    WriteToleranceMembers(tolerances);
    WriteDispatcherDeclarations(inArchitecture, dispatchers);
    WriteAboveMembers();
    // The null configuration asks for the full set: Elaborate, ElaborateDrivers and the virtual
    // ElaborateConfiguration.
    WriteElaborateDeclarations(inArchitecture, kVifNullNode);
    fputs("short Initialize(long, double *);\nshort Finalize(void);\n", mStream);
    fputs("short AmsLink(long, int32_t **);\nshort AmsBim(long, TRANS_PARAM_BIM *, int32_t **);\n",
          mStream);
    fputs("short AmsConverge(long, int32_t **, double *, unsigned char *, ANALYSISTYPE);\n",
          mStream);
    // The constructor calls CreateDispatchers under this same test. If the two conditions
    // differed, the generated class would call a member it does not declare.
    if (!dispatchers.empty())
        fputs("void CreateDispatchers(void);\nvoid DeleteDispatchers(void);\n", mStream);
    fprintf(mStream, "public:\n%s();\nvirtual ~%s();\n};\n", architectureClass, architectureClass);

    RotateFragmentFiles();
    mStream = mFragments[1];
    WriteToleranceStatics(tolerances, architectureClass);
    WriteTypeConversionFunctions();
    // The base class comes first without a trailing comma, and the objects, quantities, terminals
    // and process members are appended to the list, each needing its own separator.
    fprintf(mStream, "%s::%s()\n: %s()\n", architectureClass, architectureClass, entityClass);
    units_ForEach(vifGet_has_decl_s(inArchitecture), [&](vifNode inItem) {
        if (units_IsObjectItem(inItem) || units_IsQuantityOrTerminal(inItem))
            WriteObjectInitialiser(inArchitecture, inItem);
    });
    units_ForEach(statements,
                  [&](vifNode inStatement) { WriteProcessMemberInitialisers(inStatement); });
    fputs("\n{\n", mStream);
    // Takes the entity's node and class name, as the entity's own constructor does, because the
    // ports belong to the base class.
    WritePortIndexCopies(entity, entityClass);
    if (!dispatchers.empty())
        fputs("CreateDispatchers();\n", mStream);
    units_ForEach(statements,
                  [&](vifNode inStatement) { WriteInstancePointerResets(inStatement); });
    fprintf(mStream, "}\n%s::~%s()\n{\n}\n", architectureClass, architectureClass);

    RotateFragmentFiles();
    mStream = mFragments[1];
    // Subprogram bodies are written first, then what the processes need after their declarations,
    // then the statements themselves.
    units_ForEach(vifGet_has_decl_s(inArchitecture),
                  [&](vifNode inItem) { WriteDeclarationBodies(inItem); });
    units_ForEach(statements,
                  [&](vifNode inStatement) { WriteProcessPostDeclarations(inStatement); });
    units_ForEach(statements, [&](vifNode inStatement) { WriteConcurrentStatement(inStatement); });
    WriteDelayedSignalCode(inArchitecture, attributeUses);
    WriteDispatchers(inArchitecture, dispatchers);
    WriteAboveFunctions(inArchitecture);

    // The null configuration and the empty item list select the plain architecture form, which is
    // the one that also defines Elaborate and ElaborateDrivers.
    WriteArchitectureElaborate(inArchitecture, kVifNullNode, kVifEmptyList, dispatchers, drivers,
                               attributeUses, matrixPointers, portTerminals, terminals, tolerances,
                               analogUses);
    WriteArchitectureInitialize(inArchitecture, kVifNullNode, kVifEmptyList, dispatchers,
                                attributeUses, analogUses);
    WriteArchitectureFinalize(inArchitecture, kVifNullNode, kVifEmptyList, dispatchers, drivers,
                              matrixPointers, attributeUses, portTerminals, terminals);
    // The three analog members match the signatures put in the class above, so a changed parameter
    // has to be changed in both places.
    WriteArchitectureAmsLink(inArchitecture, kVifNullNode, matrixPointers, attributeUses, terminals,
                             portTerminals, breaks);
    WriteArchitectureAmsBim(inArchitecture, kVifNullNode, matrixPointers, attributeUses, terminals,
                            portTerminals, breaks);
    WriteArchitectureAmsConverge(inArchitecture, kVifNullNode, matrixPointers, attributeUses,
                                 terminals, portTerminals, breaks);
    WriteArchitectureCatalogEntry(inArchitecture);
    // Nested regions come after the architecture's own members and catalog entry, so their text
    // never interrupts a member that is still being written.
    units_ForEach(statements,
                  [&](vifNode inStatement) { WriteNestedRegions(inStatement, inArchitecture, 0); });
}
