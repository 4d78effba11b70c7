// Signal registration: at elaboration every scalar element of a signal or signal port, and every
// array and record object above them, is registered with the logic kernel under its
// hierarchical name with its type's value hooks, and keeps the index the kernel returns. An
// input port left unmapped takes its type's default value in every element instead.
#include <cstdio>
#include <string>

#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"

namespace {

// Each kind listed here must offer the link signals_Mark follows: has_constraint for a subtype
// indicator, is_subtype for the rest. A kind added without one would break that walk.
bool signals_IsConstraint(vifNode inNode) {
    return vhdl_IsKind(inNode,
                       {va_ascending_range_constraint, va_descending_range_constraint,
                        va_index_constraint, va_non_constraint, va_range_attribute_constraint,
                        va_reverse_range_attribute_constraint, va_subtype_indicator});
}

// The declaration a subtype indication or constraint names.
vifNode signals_Mark(vifNode inNode) {
    vifNode node = inNode;
    // Steps down until the node is no longer one of the constraint kinds, so a node that already
    // is a declaration comes back unchanged.
    while (signals_IsConstraint(node))
        node = vhdl_IsKind(node, {va_subtype_indicator}) ? vifGet_has_constraint(node)
                                                         : vifGet_is_subtype(node);
    return node;
}

bool signals_IsArray(vifNode inType) {
    return vhdl_IsKind(inType, {va_constrained_array_type_decl, va_unconstrained_array_type_decl});
}

// The texts a level of the walk extends and its caller gets back.
struct SignalTexts {
    // Grows by "[i0]" for an array level and by ".field" for a record level, the field under its
    // generated C++ name.
    std::string mObject;    // the C++ object
    std::string mFormat;    // the hierarchical-name format
    std::string mActual;    // the suffixes after a foreign actual's name
    // Each argument brings its own leading ", ", so the text can follow the quoted format directly
    // and an empty one adds nothing. Every "[%ld]" added to a format needs one argument added
    // here.
    std::string mArguments; // the format's arguments
    std::string mParent;    // the enclosing array or record, empty at the top
};

// Level picks the case by kind, Array writes the loops and returns to Level for the elements, and
// Element writes the code for one object. Text goes straight to the compiler's stream, so the
// order of these calls is the order of the generated code.
struct SignalWalk {
    VHDL_Compiler &mCompiler;
    vifNode mDeclaration;
    const char *mClass; // the entity class of a port, null for a signal
    bool mDefault;      // the default-value walk

    // The line goes through "%s", so percent signs in it reach the generated code unchanged.
    void Print(const char *inLine) { fprintf(mCompiler.mStream, "%s\n", inLine); }

    // One level, by the kind of the subtype's declaration; the subtype met first is kept for a
    // scalar, so that a resolved subtype keeps its resolution function.
    void Level(vifNode inSubtype, vifNode inFirst, SignalTexts inTexts, int32_t inDepth) {
        vifNode mark = signals_Mark(inSubtype);
        if (vhdl_IsKind(mark, {va_general_subtype_decl, va_resolvable_subtype_decl,
                               va_implicit_subtype_decl})) {
            vifNode next = signals_Mark(vifGet_has_constraint(mark));
            // With subtype A of subtype B of an enumeration, A is kept as the first while the walk
            // goes on through B, so Element gets A together with the enumeration's declaration.
            Level(next, inFirst != kVifNullNode ? inFirst : mark, inTexts, inDepth);
            return;
        }
        if (signals_IsArray(mark)) {
            // The array is registered before its loops, because its elements pass its mIndex as
            // their parent.
            if (!mDefault)
                Element(mark, mark, inTexts, vifGet_has_dimension(mark), false);
            Array(mark, vifGet_has_dimension(mark), inTexts, inDepth);
            return;
        }
        if (vhdl_IsKind(mark, {va_record_type_decl})) {
            if (!mDefault)
                Element(mark, mark, inTexts, 0, false);
            Print("{");
            SignalTexts inner = inTexts;
            inner.mParent = inTexts.mObject;
            vifList elements = vifGet_has_element_s(mark);
            for (vifItem item = elements != kVifEmptyList ? vifListFirst(elements) : 0; item != 0;
                 item = vifItemNext(item)) {
                vifNode element = vifItemNode(item);
                // Each field starts from a fresh copy, so one field's suffix does not run into the
                // next.
                SignalTexts texts = inner;
                std::string suffix = "." + vhdl_SimpleName(element);
                texts.mObject += "." + std::string(vhdl_GeneratedName(element));
                texts.mFormat += suffix;
                texts.mActual += suffix;
                // A record opens no loop, so the depth stays the same. The first subtype starts
                // again at null, since the field has a subtype of its own.
                Level(vifGet_has_constraint(element), kVifNullNode, texts, inDepth);
            }
            Print("}");
            return;
        }
        Element(inFirst != kVifNullNode ? inFirst : mark, mark, inTexts, 0, false);
    }

    // The loop over one dimension of an array with that many dimensions left.
    void Array(vifNode inType, int32_t inRemaining, SignalTexts inTexts, int32_t inDepth) {
        FILE *out = mCompiler.mStream;
        // The depth keeps nested loop variables apart: i0 outside, i1 inside it.
        std::string index = "i" + std::to_string(inDepth);
        const char *i = index.c_str();
        const char *o = inTexts.mObject.c_str();
        if (mDefault)
            fprintf(out, "{\nfor (\nlong %s = %s.LEFT();\n", i, o);
        else
            fprintf(out, "{\nfor (long %s = %s.LEFT();\n", i, o);
        // The generated loop follows the array's own direction. For 7 downto 0 it starts at 7,
        // runs while i0 >= 0 and counts down; a null range such as 0 downto 1 fails the first test
        // and visits nothing.
        fprintf(out, "(%s.ASCENDING() ? (%s <= %s.RIGHT()) : (%s >= %s.RIGHT()));\n", o, i, o, i,
                o);
        fprintf(out, "(%s.ASCENDING() ? ++%s : --%s))\n{\n", o, i, i);
        // For a two-dimensional m, the second pass yields the object "m[i0][i1]", a format ending
        // in "[%ld][%ld]" and the arguments ", i0, i1". The loop variables are long to match %ld.
        SignalTexts inner = inTexts;
        inner.mParent = inTexts.mObject;
        inner.mObject += "[" + index + "]";
        inner.mFormat += "[%ld]";
        inner.mActual += "[%ld]";
        inner.mArguments += ", " + index;
        if (inRemaining == 1) {
            Level(vifGet_has_elem_subtype(inType), kVifNullNode, inner, inDepth + 1);
        } else {
            // A partly indexed array such as m[i0] is registered as an object too, before the next
            // loop makes it the parent of m[i0][i1].
            if (!mDefault)
                Element(inType, inType, inner, inRemaining - 1, true);
            Array(inType, inRemaining - 1, inner, inDepth + 1);
        }
        Print("}");
        Print("}");
    }

    // The registration (or the default value) of one object.
    void Element(vifNode inSubtype, vifNode inMark, const SignalTexts &inTexts,
                 int32_t inDimensions, bool inInner) {
        FILE *out = mCompiler.mStream;
        // Scalar hooks carry the base type's name, while inSubtype is still needed for the default
        // value and the resolution function.
        vifNode type = signals_IsArray(inMark) || vhdl_IsKind(inMark, {va_record_type_decl})
                           ? inMark
                           : vhdl_BaseType(inSubtype);
        if (vhdl_IsKind(type, {va_access_type_decl, va_file_type_decl, va_incomplete_type_decl}))
            vhdl_FailUnsupported(
                mDeclaration, ((mDefault ? "signal initialization is not yet supported for "
                                           "type: "
                                         : "signal declaration is not yet supported for type: ") +
                               vhdl_KindName(type))
                                  .c_str());
        const char *object = inTexts.mObject.c_str();
        if (mDefault) {
            fprintf(out, "%s = ", object);
            mCompiler.WriteTypeDefaultValue(inSubtype, mDeclaration);
            fputs(";\n", out);
            return;
        }
        // A port's name is chosen when the generated code runs. For a foreign actual, inHierName
        // becomes the first argument of a "%s" format, as in "%s[%ld]", inHierName, i0; otherwise
        // it is passed as the enclosing scope.
        if (mClass != nullptr) {
            Print("if (theUseActualName) {");
            fprintf(out,
                    "theHashName = Z3AV_HashNamedEntity(Z3AV_SIGNAL_DECL, NULL, \"%%s%s\", "
                    "inHierName%s);\n",
                    vhdl_EscapeText(inTexts.mActual).c_str(), inTexts.mArguments.c_str());
            Print("} else {");
        }
        fprintf(out,
                "theHashName = Z3AV_HashNamedEntity(Z3AV_SIGNAL_DECL, inHierName, \"%s\"%s);\n",
                vhdl_EscapeText(inTexts.mFormat).c_str(), inTexts.mArguments.c_str());
        if (mClass != nullptr)
            Print("}");
        fprintf(out, "%s.mIndex = Z3AV_InstantiateSignal(theHashName,\n&(%s),\n", object, object);
        const char *typeName = vhdl_GeneratedName(type);
        if (signals_IsArray(type)) {
            // Partly indexed arrays use a hook marked with the dimensions left: in a
            // three-dimensional type, m[i0] takes _d2 and m[i0][i1] takes _d1.
            std::string inner = inInner ? "_d" + std::to_string(inDimensions) : "";
            fprintf(out, "NULL,\nNULL,\nNULL,\n(T_Z3AVCbHandle)%s%s_GetStringValue,\n", typeName,
                    inner.c_str());
        } else if (vhdl_IsKind(type, {va_record_type_decl})) {
            fprintf(out, "NULL,\nNULL,\nNULL,\n(T_Z3AVCbHandle)%s_GetStringValue,\n", typeName);
        } else {
            // The resolution hook is named after the subtype, unlike the three hooks after it,
            // which are named after the base type.
            if (vhdl_IsKind(inSubtype, {va_resolvable_subtype_decl}))
                fprintf(out, "(T_Z3AVCbHandle)%s_Solve,\n", vhdl_GeneratedName(inSubtype));
            else
                Print("NULL,");
            fprintf(out,
                    "(T_Z3AVCbHandle)%s_Assign,\n(T_Z3AVCbHandle)%s_GetValue,\n"
                    "(T_Z3AVCbHandle)%s_GetStringValue,\n",
                    typeName, typeName, typeName);
        }
        if (inTexts.mParent.empty())
            // No parent: the kernel takes ULONG_MAX as its signal index type, -1.
            fputs("(T_Z3AVSigIndex)ULONG_MAX, ", out);
        else
            fprintf(out, "%s.mIndex, ", inTexts.mParent.c_str());
        fprintf(out, "%d, Z3AV_VHDL);\n", mCompiler.mCurrentUnitProtected ? 1 : 0);
        // The generated code leaves its function with false here, so it has to stand in a function
        // that can return that.
        fprintf(out, "if (%s.mIndex == -1) {\n", object);
        mCompiler.WriteRuntimeError(mDeclaration, "unable to instantiate signal");
        Print("KORVA_VHDL_Error(\"unable to instantiate the signal '%s'\\n\", inHierName);");
        Print("return false;");
        Print("}");
    }
};

} // namespace

// A null inClass means a signal reached by its plain name; otherwise the port is reached through
// the static members of that class. The generated code expects inHierName and theHashName to be in
// scope.
void VHDL_Compiler::WriteSignalInstantiation(vifNode inDeclaration, const char *inClass) {
    vhdl_CheckNodeKindIn(inDeclaration, {va_signal_decl, va_port_decl}, VHDL_HERE);
    FILE *out = mStream;
    const char *name = vhdl_GeneratedName(inDeclaration);
    SignalTexts texts;
    texts.mFormat = vhdl_QualifiedName(inDeclaration);
    if (inClass != nullptr) {
        // The outer parentheses make later suffixes apply to the object and not to the pointer, as
        // in (*(C::smP_p))[i0].
        texts.mObject = std::string("(*(") + inClass + "::smP_" + name + "))";
        fputs("{\nshort theUseActualName = 0;\nconst char *theOldInHierName = inHierName;\n", out);
        fprintf(out, "if (%s::smPF_%s & PORT_FLAG_FOREIGN) {\n", inClass, name);
        fprintf(out, "inHierName = (char *)%s::smAN_%s;\ntheUseActualName = 1;\n}\n", inClass,
                name);
    } else {
        texts.mObject = name;
        fputs("{\n", out);
    }
    SignalWalk walk{*this, inDeclaration, inClass, false};
    walk.Level(vifGet_has_constraint(inDeclaration), kVifNullNode, texts, 0);
    // Puts inHierName back under the same flag test that replaced it, so code generated after this
    // block sees the unit's own name again.
    if (inClass != nullptr)
        fprintf(out, "if (%s::smPF_%s & PORT_FLAG_FOREIGN) {\ninHierName = theOldInHierName;\n}\n",
                inClass, name);
    fputs("}\n", out);
}

// Only the object text is set, because Element returns after the assignment in this mode and never
// reads the name texts.
void VHDL_Compiler::WriteSignalDefaultValue(vifNode inPort) {
    vhdl_CheckNodeKindIn(inPort, {va_signal_decl, va_port_decl}, VHDL_HERE);
    SignalTexts texts;
    texts.mObject = vhdl_GeneratedName(inPort);
    fputs("{\n", mStream);
    SignalWalk walk{*this, inPort, nullptr, true};
    walk.Level(vifGet_has_constraint(inPort), kVifNullNode, texts, 0);
    fputs("}\n", mStream);
}

void VHDL_Compiler::WriteSignalElaboration(vifNode inSignal, vifNode) {
    WriteSignalInstantiation(inSignal, nullptr);
}

void VHDL_Compiler::WriteSignalInitialization(vifNode inPort) {
    WriteSignalDefaultValue(inPort);
}
