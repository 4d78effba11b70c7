// Names that generated code and its files are made of. A generated name is built from the node's
// kind, simple name and region, and cached in the node: the unit that declares a package's
// function and every unit that calls it compute the same identifier. Extended identifiers are
// encoded part by part wherever they reach C++ text.
#include "libvhdl/names.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "korva/z3av.h"
#include "libvhdl/compiler.h"
#include "libvhdl/library.h"
#include "libvhdl/reader.h"
#include "vhdl_analyser/vif/schema.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// Predefined attribute numbers whose implicit objects have generated names.
enum : int32_t {
    kAttrDelayed = 14,
    kAttrReference = 33,
    kAttrContribution = 34,
    kAttrZoh = 35,
    kAttrLtf = 36,
    kAttrZtf = 37,
    kAttrDot = 38,
    kAttrInteg = 39,
    kAttrAbove = 42,
    kAttrRamp = 44,
    kAttrSlew = 45,
};

// The words of the operators by their analysed operator code.
const char *const kOperatorWords[] = {
    "abs_",  "and_", "mod_",         "nand_",   "nor_",      "not_",      "or_",
    "rem_",  "xor_", "concatenate_", "divide_", "eq_",       "exponent_", "gt_",
    "ge_",   "lt_",  "le_",          "minus_",  "multiply_", "ne_",       "plus_",
    "xnor_", "sll_", "srl_",         "sla_",    "sra_",      "rol_",      "ror_",
};

// The functions of the math packages that calls reach in the C library: name, parameter count
// and C function.
struct T_ForeignFunction {
    // Matched exactly against the simple name of the declaration, so the table holds the names in
    // upper case.
    const char *mName;
    // Tells overloads apart: ARCTAN with one parameter is atan, and with two it is atan2.
    int32_t mParameters;
    const char *mFunction;
};
const T_ForeignFunction kForeignFunctions[] = {
    {"ARCCOS", 1, "acos"}, {"ARCSIN", 1, "asin"}, {"ARCTAN", 1, "atan"}, {"ARCTAN", 2, "atan2"},
    {"CEIL", 1, "ceil"},   {"COS", 1, "cos"},     {"COSH", 1, "cosh"},   {"EXP", 1, "exp"},
    {"FLOOR", 1, "floor"}, {"LOG", 1, "log"},     {"LOG10", 1, "log10"}, {"SIN", 1, "sin"},
    {"SINH", 1, "sinh"},   {"SQRT", 1, "sqrt"},   {"TAN", 1, "tan"},     {"TANH", 1, "tanh"},
};
// These codes are also positions in kOperatorWords, where 2 is "mod_" and 12 is "exponent_". The
// two must change together.
enum : int32_t { kOperatorMod = 2, kOperatorExponent = 12 };

// The encoded simple name of a node.
std::string names_Simple(vifNode inNode) {
    return vhdl_EncodeIdentifier(vhdl_SimpleName(inNode));
}

// The cached name, null when there is none yet.
const char *names_Cached(vifNode inNode) {
    if (!vif_HasAttribute(inNode, vifAttr_has_generated_name))
        return nullptr;
    vifRef name = vifGet_has_generated_name(inNode);
    return name != 0 ? vif_Text(name) : nullptr;
}

// Stores the name in the node (when its kind caches names) and returns the stored copy.
const char *names_Store(vifNode inNode, const std::string &inName) {
    // The node holds a reference, not a pointer: the distance of the copy from the start of the
    // text storage. That is why the copy must come from vifNewString, and why vif_Text gives the
    // same characters back in names_Cached.
    const char *copy = vifNewString(inName.c_str());
    if (copy == nullptr)
        vhdl_FailOutOfMemory(VHDL_HERE);
    if (vif_HasAttribute(inNode, vifAttr_has_generated_name))
        vifSet_has_generated_name(inNode, static_cast<vifRef>(copy - vif_Text(0)));
    return copy;
}

// The type mark of a subtype indication: the simple name of the subtype it names.
std::string names_TypeMark(vifNode inTyped) {
    // A declaration without a constraint has no type to name and ends in VHDL_BadNodeType. For a
    // parameter declared as INTEGER the result is "INTEGER".
    vifNode constraint = vifGet_has_constraint(inTyped);
    if (constraint == kVifNullNode)
        vhdl_FailBadNode(constraint, VHDL_HERE);
    return names_Simple(vifGet_is_subtype(constraint));
}

// Joins the type marks of the parameters so that overloaded subprograms get different names. For
// parameters INTEGER and REAL, a separator "_" before gives "_INTEGER_REAL" and one after gives
// "INTEGER_REAL_". No parameters give an empty string.
std::string names_ParameterMarks(vifNode inDeclaration, const char *inSeparatorBefore,
                                 const char *inSeparatorAfter) {
    std::string marks;
    vifList parameters = vifGet_has_param_s(inDeclaration);
    if (parameters == kVifEmptyList)
        return marks;
    for (vifItem item = vifListFirst(parameters); item != 0; item = vifItemNext(item))
        marks += inSeparatorBefore + names_TypeMark(vifItemNode(item)) + inSeparatorAfter;
    return marks;
}

// The prefix of a subprogram's name: its region's name and "_", nothing for a function of an
// architecture unless the architecture prefixes it too (procedures).
std::string names_SubprogramPrefix(vifNode inDeclaration, bool inArchitecturePrefix) {
    vifNode region = vhdl_EnclosingRegion(inDeclaration);
    if (vhdl_IsKind(region, {va_architecture_body}))
        return inArchitecturePrefix ? std::string(vhdl_GeneratedName(region)) + "_" : "";
    if (vhdl_IsKind(region, {va_block_stm, va_generate_stm, va_package_decl, va_package_body,
                             va_process_stm}))
        return std::string(vhdl_GeneratedName(region)) + "_";
    vhdl_FailBadNode(region, VHDL_HERE);
}

// The region's name, an underscore and the simple name.
std::string names_InRegion(vifNode inRegion, vifNode inNode) {
    return std::string(vhdl_GeneratedName(inRegion)) + "_" + names_Simple(inNode);
}

// A letter or separator followed by a unique number ("p3", "_12").
std::string names_Number(const char *inPrefix, long inNumber) {
    return inPrefix + std::to_string(inNumber);
}

// The attribute part of an attribute reference's name, with its number; a user-defined
// attribute is an internal error.
std::string names_Attribute(vifNode inReference, int32_t &outNumber) {
    vifNode attribute = vifGet_has_attribute(inReference);
    if (!vhdl_IsKind(attribute, {va_pre_defined_att_decl}))
        vhdl_FailBadNode(attribute, VHDL_HERE);
    outNumber = vifGet_has_attribute_number(attribute);
    return vhdl_SimpleName(attribute);
}

// Shows the message at the place of the reference in the source, then throws. The text is passed
// through "%s" so that percent signs in it are not read as formats.
[[noreturn]] void names_FailAttribute(vifNode inReference) {
    KORVA_Error("%s", vifFormatNodeMessage(inReference, "pre-defined attribute not yet supported"));
    throw VHDL_BadNodeType();
}

// The name of an attribute reference's implicit object, with the prefix object's name as the
// caller names it (generated or qualified).
template <typename PrefixName>
std::string names_AttributeReference(vifNode inReference, PrefixName inPrefixName) {
    int32_t number = 0;
    std::string attribute = names_Attribute(inReference, number);
    bool simple = vhdl_IsKind(inReference, {va_simple_attribute_ref});
    bool named = simple ? number == kAttrReference || number == kAttrContribution ||
                              number == kAttrDot || number == kAttrInteg
                        : number == kAttrDelayed || number == kAttrZoh || number == kAttrLtf ||
                              number == kAttrZtf || number == kAttrAbove || number == kAttrRamp ||
                              number == kAttrSlew;
    if (!named)
        names_FailAttribute(inReference);
    std::string name =
        inPrefixName(vhdl_PrefixObject(vifGet_has_attribute_prefix(inReference))) + "_" + attribute;
    if (!simple)
        name += names_Number("_", vhdl_GeneratedIndex(inReference));
    return name;
}

// Computes a name without looking in the cache of the node itself. vhdl_GeneratedName calls it
// after a cache miss and stores the result. Names of regions and labels are fetched through
// vhdl_GeneratedName, so the outer names are cached on the way.
std::string names_Build(vifNode inNode) {
    switch (vif_KindOf(inNode)) {
    case va_design_library:
    case va_entity_decl:
    case va_package_decl:
    case va_component_decl:
    case va_element_decl:
    case va_label_decl:
    case va_generic_param_decl:
    case va_port_decl:
    case va_subp_param_decl:
    case va_for_generation:
    case va_across_quantity_decl:
    case va_free_quantity_decl:
    case va_noise_source_quantity_decl:
    case va_spectrum_source_quantity_decl:
    case va_through_quantity_decl:
    case va_nature_element_decl:
    case va_reference_terminal_decl:
        return names_Simple(inNode);
    case va_break_element:
        // It names the quantity it breaks.
        return names_Simple(vifGet_has_obj_def(vifGet_has_quantity_name(inNode)));
    // An architecture name is unique only within its entity, so the entity comes first: RTL of
    // ADDER becomes "ADDER_RTL".
    case va_architecture_body:
    case va_configuration_decl:
        return names_Simple(vifGet_has_entity_name(inNode)) + "_" + names_Simple(inNode);
    // The body takes the name of its package, so items declared in either get the same prefix.
    case va_package_body:
        return names_Simple(vifGet_has_name(inNode));
    case va_alias_decl:
    case va_constant_decl:
    case va_file_decl:
    case va_shared_variable_decl:
    case va_signal_decl:
    case va_variable_decl:
    case va_terminal_decl: {
        // Objects of an architecture, entity, component or subprogram keep their simple name.
        // Those of a block, package or process get the name of the region in front, so X in
        // package P is "P_X" and two blocks can each declare an X.
        vifNode region = vhdl_EnclosingRegion(inNode);
        if (vhdl_IsKind(region,
                        {va_architecture_body, va_component_decl, va_entity_decl, va_func_body,
                         va_func_decl, va_operator_decl, va_proc_body, va_proc_decl}))
            return names_Simple(inNode);
        if (vhdl_IsKind(region, {va_block_stm, va_package_decl, va_package_body, va_process_stm}))
            return names_InRegion(region, inNode);
        vhdl_FailBadNode(region, VHDL_HERE);
    }
    case va_access_type_decl:
    case va_constrained_array_type_decl:
    case va_enum_type_decl:
    case va_file_type_decl:
    case va_floating_type_decl:
    case va_general_subtype_decl:
    case va_incomplete_type_decl:
    case va_integer_type_decl:
    case va_physical_type_decl:
    case va_record_type_decl:
    case va_resolvable_subtype_decl:
    case va_unconstrained_array_type_decl:
    case va_constrained_array_nature_decl:
    case va_general_subnature_decl:
    case va_record_nature_decl:
    case va_scalar_nature_decl:
    case va_unconstrained_array_nature_decl:
    case va_implicit_subnature_decl: {
        // The rule differs from that for objects: types declared in functions and procedures take
        // the region's name too, except in the resumable procedures treated below.
        vifNode region = vhdl_EnclosingRegion(inNode);
        if (vhdl_IsKind(region, {va_architecture_body}))
            return names_Simple(inNode);
        if (vhdl_IsKind(region, {va_block_stm, va_func_body, va_func_decl, va_package_decl,
                                 va_package_body, va_proc_decl, va_process_stm}))
            return names_InRegion(region, inNode);
        // A resumable procedure is a class: its types are its members.
        if (vhdl_IsKind(region, {va_proc_body}))
            return vhdl_ProcedureHasConcurrency(region) ? names_Simple(inNode)
                                                        : names_InRegion(region, inNode);
        vhdl_FailBadNode(region, VHDL_HERE);
    }
    case va_block_stm:
    case va_generate_stm: {
        // The letter keeps block and generate names apart from other names. Label B1 in an
        // architecture gives "bB1", and a block B2 inside it gives "bB1_bB2". Directly inside a
        // generate statement no prefix is added.
        const char *letter = vif_KindOf(inNode) == va_block_stm ? "b" : "g";
        vifNode region = vhdl_EnclosingRegion(inNode);
        std::string label = vhdl_GeneratedName(vifGet_has_label(inNode));
        if (vhdl_IsKind(region, {va_architecture_body, va_generate_stm}))
            return letter + label;
        if (vhdl_IsKind(region, {va_block_stm}))
            return std::string(vhdl_GeneratedName(region)) + "_" + letter + label;
        vhdl_FailBadNode(region, VHDL_HERE);
    }
    case va_concurrent_assertion_stm:
    case va_concurrent_proc_call_stm:
    case va_conditional_signal_assign_stm:
    case va_process_stm:
    case va_selected_signal_assign_stm:
    case va_concurrent_break_stm:
    case va_simple_simultaneous_stm:
    case va_simultaneous_case_stm:
    case va_simultaneous_if_stm: {
        // These statements may have no label, so they are named by number: "e" for simultaneous
        // statements and "p" for the others. The index is stored in the node, so asking again
        // gives the same name. Inside a block the block's name comes first, as in "bB1_p3".
        bool simultaneous = vhdl_IsKind(
            inNode, {va_simple_simultaneous_stm, va_simultaneous_case_stm, va_simultaneous_if_stm});
        std::string own = names_Number(simultaneous ? "e" : "p", vhdl_GeneratedIndex(inNode));
        vifNode region = vhdl_EnclosingRegion(inNode);
        if (vhdl_IsKind(region, {va_architecture_body, va_generate_stm}))
            return own;
        if (vhdl_IsKind(region, {va_block_stm}))
            return std::string(vhdl_GeneratedName(region)) + "_" + own;
        vhdl_FailBadNode(region, VHDL_HERE);
    }
    case va_loop_stm:
        // Loops share the letter "p" with processes. The names still differ, because both take
        // their numbers from the same counter in vhdl_GeneratedIndex.
        return names_Number("p", vhdl_GeneratedIndex(inNode));
    case va_for_iteration: {
        // A loop that can suspend keeps its parameter in a member named after the loop.
        vifNode loop = vifGet_has_enclosing_scope(inNode);
        if (vhdl_IsKind(loop, {va_loop_stm}) && vhdl_StatementHasConcurrency(loop))
            return std::string(vhdl_GeneratedName(loop)) + "_" + names_Simple(inNode);
        return names_Simple(inNode);
    }
    case va_func_decl:
    case va_implicit_func_decl:
        return vhdl_FunctionName(inNode);
    case va_operator_decl:
    case va_implicit_operator_decl:
        return vhdl_OperatorName(inNode);
    case va_proc_decl:
    case va_implicit_proc_decl:
        return vhdl_ProcedureName(inNode);
    // A body goes by the name of its declaration, so that the definition in the generated code
    // matches the calls.
    case va_func_body:
        return vhdl_GeneratedName(vifGet_has_name(inNode));
    case va_proc_body:
        return vhdl_ProcedureName(vifGet_has_name(inNode));
    case va_general_used_object:
        return vhdl_GeneratedName(vifGet_has_obj_def(inNode));
    case va_simple_attribute_ref:
    case va_indexed_attribute_ref:
    case va_assoc_attribute_ref:
        return names_AttributeReference(
            inNode, [](vifNode inObject) { return std::string(vhdl_GeneratedName(inObject)); });
    default:
        vhdl_FailBadNode(inNode, VHDL_HERE);
    }
}

// A subprogram name, cached like the other names.
template <typename Build> const char *names_Subprogram(vifNode inDeclaration, Build inBuild) {
    if (const char *cached = names_Cached(inDeclaration))
        return cached;
    return names_Store(inDeclaration, inBuild());
}

} // namespace

std::string vhdl_EncodeIdentifier(const std::string &inIdentifier) {
    if (inIdentifier.find('\\') == std::string::npos)
        return inIdentifier;
    std::string encoded = "ei";
    for (size_t index = 0; index + 1 < inIdentifier.size(); index++) {
        char digits[3];
        snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(inIdentifier[index]));
        encoded += digits;
    }
    return encoded;
}

// Made for error messages, so it accepts a null node and gives the plain number for a kind outside
// the name table instead of failing.
std::string vhdl_KindName(vifNode inNode) {
    if (inNode == kVifNullNode)
        return "null";
    int kind = vif_KindOf(inNode);
    return kind >= 0 && kind < kVifNameCount ? std::string("va_") + kVifKindNames[kind]
                                             : std::to_string(kind);
}

// Checks for a letter followed by letters, digits and single underscores. "A_B" passes, while
// "A__B", "A_" and the empty string do not.
bool vhdl_IsBasicIdentifier(const char *inText) {
    if (!isalpha(static_cast<unsigned char>(inText[0])))
        return false;
    for (const char *c = inText + 1; *c != '\0'; c++)
        if (*c == '_' ? c[1] == '_' || c[1] == '\0' : !isalnum(static_cast<unsigned char>(*c)))
            return false;
    return true;
}

// The characters go through unsigned char because tolower is undefined for negative values, which
// bytes above 0x7f can have as plain char.
std::string vhdl_Lower(std::string inText) {
    for (char &c : inText)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return inText;
}

std::string vhdl_Upper(std::string inText) {
    for (char &c : inText)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return inText;
}

// Makes text fit inside a C string literal. Quotes and backslashes get a backslash, and bytes
// outside printable ASCII become three octal digits. C reads at most three octal digits, so a tab
// followed by "1" is written \0111 and still means two characters.
std::string vhdl_EscapeText(const std::string &inText) {
    std::string escaped;
    for (char c : inText) {
        auto code = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            escaped += '\\';
            escaped += c;
        } else if (code < 0x20 || code >= 0x7f) {
            char octal[5];
            snprintf(octal, sizeof octal, "\\%03o", code);
            escaped += octal;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// Reports the kind found and the place in this program, then throws VHDL_BadNodeType. The next two
// functions print the same message but throw another type, so the choice among them decides which
// handler catches the failure.
void vhdl_FailBadNode(vifNode inNode, const char *inFile, int inLine) {
    KORVA_Error("bad node type (internal error in %s:%d - got %s)\n", inFile, inLine,
                vhdl_KindName(inNode).c_str());
    throw VHDL_BadNodeType();
}

void vhdl_FailUnsupportedNode(vifNode inNode, const char *inFile, int inLine) {
    KORVA_Error("bad node type (internal error in %s:%d - got %s)\n", inFile, inLine,
                vhdl_KindName(inNode).c_str());
    throw VHDL_Unsupported();
}

void vhdl_FailInternalNode(vifNode inNode, const char *inFile, int inLine) {
    KORVA_Error("bad node type (internal error in %s:%d - got %s)\n", inFile, inLine,
                vhdl_KindName(inNode).c_str());
    throw VHDL_InternalError();
}

// Reports a construct of the source text rather than an internal error, so the message is tied to
// the node and has no program location. The text is given as an argument, so percent signs in it
// are harmless to the formatting.
void vhdl_FailUnsupported(vifNode inNode, const char *inText) {
    KORVA_Error("%s", vifFormatNodeMessage(inNode, "%s", inText));
    throw VHDL_Unsupported();
}

// Prints two messages, one at the node in the source and one with the program location, and ends
// in VHDL_BadNodeType, not in VHDL_Unsupported.
void vhdl_FailNotYetSupported(vifNode inNode, const char *inFile, int inLine) {
    KORVA_Error("%s", vifFormatNodeMessage(inNode, "not yet supported"));
    vhdl_FailBadNode(inNode, inFile, inLine);
}

void vhdl_FailOutOfMemory(const char *inFile, int inLine) {
    KORVA_Error("out of memory (internal error in %s:%d)\n", inFile, inLine);
    throw VHDL_InternalError();
}

// A null node matches no kind. Callers rely on this to test optional nodes and to end walks along
// scopes without a separate null check.
bool vhdl_IsKind(vifNode inNode, std::initializer_list<int32_t> inKinds) {
    if (inNode == kVifNullNode)
        return false;
    int32_t kind = vif_KindOf(inNode);
    return std::find(inKinds.begin(), inKinds.end(), kind) != inKinds.end();
}

// The expected kind is used as an index into the name table when the check fails, so it must be a
// valid kind. A null node fails the check and is reported as "null".
void vhdl_CheckNodeKind(vifNode inNode, int32_t inKind, const char *inFile, long inLine) {
    if (vhdl_IsKind(inNode, {inKind}))
        return;
    KORVA_Error("bad node type (internal error in %s:%ld - expected %s, got %s)\n", inFile, inLine,
                (std::string("va_") + kVifKindNames[inKind]).c_str(),
                vhdl_KindName(inNode).c_str());
    throw VHDL_BadNodeType();
}

void vhdl_CheckNodeKindIn(vifNode inNode, std::initializer_list<int32_t> inKinds,
                          const char *inFile, long inLine) {
    if (vhdl_IsKind(inNode, inKinds))
        return;
    KORVA_Error("bad node type (internal error in %s:%ld - got %s)\n", inFile, inLine,
                vhdl_KindName(inNode).c_str());
    throw VHDL_BadNodeType();
}

// Gives an empty string when the kind has no identifier, when none is set or when it has no text.
// The result is the name as stored, so names meant for C++ text still need vhdl_EncodeIdentifier.
std::string vhdl_SimpleName(vifNode inNode) {
    if (!vif_HasAttribute(inNode, vifAttr_has_id))
        return "";
    vifNode entry = vifGet_has_id(inNode);
    vifRef text = entry != kVifNullNode ? vifGet_has_simple_name(entry) : 0;
    return text != 0 ? vif_Text(text) : "";
}

// The entry point for names in generated code. Universal types map to C++ types, subprograms go to
// their own functions, and the rest is looked up in the node's cache or built and stored. A null
// node throws.
const char *vhdl_GeneratedName(vifNode inNode) {
    if (inNode == kVifNullNode)
        vhdl_FailBadNode(inNode, VHDL_HERE);
    switch (vif_KindOf(inNode)) {
    case va_univ_integer_type_decl:
        return "long";
    case va_univ_real_type_decl:
        return "double";
    case va_func_decl:
    case va_implicit_func_decl:
        return vhdl_FunctionName(inNode);
    case va_operator_decl:
    case va_implicit_operator_decl:
        return vhdl_OperatorName(inNode);
    case va_proc_decl:
    case va_implicit_proc_decl:
        return vhdl_ProcedureName(inNode);
    default:
        break;
    }
    if (const char *cached = names_Cached(inNode))
        return cached;
    return names_Store(inNode, names_Build(inNode));
}

// Gives the C function that stands for a subprogram of the math packages, or null when an ordinary
// name has to be built. Library, package, name and parameter count must all match, so a function
// SIN declared in a user's own package is not replaced.
const char *vhdl_ForeignName(vifNode inDeclaration) {
    vifNode package = vifGet_has_enclosing_scope(inDeclaration);
    if (!vhdl_IsKind(package, {va_package_decl}))
        return nullptr;
    std::string library = vhdl_LibraryName(package);
    // WORK is the library being generated.
    if (library == "WORK" && gVhdlCompiler != nullptr && gVhdlCompiler->mCurrentLibrary != nullptr)
        library = gVhdlCompiler->mCurrentLibrary->mName;
    std::string name = vhdl_SimpleName(package);
    if ((library != "IEEE" && library != "STD") || (name != "MATH_REAL" && name != "KORVA"))
        return nullptr;
    vifList parameters = vifGet_has_param_s(inDeclaration);
    int32_t count = parameters != kVifEmptyList ? vifListLength(parameters) : 0;
    if (vhdl_IsKind(inDeclaration, {va_operator_decl, va_implicit_operator_decl})) {
        int32_t code = vifGet_has_operator(inDeclaration);
        // The parameter count is tested along with the code, and the operators that are not listed
        // here keep their generated names.
        if (count == 2 && code == kOperatorMod)
            return "fmod";
        if (count == 2 && code == kOperatorExponent)
            return "pow";
        return nullptr;
    }
    std::string simple = vhdl_SimpleName(inDeclaration);
    for (const T_ForeignFunction &function : kForeignFunctions)
        if (simple == function.mName && count == function.mParameters)
            return function.mFunction;
    return nullptr;
}

// Builds the name from region, simple name, parameter types and result type. F in package P with
// parameters INTEGER and REAL and result BOOLEAN gives "P_F_INTEGER_REAL_BOOLEAN". The result type
// is needed because VHDL lets functions differ in it alone.
const char *vhdl_FunctionName(vifNode inDeclaration) {
    vhdl_CheckNodeKindIn(inDeclaration, {va_func_decl, va_implicit_func_decl}, VHDL_HERE);
    return names_Subprogram(inDeclaration, [&] {
        if (const char *foreign = vhdl_ForeignName(inDeclaration))
            return std::string(foreign);
        return names_SubprogramPrefix(inDeclaration, false) + names_Simple(inDeclaration) +
               names_ParameterMarks(inDeclaration, "_", "") + "_" + names_TypeMark(inDeclaration);
    });
}

// Operator symbols cannot stand in a C++ identifier, so the word for the code is used. The words
// end in an underscore, so the type marks are joined with separators after them: "+" on two T with
// result T in package P gives "P_plus_T_T_T".
const char *vhdl_OperatorName(vifNode inDeclaration) {
    vhdl_CheckNodeKindIn(inDeclaration, {va_operator_decl, va_implicit_operator_decl}, VHDL_HERE);
    return names_Subprogram(inDeclaration, [&] {
        if (const char *foreign = vhdl_ForeignName(inDeclaration))
            return std::string(foreign);
        int32_t code = vifGet_has_operator(inDeclaration);
        const char *word = code >= 0 && code < static_cast<int32_t>(std::size(kOperatorWords))
                               ? kOperatorWords[code]
                               : "";
        return names_SubprogramPrefix(inDeclaration, false) + word +
               names_ParameterMarks(inDeclaration, "", "_") + names_TypeMark(inDeclaration);
    });
}

// Differs from functions in three ways: there is no result type, no C library function is looked
// up, and a procedure in an architecture carries the architecture's name, as in
// "ADDER_RTL_Q_INTEGER".
const char *vhdl_ProcedureName(vifNode inDeclaration) {
    vhdl_CheckNodeKindIn(inDeclaration, {va_proc_decl, va_implicit_proc_decl}, VHDL_HERE);
    return names_Subprogram(inDeclaration, [&] {
        return names_SubprogramPrefix(inDeclaration, true) + names_Simple(inDeclaration) +
               names_ParameterMarks(inDeclaration, "_", "");
    });
}

// The result lies in one static buffer that the next call fills again, so a caller that needs two
// names must copy the first. Unlike generated names these are not cached in the node.
const char *vhdl_QualifiedName(vifNode inNode) {
    static std::string sName;
    switch (vif_KindOf(inNode)) {
    case va_package_decl:
    case va_port_decl:
    case va_signal_decl:
    case va_across_quantity_decl:
    case va_free_quantity_decl:
    case va_noise_source_quantity_decl:
    case va_spectrum_source_quantity_decl:
    case va_through_quantity_decl:
        sName = names_Simple(inNode);
        break;
    case va_reference_terminal_decl:
    case va_terminal_decl: {
        // A terminal of a package gets the package name in front. Terminals declared elsewhere go
        // by their simple name alone.
        vifNode scope = vifGet_has_enclosing_scope(inNode);
        sName = vhdl_IsKind(scope, {va_package_decl})
                    ? names_Simple(scope) + "_" + names_Simple(inNode)
                    : names_Simple(inNode);
        break;
    }
    case va_simple_attribute_ref:
    case va_indexed_attribute_ref:
    case va_assoc_attribute_ref: {
        // The prefix's own qualified name is taken before the buffer is filled again.
        std::string name = names_AttributeReference(
            inNode, [](vifNode inObject) { return std::string(vhdl_QualifiedName(inObject)); });
        sName = name;
        break;
    }
    default:
        vhdl_FailBadNode(inNode, VHDL_HERE);
    }
    return sName.c_str();
}

// Follows general subtypes down to their type, so a subtype of a floating type also becomes
// "double". Other types keep their generated name.
const char *vhdl_CppTypeName(vifNode inSubtype) {
    vifNode type = inSubtype;
    while (vhdl_IsKind(type, {va_general_subtype_decl}))
        type = vifGet_is_type(vifGet_has_constraint(type));
    if (vhdl_IsKind(type, {va_floating_type_decl}))
        return "double";
    return vhdl_GeneratedName(type);
}

// Numbers a node at its first request and stores the number in it, so later requests agree. Zero
// means not yet numbered, which is why the counter is raised before it is used. A new number needs
// a running compiler, but a stored one can be read without it.
int32_t vhdl_GeneratedIndex(vifNode inNode) {
    int32_t index = vifGet_has_generated_index(inNode);
    if (index != 0)
        return index;
    if (gVhdlCompiler == nullptr)
        vhdl_FailInternalNode(inNode, VHDL_HERE);
    index = ++gVhdlCompiler->mUniqueIndex;
    vifSet_has_generated_index(inNode, index);
    return index;
}

// Chooses the value code by the kind of type. Composite types share the string code, and
// quantities, terminals and natures count as reals. Subtypes are not resolved here and end in
// VHDL_BadNodeType, so pass the base type.
int16_t vhdl_ValueTypeCode(vifNode inType) {
    switch (vif_KindOf(inType)) {
    case va_constrained_array_type_decl:
    case va_record_type_decl:
    case va_unconstrained_array_type_decl:
        return Z3AV_STR;
    case va_enum_type_decl:
        // Only the logic type of package STD_LOGIC_1164 is a logic value.
        return strcmp(vhdl_GeneratedName(inType), "STD_LOGIC_1164_STD_ULOGIC") == 0 ? Z3AV_LOG
                                                                                    : Z3AV_ENUM;
    case va_integer_type_decl:
    case va_univ_integer_type_decl:
        return Z3AV_INT;
    case va_floating_type_decl:
    case va_physical_type_decl:
    case va_univ_real_type_decl:
    case va_across_quantity_decl:
    case va_free_quantity_decl:
    case va_noise_source_quantity_decl:
    case va_spectrum_source_quantity_decl:
    case va_through_quantity_decl:
    case va_break_element:
    case va_constrained_array_nature_decl:
    case va_general_subnature_decl:
    case va_nature_element_decl:
    case va_record_nature_decl:
    case va_reference_terminal_decl:
    case va_scalar_nature_decl:
    case va_step_limit_spec:
    case va_terminal_decl:
    case va_unconstrained_array_nature_decl:
    case va_implicit_subnature_decl:
        return Z3AV_REAL;
    default:
        vhdl_FailBadNode(inType, VHDL_HERE);
    }
}

// The results combine like bits: 1 for in, 2 for out, and 3 for inout, which is both. Other modes
// give 0.
int16_t vhdl_PortModeCode(int32_t inMode) {
    switch (inMode) {
    case 0: // default
    case 1: // in
        return 1;
    case 4: // out
        return 2;
    case 2: // inout
        return 3;
    default: // buffer, linkage
        return 0;
    }
}

// Compares library, then unit, then offset. It uses the same three fields as the equality below,
// which vhdl_SortUnique needs so that equal keys end up side by side.
bool VHDL_StableKey::operator<(const VHDL_StableKey &inOther) const {
    if (mLibrary != inOther.mLibrary)
        return mLibrary < inOther.mLibrary;
    if (mUnit != inOther.mUnit)
        return mUnit < inOther.mUnit;
    return mOffset < inOther.mOffset;
}

bool VHDL_StableKey::operator==(const VHDL_StableKey &inOther) const {
    return mLibrary == inOther.mLibrary && mUnit == inOther.mUnit && mOffset == inOther.mOffset;
}

// Identifies a node by library, unit and offset within the unit. The node's own address depends on
// where its unit was loaded, so ordering by it could change from run to run.
VHDL_StableKey vhdl_StableKey(vifNode inNode) {
    VHDL_StableKey key;
    // A node outside the known pages has no unit. Its address serves as the offset and the names
    // stay empty, so it sorts before the nodes that have a library name.
    int32_t page = vif_FindPageOfAddress(inNode);
    if (page < 0) {
        key.mOffset = inNode;
        return key;
    }
    vifRef pageAddress = gVifStore.mPages[static_cast<size_t>(page)];
    auto unit = static_cast<size_t>(vif_Word(pageAddress, VIF_PAGE_UNIT));
    // The unit number read from the page is checked against the table. When it is out of range the
    // names stay empty and only the offset tells the nodes apart.
    if (unit < gVifStore.mLibraryNames.size()) {
        key.mLibrary = gVifStore.mLibraryNames[unit];
        key.mUnit = gVifStore.mUnitNames[unit];
    }
    // A loaded unit is one page whose body is the unit file's nodes in their stored order.
    key.mOffset = inNode - pageAddress;
    return key;
}

// Returns the declared object behind a prefix. For an indexed or selected prefix this is the base
// object, so A(3) and A both lead to A. Other prefixes throw.
vifNode vhdl_PrefixObject(vifNode inPrefix) {
    if (vhdl_IsKind(inPrefix, {va_general_used_object}))
        return vifGet_has_obj_def(inPrefix);
    if (vhdl_IsKind(inPrefix, {va_indexed, va_selected_element}))
        return vifGet_has_base_obj_def(inPrefix);
    vhdl_FailBadNode(inPrefix, VHDL_HERE);
}

// Takes the library recorded for the node's loaded unit first. If there is none, it climbs the
// enclosing scopes to the design library and uses its simple name.
std::string vhdl_LibraryName(vifNode inNode) {
    std::string library = vhdl_StableKey(inNode).mLibrary;
    if (!library.empty())
        return library;
    vifNode scope = inNode;
    while (scope != kVifNullNode && !vhdl_IsKind(scope, {va_design_library}))
        scope = vif_HasAttribute(scope, vifAttr_has_enclosing_scope)
                    ? vifGet_has_enclosing_scope(scope)
                    : kVifNullNode;
    return vhdl_SimpleName(scope);
}

// Puts declarations in an order that does not depend on load addresses and drops repeats, so
// generated code lists them the same way each time. Keys are computed once per declaration, not in
// each comparison.
void vhdl_SortUnique(std::vector<vifNode> &ioDeclarations) {
    std::vector<std::pair<VHDL_StableKey, vifNode>> keyed;
    keyed.reserve(ioDeclarations.size());
    for (vifNode declaration : ioDeclarations)
        keyed.emplace_back(vhdl_StableKey(declaration), declaration);
    std::sort(keyed.begin(), keyed.end(),
              [](const auto &inA, const auto &inB) { return inA.first < inB.first; });
    // Removes neighbours with equal keys, which works for all repeats only because the list was
    // sorted just before.
    keyed.erase(
        std::unique(keyed.begin(), keyed.end(),
                    [](const auto &inA, const auto &inB) { return inA.first == inB.first; }),
        keyed.end());
    ioDeclarations.clear();
    for (auto &[key, declaration] : keyed)
        ioDeclarations.push_back(declaration);
}

// Alternates between two steps until neither applies: from a subtype to its constraint, and from a
// constraint to its type. A subtype of a subtype of INTEGER thus takes two rounds of both steps. A
// null node matches neither list and is returned as it is.
vifNode vhdl_BaseType(vifNode inNode) {
    vifNode node = inNode;
    for (;;) {
        if (vhdl_IsKind(node, {va_general_subtype_decl, va_resolvable_subtype_decl,
                               va_implicit_subtype_decl, va_subtype_indicator}))
            node = vifGet_has_constraint(node);
        else if (vhdl_IsKind(node,
                             {va_ascending_range_constraint, va_descending_range_constraint,
                              va_index_constraint, va_non_constraint, va_range_attribute_constraint,
                              va_reverse_range_attribute_constraint}))
            node = vifGet_is_type(node);
        else
            return node;
    }
}
