// Hostile input that once froze the window, timed beside a plain pass over
// the same data: 100,000 cues piled over one another merged into sentences
// (beside sorting them), and a 200 KB text of long "words" checked against
// another (beside splitting both into words).
//
// usage: bench_hostile

#include "sentencecheck.h"
#include "sentences.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>

namespace {

double milliseconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QRandomGenerator random(7);

    QVector<drill::Cue> cues;
    for (int i = 0; i < 100000; ++i) {
        const int64_t start = static_cast<int64_t>(random.bounded(3600000)) * 1000;
        cues.append({start, start + 3600000000LL, QStringLiteral("cue %1").arg(i)});
    }
    QVector<drill::Sentence> sentences;
    const double merged = milliseconds([&] { sentences = drill::sentencesFromCues(cues, 150000, 0); });
    QVector<drill::Cue> sorted = cues;
    const double sorting = milliseconds([&] {
        std::sort(sorted.begin(), sorted.end(), [](const drill::Cue& a, const drill::Cue& b) { return a.start < b.start; });
    });
    out << QStringLiteral("100,000 overlapping cues: merged in %1 ms into %2 sentence(s); sorting them alone %3 ms "
                          "(ratio %4)\n")
               .arg(merged, 0, 'f', 1)
               .arg(sentences.size())
               .arg(sorting, 0, 'f', 1)
               .arg(merged / std::max(sorting, 0.001), 0, 'f', 1);

    // Two texts of 200 KB: 40 "words" of 5,000 letters, the second with a
    // letter changed in each.
    QStringList typedWords;
    QStringList answerWords;
    for (int w = 0; w < 40; ++w) {
        QString word(5000, QLatin1Char(static_cast<char>('a' + w % 26)));
        answerWords << word;
        word[static_cast<int>(random.bounded(5000))] = QLatin1Char('z');
        typedWords << word;
    }
    const QString typed = typedWords.join(QLatin1Char(' '));
    const QString answer = answerWords.join(QLatin1Char(' '));
    checking::CheckResult result;
    const double checked = milliseconds([&] { result = checking::checkSentence(typed, answer, {}); });
    qsizetype words = 0;
    const double split = milliseconds([&] {
        words = typed.split(QLatin1Char(' ')).size() + answer.split(QLatin1Char(' ')).size();
    });
    out << QStringLiteral("200 KB of 5,000-letter words: checked in %1 ms (score %2 %); splitting both into %3 words "
                          "%4 ms (ratio %5)\n")
               .arg(checked, 0, 'f', 1)
               .arg(result.score())
               .arg(words)
               .arg(split, 0, 'f', 2)
               .arg(checked / std::max(split, 0.001), 0, 'f', 0);
    return 0;
}
