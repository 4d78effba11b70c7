// Library search contexts.
#include "verilog_compiler/front_end/library_search.h"

V2K_Library::~V2K_Library() {
    for (size_t i = 0; i < mEntries.count(); i++)
        delete entry(i);
    delete mExtensions;
}

void V2K_Library::addExtension(const char *inExtension) {
    if (mExtensions == nullptr)
        mExtensions = new V2K_PtrArray(2);
    mExtensions->append(const_cast<char *>(V2K_InternedString(inExtension).text()));
}

void V2K_Library::addReference(V2K_Object *inInstantiation) {
    mReferences.insertUnique(inInstantiation);
    mChanged = true;
}

int V2K_Library::removeReference(V2K_Object *inInstantiation) {
    if (!mReferences.removeKey(inInstantiation, nullptr))
        return 0;
    if (mReferences.count() == 0)
        mChanged = false;
    return 1;
}

int V2K_Library::resolve(V2K_Session &, V2K_Lib *) {
    // STANDIN: the search of the directories and files for unbound instantiations, and the
    // "uselib_work" library that receives what it finds, come with the library search. Until
    // the parser makes instantiations there is nothing to bind.
    return 1;
}
