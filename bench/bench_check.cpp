// Checking dictations: one sentence against its answer, and a whole
// 3,000-word lesson against its reference, with the shipped word database,
// dictionary and table of writings, beside the diff engine's own time for
// the same texts (character by character, as the comparison dialog runs
// it). A fifth of the sentences write amounts, times, years, titles and
// spellings that the attempt writes another way. Then the lesson checked
// again (the same marks?), and sentences in other scripts and of hostile
// shapes, the slowest of them.
//
// usage: bench_check   (run from anywhere; reads the build's dict/ and spell/)

#include "diffengine.h"
#include "sentencecheck.h"
#include "speller.h"
#include "wordknowledge.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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

// Answers that write a thing one way, and the attempt that writes it
// another, right.
const char* const writtenOtherwise[][2] = {
    {"The ticket costs $5.50 and the bus leaves at 7:45.", "The ticket costs five dollars fifty and the bus leaves at seven forty-five."},
    {"Prices rose by 12% in 1984, said Mr. Brown of the U.K. office.", "Prices rose by twelve per cent in nineteen eighty-four, said Mister Brown of the UK office."},
    {"My favourite colour is grey, e.g. the well-known shade of St. Paul's.", "My favorite color is gray, for example the well known shade of Saint Paul's."},
};

// What no dictation holds, typed anyway: other scripts, marks, a word of
// ten thousand letters, digits and signs in the shapes the readings look
// for.
QStringList hostileSentences()
{
    QStringList out{
        QStringLiteral("你好，世界。今天我们学习英语的听写，请认真听每一句话。"),
        QStringLiteral("Привет, мир. Сегодня мы пишем диктант по-английски."),
        QStringLiteral("مرحبا بالعالم، اليوم نكتب إملاء باللغة الإنجليزية"),
        QStringLiteral("नमस्ते दुनिया, आज हम अंग्रेज़ी में श्रुतलेख लिखते हैं"),
        QStringLiteral("😀 🎧 ✍️ 👍🏽 🇬🇧 🇺🇸 e\u0301\u0301\u0301 a\u0308\u0308"),
        QString(10000, QLatin1Char('a')),
    };
    QStringList numbers;
    QStringList money;
    QStringList times;
    for (int i = 0; i < 300; ++i) {
        numbers << QString::number(i % 99 + 1) << QStringLiteral("oh");
        money << QStringLiteral("$%1.%2").arg(i).arg(i % 90 + 10) << QStringLiteral("dollars") << QStringLiteral("and");
        times << QStringLiteral("%1:%2").arg(i % 12 + 1).arg(i % 50 + 10) << QStringLiteral("pm") << QStringLiteral("per");
    }
    out << numbers.join(QLatin1Char(' ')) << money.join(QLatin1Char(' ')) << times.join(QLatin1Char(' '));
    return out;
}

// Two sentences of `count` different common words each, none shared:
// every word of one paired against every word of the other.
std::pair<QString, QString> nothingShared(int count)
{
    QFile classes(QStringLiteral("dict/wordclasses.txt"));
    QStringList common;
    if (classes.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : classes.readAll().split('\n')) {
            if (line.endsWith(" 1") && common.size() < 2 * count)
                common << QString::fromUtf8(line.chopped(2));
        }
    }
    return {common.mid(0, count).join(QLatin1Char(' ')), common.mid(count).join(QLatin1Char(' '))};
}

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
        for (const auto& [answer, other] : writtenOtherwise) {
            answers << QString::fromUtf8(answer);
            typed << attempt(QString::fromUtf8(other), random);
        }
    }
    timer.restart();
    const int wordClass = knowledge.wordClass(QStringLiteral("weather"));
    out << QStringLiteral("word classes read in %1 ms (once per run; \"weather\" is in class %2)\n")
               .arg(static_cast<double>(timer.nsecsElapsed()) / 1e6, 0, 'f', 1)
               .arg(wordClass);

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

    // Checked again: the same marks, word by word.
    const auto marks = [](const checking::CheckResult& checked) {
        QStringList each;
        for (const checking::CheckedWord& word : checked.words)
            each << QStringLiteral("%1:%2:%3").arg(int(word.kind)).arg(word.typed, word.answer);
        return each;
    };
    const bool same = marks(checking::checkSentence(transcript, reference, {}, knowledge)) == marks(result);
    out << QStringLiteral("the lesson checked again: %1\n").arg(same ? QStringLiteral("the same marks")
                                                                      : QStringLiteral("OTHER MARKS"));

    // Anything typed, in any script: the slowest sentence.
    double slowest = 0;
    QString slowestWhat;
    const QStringList hostile = hostileSentences();
    for (const QString& text : hostile) {
        for (const QString& against : {text, QString::fromUtf8(sentences[0]), QString::fromUtf8(writtenOtherwise[0][0])}) {
            for (const auto& [one, other] : {std::pair{text, against}, std::pair{against, text}}) {
                timer.restart();
                score += checking::checkSentence(one, other, {}, knowledge).score();
                const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
                if (ms > slowest) {
                    slowest = ms;
                    slowestWhat = text.left(24);
                }
            }
        }
    }
    // The most words paired one by one (141 against 141), and more.
    for (const int count : {141, 199}) {
        const auto [one, other] = nothingShared(count);
        timer.restart();
        score += checking::checkSentence(one, other, {}, knowledge).score();
        if (const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6; ms > slowest) {
            slowest = ms;
            slowestWhat = QStringLiteral("%1 words against %1 others").arg(count);
        }
    }
    out << QStringLiteral("%1 sentences in other scripts and hostile shapes: slowest %2 ms (\"%3…\")\n")
               .arg(hostile.size() + 2)
               .arg(slowest, 0, 'f', 2)
               .arg(slowestWhat);
    return score > 0 && same ? 0 : 1;
}
