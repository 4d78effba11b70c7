// korvactl: one automation call from the command line. The method is looked up by name on the
// server (case ignored); its [in] and [in,out] values follow in table order, and its outputs
// are printed one a line in table order, the result last.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/automation/methods.h"
#include "korva/automation.h"

namespace {

void usage(FILE *inStream) {
    fprintf(inStream,
            "usage: korvactl <method> [value...]   call a method of the running simulator\n"
            "       korvactl --describe            list the methods with their parameters\n"
            "The values are the method's [in] and [in,out] parameters in order; its\n"
            "outputs are printed one a line. The simulator is started from its\n"
            "registration (korva_ole -RegServer) when none runs.\n");
}

// Base 0 lets the word choose its notation: "16", "0x10" and "020" all give 16. errno is cleared
// first because strtol sets it on overflow but does not reset it. An empty word needs its own
// test, since its end also points at a terminator. outValue is meaningful only when this gives
// true.
bool parseInteger(const char *inWord, long inLow, long inHigh, long &outValue) {
    char *end = nullptr;
    errno = 0;
    outValue = strtol(inWord, &end, 0);
    return *inWord != '\0' && *end == '\0' && errno == 0 && outValue >= inLow && outValue <= inHigh;
}

// The value of one [in] or [in,out] parameter from its word; false after saying why.
bool parseValue(const T_AutomationParameter &inParameter, const char *inWord,
                KorvaAutomationValue &outValue, char *&ioText) {
    // Each accepted word returns from its case; a break leads to the shared message at the end.
    long integer = 0;
    switch (inParameter.mKind) {
    case KIND_SHORT:
        if (!parseInteger(inWord, SHRT_MIN, SHRT_MAX, integer))
            break;
        outValue.mShort = static_cast<int16_t>(integer);
        return true;
    case KIND_LONG:
    case KIND_HANDLE:
        if (!parseInteger(inWord, INT32_MIN, INT32_MAX, integer))
            break;
        outValue.mLong = static_cast<int32_t>(integer);
        return true;
    case KIND_DOUBLE: {
        char *end = nullptr;
        outValue.mDouble = strtod(inWord, &end);
        // The whole word has to be a number, so "1.5x" is refused even though strtod can read its
        // start.
        if (*inWord == '\0' || *end != '\0')
            break;
        return true;
    }
    case KIND_BYTE:
        // One character stands for itself, as a unit letter does.
        if (strlen(inWord) == 1) {
            // The character rule goes first, so "5" gives the character code 53 while "65" gives
            // the number 65. A value below 10 can be written as "0x5".
            outValue.mByte = static_cast<unsigned char>(inWord[0]);
            return true;
        }
        if (!parseInteger(inWord, 0, 255, integer))
            break;
        outValue.mByte = static_cast<unsigned char>(integer);
        return true;
    case KIND_TEXT:
        if (inParameter.mDirection == PARAMETER_INOUT) {
            // The reply's text replaces this one and frees it, which a word of the command line
            // would not allow, hence the copy. ioText is the parameter's slot in the output
            // storage, where the caller finds either text to free it.
            ioText = strdup(inWord);
            outValue.mTextOut = &ioText;
        } else {
            outValue.mText = inWord;
        }
        return true;
    case KIND_DOUBLES:
        // An array cannot be given as a word.
        break;
    }
    fprintf(stderr, "korvactl: '%s' is not a %s for %s\n", inWord,
            automation_KindName(inParameter.mKind), inParameter.mName);
    return false;
}

// The storage of every output, so that its value can be printed afterwards.
struct T_Outputs {
    // Every vector gets one slot per parameter, and a parameter uses the slot at its own index in
    // the vector of its kind. The values point into these slots, so the vectors must not be
    // resized once the pointers are taken.
    std::vector<int16_t> mShorts;
    std::vector<int32_t> mLongs;
    std::vector<double> mDoubles;
    std::vector<char *> mTexts;
    std::vector<std::vector<double>> mArrays;
};

// Reads through the same pointers the call wrote to, so a number's mOut must be set.
void printOutput(const T_AutomationParameter &inParameter, const KorvaAutomationValue &inValue) {
    switch (inParameter.mKind) {
    case KIND_SHORT:
        printf("%d\n", *static_cast<int16_t *>(inValue.mOut));
        break;
    case KIND_LONG:
    case KIND_HANDLE:
        printf("%d\n", *static_cast<int32_t *>(inValue.mOut));
        break;
    case KIND_DOUBLE:
        // Fifteen digits print 0.1 as 0.1, without the noise of its binary form.
        printf("%.15g\n", *static_cast<double *>(inValue.mOut));
        break;
    case KIND_TEXT:
        printf("%s\n", *inValue.mTextOut != nullptr ? *inValue.mTextOut : "");
        break;
    case KIND_BYTE:
    case KIND_DOUBLES:
        break;
    }
}

void printArray(const std::vector<double> &inValues) {
    // Separates the numbers with spaces so that an array stays one line of output; an empty array
    // gives an empty line, which keeps the following outputs in their places.
    for (size_t i = 0; i < inValues.size(); i++)
        printf(i == 0 ? "%.15g" : " %.15g", inValues[i]);
    printf("\n");
}

// Works from the table built into this program, so it needs no server.
int describe() {
    for (int32_t m = 0; m < automation_MethodCount(); m++) {
        const T_AutomationMethod &method = automation_Methods()[m];
        printf("%d %s(", method.mDispid, method.mName);
        for (int32_t i = 0; i < method.mCount; i++)
            printf("%s[%s] %s %s", i == 0 ? "" : ", ",
                   automation_DirectionName(method.mParameters[i].mDirection),
                   automation_KindName(method.mParameters[i].mKind), method.mParameters[i].mName);
        // The help text is set off by two spaces, which are left out when there is none.
        printf(")%s%s\n", *method.mHelp != '\0' ? "  " : "", method.mHelp);
    }
    return 0;
}

// Gives the exit status: 0 only when the method returned S_OK. The words are matched and parsed
// completely before anything is sent.
int call(KorvaAutomation *inClient, const T_AutomationMethod &inMethod, int inCount,
         char **inWords) {
    size_t count = static_cast<size_t>(inMethod.mCount);
    // The extra empty value keeps the array from being empty for a method without parameters.
    std::vector<KorvaAutomationValue> values(count + 1);
    T_Outputs outputs;
    outputs.mShorts.resize(count);
    outputs.mLongs.resize(count);
    outputs.mDoubles.resize(count);
    // The slots must start as null because storing a text frees the one already there.
    outputs.mTexts.assign(count, nullptr);
    outputs.mArrays.resize(count);
    int used = 0;
    for (size_t i = 0; i < count; i++) {
        const T_AutomationParameter &parameter = inMethod.mParameters[i];
        if (automation_IsInput(parameter)) {
            // used counts the words taken so far and moves only on input parameters, so the
            // outputs between them need no placeholder.
            if (used == inCount) {
                fprintf(stderr, "korvactl: %s needs a value for %s\n", inMethod.mName,
                        parameter.mName);
                return 1;
            }
            if (!parseValue(parameter, inWords[used++], values[i], outputs.mTexts[i]))
                return 1;
            // An [in,out] text has had its pointer set by parseValue, so input parameters skip the
            // output setup below.
            continue;
        }
        if (parameter.mKind == KIND_TEXT)
            values[i].mTextOut = &outputs.mTexts[i];
        else if (parameter.mKind == KIND_SHORT)
            values[i].mOut = &outputs.mShorts[i];
        else if (parameter.mKind == KIND_LONG)
            values[i].mOut = &outputs.mLongs[i];
        else if (parameter.mKind == KIND_DOUBLE)
            values[i].mOut = &outputs.mDoubles[i];
    }
    // More words than inputs is an error too; at this point used equals the number of inputs the
    // method has.
    if (used != inCount) {
        fprintf(stderr, "korvactl: %s takes %d value(s)\n", inMethod.mName, used);
        return 1;
    }
    // Arrays as long as the size the call gives, within what the server accepts.
    int32_t sizeIndex = automation_SizeIndex(inMethod);
    // A separate pass after the parsing, because the size may stand behind the array in the
    // parameter list.
    for (size_t i = 0; i < count; i++)
        if (inMethod.mParameters[i].mKind == KIND_DOUBLES && sizeIndex >= 0) {
            int32_t size = values[static_cast<size_t>(sizeIndex)].mLong;
            // A size of 8 gives eight zeros, while 0, -1 or 2000 gives an empty array. The size
            // itself still goes to the server as typed.
            outputs.mArrays[i].assign(size > 0 && size <= 1024 ? static_cast<size_t>(size) : 0,
                                      0.0);
            values[i].mOut = outputs.mArrays[i].data();
        }
    int32_t result = KorvaAutomation_Invoke(inClient, inMethod.mDispid, values.data());
    // Outputs are printed only for S_OK; S_FALSE and failures leave standard output empty.
    if (result == KORVA_AUTOMATION_S_OK)
        for (size_t i = 0; i < count; i++) {
            if (!automation_IsOutput(inMethod.mParameters[i]))
                continue;
            if (inMethod.mParameters[i].mKind == KIND_DOUBLES)
                printArray(outputs.mArrays[i]);
            else
                printOutput(inMethod.mParameters[i], values[i]);
        }
    // Covers the texts from the reply as well as the copies made for [in,out] words. Runs before
    // the result is judged, so failed calls release them too; unused slots are null.
    for (char *text : outputs.mTexts)
        KorvaAutomation_FreeText(text);
    if (result == KORVA_AUTOMATION_S_FALSE) {
        fprintf(stderr,
                "korvactl: %s gave S_FALSE (a text is not UTF-8 or too long, or a size "
                "is out of range)\n",
                inMethod.mName);
        return 1;
    }
    if (result != KORVA_AUTOMATION_S_OK) {
        // The cast prints a negative result as its eight hexadecimal digits: -1 would appear as
        // 0xFFFFFFFF.
        fprintf(stderr, "korvactl: %s failed (HRESULT 0x%08X)\n", inMethod.mName,
                static_cast<unsigned>(result));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    // Help that was asked for goes to standard output with status 0; a missing method name is an
    // error, with status 1 on standard error.
    if (argc < 2 || strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0) {
        usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 1 : 0;
    }
    // Handled before connecting, so that listing the methods does not start the simulator.
    if (strcmp(argv[1], "--describe") == 0)
        return describe();
    char reason[1024];
    KorvaAutomation *client = KorvaAutomation_Connect(reason, sizeof reason);
    if (client == nullptr) {
        fprintf(stderr, "korvactl: %s\n", reason);
        return 1;
    }
    int status = 1;
    int32_t dispid = -1;
    // Two conditions have to hold: the server knows the name, and the local table has a record for
    // the DISPID it gave. The record supplies the parameter list that the words are parsed by.
    if (KorvaAutomation_GetIDOfName(client, argv[1], &dispid) != KORVA_AUTOMATION_S_OK ||
        automation_MethodOf(dispid) == nullptr) {
        fprintf(stderr, "korvactl: the simulator has no method '%s'\n", argv[1]);
    } else {
        // The program's name and the method's name are skipped; the rest are the values.
        status = call(client, *automation_MethodOf(dispid), argc - 2, argv + 2);
    }
    // Reached after a failed lookup as well, since the connection is open by then.
    KorvaAutomation_Disconnect(client);
    return status;
}
