// Library units during analysis: declarations of library units, loading them by name,
// replacing a stored unit and storing the analysed one.
#include "vhdl_analyser/semantics_sm/libact.h"

#include <cstring>

#include "vhdl_analyser/library/index.h"
#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/library/units.h"
#include "vhdl_analyser/scanner/parser.h"
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/analysis.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/loader.h"
#include "vhdl_analyser/vif/schema_access.h"
#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/tree.h"
#include "vhdl_analyser/vif/unit_file.h"

// The caller sets the name, kind and nodes before libact_DeclareUnit, which derives the stored
// name and the backup flag; libact_EndUnit then uses both. Until the unit is finished,
// libact_LoadUnitForName also answers from here.
T_LibactUnit gLibactUnit;
std::string gLibactRequestedUnit;

namespace {

// The comparison depth when the command's value is negative; with zero no backup is made, so no
// comparison takes place.
constexpr int kLibactDefaultDepth = 5;

// Ends the command, not only the design file.
[[noreturn]] void libact_RuleFailure(int inLine) {
    // With mStop set the report would end only the design file and not come back, so it is cleared
    // to let control reach session_Abort.
    gMessages.mStop = false;
    sem_RuleNotImplemented("libact", inLine);
    gMessages.mStop = true;
    session_Abort(1);
}

// The kinds stored under their simple name alone. The others need a prefix or a suffix, which
// libact_DeclareUnit adds.
bool libact_IsPrimary(int inKind) {
    return inKind == 1 || inKind == 3 || inKind == 5 || inKind == 12 || inKind == 13 ||
           inKind == 17;
}

// A declaration node of the kind, entered under the name in the region.
vifNode libact_Declare(SymbolEntry inRegion, const char *inName, int inNodeKind) {
    // Node and entry point at each other: has_def leads from the name to the declaration, has_id
    // back. Code that later moves a declaration to another entry has to keep both links in step.
    vifNode node = vif_NewVolatileNode(inNodeKind);
    SymbolEntry entry = symtab_EnterVolatile(inRegion, inName);
    vifSet_has_def(entry, node);
    vifSet_has_id(node, entry);
    return node;
}

vifNode libact_DeclarationOf(vifNode inEntry) {
    return inEntry != kVifNullNode ? vifGet_has_def(inEntry) : kVifNullNode;
}

// The unit kind of a stored primary unit's declaration node.
int libact_PrimaryKindOf(vifNode inDeclaration) {
    switch (vif_KindOf(inDeclaration)) {
    case va_configuration_decl:
        return 5;
    case va_entity_decl:
        return 1;
    case va_package_decl:
        return 3;
    // A stored primary unit of any other kind ends the command.
    default:
        libact_RuleFailure(440);
    }
}

void libact_NoteReplacement(int inOldKind) {
    // Replacing a unit by one of the same kind is the normal case and stays silent. A note appears
    // when, for example, a package takes the name of a stored entity.
    if (inOldKind != gLibactUnit.mKind)
        msg_Report(SEVERITY_NOTE, 0, "The %s %s will be replaced by the %s of the same name !",
                   lib_UnitKindDescription(inOldKind), gLibactUnit.mName.c_str(),
                   lib_UnitKindDescription(gLibactUnit.mKind));
}

void libact_Backup(int inOldKind) {
    // A return of 0 means that the copy was made. When it fails the flag stays false, so
    // libact_EndUnit stores the unit without comparing it.
    if (gSession.mCommand.mDifferences != 0 &&
        lib_BackupUnitFile(gLibactUnit.mLibraryName, inOldKind) == 0)
        gLibactUnit.mBackupMade = true;
}

// The name the current unit is stored under when a recompilation asks for one unit.
std::string libact_RequestedName() {
    // The names have the form that libact_DeclareUnit gives mLibraryName, for example RTL/TOP for
    // architecture RTL of TOP and BODY/P for the body of P. A kind missing here ends the command
    // when one unit is requested, so a new kind needs a case in both places.
    switch (gLibactUnit.mKind) {
    case 1:
    case 3:
    case 5:
    case 12:
    case 13:
        return gLibactUnit.mName;
    case 2:
        return gLibactUnit.mName + "/" + gLibactUnit.mPrimary;
    case 4:
        return "BODY/" + gLibactUnit.mName;
    default:
        libact_RuleFailure(645);
    }
}

// The unit's text from its start to the end of its last token, and the scanner's marks of
// those characters (kept from the unit's start on) when it kept them; two NULs when sources are not
// kept.
vifRef libact_SourceText() {
    const char *start = lex_UnitTextStart;
    const char *end = lex_Cursor;
    if (!gSession.mStoreOriginalSource || start == nullptr || end == nullptr || end < start) {
        vifRef empty = vif_AllocPermanentBytes(2);
        vif_Word(empty, 0) = 0;
        return empty;
    }
    auto length = static_cast<uint32_t>(end - start);
    // Set only when the source is kept; the early return above leaves the previous value alone.
    gParse.mUnitLength = length;
    bool marks = lex_Marks != nullptr;
    // Text and marks lie one after the other, each closed by a NUL. A text of 3 characters with
    // marks takes 8 bytes: text at 0 to 2, NUL at 3, marks at 4 to 6, NUL at 7. Without marks it
    // takes 4.
    uint32_t size = marks ? 2 * length + 2 : length + 1;
    vifRef text = vif_AllocPermanentBytes(size);
    char *bytes = vif_Text(text);
    memcpy(bytes, start, length);
    bytes[length] = '\0';
    if (marks) {
        memcpy(bytes + length + 1, lex_Marks, length);
        bytes[2 * length + 1] = '\0';
    }
    return text;
}

} // namespace

void libact_ReportLibraryEntry(const char *inName, const char *, const char *inKind) {
    // The first letter of the kind's name decides, so the names given by lib_UnitKindName must
    // keep distinct first letters for the kinds declared here.
    switch (inKind[0]) {
    // An architecture gets two entries: RTL/TOP in the library region, and RTL in the region of
    // that first entry. Both lead to the same node, and libact_DeclareUnit looks them up in this
    // order.
    case 'A': {
        vifNode node = libact_Declare(symtab_LibraryRegion, inName, va_architecture_body);
        vifNode outer = vifGet_has_id(node);
        const char *slash = strchr(inName, '/');
        std::string simple = slash != nullptr ? std::string(inName, slash) : inName;
        SymbolEntry inner = symtab_EnterVolatile(outer, simple.c_str());
        vifSet_has_def(inner, node);
        // The node's own id moves to the inner entry, so the architecture goes by its simple name
        // and not by the combined one.
        vifSet_has_id(node, inner);
        return;
    }
    case 'B':
        libact_Declare(symtab_LibraryRegion, inName, va_package_body);
        return;
    case 'C':
        libact_Declare(symtab_LibraryRegion, inName, va_configuration_decl);
        return;
    case 'E':
        libact_Declare(symtab_LibraryRegion, inName, va_entity_decl);
        return;
    case 'P':
        libact_Declare(symtab_LibraryRegion, inName, va_package_decl);
        return;
    // These kinds may occur in a library but are not declared as names. A letter outside the list
    // ends the command.
    case 'D':
    case 'F':
    case 'L':
    case 'M':
    case 'N':
    case 'O':
    case 'Q':
    case 'R':
    case 'S':
    case 'T':
    case 'U':
    case 'V':
        return;
    default:
        libact_RuleFailure(232);
    }
}

void libact_DeclareOnDemand(SymbolEntry inRegion, const char *inName) {
    // The region's own simple name is the name of the library, so the resolver works only on
    // regions of libraries.
    T_LibraryEntry *library =
        lib_FindOpenLibrary(vif_Text(vifGet_has_simple_name(inRegion)), nullptr);
    T_UnitEntry *unit = library != nullptr ? lib_FindUnitEntry(library, inName) : nullptr;
    // The unit's index selects its kind and its primary name from parallel lists. A unit that is
    // not found, or whose kind is not positive, declares nothing.
    int kind = unit != nullptr ? library->mKinds[unit->mIndex] : 0;
    if (kind <= 0)
        return;
    // The report callback declares into symtab_LibraryRegion whatever library it serves, so that
    // region is exchanged for the wanted one during the call and then put back.
    SymbolEntry saved = symtab_LibraryRegion;
    symtab_LibraryRegion = inRegion;
    libact_ReportLibraryEntry(inName, library->mPrimaryNames[unit->mIndex].c_str(),
                              lib_UnitKindName(kind));
    symtab_LibraryRegion = saved;
}

vifRef libact_LoadUnitForName(SymbolEntry inLibrary, const char *inName, vifNode &outDeclaration,
                              vifNode &outRoot) {
    // Matched by stored name, and only in the current library region, so that a reference to the
    // unit being analysed gets its nodes in work and not an older stored version.
    if (gLibactUnit.mKind != 0 && inLibrary == symtab_LibraryRegion &&
        gLibactUnit.mLibraryName == inName) {
        outDeclaration = gLibactUnit.mDeclaration;
        outRoot = gLibactUnit.mRoot;
        return vif_CurrentUnit();
    }
    // Cleared first so that each failing return leaves both outputs null.
    outDeclaration = outRoot = kVifNullNode;
    if (inLibrary == kVifNullNode)
        return 0;
    std::string library = vif_Text(vifGet_has_simple_name(inLibrary));
    vifNode root = vif_LoadUnitTimed(library, inName);
    int32_t index = 0;
    // vif_IsUnitLoaded returns 0 when the unit is loaded and then fills the index, which selects
    // the unit record returned below.
    if (root == kVifNullNode || vif_IsUnitLoaded(library, inName, index) != 0)
        return 0;
    outRoot = root;
    // A root of another kind is still returned, but with a null declaration and no check of its
    // language.
    if (vif_KindOf(root) == va_design_unit) {
        outDeclaration = vifGet_has_unit(root);
        int32_t language = vifGet_has_hdl_kind(root);
        // Mixing VHDL'87 and VHDL'93 only warns; the loaded unit is returned all the same.
        int own = lex_Vhdl93Switch ? 93 : 87;
        if ((language == vifEnum::VHDL87_Kind && own == 93) ||
            (language == vifEnum::VHDL93_Kind && own == 87))
            msg_Report(SEVERITY_WARNING, lex_TokenPosition(),
                       "Loaded unit %s.%s is VHDL'%d and current unit is VHDL'%d: "
                       "inconsistencies may occur...",
                       library.c_str(), inName, own == 93 ? 87 : 93, own);
    }
    return gVifStore.mUnits[index];
}

void libact_DeclareUnit() {
    T_LibactUnit &unit = gLibactUnit;
    // A flag left from an earlier unit would make libact_EndUnit look for a backup that this unit
    // does not have.
    unit.mBackupMade = false;
    if (libact_IsPrimary(unit.mKind)) {
        unit.mLibraryName = unit.mName;
        vifNode entry = symtab_Find(symtab_LibraryRegion, unit.mName.c_str());
        if (entry == kVifNullNode)
            return;
        int oldKind = libact_PrimaryKindOf(libact_DeclarationOf(entry));
        libact_NoteReplacement(oldKind);
        int32_t index = 0;
        // A unit of the context clause was analysed against the version being replaced.
        if (vif_IsUnitLoaded("WORK", unit.mName, index) == 0)
            msg_Report(SEVERITY_ERROR, 0,
                       "Reference to an obsolete version of unit %s appears in the context "
                       "clause",
                       unit.mName.c_str());
        // The copy has to be taken now, because storing the new unit under the same name replaces
        // the old one.
        libact_Backup(oldKind);
        symtab_Remove(entry);
    } else if (unit.mKind == 2 || unit.mKind == 18) {
        unit.mLibraryName = unit.mName + "/" + unit.mPrimary;
        vifNode outer = symtab_Find(symtab_LibraryRegion, unit.mLibraryName.c_str());
        // Both entries must exist for a stored architecture to be replaced; otherwise there is
        // nothing to give way.
        vifNode inner = outer != kVifNullNode ? symtab_Find(outer, unit.mName.c_str()) : 0;
        if (inner == kVifNullNode)
            return;
        vifNode declaration = libact_DeclarationOf(inner);
        if (vif_KindOf(declaration) != va_architecture_body)
            libact_RuleFailure(478);
        // The old kind is fixed at 2, so the note appears only when the current unit is of kind
        // 18.
        libact_NoteReplacement(2);
        libact_Backup(2);
        // The inner entry goes first, since it lives in the region of the outer one.
        symtab_Remove(inner);
        symtab_Remove(outer);
    } else if (unit.mKind == 4) {
        unit.mLibraryName = "BODY/" + unit.mName;
        vifNode entry = symtab_Find(symtab_LibraryRegion, unit.mLibraryName.c_str());
        if (entry == kVifNullNode)
            return;
        // No replacement note is needed: a name under BODY/ can only give way to another body.
        libact_Backup(4);
        symtab_Remove(entry);
    } else {
        libact_RuleFailure(506);
    }
}

// A result of 0 does not mean failure: it covers errors, a unit that was not requested, a failed
// save and also a normal successful analysis outside a recompilation.
int libact_EndUnit() {
    T_LibactUnit &unit = gLibactUnit;
    if (gMessages.mWorstSeverity >= SEVERITY_ERROR) {
        // The next unit of the file is still analysed.
        bool stop = gMessages.mStop;
        gMessages.mStop = false;
        msg_Report(SEVERITY_FAILURE, 0, "End of compilation: error(s) in design unit %s",
                   unit.mName.c_str());
        gMessages.mStop = stop;
        return 0;
    }
    // This test follows the one for errors, so errors in the other units of the file are still
    // reported although those units are never stored.
    if (!gLibactRequestedUnit.empty() && libact_RequestedName() != gLibactRequestedUnit)
        return 0;
    vifRef record = vif_CurrentUnit();
    vif_Word(record, VIF_UNIT_SOURCE_TEXT) = libact_SourceText();
    // A fresh analysis stores where the unit begins in its file; a recompiled unit keeps the
    // words it was stored with.
    if (vif_Word(record, VIF_UNIT_SOURCE_LINE) == UINT32_MAX) {
        vif_Word(record, VIF_UNIT_SOURCE_LINE) = static_cast<uint32_t>(gParse.mFirstLine);
        vif_Word(record, VIF_UNIT_SOURCE_OFFSET) = static_cast<uint32_t>(gParse.mOffset);
        vif_Word(record, VIF_UNIT_SOURCE_COLUMN) = static_cast<uint32_t>(gParse.mFirstColumn);
    }
    if (unit.mBackupMade) {
        // The unit count stays frozen across the load of the old version, the comparison and the
        // save.
        vif_FreezeUnitCount();
        lib_EnableBackupLookup();
        // The backup is found under the stored name with two underscores in front, and only while
        // backup lookup is enabled. If it cannot be loaded, the comparison is skipped and the unit
        // is stored anyway.
        vifNode old = vif_LoadUnitTimed("WORK", "__" + unit.mLibraryName);
        lib_DisableBackupLookup();
        if (old != kVifNullNode) {
            int depth = gSession.mCommand.mDifferences;
            vif_CompareTrees(old, unit.mRoot, depth > 0 ? depth : kLibactDefaultDepth);
        }
    }
    bool stored = vif_SaveCurrentUnit(unit.mLibraryName, unit.mKind, unit.mRoot);
    // Done before the result of the save is tested, so that a failed save does not leave the count
    // frozen for the next unit.
    if (unit.mBackupMade) {
        vif_ThawUnitCount();
        unit.mBackupMade = false;
    }
    if (!stored)
        return 0;
    uint32_t end = lex_TokenStart != nullptr ? lex_TokenPosition() : 0;
    msg_Report(SEVERITY_NOTE, end, "Unit %s successfully analyzed and stored", unit.mName.c_str());
    // A recompilation leaves here, so its success is reported as a note but not printed again in
    // verbose mode.
    if (!gLibactRequestedUnit.empty())
        return 1;
    if (gSession.mCommand.mVerbose)
        session_Print("Unit %s successfully analyzed and stored", unit.mName.c_str());
    return 0;
}
