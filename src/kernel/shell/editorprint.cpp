// Printing an editor's text: the path and the date at the top of every page, the lines below
// a rule, and "- Page n / count -" under a rule at the bottom.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "kernel/shell/editor.h"
#include "kernel/viewer/printjob.h"

namespace {

// The print job under way. editor_Print sets the window and path, prepare adds the page measures,
// the counts and the date, and printPage reads them for each page. The callbacks find the job here
// and not in an argument, so there is room for one job at a time.
struct T_EditorPrint {
    void *mWindow;
    int32_t mWidth;
    int32_t mHeight;
    int32_t mLineHeight;
    int32_t mLinesPerPage;
    int32_t mLineCount;
    int32_t mPageCount;
    int32_t mLastPage;
    char mDate[64];
    char mPath[KORVA_PATH_SIZE + 2];
};

T_EditorPrint sPrint;

// The bytes as the page's text: a line that is no UTF-8 is read as Latin-1.
std::string printable(const std::string &inBytes) {
    bool utf8 = true;
    for (size_t i = 0; i < inBytes.size() && utf8;) {
        auto c = static_cast<unsigned char>(inBytes[i]);
        // The top bits of the lead byte give the sequence length, 1 to 4; 0 marks a byte that
        // cannot start a sequence. A single bad sequence sends the whole line through the Latin-1
        // conversion.
        size_t length = c < 0x80         ? 1
                        : (c >> 5) == 6  ? 2
                        : (c >> 4) == 14 ? 3
                        : (c >> 3) == 30 ? 4
                                         : 0;
        // A sequence cut off by the line's end fails too, which also keeps inBytes[i + k] below
        // inside the string.
        if (length == 0 || i + length > inBytes.size())
            utf8 = false;
        for (size_t k = 1; utf8 && k < length; k++)
            utf8 = (static_cast<unsigned char>(inBytes[i + k]) & 0xC0) == 0x80;
        i += length;
    }
    if (utf8)
        return inBytes;
    std::string text;
    for (char byte : inBytes) {
        auto c = static_cast<unsigned char>(byte);
        if (c < 0x80) {
            text += byte;
        } else {
            // Codes from 0x80 up take two bytes: 0xE9 becomes 0xC3 (0xC0 | 3) and 0xA9 (0x80 |
            // 0x29).
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

// Line n's text without its line end; false when it cannot be had.
bool lineText(int32_t inLine, std::string &outText) {
    int32_t start = platform_EditorQuery(sPrint.mWindow, kSciPositionFromLine, inLine);
    int32_t end = platform_EditorQuery(sPrint.mWindow, kSciGetLineEndPosition, inLine);
    if (start < 0 || end < start)
        return false;
    // An empty line has start equal to end and gets here, so it still takes up a row on the page.
    std::string bytes(static_cast<size_t>(end - start) + 1, '\0');
    bytes.resize(
        static_cast<size_t>(platform_EditorGetText(sPrint.mWindow, start, end, bytes.data())));
    outText = printable(bytes);
    return true;
}

const char *prepare(void *inSurface, int32_t, int32_t inTop, int32_t inRight, int32_t inBottom,
                    int32_t *ioFirstPage, int32_t *ioLastPage) {
    T_TextMetrics metrics;
    platform_GetTextMetrics(inSurface, metrics);
    sPrint.mWidth = inRight;
    sPrint.mHeight = inBottom;
    sPrint.mLineHeight = metrics.mHeight > 0 ? metrics.mHeight : 1;
    // At least one line a page: a large font on a small page leaves none for the text.
    sPrint.mLinesPerPage = std::max((inBottom - inTop) / sPrint.mLineHeight - 5, 1);
    sPrint.mLineCount = platform_EditorQuery(sPrint.mWindow, kSciGetLineCount);
    // Rounded up so that a partly filled last page counts: 100 lines at 45 a page give (100 + 44)
    // / 45 = 3.
    sPrint.mPageCount = (sPrint.mLineCount + sPrint.mLinesPerPage - 1) / sPrint.mLinesPerPage;
    if (sPrint.mPageCount < *ioFirstPage)
        return nullptr;
    *ioLastPage = std::min(*ioLastPage, sPrint.mPageCount);
    // printPage compares against this clipped value: it returns 0 on this page and 1 on the
    // others.
    sPrint.mLastPage = *ioLastPage;
    time_t now = time(nullptr);
    snprintf(sPrint.mDate, sizeof sPrint.mDate, "%s", ctime(&now));
    // ctime ends its text with a newline, which must not reach the page header.
    sPrint.mDate[strcspn(sPrint.mDate, "\n")] = '\0';
    return sPrint.mPath;
}

void rule(void *inSurface, int32_t inY) {
    platform_SetPen(inSurface, 0, 1, 0);
    platform_MoveTo(inSurface, 0, inY);
    platform_LineTo(inSurface, sPrint.mWidth, inY);
}

int16_t printPage(void *inSurface, int32_t inPage) {
    int32_t height = sPrint.mLineHeight;
    platform_SetTextColor(inSurface, 0);
    platform_SetTextAlign(inSurface, kAlignBottom);
    platform_DrawText(inSurface, 0, height, printable(sPrint.mPath).c_str());
    platform_SetTextAlign(inSurface, kAlignBottom | kAlignRight);
    platform_DrawText(inSurface, sPrint.mWidth, height, sPrint.mDate);
    rule(inSurface, height * 3 / 2);
    platform_SetTextAlign(inSurface, kAlignBottom);
    // Text is placed by its bottom edge. With inTop 0 and a page 50 line heights high, 45 lines
    // have their bottoms at 3 to 47 heights, between the rules at 1.5 and 47.5.
    int32_t y = 3 * height;
    int32_t last = std::min(inPage * sPrint.mLinesPerPage, sPrint.mLineCount);
    for (int32_t line = (inPage - 1) * sPrint.mLinesPerPage; line < last; line++) {
        std::string text;
        if (!lineText(line, text))
            continue;
        platform_DrawText(inSurface, 0, y, text.c_str());
        y += height;
    }
    rule(inSurface, sPrint.mHeight - height * 5 / 2);
    char label[64];
    snprintf(label, sizeof label, "- Page %d / %d -", inPage, sPrint.mPageCount);
    platform_SetTextAlign(inSurface, kAlignBottom | kAlignCenter);
    platform_DrawText(inSurface, sPrint.mWidth / 2, sPrint.mHeight - height, label);
    return inPage != sPrint.mLastPage;
}

} // namespace

int16_t editor_Print(void *inWindow) {
    T_EditorRecord *record = editor_Record(inWindow);
    if (record == nullptr)
        return 0;
    // Clears what the previous job left. The window and path must be in place before print_Run,
    // because prepare queries the window and returns the path.
    sPrint = T_EditorPrint{};
    sPrint.mWindow = inWindow;
    snprintf(sPrint.mPath, sizeof sPrint.mPath, "%s", record->mPath);
    return print_Run(prepare, printPage, nullptr);
}
