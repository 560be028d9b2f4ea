// GoogleTest main for test programs whose tests need a QApplication (offscreen in the test
// environment).
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    // Never destroyed: destroying it joins Qt's painting threads, and one may still be ending as
    // the process exits, which LeakSanitizer on a busy machine reports as a leak.
    new QApplication(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
