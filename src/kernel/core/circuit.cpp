#include "kernel/core/circuit.h"

// Until the first load resets them, no warning class is limited.
T_Circuit gCircuit = {{{0, INT32_MAX},
                       {0, INT32_MAX},
                       {0, INT32_MAX},
                       {0, INT32_MAX},
                       {0, INT32_MAX},
                       {0, INT32_MAX},
                       {0, INT32_MAX},
                       {0, INT32_MAX},
                       {0, INT32_MAX},
                       {0, INT32_MAX}},
                      {}};
