// The analyser's console program: one session run over the command line.
#include "vhdl_analyser/session/session.h"

int main(int argc, char **argv) {
    return session_Run(argc, argv) != 0 ? 0 : 1;
}
