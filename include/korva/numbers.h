/* Numbers with scale suffixes (4.7K, 10MEG, 3DB), their engineering-notation output and the
   small text utilities that the netlist passes share. */
#ifndef KORVA_NUMBERS_H
#define KORVA_NUMBERS_H

#include <stdint.h>

#include "korva_export.h"

/* Factor of a scale letter (either case), -1 for a character that is none. */
KORVA_EXPORT double KORVA_ConvertUnit(char inLetter);
/* A number with a scale suffix, a .PARAM name (in the scope, then global) or a formula,
   optionally between ticks. 1 with the value stored; 0 with the reason in the error buffer
   (which may be null). */
KORVA_EXPORT int16_t KORVA_ExtractValue(const char *inScope, const char *inText, double *outValue,
                                        char *outError, int32_t inErrorSize);
/* As KORVA_ExtractValue, the value rounded half away from zero. */
KORVA_EXPORT int16_t KORVA_ExtractIntegerValue(const char *inScope, const char *inText,
                                               int32_t *outValue, char *outError,
                                               int32_t inErrorSize);
/* Writes the value with an engineering scale suffix (4.7K, 220u); a negative digit count takes
   the kernel's number of digits. Callers pass a buffer of 64 characters. */
KORVA_EXPORT char *KORVA_ConvertE3toK(double inValue, char *outBuffer, int16_t inDigits);
/* Reads a number and an optional scale word; 0 when the text does not begin with a number. */
KORVA_EXPORT int16_t KORVA_ConvertKtoE3(const char *inText, double *outValue);

/* Copies the source with a blank before and after each separator outside ticks; the
   destination holds three characters per separator. */
KORVA_EXPORT void KORVA_str_add_space_around(char *outDestination, const char *inSource,
                                             const char *inSeparators);
KORVA_EXPORT void KORVA_str_replace_with_space(char *ioText, const char *inCharacters);
/* Outside quotes separators become blanks, inside quotes blanks are removed; in place. */
KORVA_EXPORT void KORVA_str_replace_with_space_outside_remove_space_inside(char *ioText,
                                                                           const char *inSeparators,
                                                                           const char *inQuotes);
KORVA_EXPORT char *KORVA_str_to_upper(char *ioText);
KORVA_EXPORT char *KORVA_str_to_lower(char *ioText);

#endif
