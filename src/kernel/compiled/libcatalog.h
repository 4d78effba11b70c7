// The model library catalogue: every definition a circuit may take from a library (macro,
// sub-circuit and model files, behavioural modules, the definitions inside ".lib" files),
// indexed by name and kind in two lists. The global list holds the user's libraries, read at
// start-up; the circuit list the libraries the loaded circuit names, freed with the circuit.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

enum : int16_t { CATALOG_GLOBAL = 0, CATALOG_CIRCUIT = 1 };

// Catalogues a file by its extension, or a directory tree, into a list.
void catalog_CatalogDirectory(const char *inPath, int16_t inList);
// Catalogues the C module libraries (".amd", ".dmd") in the netlist's own folder, not below
// it, into the circuit list: a module built beside its netlist is found before the libraries
// the netlist names.
void catalog_CatalogModulesBeside(const char *inNetlist);
// Records the start of every definition of a library file. Unless told not to, the library is
// first preprocessed into a file with the target extension, which is then what is indexed.
void catalog_IndexLibraryFile(const char *inLibrary, int16_t inList, const char *inTargetExtension,
                              int16_t inNoPreprocess);
// Builds the global list from the library paths of the user's preferences; 0 when its report
// file cannot be made.
int16_t catalog_PreprocessUserLibraries();
// The report of a cataloguing of the user's libraries, opened as the kernel's report:
// "KorvaLibPP.rpt" in the folder of KORVA_USERLIB (made when missing), else a new temporary
// file. 1 opened; 0 the folder could not be made; -1 the report could not be made or opened.
int16_t catalog_OpenUserLibraryReport(std::string &outPath);
// Catalogues one of the user's library paths into the global list; the first one without
// KORVA_USERLIB warns that the variable is missing.
void catalog_AddUserLibrary(const char *inPath, bool &ioWarned);
// Closes the report: an empty one is deleted, another one shown in an editor.
void catalog_CloseUserLibraryReport(const std::string &inPath);
// Catalogues the built-in VHDL unit libraries of the active tool chain (lib/gcc) into the global
// list.
void catalog_CatalogBuiltInVhdlUnits();
// Records a whole-file definition met while a netlist or library file is read; 1, or 0 after
// a message.
int16_t catalog_RegisterDefinition(const char *inPath, const char *inName, const char *inKind,
                                   const char *inOrigin);
// 1 when a library file that a lookup returned was modified after the time.
int16_t catalog_AnyLibraryChanged(time_t inTime);
void catalog_ClearUsedMarks();
void catalog_FreeLibraryList();
void catalog_FreeCircuitLibraryList();
