#include "testmain.h"

#include "buttonstrip.h"
#include "checkpane.h"
#include "controlbar.h"
#include "controlzones.h"
#include "dictationchecker.h"
#include "glrenderwidget.h"
#include "lessoncontroller.h"
#include "lessonmap.h"
#include "lessonmapview.h"
#include "media.h"
#include "modaldriver.h"
#include "playerwindow.h"
#include "sentencedrill.h"
#include "skinframe.h"
#include "soundrecorder.h"
#include "spokenlesson.h"
#include "testenvironment.h"
#include "testmedia.h"
#include "textlinks.h"
#include "textedit.h"
#include "timedrecorder.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolButton>

#include <cmath>

// The practice flow through the real window, as a learner drills a lesson
// of real speech: each step heard at once, whatever the drill's settings.
class tst_PracticeFlow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void stepsHeardAtOnce_data();
    void stepsHeardAtOnce();
    void everyRouteIsHeardAtOnce();
    void homeThenNextIsTheFirstSentence_data();
    void homeThenNextIsTheFirstSentence();
    void theKeyboardStaysInTheText();
    void theLessonKeepsItsTexts();
    void aTranscriptChosenMidLessonKeepsTheSentence();
    void theResumeNoteNamesThePlace_data();
    void theResumeNoteNamesThePlace();
    void thePlayButtonSaysWhatItWillDo();
    void hearTheWordOnlyWhereWordsHaveTimes_data();
    void hearTheWordOnlyWhereWordsHaveTimes();
    void theEditorShowsAPageOfText();
    void aPutAwayEditorComesBackWithItsText();
    void aMaximisedPlayerLeavesTheEditorRoom();
    void theLessonMap_data();
    void theLessonMap();

private:
    // Five spoken sentences with subtitles beside them, as `kind` (mp3,
    // m4a: AAC, mp4: H.264 and AAC), made once. Under the speech, each
    // sentence's span (with the drill's margins) carries a quiet tone of
    // its own after an opening tone common to all: what the sink plays
    // tells which sentence sounds and when one begins.
    QString speechLesson(const QString& kind);
    // The same speech with its plain transcript beside it and no
    // subtitles, in `folder` of its own: aligned when opened.
    QString alignedLesson(const QString& folder);
    // The speech's MP3 alone in `folder`, a folder of its own: nothing an
    // earlier test typed or saved lies beside it. Empty (speechProblem
    // says why) when the speech could not be made.
    QString lessonCopy(const QString& folder);
    // What the speech says, sentence by sentence.
    QStringList spokenTexts() const;
    void startProgram();
    // The speech's MP3 opened at a first start, the editor shown beside it.
    void openWithTheEditor();
    // The editor shown and worked in: the first sentence drilled, `line`
    // typed and checked. Its text; null where the editor did not come.
    QTextEdit* checkFirstSentence(const QString& line);

    TestMedia media;
    QVector<SpokenLesson::Sentence> said;
    QString speechProblem;
    std::unique_ptr<PlayerWindow> window;
};

namespace {

constexpr int openingTone = 2600;
const QVector<int> sentenceTones{3100, 3500, 3900, 4300, 4700};
constexpr double openingSeconds = 0.25; // from the sentence's mark in

QVector<int> markerTones()
{
    return QVector<int>{openingTone} + sentenceTones;
}

// A step of the learner's: when it was given (TimedRecorder's clock) and
// the tones that say its sound came.
struct Step {
    int64_t at;
    QVector<int> tones;
    QString how;
    double leadMs = 0; // where the step plays from, before its tones begin: heard that much later
};

struct StepTimes {
    QString trace; // each step's figures
    int worst = 0; // ms from a step to its sound, at worst
    bool allHeard = true;
};

// From each step to the first of its tones the sink played (heard in two
// windows of 10 ms running: speech may colour one), before the next step;
// and for how long the old sound went on after it.
StepTimes timeSteps(TimedRecorder& recorder, const QVector<Step>& steps)
{
    constexpr int windowMs = 10;
    const QVector<int> heard = SoundRecorder::dominantFrequencies(recorder.samples(), 0, windowMs, markerTones());
    const int64_t windowFrames = recorder.rate() * windowMs / 1000;
    StepTimes times;
    QStringList figures;
    for (qsizetype s = 0; s < steps.size(); ++s) {
        const Step& step = steps[s];
        const int64_t until = s + 1 < steps.size() ? steps[s + 1].at : INT64_MAX;
        int firstMs = -1;
        int staleMs = 0;
        for (qsizetype w = 0; w + 1 < heard.size(); ++w) {
            const int64_t start = recorder.playedAt(w * windowFrames);
            if (start < step.at || start >= until)
                continue;
            if (step.tones.contains(heard[w]) && heard[w + 1] == heard[w]) {
                firstMs = std::max(0, static_cast<int>(std::lround((start - step.at) / 1000.0 - step.leadMs)));
                break;
            }
            if (heard[w] != 0 && heard[w] == heard[w + 1])
                staleMs = static_cast<int>((recorder.playedAt((w + 2) * windowFrames) - step.at) / 1000);
        }
        figures << QStringLiteral("%1: %2 ms, old %3 ms").arg(step.how).arg(firstMs).arg(staleMs);
        times.allHeard = times.allHeard && firstMs >= 0;
        times.worst = std::max(times.worst, firstMs);
    }
    times.trace = figures.join(QStringLiteral("; "));
    return times;
}

} // namespace

QString tst_PracticeFlow::speechLesson(const QString& kind)
{
    const QString folder = QStringLiteral("speech-") + kind;
    const QString lesson = media.path(folder + QStringLiteral("/lesson.") + kind);
    if (QFileInfo::exists(lesson))
        return lesson;
    const QString wav = media.path(QStringLiteral("speech.wav"));
    if (said.isEmpty()) {
        SpokenLesson spoken;
        const QStringList texts{QStringLiteral("The train to the airport leaves every twenty minutes."),
                                QStringLiteral("Could you tell me where the nearest chemist is?"),
                                QStringLiteral("We are meeting on Thursday afternoon in the library."),
                                QStringLiteral("She has been learning the piano since she was seven."),
                                QStringLiteral("Please remember to bring your passport tomorrow.")};
        if (!spoken.speak(media, texts, {QStringLiteral("en-us"), QStringLiteral("en-gb+f3")}, {0.8}, 0.6)) {
            speechProblem = spoken.error();
            return {};
        }
        QVector<float> sound = spoken.samples();
        const double rate = SpokenLesson::rate;
        const auto tone = [&](double from, double to, int frequency) {
            const qsizetype first = std::max<qsizetype>(0, static_cast<qsizetype>(from * rate));
            const qsizetype last = std::min<qsizetype>(sound.size(), static_cast<qsizetype>(to * rate));
            for (qsizetype i = first; i < last; ++i)
                sound[i] += 0.12f * static_cast<float>(std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate));
        };
        const double margin = drill::SentenceDrill::margin / 1e6;
        for (qsizetype i = 0; i < spoken.sentences().size(); ++i) {
            const SpokenLesson::Sentence& sentence = spoken.sentences()[i];
            tone(sentence.from - margin, sentence.from - margin + openingSeconds, openingTone);
            tone(sentence.from - margin + openingSeconds, sentence.to + margin, sentenceTones[i]);
        }
        if (SpokenLesson::writeWav(media, QStringLiteral("speech.wav"), sound).isEmpty()) {
            speechProblem = QStringLiteral("the speech could not be written");
            return {};
        }
        said = spoken.sentences();
    }
    QDir().mkpath(media.path(folder));
    QStringList inputs{QStringLiteral("-i"), wav};
    QStringList options{QStringLiteral("-ar"), QStringLiteral("44100")};
    if (kind == QLatin1String("mp3"))
        options << QStringLiteral("-b:a") << QStringLiteral("128k");
    else
        options << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a") << QStringLiteral("128k");
    if (kind == QLatin1String("mp4")) {
        const double seconds = said.last().to + 1.0;
        inputs = TestMedia::testVideo(320, 240, seconds) + inputs;
        options << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-pix_fmt")
                << QStringLiteral("yuv420p") << QStringLiteral("-shortest");
    }
    const QString made = media.make(folder + QStringLiteral("/lesson.") + kind, inputs, options);
    if (made.isEmpty()) {
        speechProblem = media.lastError();
        return {};
    }
    media.write(folder + QStringLiteral("/lesson.srt"), SpokenLesson::subRip(said));
    return made;
}

QString tst_PracticeFlow::lessonCopy(const QString& folder)
{
    const QString lesson = media.path(folder + QStringLiteral("/lesson.mp3"));
    if (QFileInfo::exists(lesson))
        return lesson;
    const QString spoken = speechLesson(QStringLiteral("mp3"));
    if (spoken.isEmpty() || !QDir().mkpath(media.path(folder)) || !QFile::copy(spoken, lesson))
        return {};
    return lesson;
}

QStringList tst_PracticeFlow::spokenTexts() const
{
    QStringList texts;
    for (const SpokenLesson::Sentence& sentence : said)
        texts << sentence.text;
    return texts;
}

QString tst_PracticeFlow::alignedLesson(const QString& folder)
{
    const QString lesson = lessonCopy(folder);
    if (!lesson.isEmpty())
        media.write(folder + QStringLiteral("/lesson.txt"), spokenTexts().join(QLatin1Char(' ')).toUtf8());
    return lesson;
}

void tst_PracticeFlow::initTestCase()
{
    LENMOSS_REQUIRE(testenvironment::missingOpenGL());
    QVERIFY(QDir::setCurrent(QStringLiteral(LENMOSS_PROGRAM_DIR)));
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(media.isValid());
}

void tst_PracticeFlow::init()
{
    // Every test from a first start: no settings, no lesson kept.
    QSettings().clear();
    QSettings().setValue(QStringLiteral("editor/shown"), false);
    for (const char* part : {"", "-wal", "-shm"})
        QFile::remove(LessonStore::defaultPath() + QLatin1String(part));
}

void tst_PracticeFlow::startProgram()
{
    window = std::make_unique<PlayerWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void tst_PracticeFlow::openWithTheEditor()
{
    const QString lesson = speechLesson(QStringLiteral("mp3"));
    QVERIFY2(!lesson.isEmpty(), qPrintable(speechProblem));
    QSettings().remove(QStringLiteral("editor/shown"));
    startProgram();
    QVERIFY(window->openFile(lesson));
    QVERIFY(QTest::qWaitForWindowExposed(window->editor));
}

QTextEdit* tst_PracticeFlow::checkFirstSentence(const QString& line)
{
    window->toggleEditor();
    if (!QTest::qWaitForWindowExposed(window->editor))
        return nullptr;
    window->editor->activateWindow();
    auto* text = window->editor->textArea();
    if (!text)
        return nullptr;
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClicks(text, line);
    QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
    return text;
}

void tst_PracticeFlow::cleanup()
{
    window.reset();
}

void tst_PracticeFlow::stepsHeardAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("repeats"); // 0: always
    QTest::addColumn<int>("pause");   // SentenceDrill::Pause
    QTest::addColumn<double>("speed");
    // Each setting of repeats and of the pause, each kind of file, both speeds.
    QTest::newRow("once, no pause, mp3") << "mp3" << 1 << 0 << 1.0;
    QTest::newRow("always, no pause, mp4") << "mp4" << 0 << 0 << 1.0;
    QTest::newRow("3 times, 2 s to write, m4a, 0.7x") << "m4a" << 3 << 1 << 0.7;
    QTest::newRow("3 times, as long as the sentence, mp3") << "mp3" << 3 << 2 << 1.0;
}

void tst_PracticeFlow::stepsHeardAtOnce()
{
    // Alt+Down, Alt+Up and Alt+Left while a sentence plays, at its end
    // (while the drill waits or the round comes round again) and right
    // after another step: from the key to the opening tone of the sentence
    // stepped to, as the null sink played it, and nothing of the old one
    // after.
    QFETCH(QString, kind);
    QFETCH(int, repeats);
    QFETCH(int, pause);
    QFETCH(double, speed);
    LENMOSS_REQUIRE(testenvironment::missingSound());
    const QString lesson = speechLesson(kind);
    QVERIFY2(!lesson.isEmpty(), qPrintable(speechProblem));
    QSettings().setValue(QStringLiteral("drill/repeats"), repeats);
    QSettings().setValue(QStringLiteral("drill/pause"), pause);
    QSettings().setValue(QStringLiteral("drill/pauseSeconds"), 2.0);
    QSettings().setValue(QStringLiteral("player/speed"), speed);
    startProgram();
    QVERIFY(window->openFile(lesson));
    QTRY_COMPARE_WITH_TIMEOUT(window->lesson->drill()->count(), 5, 10000);
    window->lesson->setVolume(1.0, 1.0);
    Media* m = window->media;
    QSignalSpy ended(m, &Media::segmentEnded);

    TimedRecorder recorder;
    QVERIFY(recorder.start());
    QVector<Step> steps;
    const auto press = [&](Qt::Key key, const QString& how) {
        const int64_t at = TimedRecorder::nowMicroseconds();
        QTest::keyClick(window.get(), key, Qt::AltModifier);
        const int to = window->lesson->drill()->current() + 1;
        steps.append({at, {openingTone}, QStringLiteral("%1 (to %2)").arg(how).arg(to)});
    };
    const auto playedInto = [&](double seconds) {
        // Until the sentence has played `seconds` of file time.
        const int64_t target = m->markIn() + static_cast<int64_t>(seconds * 1e6);
        return QTest::qWaitFor([&] { return m->currentPosition() >= target && !m->isPaused(); }, 8000);
    };
    const auto roundEnds = [&] {
        // The end of a round: said by the engine, or (looping) the place
        // about to come round.
        if (repeats == 0)
            return QTest::qWaitFor([&] { return m->currentPosition() >= m->markOut() - 60000; }, 10000);
        const qsizetype before = ended.size();
        return QTest::qWaitFor([&] { return ended.size() > before; }, 10000);
    };

    press(Qt::Key_Down, QStringLiteral("first"));
    QVERIFY2(playedInto(1.0), "the first sentence never played a second");
    press(Qt::Key_Down, QStringLiteral("next, while playing"));
    QVERIFY2(roundEnds(), "the second sentence's round never ended");
    press(Qt::Key_Down, QStringLiteral("next, at the round's end"));
    QVERIFY2(playedInto(0.8), "the third sentence never played");
    press(Qt::Key_Up, QStringLiteral("previous, while playing"));
    QVERIFY2(playedInto(0.8), "the second sentence never played again");
    press(Qt::Key_Left, QStringLiteral("again, while playing"));
    // A learner's quick second key: as soon as the sentence plays again
    // from its start.
    const int64_t nearStart = m->markIn() + 300000;
    QVERIFY2(QTest::qWaitFor([&] { return m->currentPosition() < nearStart && !m->isPaused(); }, 5000),
             "the sentence asked again never went back to its start");
    QVERIFY2(playedInto(0.1), "the sentence asked again never played");
    press(Qt::Key_Down, QStringLiteral("next, right after a step"));
    QVERIFY2(roundEnds(), "the third sentence's round never ended");
    press(Qt::Key_Up, QStringLiteral("previous, at the round's end"));
    QVERIFY2(playedInto(0.8), "the second sentence never played after the last step");
    recorder.stop();

    const StepTimes times = timeSteps(recorder, steps);
    qInfo("%s", qPrintable(times.trace));
    QVERIFY2(times.allHeard, qPrintable(times.trace));
    QVERIFY2(times.worst < 100, qPrintable(times.trace));
}

void tst_PracticeFlow::everyRouteIsHeardAtOnce()
{
    // Steps by the other routes than the keys: the desktop's media controls
    // (Next and Previous, over D-Bus from a connection of their own), a row
    // of the lesson map and a word of the results, with the drill's slowest
    // settings (three times, a pause as long as the sentence) on an aligned
    // transcript, whose words have times: each heard within 100 ms, while a
    // sentence plays, at its round's end and right after another step.
    LENMOSS_REQUIRE(testenvironment::missingSound());
    QDBusConnection desk = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desk"));
    if (!desk.isConnected())
        QSKIP("no D-Bus session: ctest runs this test in one of its own");
    const QString lesson = alignedLesson(QStringLiteral("routes"));
    QVERIFY2(!lesson.isEmpty(), qPrintable(speechProblem));
    QSettings().setValue(QStringLiteral("drill/repeats"), 3);
    QSettings().setValue(QStringLiteral("drill/pause"), 2);
    startProgram();
    QVERIFY(window->openFile(lesson));
    drill::SentenceDrill* drilled = window->lesson->drill();
    QVERIFY2(QTest::qWaitFor([&] { return drilled->count() == 5 && drilled->hasWordTimes(); }, 60000),
             "the transcript was not aligned in 60 s");
    window->lesson->setVolume(1.0, 1.0);
    Media* m = window->media;
    QSignalSpy ended(m, &Media::segmentEnded);

    // The first sentence typed and checked: its words are links in the results.
    QTextEdit* text = checkFirstSentence(said[0].text);
    QVERIFY(text);
    auto* results = window->editor->findChild<QTextBrowser*>(QStringLiteral("outcome"));
    QVERIFY(results);
    QTRY_VERIFY(results->isVisible());
    const QPoint airport = linkPoint(results, QStringLiteral("word:4")); // "The train to the airport …"
    QVERIFY2(!airport.isNull(), "no link for the fifth word");
    auto* dock = window->editor->findChild<QDockWidget*>(QStringLiteral("lessonMapDock"));
    QVERIFY(dock);
    QTRY_VERIFY(dock->isVisible());
    auto* map = dock->findChild<lessonmap::LessonMapView*>();
    QVERIFY(map);
    const auto row = [map](int sentence) {
        return map->visualRect(map->model()->index(sentence, lessonmap::LessonMap::State)).center();
    };

    TimedRecorder recorder;
    QVERIFY(recorder.start());
    QVector<Step> steps;
    const auto step = [&](const std::function<void()>& give, const QVector<int>& tones, const QString& how,
                          double leadMs) {
        const int64_t at = TimedRecorder::nowMicroseconds();
        give();
        steps.append({at, tones, how, leadMs});
    };
    const auto mediaControl = [&](const QString& method) {
        return [&desk, method] {
            desk.asyncCall(QDBusMessage::createMethodCall(QStringLiteral("org.mpris.MediaPlayer2.lenmoss"),
                                                          QStringLiteral("/org/mpris/MediaPlayer2"),
                                                          QStringLiteral("org.mpris.MediaPlayer2.Player"), method));
        };
    };
    const auto playedInto = [&](double seconds) {
        const int64_t target = m->markIn() + static_cast<int64_t>(seconds * 1e6);
        return QTest::qWaitFor([&] { return m->currentPosition() >= target && !m->isPaused(); }, 8000);
    };
    const auto roundEnds = [&] {
        const qsizetype before = ended.size();
        return QTest::qWaitFor([&] { return ended.size() > before; }, 10000);
    };
    const auto drilling = [&](int sentence) {
        return QTest::qWaitFor([&] { return drilled->current() == sentence; }, 5000);
    };
    // The aligner's sentences may start a little before the opening tone
    // (which lies where the speech starts): the silence before it is the
    // sentence's too.
    const auto lead = [&](int sentence) {
        const double toneAt = (said[sentence].from - drill::SentenceDrill::margin / 1e6) * 1e3;
        return std::max(0.0, toneAt - drilled->sentenceIn(sentence) / 1e3);
    };

    QTest::keyClick(text, Qt::Key_Down, Qt::AltModifier); // to the second
    QVERIFY2(playedInto(1.0), "the second sentence never played a second");
    step(mediaControl(QStringLiteral("Next")), {openingTone}, QStringLiteral("Next, while playing"), lead(2));
    QVERIFY2(drilling(2) && roundEnds(), "the third sentence's round never ended");
    step(mediaControl(QStringLiteral("Previous")), {openingTone}, QStringLiteral("Previous, at the round's end"),
         lead(1));
    QVERIFY2(drilling(1) && playedInto(0.8), "the second sentence never played again");
    step([&] { QTest::mouseClick(map->viewport(), Qt::LeftButton, {}, row(4)); }, {openingTone},
         QStringLiteral("the map's fifth row, while playing"), lead(4));
    QVERIFY2(drilling(4) && playedInto(0.8), "the fifth sentence never played");
    step([&] { QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, airport); }, {sentenceTones[0]},
         QStringLiteral("a word of the first, while playing"), 0);
    const int64_t wordAt = drilled->wordsOf(0).value(4).start;
    QVERIFY2(QTest::qWaitFor([&] { return drilled->isHearingAlone() && !m->isPaused()
                                          && m->currentPosition() >= wordAt + 100000; }, 5000),
             "the word never played");
    step([&] { QTest::mouseClick(map->viewport(), Qt::LeftButton, {}, row(2)); }, {openingTone},
         QStringLiteral("the map's third row, right after the word"), lead(2));
    QVERIFY2(drilling(2) && playedInto(0.8), "the third sentence never played");
    recorder.stop();

    const StepTimes times = timeSteps(recorder, steps);
    qInfo("%s", qPrintable(times.trace));
    QVERIFY2(times.allHeard, qPrintable(times.trace));
    QVERIFY2(times.worst < 100, qPrintable(times.trace));
}

void tst_PracticeFlow::homeThenNextIsTheFirstSentence_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("subtitles"); // empty: the speech lesson's own
    QTest::addColumn<int>("count");
    QTest::newRow("speech, the first sentence half a second in") << "mp3" << QByteArray() << 5;
    // The first cue at once: its margin is cut at the recording's start,
    // so the sentence starts where Home puts the place.
    QTest::newRow("tones, the first cue at the very start")
        << "wav"
        << QByteArray("1\n00:00:00,050 --> 00:00:00,900\nOne.\n\n2\n00:00:01,200 --> 00:00:01,600\nTwo.\n\n"
                      "3\n00:00:01,700 --> 00:00:02,100\nThree.\n\n")
        << 3;
}

void tst_PracticeFlow::homeThenNextIsTheFirstSentence()
{
    // Two steps in, Home, then Alt+Down: the first sentence, "1 / N".
    QFETCH(QString, kind);
    QFETCH(QByteArray, subtitles);
    QFETCH(int, count);
    QString lesson;
    if (subtitles.isEmpty()) {
        lesson = speechLesson(kind);
        QVERIFY2(!lesson.isEmpty(), qPrintable(speechProblem));
    } else {
        QDir().mkpath(media.path(QStringLiteral("home")));
        media.write(QStringLiteral("home/lesson.srt"), subtitles);
        lesson = media.make(QStringLiteral("home/lesson.wav"), TestMedia::steppedTones(3.0), {});
        QVERIFY2(!lesson.isEmpty(), qPrintable(media.lastError()));
    }
    startProgram();
    QVERIFY(window->openFile(lesson));
    QTRY_COMPARE_WITH_TIMEOUT(window->lesson->drill()->count(), count, 10000);
    auto* label = window->findChild<QLabel*>(QStringLiteral("sentenceLabel"));
    QVERIFY(label);
    QTest::keyClick(window.get(), Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(window.get(), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(label->text(), QStringLiteral("2 / %1").arg(count));
    QTest::keyClick(window.get(), Qt::Key_Home);
    QCOMPARE(label->text(), QStringLiteral("– / %1").arg(count));
    QTest::keyClick(window.get(), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(label->text(), QStringLiteral("1 / %1").arg(count));
    const drill::SentenceDrill* drilled = window->lesson->drill();
    QCOMPARE(window->media->markIn(), drilled->sentenceIn(0));
    QCOMPARE(window->media->markOut(), drilled->sentenceOut(0));
}

void tst_PracticeFlow::theKeyboardStaysInTheText()
{
    // A word of the answer heard from the results, a hint's button, the
    // Check button: each by the mouse, and the learner's next keys still
    // go into the line being typed.
    LENMOSS_REQUIRE(testenvironment::missingSound());
    const QString lesson = alignedLesson(QStringLiteral("keyboard"));
    QVERIFY2(!lesson.isEmpty(), qPrintable(speechProblem));
    startProgram();
    QVERIFY(window->openFile(lesson));
    QVERIFY2(QTest::qWaitFor([this] { return window->lesson->drill()->count() == 5; }, 60000),
             "the transcript was not aligned in 60 s");
    QTextEdit* text = checkFirstSentence(QStringLiteral("The train to the airport leaves every minutes"));
    QVERIFY(text);
    auto* pane = window->editor->findChild<checking::CheckPane*>();
    QVERIFY(pane);
    QTRY_VERIFY(pane->isVisible());
    QVERIFY2(pane->shownHtml().contains(QStringLiteral("href=\"word:0\"")), qPrintable(pane->shownHtml()));

    auto* view = pane->findChild<QTextBrowser*>(QStringLiteral("outcome"));
    QVERIFY(view);
    const QPoint word = linkPoint(view, QStringLiteral("word:0"));
    QVERIFY2(!word.isNull(), "no link for the first word");
    const auto keysGoToTheText = [&](const QString& after) {
        QTRY_VERIFY2(QApplication::focusWidget() == text,
                     qPrintable(after + QStringLiteral(": the keyboard is on ")
                                + (QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                               : QStringLiteral("nothing"))));
        const QString before = text->textCursor().block().text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
        QCOMPARE(text->textCursor().block().text(), before + QLatin1Char('x'));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    };
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, word);
    QTRY_VERIFY_WITH_TIMEOUT(window->lesson->drill()->isHearingAlone(), 3000);
    keysGoToTheText(QStringLiteral("a word heard"));
    for (const char* button : {"firstLetters", "check"}) {
        auto* pressed = pane->findChild<QToolButton*>(QLatin1String(button));
        QVERIFY(pressed);
        QTest::mouseClick(pressed, Qt::LeftButton);
        keysGoToTheText(QLatin1String(button));
    }
}

void tst_PracticeFlow::theLessonKeepsItsTexts()
{
    // A recording with nothing beside it: the learner chooses its
    // transcript with Reference Text…, types, leaves the cursor inside the
    // first line and saves the sentences as subtitles for other players.
    // Started again, the lesson is as it was: drilled on the transcript
    // (its words still links, not the saved subtitles), the reference
    // checked against, the cursor where it was.
    LENMOSS_REQUIRE(testenvironment::missingSound());
    const QString lesson = lessonCopy(QStringLiteral("kept"));
    QVERIFY2(!lesson.isEmpty(), qPrintable(speechProblem));
    const QStringList texts = spokenTexts();
    const QString chosen = media.write(QStringLiteral("kept/our text.txt"), texts.join(QLatin1Char(' ')).toUtf8());
    startProgram();
    QVERIFY(window->openFile(lesson));
    window->toggleEditor();
    auto* pane = window->editor->findChild<checking::CheckPane*>();
    QVERIFY(pane);
    ModalDriver choose({ModalDriver::typeFileName(chosen)});
    pane->findChild<QToolButton*>(QStringLiteral("reference"))->click(); // returns when the dialog is done
    QVERIFY2(choose.done(), qPrintable(choose.failure()));
    QVERIFY2(QTest::qWaitFor([this] { return window->lesson->drill()->count() == 5
                                             && window->lesson->drill()->hasAnswers(); }, 60000),
             "the chosen transcript was not aligned in 60 s");
    auto* text = window->editor->textArea();
    QVERIFY(text);
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("The train to the airport"));
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("Could you"));
    QTextCursor cursor = text->textCursor();
    cursor.setPosition(9); // "The train| to the airport"
    text->setTextCursor(cursor);
    ModalDriver saveAs({ModalDriver::typeFileName(media.path(QStringLiteral("kept/lesson.srt")))});
    window->saveAlignedSubtitles(); // returns when the dialog is done
    QVERIFY2(saveAs.done(), qPrintable(saveAs.failure()));
    QVERIFY(QFileInfo::exists(media.path(QStringLiteral("kept/lesson.srt"))));
    QVERIFY(window->editor->fileSave());
    window.reset();

    startProgram();
    QVERIFY(window->openFile(lesson));
    drill::SentenceDrill* drilled = window->lesson->drill();
    QVERIFY2(QTest::qWaitFor([&] { return drilled->count() == 5 && !drilled->isFinding(); }, 60000),
             "the lesson's transcript was not taken up in 60 s");
    QCOMPARE(drilled->drilledTranscript(), chosen);
    QVERIFY2(!drilled->wordsOf(0).isEmpty(), "the sentences lost their words' times");
    QCOMPARE(window->editor->dictationChecker()->reference(), texts.join(QLatin1Char(' ')));
    text = window->editor->textArea();
    QVERIFY(text->toPlainText().startsWith(QStringLiteral("The train to the airport")));
    QCOMPARE(text->textCursor().position(), 9);
}

void tst_PracticeFlow::aTranscriptChosenMidLessonKeepsTheSentence()
{
    // Drilled on the pauses in its speech, two sentences in, a line typed
    // for the second: then the transcript is chosen. Its sentences take the
    // place of the pauses' — the one drilled stays the one at that time,
    // the line typed for it is checked against its answer.
    LENMOSS_REQUIRE(testenvironment::missingSound());
    const QString lesson = lessonCopy(QStringLiteral("midway"));
    QVERIFY2(!lesson.isEmpty(), qPrintable(speechProblem));
    const QStringList texts = spokenTexts();
    const QString chosen = media.write(QStringLiteral("midway/text.txt"), texts.join(QLatin1Char(' ')).toUtf8());
    startProgram();
    QVERIFY(window->openFile(lesson));
    drill::SentenceDrill* drilled = window->lesson->drill();
    QVERIFY2(QTest::qWaitFor([&] { return drilled->count() >= 3 && !drilled->isFinding(); }, 30000),
             "no sentences found in the pauses in 30 s");
    QVERIFY(!drilled->hasAnswers());
    window->toggleEditor();
    auto* text = window->editor->textArea();
    QVERIFY(text);
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(text, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(drilled->current(), 1);
    const int64_t middle = (drilled->sentenceIn(1) + drilled->sentenceOut(1)) / 2;
    QTest::keyClicks(text, texts[1]);

    auto* pane = window->editor->findChild<checking::CheckPane*>();
    QVERIFY(pane);
    ModalDriver choose({ModalDriver::typeFileName(chosen)});
    pane->findChild<QToolButton*>(QStringLiteral("reference"))->click(); // returns when the dialog is done
    QVERIFY2(choose.done(), qPrintable(choose.failure()));
    QVERIFY2(QTest::qWaitFor([&] { return drilled->hasAnswers() && drilled->count() == 5; }, 60000),
             "the chosen transcript was not aligned in 60 s");
    QVERIFY2(drilled->current() >= 0, "the drill forgot its sentence");
    QVERIFY2(drilled->sentenceIn(drilled->current()) <= middle && middle <= drilled->sentenceOut(drilled->current()),
             qPrintable(QStringLiteral("drilling %1, which does not hold the old sentence's middle")
                            .arg(drilled->current())));
    QCOMPARE(drilled->answer(drilled->current()), texts[1]);
    auto* label = window->findChild<QLabel*>(QStringLiteral("sentenceLabel"));
    QCOMPARE(label->text(), QStringLiteral("%1 / 5").arg(drilled->current() + 1));

    QSignalSpy checked(window->editor->dictationChecker(), &checking::DictationChecker::checked);
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
    QTRY_COMPARE(checked.size(), 1);
    const auto outcome = checked.first().first().value<checking::Outcome>();
    QCOMPARE(outcome.sentence, drilled->current());
    QCOMPARE(outcome.result.score(), 100);
}

void tst_PracticeFlow::theResumeNoteNamesThePlace_data()
{
    QTest::addColumn<int>("steps");    // Alt+Down before leaving
    QTest::addColumn<double>("into");  // seconds played of the sentence
    QTest::addColumn<bool>("waitEnd"); // left after the sentence's round ended
    QTest::newRow("in the middle of the third sentence") << 3 << 1.2 << false;
    QTest::newRow("after the second sentence's round") << 2 << 0.0 << true;
    QTest::newRow("playing freely, no sentence") << 0 << 4.0 << false;
}

void tst_PracticeFlow::theResumeNoteNamesThePlace()
{
    // Left somewhere in the lesson, started again: the note names the
    // place that is taken up, the one the clock shows.
    QFETCH(int, steps);
    QFETCH(double, into);
    QFETCH(bool, waitEnd);
    LENMOSS_REQUIRE(testenvironment::missingSound());
    const QString lesson = speechLesson(QStringLiteral("m4a"));
    QVERIFY2(!lesson.isEmpty(), qPrintable(speechProblem));
    QSettings().setValue(QStringLiteral("drill/repeats"), 1);
    startProgram();
    QVERIFY(window->openFile(lesson));
    Media* m = window->media;
    QTRY_COMPARE_WITH_TIMEOUT(window->lesson->drill()->count(), 5, 10000);
    QSignalSpy ended(m, &Media::segmentEnded);
    for (int step = 0; step < steps; ++step)
        QTest::keyClick(window.get(), Qt::Key_Down, Qt::AltModifier);
    const int64_t target = m->markIn() + static_cast<int64_t>(into * 1e6);
    QVERIFY(QTest::qWaitFor([&] { return m->currentPosition() >= target; }, 10000));
    if (waitEnd)
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 10000);
    window.reset();

    startProgram();
    QVERIFY(window->openFile(lesson));
    const auto* notice = window->findChild<QLabel*>(QStringLiteral("notice"));
    QVERIFY(notice);
    QTRY_VERIFY(notice->text().startsWith(QStringLiteral("Continuing where you left off")));
    // The clock's first reading after the start, and the note's time: the
    // same second, or the next (it plays on).
    const auto seconds = [](const QString& text) {
        const QRegularExpressionMatch time =
            QRegularExpression(QStringLiteral("(\\d\\d):(\\d\\d):(\\d\\d)")).match(text);
        return time.hasMatch()
                   ? time.captured(1).toInt() * 3600 + time.captured(2).toInt() * 60 + time.captured(3).toInt()
                   : -1;
    };
    QTRY_VERIFY(seconds(window->elapsedLabel->text()) >= 0);
    const QString clock = window->elapsedLabel->text();
    const int noted = seconds(notice->text());
    const QString both = notice->text() + QStringLiteral(" / the clock: ") + clock;
    QVERIFY2(noted > 0, qPrintable(both));
    QVERIFY2(seconds(clock) - noted >= 0 && seconds(clock) - noted <= 1, qPrintable(both));
}

void tst_PracticeFlow::thePlayButtonSaysWhatItWillDo()
{
    // "Pause" while sound plays, "Play" while the drill is silent: after a
    // sentence's last round, after Home and a step, after its round again.
    LENMOSS_REQUIRE(testenvironment::missingSound());
    const QString lesson = speechLesson(QStringLiteral("mp3"));
    QVERIFY2(!lesson.isEmpty(), qPrintable(speechProblem));
    QSettings().setValue(QStringLiteral("drill/repeats"), 1);
    startProgram();
    QVERIFY(window->openFile(lesson));
    QTRY_COMPARE_WITH_TIMEOUT(window->lesson->drill()->count(), 5, 10000);
    const auto shown = [this] { return window->buttonStrip->controlName(controlzones::Control::PlayPause); };
    QSignalSpy ended(window->media, &Media::segmentEnded);
    QTest::keyClick(window.get(), Qt::Key_Down, Qt::AltModifier);
    QTRY_COMPARE(shown(), QStringLiteral("Pause"));
    QTRY_VERIFY_WITH_TIMEOUT(ended.size() == 1, 10000);
    QTRY_COMPARE(shown(), QStringLiteral("Play"));
    QTest::keyClick(window.get(), Qt::Key_Home);
    QTest::keyClick(window.get(), Qt::Key_Down, Qt::AltModifier);
    QTRY_COMPARE(shown(), QStringLiteral("Pause"));
    QTRY_VERIFY_WITH_TIMEOUT(ended.size() == 2, 10000);
    QTRY_COMPARE(shown(), QStringLiteral("Play"));
    // And Play plays it again.
    QTest::keyClick(window.get(), Qt::Key_Space);
    QTRY_COMPARE(shown(), QStringLiteral("Pause"));
    QVERIFY(!window->media->isPaused() && !window->media->isStopped());
}

void tst_PracticeFlow::hearTheWordOnlyWhereWordsHaveTimes_data()
{
    QTest::addColumn<bool>("aligned");
    QTest::newRow("subtitles") << false;
    QTest::newRow("an aligned transcript") << true;
}

void tst_PracticeFlow::hearTheWordOnlyWhereWordsHaveTimes()
{
    // The pane's button and the editor's menu offer Hear the Word where
    // the words have times, and nowhere else.
    QFETCH(bool, aligned);
    const QString lesson = aligned ? alignedLesson(QStringLiteral("hear-words")) : speechLesson(QStringLiteral("mp3"));
    QVERIFY2(!lesson.isEmpty(), qPrintable(speechProblem));
    startProgram();
    QVERIFY(window->openFile(lesson));
    QVERIFY2(QTest::qWaitFor([this] { return window->lesson->drill()->count() == 5; }, 60000),
             "no sentences in 60 s");
    window->toggleEditor();
    auto* pane = window->editor->findChild<checking::CheckPane*>();
    QVERIFY(pane);
    auto* button = pane->findChild<QToolButton*>(QStringLiteral("hearWord"));
    QVERIFY(button);
    QCOMPARE(button->isVisibleTo(pane), aligned);
    QAction* action = nullptr;
    for (QAction* each : window->editor->findChildren<QAction*>()) {
        if (each->text().contains(QStringLiteral("Hear the Word")))
            action = each;
    }
    QVERIFY(action);
    QCOMPARE(action->isVisible(), aligned);
}

void tst_PracticeFlow::theEditorShowsAPageOfText()
{
    // The editor as it first opens beside the player, the check pane shown
    // under the text: 25 lines of text or more on a screen 1000 pixels
    // high or more, beside the player, not over it.
    openWithTheEditor();
    if (QTest::currentTestFailed())
        return;
    const QRect screen = window->screen()->availableGeometry();
    QVERIFY2(screen.height() >= 1000, "the test's screen is too low to tell");
    auto* text = window->editor->textArea();
    QVERIFY(text);
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier); // the pane comes up
    auto* pane = window->editor->findChild<checking::CheckPane*>();
    QTRY_VERIFY(pane->isVisible());
    const int lines = text->viewport()->height() / text->fontMetrics().lineSpacing();
    QVERIFY2(lines >= 25, qPrintable(QStringLiteral("%1 lines in %2x%3")
                                         .arg(lines)
                                         .arg(window->editor->width())
                                         .arg(window->editor->height())));
    QVERIFY(!window->editor->frameGeometry().intersects(window->frameGeometry()));
    QVERIFY(screen.contains(window->editor->frameGeometry()));
}

void tst_PracticeFlow::aPutAwayEditorComesBackWithItsText()
{
    // A recording opened with the editor put away at an earlier start: it
    // stays away until asked for. Put away again with text in it, the
    // editor comes back with that lesson at the next start.
    const QString lesson = lessonCopy(QStringLiteral("away"));
    QVERIFY2(!lesson.isEmpty(), qPrintable(speechProblem));
    startProgram(); // put away: the setting as a learner's earlier start left it
    QVERIFY(window->openFile(lesson));
    QVERIFY(window->editor->isHidden());
    QTest::keyClick(window.get(), Qt::Key_F12);
    QVERIFY(QTest::qWaitForWindowExposed(window->editor));
    auto* text = window->editor->textArea();
    QVERIFY(text);
    QTRY_VERIFY(text->hasFocus());
    QTest::keyClicks(text, QStringLiteral("The train to the airport"));
    QVERIFY(window->editor->fileSave());
    window->toggleEditor();
    QVERIFY(window->editor->isHidden());
    window.reset();

    startProgram();
    QVERIFY(window->openFile(lesson));
    QVERIFY(QTest::qWaitForWindowExposed(window->editor));
    text = window->editor->textArea();
    QCOMPARE(text->toPlainText(), QStringLiteral("The train to the airport"));
}

void tst_PracticeFlow::aMaximisedPlayerLeavesTheEditorRoom()
{
    // Maximised with its editor beside it, the player keeps its picture and
    // its strip clear of the editor, which stays in front; restored, they
    // fill the window again.
    openWithTheEditor();
    if (QTest::currentTestFailed())
        return;
    const auto onScreen = [](const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); };
    window->skin->toggleMaximized();
    const QRect screen = window->screen()->availableGeometry();
    QTRY_COMPARE(window->frameGeometry(), screen);
    const QRect editor = window->editor->frameGeometry();
    QVERIFY2(window->frameGeometry().intersects(editor), "the editor is not over the maximised player");
    QTRY_VERIFY2(!onScreen(window->glWidget).intersects(editor) && !onScreen(window->controlBar).intersects(editor),
                 qPrintable(QStringLiteral("the picture at %1,%2 %3x%4 under the editor at %5,%6 %7x%8")
                                .arg(onScreen(window->glWidget).x())
                                .arg(onScreen(window->glWidget).y())
                                .arg(window->glWidget->width())
                                .arg(window->glWidget->height())
                                .arg(editor.x())
                                .arg(editor.y())
                                .arg(editor.width())
                                .arg(editor.height())));
    // The rest of the screen is the picture's.
    QCOMPARE(onScreen(window->glWidget).right() + 1, editor.left());

    window->skin->toggleMaximized();
    QTRY_COMPARE(window->glWidget->width(), window->centralWidget()->width());
}

void tst_PracticeFlow::theLessonMap_data()
{
    // How the lesson's sentences came: its subtitles, its transcript
    // aligned, the pauses in its speech, or a transcript with a sentence
    // the recording does not say.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("answers");
    QTest::addColumn<int>("lacking"); // the row of the sentence not said; -1: none
    QTest::newRow("subtitles") << "subtitles" << 5 << true << -1;
    QTest::newRow("an aligned transcript") << "aligned" << 5 << true << -1;
    QTest::newRow("the pauses") << "pauses" << 0 << false << -1;
    QTest::newRow("a sentence the recording lacks") << "lacking" << 6 << true << 2;
}

void tst_PracticeFlow::theLessonMap()
{
    // The map lists every sentence with its state; it follows the drill,
    // shows a check's score and then the text, and drills the sentence
    // clicked or chosen with Return, the keyboard back in the text after.
    QFETCH(QString, layout);
    QFETCH(int, rows);
    QFETCH(bool, answers);
    QFETCH(int, lacking);
    LENMOSS_REQUIRE(testenvironment::missingSound());
    const QString folder = QStringLiteral("map-") + layout;
    const QString lesson = lessonCopy(folder);
    QVERIFY2(!lesson.isEmpty(), qPrintable(speechProblem));
    if (layout == QLatin1String("subtitles")) {
        const QString srt = media.path(folder + QStringLiteral("/lesson.srt"));
        QVERIFY(QFileInfo::exists(srt)
                || QFile::copy(QFileInfo(speechLesson(QStringLiteral("mp3"))).absolutePath()
                                   + QStringLiteral("/lesson.srt"),
                               srt));
    }
    if (layout == QLatin1String("aligned") || layout == QLatin1String("lacking")) {
        QStringList texts = spokenTexts();
        if (layout == QLatin1String("lacking"))
            texts.insert(2, QStringLiteral("The museum is closed on Mondays and public holidays."));
        media.write(folder + QStringLiteral("/lesson.txt"), texts.join(QLatin1Char(' ')).toUtf8());
    }
    startProgram();
    QVERIFY(window->openFile(lesson));
    drill::SentenceDrill* drilled = window->lesson->drill();
    QVERIFY2(QTest::qWaitFor([&] { return drilled->count() > 0 && !drilled->isFinding(); }, 60000),
             "no sentences in 60 s");
    lessonmap::LessonMap* map = window->lessonMap;
    if (rows == 0)
        rows = drilled->count(); // as many as the pauses gave
    QCOMPARE(map->rowCount(), rows);
    window->toggleEditor();
    QVERIFY(QTest::qWaitForWindowExposed(window->editor));
    window->editor->activateWindow(); // the learner works in it
    auto* dock = window->editor->findChild<QDockWidget*>(QStringLiteral("lessonMapDock"));
    QVERIFY(dock);
    QTRY_VERIFY(dock->isVisible());
    auto* view = dock->findChild<lessonmap::LessonMapView*>();
    QVERIFY(view);
    const auto cell = [map](int row, int column) { return map->index(row, column).data().toString(); };
    for (int row = 0; row < rows; ++row) {
        const QString state = cell(row, lessonmap::LessonMap::State);
        if (row == lacking) {
            QCOMPARE(state, QStringLiteral("not in the recording"));
            QCOMPARE(map->sentenceAt(row), -1);
            QVERIFY(!(map->flags(map->index(row, 0)) & Qt::ItemIsSelectable));
        } else {
            QCOMPARE(state, QStringLiteral("not heard yet"));
            QVERIFY(map->sentenceAt(row) >= 0);
        }
        // No answer shown before it is checked or asked for.
        const QString text = cell(row, lessonmap::LessonMap::Text);
        QVERIFY2(answers ? (row == lacking || text == QStringLiteral("(hidden until checked)")) : text.isEmpty(),
                 qPrintable(text));
    }

    // The drill's first sentence: marked, heard; typed and checked: its
    // score, then its text.
    auto* text = window->editor->textArea();
    QVERIFY(text);
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(map->current(), 0);
    QCOMPARE(cell(0, lessonmap::LessonMap::Number), QStringLiteral("▶ 1"));
    QCOMPARE(cell(0, lessonmap::LessonMap::State), QStringLiteral("heard"));
    QTest::keyClicks(text, said[0].text);
    QTRY_COMPARE(cell(0, lessonmap::LessonMap::State), QStringLiteral("typed"));
    if (answers) {
        QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(cell(0, lessonmap::LessonMap::State), QStringLiteral("checked, best 100 %"));
        QCOMPARE(cell(0, lessonmap::LessonMap::Text), said[0].text);
        // Read whole by a screen reader: the number, the time, the state, the text.
        const QString read = map->index(0, 0).data(Qt::AccessibleTextRole).toString();
        QVERIFY2(read.startsWith(QStringLiteral("Sentence 1, at 00:00:00, checked, best 100 %, being drilled: "))
                     && read.endsWith(said[0].text),
                 qPrintable(read));
    }

    // A click on the last row drills its sentence, the keyboard back in the text.
    const int last = rows - 1;
    const QRect lastRow = view->visualRect(map->index(last, lessonmap::LessonMap::State));
    QVERIFY(!lastRow.isEmpty());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, lastRow.center());
    QCOMPARE(drilled->current(), map->sentenceAt(last));
    QCOMPARE(map->current(), drilled->current());
    QTRY_VERIFY(QApplication::focusWidget() == text);
    // Return on a row chosen with the arrows.
    view->setFocus();
    view->setCurrentIndex(map->index(1, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(drilled->current(), map->sentenceAt(1));
    // The sentence the recording lacks: read, never drilled.
    if (lacking >= 0) {
        const int before = drilled->current();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(map->index(lacking, lessonmap::LessonMap::State)).center());
        QCOMPARE(drilled->current(), before);
    }
}

LENMOSS_TEST_MAIN(tst_PracticeFlow)
#include "tst_practiceflow.moc"
