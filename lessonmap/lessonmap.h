#ifndef LESSONMAP_H
#define LESSONMAP_H

#include <QAbstractTableModel>
#include <QSet>
#include <QString>
#include <QVector>

#include <cstdint>

struct Attempt;

namespace drill {
class SentenceDrill;
}

namespace lessonmap {

// The lesson's sentences as the learner has come through them: where each
// is, whether it was heard, typed, checked (its best score, the hints
// taken), and its text once it was checked or asked for. An aligned
// transcript's sentences that the recording lacks are listed too, marked
// so, and cannot be drilled. One row a sentence; it observes the drill and
// the checks, it owns nothing of them.
class LessonMap : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Number, Time, State, Text, Columns };
    // The sentence of the drill a row stands for (-1: not in the recording).
    static constexpr int SentenceRole = Qt::UserRole;

    explicit LessonMap(QObject* parent = nullptr);

    // The sentences of `drill` (after it found them anew), with the checks
    // kept of the recording so far; what was heard is forgotten.
    // `start`: the recording's first time stamp, in microseconds.
    void setLesson(const drill::SentenceDrill& drill, const QVector<Attempt>& history, int64_t start);
    void clear();
    // The drill is on `sentence` now (-1: none): it was heard.
    void follow(int sentence);
    // The sentences with a line typed for them.
    void setTyped(const QSet<int>& sentences);
    // A check of `sentence`: its score and the hints taken; its text shown.
    void addCheck(int sentence, int score, int hints);
    // The learner asked for the answer of `sentence`.
    void reveal(int sentence);

    int rowOf(int sentence) const;
    int sentenceAt(int row) const;
    int current() const { return following; }
    // How a row reads to a screen reader, and in its tooltip.
    QString describe(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row {
        int sentence = -1; // of the drill; -1: the recording lacks it
        int64_t at = 0;    // microseconds from the recording's start
        QString text;      // the answer; empty for a phrase found in the pauses
        bool heard = false;
        bool typed = false;
        bool revealed = false;
        int checks = 0;
        int best = 0;
        int hints = 0;
    };
    QString stateText(const Row& row) const;
    void changedRow(int row);

    QVector<Row> rows;
    int following = -1;
};

} // namespace lessonmap

#endif // LESSONMAP_H
