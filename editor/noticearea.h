#ifndef NOTICEAREA_H
#define NOTICEAREA_H

#include <QWidget>

class QVBoxLayout;

// Notices shown above the text, inside the window: what the learner should
// know (where a transcript is kept, that a copy cannot be made) without an
// alert taking the keyboard from the text. Each notice has a name; telling
// one of the same name again replaces its text. Closed by its own button,
// or taken back by the program when it no longer holds. Screen readers are
// told of each new one. GUI thread only.
class NoticeArea : public QWidget
{
    Q_OBJECT

public:
    explicit NoticeArea(QWidget* parent = nullptr);

    void tell(const QString& name, const QString& text);
    void takeBack(const QString& name);
    // The notice of that name, if shown.
    QWidget* notice(const QString& name) const;

private:
    QVBoxLayout* notices = nullptr;
};

#endif // NOTICEAREA_H
