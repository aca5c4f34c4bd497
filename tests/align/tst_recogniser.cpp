#include "recogniser.h"
#include "pronouncer.h"
#include "spokenlesson.h"
#include "testenvironment.h"
#include "testmain.h"
#include "testmedia.h"
#include "transcript.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cmath>

class tst_Recogniser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sentencesOfSpeech();

private:
    TestMedia media;
};

void tst_Recogniser::initTestCase()
{
    QVERIFY(media.isValid());
}

void tst_Recogniser::sentencesOfSpeech()
{
    LENMOSS_REQUIRE(testenvironment::missingProgram(QStringLiteral("espeak-ng")));
    const QStringList texts{
        QStringLiteral("Good morning everyone, and welcome to the lesson."),
        QStringLiteral("Today we are going to talk about the weather in spring."),
        QStringLiteral("It will rain in the morning, and the sun will come out later."),
        QStringLiteral("Please open your books at page 320."),
        QStringLiteral("The train to the city leaves every half an hour."),
        QStringLiteral("She has lived in Lenborough since she was a child."),
        QStringLiteral("Could you tell me the way to the station?"),
        QStringLiteral("We had dinner with our friends on the 14th of May.")};
    SpokenLesson lesson;
    QVERIFY2(lesson.speak(media, texts, {QStringLiteral("en-us"), QStringLiteral("en-gb+f3")}, {0.5, 0.8, 0.6}),
             qPrintable(lesson.error()));
    const QVector<float> noisy = lesson.withNoise(lesson.noise(media, SpokenLesson::Noise::Hiss, lesson.samples().size()), 30);
    QVector<int16_t> samples;
    for (const float s : noisy)
        samples << static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    QVector<QStringList> sentences;
    for (const QString& text : texts)
        sentences << align::spokenWords(text);
    align::Recogniser recogniser;
    QVERIFY2(recogniser.isValid(), qPrintable(recogniser.error()));
    QElapsedTimer timer;
    timer.start();
    const QVector<align::AlignedWord> words = recogniser.align(samples.constData(), samples.size(), sentences);
    qInfo() << "aligned" << samples.size() / 16000.0 << "s in" << timer.elapsed() << "ms," << words.size() << "words";
    QVERIFY(!words.isEmpty());
    for (int s = 0; s < texts.size(); ++s) {
        int64_t from = -1, to = -1;
        for (const auto& w : words) {
            if (w.sentence == s) {
                if (from < 0) from = w.start;
                to = w.end;
            }
        }
        qInfo() << s << "truth" << lesson.sentences()[s].from << lesson.sentences()[s].to << "found" << from / 1e6 << to / 1e6;
    }
}

LENMOSS_TEST_GUILESS_MAIN(tst_Recogniser)
#include "tst_recogniser.moc"
