// CSDF text: a header "#H" of KEY='value' pairs (COMPLEXVALUES='YES' marks complex data), the
// quoted signal names after "#N", then one "#C x n" record per point with n values, each
// "value" or "real/imaginary", optionally followed by ":index" (1-based). "#;" ends a plot;
// further plots of the same names continue the rows.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "waves/waves_internal.h"

namespace {

class T_CsdfScanner {
public:
    explicit T_CsdfScanner(FILE *ioStream) {
        char buffer[8192];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, ioStream)) > 0)
            mText.append(buffer, got);
    }

    // The next word; a quoted text is one word, returned without its quotes.
    bool next(std::string &outWord) {
        while (mAt < mText.size() && isspace(static_cast<unsigned char>(mText[mAt])))
            mAt++;
        if (mAt >= mText.size())
            return false;
        size_t start = mAt;
        if (mText[mAt] == '\'') {
            size_t end = mText.find('\'', mAt + 1);
            if (end == std::string::npos)
                end = mText.size();
            outWord = mText.substr(start + 1, end - start - 1);
            mAt = end < mText.size() ? end + 1 : end;
            return true;
        }
        while (mAt < mText.size() && !isspace(static_cast<unsigned char>(mText[mAt])))
            mAt++;
        outWord = mText.substr(start, mAt - start);
        return true;
    }

    // Skips the header after "#H" up to "#N"; the complex flag from COMPLEXVALUES.
    bool readHeader(int16_t *outComplex) {
        *outComplex = 0;
        std::string word;
        while (next(word)) {
            if (word == "#N")
                return true;
            std::string key = word.substr(0, word.find('='));
            if (strcasecmp(key.c_str(), "COMPLEXVALUES") != 0)
                continue;
            // COMPLEXVALUES='YES', COMPLEXVALUES= 'YES' or COMPLEXVALUES = 'YES'
            std::string value = word.substr(key.size());
            while ((value.empty() || value == "=") && next(word))
                value += word;
            if (!value.empty() && value[0] == '=')
                value.erase(0, 1);
            if (!value.empty() && value[0] == '\'')
                value.erase(0, 1);
            *outComplex = !value.empty() && toupper(static_cast<unsigned char>(value[0])) == 'Y';
        }
        return false;
    }

private:
    std::string mText;
    size_t mAt = 0;
};

bool parseNumber(const std::string &inText, double *outValue) {
    char *end;
    *outValue = strtod(inText.c_str(), &end);
    return end != inText.c_str() && *end == '\0';
}

// "value", "real/imaginary", each optionally with ":index".
bool parseValue(std::string inText, double *outReal, double *outImaginary, long *outIndex) {
    *outIndex = -1;
    size_t colon = inText.find(':');
    if (colon != std::string::npos) {
        char *end;
        *outIndex = strtol(inText.c_str() + colon + 1, &end, 10);
        if (*end != '\0')
            return false;
        inText.erase(colon);
    }
    *outImaginary = 0.0;
    size_t slash = inText.find('/');
    if (slash == std::string::npos)
        return parseNumber(inText, outReal);
    return parseNumber(inText.substr(0, slash), outReal) &&
           parseNumber(inText.substr(slash + 1), outImaginary);
}

} // namespace

int16_t csdf_ReadDataType(FILE *ioStream, int16_t *outComplex) {
    T_CsdfScanner scanner(ioStream);
    std::string word;
    return scanner.next(word) && word == "#H" && scanner.readHeader(outComplex) ? 1 : 0;
}

int16_t csdf_Read(FILE *ioStream, const char *inPath, T_WaveSink &ioSink) {
    T_CsdfScanner scanner(ioStream);
    std::string word;
    int16_t complex = 0;
    std::vector<std::string> names;
    std::vector<double> real, imaginary;
    bool haveHeader = false;
    bool pending = scanner.next(word);
    auto fail = [&](const char *inWhat) {
        ioSink.note(T_WaveNote::kFailure, wave_Format("%s in CSDF file '%s'", inWhat, inPath));
        return static_cast<int16_t>(0);
    };
    while (pending) {
        if (word == "#H") {
            int16_t plotComplex;
            if (!scanner.readHeader(&plotComplex))
                return fail("Missing signal names");
            std::vector<std::string> plotNames;
            while ((pending = scanner.next(word)) && word != "#C" && word != "#;" && word != "#H")
                plotNames.push_back(word);
            if (!haveHeader) {
                names = plotNames;
                complex = plotComplex;
                real.assign(names.size(), 0.0);
                imaginary.assign(names.size(), 0.0);
                if (!ioSink.header(names, complex))
                    return 0;
                haveHeader = true;
            } else if (plotNames != names || plotComplex != complex) {
                return fail("Plot with other signals");
            }
            continue;
        }
        if (word == "#;") {
            pending = scanner.next(word);
            continue;
        }
        if (word != "#C" || !haveHeader)
            return fail("Unexpected text");
        double x;
        std::string countText;
        if (!scanner.next(word) || !parseNumber(word, &x) || !scanner.next(countText))
            return fail("Unreadable point");
        long count = strtol(countText.c_str(), nullptr, 10);
        if (count != static_cast<long>(names.size()))
            return fail("Point of another signal count");
        for (long i = 0; i < count; i++) {
            double re, im;
            long index;
            if (!scanner.next(word) || !parseValue(word, &re, &im, &index))
                return fail("Unreadable value");
            long slot = index > 0 ? index - 1 : i;
            if (slot >= count)
                return fail("Value index out of range");
            real[slot] = re;
            imaginary[slot] = im;
        }
        if (!ioSink.row(x, real.data(), complex ? imaginary.data() : nullptr))
            return 0;
        pending = scanner.next(word);
    }
    return haveHeader ? 1 : fail("Missing header");
}
