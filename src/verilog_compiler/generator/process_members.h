// What the members of tasks, functions and forks tell the process pass: the ports of a task or
// function in declaration order, the result type of a function, the names of fork branches, and
// the constructor of a function's class.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class V2K_Binding;
class V2K_Object;
class VERILOG_GenerationContext;

struct VERILOG_SubprogramPort {
    V2K_Binding *mBinding;
    V2K_Object *mRange;
    // V2K_DIR_INPUT, V2K_DIR_OUTPUT or V2K_DIR_INOUT.
    int mDirection;
};

// The port names of the task's or function's port declarations in declaration order. A port
// with a type of its own, and an output or inout port of a function, are reported and thrown.
std::vector<VERILOG_SubprogramPort> VERILOG_SubprogramPorts(V2K_Object *inSubprogram);

// The value class a function returns; a return type without one is reported and thrown.
const char *VERILOG_FunctionResultType(V2K_Object *inFunction);

// The sub-process name of the fork's branch at the index.
std::string VERILOG_BranchName(const char *inFork, size_t inIndex);

// The constructor and destructor of a function's class, after the module's constructor.
void VERILOG_WriteFunctionConstructor(VERILOG_GenerationContext &ioContext, V2K_Object *inFunction);
