/*
 * Drives the netlist body, choosing between a hierarchical scan of cells and a flat walk over
 * primitive instances. The scan first marks as done the cells that no instance needs described,
 * then describes the remaining blocks and finally calls the top level where SPICE and a digital
 * language are mixed. Instances are routed by their language and by gWriterState.mContext, which
 * says what kind of description surrounds them.
 */
#include "cell_scan.h"

#include <unordered_map>

#include "cell_languages.h"
#include "design_tree.h"
#include "design_values.h"
#include "netlist_text.h"
#include "netlister_options.h"
#include "spice_writer.h"
#include "tree_walks.h"
#include "verilog_writer.h"
#include "vhdl_writer.h"

namespace {

// An instance that needs its cell described: one that uses no models, or whose language finds
// no library model for it, unless attribute 9 keeps it from asking.
bool needsDescription(T_TreeHandle inInstance, T_TreeHandle inDescriptor) {
    // Without models there is no library text to refer to, so the cell must be described here, and
    // attribute 9 is not even looked at.
    if (!InstanceUsesModels(inInstance))
        return true;
    // An unset value is an empty string, whose element 0 is the null character, so the comparison
    // simply fails.
    if (InstanceValue(inInstance, kKeepsSymbolAttribute)[0] == 'Y')
        return false;
    const T_AttributeNumbers &numbers = gAttributeNumbers;
    bool noKorvaModel = InstanceValue(inInstance, numbers.mKorvaModel).empty();
    switch (InstanceLanguage(inInstance)) {
    case 'A':
        // KORVAMODEL plays no part for SPICE: the prefix and the kind of cell decide. A prefix
        // such as "M" on a cell that is not primitive asks for a description, while "X" does not.
        return InstanceValue(inInstance, numbers.mPrefix)[0] != 'X' && !PrimitiveCell(inDescriptor);
    case 'D':
        return noKorvaModel && InstanceValue(inInstance, numbers.mHiloModel).empty();
    case 'V':
        return noKorvaModel && InstanceValue(inInstance, numbers.mVhdlModel).empty();
    default:
        return false;
    }
}

// A model text other than "LIB" is looked up among the built-in gates.
bool goesToGateWriter(const std::string &inModel) {
    return !inModel.empty() && inModel != "LIB";
}

void describeBlock(T_TreeHandle inBlock) {
    EndLine();
    unsigned languages = gWriterOptions.mLanguages;
    // The top block is written once in each allowed language, whatever its own KORVATYPE; other
    // cells are written once, in their own language.
    if (inBlock == kTopDescriptor) {
        if ((languages & LANGUAGE_SPICE) != 0)
            WriteSpiceTopLevel(inBlock);
        if ((languages & LANGUAGE_VERILOG) != 0)
            WriteVerilogModule(inBlock);
        if ((languages & LANGUAGE_VHDL) != 0)
            WriteVhdlUnit(inBlock);
        return;
    }
    switch (CellLanguage(inBlock)) {
    case 'A':
        WriteSpiceSubcircuit(inBlock);
        break;
    case 'D':
        WriteVerilogModule(inBlock);
        break;
    case 'V':
        WriteVhdlUnit(inBlock);
        break;
    default:
        break;
    }
}

void writeAnalogInstance(T_TreeHandle inInstance) {
    T_InstanceContext context = gWriterState.mContext;
    if (context == CONTEXT_VERILOG_TOP)
        return;
    bool spiceOnly = gWriterOptions.mLanguages == LANGUAGE_SPICE;
    // With SPICE as the only language there is no mixing to report, and no section to switch to
    // below.
    if (context == CONTEXT_VERILOG_MODULE && !spiceOnly)
        ReportError("unable to netlist SPICE elements inside a Verilog-HDL module definition...");
    if (context == CONTEXT_SPICE_SUBCIRCUIT && !spiceOnly)
        EnterSection(SECTION_SPICE);
    // The raw value is read, so a prefix beginning with "*" arrives here as text and is tested by
    // hand; it takes the sub-circuit path just like an empty one.
    std::string prefix = RawInstanceValue(inInstance, gAttributeNumbers.mPrefix);
    if (prefix.empty() || prefix[0] == '*' || prefix[0] == 'X' || prefix[0] == 'x') {
        WriteSubcircuitCall(inInstance, DescriptorOfInstance(inInstance));
        EndLine();
    } else {
        WriteSpiceElement(inInstance, prefix);
    }
}

void writeDigitalInstance(T_TreeHandle inInstance) {
    EnterSection(SECTION_VERILOG);
    std::string model = InstanceModelText(inInstance);
    // A HILOMODEL or KORVAMODEL text goes to the gate writer; "" and "LIB" make an ordinary module
    // instance.
    if (goesToGateWriter(model)) {
        WriteVerilogGate(inInstance, model);
    } else {
        WriteVerilogInstance(inInstance);
        EndLine();
    }
    gWriterState.mDigitalInsideSpice = true;
}

} // namespace

void SelectDescribedCells() {
    std::unordered_map<T_TreeHandle, bool> describe;
    ForEachBlock([&](T_TreeHandle inBlock) {
        return ForEachSubBlock(inBlock, [&](T_TreeHandle inInstance) {
            T_TreeHandle descriptor = DescriptorOfInstance(inInstance);
            if (descriptor == 0)
                return 0;
            // A new entry starts as false, and one asking instance is enough to turn it true for
            // good. With three instances of a cell of which only the second asks, the cell is
            // described.
            bool &flag = describe[descriptor];
            flag = flag || needsDescription(inInstance, descriptor);
            return 0;
        });
    });
    // The walk above has used up the block scan, so it is set up again before marks are placed for
    // the next walk. Cells that no instance refers to are not in the map and stay unmarked, which
    // keeps the top block in the scan.
    SetupBlockScan();
    for (const auto &[descriptor, flag] : describe)
        if (!flag)
            MarkBlockDone(descriptor);
}

void ScanCells() {
    ForEachDescriptor([](T_TreeHandle inDescriptor) {
        ClearDescriptorFlag(inDescriptor);
        return 0;
    });
    SetupBlockScan();
    SelectDescribedCells();
    ForEachBlock([](T_TreeHandle inBlock) {
        describeBlock(inBlock);
        return 0;
    });
    // Only the top block is left for the second pass.
    ForEachBlock([](T_TreeHandle inTop) {
        EndLine();
        unsigned languages = gWriterOptions.mLanguages;
        unsigned digital = languages & (LANGUAGE_VERILOG | LANGUAGE_VHDL);
        // The call joins the SPICE top level to the digital ones, so it is needed only when both
        // kinds are allowed; digital tells the writer which of them are.
        if ((languages & LANGUAGE_SPICE) != 0 && digital != 0)
            WriteTopLevelCall(inTop, digital);
        return 0;
    });
}

void WriteInstance(T_TreeHandle inInstance) {
    switch (InstanceLanguage(inInstance)) {
    case 'A':
        writeAnalogInstance(inInstance);
        break;
    case 'D':
        // A SPICE top level leaves digital instances out.
        if (gWriterState.mContext != CONTEXT_SPICE_TOP)
            writeDigitalInstance(inInstance);
        break;
    default:
        // VHDL instances appear only in VHDL architectures, which write them themselves.
        break;
    }
}

void WriteFlatInstance(T_TreeHandle inInstance) {
    std::string model = InstanceModelText(inInstance);
    SetContinuation(kContinueBare);
    WritePiece("  ");
    if (goesToGateWriter(model))
        WriteVerilogGate(inInstance, model);
    else
        WriteVerilogInstance(inInstance);
}

void WriteNetlistBody() {
    // Puts the context and the digital mark back to their defaults, so nothing carries over from
    // an earlier body.
    gWriterState = T_WriterState();
    if (!gWriterOptions.mFlatNetlist) {
        ScanCells();
        return;
    }
    ForEachPrimitiveInstance([](T_TreeHandle inInstance) {
        // The flat netlist does not ask for the instance's language: each primitive with a
        // descriptor becomes Verilog.
        if (DescriptorOfInstance(inInstance) != 0)
            WriteFlatInstance(inInstance);
        return 0;
    });
}
