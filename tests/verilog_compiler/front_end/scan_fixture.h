// A session as the program makes it, with design files in a scratch directory, scanned by the
// lexer: the tokens with their texts, lines, files and values, and what the run printed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch.h"
#include "verilog_compiler/front_end/index_files.h"
#include "verilog_compiler/front_end/lexer.h"
#include "verilog_compiler/front_end/preprocessor.h"
#include "verilog_compiler/front_end/session.h"

struct T_ScannedToken {
    int mCode;
    std::string mText;
    int32_t mLine;
    std::string mFile;
    // The value word as text: a line or function code in decimal, a text, protected lines
    // joined by line feeds; empty for a token that carries nothing.
    std::string mValue;
};

struct T_Scan {
    std::vector<T_ScannedToken> mTokens;
    std::string mOut;
    std::string mErr;
    bool mOk;

    // The token texts joined by blanks.
    std::string texts() const {
        std::string joined;
        for (const T_ScannedToken &token : mTokens)
            joined += (joined.empty() ? "" : " ") + token.mText;
        return joined;
    }
};

class ScanTest : public testing::Test {
protected:
    void SetUp() override {
        V2K_ResetDirectives();
        // The dependency index stays in the scratch directory.
        VERILOG_SetIndexPaths(mDir.path().c_str(), "index");
        mSession = new V2K_Session(nullptr, nullptr, nullptr, true);
        mSession->replaceMessages(new VERILOG_ConsoleCatalogue());
    }
    void TearDown() override {
        V2K_SetDisciplineTest(nullptr);
        V2K_SetExpansionLimits(V2K_MAX_EXPANSIONS, V2K_MAX_EXPANSION_BYTES);
        delete mSession;
        V2K_ResetDirectives();
        VERILOG_SetIndexPaths("", "");
    }

    // Writes a file of the scratch directory; its path.
    std::string file(const std::string &inName, const std::string &inText) {
        std::string path = mDir / inName;
        writeFile(path, inText);
        return path;
    }

    // Scans the text as the design file "top.v", after the options.
    T_Scan scan(const std::string &inText, std::vector<std::string> inOptions = {}) {
        inOptions.push_back(file("top.v", inText));
        return scanArguments(inOptions);
    }

    T_Scan scanArguments(const std::vector<std::string> &inArguments) {
        std::vector<const char *> arguments;
        for (const std::string &argument : inArguments)
            arguments.push_back(argument.c_str());
        T_Scan result;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        mSession->reset();
        const char *work = nullptr;
        if (mSession->queueDesignArguments(static_cast<int>(arguments.size()), arguments.data(),
                                           &work) &&
            V2K_BeginScan(*mSession)) {
            V2K_TokenValue value = {};
            for (int code = V2K_Lex(&value); code != V2K_TOKEN_END_OF_INPUT;
                 code = V2K_Lex(&value)) {
                result.mTokens.push_back({code, V2K_LexText(), V2K_LexLine(),
                                          mSession->currentFileName(), valueText(code, value)});
                V2K_ReleaseTokenValue(code, value);
            }
            V2K_EndScan();
        }
        result.mOk = mSession->parseOk();
        result.mOut = testing::internal::GetCapturedStdout();
        result.mErr = testing::internal::GetCapturedStderr();
        return result;
    }

    static std::string valueText(int inCode, const V2K_TokenValue &inValue) {
        switch (V2K_TokenValueOf(inCode)) {
        case V2K_TokenValueKind::LINE:
            return std::to_string(inValue.mLine);
        case V2K_TokenValueKind::FUNCTION:
            return std::to_string(inValue.mFunction);
        case V2K_TokenValueKind::TEXT:
            return inValue.mText;
        case V2K_TokenValueKind::COPY:
            return inValue.mCopy;
        case V2K_TokenValueKind::LINES: {
            std::string lines;
            for (size_t i = 0; i < inValue.mLines->count(); i++)
                lines += (i > 0 ? "\n" : "") +
                         std::string(static_cast<const char *>(inValue.mLines->at(i)));
            return lines;
        }
        default:
            return "";
        }
    }

    // The console's line for an error at a file of the scratch directory.
    std::string error(const std::string &inFile, int inLine, const std::string &inText) const {
        return "ERROR: " + mDir / inFile + "(" + std::to_string(inLine) + "): " + inText + "\n";
    }

    // The console's line for a warning.
    std::string warning(const std::string &inFile, int inLine, const std::string &inText) const {
        return "WARNING: " + mDir / inFile + "(" + std::to_string(inLine) + "): " + inText + "\n";
    }

    V2K_Session *mSession = nullptr;
    ScratchDir mDir;
};
