/*
 * Keeps one row per lesson sentence. setLesson rebuilds the rows from the drill's sentences, or
 * from the aligned transcript when the drill has word times, and then fills them from the stored
 * checks. follow, setTyped, addCheck and reveal each find rows by drill sentence through rowOf and
 * signal only the rows they change. data hides an answer until it is revealed, marks the drilled
 * row, and gives a spoken description for screen readers and tooltips. Rows with sentence -1 are
 * listed but cannot be selected.
 */
#include "lessonmap.h"

#include "lessonstore.h"
#include "sentencedrill.h"
#include "transcriptaligner.h"

#include <QFont>

#include <algorithm>

namespace lessonmap {

namespace {

// Whole seconds as two-digit hours, minutes and seconds, with a negative time read as zero:
// 3,725,000,000 µs gives 01:02:05.
QString clock(int64_t microseconds)
{
    const int64_t seconds = std::max<int64_t>(0, microseconds / 1000000);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

LessonMap::LessonMap(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void LessonMap::setLesson(const drill::SentenceDrill& drill, const QVector<Attempt>& history, int64_t start)
{
    // A reset rather than row signals, because the row count and every row may change.
    beginResetModel();
    rows.clear();
    following = -1;
    const int count = drill.count();
    if (drill.hasWordTimes()) {
        // The transcript's sentences in its order, the ones the recording
        // lacks among them: each found one is the drill's sentence its
        // middle lies in.
        for (const align::TimedSentence& said : drill.alignment().sentences) {
            Row row;
            row.text = said.text;
            if (said.found) {
                // A sentence said from 4 s to 6 s has its middle at 5 s. The first drill sentence
                // whose in and out hold 5 s, ends included, becomes the row's. If none holds it,
                // the row keeps -1 and reads as not in the recording, though it still gets a time.
                const int64_t middle = (said.start + said.end) / 2;
                for (int i = 0; i < count; ++i) {
                    if (drill.sentenceIn(i) <= middle && middle <= drill.sentenceOut(i)) {
                        row.sentence = i;
                        break;
                    }
                }
                row.at = said.start - start;
            }
            rows.append(row);
        }
    } else {
        for (int i = 0; i < count; ++i) {
            Row row;
            row.sentence = i;
            row.at = drill.sentenceIn(i) - start;
            row.text = drill.answer(i);
            rows.append(row);
        }
    }
    // Attempts with no row are skipped, such as those on the whole transcript (-1). Each other
    // attempt counts like addCheck: the first sets the best score, later ones keep the larger.
    for (const Attempt& attempt : history) {
        const int at = rowOf(attempt.sentence);
        if (at < 0)
            continue;
        Row& row = rows[at];
        row.best = row.checks == 0 ? attempt.score : std::max(row.best, attempt.score);
        ++row.checks;
        row.hints += attempt.hints;
        row.heard = true;
        row.revealed = true;
    }
    endResetModel();
    // Called after the reset ends, so its row signals reach views that already hold the new rows.
    follow(drill.current());
}

void LessonMap::clear()
{
    beginResetModel();
    rows.clear();
    following = -1;
    endResetModel();
}

void LessonMap::follow(int sentence)
{
    // The old row is found before following changes, so both rows are repainted; either may be -1,
    // which changedRow ignores.
    const int was = rowOf(following);
    following = sentence;
    const int now = rowOf(sentence);
    if (now >= 0)
        rows[now].heard = true;
    changedRow(was);
    changedRow(now);
}

void LessonMap::setTyped(const QSet<int>& sentences)
{
    for (int r = 0; r < rows.size(); ++r) {
        // Rows the recording lacks are never typed, and only rows whose flag flips are signalled.
        const bool typed = rows[r].sentence >= 0 && sentences.contains(rows[r].sentence);
        if (typed != rows[r].typed) {
            rows[r].typed = typed;
            changedRow(r);
        }
    }
}

void LessonMap::addCheck(int sentence, int score, int hints)
{
    const int r = rowOf(sentence);
    if (r < 0)
        return;
    Row& row = rows[r];
    row.best = row.checks == 0 ? score : std::max(row.best, score);
    ++row.checks;
    row.hints += hints;
    row.heard = true;
    row.revealed = true;
    changedRow(r);
}

void LessonMap::reveal(int sentence)
{
    const int r = rowOf(sentence);
    if (r < 0 || rows[r].revealed)
        return;
    rows[r].revealed = true;
    changedRow(r);
}

// A linear search. When two transcript rows fall in one drill sentence, the first row wins.
int LessonMap::rowOf(int sentence) const
{
    if (sentence < 0)
        return -1;
    for (int r = 0; r < rows.size(); ++r) {
        if (rows[r].sentence == sentence)
            return r;
    }
    return -1;
}

int LessonMap::sentenceAt(int row) const
{
    return row >= 0 && row < rows.size() ? rows[row].sentence : -1;
}

void LessonMap::changedRow(int row)
{
    if (row >= 0 && row < rows.size())
        emit dataChanged(index(row, 0), index(row, Columns - 1));
}

// The first state that holds, in the order checked, typed, heard, not heard yet, followed by the
// hints with plural forms.
QString LessonMap::stateText(const Row& row) const
{
    if (row.sentence < 0)
        return tr("not in the recording");
    QString state;
    if (row.checks > 0)
        state = tr("checked, best %1 %").arg(row.best);
    else if (row.typed)
        state = tr("typed");
    else if (row.heard)
        state = tr("heard");
    else
        state = tr("not heard yet");
    if (row.hints > 0)
        state += tr(", %n hint(s)", nullptr, row.hints);
    return state;
}

// Row index 2, drilled now at 00:01:05, reads "Sentence 3, at 00:01:05, heard, being drilled". Its
// text follows a colon only once revealed.
QString LessonMap::describe(int r) const
{
    if (r < 0 || r >= rows.size())
        return {};
    const Row& row = rows[r];
    QString said = tr("Sentence %1").arg(r + 1);
    if (row.sentence >= 0)
        said += tr(", at %1").arg(clock(row.at));
    said += QStringLiteral(", ") + stateText(row);
    if (row.sentence >= 0 && row.sentence == following)
        said += tr(", being drilled");
    if (row.revealed && !row.text.isEmpty())
        said += QStringLiteral(": ") + row.text;
    return said;
}

int LessonMap::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

int LessonMap::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QVariant LessonMap::data(const QModelIndex& at, int role) const
{
    if (!at.isValid() || at.row() >= rows.size())
        return {};
    const Row& row = rows[at.row()];
    switch (role) {
    case Qt::DisplayRole:
        switch (at.column()) {
        // Numbers are row positions from 1, not drill sentence numbers.
        case Number: return row.sentence >= 0 && row.sentence == following ? QStringLiteral("▶ %1").arg(at.row() + 1)
                                                                           : QString::number(at.row() + 1);
        case Time: return row.sentence >= 0 ? clock(row.at) : QString();
        case State: return stateText(row);
        case Text:
            if (row.text.isEmpty())
                return QString();
            return row.revealed ? row.text : tr("(hidden until checked)");
        default: return {};
        }
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole: return describe(at.row());
    case Qt::FontRole:
        // Bold for the drilled row wins over italic, which marks rows the recording lacks and, in
        // the Text column, answers not yet revealed.
        if (row.sentence >= 0 && row.sentence == following) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        if (row.sentence < 0 || (at.column() == Text && !row.revealed)) {
            QFont quiet;
            quiet.setItalic(true);
            return quiet;
        }
        return {};
    case SentenceRole: return row.sentence;
    default: return {};
    }
}

QVariant LessonMap::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Number: return tr("#");
    case Time: return tr("Time");
    case State: return tr("State");
    case Text: return tr("Text");
    default: return {};
    }
}

Qt::ItemFlags LessonMap::flags(const QModelIndex& at) const
{
    if (!at.isValid())
        return Qt::NoItemFlags;
    // A sentence the recording lacks is read, not drilled.
    return sentenceAt(at.row()) >= 0 ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
}

} // namespace lessonmap
