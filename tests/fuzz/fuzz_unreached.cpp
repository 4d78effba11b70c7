// Kernel services that the module translators link for the build that follows a translation,
// which the fuzz targets of the translators never reach: each ends the process if it is.
#include <cstdlib>
#include <string>

#include "kernel/compiled/libcatalog.h"
#include "kernel/compiled/toolchain.h"
#include "kernel/compiled/vord.h"
#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/netlist/subckt.h"
#include "korva/files.h"
#include "korva/settings.h"
#include "korva/shell.h"

bool compiler_ReadSettings(T_CompileSettings *) {
    abort();
}
std::string compiler_LibraryWord(const T_CompileSettings &, const std::string &) {
    abort();
}
int16_t KORVA_Compile(const char *, const char *, const char *const *) {
    abort();
}
int16_t KORVA_Link(const char *, const char *, const char *, const char *, const char *const *,
                   const char *) {
    abort();
}
int32_t KORVA_GetPrivateProfileString(const char *, const char *, const char *, char *, int32_t,
                                      const char *) {
    abort();
}
const char *KORVA_GetPreferenceFile() {
    abort();
}
int32_t KORVA_GetFullPathName(const char *, int32_t, char *, char **) {
    abort();
}
void catalog_CatalogDirectory(const char *, int16_t) {
    abort();
}
int16_t file_Exists(const char *) {
    abort();
}
int32_t file_GetModificationTime(const char *) {
    abort();
}
int16_t file_IsOlderThan(const char *, const char *) {
    abort();
}
// The definition store the module compilation command reads a definition into.
T_SubcktStore gSubckts;
void subckt_FreeEntry(T_SubcktDefinition *) {
    abort();
}
int16_t circuit_CreateTables() {
    abort();
}
void circuit_FreeTables() {
    abort();
}
T_SubcktDefinition *subckt_ReadDefinitions(const char *, FILE *, T_LineOrigin *, const char *,
                                           const char *, int16_t, const char *, int16_t) {
    abort();
}
int16_t vord_CheckModuleLibrary(const char *, const char *) {
    abort();
}
VORD_MODULE *vord_FindLoadedModel(const char *) {
    abort();
}
int16_t vord_LoadModuleLibrary(VORD_MODULE *) {
    abort();
}
int16_t vord_UnloadModuleLibrary(VORD_MODULE *) {
    abort();
}
