/*
 * Forwards editor requests through one table of function pointers, which editors_SetServices
 * replaces as a whole. Each forwarding call tests its own pointer, so a partly filled table works
 * too: the entries left null do nothing.
 */
#include "kernel/core/editors.h"

namespace {

T_EditorServices sEditors = {};

} // namespace

// The table is copied, so the caller's structure need not outlive the call. Passing the returned
// one back restores the former services.
T_EditorServices editors_SetServices(const T_EditorServices &inServices) {
    T_EditorServices replaced = sEditors;
    sEditors = inServices;
    return replaced;
}

void *editors_OpenFile(int16_t inHasFile, const char *inPath) {
    return sEditors.mOpenFile != nullptr ? sEditors.mOpenFile(inHasFile, inPath) : nullptr;
}

void *editors_FindByPath(const char *inPath) {
    return sEditors.mFindByPath != nullptr ? sEditors.mFindByPath(inPath) : nullptr;
}

// A 0 means either an unmodified text or no service to ask.
int16_t editors_IsModified(void *inWindow) {
    return sEditors.mIsModified != nullptr ? sEditors.mIsModified(inWindow) : 0;
}

int16_t editors_Save(void *inWindow) {
    return sEditors.mSave != nullptr ? sEditors.mSave(inWindow) : 0;
}

int16_t editors_Revert(void *inWindow, int16_t inAsk) {
    return sEditors.mRevert != nullptr ? sEditors.mRevert(inWindow, inAsk) : 0;
}

int32_t editors_GetFirstVisibleLine(void *inWindow) {
    return sEditors.mGetFirstVisibleLine != nullptr ? sEditors.mGetFirstVisibleLine(inWindow) : 0;
}

void editors_ScrollLines(void *inWindow, int32_t inLines) {
    if (sEditors.mScrollLines != nullptr)
        sEditors.mScrollLines(inWindow, inLines);
}

// Without a service the result is 0, the same as for an editor that stayed open.
int16_t editors_CloseByPath(const char *inPath) {
    return sEditors.mCloseByPath != nullptr ? sEditors.mCloseByPath(inPath) : 0;
}

void editors_SetTextFont(const T_FontSpec &inFont) {
    if (sEditors.mSetTextFont != nullptr)
        sEditors.mSetTextFont(inFont);
}
