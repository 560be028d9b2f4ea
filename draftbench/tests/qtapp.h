#pragma once

// One QApplication for a GoogleTest executable, created before the first test.

#include <gtest/gtest.h>

#include <QApplication>

namespace draftbench::testing {

class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "draftbench_test";
        static char* argv[] = {name, nullptr};
        // Never destroyed: destroying it joins Qt's painting threads, and one may still be
        // ending as the process exits, which LeakSanitizer on a busy machine reports as a leak.
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
};

inline ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace draftbench::testing
