// Checking dictations: one sentence against its answer, and a whole
// 3,000-word lesson against its reference, with the shipped word database
// and dictionary, beside the diff engine's own time for the same texts
// (character by character, as the comparison dialog runs it).
//
// usage: bench_check   (run from anywhere; reads the build's dict/ and spell/)

#include "diffengine.h"
#include "sentencecheck.h"
#include "speller.h"
#include "wordknowledge.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

const char* const sentences[] = {
    "Good morning everyone, and welcome to the lesson.",
    "Today we are going to talk about the weather in spring.",
    "It will rain in the morning, and the sun will come out later.",
    "Please open your books at page twelve.",
    "The train to the city leaves every half an hour from the second platform.",
    "She has lived in this town since she was a child.",
    "Could you tell me the way to the station?",
    "We had dinner with our friends on Saturday evening and talked until midnight.",
    "The museum is closed on Mondays, so put your coat over there.",
    "If you listen carefully you will hear the difference between the two words.",
    "My brother works at a hospital and walked home right after his shift.",
    "Learning a language takes time, patience and a lot of practice.",
};

// A learner's attempt: about one word in twelve wrong in one of the ways
// learners go wrong.
QString attempt(const QString& answer, QRandomGenerator& random)
{
    QStringList words = answer.split(QLatin1Char(' '));
    QStringList typed;
    for (QString word : words) {
        const int roll = static_cast<int>(random.bounded(60));
        if (roll == 0)
            continue; // not heard
        if (roll == 1 && word.size() > 3)
            std::swap(word[1], word[2]); // letters swapped
        else if (roll == 2)
            word = word.toLower().replace(QStringLiteral("there"), QStringLiteral("their"));
        else if (roll == 3 && word.endsWith(QLatin1String("ed")))
            word.chop(2); // walked → walk
        else if (roll == 4)
            typed << QStringLiteral("the"); // an extra word
        typed << word;
    }
    return typed.join(QLatin1Char(' '));
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QDir::setCurrent(QStringLiteral(LENMOSS_PROGRAM_DIR));
    QElapsedTimer timer;
    timer.start();
    const int known = checking::Pronunciations::shared().size();
    const double loadMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    Speller speller(QStringLiteral(LENMOSS_PROGRAM_DIR "/spell/dict/en_US"), QString());
    const checking::WordKnowledge knowledge = checking::englishKnowledge(&speller);
    out << QStringLiteral("pronunciations of %1 words read in %2 ms (once per run)\n").arg(known).arg(loadMs, 0, 'f', 1);

    QRandomGenerator random(7);
    QStringList answers;
    QStringList typed;
    while (answers.join(QLatin1Char(' ')).split(QLatin1Char(' ')).size() < 3000) {
        for (const char* sentence : sentences) {
            answers << QString::fromUtf8(sentence);
            typed << attempt(answers.last(), random);
        }
    }

    // One sentence at a time, as the learner checks them.
    std::vector<double> sentenceMs;
    std::vector<double> sentenceDiffMs;
    int score = 0;
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < answers.size(); ++i) {
            timer.restart();
            score += checking::checkSentence(typed[i], answers[i], {}, knowledge).score();
            sentenceMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            timer.restart();
            DiffEngine engine;
            DiffList list = engine.diff_main(typed[i], answers[i], true);
            engine.diff_readable(list);
            sentenceDiffMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
    }
    out << QStringLiteral("a sentence (%1 sentences x 5): check median %2 ms, 95th percentile %3 ms, worst %4 ms; "
                          "diff engine median %5 ms, 95th percentile %6 ms\n")
               .arg(answers.size())
               .arg(percentile(sentenceMs, 0.5), 0, 'f', 3)
               .arg(percentile(sentenceMs, 0.95), 0, 'f', 3)
               .arg(percentile(sentenceMs, 1.0), 0, 'f', 3)
               .arg(percentile(sentenceDiffMs, 0.5), 0, 'f', 3)
               .arg(percentile(sentenceDiffMs, 0.95), 0, 'f', 3);

    // The whole lesson at once, against its reference.
    const QString reference = answers.join(QLatin1Char('\n'));
    const QString transcript = typed.join(QLatin1Char('\n'));
    std::vector<double> lessonMs;
    std::vector<double> lessonDiffMs;
    checking::CheckResult result;
    for (int round = 0; round < 7; ++round) {
        timer.restart();
        result = checking::checkSentence(transcript, reference, {}, knowledge);
        lessonMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        DiffEngine engine;
        DiffList list = engine.diff_main(transcript, reference, true);
        engine.diff_readable(list);
        lessonDiffMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    out << QStringLiteral("a lesson of %1 words (%2 typed): check median %3 ms, worst %4 ms; diff engine median %5 ms, "
                          "worst %6 ms; ratio %7; score %8 %, %9 misspelt, %10 sounding alike, %11 in another form, "
                          "%12 missing, %13 extra\n")
               .arg(result.answerWords())
               .arg(transcript.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size())
               .arg(percentile(lessonMs, 0.5), 0, 'f', 1)
               .arg(percentile(lessonMs, 1.0), 0, 'f', 1)
               .arg(percentile(lessonDiffMs, 0.5), 0, 'f', 1)
               .arg(percentile(lessonDiffMs, 1.0), 0, 'f', 1)
               .arg(percentile(lessonMs, 0.5) / percentile(lessonDiffMs, 0.5), 0, 'f', 2)
               .arg(result.score())
               .arg(result.count(checking::WordClass::Misspelt))
               .arg(result.count(checking::WordClass::SoundsAlike))
               .arg(result.count(checking::WordClass::WrongForm))
               .arg(result.count(checking::WordClass::Missing))
               .arg(result.count(checking::WordClass::Extra));
    return score > 0 ? 0 : 1;
}
