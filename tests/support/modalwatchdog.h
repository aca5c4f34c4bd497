#ifndef MODALWATCHDOG_H
#define MODALWATCHDOG_H

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest/qtestcase.h>

// What is on the screen, for a failure message: every visible window with
// its kind, name and title, a message box's text, a file dialog's folder
// and the file name typed, the fields shown, and where the keys go.
inline QString describeScreen()
{
    QStringList lines;
    const auto name = [](const QWidget* widget) {
        QString text = QString::fromLatin1(widget->metaObject()->className());
        if (!widget->objectName().isEmpty())
            text += QStringLiteral(" \"%1\"").arg(widget->objectName());
        return text;
    };
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        QString line = name(window);
        if (!window->windowTitle().isEmpty())
            line += QStringLiteral(" titled \"%1\"").arg(window->windowTitle());
        if (window == QApplication::activeModalWidget())
            line += QStringLiteral(" (modal)");
        if (const auto* box = qobject_cast<QMessageBox*>(window)) {
            QStringList buttons;
            for (QAbstractButton* button : box->buttons())
                buttons << button->text();
            line += QStringLiteral(": \"%1\" [%2]").arg(box->text(), buttons.join(QStringLiteral(", ")));
        }
        if (const auto* files = qobject_cast<QFileDialog*>(window))
            line += QStringLiteral(", in %1").arg(files->directory().absolutePath());
        QStringList fields;
        for (const QLineEdit* field : window->findChildren<QLineEdit*>()) {
            if (field->isVisible())
                fields << QStringLiteral("%1 = \"%2\"").arg(name(field), field->text());
        }
        if (!fields.isEmpty())
            line += QStringLiteral("; fields shown: ") + fields.join(QStringLiteral(", "));
        lines << line;
    }
    if (const QWidget* focus = QApplication::focusWidget())
        lines << QStringLiteral("keys go to ") + name(focus);
    if (lines.isEmpty())
        return QStringLiteral("no window shown");
    return lines.join(QStringLiteral("; "));
}

// Closes every modal widget still up, innermost first (a dialog is
// rejected, so the call that opened it returns).
inline void closeModalWidgets()
{
    for (int i = 0; i < 20 && QApplication::activeModalWidget(); ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        QCoreApplication::processEvents();
    }
}

// The last guard against a hang: a modal window that stays up for
// `limitMs` (one minute unless told) fails the running test with what is on
// the screen and is closed, so the test goes on to its end instead of
// waiting for the QtTest watchdog.
class ModalWatchdog
{
public:
    explicit ModalWatchdog(int limitMs = 60000)
        : limit(limitMs)
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { look(); });
        timer.start(500);
    }

private:
    void look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != watched) {
            watched = modal;
            since.start();
            return;
        }
        if (!modal || since.elapsed() < limit)
            return;
        const QString screen = describeScreen();
        closeModalWidgets();
        watched = nullptr;
        QTest::qFail(qPrintable(QStringLiteral("a dialog was left up for %1 s: %2").arg(limit / 1000).arg(screen)),
                     __FILE__, __LINE__);
    }

    int limit;
    QTimer timer;
    QPointer<QWidget> watched;
    QElapsedTimer since;
};

#endif // MODALWATCHDOG_H
