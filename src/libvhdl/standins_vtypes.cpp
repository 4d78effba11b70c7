// STANDIN: the class writers of array and record types and natures, and of access and file
// types, are not built yet; a declaration of one of those kinds is refused as not supported.
#include "libvhdl/compiler.h"
#include "libvhdl/names.h"

void VHDL_Compiler::WriteArrayType(vifNode inType) {
    vhdl_FailNotYetSupported(inType, VHDL_HERE);
}

void VHDL_Compiler::WriteArrayDelayedList(vifNode inType) {
    vhdl_FailNotYetSupported(inType, VHDL_HERE);
}

void VHDL_Compiler::WriteRecordType(vifNode inType) {
    vhdl_FailNotYetSupported(inType, VHDL_HERE);
}

void VHDL_Compiler::WriteRecordDelayedList(vifNode inType) {
    vhdl_FailNotYetSupported(inType, VHDL_HERE);
}

void VHDL_Compiler::WriteArrayNature(vifNode inNature) {
    vhdl_FailNotYetSupported(inNature, VHDL_HERE);
}

void VHDL_Compiler::WriteRecordNature(vifNode inNature) {
    vhdl_FailNotYetSupported(inNature, VHDL_HERE);
}

void VHDL_Compiler::WriteAccessType(vifNode inType) {
    vhdl_FailNotYetSupported(inType, VHDL_HERE);
}

void VHDL_Compiler::WriteFileType(vifNode inType) {
    vhdl_FailNotYetSupported(inType, VHDL_HERE);
}
