// trace2vec: turns a logic history into test vectors.
#include "tools/trace2vec/program.h"

int main(int argc, char **argv) {
    return Trace2VecMain(argc, argv);
}
