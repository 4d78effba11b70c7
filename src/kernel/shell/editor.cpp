#include "kernel/shell/editor.h"

// STANDIN: the source editor windows are not built (the document windows exist, the text
// editors on them do not): no file is shown in one, so the operations below are never reached.
T_EditorWindow *editor_FindByPath(const char *) {
    return nullptr;
}

// STANDIN: no editor windows yet.
void editor_Save(T_EditorWindow *) {}

// STANDIN: no editor windows yet.
void editor_Revert(T_EditorWindow *, int16_t) {}

// STANDIN: no editor windows yet.
int32_t editor_GetFirstVisibleLine(T_EditorWindow *) {
    return -1;
}

// STANDIN: no editor windows yet.
void editor_ScrollLines(T_EditorWindow *, int32_t) {}

// STANDIN: no editor windows yet.
void editor_OpenFile(const char *, int16_t) {}
