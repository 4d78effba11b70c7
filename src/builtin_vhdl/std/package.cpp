// The data of package STD.STANDARD: the 'IMAGE table, the default tolerance groups, the signal
// DOMAIN.
#include "std_standard.hpp"

namespace STD {

void *STD_ImageHashTable = nullptr;
double *t_DEFAULT_TOLERANCE = nullptr;
double *t_DEFAULT_VOLTAGE = nullptr;
double *t_DEFAULT_CURRENT = nullptr;
STANDARD_DOMAIN_TYPE STANDARD_DOMAIN;
STANDARD_DOMAIN_TYPE_DriverHandle STANDARD_DOMAIN_driver = nullptr;
VHDL_Dispatcher *STANDARD_DOMAIN_dispatchers = nullptr;

} // namespace STD

