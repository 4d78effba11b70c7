#include "kernel/viewer/redraw.h"

#include "platform/windowing.h"

int16_t frame_GetSideBySideLayout(int32_t *outLeft, int32_t *outTop, int32_t *outWidth,
                                  int32_t *outHeight, int32_t *outSecondLeft,
                                  int32_t *outCaptionHeight) {
    T_Rect client = {};
    int16_t found = platform_GetDocumentArea(client) != 0 ? 1 : 0;
    *outLeft = 3;
    *outTop = 3;
    *outWidth = (client.mRight - client.mLeft - 9) / 2;
    *outHeight = client.mBottom - client.mTop - 6;
    *outSecondLeft = *outLeft + *outWidth + 3;
    if (outCaptionHeight != nullptr)
        *outCaptionHeight = platform_GetCaptionHeight();
    return found;
}
