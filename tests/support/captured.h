// Runs an action with the message channels captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

// {stdout, stderr} of the action.
template <typename F> std::pair<std::string, std::string> captured(F inAction) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    inAction();
    std::string out = testing::internal::GetCapturedStdout();
    return {out, testing::internal::GetCapturedStderr()};
}
