// Reading one definition from a library file that the catalogue named: a whole file, or the
// region of a larger file between the offsets the catalogue recorded. Enciphered files are
// read from their plain text in memory, and no message of this reader shows a line of it.
#include "kernel/netlist/library.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/text.h"
#include "kernel/netlist/cipher.h"
#include "kernel/netlist/linereader.h"
#include "kernel/netlist/macro.h"
#include "kernel/netlist/parse.h"
#include "kernel/netlist/subckt.h"
#include "korva/files.h"
#include "korva/libraries.h"
#include "korva/messages.h"

namespace {

// One library file while a definition is read from it. openLibrary fills it from the catalogue,
// the readers grow mLine through it, and closeLibrary releases the stream and both buffers, which
// it owns.
struct T_LibraryFile {
    char mPath[KORVA_PATH_SIZE];
    char mDescription[KORVA_PATH_SIZE];
    // Offsets into the text that mFile delivers, so into the plain text of an enciphered file. A
    // negative start means no seek, a negative end means reading to the end of the file.
    int32_t mStart;
    int32_t mEnd;
    bool mEnciphered;
    FILE *mFile;
    char *mPlain; // the deciphered text the file reads
    char *mLine;
    // Belongs to mLine: the line readers update both together when they grow the buffer.
    int32_t mCapacity;
    T_LineOrigin mOrigin;
};

// What a reader of this file may show of one of its lines.
const char *shown(const T_LibraryFile &inLibrary, const char *inLine) {
    return inLibrary.mEnciphered ? "" : inLine;
}

// The stream goes before mPlain, because for an enciphered file it reads from that memory. The
// pointers are cleared, so closing twice releases nothing twice.
void closeLibrary(T_LibraryFile &ioLibrary) {
    if (ioLibrary.mFile != nullptr)
        fclose(ioLibrary.mFile);
    free(ioLibrary.mPlain);
    free(ioLibrary.mLine);
    ioLibrary.mFile = nullptr;
    ioLibrary.mPlain = nullptr;
    ioLibrary.mLine = nullptr;
}

// Opens the file the catalogue gives for the name under the plain kind, else under the
// enciphered one (none for macros). 0 when neither is catalogued, -1 after an error, 1 open.
int openLibrary(const char *inName, const char *inKind, const char *inEncipheredKind,
                T_LibraryFile &outLibrary) {
    // The line readers need a null buffer with capacity 0 to start from: their first reallocation
    // then yields 1024 bytes.
    outLibrary = {};
    const char *kinds[] = {inKind, inEncipheredKind};
    bool found = false;
    for (const char *kind : kinds) {
        if (kind != nullptr && KORVA_FindFileDirectory(inName, kind, nullptr, outLibrary.mPath,
                                                       outLibrary.mDescription, &outLibrary.mStart,
                                                       &outLibrary.mEnd, nullptr)) {
            // Compares pointers, not text: kind is one of the two arguments themselves.
            outLibrary.mEnciphered = kind == inEncipheredKind;
            found = true;
            break;
        }
    }
    // Not being catalogued is no error here, so nothing is reported; the -1 returns below have
    // each printed a message.
    if (!found)
        return 0;
    FILE *file = file_OpenText(outLibrary.mPath);
    if (file == nullptr) {
        KORVA_Error("unable to open library file '%s'\n", outLibrary.mPath);
        return -1;
    }
    if (outLibrary.mEnciphered) {
        // From here on the plain text is the stream, so the enciphered file is closed whether or
        // not deciphering worked.
        outLibrary.mFile = cipher_OpenPlainText(file, &outLibrary.mPlain);
        fclose(file);
        if (outLibrary.mFile == nullptr) {
            KORVA_Error("unable to decrypt library file '%s'\n", outLibrary.mPath);
            return -1;
        }
        KORVA_Message("Processing encrypted library file: %s\n", outLibrary.mDescription);
    } else {
        outLibrary.mFile = file;
        KORVA_Message("Processing library file: %s\n", outLibrary.mDescription);
    }
    return 1;
}

// Reports why no line came: the end of the region, a stream error or exhausted memory.
void reportNoLine(const T_LibraryFile &inLibrary, int16_t inRead) {
    // The two readers number their results differently (2 and -1 for exhausted memory), but
    // neither uses the other's value for anything else, so one test serves both.
    if (inRead == NETLIST_LINE_NO_MEMORY || inRead == NETLIST_RAW_NO_MEMORY)
        KORVA_Error("unable to read library file '%s' (out of memory)\n", inLibrary.mPath);
    else if (ferror(inLibrary.mFile))
        KORVA_Error("unable to read library file '%s' (read error)\n", inLibrary.mPath);
    else
        KORVA_Error("unable to read library file '%s' (line read error)\n", inLibrary.mPath);
}

// The next logical line of the region, upper-cased; the first one is read from its start.
int16_t readLine(T_LibraryFile &ioLibrary, bool inFirst) {
    if (inFirst)
        netlist_BeginOriginAt(&ioLibrary.mOrigin, ioLibrary.mPath, ioLibrary.mFile,
                              ioLibrary.mStart);
    // Only the first call seeks. Later calls pass -1 and go on where the stream stands; passing
    // mStart again would deliver the first line over and over. The end is passed every time
    // because the reader keeps no state between calls.
    return netlist_ReadLine(ioLibrary.mFile, &ioLibrary.mLine, &ioLibrary.mCapacity, 0,
                            gCircuit.mOptions.mDollarIdentifiers, inFirst ? ioLibrary.mStart : -1,
                            ioLibrary.mEnd, &ioLibrary.mOrigin);
}

// Parses the lines left in the region at the top level (the cards a definition uses).
bool parseRest(T_LibraryFile &ioLibrary) {
    int16_t read;
    while ((read = readLine(ioLibrary, false)) == NETLIST_LINE_READ) {
        if (!netlist_ParseEntry(ioLibrary.mPath, nullptr, nullptr, ioLibrary.mLine)) {
            KORVA_Error("unable to parse library file '%s'\n%s\n", ioLibrary.mPath,
                        shown(ioLibrary, ioLibrary.mLine));
            return false;
        }
    }
    // A read error also arrives as NETLIST_LINE_END, since the reader sees EOF for both; only
    // ferror tells a finished region from a broken one.
    if (read == NETLIST_LINE_END && !ferror(ioLibrary.mFile))
        return true;
    reportNoLine(ioLibrary, read);
    return false;
}

// The region must open with the .SUBCKT line. The definition reader continues from the same stream
// and origin, and parseRest then takes whatever lines it left.
T_SubcktDefinition *readSubckt(const char *inName, T_LibraryFile &ioLibrary) {
    int16_t read = readLine(ioLibrary, true);
    if (read != NETLIST_LINE_READ) {
        reportNoLine(ioLibrary, read);
        return nullptr;
    }
    // One spelling is enough: the reader has upper-cased the line, skipped leading blanks and
    // turned tabs into blanks, so ".subckt", a tab and "amp" arrive as ".SUBCKT AMP". The eighth
    // character, the blank, keeps longer keywords out.
    if (strncmp(ioLibrary.mLine, ".SUBCKT ", 8) != 0) {
        KORVA_Error("unable to read library file '%s' (expected .SUBCKT keyword)\n%s\n",
                    ioLibrary.mPath, shown(ioLibrary, ioLibrary.mLine));
        return nullptr;
    }
    char outputDir[KORVA_PATH_SIZE];
    // The directory is optional: when its name cannot be built, null is passed and reading goes
    // on.
    bool haveOutputDir = file_BuildOutputDirName(outputDir) == 0;
    T_SubcktDefinition *definition = subckt_ReadDefinitions(
        ioLibrary.mLine, ioLibrary.mFile, &ioLibrary.mOrigin, ioLibrary.mPath,
        haveOutputDir ? outputDir : nullptr, 0, nullptr, gCircuit.mOptions.mDollarIdentifiers);
    if (definition == nullptr) {
        KORVA_Error("unable to parse library file '%s'\n%s\n", ioLibrary.mPath,
                    shown(ioLibrary, ioLibrary.mLine));
        return nullptr;
    }
    // Case is ignored because the line was upper-cased while the requested name may be in any
    // case.
    if (strcasecmp(definition->mName, inName) != 0) {
        KORVA_Error("library file '%s' contains .SUBCKT %s (name/content mismatch)\n",
                    ioLibrary.mPath, definition->mName);
        return nullptr;
    }
    // A definition that was read well is still withheld when a later line of the region fails.
    return parseRest(ioLibrary) ? definition : nullptr;
}

bool readModel(const char *inName, T_LibraryFile &ioLibrary) {
    int16_t read = readLine(ioLibrary, true);
    if (read != NETLIST_LINE_READ) {
        reportNoLine(ioLibrary, read);
        return false;
    }
    // The parser's untyped result is read here as the name of the model, which the check below
    // compares with the requested one.
    const auto *model = static_cast<const char *>(
        netlist_ParseEntryResult(ioLibrary.mPath, nullptr, nullptr, ioLibrary.mLine));
    if (model == nullptr) {
        KORVA_Error("unable to parse library file '%s'\n%s\n", ioLibrary.mPath,
                    shown(ioLibrary, ioLibrary.mLine));
        return false;
    }
    if (strcasecmp(model, inName) != 0) {
        KORVA_Error("library file '%s' contains .MODEL %s (name/content mismatch)\n",
                    ioLibrary.mPath, model);
        return false;
    }
    return parseRest(ioLibrary);
}

// Reads raw lines, so a '+' line stays a line of its own instead of being joined. macro_Define
// gets the first line and takes the stream to read on from there; unlike the other two readers, no
// rest of the region is parsed.
bool readMacro(const char *inName, T_LibraryFile &ioLibrary) {
    // The raw reader takes no start offset, so the seek is done here.
    if (ioLibrary.mStart >= 0 && fseeko(ioLibrary.mFile, ioLibrary.mStart, SEEK_SET) != 0) {
        KORVA_Error("unable to read library file '%s' (read error)\n", ioLibrary.mPath);
        return false;
    }
    int16_t read = netlist_ReadRawLine(ioLibrary.mFile, &ioLibrary.mLine, &ioLibrary.mCapacity, 0,
                                       gCircuit.mOptions.mDollarIdentifiers);
    if (read != NETLIST_RAW_READ) {
        reportNoLine(ioLibrary, read);
        return false;
    }
    char name[kNetlistWordSize];
    if (!macro_Define(ioLibrary.mLine, ioLibrary.mFile, gCircuit.mOptions.mDollarIdentifiers,
                      name)) {
        // The line is shown without shown(): library_LoadMacro passes no enciphered kind, so this
        // file is always a plain one.
        KORVA_Error("unable to parse library file '%s'\n%s\n", ioLibrary.mPath, ioLibrary.mLine);
        return false;
    }
    if (strcasecmp(name, inName) != 0) {
        KORVA_Error("library file '%s' contains DEFINE_MACRO %s (name/content mismatch)",
                    ioLibrary.mPath, name);
        return false;
    }
    return true;
}

} // namespace

// Null covers both a name that is not catalogued and a failed read; only the failure leaves an
// error message.
T_SubcktDefinition *library_LoadSubckt(const char *inName) {
    T_LibraryFile library;
    if (openLibrary(inName, ".ckt", ".tkc", library) <= 0)
        return nullptr;
    T_SubcktDefinition *definition = readSubckt(inName, library);
    closeLibrary(library);
    return definition;
}

// As with sub-circuits, 0 does not tell a missing model from a failed one. A model that parsed
// also counts as failed when a later line of its region does not.
int16_t library_LoadModel(const char *inName) {
    T_LibraryFile library;
    if (openLibrary(inName, ".mdl", ".ldm", library) <= 0)
        return 0;
    bool read = readModel(inName, library);
    closeLibrary(library);
    return read ? 1 : 0;
}

// The null kind makes openLibrary skip its second search, so only ".mac" entries are found.
int16_t library_LoadMacro(const char *inName) {
    T_LibraryFile library;
    if (openLibrary(inName, ".mac", nullptr, library) <= 0)
        return 0;
    bool read = readMacro(inName, library);
    closeLibrary(library);
    return read ? 1 : 0;
}
