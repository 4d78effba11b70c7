// CSDF text: a header "#H" of KEY='value' pairs (COMPLEXVALUES='YES' marks complex data), the
// quoted signal names after "#N", then one "#C x n" record per point with n values, each
// "value" or "real/imaginary", optionally followed by ":index" (1-based). "#;" ends a plot;
// further plots of the same names continue the rows.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "waves/waves_internal.h"

namespace {

constexpr const char *kUnterminated = "Quoted text without its end";

class T_CsdfScanner {
public:
    explicit T_CsdfScanner(FILE *ioStream) {
        char buffer[8192];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, ioStream)) > 0)
            mText.append(buffer, got);
    }

    // The next word and the line it starts on; a quoted text is one word, returned without its
    // quotes, and a word holding a quote (KEY='a value') runs to the closing quote. False at
    // the end of the text, or at a quote that is never closed (unterminated() then tells).
    bool next(std::string &outWord) {
        while (mAt < mText.size() && isspace(static_cast<unsigned char>(mText[mAt])))
            mLine += mText[mAt++] == '\n' ? 1 : 0;
        if (mAt >= mText.size())
            return false;
        mWordLine = mLine;
        size_t start = mAt;
        bool quoted = mText[mAt] == '\'';
        while (mAt < mText.size() &&
               (mAt == start || !isspace(static_cast<unsigned char>(mText[mAt])))) {
            if (mText[mAt] != '\'') {
                mAt++;
                continue;
            }
            size_t end = mText.find('\'', mAt + 1);
            if (end == std::string::npos) {
                mUnterminated = true;
                mAt = mText.size();
                return false;
            }
            mLine +=
                static_cast<int32_t>(std::count(mText.begin() + mAt, mText.begin() + end, '\n'));
            mAt = end + 1;
            if (quoted)
                break;
        }
        outWord =
            quoted ? mText.substr(start + 1, mAt - start - 2) : mText.substr(start, mAt - start);
        return true;
    }

    bool unterminated() const { return mUnterminated; }
    // The line of the last word read, from 1.
    int32_t line() const { return mWordLine; }

    // Reads the header after "#H" up to "#N": the complex flag from COMPLEXVALUES and the signal
    // count from NODES (-1 without it). Null when read, else what is wrong with it.
    const char *readHeader(int16_t *outComplex, long *outNodes) {
        *outComplex = 0;
        *outNodes = -1;
        std::string word;
        while (next(word)) {
            if (word == "#N")
                return nullptr;
            std::string key = word.substr(0, word.find('='));
            bool complex = strcasecmp(key.c_str(), "COMPLEXVALUES") == 0;
            if (!complex && strcasecmp(key.c_str(), "NODES") != 0)
                continue;
            // KEY='value', KEY= 'value' or KEY = 'value'
            std::string value = word.substr(key.size());
            while ((value.empty() || value == "=") && next(word))
                value += word;
            if (!value.empty() && value[0] == '=')
                value.erase(0, 1);
            if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
                value = value.substr(1, value.size() - 2);
            if (complex) {
                *outComplex =
                    !value.empty() && toupper(static_cast<unsigned char>(value[0])) == 'Y';
                continue;
            }
            char *end;
            *outNodes = strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || *outNodes < 0)
                return "Header with a NODES value that is not a count";
        }
        return mUnterminated ? kUnterminated : "Header without its signal names (#N)";
    }

private:
    std::string mText;
    size_t mAt = 0;
    int32_t mLine = 1;
    int32_t mWordLine = 1;
    bool mUnterminated = false;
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
    long nodes;
    return scanner.next(word) && word == "#H" && scanner.readHeader(outComplex, &nodes) == nullptr
               ? 1
               : 0;
}

int16_t csdf_Read(FILE *ioStream, const char *inPath, T_WaveSink &ioSink) {
    T_CsdfScanner scanner(ioStream);
    std::string word;
    int16_t complex = 0;
    std::vector<std::string> names;
    std::vector<double> real, imaginary;
    bool haveHeader = false;
    bool pending = scanner.next(word);
    // A message names the file and the line of the word it stopped at, or of a faulty header.
    auto failAt = [&](int32_t inLine, const std::string &inWhat) {
        ioSink.note(T_WaveNote::kFailure,
                    wave_Format("%s in CSDF file '%s' at line %d", inWhat.c_str(), inPath, inLine));
        return static_cast<int16_t>(0);
    };
    auto fail = [&](const char *inWhat) { return failAt(scanner.line(), inWhat); };
    while (pending) {
        if (word == "#H") {
            int32_t headerLine = scanner.line();
            int16_t plotComplex;
            long nodes;
            if (const char *fault = scanner.readHeader(&plotComplex, &nodes))
                return failAt(headerLine, fault);
            std::vector<std::string> plotNames;
            while ((pending = scanner.next(word)) && word != "#C" && word != "#;" && word != "#H")
                plotNames.push_back(word);
            if (scanner.unterminated())
                return fail(kUnterminated);
            if (plotNames.empty())
                return failAt(headerLine, "Header without signal names");
            if (nodes >= 0 && nodes != static_cast<long>(plotNames.size()))
                return failAt(headerLine, wave_Format("Header of NODES='%ld' naming %d signals",
                                                      nodes, static_cast<int>(plotNames.size())));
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
    if (scanner.unterminated())
        return fail(kUnterminated);
    return haveHeader ? 1 : fail("Missing header");
}
