// STANDIN: logic stimulus blocks are not read yet: the block is skipped up to its FINISH line.
#include "kernel/netlist/waveform.h"

#include <cstdlib>
#include <cstring>

#include "kernel/netlist/linereader.h"

int16_t waveform_ReadBlock(FILE *ioFile, int16_t inDollar) {
    int32_t capacity = 1024;
    auto *line = static_cast<char *>(malloc(static_cast<size_t>(capacity)));
    if (line == nullptr)
        return 0;
    int16_t result;
    while ((result = netlist_ReadRawLine(ioFile, &line, &capacity, 0, inDollar)) ==
           NETLIST_RAW_READ)
        if (strstr(line, "FINISH") != nullptr)
            break;
    free(line);
    return result != NETLIST_RAW_NO_MEMORY;
}
