// File object declarations. The identifiers' nodes wait on the identifier stack until the
// declaration ends; they are appended to the declarative part only when the names were
// declared without conflict.
#include "vhdl_analyser/semantics_sm/filedecl.h"

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/declare.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/objtdcl.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/subtind.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// Carries the outcome of the declaration in progress across the separate rule calls:
// sem_EnterFileName sets ok from declare_EnterName, sem_SetFileSubtype clears it when the subtype
// cannot be used, and sem_EndFileDeclaration reads it to decide whether the nodes are appended.
struct FileDeclarationState {
    bool ok = false;
    uint32_t modePosition = 0;
};

FileDeclarationState gFile;

// Visits the files in the order they were written, from base to top inclusive. With base 3 and top
// 4 it visits items 3 and 4; after a reset top is 2, so the loop does not run. The index is signed
// because top lies one below base when the list is empty.
template <typename F> void filedecl_ForEachFile(F inAction) {
    const ReferenceStack &files = gScopes.IdentifierListStack;
    for (int32_t i = files.base; i <= files.top; i++)
        inAction(static_cast<vifNode>(files.items[static_cast<size_t>(i)]));
}

// Reads an expression in the mode and gives it analysed against the type (the mode MODE_NONE
// only reads it): null when not analysed.
vifNode filedecl_ParseExpressionOf(int inMode, vifNode inType) {
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    // sem_ParseExpression takes the mode in this variable and leaves the class of the result in
    // it, so a copy is passed and inMode stays intact for the test below.
    int modeClass = inMode;
    sem_ParseExpression(candidates, node, modeClass);
    vifNode analysed = kVifNullNode;
    if (inMode != MODE_NONE && inType != kVifNullNode)
        analysed = sem_AnalyzeExpressionOfType(candidates, node, modeClass, inType);
    sem_FreeScratchList(candidates);
    return analysed;
}

} // namespace

void sem_ResetFileDeclaration() {
    // An empty list is top = base - 1, which drops only the identifiers of this declaration and
    // leaves whatever lies below base on the stack.
    gScopes.IdentifierListStack.top = gScopes.IdentifierListStack.base - 1;
    gFile = FileDeclarationState();
}

// Runs once for each identifier, before the subtype, open kind, mode and logical name are known.
// It therefore builds one va_file_decl per name and pushes it, and the later rules fill in the
// shared attributes through filedecl_ForEachFile: "file f, g : t" gives two nodes with the same
// constraint.
void sem_EnterFileName() {
    AnalysisState &state = gAnalysis;
    std::string name = vif_Text(lex_CopyTokenUpper());
    std::string written = vif_Text(lex_CopyTokenText());
    uint32_t position = lex_TokenPosition();
    state.currentPosition = position;
    // Looked up before declare_EnterName, so that existing tells whether the name was there
    // beforehand; only an entry for a name not found earlier is hidden until the declaration ends.
    SymbolEntry existing = declare_Find(name.c_str());
    bool ok = true;
    SymbolEntry entry = declare_EnterName(name, written, position, ok);
    if (existing == kVifNullNode)
        declare_HideUntilEnd(entry);
    gFile.ok = ok;
    declare_CheckAllSpecification(ALL_SPEC_FILE, "file");
    vifNode file = vif_AllocPermanentNode(va_file_decl);
    vifSet_has_enclosing_scope(file, state.currentConstruct);
    vifSet_has_id(file, entry);
    vifSet_has_def(entry, file);
    vifSet_has_srcpos(file, position);
    vifSet_has_evaluation_time(file, vifEnum::Dynamic_Evaluation);
    // The default when no mode is written; sem_ParseMode overwrites it when there is one.
    gPendingObject.mode = vifEnum::In_Mode;
    symtab_PushReference(gScopes.IdentifierListStack, file);
    state.lastDeclaration = file;
}

void sem_SetFileSubtype() {
    const SubtypeIndicationState &indication = gSubtypeIndication;
    if (!gAnalysis.nameAnalysisOk || indication.constraint == kVifNullNode) {
        // Without a usable subtype the files would have no constraint, so their names are hidden
        // and ok is cleared, which keeps the nodes out of the declarative part.
        filedecl_ForEachFile([](vifNode inFile) { declare_HideName(vifGet_has_id(inFile)); });
        gFile.ok = false;
        return;
    }
    // The test is on the base type, not on the type mark, so that a subtype of a file type is
    // accepted as well.
    if (vif_KindOf(indication.baseType) != va_file_type_decl) {
        SymbolEntry entry = vifGet_has_id(indication.typeMark);
        msg_Report(SEVERITY_ERROR, indication.typeMarkPosition,
                   "Illegal file declaration : %s is not a file type or subtype",
                   entry != kVifNullNode ? vif_Text(vifGet_has_simple_name(entry)) : "");
        return;
    }
    filedecl_ForEachFile(
        [&](vifNode inFile) { vifSet_has_constraint(inFile, indication.constraint); });
}

int sem_CheckOpenKindAvailable() {
    const AnalysisState &state = gAnalysis;
    if (!state.languageIs93)
        return MODE_NONE;
    if (state.fileOpenKindType != kVifNullNode)
        return MODE_EXPRESSION;
    // The language is VHDL'93 but the loaded STANDARD has no FILE_OPEN_KIND to resolve against, so
    // the expression is still read, to get past its tokens, but not analysed.
    msg_Report(SEVERITY_ERROR, lex_TokenPosition(),
               "Mode expressions have not been checked (STD.STANDARD is VHDL'87)");
    return MODE_NONE;
}

void sem_AnalyzeFileOpenKind(int inMode) {
    vifNode kind = filedecl_ParseExpressionOf(inMode, gAnalysis.fileOpenKindType);
    // kind is null when inMode is MODE_NONE or when the analysis failed; the files then keep no
    // open kind.
    if (kind != kVifNullNode)
        filedecl_ForEachFile([&](vifNode inFile) { vifSet_has_file_mode(inFile, kind); });
}

void sem_MarkFileModePosition() {
    // Must run while the mode token is current: the check of the mode comes later, in
    // sem_AnalyzeFileLogicalName, when the scanner has moved on.
    gPendingObject.modePosition = lex_TokenPosition();
}

void sem_ParseMode() {
    static const int16_t modes[] = {TOKEN_IN,  TOKEN_INOUT,   TOKEN_BUFFER,
                                    TOKEN_OUT, TOKEN_LINKAGE, 0};
    switch (lex_TokenCode) {
    case TOKEN_IN:
        gPendingObject.mode = vifEnum::In_Mode;
        break;
    case TOKEN_INOUT:
        gPendingObject.mode = vifEnum::Inout_Mode;
        break;
    case TOKEN_BUFFER:
        gPendingObject.mode = vifEnum::Buffer_Mode;
        break;
    case TOKEN_OUT:
        gPendingObject.mode = vifEnum::Out_Mode;
        break;
    case TOKEN_LINKAGE:
        gPendingObject.mode = vifEnum::Linkage_Mode;
        break;
    default:
        sem_SyntaxError(modes);
    }
    lex_NextToken();
}

void sem_AnalyzeFileLogicalName() {
    const AnalysisState &state = gAnalysis;
    // Only VHDL'87 files carry a mode, so under VHDL'93 has_mode is not set here. After the
    // message an illegal mode such as INOUT is replaced by IN, so that the nodes still get a
    // permitted value.
    if (!state.languageIs93) {
        if (gPendingObject.mode != vifEnum::In_Mode && gPendingObject.mode != vifEnum::Out_Mode) {
            msg_Report(SEVERITY_ERROR, gPendingObject.modePosition,
                       "Illegal file mode: only mode IN or OUT is allowed");
            gPendingObject.mode = vifEnum::In_Mode;
        }
        filedecl_ForEachFile([](vifNode inFile) { vifSet_has_mode(inFile, gPendingObject.mode); });
    }
    vifNode name = filedecl_ParseExpressionOf(MODE_EXPRESSION, state.stringType);
    if (name != kVifNullNode)
        filedecl_ForEachFile([&](vifNode inFile) { vifSet_has_logical_name(inFile, name); });
}

void sem_EndFileDeclaration() {
    // The one place where the files join the declarative part. They are appended in stack order,
    // which is the order of the identifiers in the source.
    if (gFile.ok)
        filedecl_ForEachFile(
            [](vifNode inFile) { vif_Append(gAnalysis.currentDeclarationList, va_ITEM, inFile); });
    // Done whether or not the files were appended, since sem_EnterFileName may have hidden entries
    // in either case.
    sem_ResetHiddenEntries();
}
