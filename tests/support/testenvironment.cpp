/*
 * Checks each part of the headless environment by probing it directly: the DISPLAY variable for
 * the X server, a real OpenGL context made current for OpenGL, a pactl query for the sound server
 * and a PATH lookup for programs. Every check returns an empty string when the part is present, so
 * callers test isEmpty(). missingOpenGL reports missingDisplay's reason first.
 */
#include "testenvironment.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QProcess>
#include <QStandardPaths>

namespace testenvironment {

bool isStrict()
{
    return qEnvironmentVariable("CI") == QLatin1String("true")
           || qEnvironmentVariable("LENMOSS_STRICT_TESTS") == QLatin1String("1");
}

QString missingDisplay()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("needs an X server, and DISPLAY is not set (tools/headless.sh runs one)");
    return {};
}

QString missingOpenGL()
{
    const QString display = missingDisplay();
    if (!display.isEmpty())
        return display;
    // QOpenGLContext needs a QGuiApplication, so a test with only a QCoreApplication gets its
    // reason before any context is tried.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QStringLiteral("needs OpenGL, which needs a test with a window system");
    // On the offscreen or another platform a context might be made, but not on the X server that
    // the checked tests draw on.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QStringLiteral("needs OpenGL on the X server, but runs on the \"%1\" platform")
            .arg(QGuiApplication::platformName());
    QOpenGLContext context;
    if (!context.create())
        return QStringLiteral("needs OpenGL: no OpenGL context could be made on the X server (Mesa: libgl1-mesa-dri)");
    // A created context is not yet proof that it works; making it current on an offscreen surface
    // of the same format is. doneCurrent releases it before both objects are destroyed.
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface))
        return QStringLiteral("needs OpenGL: the OpenGL context cannot be made current");
    context.doneCurrent();
    return {};
}

QString missingSound()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
    if (!pactl.waitForStarted(5000))
        return QStringLiteral("needs PulseAudio, and pactl cannot be run (pulseaudio-utils)");
    if (!pactl.waitForFinished(5000) || pactl.exitStatus() != QProcess::NormalExit || pactl.exitCode() != 0)
        return QStringLiteral("needs a PulseAudio server, and none answers (tools/headless.sh starts one): %1")
            .arg(QString::fromLocal8Bit(pactl.readAllStandardError()).trimmed());
    // The short listing separates fields with tabs, so matching "\tnull\t" accepts a sink named
    // exactly "null" but not one such as "null2".
    if (!pactl.readAllStandardOutput().contains("\tnull\t"))
        return QStringLiteral("needs the PulseAudio null sink \"null\" (tools/headless.sh loads it)");
    return {};
}

QString missingProgram(const QString& program)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return QStringLiteral("needs %1 on the PATH (tools/setup.sh installs it)").arg(program);
    return {};
}

} // namespace testenvironment
