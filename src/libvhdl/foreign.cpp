// Foreign subprograms: the elementary functions of the math packages are the C library's.
#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"

bool VHDL_Compiler::WriteForeignSubprogram(vifNode inDeclaration) {
    vhdl_CheckNodeKindIn(
        inDeclaration,
        {va_func_decl, va_implicit_func_decl, va_operator_decl, va_implicit_operator_decl},
        VHDL_HERE);
    if (vhdl_ForeignName(inDeclaration) == nullptr)
        return false;
    // The C name becomes the generated name that every use writes.
    vhdl_GeneratedName(inDeclaration);
    return true;
}
