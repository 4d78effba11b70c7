// The compiler's allocation hooks: every front-end and generator object is allocated through
// V2K_Malloc and released through V2K_Free, which hand the request to the program-wide
// allocator when one is installed (the session installs the small-object pool) and to the
// system heap otherwise.
#pragma once

#include <cstddef>

// The interface of a program-wide allocator; destroying it releases everything it handed out.
class V2K_Allocator {
public:
    virtual ~V2K_Allocator() = default;
    virtual void *allocate(size_t inSize) = 0;
    virtual void free(void *inBlock) = 0;
};

// Destroys the installed allocator, if any, and installs the new one (or none).
void V2K_SetAllocator(V2K_Allocator *inAllocator);
V2K_Allocator *V2K_GetAllocator();

// Never null: heap exhaustion ends the run (V2K_OutOfMemory).
void *V2K_Malloc(size_t inSize);
// Ignores null.
void V2K_Free(void *inBlock);
// inCount + 1 zeroed bytes, so that a text of inCount characters always has its terminator.
char *V2K_AllocZeroed(size_t inCount);

// Reports "out of memory" on standard error and ends the run with exit code 1.
[[noreturn]] void V2K_OutOfMemory();

// Base of the classes whose objects live in the compiler's heap.
class V2K_Allocated {
public:
    static void *operator new(size_t inSize) { return V2K_Malloc(inSize); }
    static void operator delete(void *inBlock) { V2K_Free(inBlock); }
};
