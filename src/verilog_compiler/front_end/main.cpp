// mixcomp: the Verilog and Verilog-AMS compiler program.
#include "verilog_compiler/front_end/compiler_main.h"

int main(int argc, char **argv) {
    return VERILOG_CompilerMain(argc, argv);
}
