// Texts naming declarations in messages, read from the symbol entries' region chains.
#include "vhdl_analyser/semantics_sm/message_texts.h"

#include <cstring>
#include <vector>

#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// Turns declarations into the text that messages show, and reports the possible meanings of an
// ambiguous name. Names are built by climbing from a symbol entry through has_name_prefix to the
// outermost region; a signature adds the expanded names of the types in the entry's profile list.
// The candidate report combines both: one main error at the position of the use, then a numbered
// line per candidate, placed at the declaration that messages_DeclarationOfEntry picks. The whole
// report lies between msg_BeginGroup and msg_EndGroup.
std::string texts_Name(SymbolEntry inEntry) {
    return vif_Text(vifGet_has_simple_name(inEntry));
}

// An entry stands for itself and a declaration leads to its entry by has_id. A node without that
// attribute gives null, which callers take as no name or no profile.
SymbolEntry texts_EntryOf(vifNode inNode) {
    if (vif_KindOf(inNode) == va_symbol_entry_in_table)
        return inNode;
    return vif_HasAttribute(inNode, vifAttr_has_id) ? vifGet_has_id(inNode) : kVifNullNode;
}

// The part of a name after the prefix, or the whole name without it.
std::string texts_After(const std::string &inName, char inSeparator) {
    // Cuts at the first separator: "_S12$ADD" with '$' gives "ADD".
    size_t at = inName.find(inSeparator);
    return at != std::string::npos ? inName.substr(at + 1) : inName;
}

bool texts_IsImplicitOperation(int inKind) {
    return inKind == va_implicit_func_decl || inKind == va_implicit_operator_decl ||
           inKind == va_implicit_proc_decl;
}

// The kind word of a candidate and whether it is implicit.
const char *texts_KindWord(int inKind) {
    switch (inKind) {
    case va_func_decl:
    case va_implicit_func_decl:
        return "function";
    case va_operator_decl:
    case va_implicit_operator_decl:
        return "operator";
    case va_proc_decl:
    case va_implicit_proc_decl:
        return "procedure";
    case va_enum_literal_decl:
    case va_char_literal_decl:
        return "enumeration literal";
    case va_alias_decl:
    case va_implicit_alias_decl:
        return "alias";
    default:
        return "item";
    }
}

// The parameter types and the result type of a profile (null for a procedure).
void texts_SplitProfile(vifList inProfile, std::vector<SymbolEntry> &outParameters,
                        SymbolEntry &outResult) {
    // The list is read by position: the first element is skipped, those up to the null are
    // parameters, and what follows the null is the result. (x, INTEGER, BIT, null, BOOLEAN) gives
    // two parameters and BOOLEAN; with nothing after the null the result stays null.
    outResult = kVifNullNode;
    bool first = true, afterParameters = false;
    vif_ForEachElement(inProfile, [&](vifNode inElement) {
        if (first)
            first = false;
        else if (afterParameters)
            outResult = inElement;
        else if (inElement == kVifNullNode)
            afterParameters = true;
        else
            outParameters.push_back(inElement);
    });
}

bool texts_IsStandardType(SymbolEntry inType) {
    // Compares only the simple name of the directly enclosing region; the library above it plays
    // no part.
    SymbolEntry region = vifGet_has_name_prefix(inType);
    return region != kVifNullNode && texts_Name(region) == "STANDARD";
}

} // namespace

// Each part is put in front of the text so far, so ADD, then P, then WORK become "WORK.P.ADD". A
// node without an entry gives an empty string.
std::string msg_ExpandedName(vifNode inEntryOrDeclaration) {
    std::string text;
    for (SymbolEntry entry = texts_EntryOf(inEntryOrDeclaration); entry != kVifNullNode;
         entry = vifGet_has_name_prefix(entry)) {
        std::string name = texts_Name(entry);
        int kind = vif_KindOf(vifGet_has_def(entry));
        std::string part = name;
        if (kind == va_architecture_body) {
            // The architecture's region is its entry "A/E" under the library: shown once.
            SymbolEntry region = vifGet_has_name_prefix(entry);
            if (region != kVifNullNode) {
                part = texts_After(texts_Name(region), '/') + "(" + name + ")";
                // The loop step now continues above the region, so it is not shown again: RTL in
                // region "RTL/CPU" under WORK gives "WORK.CPU(RTL)".
                entry = region;
            }
        } else if (kind == va_package_body) {
            part = texts_After(name, '/') + "(BODY)";
        } else if (name.compare(0, 2, "_P") == 0) {
            part = "PROCESS";
        } else if (name.compare(0, 2, "_S") == 0) {
            part = texts_After(name, '$');
        }
        text = text.empty() ? part : part + "." + text;
    }
    return text;
}

std::string messages_ProfileText(vifNode inDeclaration) {
    std::string text = msg_ExpandedName(inDeclaration) + " ";
    SymbolEntry entry = texts_EntryOf(inDeclaration);
    vifList profile = entry != kVifNullNode ? vifGet_has_profile_s(entry) : kVifEmptyList;
    // Without a profile the name and its blank are the whole text, so no empty brackets appear.
    if (profile == kVifEmptyList || vif_Word(profile, 1) == 0)
        return text;
    std::vector<SymbolEntry> parameters;
    SymbolEntry result;
    texts_SplitProfile(profile, parameters, result);
    text += "[";
    for (size_t p = 0; p < parameters.size(); p++)
        text += (p > 0 ? ", " : "") + msg_ExpandedName(parameters[p]);
    // The leading blank only parts the result from the parameters: a function without any gives
    // "[return BOOLEAN]".
    if (result != kVifNullNode)
        text += (parameters.empty() ? "return " : " return ") + msg_ExpandedName(result);
    return text + "]";
}

vifNode messages_DeclarationOfEntry(vifNode inEntryOrName) {
    vifNode declaration = inEntryOrName;
    // The order matters: an entry must first become its declaration, which may be an indexed call,
    // and only the function behind that call can be tested for an implicit kind.
    if (vif_KindOf(declaration) == va_symbol_entry_in_table)
        declaration = vifGet_has_def(declaration);
    if (vif_KindOf(declaration) == va_indexed_func_decl)
        declaration = vifGet_has_func_name(declaration);
    if (!texts_IsImplicitOperation(vif_KindOf(declaration)))
        return declaration;
    std::vector<SymbolEntry> parameters;
    SymbolEntry result;
    texts_SplitProfile(vifGet_has_profile_s(vifGet_has_id(declaration)), parameters, result);
    // The first parameter's type stands for the operation, or the result's when there are no
    // parameters. For (INTEGER, LENGTH) with LENGTH from a user package, the first type lies in
    // STANDARD, so LENGTH is taken instead.
    SymbolEntry type = parameters.empty() ? result : parameters[0];
    if (parameters.size() > 1 && texts_IsStandardType(type))
        type = parameters[1];
    // With neither parameter nor result there is no type to point at, so the operation itself is
    // returned.
    if (type == kVifNullNode)
        return declaration;
    vifNode typeDeclaration = vifGet_has_def(type);
    int kind = vif_KindOf(typeDeclaration);
    if (kind == va_univ_integer_type_decl || kind == va_univ_real_type_decl)
        return vifGet_has_def(vifGet_has_name_prefix(type));
    return typeDeclaration;
}

void messages_ListCandidates(int inContext, vifList inCandidates, uint32_t inPosition) {
    static const char *const contexts[] = {"Expression using", "Alias designator",
                                           "Target prefix",    "Group constituent",
                                           "Prefix using",     "Resolution function"};
    // Each way out must end the group, or later messages would be recorded under its number.
    msg_BeginGroup();
    if (inContext < CANDIDATES_EXPRESSION || inContext > CANDIDATES_RESOLUTION_FUNCTION) {
        sem_RuleNotImplemented("messages", 1475);
        msg_EndGroup();
        return;
    }
    std::vector<vifNode> candidates;
    bool mixed = false;
    vif_ForEachElement(inCandidates, [&](vifNode inCandidate) {
        candidates.push_back(inCandidate);
        // A single indexed call in the list is enough to turn on the reading words below.
        mixed = mixed || vif_KindOf(inCandidate) == va_indexed_func_decl;
    });
    // Reduces an indexed call to its function, so that both readings of a function show the same
    // name and signature.
    auto function = [](vifNode inCandidate) {
        return vif_KindOf(inCandidate) == va_indexed_func_decl ? vifGet_has_func_name(inCandidate)
                                                               : inCandidate;
    };
    vifNode first = candidates.empty() ? kVifNullNode : function(candidates[0]);
    const char *context = contexts[inContext];
    int firstKind = vif_KindOf(first);
    if (inContext == CANDIDATES_EXPRESSION &&
        (firstKind == va_proc_decl || firstKind == va_implicit_proc_decl))
        context = "Procedure call";
    SymbolEntry entry = texts_EntryOf(first);
    std::string name;
    if (entry != kVifNullNode)
        name = vif_Text(vifGet_has_real_name(entry) != 0 ? vifGet_has_real_name(entry)
                                                         : vifGet_has_simple_name(entry));
    // Only this report raises the error count. The candidate lines count against the message limit
    // alone, so three candidates, when shown, make one error but four messages.
    msg_Report(SEVERITY_ERROR, inPosition,
               "%s %s is ambiguous; all possible meanings are:", context, name.c_str());
    int number = 1;
    for (vifNode candidate : candidates) {
        vifNode declaration = function(candidate);
        int kind = vif_KindOf(declaration);
        const char *implicit =
            texts_IsImplicitOperation(kind) || kind == va_implicit_alias_decl ? "implicit " : "";
        // In a list of indexed names and calls each line says which reading it is.
        const char *reading = "";
        if (inContext == CANDIDATES_EXPRESSION && mixed)
            reading = vif_KindOf(candidate) == va_indexed_func_decl ? "indexed name with "
                      : vif_IsMember(va_FUNC_DEF, kind)             ? "function call with "
                                                                    : "";
        // A line may read "2) indexed name with function WORK.P.F [return WORK.P.VEC]". For an
        // implicit operation it points at a type or package while its text still describes the
        // operation.
        msg_SemanticError(messages_DeclarationOfEntry(declaration), "%d) %s%s%s %s", number++,
                          reading, implicit, texts_KindWord(kind),
                          messages_ProfileText(declaration).c_str());
    }
    msg_EndGroup();
}
