// GoogleTest's death-test style for one scope, given back afterwards: the
// flag is process-wide, and a death test must not depend on which test set
// it last.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

// "fast" forks the test process; "threadsafe" starts the program anew.
class ScopedDeathTestStyle {
public:
    explicit ScopedDeathTestStyle(const char* style) : old_(GTEST_FLAG_GET(death_test_style)) {
        GTEST_FLAG_SET(death_test_style, style);
    }
    ~ScopedDeathTestStyle() { GTEST_FLAG_SET(death_test_style, old_); }
    ScopedDeathTestStyle(const ScopedDeathTestStyle&) = delete;
    ScopedDeathTestStyle& operator=(const ScopedDeathTestStyle&) = delete;

private:
    std::string old_;
};

}  // namespace testing_support
