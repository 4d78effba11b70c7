// The classes of scalar types: enumeration, integer, physical and floating. Each object carries
// its value and the bookkeeping of the signal attributes; beside the class come the functions
// of the type's predefined attributes, a range class for array indices, the driver handle, the
// kernel's value hooks for signals of the type and the implicit comparison functions. The four
// forms share one shape and differ in the value type, the bounds (literal positions or the
// range constraint's expressions, evaluated at each call), the image and the printed value.
#include <string>
#include <vector>

#include "korva/z3av.h"
#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"
#include "libvhdl/type_writers.h"

namespace {

// The kind selects the form and, later, the parts written for one form alone, such as unit
// functions for physical types.
enum class ScalarKind { kEnumeration, kInteger, kPhysical, kFloating };

// What tells the four class forms apart.
struct ScalarForm {
    ScalarKind mKind;
    const char *mValue;   // the value type of the interface
    const char *mStorage; // the type of the value members
    const char *mCode;    // the kernel's value kind
    const char *mMember;  // the member of the kernel's value that carries it
    // The discrete forms have long at the interface and int32_t in storage. They also get the
    // functions of position and neighbour, which the two double forms lack.
    bool Discrete() const {
        return mKind == ScalarKind::kEnumeration || mKind == ScalarKind::kInteger;
    }
};

// The kernel code and the value member are chosen together: the hooks test the one before they
// read the other, so a changed pair must still match.
ScalarForm scalars_Form(ScalarKind inKind, vifNode inType) {
    switch (inKind) {
    case ScalarKind::kEnumeration:
        // std_ulogic signals are logic values for the kernel and the other languages.
        return {inKind, "long", "int32_t",
                vhdl_ValueTypeCode(inType) == Z3AV_LOG ? "Z3AV_LOG" : "Z3AV_ENUM",
                vhdl_ValueTypeCode(inType) == Z3AV_LOG ? "_Z3AV_LOG" : "_Z3AV_INT"};
    case ScalarKind::kInteger:
        return {inKind, "long", "int32_t", "Z3AV_INT", "_Z3AV_INT"};
    // Both kinds fall through to the double form below; only mKind keeps them apart afterwards.
    case ScalarKind::kPhysical:
    case ScalarKind::kFloating:
        break;
    }
    // A physical value is a count of its primary unit.
    return {inKind, "double", "double", "Z3AV_REAL", "_Z3AV_REAL"};
}

// Writes the class, its functions and its definitions.
class ScalarClassWriter {
public:
    // Prepares what the writing methods share: the template variables TYPE and NAME, and the
    // literals or bounds as text. Nothing of the class is written yet; the bounds are captured as
    // strings so that they can be placed in function bodies later.
    ScalarClassWriter(VHDL_Compiler &ioCompiler, vifNode inType, const ScalarForm &inForm)
        : mCompiler(ioCompiler), mType(inType), mForm(inForm), mValue(inForm.mValue) {
        types_SetRegionVariables(ioCompiler, inType, TypePlacement::kType);
        ioCompiler.SetTemplateVariable("TYPE", vhdl_GeneratedName(inType));
        ioCompiler.SetTemplateVariable("NAME", vhdl_EncodeIdentifier(vhdl_SimpleName(inType)));
        if (inForm.mKind == ScalarKind::kEnumeration) {
            // An empty literal list is refused here because the first and last literal are taken
            // below, which an empty vector does not have.
            vifList literals = vifGet_has_enumeral_s(inType);
            if (literals == kVifEmptyList)
                vhdl_FailBadNode(inType, VHDL_HERE);
            for (vifItem item = vifListFirst(literals); item != 0; item = vifItemNext(item))
                mLiterals.push_back(vifItemNode(item));
            // Character literals are kept apart as well. If there is at least one, the class gets
            // an assignment from char and the FromCharacter function.
            for (vifNode literal : mLiterals)
                if (vhdl_IsKind(literal, {va_char_literal_decl}))
                    mCharacters.push_back(literal);
            // The literals stand in ascending order, so the first position serves as left and low
            // bound and the last as right and high bound.
            mFirst = Position(mLiterals.front());
            mLast = Position(mLiterals.back());
        } else {
            // Only the left and right bounds are captured. High, low and direction are worked out
            // by the generated functions, since the bounds may be expressions whose values are not
            // known while the code is written.
            vifNode constraint = vifGet_has_constraint(inType);
            mLeftBound = types_Captured(
                ioCompiler, [&] { ioCompiler.WriteTypeDefaultValue(constraint, inType); });
            mRightBound = types_Captured(
                ioCompiler, [&] { ioCompiler.WriteTypeRightValue(constraint, inType); });
        }
    }

    // Declarations go to the compiler's current stream and must come in this order where inline
    // functions call earlier ones: the range class and the neighbour functions use the bounds.
    void Write() {
        WriteClass();
        WriteBounds();
        WriteAttributeFunctions();
        WriteRangeClass();
        WriteCompanions();
        if (mForm.mKind == ScalarKind::kPhysical)
            WriteUnitFunctions();
        // From here on the definitions have their stream. A method that calls Define must run
        // after this line, as mDefinitions is null before it.
        mDefinitions = mCompiler.mFragments[1];
        WriteConstructors();
        WriteAssignments();
        if (!mCharacters.empty())
            WriteCharacterPositions();
        WriteSignalAttributes();
        WritePrintedValue();
        WriteImageAndValue();
        WriteHooks();
    }

private:
    // The compiler method writes to a stream; types_Captured turns that output into a string that
    // can be placed inside a longer line.
    std::string Position(vifNode inLiteral) {
        return types_Captured(mCompiler, [&] {
            mCompiler.WriteEnumerationLiteralValue(mCompiler.mStream, inLiteral);
        });
    }
    // The text must be a C string expression, as it is used as a return value and as an argument
    // of strcasecmp.
    std::string Image(vifNode inLiteral) {
        return types_Captured(mCompiler, [&] {
            mCompiler.WriteEnumerationLiteralImage(mCompiler.mStream, inLiteral);
        });
    }
    bool Enumeration() const { return mForm.mKind == ScalarKind::kEnumeration; }
    // A template line put together from constant pieces and the value types.
    void Line(FILE *inStream, const std::string &inLine) {
        // The last argument ends the line; WriteUnitFunctions passes false to go on writing on the
        // same one. Backslashes in the raw strings below are meant for the template expansion, not
        // for the generated code.
        mCompiler.WriteTemplateLine(inStream, inLine.c_str(), true);
    }
    void Declare(const std::string &inLine) { Line(mCompiler.mStream, inLine); }
    void Define(const std::string &inLine) { Line(mDefinitions, inLine); }
    // A line with text of the analysed unit, written as it is.
    void Plain(FILE *inStream, const std::string &inText) {
        // The text is passed as an argument of "%s", not as the format, and skips the template
        // expansion. A literal such as '%' or '$' in the analysed unit thus reaches the output
        // unchanged.
        mCompiler.Print(inStream, "%s\n", inText.c_str());
    }
    // A function of no argument whose body returns the text; the head may open the body.
    void Returning(const std::string &inHead, const std::string &inValue) {
        // A head ending in "{" has opened the body already; otherwise the brace is added here, so
        // both styles of head give balanced code. The head must not be empty, because its last
        // character is read.
        Declare(inHead);
        if (inHead.back() != '{')
            Declare("{");
        Plain(mCompiler.mStream, "return " + inValue + ";");
        Declare("}");
    }

    // The members declared here must stay in step with the initialiser lists in WriteConstructors,
    // which name them in the same order.
    void WriteClass() {
        const std::string &v = mValue;
        const std::string &s = mForm.mStorage;
        types_WriteLines(
            mCompiler, mCompiler.mStream,
            {"class ${EXPORT} ${TYPE} {", "public:", "T_Z3AVSigIndex mIndex;", "protected:"});
        Declare(s + " mValue;");
        Declare(s + " mLastEventValue;");
        types_WriteLines(mCompiler, mCompiler.mStream,
                         {"int32_t mLastEventDeltaCycle;", "double mLastEventTime;",
                          "double mTimeLastActive;", "unsigned mDenseArray : 1;",
                          "public:", "${TYPE}();", "${TYPE}(const ${TYPE}&);"});
        // The constructor is not explicit, so a plain value converts to an object where one is
        // expected; the operator below converts the other way.
        Declare("${TYPE}(" + v + ");");
        Declare("${TYPE}& operator =(const ${TYPE}&);");
        Declare("${TYPE}& operator =(" + v + ");");
        if (!mCharacters.empty()) {
            // Strings fill arrays of a character type element by element from their chars; the
            // template keeps integral values on the long form.
            types_WriteLines(mCompiler, mCompiler.mStream,
                             {"template <typename C, typename std::enable_if<std::is_same<C, "
                              "char>::value, int>::type = 0>",
                              "${TYPE}& operator =(C inCharacter) { return operator "
                              "=(FromCharacter(inCharacter)); }",
                              "static long FromCharacter(char);"});
        }
        // The comparison functions and the range tests of the assignments apply built-in operators
        // to objects and reach the value through this conversion.
        Declare("operator " + v + "() const { return mValue; }");
        types_WriteLines(mCompiler, mCompiler.mStream,
                         {"bool STABLE(double) const;", "bool QUIET(double) const;",
                          "bool EVENT(void) const;", "double LAST_EVENT_TIME(void) const;",
                          "double LAST_EVENT_REAL(void) const;",
                          "double LAST_ACTIVE(void) const;"});
        // The value before the last event, not the value at it: the generated Assign saves the old
        // value here before it stores the new one.
        Declare(v + " LAST_VALUE(void) const { return mLastEventValue; };");
        Declare("bool Assign(" + v + ");");
        Declare(v + " GetValue(void) const { return mValue; };");
        // The overload with a buffer produces text and returns its length, while the one without
        // arguments returns the value.
        types_WriteLines(mCompiler, mCompiler.mStream,
                         {"unsigned long GetValue(char *, unsigned long) const;",
                          "bool IsDense(void) const { return mDenseArray; };", "};"});
    }

    void WriteBounds() {
        // An enumeration has constant bounds, so its functions return literal positions and need
        // no comparison. With literals at positions 0 to 3, LEFT and LOW return 0, RIGHT and HIGH
        // return 3.
        if (Enumeration()) {
            Returning("${INLINE}long ${TYPE}_LEFT(void) {", mFirst);
            Returning("${INLINE}long ${TYPE}_RIGHT(void) {", mLast);
            Returning("${INLINE}long ${TYPE}_HIGH(void) {", mLast);
            Returning("${INLINE}long ${TYPE}_LOW(void) {", mFirst);
            Declare("${INLINE}bool ${TYPE}_ASCENDING(void) { return true; }");
            return;
        }
        std::string head = "${INLINE}" + mValue + " ${TYPE}_";
        Returning(head + "LEFT(void)", mLeftBound);
        Returning(head + "RIGHT(void)", mRightBound);
        // High and low are found by comparing the two bounds when called, which works for both
        // directions: for a range 7 downto 0, LEFT is 7 and RIGHT is 0, so HIGH gives 7, LOW gives
        // 0 and ASCENDING gives false.
        Declare(head + "HIGH(void)");
        types_WriteLines(mCompiler, mCompiler.mStream,
                         {"{",
                          "return ((${TYPE}_LEFT() > ${TYPE}_RIGHT()) ? ${TYPE}_LEFT() : "
                          "${TYPE}_RIGHT());",
                          "}"});
        Declare(head + "LOW(void)");
        types_WriteLines(mCompiler, mCompiler.mStream,
                         {"{",
                          "return ((${TYPE}_LEFT() < ${TYPE}_RIGHT()) ? ${TYPE}_LEFT() : "
                          "${TYPE}_RIGHT());",
                          "}"});
        types_WriteLines(mCompiler, mCompiler.mStream,
                         {"${INLINE}bool ${TYPE}_ASCENDING(void)", "{",
                          "return (${TYPE}_LEFT() < ${TYPE}_RIGHT());", "}"});
    }

    void WriteAttributeFunctions() {
        // The images of an enumeration are string constants, so a plain pointer is enough; a
        // number's image is made when asked for and comes back as a STANDARD_STRING.
        Declare(Enumeration() ? "${SPECIFIER}const char *${TYPE}_IMAGE(long);"
                              : "${SPECIFIER}STANDARD_STRING ${TYPE}_IMAGE(" + mValue + ");");
        Declare("${SPECIFIER}" + mValue + " ${TYPE}_VALUE(const char *);");
        if (!mForm.Discrete())
            return;
        // SUCC and PRED go through VAL, which holds the result within the type's range. With
        // positions 0 to 3, SUCC of 3 asks for VAL(4) and gets 3. VAL is declared before the
        // inline functions that call it.
        types_WriteLines(
            mCompiler, mCompiler.mStream,
            {"${INLINE}long ${TYPE}_POS(long inValue) { return inValue; }",
             "${SPECIFIER}long ${TYPE}_VAL(long);",
             "${INLINE}long ${TYPE}_SUCC(long inValue) { return ${TYPE}_VAL(inValue + 1); }",
             "${INLINE}long ${TYPE}_PRED(long inValue) { return ${TYPE}_VAL(inValue - 1); }"});
        if (Enumeration()) {
            // An enumeration ascends: the literal on the left of a value is its predecessor.
            types_WriteLines(
                mCompiler, mCompiler.mStream,
                {"${INLINE}long ${TYPE}_LEFTOF(long inValue) { return ${TYPE}_VAL(inValue - 1); }",
                 "${INLINE}long ${TYPE}_RIGHTOF(long inValue) { return ${TYPE}_VAL(inValue + 1); "
                 "}"});
            return;
        }
        // For an integer type the direction decides which neighbour is on the left. In a range 7
        // downto 0, LEFTOF(3) is VAL(4), which is 4, and RIGHTOF(3) is 2; in an ascending range
        // the two change places.
        types_WriteLines(mCompiler, mCompiler.mStream,
                         {"${INLINE}long ${TYPE}_LEFTOF(long inValue) { return ${TYPE}_ASCENDING() "
                          "? ${TYPE}_VAL(inValue - 1) : ${TYPE}_VAL(inValue + 1); }",
                          "${INLINE}long ${TYPE}_RIGHTOF(long inValue) { return "
                          "${TYPE}_ASCENDING() ? ${TYPE}_VAL(inValue + 1) : ${TYPE}_VAL(inValue - "
                          "1); }"});
    }

    // The bounds are static functions, so code that has just the class and no object can ask for
    // them. The numeric forms forward to the bound functions written before, so both give the same
    // answer.
    void WriteRangeClass() {
        types_WriteLines(mCompiler, mCompiler.mStream,
                         {"class ${EXPORT} ${TYPE}_RANGE {", "public:"});
        if (Enumeration()) {
            Returning("static long LEFT(void) {", mFirst);
            Returning("static long RIGHT(void) {", mLast);
            Declare("static bool ASCENDING(void) { return true; }");
        } else {
            Declare("static " + mValue + " LEFT(void) { return ${TYPE}_LEFT(); }");
            Declare("static " + mValue + " RIGHT(void) { return ${TYPE}_RIGHT(); }");
            Declare("static bool ASCENDING(void) { return ${TYPE}_ASCENDING(); }");
        }
        Declare("};");
    }

    void WriteCompanions() {
        Declare("typedef T_Z3AVHandle ${TYPE}_DriverHandle;");
        // Physical types share the double form but do not get these two names, hence the test of
        // the kind and not of the value type.
        if (mForm.mKind == ScalarKind::kFloating)
            types_WriteLines(mCompiler, mCompiler.mStream,
                             {"typedef T_MatrixPointer ${TYPE}_MatrixPointer;",
                              "typedef STANDARD_REAL_QDELAYED_LIST ${TYPE}_QDELAYED_LIST;"});
        // The kernel calls the hooks with these parameter and result types.
        types_WriteLines(
            mCompiler, mCompiler.mStream,
            {mForm.mKind == ScalarKind::kFloating
                 ? "${SPECIFIER}short ${TYPE}_Assign(T_Z3AVHandle, T_Z3AVValue);"
                 : "${SPECIFIER}short ${TYPE}_Assign(T_Z3AVHandle,   T_Z3AVValue);",
             "${SPECIFIER}short ${TYPE}_GetValue(T_Z3AVHandle, T_Z3AVValue *);",
             "${SPECIFIER}short ${TYPE}_GetStringValue(T_Z3AVHandle, char *, int32_t);"});
        // The word goes into the function name and the operator into its body. Both operands
        // convert to their values, so the event history of a signal plays no part in a comparison.
        static const char *const kComparisons[][2] = {{"eq", "=="}, {"ne", "!="}, {"gt", ">"},
                                                      {"ge", ">="}, {"lt", "<"},  {"le", "<="}};
        for (const auto &comparison : kComparisons)
            Declare(std::string("${INLINE}bool ${PREFIX}") + comparison[0] +
                    "_${NAME}_${NAME}_BOOLEAN(const ${TYPE}& inArg1, const ${TYPE}& inArg2) { "
                    "return (inArg1 " +
                    comparison[1] + " inArg2); }");
    }

    // One function per unit: the count of primary units in that many units.
    void WriteUnitFunctions() {
        // The primary unit is the base of the type and has a factor of one, so its function
        // returns the argument unchanged. UNIT is set again for every unit, always before the line
        // that uses it.
        vifNode primary = vifGet_has_base(mType);
        mCompiler.SetTemplateVariable("UNIT", vhdl_EncodeIdentifier(vhdl_SimpleName(primary)));
        Declare("${INLINE}double ${TYPE}_${UNIT}(double inValue) { return inValue; }");
        vifList secondaries = vifGet_has_secondary_s(mType);
        // A physical type may have no secondary units; the function of the primary unit is then
        // the only one.
        if (secondaries == kVifEmptyList)
            return;
        for (vifItem item = vifListFirst(secondaries); item != 0; item = vifItemNext(item)) {
            vifNode unit = vifItemNode(item);
            mCompiler.SetTemplateVariable("UNIT", vhdl_EncodeIdentifier(vhdl_SimpleName(unit)));
            // One line is made by three writes: the template part left open, the unit's factor,
            // and the closing text. Nothing else may write to the stream in between. For a unit
            // worth 1000 primary units, an argument of 2 returns 2000.
            mCompiler.WriteTemplateLine(
                mCompiler.mStream,
                "${INLINE}double ${TYPE}_${UNIT}(double inValue) { return inValue * ", false);
            mCompiler.WriteLiteral(vifGet_has_value(unit), mType, kVifNullNode);
            mCompiler.Print(mCompiler.mStream, "; }\n");
        }
    }

    // The default value, the copy (value and history, never a signal) and the value.
    void WriteConstructors() {
        // The default is the left bound, as VHDL prescribes for scalar types. For a numeric type
        // it is a call of the generated LEFT function, evaluated whenever an object is
        // constructed.
        const std::string first = Enumeration() ? mFirst : "${TYPE}_LEFT()";
        Define("${ARCHI}${TYPE}::${TYPE}()");
        // An index of -1 marks an object that is not bound to a signal. The other two constructors
        // set it as well, so binding an object is a separate step after construction.
        Define(": mIndex(-1),");
        Define("mValue(" + first + "),");
        Define("mLastEventValue(" + first + "),");
        types_WriteLines(mCompiler, mDefinitions,
                         {"mLastEventDeltaCycle(0),", "mLastEventTime(0.0),",
                          "mTimeLastActive(0.0),", "mDenseArray(false)", "{", "}",
                          "${ARCHI}${TYPE}::${TYPE}(const ${TYPE}& inX)", ": mIndex(-1),",
                          "mValue(inX.mValue),", "mLastEventValue(inX.mLastEventValue),",
                          "mLastEventDeltaCycle(inX.mLastEventDeltaCycle),",
                          "mLastEventTime(inX.mLastEventTime),",
                          "mTimeLastActive(inX.mTimeLastActive),", "mDenseArray(false)", "{", "}"});
        // The value is taken as it is, without the range test that the assignments make. The last
        // event value starts out equal to it, and the event times and the delta cycle start at
        // zero.
        Define("${ARCHI}${TYPE}::${TYPE}(" + mValue + " inValue)");
        types_WriteLines(mCompiler, mDefinitions,
                         {": mIndex(-1),", "mValue(inValue),", "mLastEventValue(inValue),",
                          "mLastEventDeltaCycle(0),", "mLastEventTime(0.0),",
                          "mTimeLastActive(0.0),", "mDenseArray(false)", "{", "}"});
    }

    // Both stores test the type's range, report a value outside it and store it all the same;
    // the target's signal index and event history stay.
    void WriteAssignments() {
        // The test uses low and high so that it holds for both directions, while the report shows
        // left and right as declared. Assigning 9 to a type with range 7 downto 0 fails 9 > 7 and
        // reports "value 9 out of range [7, 0]".
        std::string low = Enumeration() ? mFirst : "${TYPE}_LOW()";
        std::string high = Enumeration() ? mLast : "${TYPE}_HIGH()";
        std::string bounds =
            Enumeration() ? mFirst + ", " + mLast : "${TYPE}_LEFT(), ${TYPE}_RIGHT()";
        // The value members of the discrete forms are narrower than the format's long.
        std::string copied = mForm.Discrete() ? "static_cast<long>(inX.mValue)" : "inX.mValue";
        // The format must match the argument types: "%ld" for the long values of the discrete
        // forms, "%g" for the doubles.
        const char *report =
            mForm.Discrete()
                ? R"(KORVA_VHDL_Error(\"${TYPE}: value %ld out of range \[%ld, %ld\]\\n\",)"
                : R"(KORVA_VHDL_Error(\"${TYPE}: value %g out of range \[%g, %g\]\\n\",)";
        Define("${ARCHI}${TYPE}& ${ARCHI}${TYPE}::operator =(const ${TYPE}& inX)");
        Define("{");
        // Assigning an object to itself returns before the range test, so nothing is reported
        // again for a value that is already stored.
        Define("if (&inX == this) { return *this; }");
        Define("if ((inX < " + low + ") || (inX > " + high + ")) {");
        Define(report);
        Define(copied + ", " + bounds + ");");
        Define("}");
        // Only the value is copied. Taking over mIndex would tie the target to the source's
        // signal, and the history belongs to the target.
        Define("mValue = inX.mValue;");
        Define("return *this;");
        Define("}");
        Define("${ARCHI}${TYPE}& ${ARCHI}${TYPE}::operator =(" + mValue + " inValue)");
        Define("{");
        // The same test as in the copying assignment, applied to the plain value; char assignments
        // end up here too, by way of FromCharacter.
        Define("if ((inValue < " + low + ") || (inValue > " + high + ")) {");
        Define(report);
        Define("inValue, " + bounds + ");");
        Define("}");
        Define("mValue = inValue;");
        Define("return *this;");
        Define("}");
    }

    // The position of the literal of a character; -1, which the assignment reports, for a
    // character without one.
    void WriteCharacterPositions() {
        // The switch works on unsigned char so that characters above 127 match the positive case
        // labels written below, even where char is signed.
        types_WriteLines(mCompiler, mDefinitions,
                         {"long ${ARCHI}${TYPE}::FromCharacter(char inCharacter)", "{",
                          "switch (static_cast<unsigned char>(inCharacter)) {"});
        for (vifNode literal : mCharacters) {
            std::string text = vhdl_SimpleName(literal);
            // The name of a character literal includes its quotes, so the character itself is at
            // index 1: for 'A' the code is 65 and the line reads "case 65: return", followed by
            // the literal's position.
            unsigned code = text.size() >= 2 ? static_cast<unsigned char>(text[1]) : 0;
            Plain(mDefinitions,
                  "case " + std::to_string(code) + ": return " + Position(literal) + ";");
        }
        types_WriteLines(mCompiler, mDefinitions, {"}", "return -1L;", "}"});
    }

    void WriteSignalAttributes() {
        // Each pair is a function head and its single statement. Simulation time is kept in
        // seconds while VHDL's TIME counts femtoseconds, hence the factors 1e-15 and 1e15: an inT
        // of 1e6 is 1 ns, and STABLE then asks whether the last event is more than 1e-9 s old.
        // LAST_EVENT_REAL stays in seconds. EVENT needs both the delta cycle and the time to
        // match, as a count alone does not identify the moment.
        static const char *const kAttributes[][2] = {
            {"bool ${ARCHI}${TYPE}::STABLE(double inT) const",
             "return (mLastEventTime < (KORVA_ACTIVE_SOLVER_SIMULATION_TIME - (inT * 1e-15)));"},
            {"bool ${ARCHI}${TYPE}::QUIET(double inT) const",
             "return (mTimeLastActive < (KORVA_ACTIVE_SOLVER_SIMULATION_TIME - (inT * 1e-15)));"},
            {"bool ${ARCHI}${TYPE}::EVENT(void) const",
             "return ((mLastEventDeltaCycle == KORVA_DeltaCycleCount) && (fabs(mLastEventTime - "
             "KORVA_ACTIVE_SOLVER_SIMULATION_TIME) < DBL_EPSILON));"},
            {"double ${ARCHI}${TYPE}::LAST_EVENT_TIME(void) const",
             "return (KORVA_ACTIVE_SOLVER_SIMULATION_TIME - mLastEventTime) * 1e15;"},
            {"double ${ARCHI}${TYPE}::LAST_EVENT_REAL(void) const",
             "return (KORVA_ACTIVE_SOLVER_SIMULATION_TIME - mLastEventTime);"},
            {"double ${ARCHI}${TYPE}::LAST_ACTIVE(void) const",
             "return (KORVA_ACTIVE_SOLVER_SIMULATION_TIME - mTimeLastActive) * 1e15;"},
        };
        for (const auto &attribute : kAttributes)
            types_WriteLines(mCompiler, mDefinitions, {attribute[0], "{", attribute[1], "}"});
        // The kernel's signal update: true for an event.
        Define("bool ${ARCHI}${TYPE}::Assign(" + mValue + " inValue)");
        // The active time is set before the comparison, so storing an equal value counts as
        // activity but not as an event. The old value must be saved before it is overwritten: with
        // 3 stored, Assign(5) leaves 3 in mLastEventValue, stores 5 and returns true. No range
        // test is made here.
        types_WriteLines(mCompiler, mDefinitions,
                         {"{", "mTimeLastActive = KORVA_ACTIVE_SOLVER_SIMULATION_TIME;",
                          "if (mValue == inValue) {", "return false;", "}",
                          "mLastEventTime = KORVA_ACTIVE_SOLVER_SIMULATION_TIME;",
                          "mLastEventDeltaCycle = KORVA_DeltaCycleCount;",
                          "mLastEventValue = mValue;", "mValue = inValue;", "return true;", "}"});
    }

    // The text of the value when the buffer holds it with its terminator, else "+" when that
    // fits, else nothing.
    void WritePrintedValue() {
        // Each case below leaves an if block open, which the common ending closes with "} else
        // if". A new case must therefore end inside such a block.
        types_WriteLines(mCompiler, mDefinitions,
                         {"unsigned long ${ARCHI}${TYPE}::GetValue(char *outString, unsigned long "
                          "inSize) const",
                          "{", "if (outString == NULL) { return 0; }"});
        switch (mForm.mKind) {
        case ScalarKind::kEnumeration:
            // The size must exceed the length to leave room for the terminator: an image of 3
            // characters needs a buffer of at least 4.
            types_WriteLines(mCompiler, mDefinitions,
                             {"const char *theImage = ${TYPE}_IMAGE(mValue);",
                              "unsigned long theLength = strlen(theImage);",
                              "if (inSize > theLength) {", "strcpy(outString, theImage);",
                              "return theLength;"});
            break;
        case ScalarKind::kInteger:
            // A 32-bit value takes at most 11 characters, as in -2147483648, and a terminator. The
            // fixed size test can thus come before printing, and no side buffer is needed.
            types_WriteLines(mCompiler, mDefinitions,
                             {"if (inSize > 12) {",
                              R"(sprintf(outString, \"%ld\", static_cast<long>(mValue));)",
                              "return strlen(outString);"});
            break;
        case ScalarKind::kPhysical:
        case ScalarKind::kFloating:
            // A large value prints hundreds of digits: printed aside, then copied if it fits.
            types_WriteLines(mCompiler, mDefinitions,
                             {"char theImage[400];",
                              R"(snprintf(theImage, sizeof theImage, \"%20.0f\", mValue);)",
                              "unsigned long theLength = strlen(theImage);",
                              "if (inSize > theLength) {", "strcpy(outString, theImage);",
                              "return theLength;"});
            break;
        }
        // Sizes 0 and 1 get nothing, since "+" itself takes two characters with its terminator.
        // The returned length tells the caller which case applied only in so far as 0 means that
        // no text was written.
        types_WriteLines(mCompiler, mDefinitions,
                         {"} else if (inSize > 1) {", R"(strcpy(outString, \"+\");)", "return 1;",
                          "}", "return 0;", "}"});
    }

    void WriteImageAndValue() {
        FILE *c = mDefinitions;
        if (Enumeration()) {
            types_WriteLines(
                mCompiler, c,
                {"const char *${ARCHI}${TYPE}_IMAGE(long inValue)", "{", "switch (inValue) {"});
            // Each case returns, so the warning after the switch is reached only by a position
            // without a literal; the first literal's image is then returned, never a null pointer.
            for (vifNode literal : mLiterals)
                Plain(c, "case " + Position(literal) + ": return " + Image(literal) + ";");
            types_WriteLines(
                mCompiler, c,
                {"}",
                 R"(KORVA_VHDL_Warning(\"${TYPE}: IMAGE unable to convert %ld\\n\", inValue);)"});
            Plain(c, "return " + Image(mLiterals.front()) + ";");
            Define("}");
            types_WriteLines(mCompiler, c,
                             {"long ${ARCHI}${TYPE}_VALUE(const char *inValue)", "{"});
            // The literals are compared in their declared order without regard to case, and the
            // first match returns. Text that matches none falls through to the position of the
            // first literal, without a report.
            for (vifNode literal : mLiterals)
                Plain(c, "if (strcasecmp(" + Image(literal) + ", inValue) == 0) { return " +
                             Position(literal) + "; }");
            Plain(c, "return " + mFirst + ";");
            Define("}");
            types_WriteLines(mCompiler, c, {"long ${ARCHI}${TYPE}_VAL(long inValue)", "{"});
            // Positions outside the type are moved to the nearest end: with positions 0 to 3,
            // VAL(7) gives 3 and VAL(-1) gives 0. SUCC, PRED and the neighbour functions depend on
            // this.
            Plain(c, "if (inValue < " + mFirst + ") { return " + mFirst + "; }");
            Plain(c, "if (inValue > " + mLast + ") { return " + mLast + "; }");
            types_WriteLines(mCompiler, c, {"return inValue;", "}"});
            return;
        }
        // The image is interned in the run time's image table.
        Define("STANDARD_STRING ${ARCHI}${TYPE}_IMAGE(" + mValue + " inValue)");
        Define("{");
        // The format follows the value type, as in the range report: the argument is a long for
        // the integer form and a double for the other two.
        Define(
            mForm.mKind == ScalarKind::kInteger
                ? R"(return KORVA_HashString(static_cast<T_HashTable *>(STD_ImageHashTable), NULL, \"%ld\", inValue);)"
                : R"(return KORVA_HashString(static_cast<T_HashTable *>(STD_ImageHashTable), NULL, \"%g\", inValue);)");
        Define("}");
        Define(mValue + " ${ARCHI}${TYPE}_VALUE(const char *inString)");
        Define("{");
        // Both library functions read a number at the start of the text and give 0 when there is
        // none; the result is not tested against the range.
        Define(mForm.mKind == ScalarKind::kInteger ? "return atol(inString);"
                                                   : "return atof(inString);");
        Define("}");
        // VAL was declared for the discrete forms only, and the enumeration has returned above, so
        // the integer form alone still needs its definition.
        if (mForm.mKind != ScalarKind::kInteger)
            return;
        // The limits are low and high, not left and right, so that a descending range is held to
        // the same interval as an ascending one.
        types_WriteLines(mCompiler, c,
                         {"long ${ARCHI}${TYPE}_VAL(long inValue)", "{",
                          "if (inValue < ${TYPE}_LOW()) { return ${TYPE}_LOW(); }",
                          "if (inValue > ${TYPE}_HIGH()) { return ${TYPE}_HIGH(); }",
                          "return inValue;", "}"});
    }

    // The kernel's hooks of a signal of the type, whose handle is the value object. A value of
    // another kind than the type's is refused with a report.
    void WriteHooks() {
        const std::string code = mForm.mCode;
        Define("short ${ARCHI}${TYPE}_Assign(T_Z3AVHandle inSignal, T_Z3AVValue inValue)");
        Define("{");
        // The kind is checked first because it tells which member of the kernel's value was filled
        // in; reading another member would give a meaningless number.
        Define("if (inValue.mZ3AVType != " + code + ") {");
        Define(
            R"(KORVA_VHDL_Error(\"${TYPE}: unable to assign a value of kind %d\\n\", inValue.mZ3AVType);)");
        Define("return 0;");
        Define("}");
        Define("${TYPE} *theSignal = static_cast<${TYPE} *>(inSignal);");
        // The result is that of the signal's Assign: 1 for an event, 0 for an unchanged value. A
        // null handle also gives 0, so the caller cannot tell these two cases of 0 apart.
        Define("return (theSignal != NULL) && theSignal->Assign(inValue." +
               std::string(mForm.mMember) + ");");
        Define("}");
        Define("short ${ARCHI}${TYPE}_GetValue(T_Z3AVHandle inSignal, T_Z3AVValue *outValue)");
        Define("{");
        Define("${TYPE}* theSignal = static_cast<${TYPE} *>(inSignal);");
        // Both pointers are tested before anything is written, so on failure *outValue keeps its
        // old contents.
        Define("if ((theSignal == NULL) || (outValue == NULL)) { return false; }");
        // The kind must be set along with the member that goes with it, as the receiver chooses
        // the member by the kind.
        Define("outValue->mZ3AVType = " + code + ";");
        Define("outValue->" + std::string(mForm.mMember) + " = theSignal->GetValue();");
        Define("return true;");
        Define("}");
        // The size is signed here but unsigned in GetValue, so it is tested first: a negative size
        // would turn into a huge one and defeat the buffer checks. The && chain reduces the length
        // to 1 or 0, so the kernel learns whether text was written, not how long it is.
        types_WriteLines(mCompiler, mDefinitions,
                         {"short ${ARCHI}${TYPE}_GetStringValue(T_Z3AVHandle inSignal, char "
                          "*outString, int32_t inSize)",
                          "{", "${TYPE} *theSignal = static_cast<${TYPE} *>(inSignal);",
                          "return (theSignal != NULL) && (inSize > 0) && "
                          "theSignal->GetValue(outString, inSize);",
                          "}"});
    }

    VHDL_Compiler &mCompiler;
    vifNode mType;
    ScalarForm mForm;
    // The interface type again as a string, so that lines can be put together with +; the form
    // holds it as a plain character pointer.
    std::string mValue;
    // Taken from the compiler's fragments in Write, not opened or closed here.
    FILE *mDefinitions = nullptr;
    // In the order of the type's list, on which the first and last positions and the search order
    // of VALUE depend.
    std::vector<vifNode> mLiterals;
    std::vector<vifNode> mCharacters;    // the character literals among them
    std::string mFirst, mLast;           // enumerations: the literals' positions
    std::string mLeftBound, mRightBound; // the others: the range's bound expressions
};

// The node kind is checked before the writer is built, because its constructor reads attributes
// that belong to one kind of type, such as the literal list or the constraint. The writer lives
// for this one statement and keeps nothing for the next type.
void scalars_Write(VHDL_Compiler &ioCompiler, vifNode inType, int32_t inNodeKind,
                   ScalarKind inKind) {
    vhdl_CheckNodeKind(inType, inNodeKind, VHDL_HERE);
    ScalarClassWriter(ioCompiler, inType, scalars_Form(inKind, inType)).Write();
}

} // namespace

// The node kind and the form have to agree, here and in the three functions below: the first is
// checked against the node, the second decides which attributes are read from it.
void VHDL_Compiler::WriteEnumerationType(vifNode inType) {
    scalars_Write(*this, inType, va_enum_type_decl, ScalarKind::kEnumeration);
}

void VHDL_Compiler::WriteIntegerType(vifNode inType) {
    scalars_Write(*this, inType, va_integer_type_decl, ScalarKind::kInteger);
}

void VHDL_Compiler::WritePhysicalType(vifNode inType) {
    scalars_Write(*this, inType, va_physical_type_decl, ScalarKind::kPhysical);
}

void VHDL_Compiler::WriteFloatingType(vifNode inType) {
    scalars_Write(*this, inType, va_floating_type_decl, ScalarKind::kFloating);
}
