// Dispatchers: for every signal some process waits on, a member function of the module class
// that the kernel runs after each change of the signal and that calls the waiting processes.
// Extraction fills the context's dispatcher table before any text is written; the writers
// below read it.
#pragma once

class V2K_Binding;
class V2K_Object;
class VERILOG_GenerationContext;

// Records the extraction state for the signal of the entry: a port or an object gets its
// record (and the item once); an unresolved entry is an internal error; other entries record
// nothing.
void VERILOG_AddSensitivity(VERILOG_GenerationContext &ioContext, V2K_Binding &inSignal);

// The dispatcher functions and the two list functions, into the class declaration.
void VERILOG_DeclareDispatchers(VERILOG_GenerationContext &ioContext);
// Their bodies, into the implementation.
void VERILOG_WriteDispatchers(VERILOG_GenerationContext &ioContext);
// Their binding to their signals' kernel indexes, inside mElaborate.
void VERILOG_InstantiateDispatchers(VERILOG_GenerationContext &ioContext);
// The edge wrappers of an event control or wait of a concurrent task, into its class.
void VERILOG_DeclareEdgeWrappers(VERILOG_GenerationContext &ioContext, V2K_Object *inEvent);
// The registration (mDispatcherAdd set) or removal of the dispatchers of an event control or
// wait of a concurrent task, into the current output.
void VERILOG_WriteDynamicDispatchers(VERILOG_GenerationContext &ioContext, V2K_Object *inEvent);
// The generated name of the member function a dispatcher calls for the process node (a task:
// its name), or null.
const char *VERILOG_DispatchedFunctionName(const V2K_Object *inProcess);
