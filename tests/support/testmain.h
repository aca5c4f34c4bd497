#ifndef TESTMAIN_H
#define TESTMAIN_H

// The main functions of our tests, in place of QTEST_MAIN and its kin.
// Each starts from a clean home (CleanUserState). With widgets, a dialog
// left up for a minute fails the test and is closed (ModalWatchdog), so no
// test hangs until the QtTest watchdog. A test of windows run where there
// is no X server skips itself (on the offscreen platform, so that its
// initTestCase can say why) or, under CI, fails at once.

#include "cleanuserstate.h"
#include "testenvironment.h"

#include <QTest>

#include <cstdio>

namespace testmain {

// False (with the reason printed) when a test with windows cannot run.
inline bool prepareWindowSystem()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    const QString missing = testenvironment::missingDisplay();
    if (missing.isEmpty())
        return true;
    if (testenvironment::isStrict()) {
        std::fprintf(stderr, "FAIL: %s (required: CI or LENMOSS_STRICT_TESTS is set)\n", qPrintable(missing));
        return false;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}

} // namespace testmain

#define LENMOSS_TEST_MAIN_BODY(TestObject, ...)                                                   \
    int main(int argc, char* argv[])                                                              \
    {                                                                                             \
        CleanUserState cleanUserState;                                                            \
        if (!cleanUserState.isValid())                                                            \
            return 1;                                                                             \
        __VA_ARGS__                                                                               \
        TestObject tc;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                \
        return QTest::qExec(&tc, argc, argv);                                                     \
    }

#if defined(QT_WIDGETS_LIB)
#include "modalwatchdog.h"
#include <QApplication>
#define LENMOSS_TEST_MAIN(TestObject)                                                             \
    LENMOSS_TEST_MAIN_BODY(TestObject, if (!testmain::prepareWindowSystem()) return 1;            \
                           QApplication app(argc, argv); app.setAttribute(Qt::AA_Use96Dpi, true); \
                           ModalWatchdog modalWatchdog;)
#elif defined(QT_GUI_LIB)
#include <QGuiApplication>
#define LENMOSS_TEST_MAIN(TestObject)                                                             \
    LENMOSS_TEST_MAIN_BODY(TestObject, if (!testmain::prepareWindowSystem()) return 1;            \
                           QGuiApplication app(argc, argv); app.setAttribute(Qt::AA_Use96Dpi, true);)
#else
#define LENMOSS_TEST_MAIN(TestObject) LENMOSS_TEST_GUILESS_MAIN(TestObject)
#endif

#define LENMOSS_TEST_GUILESS_MAIN(TestObject)                                                     \
    LENMOSS_TEST_MAIN_BODY(TestObject, QCoreApplication app(argc, argv);                          \
                           app.setAttribute(Qt::AA_Use96Dpi, true);)

#define LENMOSS_TEST_APPLESS_MAIN(TestObject) LENMOSS_TEST_MAIN_BODY(TestObject, ;)

#endif // TESTMAIN_H
