#include "kernel/viewer/draw.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "kernel/viewer/model.h"

double math_ClampedExp(double inX) {
    if (inX < -500.0)
        return std::exp(-500.0);
    if (inX > 500.0)
        return std::exp(500.0) * (inX - 499.0);
    return std::exp(inX);
}

namespace {

// A member's character as a bit: 0 or 1, else -1 (unknown or high impedance).
int drawBusBit(char inCharacter) {
    if (inCharacter == '0' || inCharacter == '1')
        return inCharacter - '0';
    return -1;
}

bool drawBusIsZ(char inCharacter) {
    return inCharacter == 'Z' || inCharacter == 'z';
}

// Groups of inBits members from the right, missing high members counting as 0; a group that
// holds a member that is neither 0 nor 1 shows the first such member.
void drawBusGroups(char *ioText, int inBits) {
    static const char kDigits[] = "0123456789ABCDEF";
    auto length = static_cast<int>(strlen(ioText));
    int groups = (length + inBits - 1) / inBits;
    int start = length - groups * inBits; // negative: missing high members
    for (int g = 0; g < groups; g++) {
        int value = 0;
        char unknown = '\0';
        for (int i = start + g * inBits; i < start + (g + 1) * inBits; i++) {
            int bit = i < 0 ? 0 : drawBusBit(ioText[i]);
            if (bit < 0 && unknown == '\0')
                unknown = drawBusIsZ(ioText[i]) ? 'Z' : 'X';
            value = value * 2 + (bit > 0 ? 1 : 0);
        }
        // The group's digit goes left of the members it reads: never over an unread one.
        ioText[g] = unknown != '\0' ? unknown : kDigits[value];
    }
    ioText[groups] = '\0';
}

void drawBusDecimal(char *ioText) {
    bool anyX = false;
    bool anyZ = false;
    double value = 0.0;
    for (const char *c = ioText; *c != '\0'; c++) {
        int bit = drawBusBit(*c);
        if (bit < 0 && drawBusIsZ(*c))
            anyZ = true;
        else if (bit < 0)
            anyX = true;
        value = value * 2.0 + (bit > 0 ? 1.0 : 0.0);
    }
    size_t size = strlen(ioText) + 1;
    if (anyX)
        snprintf(ioText, size, "X");
    else if (anyZ)
        snprintf(ioText, size, "Z");
    else
        snprintf(ioText, size, "%.0lf", value);
}

} // namespace

void trace_FormatBusText(int16_t inRadix, char *ioText) {
    if (ioText == nullptr || ioText[0] == '\0')
        return;
    switch (inRadix) {
    case RADIX_HEX:
        drawBusGroups(ioText, 4);
        break;
    case RADIX_OCT:
        drawBusGroups(ioText, 3);
        break;
    case RADIX_DEC:
        drawBusDecimal(ioText);
        break;
    default:
        break;
    }
}

void trace_FormatBusValue(const ViewerTrace *inTrace, char *ioText) {
    if (inTrace != nullptr)
        trace_FormatBusText(inTrace->mRadix, ioText);
}
