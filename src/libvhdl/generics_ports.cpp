// The generics and ports of an entity in generated code. A parent hands them over through the
// entity's SetGeneric and SetPort, which park them in statics of the entity class; the
// constructor of the next instance copies them into its members, InstantiateUnmappedPort
// creates what the parent left out, and InitStaticGenericPort clears the statics again. Also the
// run-time error calls that every writer puts into generated code.
#include <cstdio>
#include <cstring>
#include <string>

#include "korva/messages.h"
#include "libvhdl/compiler.h"
#include "libvhdl/units.h"

namespace {

// These values are compared with the class and mode attributes read from the syntax tree. kModeIn
// is also the position of "In_Mode" in kModeNames, so both follow the same numbering.
enum : int32_t { kClassQuantity = 5, kClassTerminal = 6, kModeIn = 1 };

// Indexed directly by a port's mode attribute, 0 to 5, so the order of the entries matters.
// WriteSetPortBody checks the range first and falls back to "Default_Mode".
const char *const kModeNames[] = {"Default_Mode", "In_Mode",  "Inout_Mode",
                                  "Buffer_Mode",  "Out_Mode", "Linkage_Mode"};

// What the writers need to know about one generic or port. When mLong and mDouble are both false
// the object is composite or otherwise not a plain number, and generated code passes it by
// pointer.
struct GenericPortFacts {
    const char *mName;
    const char *mSubtype;
    const char *mBase;
    vifNode mBaseType;
    bool mLong;
    bool mDouble;
};

// The type mark gives the C++ type of the declaration, while the base type decides how a value
// travels and what SetGeneric and SetPort compare. inPort affects only the test for double.
GenericPortFacts generics_Facts(vifNode inObject, bool inPort) {
    vifNode base = units_BaseType(inObject);
    return {vhdl_GeneratedName(inObject), vhdl_GeneratedName(units_TypeMark(inObject)),
            vhdl_GeneratedName(base),     base,
            units_IsLongScalar(base),     units_IsDoubleScalar(base, inPort)};
}

bool generics_IsScalar(const GenericPortFacts &inFacts) {
    return inFacts.mLong || inFacts.mDouble;
}

int32_t generics_Class(vifNode inPort) {
    return vifGet_has_class(inPort);
}

// Decided by exclusion: whatever is neither quantity nor terminal is treated as a signal and gets
// drivers and signal initialization.
bool generics_IsSignalPort(vifNode inPort) {
    int32_t portClass = generics_Class(inPort);
    return portClass != kClassQuantity && portClass != kClassTerminal;
}

// A constraint of its own: neither absent nor the type mark alone.
bool generics_IsConstrained(vifNode inObject) {
    // An absent constraint is ruled out before its kind is looked at.
    vifNode constraint = vifGet_has_constraint(inObject);
    return constraint != kVifNullNode && !vhdl_IsKind(constraint, {va_non_constraint});
}

// The opening line of every refusal in SetGeneric and SetPort.
const char *const kElaborationFailure = "KORVA_VHDL_Error(\"unable to elaborate instance '%%s' "
                                        "of component '%s'\\n\", inHierName);\n";

} // namespace

// Declares, per object, the static that parks the parent's value and the member that receives it.
// The name prefixes are a contract with the other writers here, which spell them out again. Unlike
// those writers it also accepts a component declaration.
void VHDL_Compiler::WriteGenericPortMembers(vifNode inEntity) {
    vhdl_CheckNodeKindIn(inEntity, {va_entity_decl, va_component_decl}, VHDL_HERE);
    units_ForEach(vifGet_has_generic_s(inEntity), [&](vifNode inGeneric) {
        GenericPortFacts facts = generics_Facts(inGeneric, false);
        bool scalar = generics_IsScalar(facts);
        // A scalar generic is parked by value, anything else as a pointer. For a scalar g of
        // subtype T the text is "static T smG_g;", otherwise "static T* smG_g;".
        fprintf(mStream, scalar ? "static %s smG_%s;\n" : "static %s* smG_%s;\n", facts.mSubtype,
                facts.mName);
        // The member is one bit wide and keeps just the lowest bit of smGF_, so
        // GENERIC_FLAG_MAPPED has to fit there for the destructor text of WriteGenericPortDeletes
        // to see it.
        fprintf(mStream, "static unsigned smGF_%s;\nunsigned mGF_%s : 1;\n", facts.mName,
                facts.mName);
        // A non-scalar generic is a reference bound in the constructor's initializer list, so the
        // object behind smG_ must exist before the instance is constructed.
        fprintf(mStream, scalar ? "const %s %s;\n" : "%s& %s;\n", facts.mSubtype, facts.mName);
    });
    units_ForEach(vifGet_has_port_s(inEntity), [&](vifNode inPort) {
        GenericPortFacts facts = generics_Facts(inPort, true);
        const char *name = facts.mName;
        bool quantity = generics_Class(inPort) == kClassQuantity;
        // Even a scalar port is parked as a pointer, because parent and child share one object
        // instead of copying a value.
        fprintf(mStream, "static %s* smP_%s;\nstatic unsigned smPF_%s;\nstatic short smPT_%s;\n",
                facts.mSubtype, name, name, name);
        // Four bits hold the instance's copy of the port flags, so a flag tested later through
        // mPF_ must have a value below 16.
        fprintf(mStream, "unsigned mPF_%s : 4;\nshort mPT_%s;\nstatic const char *smAN_%s;\n", name,
                name, name);
        // The expression pair carries a plain number for a port that is associated with an
        // expression and therefore has no object of the parent's behind it.
        if (facts.mLong) {
            fprintf(mStream, "%s& %s;\nstatic long smExpression_%s;\nlong mExpression_%s;\n",
                    facts.mSubtype, name, name, name);
        } else if (facts.mDouble) {
            fprintf(mStream, "%s& %s;\n", facts.mSubtype, name);
            // A quantity gets a second member of its own type, which WriteUnmappedPortDefaults
            // fills from the port.
            if (quantity)
                fprintf(mStream, "%s mM1_%s;\n", facts.mSubtype, name);
            fprintf(mStream, "static double smExpression_%s;\ndouble mExpression_%s;\n", name,
                    name);
        } else {
            // An array port is a member by value, so it can have its own bounds and index while it
            // refers to the parent's array. Other composite ports are plain references.
            fprintf(mStream, IsArrayType(units_TypeMark(inPort)) ? "%s %s;\n" : "%s& %s;\n",
                    facts.mSubtype, name);
            if (quantity)
                fprintf(mStream, "%s mM1_%s;\n", facts.mSubtype, name);
        }
        fprintf(mStream, "VHDL_Dispatcher *%s_dispatchers;\n", name);
        // The driver text is written in stages chosen by the first argument: 0 here among the
        // members, 1 in WriteUnmappedPortDrivers, 3 in WriteGenericPortDeletes.
        if (generics_IsSignalPort(inPort))
            WriteDriver(0, inEntity, inEntity, inPort);
    });
}

// Defines the statics that WriteGenericPortMembers declares. The values given here must agree with
// those of WriteStaticsReset, or the first instance would start from a different state than later
// ones.
void VHDL_Compiler::WriteGenericPortStatics(vifNode inEntity, const char *inClass) {
    vhdl_CheckNodeKind(inEntity, va_entity_decl, VHDL_HERE);
    units_ForEach(vifGet_has_generic_s(inEntity), [&](vifNode inGeneric) {
        GenericPortFacts facts = generics_Facts(inGeneric, false);
        if (generics_IsScalar(facts)) {
            fprintf(mStream, "%s %s::smG_%s = ", facts.mSubtype, inClass, facts.mName);
            // The default goes straight into the static, so a scalar generic the parent leaves out
            // needs no further work. Without a default the subtype's left value is used, as in "T
            // E::smG_g = T_LEFT();" for a generic g of entity class E.
            vifNode value = vifGet_has_default(inGeneric);
            if (value != kVifNullNode)
                WriteExpression(value, inEntity, vifGet_has_constraint(inGeneric));
            else
                fprintf(mStream, "%s_LEFT()", facts.mSubtype);
            fputs(";\n", mStream);
        } else {
            // NULL means that the parent has supplied nothing; WriteUnmappedPortInstantiation
            // tests for it and creates the object.
            fprintf(mStream, "%s* %s::smG_%s = NULL;\n", facts.mSubtype, inClass, facts.mName);
        }
        fprintf(mStream, "unsigned %s::smGF_%s = GENERIC_FLAG_NONE;\n", inClass, facts.mName);
    });
    units_ForEach(vifGet_has_port_s(inEntity), [&](vifNode inPort) {
        GenericPortFacts facts = generics_Facts(inPort, true);
        const char *name = facts.mName;
        fprintf(mStream, "%s *%s::smP_%s = NULL;\n", facts.mSubtype, inClass, name);
        fprintf(mStream, "unsigned %s::smPF_%s = PORT_FLAG_NONE;\n", inClass, name);
        fprintf(mStream, "short %s::smPT_%s = 0x00;\n", inClass, name);
        fprintf(mStream, "const char *%s::smAN_%s = NULL;\n", inClass, name);
        // No initializer is needed: static storage starts at zero, and the value is used only when
        // PORT_FLAG_EXPRESSION is set.
        if (facts.mLong)
            fprintf(mStream, "long %s::smExpression_%s;\n", inClass, name);
        else if (facts.mDouble)
            fprintf(mStream, "double %s::smExpression_%s;\n", inClass, name);
    });
}

// Writes the tail of a constructor's initializer list. Each entry begins with a comma, so the
// caller must already have written at least one initializer. The entries keep the order in which
// WriteGenericPortMembers declares the members, which is the order C++ initializes them in.
void VHDL_Compiler::WriteGenericPortInitializers(vifNode inEntity, const char *inClass) {
    vhdl_CheckNodeKind(inEntity, va_entity_decl, VHDL_HERE);
    units_ForEach(vifGet_has_generic_s(inEntity), [&](vifNode inGeneric) {
        GenericPortFacts facts = generics_Facts(inGeneric, false);
        const char *name = facts.mName;
        fprintf(mStream, ", mGF_%s(%s::smGF_%s)", name, inClass, name);
        // A scalar is copied; for the rest the parked pointer is dereferenced to bind the
        // reference, which requires it to be non-null by now.
        fprintf(mStream, generics_IsScalar(facts) ? ", %s(%s::smG_%s)\n" : ", %s(*(%s::smG_%s))\n",
                name, inClass, name);
    });
    units_ForEach(vifGet_has_port_s(inEntity), [&](vifNode inPort) {
        GenericPortFacts facts = generics_Facts(inPort, true);
        const char *name = facts.mName;
        fprintf(mStream, ", mPF_%s(%s::smPF_%s), mPT_%s(%s::smPT_%s)", name, inClass, name, name,
                inClass, name);
        vifNode constraint = vifGet_has_constraint(inPort);
        if (generics_IsScalar(facts)) {
            // The port reference binds to the parked object, and the expression value is copied
            // whether or not the flag says it is meaningful.
            fprintf(mStream, ", %s(*(%s::smP_%s)), mExpression_%s(%s::smExpression_%s)\n", name,
                    inClass, name, name, inClass, name);
        } else if (IsArrayType(units_TypeMark(inPort)) &&
                   vhdl_IsKind(constraint, {va_index_constraint}) &&
                   vifListLength(vifGet_has_index_range_s(constraint)) == 1) {
            // A view of the parent's array with the port's own bounds.
            fprintf(mStream, ", %s(", name);
            // The single index is either a range itself or a subtype indication, whose range sits
            // in its constraint. Arrays with two or more constrained dimensions do not come here;
            // they take the branch below and are built from the parked object alone.
            vifNode range = vifItemNode(vifListFirst(vifGet_has_index_range_s(constraint)));
            WriteRangeArguments(
                vhdl_IsKind(range, {va_subtype_indicator}) ? vifGet_has_constraint(range) : range,
                inEntity);
            fprintf(mStream, ", *(%s::smP_%s), false)\n", inClass, name);
        } else {
            fprintf(mStream, ", %s(*(%s::smP_%s))\n", name, inClass, name);
        }
    });
}

// Writes statements that give each array member the mIndex of the object it was built from. They
// read through smP_, so they must run before the text of WriteStaticsReset has set it to NULL.
void VHDL_Compiler::WritePortIndexCopies(vifNode inEntity, const char *inClass) {
    vhdl_CheckNodeKind(inEntity, va_entity_decl, VHDL_HERE);
    units_ForEach(vifGet_has_port_s(inEntity), [&](vifNode inPort) {
        GenericPortFacts facts = generics_Facts(inPort, true);
        if (!generics_IsScalar(facts) && IsArrayType(units_TypeMark(inPort)))
            fprintf(mStream, "%s.mIndex = %s::smP_%s->mIndex;\n", facts.mName, inClass,
                    facts.mName);
    });
}

// Writes the body of a function that maps a port's position to its name. Positions start at 1:
// ports clk and q give "case 1" for clk and "case 2" for q, while 0 or 3 leaves the switch and
// returns NULL.
void VHDL_Compiler::WritePortNameSwitch(vifNode inEntity) {
    vhdl_CheckNodeKind(inEntity, va_entity_decl, VHDL_HERE);
    fputs("switch (inIndex) {\n", mStream);
    int position = 0;
    units_ForEach(vifGet_has_port_s(inEntity), [&](vifNode inPort) {
        fprintf(mStream, "case %d: return \"%s\";\n", ++position, vhdl_GeneratedName(inPort));
    });
    fputs("default: break;\n}\nreturn NULL;\n", mStream);
}

// Writes the assignments that return the statics to their initial state. Without them the next
// instance of the entity would inherit flags, names and objects that its parent never set.
void VHDL_Compiler::WriteStaticsReset(vifNode inEntity, const char *inClass) {
    vhdl_CheckNodeKind(inEntity, va_entity_decl, VHDL_HERE);
    units_ForEach(vifGet_has_generic_s(inEntity), [&](vifNode inGeneric) {
        GenericPortFacts facts = generics_Facts(inGeneric, false);
        if (generics_IsScalar(facts)) {
            fprintf(mStream, "%s::smG_%s = ", inClass, facts.mName);
            // The default expression is written again as an assignment, so it is evaluated at each
            // reset and not just once at program start.
            vifNode value = vifGet_has_default(inGeneric);
            if (value != kVifNullNode)
                WriteExpression(value, inEntity, vifGet_has_constraint(inGeneric));
            else
                fprintf(mStream, "%s_LEFT()", facts.mSubtype);
            fputs(";\n", mStream);
        } else {
            // Only the static pointer is dropped. The object stays in use through the instance's
            // reference member and is deleted there if the parent did not map it.
            fprintf(mStream, "%s::smG_%s = NULL;\n", inClass, facts.mName);
        }
        fprintf(mStream, "%s::smGF_%s = GENERIC_FLAG_NONE;\n", inClass, facts.mName);
    });
    // smExpression_ is not reset: with the flags back at PORT_FLAG_NONE its old value is ignored.
    units_ForEach(vifGet_has_port_s(inEntity), [&](vifNode inPort) {
        const char *name = vhdl_GeneratedName(inPort);
        fprintf(mStream, "%s::smP_%s = NULL;\n%s::smPF_%s = PORT_FLAG_NONE;\n", inClass, name,
                inClass, name);
        fprintf(mStream, "%s::smPT_%s = 0x00;\n%s::smAN_%s = NULL;\n", inClass, name, inClass,
                name);
    });
}

// Writes SetGeneric's body as a run of name tests, each of which returns on every path. Code after
// the last test is therefore reached only when no generic has the given name.
void VHDL_Compiler::WriteSetGenericBody(vifNode inEntity, const char *inClass) {
    vhdl_CheckNodeKind(inEntity, va_entity_decl, VHDL_HERE);
    units_ForEach(vifGet_has_generic_s(inEntity), [&](vifNode inGeneric) {
        GenericPortFacts facts = generics_Facts(inGeneric, false);
        const char *name = facts.mName;
        // Names are compared without regard to case, as VHDL identifiers are.
        fprintf(mStream, "if (stricmp(\"%s\", inName) == 0) {\n", name);
        // Base types are compared, not subtypes, so a component that declares the generic with
        // another subtype of the same base is accepted.
        fprintf(mStream, "if (stricmp(\"%s\", inType) != 0) {\n", facts.mBase);
        fprintf(mStream, kElaborationFailure, inClass);
        // Written with fputs, so '%s' reaches the generated code unchanged. Texts that go through
        // fprintf need '%%s' for the same result.
        fputs("KORVA_VHDL_Message(\"  type mismatch for the generic '%s' in component/entity "
              "declaration\\n\", inName);\n",
              mStream);
        fprintf(mStream,
                "KORVA_VHDL_Message(\"  component type = %%s , entity type = %s.\\n\", inType);\n",
                facts.mBase);
        fputs("return false;\n}\n", mStream);
        // The value is parked before its length is tested, because the test calls LENGTH() on the
        // parked object.
        fprintf(mStream, "%s::smGF_%s |= GENERIC_FLAG_MAPPED;\n%s::smG_%s = ", inClass, name,
                inClass, name);
        if (facts.mLong)
            fputs("inLong;\n", mStream);
        else if (facts.mDouble)
            fputs("inDouble;\n", mStream);
        else
            fprintf(mStream, "static_cast<%s*>(inVoid);\n", facts.mSubtype);
        // Only a generic with its own constraint has a length to compare. If the entity asks for 8
        // elements and the component supplies 4, SetGeneric reports both sizes and returns false.
        if (!generics_IsScalar(facts) && generics_IsConstrained(inGeneric)) {
            fputs("{\nshort theLength;\ntheLength = ", mStream);
            WriteConstraintLength(vifGet_has_constraint(inGeneric), inEntity);
            fprintf(mStream, ";\nif (%s::smG_%s->LENGTH() != theLength) {\n", inClass, name);
            fprintf(mStream, kElaborationFailure, inClass);
            fputs("KORVA_VHDL_Message(\"  size mismatch for the generic '%s' in component/entity "
                  "declaration\\n\", inName);\n",
                  mStream);
            fprintf(mStream,
                    "KORVA_VHDL_Message(\"  component size = %%d , entity size = %%d.\\n\", "
                    "%s::smG_%s->LENGTH(), theLength);\n",
                    inClass, name);
            fputs("return false;\n}\n}\n", mStream);
        }
        fputs("return true;\n}", mStream);
    });
    // No generic matched: the component declares a name that the entity lacks.
    fprintf(mStream, kElaborationFailure, inClass);
    fprintf(mStream,
            "KORVA_VHDL_Message(\"  '%%s' is not a generic of entity '%s'\\n\", inName);\n",
            inClass);
    fputs("return false;\n", mStream);
}

// Writes SetPort's body. Ports without an object from the parent return early from the switch; the
// others must pass the mode, type and length tests before SetPort returns true.
void VHDL_Compiler::WriteSetPortBody(vifNode inEntity, const char *inClass) {
    vhdl_CheckNodeKind(inEntity, va_entity_decl, VHDL_HERE);
    units_ForEach(vifGet_has_port_s(inEntity), [&](vifNode inPort) {
        GenericPortFacts facts = generics_Facts(inPort, true);
        const char *name = facts.mName;
        fprintf(mStream, "if (stricmp(\"%s\", inName) == 0) {\n", name);
        // The switch compares the whole flag word, so a case applies only when inFlags holds
        // exactly that one flag. Any other value falls out of the switch into the tests below.
        fprintf(mStream, "%s::smPF_%s = inFlags;\nswitch (%s::smPF_%s) {\n", inClass, name, inClass,
                name);
        // A foreign port is only noted by name and language here; WriteUnmappedPortInstantiation
        // writes the code that looks up or creates the actual object.
        fprintf(mStream, "case PORT_FLAG_FOREIGN:\n%s::smAN_%s = inActualName;\n", inClass, name);
        fprintf(mStream, "%s::smPT_%s = inLang;\nreturn true;\n", inClass, name);
        fputs("case PORT_FLAG_OPEN:\nreturn true;\n", mStream);
        // The expression case exists only for scalars, since only they have an smExpression_
        // static.
        if (generics_IsScalar(facts))
            fprintf(mStream,
                    "case PORT_FLAG_EXPRESSION:\n%s::smExpression_%s = %s;\nreturn true;\n",
                    inClass, name, facts.mLong ? "inLong" : "inDouble");
        fputs("}\n", mStream);
        int32_t mode = vifGet_has_mode(inPort);
        // The comparison uses the code from vhdl_PortModeCode, whereas the message below picks its
        // text by the raw mode of the tree.
        fprintf(mStream, "if (inMode != %d) {\n", vhdl_PortModeCode(mode));
        fprintf(mStream, kElaborationFailure, inClass);
        fputs("KORVA_VHDL_Message(\"  mode mismatch for the port '%s' in component/entity "
              "declaration\\n\", inName);\n",
              mStream);
        fprintf(mStream,
                "KORVA_VHDL_Message(\"  component mode not equal to entity mode = %s.\\n\");\n",
                mode >= 0 && mode <= 5 ? kModeNames[mode] : "Default_Mode");
        fputs("return false;\n}\n", mStream);
        fprintf(mStream, "if (stricmp(\"%s\", inType) != 0) {\n", facts.mBase);
        fprintf(mStream, kElaborationFailure, inClass);
        fputs("KORVA_VHDL_Message(\"  type mismatch for the port '%s' in component/entity "
              "declaration\\n\", inName);\n",
              mStream);
        fprintf(mStream,
                "KORVA_VHDL_Message(\"  component type = %%s , entity type = %s.\\n\", inType);\n",
                facts.mBase);
        fputs("return false;\n}\n", mStream);
        // A terminal port gets its own copy, so inValue must not be null for it. Other ports keep
        // the parent's pointer, and changes made through it are seen on both sides.
        if (generics_Class(inPort) == kClassTerminal)
            fprintf(mStream, "%s::smP_%s = new (std::nothrow) %s(*(static_cast<%s*>(inValue)));\n",
                    inClass, name, facts.mSubtype, facts.mSubtype);
        else
            fprintf(mStream, "%s::smP_%s = static_cast<%s*>(inValue);\n", inClass, name,
                    facts.mSubtype);
        // The length is compared only for array types and array natures with a constraint of their
        // own. The generated code skips the comparison when the parked pointer is NULL, as there
        // is then no object to measure.
        if (vhdl_IsKind(facts.mBaseType,
                        {va_constrained_array_type_decl, va_unconstrained_array_type_decl,
                         va_constrained_array_nature_decl, va_unconstrained_array_nature_decl}) &&
            generics_IsConstrained(inPort)) {
            fprintf(mStream, "if (%s::smP_%s != NULL) {\nshort theLength;\ntheLength = ", inClass,
                    name);
            WriteConstraintLength(vifGet_has_constraint(inPort), inEntity);
            fprintf(mStream, ";\nif (%s::smP_%s->LENGTH() != theLength) {\n", inClass, name);
            fprintf(mStream, kElaborationFailure, inClass);
            fputs("KORVA_VHDL_Message(\"  size mismatch for the port '%s' in component/entity "
                  "declaration\\n\", inName);\n",
                  mStream);
            fprintf(mStream,
                    "KORVA_VHDL_Message(\"  component size = %%d , entity size = %%d.\\n\", "
                    "%s::smP_%s->LENGTH(), theLength);\n",
                    inClass, name);
            fputs("return false;\n}\n}\n", mStream);
        }
        fputs("return true;\n}\n", mStream);
    });
    fprintf(mStream, kElaborationFailure, inClass);
    fprintf(mStream, "KORVA_VHDL_Message(\"  '%%s' is not a port of entity '%s'\\n\", inName);\n",
            inClass);
    fputs("return false;\n", mStream);
}

// Writes the code that creates an object for whatever pointer is still NULL. It has to run after
// the SetGeneric and SetPort calls and before the constructor, which dereferences these pointers.
void VHDL_Compiler::WriteUnmappedPortInstantiation(vifNode inEntity, const char *inClass) {
    vhdl_CheckNodeKind(inEntity, va_entity_decl, VHDL_HERE);
    units_ForEach(vifGet_has_generic_s(inEntity), [&](vifNode inGeneric) {
        GenericPortFacts facts = generics_Facts(inGeneric, false);
        // A scalar generic already holds its default in the static.
        if (generics_IsScalar(facts))
            return;
        fprintf(mStream, "if (%s::smG_%s == NULL) {\n%s::smG_%s = new (std::nothrow) ", inClass,
                facts.mName, inClass, facts.mName);
        vifNode value = vifGet_has_default(inGeneric);
        // Without a default the object is built from the constraint alone; otherwise it is
        // constructed from the default expression. GENERIC_FLAG_MAPPED stays clear, which later
        // marks the object as the instance's own to delete.
        if (value == kVifNullNode) {
            WriteTypeConstraintArguments(vifGet_has_constraint(inGeneric), inEntity);
        } else {
            fprintf(mStream, "%s(", facts.mSubtype);
            WriteExpression(value, inEntity, vifGet_has_constraint(inGeneric));
            fputc(')', mStream);
        }
        fputs(";\n}\n", mStream);
    });
    units_ForEach(vifGet_has_port_s(inEntity), [&](vifNode inPort) {
        GenericPortFacts facts = generics_Facts(inPort, true);
        const char *name = facts.mName;
        int32_t portClass = generics_Class(inPort);
        bool scalar = generics_IsScalar(facts);
        // This begins one if/else chain per port, put together by several writes. PORT_FLAG_MAPPED
        // records that the object belongs to someone else and must survive the instance.
        fprintf(mStream, "if (%s::smP_%s != NULL) {\n%s::smPF_%s |= PORT_FLAG_MAPPED;\n}\n",
                inClass, name, inClass, name);
        // A foreign signal that already exists is adopted: the lookup stores its address in smP_,
        // and the port then counts as mapped. If the lookup fails, control goes on to the else
        // branch and a new signal is created.
        if (generics_IsSignalPort(inPort)) {
            fprintf(mStream, "else if ((%s::smPF_%s & PORT_FLAG_FOREIGN) && \n", inClass, name);
            fprintf(mStream, "(Z3AV_GetSignalHandle(%s::smAN_%s,", inClass, name);
            fprintf(mStream, "(void **)(&(%s::smP_%s)), LANG_VHDL))) {\n", inClass, name);
            fprintf(mStream, "%s::smPF_%s |= PORT_FLAG_MAPPED;\n}\n", inClass, name);
        }
        // The else block stays open until after the warning text, so initial values and warnings
        // concern only ports created here.
        fprintf(mStream, "else {\n%s::smP_%s = new (std::nothrow) ", inClass, name);
        // Scalars and scalar natures need no bounds and are default-constructed; composite types
        // take their bounds from the constraint.
        if (scalar || vhdl_IsKind(facts.mBaseType, {va_scalar_nature_decl}))
            fprintf(mStream, "%s()", facts.mSubtype);
        else
            WriteTypeConstraintArguments(vifGet_has_constraint(inPort), inEntity);
        fputs(";\n", mStream);
        if (portClass == kClassQuantity) {
            ToleranceList tolerances;
            GetQuantityTolerances(inPort, tolerances);
            WriteQuantityInitialValue(inPort, inClass, SECTION_ELABORATE, kVifNullNode, tolerances);
        } else if (portClass == kClassTerminal) {
            // A foreign terminal has a node created under the parked name and language, before the
            // port is bound.
            fprintf(mStream, "if (%s::smPF_%s & PORT_FLAG_FOREIGN) {\n", inClass, name);
            fprintf(mStream, "Z3AV_CreateSpiceNode(%s::smPT_%s, %s::smAN_%s);\n}\n", inClass, name,
                    inClass, name);
            WriteTerminalPortBinding(inPort, inClass);
        } else {
            WriteSignalInstantiation(inPort, inClass);
        }
        // The warning is written only if one of the options is on, and at run time it is given
        // only for a named instance, so a top-level entity with an empty name stays quiet.
        if (mWarnUnconnectedPorts || mWarnOpenPorts) {
            fputs("if ((inHierName != NULL) && (inHierName[0] != '\\0')) {\n", mStream);
            // With mWarnOpenPorts off, ports that were left open on purpose, are foreign or carry
            // an expression are exempt. With it on, no such test is written and every port created
            // here is reported.
            if (!mWarnOpenPorts)
                fprintf(mStream,
                        scalar ? "if (!(%s::smPF_%s & (PORT_FLAG_OPEN | PORT_FLAG_FOREIGN | "
                                 "PORT_FLAG_EXPRESSION)))\n"
                               : "if (!(%s::smPF_%s & (PORT_FLAG_OPEN | PORT_FLAG_FOREIGN)))\n",
                        inClass, name);
            fprintf(mStream,
                    "{\nKORVA_VHDL_Warning(\"formal port '%s' of entity '%s' is not connected in "
                    "component instance '%%s'.\\n\", inHierName);\n}\n}\n",
                    name, inClass);
        }
        fputs("}\n", mStream);
        // Placed after the chain, so it runs for mapped and newly created terminals alike.
        if (portClass == kClassTerminal)
            WriteTerminalInstantiation(inPort, kVifNullNode, inClass);
    });
}

// An unconnected input with a default has nobody to drive it, so the instance gets a driver of its
// own. An input en with default '1' qualifies; an output, or an input without a default, does not.
// The test reads the member mPF_, since the statics may already serve another instance.
void VHDL_Compiler::WriteUnmappedPortDrivers(vifNode inEntity) {
    vhdl_CheckNodeKind(inEntity, va_entity_decl, VHDL_HERE);
    units_ForEach(vifGet_has_port_s(inEntity), [&](vifNode inPort) {
        if (!generics_IsSignalPort(inPort) || vifGet_has_mode(inPort) != kModeIn ||
            vifGet_has_default(inPort) == kVifNullNode)
            return;
        fprintf(mStream, "if (!(mPF_%s & PORT_FLAG_MAPPED)) {\n", vhdl_GeneratedName(inPort));
        WriteDriver(1, inEntity, inEntity, inPort);
        fputs("}\n", mStream);
    });
}

// Writes the destructor's part: only objects without the mapped flag are released, because the
// mapped ones belong to the parent or to a foreign model.
void VHDL_Compiler::WriteGenericPortDeletes(vifNode inEntity, const char *inTerminalText) {
    vhdl_CheckNodeKind(inEntity, va_entity_decl, VHDL_HERE);
    units_ForEach(vifGet_has_generic_s(inEntity), [&](vifNode inGeneric) {
        GenericPortFacts facts = generics_Facts(inGeneric, false);
        // The member is a reference, so its address gives back the pointer that new returned.
        if (!generics_IsScalar(facts))
            fprintf(mStream, "if (!(mGF_%s & GENERIC_FLAG_MAPPED)) { delete &(%s); }\n",
                    facts.mName, facts.mName);
    });
    units_ForEach(vifGet_has_port_s(inEntity), [&](vifNode inPort) {
        GenericPortFacts facts = generics_Facts(inPort, true);
        const char *name = facts.mName;
        // Scalar natures count as scalar here, matching the default construction in
        // WriteUnmappedPortInstantiation.
        bool scalar =
            generics_IsScalar(facts) || vhdl_IsKind(facts.mBaseType, {va_scalar_nature_decl});
        int32_t portClass = generics_Class(inPort);
        fprintf(mStream, "if (!(mPF_%s & PORT_FLAG_MAPPED)) {\n", name);
        if (portClass == kClassQuantity) {
            if (scalar)
                fprintf(mStream, "delete &(%s);\n", name);
        } else if (portClass == kClassTerminal) {
            WriteTerminalDelete(inPort, inTerminalText);
        } else {
            // The condition must stay the same as in WriteUnmappedPortDrivers, so that stage 3 is
            // written only for a driver that stage 1 set up. It comes before the delete because
            // the driver refers to the port.
            if (vifGet_has_mode(inPort) == kModeIn && vifGet_has_default(inPort) != kVifNullNode)
                WriteDriver(3, inEntity, inEntity, inPort);
            if (scalar)
                fprintf(mStream, "delete &(%s);\n", name);
        }
        fputs("}\n", mStream);
    });
}

// Writes the initial values of an instance's ports. Quantities are copied to mM1_ whether mapped
// or not; among signals only unmapped inputs are touched, as a mapped one gets its value from
// outside.
void VHDL_Compiler::WriteUnmappedPortDefaults(vifNode inEntity) {
    vhdl_CheckNodeKind(inEntity, va_entity_decl, VHDL_HERE);
    units_ForEach(vifGet_has_port_s(inEntity), [&](vifNode inPort) {
        GenericPortFacts facts = generics_Facts(inPort, true);
        const char *name = facts.mName;
        int32_t portClass = generics_Class(inPort);
        if (portClass == kClassQuantity) {
            fprintf(mStream, "mM1_%s = %s;\n", name, name);
            return;
        }
        if (portClass == kClassTerminal || vifGet_has_mode(inPort) != kModeIn)
            return;
        fprintf(mStream, "if (!(mPF_%s & PORT_FLAG_MAPPED)) {\n", name);
        WriteSignalInitialization(inPort);
        if (vifGet_has_default(inPort) != kVifNullNode)
            WriteSignalDefaultValue(inPort);
        // The expression is assigned after the default and so overrides it: an input with default
        // 0 and expression 5 ends up as 5.
        if (generics_IsScalar(facts))
            fprintf(mStream, "if (mPF_%s & PORT_FLAG_EXPRESSION) {\n%s = mExpression_%s;\n}\n",
                    name, name, name);
        fputs("}\n", mStream);
    });
}

// Declares one array of pointers per node. The generated index is part of the name: a node named v
// with index 3 gives "double *exp_v_3[7];".
void VHDL_Compiler::WriteExpressionArrays(vifList inNodes) {
    units_ForEach(inNodes, [&](vifNode inNode) {
        fprintf(mStream, "double *exp_%s_%ld[7];\n", vhdl_GeneratedName(inNode),
                static_cast<long>(vhdl_GeneratedIndex(inNode)));
    });
}

// Writes the error calls for a message as C++ source, with the node's position added when there is
// a node. A message of several lines becomes several statements, so the caller must write it
// inside braces if it depends on a condition.
void VHDL_Compiler::WriteRuntimeError(vifNode inNode, const char *inMessage) {
    std::string text = inMessage;
    if (inNode != kVifNullNode) {
        bool builtIn = mCurrentUnit != nullptr && mCurrentUnit->mBuiltIn;
        // The path setting is global to the message formatter, so it is switched off just for this
        // one call and set back to true afterwards.
        if (builtIn)
            vifSetFullPathInMessages(false);
        // The message is passed as an argument to "%s", so a '%' in it is not read as a format
        // directive.
        text = vifFormatNodeMessage(inNode, "%s", inMessage);
        if (builtIn)
            vifSetFullPathInMessages(true);
        // The text is cut before it is escaped, so the limit counts source characters and cannot
        // split an escape sequence.
        if (text.size() > 1024)
            text.resize(1024);
    }
    // The closing write adds a newline of its own; leaving this one in would produce an extra,
    // empty message call.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    fputs("KORVA_VHDL_Error(\"", mStream);
    for (char character : text) {
        switch (character) {
        case '\r':
            fputs("\\r", mStream);
            break;
        case '"':
        case '\\':
            fputc('\\', mStream);
            fputc(character, mStream);
            break;
        // The text is the call's format: a '%' of the source must stay a '%'.
        case '%':
            fputs("%%", mStream);
            break;
        case '\n':
            // Ends the current call and opens a follow-up one: "a", newline, "b" becomes an error
            // call with "a" and a message call with "b".
            fputs("\\n\");\nKORVA_VHDL_Message(\"", mStream);
            break;
        default:
            fputc(character, mStream);
            break;
        }
    }
    fputs("\\n\");\n", mStream);
}
