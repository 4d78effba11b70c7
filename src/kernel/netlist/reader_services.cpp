/*
 * Holds the process's single copy of the service table; its pointers are null until set.
 */
#include "kernel/netlist/reader_services.h"

namespace {

T_ReaderServices sServices = {};

} // namespace

void netlist_SetReaderServices(const T_ReaderServices &inServices) {
    sServices = inServices;
}

const T_ReaderServices &netlist_ReaderServices() {
    return sServices;
}
