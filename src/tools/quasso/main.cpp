// quasso: runs a series of batch simulations from one command file.
#include "tools/quasso/program.h"

int main(int argc, char **argv) {
    return QuassoMain(argc, argv);
}
