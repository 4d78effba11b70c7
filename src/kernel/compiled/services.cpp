#include "kernel/compiled/services.h"

int16_t zmodule_Instantiate(T_SubcktDefinition *ioContext, const char *inLine,
                            const T_NetlistWord *inWords, int32_t inCount) {
    return zmodule_CreateInstance(ioContext, inLine, inWords, inCount);
}
