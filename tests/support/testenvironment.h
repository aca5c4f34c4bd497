#ifndef TESTENVIRONMENT_H
#define TESTENVIRONMENT_H

#include <QString>
#include <QtTest/qtestcase.h>

// What the headless test environment (tools/headless.sh) provides, each
// answered with the reason it is missing, or an empty string.
//
// Run by a developer outside that environment, a test that needs a part
// of it skips itself. Under CI (CI=true) and in tools/test.sh
// (LENMOSS_STRICT_TESTS=1) the environment is promised, so a missing part
// fails the test with the reason: a broken environment never looks green.
namespace testenvironment {

bool isStrict();

// An X server to connect to.
QString missingDisplay();
// An X server on which an OpenGL context can be made current (needs the
// application object).
QString missingOpenGL();
// The PulseAudio server of the test environment with its null sink.
QString missingSound();
// A program tools/setup.sh installs, on the PATH.
QString missingProgram(const QString& program);

} // namespace testenvironment

// Skips, or under CI fails, the current test when `missing` (one of the
// functions above) gives a reason.
#define LENMOSS_REQUIRE(missing)                                                                  \
    do {                                                                                          \
        const QString lenmossMissing_ = (missing);                                                \
        if (!lenmossMissing_.isEmpty()) {                                                         \
            if (testenvironment::isStrict())                                                      \
                QFAIL(qPrintable(lenmossMissing_                                                  \
                                 + QStringLiteral(" (required: CI or LENMOSS_STRICT_TESTS is set)"))); \
            QSKIP(qPrintable(lenmossMissing_));                                                   \
        }                                                                                         \
    } while (false)

#endif // TESTENVIRONMENT_H
