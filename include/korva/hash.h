/* String hash tables: interned keys, optionally mapped to one 32-bit data word.
   Keys are printf formats with their arguments. */
#ifndef KORVA_HASH_H
#define KORVA_HASH_H

#include <stdarg.h>
#include <stdint.h>

#include "korva_export.h"

/* Builds each key from a printf format and its arguments, then interns it, looks it up or ties a
   32-bit word to it. The struct stays incomplete here, so callers hold only a pointer, from
   KORVA_HashTableAlloc until KORVA_HashTableFree. */
typedef struct T_HashTable T_HashTable;

KORVA_EXPORT T_HashTable *KORVA_HashTableAlloc(int16_t inCaseSensitive, int16_t inKeyChunk,
                                               int16_t inWithData, int32_t inDefaultData);
KORVA_EXPORT void KORVA_HashTableFree(T_HashTable *ioTable);
KORVA_EXPORT void KORVA_HashTablePrintStatistics(T_HashTable *inTable);

/* Pass outside text as an argument of "%s", since a percent sign in the format itself starts a
   conversion; "%s.%d" with "M1" and 3 makes the key "M1.3". */
KORVA_EXPORT const char *KORVA_HashString(T_HashTable *ioTable, int16_t *outFound,
                                          const char *inFormat, ...) KORVA_PRINTF(3, 4);
/* The caller still owns inArgs and must call va_end; copy it with va_copy beforehand to use the
   arguments again. */
KORVA_EXPORT const char *KORVA_vHashString(T_HashTable *ioTable, int16_t *outFound,
                                           const char *inFormat, va_list inArgs) KORVA_PRINTF(3, 0);
KORVA_EXPORT const char *KORVA_HashFindString(T_HashTable *ioTable, const char *inFormat, ...)
    KORVA_PRINTF(2, 3);
KORVA_EXPORT const char *KORVA_vHashFindString(T_HashTable *ioTable, const char *inFormat,
                                               va_list inArgs) KORVA_PRINTF(2, 0);
KORVA_EXPORT int16_t KORVA_HashSetData(T_HashTable *ioTable, int32_t inData, const char *inFormat,
                                       ...) KORVA_PRINTF(3, 4);
KORVA_EXPORT int16_t KORVA_vHashSetData(T_HashTable *ioTable, int32_t inData, const char *inFormat,
                                        va_list inArgs) KORVA_PRINTF(3, 0);
/* The result carries no separate sign of a missing key. */
KORVA_EXPORT int32_t KORVA_HashGetData(T_HashTable *ioTable, const char *inFormat, ...)
    KORVA_PRINTF(2, 3);
KORVA_EXPORT int32_t KORVA_vHashGetData(T_HashTable *ioTable, const char *inFormat, va_list inArgs)
    KORVA_PRINTF(2, 0);

#endif
