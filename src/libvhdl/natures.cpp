// The class of a scalar nature, whose objects are terminals: the kernel's terminal number, the
// cell of its first equation row, its binding to a SPICE net, and its across and through
// quantities. Its comparisons, signal attributes and printed value have fixed answers, so that
// terminals pass through the code paths of other objects.
#include <string>

#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"
#include "libvhdl/type_writers.h"

void VHDL_Compiler::WriteScalarNature(vifNode inNature) {
    vhdl_CheckNodeKind(inNature, va_scalar_nature_decl, VHDL_HERE);
    types_SetRegionVariables(*this, inNature, TypePlacement::kType);
    SetTemplateVariable("TYPE", vhdl_GeneratedName(inNature));
    SetTemplateVariable("NAME", vhdl_EncodeIdentifier(vhdl_SimpleName(inNature)));
    // The name goes into a C string.
    SetTemplateVariable("REFERENCE_NAME",
                        vhdl_EscapeText(vhdl_SimpleName(vifGet_has_reference(inNature))));
    // Numbers, rows and nodes have the kernel's widths.
    FILE *h = mStream;
    types_WriteLines(*this, h,
                     {"class ${EXPORT} ${TYPE} {", "public:", "int32_t mIndex;",
                      "protected:", "unsigned mDenseArray:1;", "public:", "int32_t **mRowIndex;",
                      "int32_t mSpiceIndex;", "short *mSpiceToggle;", "STANDARD_REAL mVSPICE;",
                      "STANDARD_REAL mISPICE;"});
    Print(h, "%s *mAcross;\n", vhdl_GeneratedName(vifGet_has_across_type(inNature)));
    Print(h, "%s mThrough;\n", vhdl_GeneratedName(vifGet_has_through_type(inNature)));
    // Two terminals never compare equal, not even a terminal with itself.
    types_WriteLines(*this, h,
                     {"static const char *mReferenceName;",
                      "public:",
                      "${TYPE}();",
                      "${TYPE}(const ${TYPE}& inX);",
                      "${TYPE}& operator =(const ${TYPE}& inX);",
                      "bool operator ==(const ${TYPE}&) const { return false; }",
                      "bool operator !=(const ${TYPE}&) const { return true; }",
                      "bool operator  <(const ${TYPE}&) const { return false; }",
                      "bool operator <=(const ${TYPE}&) const { return false; }",
                      "bool operator >=(const ${TYPE}&) const { return false; }",
                      "bool operator  >(const ${TYPE}&) const { return false; }",
                      "${TYPE}& operator =(long) { return *this; }",
                      "bool EVENT(void) const { return false; }",
                      "double LAST_EVENT_TIME(void) const { return 0.0; }",
                      "double LAST_EVENT_REAL(void) const { return 0.0; }",
                      "double LAST_ACTIVE    (void) const { return 0.0; }",
                      "${TYPE} LAST_VALUE(void) const { return *this; }",
                      "unsigned long GetValue(char *, unsigned long) const { return 0; }",
                      "bool IsDense(void) const { return mDenseArray; }",
                      "};",
                      "typedef T_MatrixPointer ${TYPE}_MatrixPointer;"});
    // A copy shares the source's across quantity and row cell; its own coupling quantities and
    // through quantity are fresh, and an assignment leaves the target's.
    types_WriteLines(*this, mFragments[1],
                     {R"(const char *${ARCHI}${TYPE}::mReferenceName = \"${REFERENCE_NAME}\";)",
                      "${ARCHI}${TYPE}::${TYPE}()",
                      ": mIndex(-1),",
                      "mDenseArray(false),",
                      "mRowIndex(NULL),",
                      "mSpiceIndex(-1),",
                      "mSpiceToggle(NULL),",
                      "mAcross(NULL)",
                      "{",
                      "}",
                      "${ARCHI}${TYPE}::${TYPE}(const ${TYPE}& inX)",
                      ": mIndex(inX.mIndex),",
                      "mDenseArray(false),",
                      "mRowIndex(inX.mRowIndex),",
                      "mSpiceIndex(inX.mSpiceIndex),",
                      "mSpiceToggle(inX.mSpiceToggle),",
                      "mAcross(inX.mAcross)",
                      "{",
                      "}",
                      "${ARCHI}${TYPE}& ${ARCHI}${TYPE}::operator =(const ${TYPE}& inX)",
                      "{",
                      "if (&inX == this) { return *this; }",
                      "mIndex =  inX.mIndex;",
                      "mRowIndex =  inX.mRowIndex;",
                      "mSpiceIndex = inX.mSpiceIndex;",
                      "mSpiceToggle = inX.mSpiceToggle;",
                      "mAcross =  inX.mAcross;",
                      "return *this;",
                      "}"});
}
