/*
 * Keeps the table of breaks sorted by time and turns repeating definitions into one-shot ones.
 * Names identify the entries: defining a known name overwrites it, and expansion builds new names
 * from the old one and the time. Defining and removing both move entries, so an index or pointer
 * into the table is good only until the next such call. Expansion needs the final transient window
 * and therefore comes after the directives have been read.
 */
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/core/report.h"
#include "kernel/solver/breaks.h"
#include "korva/numbers.h"

T_BreakTable gBreaks = {nullptr, 0, 0};

namespace {

// Room for one more definition: the table grows by a chunk whenever the count reaches a
// multiple of it.
T_BreakDefinition *breaktableAppendDefinition() {
    T_BreakDefinition *definition = gBreaks.append();
    if (definition == nullptr)
        viewer_ErrorDialog(nullptr, VIEWER_TEXT_OUT_OF_MEMORY);
    return definition;
}

// Swaps neighbours until a pass finds nothing to swap. Because the comparison is strict,
// definitions with equal times keep their order and the loop ends.
void sortByTime() {
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int32_t i = 0; i + 1 < gBreaks.mCount; i++) {
            if (gBreaks.mItems[i].mTime > gBreaks.mItems[i + 1].mTime) {
                T_BreakDefinition kept = gBreaks.mItems[i];
                gBreaks.mItems[i] = gBreaks.mItems[i + 1];
                gBreaks.mItems[i + 1] = kept;
                swapped = true;
            }
        }
    }
}

// The first definition whose repeat field is above 0, marking every definition looked at;
// -1 when there is none.
int32_t findRepeating(double T_BreakDefinition::*inField) {
    for (int32_t i = 0; i < gBreaks.mCount; i++) {
        gBreaks.mItems[i].mMarker = 1;
        if (gBreaks.mItems[i].*inField > 0.0)
            return i;
    }
    return -1;
}

// Replaces the definition by one-shot ones at start + k step inside the window.
bool expandOne(int32_t inIndex, double inStep, double inStart, double inEnd) {
    // The definition moves while the new ones are sorted in: work from a copy.
    T_BreakDefinition repeating = gBreaks.mItems[inIndex];
    // Starts at 1, so the window's start gets no break, while its end does. A step of 2 in a
    // window from 0 to 8 gives 2, 4, 6 and 8.
    for (int32_t k = 1;; k++) {
        // Multiplying k instead of adding up steps keeps rounding errors from building up over
        // many repeats.
        double time = inStart + k * inStep;
        if (time > inEnd)
            break;
        char scaled[64];
        char name[kBreakNameSize + 64];
        snprintf(name, sizeof name, "%s@%s", repeating.mName, KORVA_ConvertE3toK(time, scaled, -1));
        if (!break_Define(name, repeating.mBase, repeating.mDefinitions, time, -1.0, -1.0,
                          repeating.mLength))
            return false;
    }
    // Removed by name, because the sorting may have changed its index.
    return break_Remove(repeating.mName) == 1;
}

} // namespace

// An overwritten definition also loses its marker and dumped flag, so the time loop can dump it
// again.
int16_t break_Define(const char *inName, const char *inBase, const char *inDefinitions,
                     double inTime, double inPeriod, double inPercent, double inLength) {
    int32_t index = break_FindByName(inName);
    T_BreakDefinition *found = index >= 0 ? &gBreaks.mItems[index] : breaktableAppendDefinition();
    if (found == nullptr)
        return 0;
    T_BreakDefinition &definition = *found;
    snprintf(definition.mName, sizeof definition.mName, "%s", inName);
    snprintf(definition.mBase, sizeof definition.mBase, "%s", inBase);
    snprintf(definition.mDefinitions, sizeof definition.mDefinitions, "%s", inDefinitions);
    definition.mTime = inTime;
    definition.mPeriod = inPeriod;
    definition.mPercent = inPercent;
    definition.mLength = inLength;
    definition.mMarker = 0;
    definition.mDumped = 0;
    // From here on the reference above may name another definition.
    sortByTime();
    return 1;
}

int32_t break_FindByName(const char *inName) {
    for (int32_t i = 0; i < gBreaks.mCount; i++)
        if (strcasecmp(gBreaks.mItems[i].mName, inName) == 0)
            return i;
    return -1;
}

int16_t break_Remove(const char *inName) {
    int32_t index = break_FindByName(inName);
    if (index < 0)
        return 0;
    // The ranges overlap, hence memmove. Removing index 1 of 5 moves 3 records, and the order by
    // time survives without a new sort.
    memmove(gBreaks.mItems + index, gBreaks.mItems + index + 1,
            sizeof(T_BreakDefinition) * (gBreaks.mCount - index - 1));
    gBreaks.mCount--;
    memset(gBreaks.mItems + gBreaks.mCount, 0, sizeof(T_BreakDefinition));
    return 1;
}

int16_t break_ExpandRepeats(double inStart, double inEnd) {
    double window = inEnd - inStart;
    // Written as a negation so that a window that is not a number is refused too.
    if (!(window > 0.0))
        return 0;
    // Each round removes one repeating definition and adds only one-shot ones, whose period and
    // percentage are -1.0, so both loops come to an end.
    for (int32_t index; (index = findRepeating(&T_BreakDefinition::mPeriod)) >= 0;)
        if (!expandOne(index, gBreaks.mItems[index].mPeriod, inStart, inEnd))
            return 0;
    // The fraction becomes a step in time: 0.25 of a window of 8 is a step of 2.
    for (int32_t index; (index = findRepeating(&T_BreakDefinition::mPercent)) >= 0;)
        if (!expandOne(index, gBreaks.mItems[index].mPercent * window, inStart, inEnd))
            return 0;
    return 1;
}

void break_FreeAll() {
    gBreaks.clear();
}
