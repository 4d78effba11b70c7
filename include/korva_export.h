/* Export and attribute macros shared by every public header of the kernel. */
#ifndef KORVA_EXPORT_H
#define KORVA_EXPORT_H

#ifdef __cplusplus
#define KORVA_EXTERN_C extern "C"
#else
#define KORVA_EXTERN_C extern
#endif

/* Marks a name that libkorva.so publishes; everything else stays hidden. */
#define KORVA_EXPORT KORVA_EXTERN_C __attribute__((visibility("default")))

/* printf-style checking of the format argument at position f, arguments from a (0 for va_list). */
#define KORVA_PRINTF(f, a) __attribute__((format(printf, f, a)))

#endif
