/*
 * Turns the items of a table-controlled source into a control and an array of points, then answers
 * queries on that table. Reading walks the items once by index: a control item clears what an
 * earlier one left, and the run of numbers starting at it becomes the table. Second derivatives
 * are built only after the whole walk, from the final points. Evaluation reads just the points and
 * those derivatives, and treats missing derivatives as a request for straight lines.
 */
#include "models/controlled/lookup.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "korva/hierarchy.h"
#include "korva/messages.h"
#include "korva/params.h"
#include "models/common/cards.h"

namespace {

// An end slope above this is a free end: zero second derivative there.
constexpr double kFreeEnd = 0.99e30;

// Carries what the reading helpers share: the law being filled, the name for messages, the scope
// for resolving names, and the items. The helpers free nothing but the law's arrays.
struct T_TableLine {
    T_ControlLaw *mLaw;
    const char *mInstance;
    const char *mScope;
    const T_ParamValueArray *mParams;
};

// Gives null past the end or without an array, which the reading loops use as their stop
// condition. A negative index is not checked, so callers must start at 0 or above.
const T_ParamValue *itemAt(const T_TableLine &inLine, int32_t inIndex) {
    if (inLine.mParams == nullptr || inIndex >= inLine.mParams->mCount)
        return nullptr;
    return inLine.mParams->mItems[inIndex];
}

// A later control replaces the earlier one with its table.
void dropControl(T_ControlLaw *ioLaw) {
    // The pointers must become null as well as freed: ctsource_Link takes a table as
    // voltage-controlled when mSourceNames is null, so names left over from I(...) would outlive a
    // later V(...).
    free(ioLaw->mPairs);
    free(ioLaw->mSourceNames);
    free(ioLaw->mSources);
    free(ioLaw->mTable);
    free(ioLaw->mSecond);
    ioLaw->mPairs = nullptr;
    ioLaw->mSourceNames = nullptr;
    ioLaw->mSources = nullptr;
    ioLaw->mTable = nullptr;
    ioLaw->mSecond = nullptr;
    ioLaw->mTableCount = 0;
}

// The texts inside "V(" ... ")" or "I(" ... ")", split at a comma or blank; false when the
// name is no such control.
bool splitControl(const char *inName, char inLetter, std::string *outFirst,
                  std::string *outSecond) {
    size_t length = strlen(inName);
    // The length test comes first because length - 3 below is unsigned and would wrap for shorter
    // names. The shortest match, "V()", gives two empty texts.
    if (length < 3 || (inName[0] != inLetter && inName[0] != inLetter + ('a' - 'A')) ||
        inName[1] != '(' || inName[length - 1] != ')')
        return false;
    std::string inside(inName + 2, length - 3);
    size_t start = inside.find_first_not_of(' ');
    // For "V( a , b )" the inside is " a , b ": start is 1, cut is 2, the first text is "a" and
    // the second "b". Searching from start keeps leading blanks from counting as the separator.
    size_t cut = inside.find_first_of(", ", start == std::string::npos ? 0 : start);
    *outFirst = inside.substr(start == std::string::npos ? inside.size() : start,
                              cut == std::string::npos ? std::string::npos : cut - start);
    outSecond->clear();
    if (cut != std::string::npos) {
        size_t from = inside.find_first_not_of(", ", cut);
        size_t to = inside.find_last_not_of(' ');
        if (from != std::string::npos && to >= from)
            *outSecond = inside.substr(from, to - from + 1);
    }
    return true;
}

// The result is always false, so the conditional expressions in readControl that test it come out
// as -1.
bool outOfMemory(const T_TableLine &inLine, const char *inWhat) {
    KORVA_Error("%s: %s (out of memory)\n", inLine.mInstance, inWhat);
    return false;
}

// Reads the control of the named item; 0 when the name is no control, -1 after an error.
int readControl(T_TableLine &ioLine, const T_ParamValue *inItem) {
    T_ControlLaw *law = ioLine.mLaw;
    std::string first;
    std::string second;
    if (splitControl(inItem->mName, 'V', &first, &second)) {
        dropControl(law);
        if (first.empty()) {
            KORVA_Error("%s: unable to process voltage node description\n", ioLine.mInstance);
            return -1;
        }
        law->mPairs = static_cast<T_NodePair *>(calloc(1, sizeof(T_NodePair)));
        if (law->mPairs == nullptr)
            return outOfMemory(ioLine, "allocating look-up table voltage sources") ? 1 : -1;
        // One node is measured against ground.
        law->mPairs[0].mPlusName = KORVA_GetHierarchicalNetName(ioLine.mScope, first.c_str());
        law->mPairs[0].mMinusName =
            KORVA_GetHierarchicalNetName(ioLine.mScope, second.empty() ? "0" : second.c_str());
        return 1;
    }
    // An I(...) with no name or with two names is no control: the result is 0, the caller warns
    // and skips it, and a control read earlier stays in place. An empty V(...) is an error
    // instead.
    if (splitControl(inItem->mName, 'I', &first, &second) && !first.empty() && second.empty()) {
        dropControl(law);
        law->mSourceNames = static_cast<const char **>(calloc(1, sizeof(const char *)));
        // Only the slot is made here; resolveSources fills it at link time, when the name is
        // looked up.
        law->mSources =
            static_cast<T_VoltageSourceHead **>(calloc(1, sizeof(T_VoltageSourceHead *)));
        if (law->mSourceNames == nullptr || law->mSources == nullptr)
            return outOfMemory(ioLine, "allocating controlling voltage sources") ? 1 : -1;
        law->mSourceNames[0] = KORVA_HashDeviceName(ioLine.mScope, first.c_str());
        return 1;
    }
    return 0;
}

// The table from the control item on: its value is the first x; returns the item after the
// last pair, or -1 after the error.
int32_t readPoints(T_TableLine &ioLine, int32_t inAt) {
    T_ControlLaw *law = ioLine.mLaw;
    const T_ParamValue *control = itemAt(ioLine, inAt);
    int32_t count = 0;
    // A control item brings the first x as its own value, so V(a)=0 followed by 1, 2, 3 counts 4
    // values and gives the points (0,1) and (2,3). The run ends at the first named or non-constant
    // item. A control whose value is not constant leaves the count at 0, which the pair test
    // reports.
    if (control->mName == nullptr || KORVA_ParamIsStaticReal(ioLine.mScope, control)) {
        count = 1;
        while (const T_ParamValue *value = itemAt(ioLine, inAt + count)) {
            if (value->mName != nullptr || !KORVA_ParamIsStaticRealValue(ioLine.mScope, value))
                break;
            count++;
        }
    }
    if (count == 0 || count % 2 != 0) {
        KORVA_Error("%s: expected pairs for look-up table description\n", ioLine.mInstance);
        return -1;
    }
    // The count of points is 16 bits wide.
    if (count / 2 > SHRT_MAX) {
        KORVA_Error("%s: too many points in look-up table description (%d)\n", ioLine.mInstance,
                    count / 2);
        return -1;
    }
    free(law->mTable);
    int16_t points = static_cast<int16_t>(count / 2);
    law->mTable = static_cast<T_TablePoint *>(calloc(points, sizeof(T_TablePoint)));
    if (law->mTable == nullptr) {
        outOfMemory(ioLine, "unable to allocate the look-up table description");
        return -1;
    }
    law->mTableCount = points;
    for (int16_t k = 0; k < points; k++) {
        law->mTable[k] = {itemAt(ioLine, inAt + 2 * k)->mValue,
                          itemAt(ioLine, inAt + 2 * k + 1)->mValue};
        // Strictly rising x keeps the interval widths, which the spline and the evaluation divide
        // by, above zero. Written as a negation, the test also rejects NaN.
        if (k > 0 && !(law->mTable[k].mX > law->mTable[k - 1].mX)) {
            KORVA_Error("%s: expected increasing x values (found %e <= %e)\n", ioLine.mInstance,
                        law->mTable[k].mX, law->mTable[k - 1].mX);
            return -1;
        }
    }
    return inAt + count;
}

// The second derivatives of the cubic spline through the points with the end slopes given (a
// free end above kFreeEnd); false when the system is singular or has one point.
bool buildSpline(T_ControlLaw *ioLaw, double inFirstSlope, double inLastSlope) {
    int32_t n = ioLaw->mTableCount;
    if (n <= 1)
        return false;
    const T_TablePoint *p = ioLaw->mTable;
    double *y2 = static_cast<double *>(calloc(n, sizeof(double)));
    double *u = static_cast<double *>(calloc(n, sizeof(double)));
    if (y2 == nullptr || u == nullptr) {
        free(y2);
        free(u);
        KORVA_Error("Unable to construct spline function (out of memory)\n");
        return false;
    }
    // The law owns the array from here on, even when the function later returns false; only u is
    // released at the end.
    ioLaw->mSecond = y2;
    // A free end skips this and keeps the zeros from calloc in y2[0] and u[0], which is the
    // condition of zero second derivative.
    if (!(inFirstSlope > kFreeEnd)) {
        double h = p[1].mX - p[0].mX;
        y2[0] = -0.5;
        u[0] = (3.0 / h) * ((p[1].mY - p[0].mY) / h - inFirstSlope);
    }
    bool built = true;
    // Forward elimination of the tridiagonal system; until the back substitution y2 holds its
    // factors, not derivatives. For (0,0), (1,1), (2,0) with free ends, sig is 0.5, pivot 2, y2[1]
    // -0.25, d -2 and u[1] -3; the backward loop then leaves 0, -3, 0.
    for (int32_t i = 1; built && i < n - 1; i++) {
        double sig = (p[i].mX - p[i - 1].mX) / (p[i + 1].mX - p[i - 1].mX);
        double pivot = sig * y2[i - 1] + 2.0;
        built = pivot != 0.0;
        if (!built)
            break;
        y2[i] = (sig - 1.0) / pivot;
        double d = (p[i + 1].mY - p[i].mY) / (p[i + 1].mX - p[i].mX) -
                   (p[i].mY - p[i - 1].mY) / (p[i].mX - p[i - 1].mX);
        u[i] = (6.0 * d / (p[i + 1].mX - p[i - 1].mX) - sig * u[i - 1]) / pivot;
    }
    double qn = 0.0;
    double un = 0.0;
    if (!(inLastSlope > kFreeEnd)) {
        double h = p[n - 1].mX - p[n - 2].mX;
        qn = 0.5;
        un = (3.0 / h) * (inLastSlope - (p[n - 1].mY - p[n - 2].mY) / h);
    }
    double last = qn * y2[n - 2] + 1.0;
    built = built && last != 0.0;
    if (built) {
        y2[n - 1] = (un - qn * u[n - 2]) / last;
        for (int32_t k = n - 2; k >= 0; k--)
            y2[k] = y2[k] * y2[k + 1] + u[k];
    }
    free(u);
    return built;
}

} // namespace

bool lookup_Read(T_ControlLaw *ioLaw, const char *inInstance, const char *inScope,
                 const T_ParamValueArray *inParams, bool inMultiplier) {
    T_TableLine line = {ioLaw, inInstance, inScope, inParams};
    ioLaw->mFlags |= CL_LOOKUP;
    int32_t at = 0;
    const T_ParamValue *first = itemAt(line, 0);
    if (first != nullptr && first->mKind == PARAM_CONSUMED && first->mText != nullptr) {
        // The comparison ignores case. Any other text in this leading item sets no spline flag,
        // but the item is still passed over.
        if (strcasecmp(first->mText, "S_TABLE") == 0)
            ioLaw->mFlags |= CL_SPLINE_FLAT;
        else if (strcasecmp(first->mText, "N_TABLE") == 0)
            ioLaw->mFlags |= CL_SPLINE_FREE;
        at = 1;
    }
    bool tableRead = false;
    // Every branch must move the index forward or return; readPoints moves it by at least two.
    while (const T_ParamValue *item = itemAt(line, at)) {
        if (skeleton_Skipped(item)) {
            at++;
            continue;
        }
        if (item->mName != nullptr) {
            // Where the multiplier is not wanted, M falls through to the warning for unexpected
            // parameters.
            if (inMultiplier && skeleton_Named(item, "M")) {
                ioLaw->mMultiplier = item->mValue;
                at++;
                continue;
            }
            int control = readControl(line, item);
            if (control < 0)
                return false;
            if (control == 0) {
                KORVA_TypedWarning(WARNING_DEVPARAM,
                                   "%s: unexpected instance parameter '%s' ignored\n", inInstance,
                                   KORVA_ParamGetDisplayString(item));
                at++;
                continue;
            }
        } else if (tableRead) {
            KORVA_TypedWarning(WARNING_DEVPARAM, "%s: unexpected instance parameter '%s' ignored\n",
                               inInstance, KORVA_ParamGetDisplayString(item));
            at++;
            continue;
        }
        // Nameless numbers before any control are read as a table too; the absent control is then
        // reported by resolvePairs at link time.
        at = readPoints(line, at);
        if (at < 0)
            return false;
        tableRead = true;
    }
    if (ioLaw->mTable == nullptr) {
        KORVA_Error("%s: lookup table - no points specified...\n", inInstance);
        return false;
    }
    // Without a spline flag mSecond stays null, and lookup_Evaluate interpolates linearly.
    bool spline = true;
    if (ioLaw->mFlags & CL_SPLINE_FLAT)
        spline = buildSpline(ioLaw, 0.0, 0.0);
    else if (ioLaw->mFlags & CL_SPLINE_FREE)
        spline = buildSpline(ioLaw, 1e30, 1e30);
    if (!spline) {
        KORVA_Error("%s: lookup table - construction of the spline vector failed...\n", inInstance);
        return false;
    }
    return true;
}

double lookup_Evaluate(const T_ControlLaw *inLaw, double inX, double *outSlope) {
    *outSlope = 0.0;
    int32_t n = inLaw->mTableCount;
    const T_TablePoint *p = inLaw->mTable;
    if (p == nullptr || n == 0)
        return 0.0;
    // Outside the points the slope stays at the zero set on entry. The last x itself counts as
    // outside, so its slope is zero too.
    if (inX < p[0].mX)
        return p[0].mY;
    if (inX >= p[n - 1].mX)
        return p[n - 1].mY;
    int32_t lo = 0;
    int32_t hi = n - 1;
    // Bisection keeps p[lo].mX <= inX < p[hi].mX, which the two end tests establish, and stops
    // when the two are neighbours.
    while (hi - lo > 1) {
        int32_t mid = (lo + hi) / 2;
        if (inX < p[mid].mX)
            hi = mid;
        else
            lo = mid;
    }
    double h = p[hi].mX - p[lo].mX;
    if (inLaw->mSecond == nullptr) {
        *outSlope = (p[hi].mY - p[lo].mY) / h;
        return p[lo].mY + *outSlope * (inX - p[lo].mX);
    }
    const double *y2 = inLaw->mSecond;
    // a and b are the weights of the left and right points and add up to 1. With second
    // derivatives 0, -3, 0 from (0,0), (1,1), (2,0), x = 0.5 gives 0.5 + 0.375 * 3 / 6 = 0.6875.
    double a = (p[hi].mX - inX) / h;
    double b = 1.0 - a;
    *outSlope = (p[hi].mY - p[lo].mY) / h - (3.0 * a * a - 1.0) / 6.0 * h * y2[lo] +
                (3.0 * b * b - 1.0) / 6.0 * h * y2[hi];
    return a * p[lo].mY + b * p[hi].mY +
           ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) * h * h / 6.0;
}
