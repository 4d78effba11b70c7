// The frame of a module's unit that the build writes between the passes: the library's nature
// classes and the class's life-cycle members.
#pragma once

class V2K_Module;
class VERILOG_GenerationContext;

// The library's nature and discipline classes, into header and implementation.
void VERILOG_WriteLibraryNatures(VERILOG_GenerationContext &ioContext);
// mElaborate, mFinalize, mInitialize, mAmsLink, mAmsBim and mAmsConverge of the module's class.
void VERILOG_WriteModuleLifeCycle(VERILOG_GenerationContext &ioContext, V2K_Module &ioModule);
