#ifndef MODALDRIVER_H
#define MODALDRIVER_H

#include "modalwatchdog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QList>
#include <QScopeGuard>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

// Drives the dialogs a test brings up, as a person would, within a
// deadline. Made before the call that opens the first dialog: each step in
// turn is offered the modal window (or null) every 20 ms until it says it
// has done its part. Past the deadline every modal window still up is
// closed, so the call returns, and failure() says which step was waiting
// and what was on the screen. The texts of the message boxes answered go
// to `seen` when given.
class ModalDriver
{
public:
    // True once the step has done its part with `modal`.
    using Step = std::function<bool(QWidget* modal)>;

    explicit ModalDriver(QList<Step> script, int deadlineMs = 30000, QStringList* seen = nullptr)
        : steps(std::move(script))
        , deadline(deadlineMs)
        , seenTexts(seen)
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { look(); });
        timer.start(20);
        clock.start();
    }

    bool done() const { return next == steps.size(); }
    // Why not done: past the deadline, the step waiting and the screen;
    // before it, that the dialog has not come up (yet).
    QString failure() const
    {
        if (done())
            return {};
        if (!failed.isEmpty())
            return failed;
        return QStringLiteral("step %1 of %2 is still waiting for its dialog; on the screen: %3")
            .arg(next + 1)
            .arg(steps.size())
            .arg(describeScreen());
    }

    // In a file dialog: types `path` into its file-name field and presses
    // Return, until the dialog has taken it and closed. (The dialog may
    // still be loading its folder and clear the field, or the completer's
    // list may take the key: then it is typed again.)
    static Step typeFileName(const QString& path)
    {
        struct Typing {
            QPointer<QFileDialog> dialog; // typed into
            bool typed = false;
            int looks = 0;
        };
        auto typing = std::make_shared<Typing>();
        return [path, typing](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog) // closed after it was typed into
                return typing->typed && (!typing->dialog || typing->dialog->result() == QDialog::Accepted);
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!field || !field->isVisible())
                return false;
            if (typing->dialog == dialog && field->text() == path && ++typing->looks % 10 != 0)
                return false; // given time to take it
            typing->dialog = dialog;
            typing->typed = true;
            field->setFocus();
            if (field->text() != path) {
                field->clear();
                QTest::keyClicks(field, path);
            }
            // The completer's list may be open over the field: closed
            // first, as a person would, so that Return reaches the dialog.
            QCompleter* completer = field->completer();
            if (completer && completer->popup() && completer->popup()->isVisible())
                QTest::keyClick(completer->popup(), Qt::Key_Escape);
            QTest::keyClick(field, Qt::Key_Return);
            return dialog->result() == QDialog::Accepted && !dialog->isVisible(); // taken
        };
    }

    // In a message box: notes its text in `text` and clicks `button`.
    static Step answer(QMessageBox::StandardButton button, QString* text = nullptr)
    {
        return [button, text](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box || !box->button(button))
                return false;
            if (text)
                *text = box->text();
            box->button(button)->click();
            return true;
        };
    }

    // In a message box: notes its text in `text` and clicks the button
    // labelled `label` (without its & mark).
    static Step answer(const QString& label, QString* text = nullptr)
    {
        return [label, text](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box)
                return false;
            for (QAbstractButton* button : box->buttons()) {
                if (button->text().remove(QLatin1Char('&')) == label) {
                    if (text)
                        *text = box->text();
                    button->click();
                    return true;
                }
            }
            return false;
        };
    }

private:
    // A step runs from an event of its own: what it presses may open a
    // dialog of its own (a warning, say) and wait in it, and the deadline
    // must still be kept meanwhile, from this timer.
    void look()
    {
        if (done()) {
            timer.stop();
            return;
        }
        if (clock.elapsed() >= deadline) {
            timer.stop();
            failed = QStringLiteral("step %1 of %2 was still waiting after %3 s; on the screen: %4")
                         .arg(next + 1)
                         .arg(steps.size())
                         .arg(deadline / 1000.0)
                         .arg(describeScreen());
            closeModalWidgets();
            return;
        }
        if (busy)
            return;
        busy = true;
        QTimer::singleShot(0, &context, [this] { offer(); });
    }

    void offer()
    {
        const auto finished = qScopeGuard([this] { busy = false; });
        if (done() || !failed.isEmpty())
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == answered) // the window just answered is still closing
            return;
        const auto* box = qobject_cast<QMessageBox*>(modal);
        const QString text = box ? box->text() : QString();
        const bool stepDone = steps[next](modal);
        if (!stepDone || !failed.isEmpty()) // (a deadline may have passed meanwhile)
            return;
        if (box && seenTexts)
            seenTexts->append(text);
        answered = modal;
        ++next;
    }

    QList<Step> steps;
    qsizetype next = 0;
    int deadline;
    QTimer timer;
    QElapsedTimer clock;
    QStringList* seenTexts;
    QPointer<QWidget> answered;
    QString failed;
    bool busy = false;  // a step is running
    QObject context;    // the steps' events go with the driver
};

// The dialogs a test answers over its course, one driver each, made one
// after another as the test goes; finish() at its cleanup says which were
// never answered.
class ModalAnswers
{
public:
    void add(QList<ModalDriver::Step> script, QStringList* seen = nullptr)
    {
        drivers.push_back(std::make_unique<ModalDriver>(std::move(script), 30000, seen));
    }
    // Ends every driver; empty when each was done, else why not.
    QString finish()
    {
        QStringList failures;
        for (const auto& driver : drivers) {
            if (!driver->done())
                failures << driver->failure();
        }
        drivers.clear();
        return failures.join(QLatin1Char('\n'));
    }

private:
    std::vector<std::unique_ptr<ModalDriver>> drivers;
};

#endif // MODALDRIVER_H
