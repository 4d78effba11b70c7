// The analysed library on disk: its directory, the "__index" file with its state word and
// stamps, the unit-kind subdirectories and the file names of stored units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr uint32_t kIndexBusy = 0x01000000;
constexpr uint32_t kIndexLocked = 0x02000000;
constexpr uint32_t kIndexValid = 0x04000000;
constexpr uint32_t kIndexAmsStamp = 0x40000000;
constexpr uint32_t kIndexStandardCompiler = 0x80000000;
constexpr size_t kIndexWords = 11;
constexpr int kUnitKindCount = 20;
constexpr const char *kIndexFileName = "__index";

// The eleven leading words of an index and its own mapping records.
struct T_IndexFile {
    uint32_t mWords[kIndexWords] = {};
    std::vector<std::pair<std::string, std::string>> mMappings;
};

// Reads an index, checking every length against the file's size; false when it cannot be
// opened (outOpened false) or is malformed (outOpened true, message given).
bool lib_ReadIndex(const std::string &inLibrary, T_IndexFile &outIndex, bool &outOpened);
// Writes the index beside the old one and renames it into place; false after a message.
bool lib_WriteIndex(const std::string &inLibrary, const T_IndexFile &inIndex);

// The not-found report of lib_CheckVersionStamp; createstd turns it off while it looks for
// the working library.
extern bool gLibReportNotFound;

int lib_CreateIndex(const std::string &inPath);
int lib_RemoveLibraryDirectory(const std::string &inPath);
int lib_RemoveOldFormatLibrary(const std::string &inPath);
int lib_Unlock(const std::string &inPath);
int lib_CheckIndexState(uint32_t inState, uint32_t inVersion, uint32_t inLanguage,
                        uint32_t inCompilerKind, const std::string &inPath);
void lib_CheckVersionStamp(const std::string &inPath);

uint32_t lib_MarkValid(uint32_t inState);
uint32_t lib_MakeVersionStamp();
void lib_UnpackStamp(uint32_t inWord, char outVersion[4]);

const char *lib_UnitKindDirectory(int inKind);
const char *lib_UnitKindName(int inKind);
// The kind as messages name it ("entity declaration").
const char *lib_UnitKindDescription(int inKind);
std::string lib_UnitKindText(int inKind);

// Unit name to file name; empty when the file name would pass 255 bytes with its suffixes.
std::string lib_EncodeFileName(const std::string &inName);
// File name to unit name and primary name; false when the file is not a unit file.
bool lib_DecodeFileName(const std::string &inFile, std::string &outName, std::string &outPrimary,
                        bool &outObsolete);

bool lib_FileExists(const std::string &inPath);
int lib_MakeDirectory(const std::string &inPath);
int lib_RemoveFile(const std::string &inPath);
int lib_RenameFile(const std::string &inFrom, const std::string &inTo);
int lib_RemoveTree(const std::string &inPath);
int lib_RemoveUnitFiles(const std::string &inDir, const std::string &inEncodedName);

// Little-endian 32-bit words of library files.
uint32_t lib_WordAt(const unsigned char *inBytes);
void lib_AppendWord(std::string &ioBytes, uint32_t inWord);
// The whole file; false when it cannot be read.
bool lib_ReadWholeFile(const std::string &inPath, std::string &outBytes);
// Reads into the buffer from ioDone up to its capacity or the end of the file.
bool lib_ReadInto(int inDescriptor, char *outBuffer, size_t inCapacity, size_t &ioDone);
// Everything left to read from a descriptor (left open), of about the size given.
bool lib_ReadDescriptor(int inDescriptor, size_t inSize, std::string &outBytes);
// Writes beside the target and renames into place; false (errno set) on any failure.
bool lib_ReplaceFile(const std::string &inPath, const std::string &inBytes);
