// The message of the error a test expects an action to throw.
#pragma once

#include "platform/RunError.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// The message of the RunError that `action` throws; fails the test when it throws none.
template <typename Action>
std::string errorOf(Action action) {
    try {
        action();
    } catch (const platform::RunError& e) {
        return e.what();
    }
    ADD_FAILURE() << "no RunError";
    return {};
}

}  // namespace testsupport
