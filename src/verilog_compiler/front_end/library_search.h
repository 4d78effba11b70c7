// Library search contexts: the "-y" directories and "-v" files of one argument list, the
// "+libext+" extensions, and the instantiations made while the context was current, which the
// search tries to bind to modules found in the libraries.
#pragma once

#include "verilog_compiler/front_end/arrays.h"
#include "verilog_compiler/front_end/hash_tables.h"
#include "verilog_compiler/front_end/strings.h"

class V2K_Lib;
class V2K_Object;
class V2K_Session;

class V2K_LibrarySource : public V2K_Allocated {
public:
    enum Kind {
        DIRECTORY,
        FILE,
        LIBRARY,
    };

    explicit V2K_LibrarySource(const char *inName) : mName(inName) {}
    virtual ~V2K_LibrarySource() = default;
    V2K_LibrarySource(const V2K_LibrarySource &) = delete;
    V2K_LibrarySource &operator=(const V2K_LibrarySource &) = delete;

    virtual Kind kind() const = 0;
    const char *name() const { return mName.text(); }

private:
    V2K_InternedString mName;
};

// "-y": a directory of files named after the modules they hold.
class V2K_LibraryDirectory : public V2K_LibrarySource {
public:
    using V2K_LibrarySource::V2K_LibrarySource;
    Kind kind() const override { return DIRECTORY; }
};

// "-v": a file of modules.
class V2K_LibraryFile : public V2K_LibrarySource {
public:
    using V2K_LibrarySource::V2K_LibrarySource;
    Kind kind() const override { return FILE; }
};

// "lib=" of a "`uselib" directive: a library by name.
class V2K_LibraryName : public V2K_LibrarySource {
public:
    using V2K_LibrarySource::V2K_LibrarySource;
    Kind kind() const override { return LIBRARY; }
};

class V2K_Library : public V2K_Allocated {
public:
    V2K_Library() = default;
    ~V2K_Library();
    V2K_Library(const V2K_Library &) = delete;
    V2K_Library &operator=(const V2K_Library &) = delete;

    // Takes the source over.
    void addEntry(V2K_LibrarySource *inSource) { mEntries.append(inSource); }
    size_t entryCount() const { return mEntries.count(); }
    V2K_LibrarySource *entry(size_t inIndex) const {
        return static_cast<V2K_LibrarySource *>(mEntries.at(inIndex));
    }
    void addExtension(const char *inExtension);
    // The extensions as interned texts, or null before the first.
    const V2K_PtrArray *extensions() const { return mExtensions; }

    void addReference(V2K_Object *inInstantiation);
    // 1 when the instantiation was referenced here; an emptied set clears the changed mark.
    int removeReference(V2K_Object *inInstantiation);
    const V2K_HashSet &references() const { return mReferences; }
    bool changed() const { return mChanged; }

    // Searches the entries for the modules the references need; the result of the last search.
    int resolve(V2K_Session &ioSession, V2K_Lib *inDesignLibrary);

private:
    V2K_PtrArray mEntries{2};
    V2K_PtrArray *mExtensions = nullptr;
    V2K_HashSet mReferences{V2K_IdentityEqual, V2K_IdentityHash, 1};
    bool mChanged = false;
};
