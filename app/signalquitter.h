#ifndef SIGNALQUITTER_H
#define SIGNALQUITTER_H

#include <QObject>

class QSocketNotifier;

// Ends the event loop in order when the session asks the process to stop
// (SIGTERM at log-out, SIGINT in a terminal), so the window and the editor
// close as they do after Quit. Does nothing where there are no such signals.
class SignalQuitter : public QObject
{
    Q_OBJECT
public:
    explicit SignalQuitter(QObject* parent = nullptr);
    ~SignalQuitter() override;

private:
    void readSignal();

    QSocketNotifier* notifier = nullptr;
};

#endif // SIGNALQUITTER_H
