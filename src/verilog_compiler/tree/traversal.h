// Walks over the syntax tree: a visitor steers a depth-first walk object by object, and the tree
// debugger browses a subtree interactively on a console.
#pragma once

#include <cstdio>

class V2K_Object;

class V2K_Visitor {
public:
    // What visit answers: stop the whole walk, skip the object's subtree, or descend.
    enum { STOP = 0, SKIP = 1, DESCEND = 2 };

    virtual ~V2K_Visitor() = default;
    virtual int visit(V2K_Object *inObject) = 0;
};

// Pre-order walk of the subtree: 1 when it ran to its end, 0 when a visit answered STOP.
int V2K_TraverseTree(V2K_Object *inObject, V2K_Visitor &ioVisitor);

// One debugging level on the object, reading commands from the input and printing to the
// output: 1 when the user quit (or the input ended), 0 when the user went back.
int V2K_DebugObject(V2K_Object *inObject, FILE *inInput, FILE *outOutput);
