// What the netlist reader hands to the rooms above it: compiled units and behavioural modules of
// sub-circuits and instance lines, interface models of .MODEL cards, measures, export options, the
// library catalogue and the archive of the circuit's files. The shell registers them at start-up,
// before any circuit is read.
#pragma once

#include <cstdint>

#include "kernel/core/text.h"
#include "korva/plugin.h"

struct T_SubcktDefinition;
struct T_HdlUnitLine;

struct T_ReaderServices {
    // An X line's instance of a catalogued unit (0 without a message when no unit has the
    // name), and of a module of the circuit's own Verilog (0 after a message).
    int16_t (*mCreateUnitFromCatalog)(const T_HdlUnitLine &inLine);
    int16_t (*mCreateUnitFromCircuitVerilog)(const T_HdlUnitLine &inLine);
    // Behavioural (VORD) sub-circuits: a ".SUBCKT" line that opens one, a line that opens a
    // section of its body, the body compiled into its module (0 after a message), and the module
    // instance of one call of it (0 after a message).
    int16_t (*mIsBehavioralSubckt)(const char *inLine);
    int16_t (*mIsBehavioralSection)(const char *inLine);
    int16_t (*mCompileBehavioralBody)(T_SubcktDefinition *ioDefinition);
    int16_t (*mCreateBehavioralInstance)(const char *inContext, T_SubcktDefinition *ioDefinition,
                                         int16_t inZero, const char *inLine,
                                         const T_NetlistWord *inWords, int32_t inCount);
    // A Z line whose pin words are already the parent's nets; 0 after a message.
    int16_t (*mInstantiateModuleLine)(T_SubcktDefinition *ioContext, const char *inLine,
                                      const T_NetlistWord *inWords, int32_t inCount);
    // .MODEL cards of the Verilog and VHDL interface types: the model's key, or null.
    const char *(*mCreateVerilogInterfaceModel)(const char *inScope, const char *inName,
                                                const char *inFile, T_ParamValueArray *ioParams);
    const char *(*mCreateVhdlInterfaceModel)(const char *inScope, const char *inName,
                                             const char *inFile, T_ParamValueArray *ioParams);
    // .MEASURE and .MEAS lines.
    int16_t (*mReadMeasure)(T_SubcktDefinition *ioDefinition, const char *inDirective,
                            T_ParamValueArray *ioValues);
    // An option item that chooses a result export: 1 when taken, 0 when it is none of them.
    int16_t (*mReadExportOption)(const T_ParamValue *inItem);
    // The circuit's own catalogue: a directory tree or a file catalogued by its extension, a
    // library of several languages indexed, and a whole-file definition met while reading (1,
    // or 0 after a message).
    void (*mCatalogCircuitPath)(const char *inPath);
    void (*mIndexCircuitLibrary)(const char *inLibrary);
    int16_t (*mRegisterDefinition)(const char *inPath, const char *inName, const char *inKind,
                                   const char *inOrigin);
    // Compiles a sub-circuit's Verilog body into the output directory and catalogues its
    // units; 0 after a message.
    int16_t (*mCompileVerilogBody)(const char *inOutputDirectory, const char *inSource);
    // Adds a file a directive read to the circuit's open archive, under its path from the
    // circuit's directory when it was written as a relative path.
    void (*mArchiveReadFile)(const char *inWritten, const char *inFile,
                             const char *inCircuitDirectory, const char *inDescription);
};
void netlist_SetReaderServices(const T_ReaderServices &inServices);
const T_ReaderServices &netlist_ReaderServices();
