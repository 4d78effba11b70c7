// Packages and use clauses. A package becomes declarations in its header, definitions in its
// source and exported entry points that run their body once per stamp, so that a package shared
// by many units is elaborated, initialised and linked once per kernel call; every entry point
// calls the same entry point of the packages the package uses. A use clause of any unit adds
// its dependencies and includes and, in each phase, the calls of the used packages.
#include <cstdio>
#include <string>

#include "korva/messages.h"
#include "libvhdl/compiler.h"
#include "libvhdl/units.h"

namespace {

// The call of a used package's entry point, by phase.
const char *const kPackageCalls[] = {
    nullptr,
    "Elaborate(inStamp)",
    "Initialize(inStamp)",
    "Finalize()",
    "AmsLink(inStamp, ioExpRow)",
    "AmsBim(inStamp, inBim, ioExpRow)",
    "AmsConverge(inStamp, ioExpRow, ires, ioFv, inAnalysis)",
};

// Guards WritePackageObjectDefinition, which fails on a kind it does not know. Types, subprograms
// and use clauses in the same declaration list are passed over this way.
bool packages_IsObject(vifNode inDeclaration) {
    return vhdl_IsKind(inDeclaration,
                       {va_constant_decl, va_variable_decl, va_shared_variable_decl, va_signal_decl,
                        va_file_decl, va_alias_decl, va_across_quantity_decl, va_free_quantity_decl,
                        va_noise_source_quantity_decl, va_spectrum_source_quantity_decl,
                        va_through_quantity_decl, va_reference_terminal_decl, va_terminal_decl});
}

// The package units of the registered library of that name, in its unit order.
template <typename F>
void packages_ForEachPackage(VHDL_Compiler &inCompiler, const std::string &inLibrary, F inVisit) {
    // The libraries are searched by exact name, and a name that matches none results in no visit
    // and no error. The callback receives the unit's name alone, which is all the include files
    // and entry point names are built from.
    for (const auto &library : inCompiler.mLibraries) {
        if (library->mName != inLibrary)
            continue;
        for (const auto &unit : library->mUnits)
            if (unit->mIsPackage)
                inVisit(unit->mUnitName);
    }
}

} // namespace

// Records for one unit which packages it needs. Context items other than use clauses are ignored,
// so callers can hand over a whole context list unfiltered.
void VHDL_Compiler::CollectUseDependencies(VHDL_Unit *inUnit, vifNode inContextItem) {
    if (!vhdl_IsKind(inContextItem, {va_use_clause}))
        return;
    vifNode named = vifGet_has_name(inContextItem);
    switch (vif_KindOf(named)) {
    // When the clause names a library as a whole, the unit depends on each package registered
    // under that name. What those packages use in turn is not followed here, unlike for a single
    // package below.
    case va_design_library: {
        std::string library = vhdl_SimpleName(named);
        packages_ForEachPackage(*this, library, [&](const std::string &inPackage) {
            inUnit->AddDependency(library.c_str(), inPackage.c_str(), nullptr);
        });
        return;
    }
    case va_design_unit: {
        // The used package's own context is walked first with the same unit, so if P uses Q, a
        // unit using P gets Q and then P. No list of visited packages is kept: the recursion ends
        // because VHDL does not allow packages to depend on each other in a circle.
        vifNode unit = vifGet_has_unit(named);
        // A unit depends on what the packages it uses depend on.
        if (vhdl_IsKind(unit, {va_package_decl}))
            units_ForEach(vifGet_has_import_s(named),
                          [&](vifNode inItem) { CollectUseDependencies(inUnit, inItem); });
        std::string library = vhdl_SimpleName(vifGet_has_library(inContextItem));
        std::string name = vhdl_SimpleName(unit);
        inUnit->AddDependency(library.c_str(), name.c_str(), nullptr);
        // A package and its body are built into one library.
        if (inUnit->mIsPackageBody && inUnit->mPartner != nullptr)
            inUnit->mPartner->AddDependency(library.c_str(), name.c_str(), nullptr);
        return;
    }
    default:
        return;
    }
}

void VHDL_Compiler::WriteUseIncludes(vifNode inItem) {
    if (!vhdl_IsKind(inItem, {va_use_clause}))
        return;
    vifNode named = vifGet_has_name(inItem);
    auto include = [&](const std::string &inLibrary, const std::string &inPackage) {
        // The joined name is lowered as a whole, so library LIB and encoded name PACK give
        // "lib_pack.hpp". The header of the used package has to be created under the same rule, or
        // the include will not find it.
        std::string file = vhdl_Lower(inLibrary + "_" + vhdl_EncodeIdentifier(inPackage)) + ".hpp";
        RecordInclude(file.c_str());
        // The text goes to the header stream whatever mStream is set to. The using directive must
        // follow the include, because the namespace is first declared inside the included file.
        Print(mHeaderStream, "#include \"%s\"\nusing namespace %s;\n", file.c_str(),
              inLibrary.c_str());
    };
    if (vhdl_IsKind(named, {va_design_library})) {
        std::string library = vhdl_SimpleName(named);
        packages_ForEachPackage(*this, library,
                                [&](const std::string &inPackage) { include(library, inPackage); });
    } else if (vhdl_IsKind(named, {va_design_unit})) {
        include(vhdl_GeneratedName(vifGet_has_library(inItem)),
                vhdl_SimpleName(vifGet_has_unit(named)));
    }
}

// Writes one call for each used package, to be placed inside a generated entry point. The
// arguments in the table are names such as inStamp, ioExpRow and ioFv, so the function being
// written must have them in scope.
void VHDL_Compiler::WriteUsedPackageCalls(EntryPhase inPhase, vifNode inItem) {
    // The range check protects the table lookup: the entry before Elaborate is null, and nothing
    // exists past AmsConverge. A new phase needs an entry at the same position in the table as in
    // EntryPhase.
    if (inPhase < PHASE_ELABORATE || inPhase > PHASE_AMS_CONVERGE ||
        !vhdl_IsKind(inItem, {va_use_clause}))
        return;
    const char *call = kPackageCalls[inPhase];
    // The analog phases report success, which is gathered in a local theOk of the generated
    // function. With theOk at 1, a call returning 0 makes it 0 for good. Since the operator works
    // on bits, results have to be 0 or 1. The test relies on the analog phases coming last in
    // EntryPhase.
    const char *combine = inPhase >= PHASE_AMS_LINK ? "theOk &= " : "";
    vifNode named = vifGet_has_name(inItem);
    switch (vif_KindOf(named)) {
    case va_design_library: {
        std::string library = vhdl_SimpleName(named);
        packages_ForEachPackage(*this, library, [&](const std::string &inPackage) {
            fprintf(mStream, "%s%s_%s_%s;\n", combine, library.c_str(),
                    vhdl_EncodeIdentifier(inPackage).c_str(), call);
        });
        return;
    }
    case va_design_unit: {
        vifNode unit = vifGet_has_unit(named);
        // Unlike CollectUseDependencies, which records other units as well, a call needs entry
        // points, and these are written for packages. Any other unit is therefore a bad node here.
        if (!vhdl_IsKind(unit, {va_package_decl}))
            vhdl_FailBadNode(unit, VHDL_HERE);
        fprintf(mStream, "%s%s_%s_%s;\n", combine, vhdl_GeneratedName(vifGet_has_library(inItem)),
                vhdl_GeneratedName(unit), call);
        return;
    }
    case va_component_decl:
        // A component is reached through a generated pointer and not by a global function. For a
        // component with encoded name ADD and the elaboration phase the line reads
        // "cbADD->mElaborate(inStamp);".
        fprintf(mStream, "cb%s->m%s;\n", vhdl_EncodeIdentifier(vhdl_SimpleName(named)).c_str(),
                call);
        return;
    default:
        vhdl_FailUnsupported(inItem,
                             "'use clause' with suffix other than '.all' not yet supported ");
    }
}

// Finds use clauses nested at any depth below a node. Those in the context ahead of a unit are not
// in its declarations, so callers handle them separately with WriteUsedPackageCalls.
void VHDL_Compiler::WriteUseClauses(EntryPhase inPhase, vifNode inNode) {
    auto walk = [&](vifNode inNested) { WriteUseClauses(inPhase, inNested); };
    switch (vif_KindOf(inNode)) {
    case va_architecture_body:
    case va_block_stm:
    case va_entity_decl:
    case va_generate_stm:
    case va_process_stm:
        // These regions can contain further regions among their statements, such as a block in a
        // generate, so both lists are walked.
        units_ForEach(vifGet_has_decl_s(inNode), walk);
        units_ForEach(vifGet_has_stm_s(inNode), walk);
        return;
    case va_configuration_decl:
    case va_func_body:
    case va_package_body:
    case va_package_decl:
    case va_proc_body:
        // Use clauses of these units can stand in the declarations alone, since sequential
        // statements cannot contain one.
        units_ForEach(vifGet_has_decl_s(inNode), walk);
        return;
    case va_use_clause:
        // The declaration phase asks for includes, not calls. Other phases go to
        // WriteUsedPackageCalls, which ignores a phase outside its table.
        if (inPhase == PHASE_DECLARATION)
            WriteUseIncludes(inNode);
        else
            WriteUsedPackageCalls(inPhase, inNode);
        return;
    default:
        return;
    }
}

// Produces everything for a package declaration in one pass: header declarations, source
// definitions and six entry points. The terminal table, the tolerances and the pending list are
// filled in the header part and used again in the functions, so the steps cannot be reordered
// freely. mCurrentLibrary and mBaseName must be set.
void VHDL_Compiler::WritePackageEntryPoints(vifNode inPackage) {
    vhdl_CheckNodeKind(inPackage, va_package_decl, VHDL_HERE);
    const char *library = mCurrentLibrary->mName.c_str();
    const char *package = vhdl_GeneratedName(inPackage);
    const char *base = mBaseName.c_str();
    // The body is looked up in the work library by name, where a negative index means there is
    // none. The answer controls both the declarations of the body's entry points and the calls to
    // them; if these disagreed, the generated source would not compile or link.
    bool hasBody = vifWorkUnitIndex(("BODY/" + vhdl_SimpleName(inPackage)).c_str()) >= 0;
    vifList declarations = vifGet_has_decl_s(inPackage);
    vifList context = vifGet_has_import_s(vifGet_has_root(inPackage));
    mStream = mHeaderStream;
    // The kernel's types of the entry points' heads.
    fprintf(mStream, "}\n#include \"korva_enum.h\"\nnamespace %s\n{\n", library);
    ToleranceList tolerances;
    // Terminals are searched ahead of the other work because the tolerance declarations come
    // before the items in the header. Both calls add to one list, which is then used for every
    // later section.
    units_ForEach(declarations, [&](vifNode inDeclaration) {
        if (vhdl_IsKind(inDeclaration, {va_terminal_decl})) {
            GetTerminalTolerances(inDeclaration, tolerances, true);
            GetTerminalTolerances(inDeclaration, tolerances, false);
        }
    });
    WritePackageToleranceDeclarations(library, package, tolerances);
    // Collects the objects whose value has to wait. It is filled while the header is written and
    // consumed far below, inside the generated Initialize.
    PendingList pending;
    units_ForEach(declarations,
                  [&](vifNode inDeclaration) { WritePackageItem(inDeclaration, pending); });
    TerminalTable terminals;
    CollectTerminals(inPackage, terminals);
    WriteThroughQuantities(SECTION_DECLARATION, PHASE_AMS_LINK, terminals, inPackage, tolerances);
    // C linkage keeps the exported names unmangled, so callers reach them by library, package and
    // phase alone. Each prototype must agree with the definition written further down and with the
    // arguments in kPackageCalls.
    fprintf(mStream, "extern \"C\" %s_export short %s_%s_Elaborate(int32_t);\n", base, library,
            package);
    fprintf(mStream, "extern \"C\" %s_export short %s_%s_AmsLink(int32_t, int32_t **);\n", base,
            library, package);
    fprintf(mStream,
            "extern \"C\" %s_export short %s_%s_AmsBim(int32_t, TRANS_PARAM_BIM *, int32_t **);\n",
            base, library, package);
    fprintf(mStream,
            "extern \"C\" %s_export short %s_%s_AmsConverge(int32_t, int32_t **, double *, "
            "unsigned char *, ANALYSISTYPE);\n",
            base, library, package);
    fprintf(mStream, "extern \"C\" %s_export void %s_%s_Initialize(int32_t);\n", base, library,
            package);
    fprintf(mStream, "extern \"C\" %s_export void %s_%s_Finalize(void);\n", base, library, package);
    if (hasBody) {
        fprintf(mStream, "extern \"C\" %s_export void %s_%s_InitializeBody(int32_t);\n", base,
                library, package);
        fprintf(mStream, "extern \"C\" %s_export void %s_%s_FinalizeBody(void);\n", base, library,
                package);
    }

    // The source stream is taken from mFragments after the rotation, so the definitions do not go
    // to a stream held from before it.
    RotateFragmentFiles();
    mStream = mFragments[1];
    WritePackageToleranceDefinitions(library, package, tolerances);
    WriteThroughQuantities(SECTION_DECLARATION, PHASE_NONE, terminals, inPackage, tolerances);
    units_ForEach(declarations, [&](vifNode inDeclaration) {
        if (packages_IsObject(inDeclaration))
            WritePackageObjectDefinition(inDeclaration);
    });
    // Covers the use clauses ahead of the package, while WriteUseClauses covers those among its
    // declarations. The phases from here on need both.
    auto contextCalls = [&](EntryPhase inPhase) {
        units_ForEach(context, [&](vifNode inItem) { WriteUsedPackageCalls(inPhase, inItem); });
    };

    fprintf(mStream, "short %s_%s_Elaborate(int32_t inStamp)\n{\n", library, package);
    // The static starts at 0, so a stamp has to be nonzero for the first call to do anything.
    // Stamp 7 runs the block, a second 7 skips it, and 8 runs it again. The stamp is stored before
    // the work, so a call that comes back through another package finds it done.
    fputs("static int32_t sElaborated = 0;\nif (sElaborated != inStamp) {\nsElaborated = "
          "inStamp;\nconst char *inHierName = NULL;\nconst char *theHashName = NULL;\n"
          "(void)inHierName;\n(void)theHashName;\n",
          mStream);
    WriteDotIntegToleranceInstantiation(library, package, tolerances);
    // Used packages are elaborated before this package's own declarations, which may refer to
    // their objects.
    contextCalls(PHASE_ELABORATE);
    WriteUseClauses(PHASE_ELABORATE, inPackage);
    units_ForEach(declarations, [&](vifNode inDeclaration) {
        WriteDeclarationElaboration(inDeclaration, inPackage);
    });
    // Initialize is called outside the stamp test, thus on every call of Elaborate. Its own static
    // makes a repeat with the same stamp do nothing.
    fprintf(mStream, "}\n%s_%s_Initialize(inStamp);\nreturn true;\n}\n", library, package);

    fprintf(mStream, "short %s_%s_AmsLink(int32_t inStamp, int32_t **ioExpRow)\n{\n", library,
            package);
    // The result starts at 1, so a later call with the same stamp reports success without
    // repeating the work. The locals are there for statements written into the block, and the void
    // casts silence warnings when a package has none that use them.
    fputs("static int32_t sAmsLink = 0;\nshort theOk = 1;\nif (sAmsLink != inStamp) {\n"
          "sAmsLink = inStamp;\nint32_t *theSauvExpRow = NULL;\nint32_t *theSauvPortExpRow = "
          "NULL;\nint32_t *thePortExpRow = NULL;\nlong theCounter = 0;\n(void)theSauvExpRow;\n"
          "(void)theSauvPortExpRow;\n(void)thePortExpRow;\n(void)theCounter;\n",
          mStream);
    contextCalls(PHASE_AMS_LINK);
    WriteUseClauses(PHASE_AMS_LINK, inPackage);
    WriteThroughQuantities(SECTION_ANALOG, PHASE_AMS_LINK, terminals, inPackage, tolerances);
    fputs("}\nreturn theOk;\n}\n", mStream);

    fprintf(mStream,
            "short %s_%s_AmsBim(int32_t inStamp, TRANS_PARAM_BIM *inBim, int32_t **ioExpRow)\n{\n",
            library, package);
    // The block unpacks the vectors from inBim under the names that expressions in the generated
    // code use. The frequency domain flag is true for AC and noise analysis and false for the
    // rest.
    fputs("static int32_t sAmsBim = 0;\nshort theOk = 1;\nif (sAmsBim != inStamp) {\n"
          "sAmsBim = inStamp;\nint32_t *theSauvExpRow = NULL;\nint32_t *theSauvPortExpRow = "
          "NULL;\nint32_t *thePortExpRow = NULL;\ndouble *vt = inBim->vt;\ndouble *vt_react = "
          "inBim->vt_react;\ndouble *vtm1 = inBim->vtm1;\ndouble *vtdc = inBim->vtdc;\ndouble "
          "*ires = inBim->ires;\ndouble theDelayedTime = 0.0;\nANALYSISTYPE theAnalysis = "
          "static_cast<ANALYSISTYPE>(inBim->mAnalysis);\nconst bool theFrequencyDomain = "
          "((theAnalysis == ANALYSIS_AC) || "
          "(theAnalysis == ANALYSIS_NOISE));\nlong theCounter = 0;\n",
          mStream);
    fputs("(void)theSauvExpRow;\n(void)theSauvPortExpRow;\n(void)thePortExpRow;\n(void)vt;\n"
          "(void)vt_react;\n(void)vtm1;\n(void)vtdc;\n(void)ires;\n(void)theDelayedTime;\n"
          "(void)theFrequencyDomain;\n(void)theCounter;\n",
          mStream);
    // The order is used packages, this package's updates, then its through quantities. theOk is
    // declared before the stamp test so that it is still in scope at the return after the block.
    contextCalls(PHASE_AMS_BIM);
    WriteUseClauses(PHASE_AMS_BIM, inPackage);
    WriteAmsBimUpdates(inPackage, true);
    WriteThroughQuantities(SECTION_ANALOG, PHASE_AMS_BIM, terminals, inPackage, tolerances);
    fputs("}\nreturn theOk;\n}\n", mStream);

    fprintf(mStream,
            "short %s_%s_AmsConverge(int32_t inStamp, int32_t **ioExpRow, double *ires, unsigned "
            "char *ioFv, ANALYSISTYPE inAnalysis)\n{\n",
            library, package);
    fputs("static int32_t sAmsConverge = 0;\nshort theOk = 1;\nif (sAmsConverge != inStamp) {\n"
          "sAmsConverge = inStamp;\n",
          mStream);
    contextCalls(PHASE_AMS_CONVERGE);
    WriteUseClauses(PHASE_AMS_CONVERGE, inPackage);
    WriteThroughQuantities(SECTION_ANALOG, PHASE_AMS_CONVERGE, terminals, inPackage, tolerances);
    // The casts stand after the block because the parameters may have no other use, as in a
    // package without use clauses or terminals.
    fputs("}\n(void)ioExpRow;\n(void)ires;\n(void)ioFv;\n(void)inAnalysis;\nreturn theOk;\n}\n",
          mStream);

    fprintf(mStream, "void %s_%s_Initialize(int32_t inStamp)\n{\n", library, package);
    fputs("static int32_t sInitialized = 0;\nif (sInitialized != inStamp) {\nsInitialized = "
          "inStamp;\n",
          mStream);
    // Initialize has its own static, separate from the one in Elaborate, so it can also be called
    // directly by a using package without running twice for a stamp.
    units_ForEach(declarations, [&](vifNode inDeclaration) {
        WritePackageItemPhase(PHASE_INITIALIZE, inDeclaration, inPackage);
    });
    contextCalls(PHASE_INITIALIZE);
    WriteUseClauses(PHASE_INITIALIZE, inPackage);
    WriteThroughQuantities(SECTION_ANALOG, PHASE_INITIALIZE, terminals, inPackage, tolerances);
    // The waiting values are assigned after the used packages have been initialised, because an
    // expression may read their constants. Moving this up could compute values from objects not
    // yet set.
    WritePendingInitialisations(pending);
    // The body comes last since its values, deferred constants included, may be computed from the
    // constants assigned just above.
    if (hasBody)
        fprintf(mStream, "%s_%s_InitializeBody(inStamp);\n", library, package);
    fputs("}\n}\n", mStream);

    // Finalising begins with the body, which Initialize handled last, so that the body's packages
    // are released while this package's own objects still exist. The function takes no stamp.
    fprintf(mStream, "void %s_%s_Finalize()\n{\n", library, package);
    if (hasBody)
        fprintf(mStream, "%s_%s_FinalizeBody();\n", library, package);
    WriteUseClauses(PHASE_FINALIZE, inPackage);
    // The context is walked backwards, so with P used before Q, Initialize calls P and then Q, and
    // Finalize calls Q and then P.
    units_ForEachReversed(context,
                          [&](vifNode inItem) { WriteUsedPackageCalls(PHASE_FINALIZE, inItem); });
    WriteThroughQuantities(SECTION_FINALIZE, PHASE_NONE, terminals, inPackage, tolerances);
    units_ForEach(declarations, [&](vifNode inDeclaration) {
        WritePackageItemPhase(PHASE_FINALIZE, inDeclaration, inPackage);
    });
    fputs("}\n", mStream);
}

// Writes the package body's items to the source and then the two functions called from the
// package's own Initialize and Finalize. Nothing here calls them directly, so names and signatures
// must match those used in WritePackageEntryPoints.
void VHDL_Compiler::WritePackageBodyEntryPoints(vifNode inPackageBody) {
    vhdl_CheckNodeKind(inPackageBody, va_package_body, VHDL_HERE);
    const char *library = mCurrentLibrary->mName.c_str();
    const char *package = vhdl_GeneratedName(inPackageBody);
    vifList context = vifGet_has_import_s(vifGet_has_root(inPackageBody));
    mStream = mFragments[1];
    PendingList pending;
    // The items are written ahead of the functions because the assignments in InitializeBody refer
    // to the static objects they declare. This walk also fills the pending list.
    units_ForEach(vifGet_has_decl_s(inPackageBody),
                  [&](vifNode inDeclaration) { WritePackageBodyItem(inDeclaration, pending); });
    // Both prototypes are printed straight to the header while mStream stays on the source. They
    // repeat the ones from the package declaration, which C++ permits as long as the signatures
    // are the same.
    Print(mHeaderStream, "extern \"C\" %s_export void %s_%s_InitializeBody(int32_t inStamp);\n",
          mBaseName.c_str(), library, package);
    Print(mHeaderStream, "extern \"C\" %s_export void %s_%s_FinalizeBody();\n", mBaseName.c_str(),
          library, package);
    RotateFragmentFiles();
    mStream = mFragments[1];
    fprintf(mStream, "void %s_%s_InitializeBody(int32_t inStamp)\n{\n", library, package);
    // This static belongs to InitializeBody alone. Sharing the stamp with Initialize would make
    // the test fail at once, as Initialize has stored it before calling here.
    fputs("static int32_t sInitialized = 0;\nif (sInitialized != inStamp) {\nsInitialized = "
          "inStamp;\n",
          mStream);
    // Packages used by the body alone are initialised here, ahead of the pending assignments that
    // may read them. One already initialised for this stamp through another path returns without
    // work.
    units_ForEach(context,
                  [&](vifNode inItem) { WriteUsedPackageCalls(PHASE_INITIALIZE, inItem); });
    WriteUseClauses(PHASE_INITIALIZE, inPackageBody);
    WritePendingInitialisations(pending);
    // The first brace closes the stamp test and the second the function, after which FinalizeBody
    // is opened in the same output.
    fprintf(mStream, "}\n}\nvoid %s_%s_FinalizeBody()\n{\n", library, package);
    WriteUseClauses(PHASE_FINALIZE, inPackageBody);
    units_ForEachReversed(context,
                          [&](vifNode inItem) { WriteUsedPackageCalls(PHASE_FINALIZE, inItem); });
    fputs("}\n", mStream);
}

// Handles one declaration of a package, with mStream on the header at entry. Kinds written
// elsewhere return without output, and the refusals at the end rely on the failure functions not
// returning, as no return follows them.
void VHDL_Compiler::WritePackageItem(vifNode inDeclaration, PendingList &ioPending) {
    if (inDeclaration == kVifNullNode)
        vhdl_FailBadNode(inDeclaration, VHDL_HERE);
    bool nature = vhdl_IsKind(inDeclaration,
                              {va_constrained_array_nature_decl, va_general_subnature_decl,
                               va_record_nature_decl, va_scalar_nature_decl,
                               va_unconstrained_array_nature_decl, va_implicit_subnature_decl});
    // Types are sorted out before the switch, which has no cases for them and would reject them as
    // bad nodes. After a nature there is no rotation and mStream is left as WriteTypeDeclaration
    // leaves it.
    if (units_IsTypeItem(inDeclaration)) {
        WriteTypeDeclaration(inDeclaration);
        if (!nature) {
            RotateFragmentFiles();
            mStream = mHeaderStream;
        }
        return;
    }
    switch (vif_KindOf(inDeclaration)) {
    case va_alias_decl:
        WriteAliasDeclaration(inDeclaration, ioPending);
        return;
    case va_file_decl:
        WriteFileDeclaration(inDeclaration, ioPending);
        return;
    case va_shared_variable_decl:
        WriteVariableDeclaration(inDeclaration, ioPending);
        return;
    case va_signal_decl:
        WritePackageSignalDeclaration(inDeclaration, ioPending);
        return;
    case va_terminal_decl:
    case va_reference_terminal_decl:
        WritePackageTerminalDeclaration(inDeclaration, ioPending);
        return;
    case va_constant_decl:
        WriteConstantDeclaration(inDeclaration, ioPending);
        // A constant ends its fragment as a type does. mStream is then put back on the header so
        // that the next item is declared there.
        RotateFragmentFiles();
        mStream = mHeaderStream;
        return;
    case va_attribute_decl:
        WriteAttributeDeclaration(inDeclaration);
        return;
    case va_attribute_spec:
        WriteAttributeSpecification(inDeclaration);
        return;
    case va_group_decl:
        WriteGroupDeclaration(inDeclaration);
        return;
    case va_group_template_decl:
        WriteGroupTemplateDeclaration(inDeclaration);
        return;
    case va_component_decl:
        WriteComponentDeclarations(inDeclaration);
        return;
    case va_func_decl:
        WriteFunctionDeclaration(inDeclaration, false);
        return;
    case va_operator_decl:
        WriteOperatorDeclaration(inDeclaration, false);
        return;
    case va_proc_decl:
        WriteProcedureDeclaration(inDeclaration, false);
        return;
    // Nothing is written for these: use clauses are treated by WriteUseClauses in each phase, and
    // implicit subprograms get no declaration of their own here.
    case va_implicit_func_decl:
    case va_implicit_operator_decl:
    case va_implicit_proc_decl:
    case va_use_clause:
    // A physical type's units are written with its class.
    case va_phy_unit_decl:
        return;
    case va_disconnection_spec:
        vhdl_FailUnsupported(inDeclaration,
                             "disconnection specification declared inside package not yet "
                             "supported");
    // VHDL allows just shared variables in a package, as its objects can be reached from several
    // processes.
    case va_variable_decl:
        vhdl_FailUnsupported(inDeclaration,
                             "variables declared inside packages must be shared variables");
    default:
        vhdl_FailBadNode(inDeclaration, VHDL_HERE);
    }
}

// The counterpart of WritePackageItem for a body: output stays in the source, and subprograms
// arrive with their code. Signals, terminals and components have no case here and end as bad
// nodes.
void VHDL_Compiler::WritePackageBodyItem(vifNode inDeclaration, PendingList &ioPending) {
    if (inDeclaration == kVifNullNode)
        vhdl_FailBadNode(inDeclaration, VHDL_HERE);
    // Implicit subtypes are added to the test because units_IsTypeItem need not cover them, and
    // the switch below would reject them.
    if (units_IsTypeItem(inDeclaration) || vhdl_IsKind(inDeclaration, {va_implicit_subtype_decl})) {
        WriteTypeDeclaration(inDeclaration);
        RotateFragmentFiles();
        mStream = mFragments[1];
        return;
    }
    switch (vif_KindOf(inDeclaration)) {
    case va_constant_decl:
        WriteConstantDeclaration(inDeclaration, ioPending);
        RotateFragmentFiles();
        mStream = mFragments[1];
        return;
    case va_func_body:
        // Each subprogram body closes its fragment, and the stream is fetched again before the
        // next item is written.
        WriteFunctionBody(inDeclaration);
        RotateFragmentFiles();
        mStream = mFragments[1];
        return;
    case va_proc_body:
        WriteProcedureBody(inDeclaration);
        RotateFragmentFiles();
        mStream = mFragments[1];
        return;
    case va_alias_decl:
        WriteAliasDeclaration(inDeclaration, ioPending);
        return;
    case va_file_decl:
        WriteFileDeclaration(inDeclaration, ioPending);
        return;
    case va_shared_variable_decl:
        WriteVariableDeclaration(inDeclaration, ioPending);
        return;
    case va_group_decl:
        WriteGroupDeclaration(inDeclaration);
        return;
    case va_group_template_decl:
        WriteGroupTemplateDeclaration(inDeclaration);
        return;
    // A subprogram declaration in a body produces no output; the code comes from the matching body
    // item.
    case va_func_decl:
    case va_operator_decl:
    case va_proc_decl:
    case va_indexed_func_decl:
    case va_implicit_func_decl:
    case va_implicit_operator_decl:
    case va_implicit_proc_decl:
    case va_use_clause:
    // A physical type's units are written with its class.
    case va_phy_unit_decl:
        return;
    case va_variable_decl:
        vhdl_FailUnsupported(inDeclaration,
                             "variables declared inside packages must shared variables");
    default:
        vhdl_FailBadNode(inDeclaration, VHDL_HERE);
    }
}
