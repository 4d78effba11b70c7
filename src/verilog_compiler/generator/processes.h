// What the process members, the process pass and the statement emission share: the resume
// labels' keys, the error block that closes every resumable function, the waiting points and the
// text of assignment targets.
#pragma once

class V2K_Node;
class V2K_Object;
class VERILOG_GenerationContext;

// A number distinct for every node of the run, printed in hexadecimal in resume labels.
unsigned long VERILOG_NodeKey(const V2K_Object *inNode);

// The statement's code inside the function being written (mProcessName names it).
void VERILOG_EmitStatement(VERILOG_GenerationContext &ioContext, V2K_Node *inStatement);

// Closes the try block of a process, task or branch function with the return given ("ok" or
// "true") and catches every exception, reporting it with the file and instance names (and the
// task's name as written, when one is given); the function then fails.
void VERILOG_WriteErrorBlock(VERILOG_GenerationContext &ioContext, const char *inReturn,
                             const char *inTask = nullptr);

// The static callback and the head of a resumable function "m<name>" up to its try block:
// "short ok = 1;\ntry {\n" and, with the resume flag, the jump to its recorded resume point.
// The qualifier is the class path before the names.
void VERILOG_WriteProcessHead(VERILOG_GenerationContext &ioContext, V2K_Object *inNode,
                              const char *inName, bool inResume);

// Arms and disarms the wake-up of an event control or wait: its flag, or inside a task object
// its registration on the dispatchers.
void VERILOG_WriteArm(VERILOG_GenerationContext &ioContext, V2K_Node *inControl, bool inArm);

// The waiting point of an event control: armed, the resume point recorded, return; on resume
// disarmed.
void VERILOG_WriteEventWait(VERILOG_GenerationContext &ioContext, V2K_Node *inControl);

// An assignment target (identifier, select or concatenation); a non-blocking target writes
// part selects with "," before the signal.
void VERILOG_WriteTarget(VERILOG_GenerationContext &ioContext, V2K_Object *inTarget,
                         bool inNonBlocking);

// A select as a signal: a part select as a view of its bounds, a bit select as the bit.
void VERILOG_WriteSelectView(VERILOG_GenerationContext &ioContext, V2K_Object *inSelect);
