// Library directories: creating, removing and unlocking them, their index file, and the names
// of the stored unit files.
#include "vhdl_analyser/library/index.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "platform/directories.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/library/paths.h"
#include "vhdl_analyser/library/reporting.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/session/session.h"

namespace {

// Keeps a library as a directory holding an index file and unit files whose names encode the unit
// names. The index is a block of fixed words followed by name and path mappings; it is read whole
// into a T_IndexFile, changed in memory and written back through a file replacement. Word 0 holds
// the state, word 1 the version stamp and word 9 the number of mappings. Creation clears what
// stood at the path before writing a fresh index, and unlocking reads, marks and rewrites it. Many
// of the int functions return 0 for success, so their results must not be tested as booleans.
struct T_UnitKind {
    const char *mDirectory;
    const char *mName;
    const char *mDescription;
};

// A row's position is its unit kind number, so kind 4 is "BODY". Inserting or moving a row
// renumbers the kinds after it. Row 0 also serves for numbers out of range.
const T_UnitKind kIndexKinds[kUnitKindCount] = {
    {"", "ILLEGAL", "illegal"},
    {"ENTI", "ENTITY", "entity declaration"},
    {"ARCH", "ARCHITECTURE", "architecture body"},
    {"PACK", "PACKAGE", "package declaration"},
    {"BODY", "BODY_PACKAGE", "package body"},
    {"CONF", "CONFIGURATION", "configuration declaration"},
    {"UDPRIMA", "U_PRIMARY_USER_DEFINED", "user defined primary"},
    {"UDSEUDP", "V_SECONDARY_USER_DEFINED", "user defined secondary"},
    {"UDSEENT", "F_SEC_OF_ENTITY_UD", "user defined secondary of entity"},
    {"UDSEPAC", "Q_SEC_OF_PACKAGE_UD", "user defined secondary of package"},
    {"UDSECON", "D_SEC_OF_CONFIGURATION_UD", "user defined secondary of configuration"},
    {"SDF", "SDF", "sdf"},
    {"MODU", "MODULE", "module"},
    {"PRIM", "R_PRIMITIVE", "primitive"},
    {"UDSEMOD", "N_SEC_OF_MODULE_UD", "user defined secondary of module"},
    {"UDSEPRI", "T_SEC_OF_PRIMITIVE_UD", "user defined secondary of primitive"},
    {"VCONFIG", "D_VERILOG_CONFIG", "implicit verilog configuration declaration"},
    {"OODENT", "G_DERIVED_ENTITY", "derived entity"},
    {"OODARC", "H_DERIVED_ARCHITECTURE", "derived architecture"},
    {"OODSEC", "J_SEC_OF_DERIVED_ENTITY_UD", "user defined secondary of derived entity"},
};

// Zero, negative and too large kinds all get the ILLEGAL row, so callers can use the result
// without checking it.
const T_UnitKind &index_Kind(int inKind) {
    return inKind > 0 && inKind < kUnitKindCount ? kIndexKinds[inKind] : kIndexKinds[0];
}

std::string index_PathOf(const std::string &inLibrary) {
    return inLibrary + "/" + kIndexFileName;
}

} // namespace

// The lowest byte comes first, whatever the machine's own order: 78 56 34 12 gives 0x12345678. The
// caller must make sure that four bytes are there. The top byte is widened to unsigned before the
// shift, because shifting it as an int could reach the sign bit.
uint32_t lib_WordAt(const unsigned char *inBytes) {
    return inBytes[0] | inBytes[1] << 8 | inBytes[2] << 16 |
           static_cast<uint32_t>(inBytes[3]) << 24;
}

// Writes the order lib_WordAt reads; the two must change together.
void lib_AppendWord(std::string &ioBytes, uint32_t inWord) {
    for (int shift = 0; shift < 32; shift += 8)
        ioBytes += static_cast<char>(inWord >> shift & 0xFF);
}

bool lib_ReadWholeFile(const std::string &inPath, std::string &outBytes) {
    FILE *file = fopen(inPath.c_str(), "rb");
    if (file == nullptr)
        return false;
    outBytes.clear();
    char buffer[8192];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, file)) > 0)
        outBytes.append(buffer, count);
    // fread returns 0 both at the end of the file and on an error, and only ferror tells them
    // apart. After an error outBytes still holds the part that was read.
    bool good = ferror(file) == 0;
    fclose(file);
    return good;
}

// Continues from ioDone and returns true both when the buffer is full and when the input ends. The
// caller tells them apart by ioDone, which stays below inCapacity only at the end of the input.
bool lib_ReadInto(int inDescriptor, char *outBuffer, size_t inCapacity, size_t &ioDone) {
    while (ioDone < inCapacity) {
        ssize_t count = read(inDescriptor, outBuffer + ioDone, inCapacity - ioDone);
        // A signal interrupted the read before any data came, so it is tried again.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            break;
        ioDone += static_cast<size_t>(count);
    }
    return true;
}

bool lib_ReadDescriptor(int inDescriptor, size_t inSize, std::string &outBytes) {
    // inSize is only a hint, and the extra byte lets the end be seen without growing. With a hint
    // of 100 and 100 bytes to read, 100 of 101 are filled and the loop ends. With 150 bytes, the
    // 101 fill up, the buffer doubles to 202 and reading goes on. The extra byte also keeps the
    // size above zero, so that doubling works for a hint of 0.
    outBytes.resize(inSize + 1);
    size_t done = 0;
    for (;;) {
        if (!lib_ReadInto(inDescriptor, outBytes.data(), outBytes.size(), done))
            return false;
        if (done < outBytes.size())
            break;
        outBytes.resize(2 * outBytes.size());
    }
    outBytes.resize(done);
    return true;
}

// Once a replacement has begun, it is ended by exactly one call: abandon after a short write,
// otherwise commit, whose result decides the outcome.
bool lib_ReplaceFile(const std::string &inPath, const std::string &inBytes) {
    T_FileReplacement replacement;
    if (!platform_BeginReplacement(inPath.c_str(), replacement))
        return false;
    if (fwrite(inBytes.data(), 1, inBytes.size(), replacement.mFile) != inBytes.size()) {
        platform_AbandonReplacement(replacement);
        return false;
    }
    return platform_CommitReplacement(replacement);
}

// outOpened separates the two failures: false means the index could not be read, and nothing is
// printed here; true with a false result means its contents are damaged. After damage, outIndex
// may hold the mappings that came before the bad one.
bool lib_ReadIndex(const std::string &inLibrary, T_IndexFile &outIndex, bool &outOpened) {
    std::string bytes;
    outOpened = lib_ReadWholeFile(index_PathOf(inLibrary), bytes);
    if (!outOpened)
        return false;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    size_t size = bytes.size();
    bool good = size >= kIndexWords * 4;
    for (size_t i = 0; good && i < kIndexWords; i++)
        outIndex.mWords[i] = lib_WordAt(data + 4 * i);
    outIndex.mMappings.clear();
    size_t offset = kIndexWords * 4;
    // A count or length that runs past the end of the file is a damaged index, never read.
    for (uint32_t i = 0; good && i < outIndex.mWords[9]; i++) {
        std::string texts[2];
        for (std::string &text : texts) {
            // offset never passes size, as the fixed words and each length are checked before it
            // moves. That keeps this unsigned subtraction from wrapping round to a huge number.
            if (size - offset < 4) {
                good = false;
                break;
            }
            uint32_t length = lib_WordAt(data + offset);
            offset += 4;
            // With 10 bytes left, the length word takes 4. A length of 8 then exceeds the
            // remaining 6 and the index is refused.
            if (length > size - offset) {
                good = false;
                break;
            }
            text.assign(bytes, offset, length);
            offset += length;
        }
        if (good)
            outIndex.mMappings.emplace_back(texts[0],
                                            platform_NormalizeSeparators(texts[1].c_str()));
    }
    if (!good && lib_ReportsMessage(VIF_INCORRECT_LIBRARY))
        session_PrintError("%s is not a valid library", inLibrary.c_str());
    return good;
}

bool lib_WriteIndex(const std::string &inLibrary, const T_IndexFile &inIndex) {
    std::string bytes;
    T_IndexFile index = inIndex;
    // The count is taken from the mappings themselves, so callers may add or remove mappings
    // without updating word 9. The change is made in a copy, and the caller's index stays as it
    // was.
    index.mWords[9] = static_cast<uint32_t>(index.mMappings.size());
    for (uint32_t word : index.mWords)
        lib_AppendWord(bytes, word);
    for (const auto &[name, path] : index.mMappings) {
        lib_AppendWord(bytes, static_cast<uint32_t>(name.size()));
        bytes += name;
        lib_AppendWord(bytes, static_cast<uint32_t>(path.size()));
        bytes += path;
    }
    if (lib_ReplaceFile(index_PathOf(inLibrary), bytes))
        return true;
    session_PrintError("QELT is unable to open file %s", index_PathOf(inLibrary).c_str());
    return false;
}

// Returns 0 when the index is written, -1 for an empty path and 1 when the directory or the file
// cannot be made.
int lib_CreateIndex(const std::string &inPath) {
    if (inPath.empty())
        return -1;
    // An old format library has a plain file at inPath, which would block the making of a
    // directory of that name, so it goes first. The results of both removals are ignored, since
    // having nothing to remove is normal.
    lib_RemoveOldFormatLibrary(inPath);
    if (!gSession.mCommand.mKeepExisting)
        lib_RemoveLibraryDirectory(inPath);
    // A directory may still be there, either kept on request or because it had no index file. It
    // is then reused, as lib_MakeDirectory would report failure for it.
    if (!platform_IsDirectory(inPath) && lib_MakeDirectory(inPath) != 0)
        return 1;
    const uint32_t words[kIndexWords] = {kIndexValid,
                                         lib_MakeVersionStamp(),
                                         gSession.mCommand.mNoAmsStamp ? 0 : kIndexAmsStamp,
                                         kIndexStandardCompiler,
                                         0,
                                         0,
                                         0xFFFFFFFF,
                                         0xFFFFFFFF,
                                         0xFFFFFFFF,
                                         0,
                                         0};
    std::string bytes;
    for (uint32_t word : words)
        lib_AppendWord(bytes, word);
    return lib_ReplaceFile(index_PathOf(inPath), bytes) ? 0 : 1;
}

int lib_RemoveLibraryDirectory(const std::string &inPath) {
    // Only a directory that contains an index file is removed, which keeps a mistyped path from
    // wiping an unrelated directory. The -1 means that there was nothing to remove, unlike 1 for a
    // removal that failed.
    if (inPath.empty() || !lib_FileExists(inPath) || !lib_FileExists(index_PathOf(inPath)))
        return -1;
    return lib_RemoveTree(inPath);
}

// Such a library is a "-QELT" directory beside a file, plain or zipped, at inPath itself. Without
// that directory, a file at inPath is not taken for a library and stays.
int lib_RemoveOldFormatLibrary(const std::string &inPath) {
    std::string directory = inPath + "-QELT";
    if (!lib_FileExists(directory))
        return -1;
    if (lib_RemoveTree(directory) != 0)
        return 1;
    if (lib_FileExists(inPath) || lib_FileExists(inPath + ".zip"))
        return lib_RemoveFile(inPath);
    return 0;
}

int lib_Unlock(const std::string &inPath) {
    if (inPath.empty())
        return 1;
    T_IndexFile index;
    bool opened = false;
    if (!lib_ReadIndex(inPath, index, opened)) {
        // lib_ReadIndex reports damaged contents itself. Only when the index could not be read is
        // the reason still to be found: an old format library or none at all.
        if (!opened)
            lib_CheckVersionStamp(inPath);
        return 1;
    }
    // The state is tested before it is changed. If both flags are set, only the busy message
    // appears.
    uint32_t state = index.mWords[0];
    if (state & kIndexBusy)
        session_Print("Library %s was busy, now unlocked", inPath.c_str());
    else if (state & kIndexLocked)
        session_Print("Library %s was locked, now unlocked", inPath.c_str());
    else
        session_Print("Library %s was neither locked nor busy", inPath.c_str());
    index.mWords[0] = lib_MarkValid(state);
    return lib_WriteIndex(inPath, index) ? 0 : 1;
}

// The valid flag decides first: with it set, the stamps settle the result and the other flags are
// not looked at. Without it the answer is 1 even if the message is suppressed.
int lib_CheckIndexState(uint32_t inState, uint32_t inVersion, uint32_t inLanguage,
                        uint32_t inCompilerKind, const std::string &inPath) {
    if (inState & kIndexValid)
        return lib_CheckStamps(inPath, inVersion, inLanguage, inCompilerKind) ? 0 : 1;
    if (!lib_ReportsMessage((inState & (kIndexLocked | kIndexBusy)) != 0 ? VIF_LOCKED_LIBRARY
                                                                         : VIF_INCORRECT_LIBRARY))
        return 1;
    if (inState & kIndexLocked)
        session_PrintError("Library %s is locked", inPath.c_str());
    else if (inState & kIndexBusy)
        session_PrintError("Library %s is busy", inPath.c_str());
    else
        session_PrintError("%s is not a valid library", inPath.c_str());
    return 1;
}

// When cleared, it silences only the "not found" message; the one about an incompatible version
// still appears.
bool gLibReportNotFound = true;

void lib_CheckVersionStamp(const std::string &inPath) {
    std::string bytes;
    // In the old format the file at inPath begins with the version stamp, so its first four bytes
    // are enough to name the version.
    if (lib_FileExists(inPath + "-QELT") && lib_ReadWholeFile(inPath, bytes) && bytes.size() >= 4) {
        if (!lib_ReportsMessage(VIF_INCOMPATIBLE_LIBRARY_VERSION))
            return;
        char version[4];
        lib_UnpackStamp(lib_WordAt(reinterpret_cast<const unsigned char *>(bytes.data())), version);
        session_Print("Library \"%s\" was created with version %c.%c.%c", inPath.c_str(),
                      version[1], version[2], version[3]);
        session_Print("This copy of the compiler has version %c.%c.%c", kSessionMajor,
                      kSessionMinor, kSessionRevision);
        session_PrintError("They are not compatible");
    } else if (lib_ReportsMessage(VIF_PHYSICAL_LIBRARY_NOT_FOUND) && gLibReportNotFound) {
        session_PrintError("Library %s not found", inPath.c_str());
    }
}

// Clears the top byte before setting the valid flag and keeps the lower 24 bits, so flags there
// survive: 0x12000005 becomes 0x00000005 combined with kIndexValid.
uint32_t lib_MarkValid(uint32_t inState) {
    return (inState & 0x00FFFFFF) | kIndexValid;
}

// Each byte holds a printable character, not a number. Characters '5', '3' and '1' give
// 0x20353331, with the space on top.
uint32_t lib_MakeVersionStamp() {
    return static_cast<uint32_t>(' ') << 24 | static_cast<uint32_t>(kSessionMajor) << 16 |
           static_cast<uint32_t>(kSessionMinor) << 8 | static_cast<uint32_t>(kSessionRevision);
}

// Drops the space in the top byte, so the version characters start at index 1. The array has no
// closing zero and must be printed character by character.
void lib_UnpackStamp(uint32_t inWord, char outVersion[4]) {
    outVersion[0] = 0;
    outVersion[1] = static_cast<char>(inWord >> 16 & 0xFF);
    outVersion[2] = static_cast<char>(inWord >> 8 & 0xFF);
    outVersion[3] = static_cast<char>(inWord & 0xFF);
}

const char *lib_UnitKindDirectory(int inKind) {
    return index_Kind(inKind).mDirectory;
}

const char *lib_UnitKindName(int inKind) {
    return index_Kind(inKind).mName;
}

const char *lib_UnitKindDescription(int inKind) {
    return index_Kind(inKind).mDescription;
}

// A negative kind marks an obsolete unit of the positive kind: -2 gives "OBSOLETE ARCHITECTURE".
std::string lib_UnitKindText(int inKind) {
    if (inKind < 0)
        return std::string("OBSOLETE ") + lib_UnitKindName(-inKind);
    return lib_UnitKindName(inKind);
}

// Capitals, digits and underscores stay, a small letter gets a plus before it, and other
// characters become a sign or a three digit decimal code: "Ab$" becomes "A+b%", and a dot becomes
// "+046". As no dot is left in the result, the first dot of a file name starts the suffix, which
// lib_DecodeFileName and lib_RemoveUnitFiles rely on. An empty result means that the name is too
// long, or was empty.
std::string lib_EncodeFileName(const std::string &inName) {
    std::string encoded;
    for (unsigned char c : inName) {
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
            encoded += static_cast<char>(c);
        } else if (c == '$') {
            encoded += '%';
        } else if (c == '/') {
            encoded += '-';
        } else if (c == '\\') {
            encoded += '#';
        } else if (c >= 'a' && c <= 'z') {
            encoded += '+';
            encoded += static_cast<char>(c);
        } else {
            char code[8];
            snprintf(code, sizeof code, "+%03u", c);
            encoded += code;
        }
    }
    // The longest name the library writes is "__", the name and ".vif.obs.zip".
    if (encoded.size() + 14 > 255)
        return std::string();
    return encoded;
}

// Undoes lib_EncodeFileName and splits a secondary unit at the dash: "RTL-CPU.vif" gives the name
// "RTL/CPU" and the primary "CPU". A name without a dash gets "@" as its primary. The result is
// false for a broken code or an unknown suffix, and the outputs must then not be used.
bool lib_DecodeFileName(const std::string &inFile, std::string &outName, std::string &outPrimary,
                        bool &outObsolete) {
    outName.clear();
    outPrimary.clear();
    bool secondary = false;
    size_t i = 0;
    for (; i < inFile.size() && inFile[i] != '.'; i++) {
        char c = inFile[i];
        if (c == '#') {
            c = '\\';
        } else if (c == '%') {
            c = '$';
        } else if (c == '+' && i + 1 < inFile.size()) {
            if (isdigit(static_cast<unsigned char>(inFile[i + 1]))) {
                // A code must have all three digits, or the substring below would take in
                // something else.
                if (i + 3 >= inFile.size() || !isdigit(static_cast<unsigned char>(inFile[i + 2])) ||
                    !isdigit(static_cast<unsigned char>(inFile[i + 3])))
                    return false;
                // atoi reads decimal even after a leading zero, which matches the "%03u" used for
                // encoding: "046" is 46, a dot.
                c = static_cast<char>(atoi(inFile.substr(i + 1, 3).c_str()));
                i += 3;
            } else {
                // Case follows from the plus and not from the letter stored, here and in the
                // capital case below. A file listed as "a+B.vif" still decodes to "Ab".
                c = static_cast<char>(tolower(static_cast<unsigned char>(inFile[++i])));
            }
        } else if (c == '-') {
            outName += '/';
            secondary = true;
            continue;
        } else {
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        }
        outName += c;
        if (secondary)
            outPrimary += c;
    }
    if (!secondary)
        outPrimary = "@";
    std::string suffix = inFile.substr(i);
    outObsolete = suffix == ".vif.obs" || suffix == ".vif.obs.zip";
    return suffix == ".vif" || suffix == ".vif.zip" || outObsolete;
}

// True for directories as well as files. A symbolic link is followed, so one whose target is gone
// counts as missing.
bool lib_FileExists(const std::string &inPath) {
    return access(inPath.c_str(), F_OK) == 0;
}

// Creates one level only, so the parent must exist. A directory that is already there gives 1,
// because create_directory returns false when it made nothing.
int lib_MakeDirectory(const std::string &inPath) {
    std::error_code error;
    return std::filesystem::create_directory(inPath, error) ? 0 : 1;
}

// A stored file is either plain or has ".zip" added, and callers give the plain name. The zipped
// form is tried only if the plain one could not be removed.
int lib_RemoveFile(const std::string &inPath) {
    if (unlink(inPath.c_str()) == 0 || unlink((inPath + ".zip").c_str()) == 0)
        return 0;
    return 1;
}

int lib_RenameFile(const std::string &inFrom, const std::string &inTo) {
    // The target may exist in the other form, which rename would not replace; "X.zip" would then
    // remain beside a new "X". A missing target is normal, so the result is ignored.
    lib_RemoveFile(inTo);
    if (rename(inFrom.c_str(), inTo.c_str()) == 0)
        return 0;
    return rename((inFrom + ".zip").c_str(), (inTo + ".zip").c_str()) == 0 ? 0 : 1;
}

int lib_RemoveTree(const std::string &inPath) {
    std::vector<std::string> names;
    if (!platform_ListDirectory(inPath, names))
        return 1;
    for (const std::string &name : names) {
        // This skips "." and "..", without which the recursion would never end or would climb out
        // of the tree. Other names with a leading dot are kept too, and rmdir then fails because
        // the directory is not empty.
        if (name[0] == '.')
            continue;
        std::string path = inPath + "/" + name;
        std::error_code error;
        // A symbolic link is removed as a link: what it points to stays.
        auto status = std::filesystem::symlink_status(path, error);
        if (status.type() == std::filesystem::file_type::directory) {
            if (lib_RemoveTree(path) != 0)
                return 1;
        } else if (unlink(path.c_str()) != 0) {
            return 1;
        }
    }
    return rmdir(inPath.c_str()) == 0 ? 0 : 1;
}

// Removes the forms of one unit, current or obsolete, plain or zipped, and returns 1 if there were
// none or one could not be removed.
int lib_RemoveUnitFiles(const std::string &inDir, const std::string &inEncodedName) {
    std::vector<std::string> names;
    if (!platform_ListDirectory(inDir, names))
        return 1;
    bool matched = false;
    // The dot after the name is part of the match, so "CPU" takes "CPU.vif" and "CPU.vif.obs.zip"
    // but leaves "CPU2.vif" alone.
    for (const std::string &name : names)
        if (name.size() > inEncodedName.size() &&
            name.compare(0, inEncodedName.size(), inEncodedName) == 0 &&
            name[inEncodedName.size()] == '.') {
            matched = true;
            if (unlink((inDir + "/" + name).c_str()) != 0)
                return 1;
        }
    return matched ? 0 : 1;
}
