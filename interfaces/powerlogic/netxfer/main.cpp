// netxfer: the design open in PowerLogic to the simulator, and results back.
#include "netxfer.h"

int main(int argc, char **argv) {
    return NetxferMain(argc, argv);
}
