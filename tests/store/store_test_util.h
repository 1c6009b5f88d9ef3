// The store tests' fixture: a private temporary folder per test, a fixed "today", and the
// catching error mode so that engine errors reach the test as exceptions.
#pragma once

#include "common/test_files.h"
#include "store/clock.h"
#include "store/errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace korban::testing {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        store::setErrorMode(store::ErrorMode::Catch);
        store::setTodaySource([] { return store::Date::fromYmd(2026, 12, 13); });
        store::setUserNotifier({nullptr, [this](const std::string& text) { messages.push_back(text); }});
    }
    void TearDown() override { store::setTodaySource(nullptr); }

    TempFolder folder;
    std::vector<std::string> messages;
};

}  // namespace korban::testing
