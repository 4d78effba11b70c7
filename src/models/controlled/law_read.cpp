// Reading the inputs and the law of a controlled-source line. Items come as the kernel
// evaluated them; keywords compare without regard to case. The first rule that matches an
// item takes it (and the items it consumes); an item no rule takes is ignored with a warning.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "korva/formula.h"
#include "korva/hierarchy.h"
#include "korva/messages.h"
#include "korva/params.h"
#include "models/common/cards.h"
#include "models/controlled/law.h"

namespace {

// parseFormula passes this length to the parser, so each error buffer handed to it must be this
// large.
constexpr int32_t kParseErrorSize = 1024;

// The reading state that the rules share: each rule writes its result to mLaw and moves mNext past
// the items it consumes. mForm is a reference, so the form must outlive the line.
struct T_LawLine {
    T_ControlLaw *mLaw;
    const char *mInstance;
    const char *mScope;
    const T_ParamValueArray *mParams;
    const T_LawForm &mForm;
    int32_t mNext; // the item after the one being read
    // Set by readInputs or by groundPair. Until then, a positional item that no keyword rule takes
    // is read as the start of the controlling inputs.
    bool mInputsRead;
};

bool byVoltage(const T_LawForm &inForm) {
    return inForm.mLetter == 'E' || inForm.mLetter == 'G';
}

bool hasMultiplier(const T_LawForm &inForm) {
    return inForm.mLetter == 'G' || inForm.mLetter == 'F';
}

// Returns null past either end or without a parameter array, which lets the rules look ahead with
// no bounds check of their own.
const T_ParamValue *itemAt(const T_LawLine &inLine, int32_t inIndex) {
    if (inLine.mParams == nullptr || inIndex < 0 || inIndex >= inLine.mParams->mCount)
        return nullptr;
    return inLine.mParams->mItems[inIndex];
}

// Null counts as not constant, so a look-ahead past the end of the line simply fails the test.
bool isPositionalConstant(const T_LawLine &inLine, const T_ParamValue *inValue) {
    return inValue != nullptr && KORVA_ParamIsStaticRealValue(inLine.mScope, inValue);
}

// The number of positional constants from the item at inFrom on.
int32_t countConstants(const T_LawLine &inLine, int32_t inFrom) {
    int32_t count = 0;
    // Stops at the first item that is not a positional constant or at the end of the line,
    // whichever comes first.
    while (isPositionalConstant(inLine, itemAt(inLine, inFrom + count)))
        count++;
    return count;
}

int32_t itemsLeft(const T_LawLine &inLine, int32_t inFrom) {
    return inLine.mParams != nullptr ? inLine.mParams->mCount - inFrom : 0;
}

// A dimension written as a number, truncated to a whole one without overflowing 16 bits.
int16_t wholeDimension(double inValue) {
    // 2.9 becomes 2, -0.5 becomes 0 and 1e9 becomes 32767. The comparisons are negated so that a
    // NaN, which fails every comparison, also lands on a limit and never reaches the cast.
    double whole = std::trunc(inValue);
    if (!(whole < SHRT_MAX))
        return SHRT_MAX;
    if (!(whole > SHRT_MIN))
        return SHRT_MIN;
    return static_cast<int16_t>(whole);
}

// The items the inputs of a dimension take: a node pair or a source name each.
int32_t inputItems(const T_LawForm &inForm, int16_t inDimension) {
    return byVoltage(inForm) ? 2 * inDimension : inDimension;
}

// Always returns false, so a caller can report and fail in one return statement.
bool refuseMissingInputs(const T_LawLine &inLine, int16_t inDimension) {
    if (byVoltage(inLine.mForm))
        KORVA_Error("%s: expected %d pairs of controlling nodes\n", inLine.mInstance, inDimension);
    else
        KORVA_Error("%s: expected %d controlling sources\n", inLine.mInstance, inDimension);
    return false;
}

// The controlling inputs that a dimension asks for must be on the line.
bool checkInputsLeft(const T_LawLine &inLine, int32_t inFrom, int16_t inDimension) {
    // Only counts the items; readInputs looks at what they are. POLY with dimension 2 needs four
    // items for E and G and two for H and F.
    return itemsLeft(inLine, inFrom) >= inputItems(inLine.mForm, inDimension) ||
           refuseMissingInputs(inLine, inDimension);
}

bool allocatePairs(T_LawLine &ioLine) {
    T_ControlLaw *law = ioLine.mLaw;
    // Sized by the present dimension, which must therefore be settled before the inputs are read.
    // The zeroed memory leaves the node indexes at 0 until the link.
    law->mPairs = static_cast<T_NodePair *>(calloc(law->mDimension, sizeof(T_NodePair)));
    if (law->mPairs == nullptr) {
        KORVA_Error("%s: allocating %d pairs of controlling nodes (out of memory)\n",
                    ioLine.mInstance, law->mDimension);
        return false;
    }
    return true;
}

// Parses a formula into the law; false with the parser's message.
bool parseFormula(T_LawLine &ioLine, const char *inText, char *outError) {
    // The text is resolved in the scope of the line. outError must have room for kParseErrorSize
    // characters.
    ioLine.mLaw->mFormula =
        KORVA_FormulaParseString(ioLine.mScope, inText, outError, kParseErrorSize);
    return ioLine.mLaw->mFormula != nullptr;
}

// A formula law reads no controlling nodes: its one pair is ground to ground.
bool groundPair(T_LawLine &ioLine) {
    // Relies on a dimension of at least 1, which ctlaw_Init and the keyword rules maintain.
    if (!allocatePairs(ioLine))
        return false;
    ioLine.mLaw->mPairs[0].mPlusName = "0";
    ioLine.mLaw->mPairs[0].mMinusName = "0";
    // Marking the inputs as read keeps later positional items from being taken for controlling
    // nodes.
    ioLine.mInputsRead = true;
    return true;
}

bool isFormulaWord(const T_LawForm &inForm, const T_ParamValue *inValue) {
    if (skeleton_Named(inValue, "VALUE"))
        return true;
    // Asked for E and G only: E takes VOL and G takes CUR, besides VALUE for both.
    return inForm.mLetter == 'E' ? skeleton_Named(inValue, "VOL") : skeleton_Named(inValue, "CUR");
}

// Rule for a named formula (E and G); false after an error.
bool readNamedFormula(T_LawLine &ioLine, const T_ParamValue *inValue) {
    T_ControlLaw *law = ioLine.mLaw;
    // The first formula wins; a later one is dropped with a warning and does not fail the line.
    if (law->mFormula != nullptr) {
        KORVA_TypedWarning(WARNING_DEVPARAM,
                           "%s: unexpected instance parameter '%s=%s' ignored (value already "
                           "specified)\n",
                           ioLine.mInstance, inValue->mName, inValue->mText);
        return true;
    }
    char error[kParseErrorSize] = "";
    if (!parseFormula(ioLine, inValue->mText, error)) {
        KORVA_Error("%s: unable to parse dynamic formula value '%s=%s' (%s)\n", ioLine.mInstance,
                    inValue->mName, inValue->mText, error);
        return false;
    }
    // The pair is made only after a successful parse, so a failed line leaves without one.
    return groundPair(ioLine);
}

// IC, MAX, MIN, SCALE, TC1, TC2, ABS and M; false when the name is none of them.
bool readPlainKeyword(T_LawLine &ioLine, const T_ParamValue *inValue) {
    // Reached for named static reals of the forms that are not PSpice. M is not handled here:
    // readNamed takes it first.
    T_ControlLaw *law = ioLine.mLaw;
    if (skeleton_Named(inValue, "IC")) {
        // A repeated IC replaces the earlier values.
        free(law->mInitialValues);
        // Sized by the dimension known at this point: after POLY with dimension 2, IC takes up to
        // two values, while before it IC takes just one.
        law->mInitialValues = static_cast<double *>(calloc(law->mDimension, sizeof(double)));
        law->mInitialCount = law->mInitialValues != nullptr ? law->mDimension : 0;
        int16_t taken = 0;
        if (law->mInitialCount > 0)
            law->mInitialValues[taken++] = inValue->mValue;
        // The first value belongs to the IC item itself and the others follow as separate items.
        // The loop ends at the first item that is not a static real, and the places left stay 0.
        while (taken < law->mInitialCount) {
            const T_ParamValue *next = itemAt(ioLine, ioLine.mNext);
            if (next == nullptr || !KORVA_ParamIsStaticReal(ioLine.mScope, next))
                break;
            law->mInitialValues[taken++] = next->mValue;
            ioLine.mNext++;
        }
    } else if (skeleton_Named(inValue, "MAX")) {
        law->mMaximum = inValue->mValue;
        law->mFlags |= CL_MAX;
    } else if (skeleton_Named(inValue, "MIN")) {
        law->mMinimum = inValue->mValue;
        law->mFlags |= CL_MIN;
    } else if (skeleton_Named(inValue, "SCALE")) {
        law->mScale = inValue->mValue;
    } else if (skeleton_Named(inValue, "TC1")) {
        law->mTc1 = inValue->mValue;
    } else if (skeleton_Named(inValue, "TC2")) {
        law->mTc2 = inValue->mValue;
    } else if (skeleton_Named(inValue, "ABS")) {
        // Values below 1 leave the flag as it is, so a later ABS=0 does not clear an earlier
        // ABS=1.
        if (inValue->mValue >= 1.0)
            law->mFlags |= CL_ABS;
    } else {
        return false;
    }
    return true;
}

// Fails only when a formula cannot be parsed or its pair cannot be allocated; an unknown name
// costs a warning and reading goes on.
bool readNamed(T_LawLine &ioLine, const T_ParamValue *inValue) {
    const T_LawForm &form = ioLine.mForm;
    if (KORVA_ParamIsStaticRealNamed(ioLine.mScope, inValue)) {
        // Tested before the PSpice check, so the PSpice forms of G and F accept M as well.
        if (hasMultiplier(form) && skeleton_Named(inValue, "M")) {
            ioLine.mLaw->mMultiplier = inValue->mValue;
            return true;
        }
        // A name that is not taken falls through to the warning below.
        if (!form.mPspice && readPlainKeyword(ioLine, inValue))
            return true;
    }
    // Controlled sources of the current kind, H and F, have no formula, so such an item ends in
    // the warning for them.
    if (byVoltage(form) && KORVA_ParamIsFormulaNamed(ioLine.mScope, inValue) &&
        isFormulaWord(form, inValue))
        return readNamedFormula(ioLine, inValue);
    card_WarnInstanceValue(ioLine.mInstance, inValue, "");
    return true;
}

void warnObsolete(const T_LawLine &inLine, const char *inWritten, const char *inFormula) {
    if (inLine.mForm.mPspice)
        KORVA_TypedWarning(WARNING_DEVPARAM,
                           "%s: %s syntax is obsolete and will be removed in a future release "
                           "(use VALUE='%s' instead)\n",
                           inLine.mInstance, inWritten, inFormula);
    else
        KORVA_TypedWarning(WARNING_DEVPARAM,
                           "%s: syntax is obsolete and will be removed in a future release (use "
                           "VALUE='%s' instead)\n",
                           inLine.mInstance, inFormula);
}

// IF condition THEN value ELSE value; the five items after IF are consumed.
bool readIf(T_LawLine &ioLine, const T_ParamValue *inIf) {
    // The items are expected as condition, THEN, value, ELSE, value; IF itself has already been
    // passed.
    const T_ParamValue *parts[5];
    for (int32_t k = 0; k < 5; k++)
        parts[k] = itemAt(ioLine, ioLine.mNext + k);
    // Testing the last part for null is enough: itemAt fails only past the end, so if the fifth
    // item exists the four before it do too.
    bool shaped = parts[4] != nullptr && skeleton_IsKeyword(parts[1], "then") &&
                  skeleton_IsKeyword(parts[3], "else") && parts[0]->mText != nullptr &&
                  parts[2]->mText != nullptr && parts[4]->mText != nullptr;
    if (!shaped) {
        KORVA_Error("%s: unable to parse IF THEN ELSE structure '%s'\n", ioLine.mInstance,
                    inIf->mText);
        return false;
    }
    // Parentheses keep each part whole inside the new formula. IF a>b THEN 1 ELSE 2 becomes "if
    // (a>b) then (1) else (2)".
    std::string text = std::string("if (") + parts[0]->mText + ") then (" + parts[2]->mText +
                       ") else (" + parts[4]->mText + ")";
    char error[kParseErrorSize] = "";
    if (!parseFormula(ioLine, text.c_str(), error)) {
        KORVA_Error("%s: unable to parse IF THEN ELSE structure (%s)\n", ioLine.mInstance, error);
        return false;
    }
    // Moved only once the formula is accepted; without this the five parts would be read again as
    // items of their own.
    ioLine.mNext += 5;
    if (!groundPair(ioLine))
        return false;
    std::string written = "'" + text + "'";
    warnObsolete(ioLine, written.c_str(), text.c_str());
    return true;
}

// POLY, with its dimension when a constant follows.
bool readPoly(T_LawLine &ioLine) {
    // Sets the kind and the dimension only. The inputs and the coefficients are picked up later by
    // readPositional, which relies on both.
    T_ControlLaw *law = ioLine.mLaw;
    law->mFlags |= CL_POLY;
    const T_ParamValue *next = itemAt(ioLine, ioLine.mNext);
    // Without a number the dimension is 1, and the item stays unconsumed for the next rule.
    if (!isPositionalConstant(ioLine, next)) {
        law->mDimension = 1;
        return true;
    }
    ioLine.mNext++;
    int16_t dimension = wholeDimension(next->mValue);
    int32_t warning = byVoltage(ioLine.mForm) ? WARNING_DEVGEO : WARNING_MODLIM;
    // Terms of a general polynomial hold three exponents, so the dimension must not pass 3. The
    // PSpice forms use only linear terms and may have more inputs.
    if (dimension > 3 && !ioLine.mForm.mPspice) {
        KORVA_TypedWarning(warning,
                           "%s: polynomial dimension %d must be less or equal to 3 (set to 3)\n",
                           ioLine.mInstance, dimension);
        dimension = 3;
    } else if (dimension <= 0) {
        KORVA_TypedWarning(warning,
                           "%s: polynomial dimension %d must be greater or equal to 1 (set to 1)\n",
                           ioLine.mInstance, dimension);
        dimension = 1;
    }
    law->mDimension = dimension;
    // If the inputs came first, there is nothing left on the line to count.
    return ioLine.mInputsRead || checkInputsLeft(ioLine, ioLine.mNext, dimension);
}

// PWL, NPWL and PPWL with their dimension, which must be 1.
void readTableKeyword(T_LawLine &ioLine, const T_ParamValue *inDimension, uint32_t inFlags) {
    T_ControlLaw *law = ioLine.mLaw;
    // The caller has checked that the next item is a constant; it is consumed here even if its
    // value is not 1.
    ioLine.mNext++;
    law->mFlags |= CL_PWL | inFlags;
    law->mDimension = 1;
    // Another dimension only brings a message: the law already has dimension 1 and reading
    // continues.
    if (wholeDimension(inDimension->mValue) == 1)
        return;
    if (ioLine.mForm.mLetter == 'H')
        KORVA_TypedWarning(WARNING_MODLIM,
                           "%s: dimension of piecewise linear function must be equal to 1 (set "
                           "to 1)",
                           ioLine.mInstance);
    else
        KORVA_Message("%s: dimension of piecewise linear function must be one", ioLine.mInstance);
}

// Checks every item before allocating anything, so a short or malformed list leaves the law
// without input arrays.
bool readInputs(T_LawLine &ioLine, int32_t inFrom) {
    T_ControlLaw *law = ioLine.mLaw;
    int16_t dimension = law->mDimension;
    bool voltage = byVoltage(ioLine.mForm);
    int32_t needed = inputItems(ioLine.mForm, dimension);
    // Enough items on the line means that itemAt cannot return null in the loop below.
    bool present = itemsLeft(ioLine, inFrom) >= needed;
    for (int32_t k = 0; present && k < needed; k++) {
        const T_ParamValue *value = itemAt(ioLine, inFrom + k);
        // A named item such as IC=1 cannot be an input. Node names may be any text, numbers
        // included, while source names must be identifiers.
        present = value->mName == nullptr && value->mText != nullptr &&
                  (voltage || KORVA_ParamIsIdentifier(nullptr, value));
    }
    if (!present)
        return refuseMissingInputs(ioLine, dimension);
    if (voltage) {
        if (!allocatePairs(ioLine))
            return false;
        // Pair k uses items 2k and 2k + 1 from inFrom: with inputs starting at item 4, pair 1 is
        // items 6 and 7.
        for (int16_t k = 0; k < dimension; k++) {
            law->mPairs[k].mPlusName =
                KORVA_GetHierarchicalNetName(ioLine.mScope, itemAt(ioLine, inFrom + 2 * k)->mText);
            law->mPairs[k].mMinusName = KORVA_GetHierarchicalNetName(
                ioLine.mScope, itemAt(ioLine, inFrom + 2 * k + 1)->mText);
        }
    } else {
        law->mSourceNames = static_cast<const char **>(calloc(dimension, sizeof(const char *)));
        // Allocated empty next to the names; the pointers are filled at the link. gatherInputs
        // reads through them, so no load may come earlier.
        law->mSources =
            static_cast<T_VoltageSourceHead **>(calloc(dimension, sizeof(T_VoltageSourceHead *)));
        if (law->mSourceNames == nullptr || law->mSources == nullptr) {
            KORVA_Error("%s: allocating %d controlling sources (out of memory)\n", ioLine.mInstance,
                        dimension);
            return false;
        }
        for (int16_t k = 0; k < dimension; k++)
            law->mSourceNames[k] =
                KORVA_HashDeviceName(ioLine.mScope, itemAt(ioLine, inFrom + k)->mText);
    }
    // Counted from inFrom, not added to mNext, because the main loop has already moved mNext past
    // the first input.
    ioLine.mNext = inFrom + needed;
    ioLine.mInputsRead = true;
    return true;
}

// Takes the whole run of constants as x, y pairs, so the run must end where the table ends.
bool readTable(T_LawLine &ioLine, int32_t inFrom) {
    T_ControlLaw *law = ioLine.mLaw;
    int32_t count = countConstants(ioLine, inFrom);
    // An empty or odd run cannot form pairs, and the upper limit keeps the number of points within
    // 16 bits.
    if (count == 0 || count % 2 != 0 || count / 2 > SHRT_MAX) {
        KORVA_Error("%s: expected pairs for PWL description\n", ioLine.mInstance);
        return false;
    }
    int16_t points = static_cast<int16_t>(count / 2);
    law->mTable = static_cast<T_TablePoint *>(calloc(points, sizeof(T_TablePoint)));
    if (law->mTable == nullptr) {
        KORVA_Error("%s: unable to allocate the PWL description (out of memory)\n",
                    ioLine.mInstance);
        return false;
    }
    for (int16_t k = 0; k < points; k++)
        law->mTable[k] = {itemAt(ioLine, inFrom + 2 * k)->mValue,
                          itemAt(ioLine, inFrom + 2 * k + 1)->mValue};
    law->mTableCount = points;
    // The search in lookup depends on this order. Equal x values pass and make a vertical step; a
    // decrease fails the line, and the table already stored is released with the law.
    for (int16_t k = 1; k < points; k++) {
        double x = law->mTable[k].mX;
        double before = law->mTable[k - 1].mX;
        if (x < before) {
            KORVA_Error("%s: expected increasing i values (found %e <= %e)\n", ioLine.mInstance, x,
                        before);
            return false;
        }
    }
    ioLine.mNext = inFrom + count;
    return true;
}

// The number of coefficients after P0 that a polynomial of the dimension and degree has.
int32_t termCount(int16_t inDimension, int16_t inDegree) {
    // Builds the binomial coefficient factor by factor; each division is exact. Dimension 2 and
    // degree 2 give 1 * 3 / 1 = 3, then 3 * 4 / 2 = 6, and without P0 five terms remain.
    int32_t count = 1;
    for (int32_t k = 1; k <= inDimension; k++)
        count = count * (inDegree + k) / k;
    return count - 1;
}

bool allocateCoefficients(T_LawLine &ioLine, int32_t inLength) {
    T_ControlLaw *law = ioLine.mLaw;
    // A length beyond 16 bits is not tried at all: the pointer stays null and the same error
    // reports it. The law must not hold coefficients yet, or the null test would see the old
    // array.
    if (inLength <= SHRT_MAX)
        law->mCoefficients = KORVA_AllocatePolynomArray(static_cast<int16_t>(inLength));
    if (law->mCoefficients == nullptr) {
        KORVA_Error("%s: unable to allocate %c instance polynomial value (out of memory)\n",
                    ioLine.mInstance, ioLine.mForm.mLetter);
        return false;
    }
    law->mCoefficientCount = static_cast<int16_t>(inLength);
    return true;
}

// The constants of a polynomial: P0 first when there are several. The PSpice forms keep them
// as given and use only the first-order terms of the inputs; the plain forms size the array
// for the smallest whole degree that holds them.
bool readPolynomial(T_LawLine &ioLine, int32_t inFrom, int32_t inCount) {
    T_ControlLaw *law = ioLine.mLaw;
    // A single constant is the first coefficient and not P0, which then stays 0. With 1 2 3, P0 is
    // 1 and the coefficients are 2 and 3.
    int32_t given = inCount > 1 ? inCount - 1 : 1;
    int32_t length = given;
    if (law->mDimension > 1 && !ioLine.mForm.mPspice) {
        law->mDegree = 1;
        // Four constants with two inputs give three coefficients: degree 1 holds 2, too few, so
        // degree 2 is chosen and the length becomes 5.
        while (termCount(law->mDimension, law->mDegree) < given)
            law->mDegree++;
        length = termCount(law->mDimension, law->mDegree);
    }
    if (!allocateCoefficients(ioLine, length))
        return false;
    int32_t first = inFrom;
    // The increment moves first past P0, so the copy below begins at the first real coefficient.
    if (inCount > 1)
        law->mConstant = itemAt(ioLine, first++)->mValue;
    for (int32_t k = 0; k < given; k++)
        law->mCoefficients[k] = itemAt(ioLine, first + k)->mValue;
    ioLine.mNext = inFrom + inCount;
    if (ioLine.mForm.mPspice) {
        // Directs ctlaw_Evaluate to the linear sum, which reads one coefficient per input; the
        // surplus is stored but has no effect.
        law->mFlags |= CL_LINEAR_POLY;
        if (given > law->mDimension)
            KORVA_TypedWarning(WARNING_DEVPARAM,
                               "%s: %d polynomial coefficient(s) beyond the %d linear term(s) "
                               "ignored\n",
                               ioLine.mInstance, given - law->mDimension, law->mDimension);
    }
    return true;
}

// One positional item; false after an error.
bool readPositional(T_LawLine &ioLine, int32_t inAt, const T_ParamValue *inValue) {
    // The order of the rules carries the meaning: keywords first, then the inputs, then constants
    // according to the kind of law chosen so far. A keyword that sets the dimension must therefore
    // stand before the inputs.
    T_ControlLaw *law = ioLine.mLaw;
    const T_LawForm &form = ioLine.mForm;
    const T_ParamValue *next = itemAt(ioLine, ioLine.mNext);
    if (byVoltage(form) && skeleton_IsKeyword(inValue, "IF"))
        return readIf(ioLine, inValue);
    // The word alone is not enough: unless an unnamed formula follows, it is treated like any
    // other item and may be a node name.
    if (byVoltage(form) && skeleton_IsKeyword(inValue, "VALUE") && next != nullptr &&
        next->mName == nullptr && KORVA_ParamIsFormula(nullptr, next)) {
        // Consumed before the duplicate test, so an ignored formula is not read again as an item.
        ioLine.mNext++;
        if (law->mFormula != nullptr) {
            KORVA_TypedWarning(WARNING_DEVPARAM,
                               "%s: unexpected instance parameter 'VALUE=%s' ignored (value "
                               "already specified)\n",
                               ioLine.mInstance, next->mText);
            return true;
        }
        char error[kParseErrorSize] = "";
        if (!parseFormula(ioLine, next->mText, error)) {
            KORVA_Error("%s: unable to parse dynamic formula value 'VALUE=%s' (%s)\n",
                        ioLine.mInstance, next->mText, error);
            return false;
        }
        std::string written = std::string("VALUE ") + next->mText;
        warnObsolete(ioLine, written.c_str(), next->mText);
        return groundPair(ioLine);
    }
    if (!form.mPspice && skeleton_IsKeyword(inValue, "DELAY")) {
        KORVA_Error("%s: delay elements are not yet supported\n", ioLine.mInstance);
        return false;
    }
    if (skeleton_IsKeyword(inValue, "POLY"))
        return readPoly(ioLine);
    // These words count as keywords only with a number after them; otherwise they fall through and
    // can serve as node names.
    if (!form.mPspice && isPositionalConstant(ioLine, next)) {
        if (skeleton_IsKeyword(inValue, "PWL")) {
            readTableKeyword(ioLine, next, 0);
            return true;
        }
        if (form.mLetter == 'G' && skeleton_IsKeyword(inValue, "NPWL")) {
            readTableKeyword(ioLine, next, CL_NPWL);
            return true;
        }
        if (form.mLetter == 'G' && skeleton_IsKeyword(inValue, "PPWL")) {
            readTableKeyword(ioLine, next, CL_PPWL);
            return true;
        }
        // NAND and NOR set the same flags as AND and OR; the reduction does not tell them apart.
        bool isAnd = skeleton_IsKeyword(inValue, "AND") || skeleton_IsKeyword(inValue, "NAND");
        bool isOr = skeleton_IsKeyword(inValue, "OR") || skeleton_IsKeyword(inValue, "NOR");
        if (isAnd || isOr) {
            ioLine.mNext++;
            int16_t dimension = wholeDimension(next->mValue);
            // A dimension of zero or less becomes 1 here without a message, unlike in readPoly.
            law->mDimension = dimension > 0 ? dimension : 1;
            law->mFlags |= CL_PWL | (isAnd ? CL_AND : CL_OR);
            return ioLine.mInputsRead || checkInputsLeft(ioLine, ioLine.mNext, law->mDimension);
        }
    }
    // The first item that no keyword rule took begins the inputs; all the items of the present
    // dimension are consumed together.
    if (!ioLine.mInputsRead)
        return readInputs(ioLine, inAt);
    bool constant = isPositionalConstant(ioLine, inValue);
    // Once the table exists this rule no longer applies, and further constants reach the warning
    // at the end.
    if ((law->mFlags & CL_PWL) && law->mTable == nullptr && constant)
        return readTable(ioLine, inAt);
    if ((law->mFlags & CL_POLY) && law->mCoefficients == nullptr && constant)
        return readPolynomial(ioLine, inAt, countConstants(ioLine, inAt));
    // With no table or coefficients yet, a lone constant is the gain of a linear law. For an E
    // line ending in c d 5, c and d become the pair and 5 the gain.
    if (constant && law->mCoefficients == nullptr && law->mTable == nullptr) {
        if (!allocateCoefficients(ioLine, 1))
            return false;
        law->mCoefficients[0] = inValue->mValue;
        return true;
    }
    card_WarnInstanceValue(ioLine.mInstance, inValue, "");
    return true;
}

} // namespace

// Overwrites without releasing anything, so it suits only a new law or one whose memory ctlaw_Free
// has just freed.
void ctlaw_Init(T_ControlLaw *outLaw) {
    *outLaw = {};
    outLaw->mDimension = 1;
    outLaw->mScale = 1.0;
    // Keeps the factor neutral until ctlaw_UpdateTemperature computes it.
    outLaw->mScaleT = 1.0;
    outLaw->mMultiplier = 1.0;
}

// Expects a law set up by ctlaw_Init. After a failure the law keeps what was read up to then, and
// ctlaw_Free releases it.
bool ctlaw_ReadInstanceParameters(T_ControlLaw *ioLaw, const char *inInstance, const char *inScope,
                                  const T_ParamValueArray *inParams, const T_LawForm &inForm) {
    T_LawLine line = {ioLaw, inInstance, inScope, inParams, inForm, 0, false};
    while (const T_ParamValue *value = itemAt(line, line.mNext)) {
        // mNext moves on before the rule runs, so every pass consumes at least one item and the
        // loop ends. Rules that take more items push it further.
        int32_t at = line.mNext++;
        if (skeleton_Skipped(value))
            continue;
        bool read =
            value->mName != nullptr ? readNamed(line, value) : readPositional(line, at, value);
        if (!read)
            return false;
    }
    return true;
}

bool ctlaw_ReadInputs(T_ControlLaw *ioLaw, const char *inInstance, const char *inScope,
                      const T_ParamValueArray *inParams, int32_t inFrom, const T_LawForm &inForm,
                      int32_t *outNext) {
    // The number of inputs comes from the law's mDimension, which must be set beforehand.
    T_LawLine line = {ioLaw, inInstance, inScope, inParams, inForm, inFrom, false};
    bool read = readInputs(line, inFrom);
    *outNext = line.mNext;
    return read;
}

bool ctlaw_SetGain(T_ControlLaw *ioLaw, const char *inInstance, const T_LawForm &inForm,
                   double inGain) {
    // The empty scope and parameters do no harm, because allocateCoefficients uses only the law,
    // the instance name and the letter.
    T_LawLine line = {ioLaw, inInstance, nullptr, nullptr, inForm, 0, false};
    if (!allocateCoefficients(line, 1))
        return false;
    // Sets no flag: in a law without flags, ctlaw_Evaluate multiplies the first input by this
    // coefficient.
    ioLaw->mCoefficients[0] = inGain;
    return true;
}
