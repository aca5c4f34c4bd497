/*
 * Reads the progress figures from a LessonStore in one pass, then derives a per-week sum of
 * mistakes and a CSV export from them; the CSV writer escapes each field through field and joins
 * the fields of a line through row, one table after another.
 */
#include "progressdata.h"

#include <QStringList>

namespace progress {
namespace {

// A leading =, +, -, @, tab or CR gets an apostrophe first. A field holding a comma, a quote or a
// line break is then quoted, with inner quotes doubled: say "hi" becomes "say ""hi""", and =1+1
// becomes '=1+1.
QByteArray field(const QString& text)
{
    QString kept = text;
    // "=1+1", "+cmd", "-2", "@SUM": a formula to a spreadsheet, not a word.
    if (!kept.isEmpty() && QStringLiteral("=+-@\t\r").contains(kept.front()))
        kept.prepend(QLatin1Char('\''));
    if (kept.contains(QLatin1Char(',')) || kept.contains(QLatin1Char('"')) || kept.contains(QLatin1Char('\n'))
        || kept.contains(QLatin1Char('\r'))) {
        kept.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        kept = QLatin1Char('"') + kept + QLatin1Char('"');
    }
    return kept.toUtf8();
}

QByteArray row(const QStringList& fields)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        line += field(fields[i]);
    }
    // Rows end in CRLF, the last one too.
    return line + "\r\n";
}

} // namespace

ProgressData ProgressData::read(LessonStore& store, const QDate& today)
{
    ProgressData data;
    data.today = today;
    // today.addDays(-364) through today spans 365 dates, today included.
    data.days = store.dailyTotals(today.addDays(1 - daysShown), today);
    data.missed = store.mostMissed(wordsShown);
    data.due = store.dueByDay(today, dueDaysShown);
    return data;
}

int ProgressData::totalChecks() const
{
    int total = 0;
    for (const DayTotals& day : days)
        total += day.checks;
    return total;
}

QVector<Week> weeks(const ProgressData& data)
{
    QVector<Week> found;
    for (const DayTotals& day : data.days) {
        // dayOfWeek runs from 1 (Monday) to 7 (Sunday): a Wednesday, 3, steps back 2 days to its
        // Monday.
        const QDate monday = day.day.addDays(1 - day.day.dayOfWeek());
        // A new week starts only when the Monday changes, so each week is one entry only because
        // the days come oldest first.
        if (found.isEmpty() || found.last().monday != monday)
            found.append(Week{monday, {}});
        found.last().mistakes += day.mistakes;
    }
    return found;
}

QByteArray csv(const ProgressData& data)
{
    QByteArray out;
    out += row({QStringLiteral("date"), QStringLiteral("sentences checked"), QStringLiteral("words typed"),
                QStringLiteral("mean score"), QStringLiteral("missing"), QStringLiteral("extra"),
                QStringLiteral("misspelt"), QStringLiteral("sounds alike"), QStringLiteral("wrong form"),
                QStringLiteral("wrong word"), QStringLiteral("out of order"), QStringLiteral("hints")});
    for (const DayTotals& day : data.days) {
        out += row({day.day.toString(Qt::ISODate), QString::number(day.checks), QString::number(day.words),
                    QString::number(day.meanScore, 'f', 1), QString::number(day.mistakes.missing),
                    QString::number(day.mistakes.extra), QString::number(day.mistakes.misspelt),
                    QString::number(day.mistakes.soundsAlike), QString::number(day.mistakes.wrongForm),
                    QString::number(day.mistakes.wrongWord), QString::number(day.mistakes.order),
                    QString::number(day.hints)});
    }
    // An empty line separates the three tables.
    out += "\r\n";
    out += row({QStringLiteral("word missed"), QStringLiteral("times"), QStringLiteral("last in")});
    for (const MissedWord& word : data.missed)
        out += row({word.word, QString::number(word.times), word.path});
    out += "\r\n";
    out += row({QStringLiteral("reviews due on"), QStringLiteral("sentences")});
    for (int i = 0; i < data.due.size(); ++i)
        out += row({data.today.addDays(i).toString(Qt::ISODate), QString::number(data.due[i])});
    return out;
}

} // namespace progress
