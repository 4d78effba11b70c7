// korvanet: netlists the design the Synario/Cohesion environment names.
#include "netlister_run.h"

int main(int argc, char **argv) {
    return NetlisterMain(argc, argv);
}
