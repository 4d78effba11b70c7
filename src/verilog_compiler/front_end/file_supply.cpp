// The files the lexer reads, as the session hands them out: the queued design files one after
// another, the files of "`include" directives with the stack of their including files, and the
// dependency index that records, per design file, every file it included.
#include <sys/stat.h>

#include <string>

#include "korva/services.h"
#include "platform/paths.h"
#include "verilog_compiler/front_end/index_files.h"
#include "verilog_compiler/front_end/session.h"

namespace {

// An open include: where to resume in the including file, and the included file's absolute
// path, which no nested include may open again.
struct T_IncludeFrame : V2K_Allocated {
    int32_t mFile;
    int32_t mLine;
    V2K_InternedString mPath;
};

// Includes nested deeper than this are refused rather than followed until memory runs out.
constexpr int32_t kMaxIncludeDepth = 64;

std::string fileSupply_Absolute(const char *inPath) {
    std::string path;
    if (!platform_MakeAbsolute(inPath, path))
        path = inPath;
    return path;
}

// The stream of a readable regular file, or null.
FILE *fileSupply_OpenRegular(const char *inPath) {
    FILE *file = fopen(inPath, "r");
    struct stat status;
    if (file != nullptr && (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode))) {
        fclose(file);
        file = nullptr;
    }
    return file;
}

} // namespace

FILE *V2K_Session::openSourceFile(const char *inPath, bool inPrint, bool inComplain) {
    FILE *file = fileSupply_OpenRegular(inPath);
    if (file == nullptr) {
        if (inComplain)
            mMessages->print("%s is not a valid file\n", inPath);
        return nullptr;
    }
    fgetc(file);
    if (ferror(file) != 0) {
        fclose(file);
        if (inComplain)
            mMessages->print("can not read file %s\n", inPath);
        return nullptr;
    }
    rewind(file);
    if (inPrint)
        mMessages->print((mLibraryFlags & V2K_LIBRARY_FILES) != 0 ? "Analysing library file %s\n"
                                                                  : "Analysing design file %s\n",
                         inPath);
    return file;
}

int V2K_Session::checkSourceFile(const char *inPath, bool inPrint, bool inComplain) {
    FILE *file = openSourceFile(inPath, inPrint, inComplain);
    if (file == nullptr)
        return 0;
    fclose(file);
    return 1;
}

const char *V2K_Session::takeSourceFile(FILE **outStream) {
    *outStream = nullptr;
    while (mSourceList != nullptr && mSourceList->count() > 0) {
        auto index = static_cast<int32_t>(reinterpret_cast<intptr_t>(mSourceList->at(0)));
        mSourceList->remove(0, 1);
        mFilesLeft = static_cast<int32_t>(mSourceList->count());
        const char *name = mFileNames->name(index);
        *outStream = openSourceFile(name, true, true);
        if (*outStream == nullptr) {
            // It was there when it was queued; a file that cannot be read now fails the parse,
            // and the files after it are still read.
            mMessages->report(V2K_SEVERITY_ERROR, V2K_MSG_FILE_MISSING, nullptr, 0, name);
            mParseOk = false;
            continue;
        }
        mCurrentFile = index;
        mDesignPath = V2K_InternedString(fileSupply_Absolute(name).c_str());
        return name;
    }
    return nullptr;
}

const char *V2K_Session::firstSourceFile(FILE **outStream) {
    freeIncludeStack();
    return takeSourceFile(outStream);
}

const char *V2K_Session::nextSourceFile(bool *outEnd, int32_t *outLine, FILE **outStream) {
    *outStream = nullptr;
    *outEnd = false;
    if (includeDepth() > 0) {
        auto *frame = static_cast<T_IncludeFrame *>(mIncludeStack->pop());
        mCurrentFile = frame->mFile;
        *outLine = frame->mLine;
        delete frame;
        mMessages->print("Back to file: %s.\n", currentFileName());
        return nullptr;
    }
    const char *name = takeSourceFile(outStream);
    *outEnd = name == nullptr;
    *outLine = 1;
    return name;
}

FILE *V2K_Session::openInclude(const char *inName, int32_t inLine) {
    // Names written on Windows use '\' as well.
    std::string name = platform_NormalizeSeparators(inName);
    std::string path = name;
    FILE *file = fileSupply_OpenRegular(path.c_str());
    for (size_t i = 0;
         file == nullptr && mIncludeDirectories != nullptr && i < mIncludeDirectories->count();
         i++) {
        path = platform_JoinPath(static_cast<const char *>(mIncludeDirectories->at(i)), name);
        file = fileSupply_OpenRegular(path.c_str());
    }
    if (file == nullptr && !mSystemIncludeDirectory.isNull()) {
        path = platform_JoinPath(mSystemIncludeDirectory.text(), name);
        file = fileSupply_OpenRegular(path.c_str());
    }
    if (file == nullptr) {
        reportAtCurrentFile(V2K_SEVERITY_ERROR, V2K_MSG_FILE_MISSING, inLine, inName);
        mParseOk = false;
        return nullptr;
    }

    // A file that includes itself, directly or through others, would be read forever.
    V2K_InternedString absolute(fileSupply_Absolute(path.c_str()).c_str());
    bool open = absolute == mDesignPath || includeDepth() >= kMaxIncludeDepth;
    for (int32_t i = 0; !open && i < includeDepth(); i++)
        open = static_cast<T_IncludeFrame *>(mIncludeStack->at(i))->mPath == absolute;
    if (open) {
        fclose(file);
        reportAtCurrentFile(V2K_SEVERITY_ERROR, V2K_MSG_RECURSION_LIMIT, inLine);
        mParseOk = false;
        return nullptr;
    }

    mMessages->print("Analysing included file: %s.\n", path.c_str());
    const char *index = VERILOG_DependencyIndexPath();
    if (*index != '\0' && !mDesignPath.isNull())
        SERVICE_WritePrivateProfileString(mDesignPath.text(), absolute.text(), "yes", index);
    if (mIncludeStack == nullptr)
        mIncludeStack = new V2K_Stack();
    auto *frame = new T_IncludeFrame();
    frame->mFile = mCurrentFile;
    frame->mLine = inLine;
    frame->mPath = absolute;
    mIncludeStack->push(frame);
    mCurrentFile = mFileNames->add(path.c_str());
    return file;
}

void V2K_Session::freeIncludeStack() {
    while (includeDepth() > 0)
        delete static_cast<T_IncludeFrame *>(mIncludeStack->pop());
    delete mIncludeStack;
    mIncludeStack = nullptr;
}

void V2K_Session::setSystemIncludeDirectory(const char *inDirectory) {
    mSystemIncludeDirectory = inDirectory != nullptr && *inDirectory != '\0'
                                  ? V2K_InternedString(inDirectory)
                                  : V2K_InternedString();
}

void V2K_Session::setCurrentFile(const char *inName) {
    mCurrentFile = mFileNames->add(inName);
}

const char *V2K_Session::currentFileName() const {
    const char *name = mFileNames->name(mCurrentFile);
    return name != nullptr ? name : V2K_NO_FILE_INFO;
}

int V2K_Session::reportAtCurrentFile(int inSeverity, int inNumber, int32_t inLine,
                                     const char *inArgument) {
    return mMessages->report(inSeverity, inNumber, currentFileName(), inLine, inArgument);
}
