// main() for test programs that may reach the sound server. They end through
// base::endProcessNow instead of returning, as the program does (see base/ProcessEnd.h). The test object is destroyed
// first, so that its temporary files go.
#pragma once

#include "base/ProcessEnd.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

#define ZYL_TEST_MAIN_WITH(ApplicationClass, TestObject) \
    int main(int argc, char *argv[]) \
    { \
        ApplicationClass application(argc, argv); \
        application.setAttribute(Qt::AA_Use96Dpi, true); \
        QTEST_SET_MAIN_SOURCE_PATH \
        int status = 0; \
        { \
            TestObject test; \
            status = QTest::qExec(&test, argc, argv); \
        } \
        base::endProcessNow(status); \
    }

#define ZYL_TEST_MAIN(TestObject) ZYL_TEST_MAIN_WITH(QApplication, TestObject)
#define ZYL_TEST_GUILESS_MAIN(TestObject) ZYL_TEST_MAIN_WITH(QCoreApplication, TestObject)
