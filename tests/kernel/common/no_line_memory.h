// While one lives, the netlist line readers cannot grow their buffers, so a line longer than
// the buffer a reader starts with runs it out of memory.
#pragma once

#include <cstdlib>
#include <string>

#include "kernel/netlist/linereader.h"

class NoLineMemory {
public:
    NoLineMemory() { gLineBufferRealloc = [](void *, size_t) -> void * { return nullptr; }; }
    ~NoLineMemory() { gLineBufferRealloc = realloc; }
    NoLineMemory(const NoLineMemory &) = delete;
    NoLineMemory &operator=(const NoLineMemory &) = delete;
};

// A card longer than any buffer the readers start with.
inline std::string overlongCard() {
    return "R1 A B " + std::string(20000, '1') + "\n";
}
