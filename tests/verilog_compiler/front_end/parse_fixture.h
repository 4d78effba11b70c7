// Design files analysed as mixcomp analyses them, for the tests of the parser and the grammar:
// the work library with its units, what the run printed, and the trees written in a short form
// that shows their shape.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan_fixture.h"
#include "verilog_compiler/front_end/text_sinks.h"
#include "verilog_compiler/tree/tree.h"

struct T_Parse {
    int mResult = 0;
    std::string mOut;
    std::string mErr;
    V2K_Lib *mLibrary = nullptr;
};

class ParseTest : public ScanTest {
protected:
    // Analyses the text as the design file "top.v", after the options.
    T_Parse parse(const std::string &inText, std::vector<std::string> inOptions = {}) {
        inOptions.push_back(file("top.v", inText));
        return analyse(inOptions);
    }

    T_Parse analyse(const std::vector<std::string> &inArguments) {
        std::vector<const char *> arguments;
        for (const std::string &argument : inArguments)
            arguments.push_back(argument.c_str());
        T_Parse result;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        result.mResult = mSession->analyse(static_cast<int>(arguments.size()), arguments.data());
        result.mOut = testing::internal::GetCapturedStdout();
        result.mErr = testing::internal::GetCapturedStderr();
        result.mLibrary = mSession->root()->findLibrary("work");
        return result;
    }
};

// The run printed the message (as "top.v(line): text"), or, without one, no message with a
// location in the design file.
inline void expectMessage(const T_Parse &inParse, const char *inMessage) {
    std::string printed = inParse.mOut + inParse.mErr;
    if (inMessage != nullptr) {
        EXPECT_NE(printed.find(inMessage), std::string::npos) << printed;
    } else {
        EXPECT_EQ(printed.find("top.v("), std::string::npos) << printed;
    }
}

// An identifier's name; a dotted name with its parts.
inline std::string nameOf(const V2K_Id *inId) {
    V2K_Binding *binding = inId->getBinding();
    if (binding == nullptr || !binding->isHierarchical())
        return inId->getName();
    V2K_StringSink text;
    binding->write(text);
    return text.text();
}

// The design unit of that name in the library, or null.
inline V2K_Node *unit(const T_Parse &inParse, const char *inName) {
    V2K_Lib *library = inParse.mLibrary;
    for (size_t i = 0; library != nullptr && i < library->childCount(); i++) {
        auto *candidate = static_cast<V2K_DesignUnit *>(library->child(i));
        if (strcmp(candidate->getName(), inName) == 0)
            return candidate;
    }
    return nullptr;
}

// The first instantiation among the items of the module "top", or null.
inline V2K_Instantiation *topInstantiation(const T_Parse &inParse) {
    auto *top = static_cast<V2K_Module *>(unit(inParse, "top"));
    auto *list = top != nullptr ? static_cast<V2K_Node *>(top->getItems()) : nullptr;
    for (size_t i = 0; list != nullptr && i < list->childCount(); i++)
        if (list->child(i)->kind() == V2K_INSTANTIATION)
            return static_cast<V2K_Instantiation *>(list->child(i));
    return nullptr;
}

// The module items of the first module.
inline std::vector<V2K_Object *> items(const T_Parse &inParse) {
    std::vector<V2K_Object *> found;
    V2K_Lib *library = inParse.mLibrary;
    if (library == nullptr || library->childCount() == 0)
        return found;
    auto *list = static_cast<V2K_Node *>(static_cast<V2K_Module *>(library->child(0))->getItems());
    for (size_t i = 0; i < list->childCount(); i++)
        found.push_back(list->child(i));
    return found;
}

// The tree in a short form: a node as its kind without "V2K_" and its children in
// parentheses (empty ones left out), a value as its text, a name as written (a dotted name
// with its parts), a keyword as "kw" and its code.
inline std::string shape(const V2K_Object *inObject) {
    if (inObject == nullptr)
        return "-";
    switch (inObject->kind()) {
    case V2K_VALUE: {
        const V2K_ConstValue *value = static_cast<const V2K_Value *>(inObject)->value();
        if (value == nullptr)
            return "?";
        char *text = value->toString();
        std::string result = text;
        V2K_Free(text);
        return result;
    }
    case V2K_KEYWORD:
        return "kw" + std::to_string(static_cast<const V2K_Keyword *>(inObject)->code());
    case V2K_NAME:
        return static_cast<const V2K_Name *>(inObject)->text();
    case V2K_ID:
    case V2K_SELECT: {
        auto *id = static_cast<const V2K_Id *>(inObject);
        std::string text = nameOf(id);
        if (inObject->kind() == V2K_SELECT) {
            auto *select = static_cast<const V2K_Select *>(inObject);
            for (size_t i = 0; i < select->getSelectCount(); i++)
                text += "[" + shape(select->getSelect(i)) + "]";
        }
        return text;
    }
    default:
        break;
    }
    if (!inObject->isNode())
        return V2K_KindName(inObject->kind()) + 4;
    auto *node = static_cast<const V2K_Node *>(inObject);
    std::string text = V2K_KindName(inObject->kind()) + 4;
    std::string children;
    for (size_t i = 0; i < node->childCount(); i++)
        if (V2K_Object *child = node->child(i); child != nullptr && child->kind() != V2K_SCOPE)
            children += (children.empty() ? "" : ", ") + shape(child);
    return text + "(" + children + ")";
}
