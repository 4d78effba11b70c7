// A unit's source is written into fragment files that are concatenated in the order of their
// creation. Three are open at a time; a rotation closes the first two for good and keeps the
// third as the new first, so what writers put into it lands between what was closed and what
// comes after. Generated text goes straight to the files: no unit is held in memory.
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "korva/messages.h"
#include "korva/shell.h"
#include "libvhdl/compiler.h"
#include "platform/files.h"

namespace {

std::string fragments_Path(const std::string &inDirectory, const std::string &inBaseName,
                           long inNumber) {
    char number[16];
    snprintf(number, sizeof number, "_%.05ld.tmp", inNumber);
    return inDirectory + "/" + inBaseName + number;
}

// Closes a fragment whose text is complete; a failed flush is a lost part of the unit.
void fragments_Close(FILE *&ioStream, const std::string &inPath) {
    if (ioStream == nullptr)
        return;
    bool written = ferror(ioStream) == 0;
    written = fclose(ioStream) == 0 && written;
    ioStream = nullptr;
    if (!written) {
        KORVA_Error("unable to write temporary file '%s'\n", inPath.c_str());
        throw VHDL_BadFile();
    }
}

// Appends the fragment's text to the unit's source; false when it cannot be read.
bool fragments_Append(const std::string &inPath, FILE *inTarget) {
    FILE *fragment = fopen(inPath.c_str(), "r");
    if (fragment == nullptr)
        return false;
    char piece[1024];
    size_t count;
    while ((count = fread(piece, 1, sizeof piece, fragment)) > 0)
        fwrite(piece, 1, count, inTarget);
    bool read = ferror(fragment) == 0;
    fclose(fragment);
    return read;
}

} // namespace

FILE *VHDL_Compiler::OpenFragment(int inSlot) {
    mFragmentCount++;
    mFragmentPaths[inSlot] = fragments_Path(mOutputDirectory, mBaseName, mFragmentCount);
    mFragments[inSlot] = fopen(mFragmentPaths[inSlot].c_str(), "w");
    if (mFragments[inSlot] == nullptr) {
        KORVA_Error("unable to open temporary file for writing in directory '%s'\n",
                    mOutputDirectory.c_str());
        throw VHDL_BadFile();
    }
    return mFragments[inSlot];
}

void VHDL_Compiler::RotateFragmentFiles() {
    mStream = nullptr;
    fragments_Close(mFragments[0], mFragmentPaths[0]);
    fragments_Close(mFragments[1], mFragmentPaths[1]);
    if (mFragments[2] != nullptr) {
        mFragments[0] = mFragments[2];
        mFragmentPaths[0] = mFragmentPaths[2];
        mFragments[2] = nullptr;
    }
    if (mFragments[0] == nullptr)
        OpenFragment(0);
    OpenFragment(1);
    OpenFragment(2);
}

bool VHDL_Compiler::MergeFragmentFiles(const char *inDirectory, const char *inBaseName) {
    for (int slot = 0; slot < kVhdlFragments; slot++)
        fragments_Close(mFragments[slot], mFragmentPaths[slot]);
    const char *expanded = KORVA_TclExpandPath(inDirectory);
    std::string source =
        std::string(expanded != nullptr ? expanded : inDirectory) + "/" + inBaseName + ".cpp";
    // The source replaces an older one only once it is complete.
    T_FileReplacement target;
    if (!platform_BeginReplacement(source.c_str(), target)) {
        KORVA_Error("ERROR: unable to open the output file '%s' for writing\n", source.c_str());
        throw VHDL_BadFile();
    }
    for (long n = 1; n <= mFragmentCount; n++) {
        std::string fragment = fragments_Path(mOutputDirectory, mBaseName, n);
        if (!fragments_Append(fragment, target.mFile)) {
            platform_AbandonReplacement(target);
            KORVA_Error("ERROR: unable to open the input file '%s' for reading\n",
                        fragment.c_str());
            throw VHDL_BadFile();
        }
        unlink(fragment.c_str());
    }
    if (!platform_CommitReplacement(target)) {
        KORVA_Error("unable to write the output file '%s' (%s)\n", source.c_str(), strerror(errno));
        throw VHDL_BadFile();
    }
    return true;
}
