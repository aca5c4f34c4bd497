#include "testmain.h"

#include "lessoncontroller.h"
#include "lessonstore.h"
#include "media.h"
#include "playerwindow.h"
#include "progresswindow.h"
#include "reviewround.h"
#include "sentencedrill.h"
#include "soundrecorder.h"
#include "spokenlesson.h"
#include "testenvironment.h"
#include "testmedia.h"
#include "textedit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <cmath>

// The review through the real window: the sentences a learner missed in
// two recordings come back on their day, each from its own recording with
// its sound heard on the sink, typed and checked, and scheduled again; a
// recording moved or gone is skipped and found again at its new place.
class tst_Review : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void missedSentencesComeBack();
    void aMovedRecordingIsSkippedThenFound();
    void anAlignedLessonAndAWordMissed();

private:
    struct Lesson {
        QString path;
        QStringList texts;
        QVector<int> tones; // under each sentence's sound
    };
    // Three spoken sentences with subtitles (or, `transcript`, their plain
    // transcript to align), each sentence's sound over a quiet tone of its
    // own, in `folder`.
    Lesson makeLesson(const QString& folder, const QStringList& texts, const QVector<int>& tones,
                      bool transcript = false,
                      const QStringList& voices = {QStringLiteral("en-us"), QStringLiteral("en-gb+f3")});
    void startProgram();
    // Every sentence card moved a day earlier: tomorrow is today.
    static void oneDayLater();
    // The tone of the sentence the player plays now is `tone`, heard on the
    // sink before the deadline.
    bool heard(int tone, const QVector<int>& candidates, QString* trace);
    QTextEdit* text() const { return window->editor->textArea(); }
    // `line` typed at the cursor and checked (Ctrl+Return), as a learner does.
    void typeAndCheck(const QString& line);

    TestMedia media;
    QString problem;
    std::unique_ptr<PlayerWindow> window;
};

tst_Review::Lesson tst_Review::makeLesson(const QString& folder, const QStringList& texts, const QVector<int>& tones,
                                          bool transcript, const QStringList& voices)
{
    Lesson lesson;
    SpokenLesson spoken;
    if (!spoken.speak(media, texts, voices, {0.9}, 0.6)) {
        problem = spoken.error();
        return lesson;
    }
    QVector<float> sound = spoken.samples();
    const double margin = drill::SentenceDrill::margin / 1e6;
    for (qsizetype s = 0; s < spoken.sentences().size(); ++s) {
        const SpokenLesson::Sentence& sentence = spoken.sentences()[s];
        const auto first = std::max<qsizetype>(0, qsizetype((sentence.from - margin) * SpokenLesson::rate));
        const auto last = std::min<qsizetype>(sound.size(), qsizetype((sentence.to + margin) * SpokenLesson::rate));
        for (qsizetype i = first; i < last; ++i)
            sound[i] += 0.12f * float(std::sin(2.0 * M_PI * tones[s] * double(i) / SpokenLesson::rate));
    }
    const QString wav = SpokenLesson::writeWav(media, folder + QStringLiteral(".wav"), sound);
    QDir().mkpath(media.path(folder));
    lesson.path = media.make(folder + QStringLiteral("/lesson.mp3"), {QStringLiteral("-i"), wav},
                             {QStringLiteral("-ar"), QStringLiteral("44100"), QStringLiteral("-b:a"),
                              QStringLiteral("128k")});
    if (lesson.path.isEmpty()) {
        problem = media.lastError();
        return lesson;
    }
    if (transcript)
        media.write(folder + QStringLiteral("/lesson.txt"), texts.join(QLatin1Char(' ')).toUtf8());
    else
        media.write(folder + QStringLiteral("/lesson.srt"), SpokenLesson::subRip(spoken.sentences()));
    lesson.texts = texts;
    lesson.tones = tones;
    return lesson;
}

void tst_Review::initTestCase()
{
    LENMOSS_REQUIRE(testenvironment::missingOpenGL());
    QVERIFY(QDir::setCurrent(QStringLiteral(LENMOSS_PROGRAM_DIR)));
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(media.isValid());
    QVERIFY2(SoundRecorder::serverAvailable(), "no PulseAudio server with the null sink (tools/headless.sh starts one)");
}

void tst_Review::init()
{
    QSettings().clear();
    for (const char* part : {"", "-wal", "-shm"})
        QFile::remove(LessonStore::defaultPath() + QLatin1String(part));
}

void tst_Review::cleanup()
{
    window.reset();
}

void tst_Review::startProgram()
{
    window = std::make_unique<PlayerWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void tst_Review::oneDayLater()
{
    LessonStore store;
    const QDate today = QDate::currentDate();
    for (ReviewCard card : store.dueCards(today.addDays(1))) {
        card.due = card.due.addDays(-1);
        QVERIFY(store.saveCard(card));
    }
}

bool tst_Review::heard(int tone, const QVector<int>& candidates, QString* trace)
{
    SoundRecorder recorder;
    if (!recorder.start()) {
        *trace = QStringLiteral("the sink could not be recorded");
        return false;
    }
    QVector<int> frequencies;
    const bool found = QTest::qWaitFor(
        [&] {
            frequencies = SoundRecorder::dominantFrequencies(recorder.recorded(), 0, 20, candidates);
            for (qsizetype i = 0; i + 2 < frequencies.size(); ++i) {
                if (frequencies[i] == tone && frequencies[i + 1] == tone && frequencies[i + 2] == tone)
                    return true;
            }
            return false;
        },
        10000);
    recorder.stop();
    QStringList seen;
    for (int f : frequencies) {
        if (f != 0 && (seen.isEmpty() || seen.last() != QString::number(f)))
            seen << QString::number(f);
    }
    *trace = QStringLiteral("wanted %1 Hz, heard: %2").arg(tone).arg(seen.join(QLatin1Char(' ')));
    return found;
}

void tst_Review::typeAndCheck(const QString& line)
{
    QTest::keyClicks(text(), line);
    QTest::keyClick(text(), Qt::Key_Return, Qt::ControlModifier);
}

void tst_Review::missedSentencesComeBack()
{
    const Lesson first = makeLesson(QStringLiteral("first"),
                                    {QStringLiteral("The museum opens at nine."),
                                     QStringLiteral("Their cousins live near the harbour."),
                                     QStringLiteral("Bring a warm coat tomorrow.")},
                                    {3100, 3500, 3900});
    QVERIFY2(!first.path.isEmpty(), qPrintable(problem));
    const Lesson second = makeLesson(QStringLiteral("second"),
                                     {QStringLiteral("We missed the last bus home."),
                                      QStringLiteral("The soup needs a little more salt."),
                                      QStringLiteral("Her brother fixes old bicycles.")},
                                     {4300, 4700, 5100});
    QVERIFY2(!second.path.isEmpty(), qPrintable(problem));
    const QVector<int> tones = first.tones + second.tones;
    startProgram();

    // Day one: the second sentence of the first lesson and the third of
    // the second are missed; the first sentence of each is right.
    for (const auto& [lesson, missed, typed] :
         {std::tuple{&first, 1, QStringLiteral("there cousin lives near the harbor")},
          std::tuple{&second, 2, QStringLiteral("her brother fix old bicycle")}}) {
        QVERIFY(window->openFile(lesson->path));
        QVERIFY(QTest::qWaitForWindowExposed(window->editor));
        QTRY_VERIFY_WITH_TIMEOUT(window->lesson->drill()->count() == 3, 10000);
        window->editor->activateWindow();
        text()->setFocus();
        QTest::keyClick(text(), Qt::Key_Down, Qt::AltModifier);
        typeAndCheck(lesson->texts[0]);
        for (int i = 0; i < missed; ++i)
            QTest::keyClick(text(), Qt::Key_Down, Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(window->lesson->drill()->current(), missed, 5000);
        QTest::keyClick(text(), Qt::Key_Return);
        typeAndCheck(typed);
    }
    QCOMPARE(window->reviewsDue(), 0); // tomorrow
    QVERIFY(window->reviewText().contains(QLatin1String("none due")));
    window.reset();

    // The next day, at a restart: both are due, in the menu and on the map.
    // The drill plays each sentence once and would go on to the next.
    oneDayLater();
    QSettings().setValue(QStringLiteral("drill/repeats"), 1);
    QSettings().setValue(QStringLiteral("drill/advance"), true);
    startProgram();
    QCOMPARE(window->reviewsDue(), 2);
    QCOMPARE(window->reviewText(), QStringLiteral("Review (2 due)"));
    QCOMPARE(window->mapReviewButton->text(), QStringLiteral("Review (2 due)"));
    QVERIFY(window->mapReviewButton->isEnabled());

    // Ctrl+R from the player: the first lesson opens at its missed
    // sentence, which the sink plays at the learner's speed.
    window->setSpeed(0.8);
    window->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), 5000);
    QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(window->lesson->recording(), QFileInfo(first.path).absoluteFilePath(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(window->lesson->drill()->current(), 1, 5000);
    QString trace;
    QVERIFY2(heard(first.tones[1], tones, &trace), qPrintable(trace));
    QVERIFY(qAbs(window->media->speed() - 0.8) < 1e-6);
    QCOMPARE(window->reviewText(), QStringLiteral("End the Review"));
    // Played once, it stays: the next sentence is the review's, not the
    // recording's.
    QTRY_VERIFY_WITH_TIMEOUT(window->media->isPaused(), 10000);
    // The drill would go on once the device has played what it holds (at
    // most 2 s): still on the sentence, paused, after that.
    QVERIFY2(!QTest::qWaitFor([&] { return window->lesson->drill()->current() != 1 || !window->media->isPaused(); },
                              2500),
             "the drill went on to the recording's next sentence");
    // The learner's line starts on a paragraph of its own, with the keys.
    QTRY_VERIFY_WITH_TIMEOUT(text()->hasFocus(), 5000);
    QVERIFY(text()->textCursor().block().text().isEmpty());
    typeAndCheck(first.texts[1]);
    {
        LessonStore store;
        const std::optional<ReviewCard> card = store.card(first.path, first.texts[1]);
        QVERIFY(card);
        QVERIFY2(card->due > QDate::currentDate(), qPrintable(card->due.toString(Qt::ISODate)));
        QCOMPARE(card->repetitions, 1);
        QCOMPARE(card->lastScore, 100);
    }
    QTRY_VERIFY_WITH_TIMEOUT(window->editor->statusBar()->currentMessage().contains(QLatin1String("1 left")), 5000);

    // Next Sentence: the second lesson opens at its sentence.
    QTest::keyClick(text(), Qt::Key_Down, Qt::AltModifier);
    QTRY_COMPARE_WITH_TIMEOUT(window->lesson->recording(), QFileInfo(second.path).absoluteFilePath(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(window->lesson->drill()->current(), 2, 5000);
    QVERIFY2(heard(second.tones[2], tones, &trace), qPrintable(trace));
    QVERIFY(qAbs(window->media->speed() - 0.8) < 1e-6); // in the next recording too
    // Wrong again: it comes back tomorrow, its ease lower.
    QTRY_VERIFY_WITH_TIMEOUT(text()->hasFocus(), 5000);
    typeAndCheck(QStringLiteral("her brothers fix bicycles"));
    {
        LessonStore store;
        const std::optional<ReviewCard> card = store.card(second.path, second.texts[2]);
        QVERIFY(card);
        QCOMPARE(card->due, QDate::currentDate().addDays(1));
        QCOMPARE(card->repetitions, 0);
        QVERIFY(card->ease < 2.5);
    }
    QTest::keyClick(text(), Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!window->reviewRound->isActive(), 5000);
    QVERIFY2(window->editor->statusBar()->currentMessage().contains(QLatin1String("2 sentence(s) checked")),
             qPrintable(window->editor->statusBar()->currentMessage()));
    QCOMPARE(window->reviewsDue(), 0);
    QVERIFY(!window->mapReviewButton->isEnabled());
    QVERIFY(window->lesson->drill()->settings().advance); // the learner's choice again
    QVERIFY(QSettings().value(QStringLiteral("drill/advance")).toBool());
    // Nothing due: Ctrl+R says so and plays nothing new.
    const QString playing = window->lesson->recording();
    window->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), 5000);
    QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);
    QVERIFY(!window->reviewRound->isActive());
    QCOMPARE(window->lesson->recording(), playing);
    QVERIFY2(window->editor->statusBar()->currentMessage().contains(QLatin1String("Nothing is due")),
             qPrintable(window->editor->statusBar()->currentMessage()));
}

void tst_Review::aMovedRecordingIsSkippedThenFound()
{
    const Lesson kept = makeLesson(QStringLiteral("kept"),
                                   {QStringLiteral("The garden is full of roses."),
                                    QStringLiteral("Turn left after the bridge."),
                                    QStringLiteral("Nobody answered the phone.")},
                                   {3100, 3500, 3900});
    QVERIFY2(!kept.path.isEmpty(), qPrintable(problem));
    const Lesson moving = makeLesson(QStringLiteral("moving"),
                                     {QStringLiteral("The kettle has just boiled."),
                                      QStringLiteral("I will call you at lunchtime."),
                                      QStringLiteral("Leave the keys on the table.")},
                                     {4300, 4700, 5100});
    QVERIFY2(!moving.path.isEmpty(), qPrintable(problem));
    const QVector<int> tones = kept.tones + moving.tones;
    // Cards as the checks left them: the moving lesson's and one of a file
    // that is no recording (any more) are the oldest due, then one whose
    // sentence its subtitles no longer have, then the kept lesson's.
    {
        LessonStore store;
        const auto add = [&store](const Lesson& lesson, int sentence, const QString& answer, int daysAgo) {
            ReviewCard card;
            card.path = lesson.path;
            const QFileInfo info(lesson.path);
            card.size = info.size();
            card.modified = info.lastModified().toUTC().toMSecsSinceEpoch();
            card.sentence = sentence;
            card.answer = answer;
            card.due = QDate::currentDate().addDays(-daysAgo);
            return store.saveCard(card);
        };
        QVERIFY(add(moving, 1, moving.texts[1], 3));
        Lesson broken;
        QVERIFY(QDir().mkpath(media.path(QStringLiteral("broken"))));
        broken.path = media.write(QStringLiteral("broken/lesson.mp3"), "no sound in here, only words");
        QVERIFY(QFileInfo(broken.path).isFile());
        QVERIFY(add(broken, 0, QStringLiteral("Whatever it said."), 3));
        QVERIFY(add(kept, 0, QStringLiteral("A sentence these subtitles never had."), 2));
        QVERIFY(add(kept, 2, kept.texts[2], 1));
    }
    const QString away = media.path(QStringLiteral("elsewhere/lesson.mp3"));
    QVERIFY(QDir().mkpath(QFileInfo(away).absolutePath()));
    QVERIFY(QFile::rename(moving.path, away));
    QVERIFY(QFile::rename(QFileInfo(moving.path).dir().filePath(QStringLiteral("lesson.srt")),
                          QFileInfo(away).dir().filePath(QStringLiteral("lesson.srt"))));

    startProgram();
    QCOMPARE(window->reviewsDue(), 4);
    window->runCommand(practice::Command::Review);
    // The gone one, the broken one and the changed one are skipped: the
    // kept lesson plays.
    QTRY_COMPARE_WITH_TIMEOUT(window->lesson->recording(), QFileInfo(kept.path).absoluteFilePath(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(window->lesson->drill()->current(), 2, 5000);
    // Said as the review goes on, not only at its end.
    const QString onTheWay = window->editor->statusBar()->currentMessage();
    QVERIFY2(onTheWay.startsWith(QLatin1String("Skipped: ")) && onTheWay.contains(QLatin1String("moved or gone"))
                 && onTheWay.contains(QLatin1String("Review 4 of 4")),
             qPrintable(onTheWay));
    QString trace;
    QVERIFY2(heard(kept.tones[2], tones, &trace), qPrintable(trace));
    QTRY_VERIFY_WITH_TIMEOUT(text()->hasFocus(), 5000);
    typeAndCheck(kept.texts[2]);
    window->runCommand(practice::Command::NextSentence);
    QVERIFY(!window->reviewRound->isActive());
    const QString said = window->editor->statusBar()->currentMessage();
    QVERIFY2(said.contains(QLatin1String("1 sentence(s) checked")) && said.contains(QLatin1String("moved or gone"))
                 && said.contains(QLatin1String("no longer a sentence")) && said.contains(QLatin1String("cannot be played"))
                 && said.contains(QLatin1String("Still due today: 3")),
             qPrintable(said));
    QCOMPARE(window->reviewsDue(), 3); // skipped, not forgotten

    // The learner opens the recording where it is now: its card follows,
    // and the next review plays it from there.
    QVERIFY(window->openFile(away));
    {
        LessonStore store;
        QVERIFY(store.card(away, moving.texts[1]));
        QVERIFY(!store.card(moving.path, moving.texts[1]));
    }
    window->closeRecording();
    window->runCommand(practice::Command::Review);
    QTRY_COMPARE_WITH_TIMEOUT(window->lesson->recording(), QFileInfo(away).absoluteFilePath(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(window->lesson->drill()->current(), 1, 5000);
    QVERIFY2(heard(moving.tones[1], tones, &trace), qPrintable(trace));
    // Left halfway for another recording the learner opens: the review
    // ends, what was not checked stays due.
    QVERIFY(window->openFile(kept.path));
    QVERIFY(!window->reviewRound->isActive());
    QCOMPARE(window->reviewsDue(), 3);
    // Ended halfway with Ctrl+R, the same.
    window->runCommand(practice::Command::Review);
    QVERIFY(window->reviewRound->isActive());
    window->runCommand(practice::Command::Review);
    QVERIFY(!window->reviewRound->isActive());
    QCOMPARE(window->reviewsDue(), 3);
}

void tst_Review::anAlignedLessonAndAWordMissed()
{
    // A lesson whose sentences come from its transcript, aligned anew at
    // each opening, the sentence missed in festival's voice: the review
    // waits for the sentences, then plays it. The word missed is heard
    // alone from the progress window.
    const Lesson aligned = makeLesson(QStringLiteral("aligned"),
                                      {QStringLiteral("The library closes early on Fridays."),
                                       QStringLiteral("My neighbour grows tomatoes in the garden."),
                                       QStringLiteral("The meeting starts after lunch.")},
                                      {3100, 3500, 3900}, true,
                                      // festival's voice for the sentence missed: another synthesizer
                                      {QStringLiteral("en-us"), QStringLiteral("festival:kal_diphone")});
    QVERIFY2(!aligned.path.isEmpty(), qPrintable(problem));
    startProgram();
    QVERIFY(window->openFile(aligned.path));
    drill::SentenceDrill* drilled = window->lesson->drill();
    QVERIFY2(QTest::qWaitFor([&] { return drilled->count() == 3 && drilled->hasWordTimes(); }, 60000),
             "the transcript was not aligned in 60 s");
    QVERIFY(QTest::qWaitForWindowExposed(window->editor));
    window->editor->activateWindow();
    text()->setFocus();
    QTest::keyClick(text(), Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(text(), Qt::Key_Down, Qt::AltModifier);
    QTRY_COMPARE_WITH_TIMEOUT(drilled->current(), 1, 5000);
    typeAndCheck(QStringLiteral("my neighbours grow tomato in garden"));
    {
        LessonStore store;
        const QVector<Attempt> checks = store.attempts(aligned.path);
        QVERIFY2(checks.size() == 1 && checks[0].sentence == 1 && checks[0].score < 90,
                 qPrintable(QStringLiteral("%1 checks").arg(checks.size())));
    }
    window.reset();

    oneDayLater();
    startProgram();
    QCOMPARE(window->reviewsDue(), 1);
    window->runCommand(practice::Command::Review);
    QTRY_COMPARE_WITH_TIMEOUT(window->lesson->recording(), QFileInfo(aligned.path).absoluteFilePath(), 5000);
    drilled = window->lesson->drill();
    QVERIFY2(QTest::qWaitFor([&] { return drilled->current() == 1 && drilled->hasWordTimes(); }, 60000),
             "the review's sentence was not played once the transcript was aligned");
    QString trace;
    QVERIFY2(heard(aligned.tones[1], aligned.tones, &trace), qPrintable(trace));
    window->endReview();

    // The progress window lists the word; Return on it plays it alone.
    window->runCommand(practice::Command::Progress);
    progress::ProgressWindow* shown = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((shown = window->findChild<progress::ProgressWindow*>()) && shown->isVisible(), 5000);
    auto* words = shown->findChild<QListWidget*>(QStringLiteral("missedWords"));
    QVERIFY(words);
    // "neighbours" for "neighbour", "grow", "tomato", no "the": once each.
    QCOMPARE(words->count(), 4);
    int neighbour = -1;
    for (int row = 0; row < words->count(); ++row) {
        if (words->item(row)->text() == QLatin1String("neighbour (once)"))
            neighbour = row;
    }
    QVERIFY(neighbour >= 0);
    window->lesson->run(practice::Command::Pause);
    words->setCurrentRow(neighbour);
    QTest::keyClick(words, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(drilled->isHearingAlone(), 5000);
    // The word's own time, not its sentence's.
    const QVector<align::TimedWord> said = drilled->wordsOf(1);
    QVERIFY(said.size() >= 2);
    QVERIFY2(window->media->markIn() >= said[1].start - drill::SentenceDrill::wordMargin - 1
                 && window->media->markOut() <= said[1].end + drill::SentenceDrill::wordMargin + 1,
             qPrintable(QStringLiteral("%1-%2 for %3-%4")
                            .arg(window->media->markIn())
                            .arg(window->media->markOut())
                            .arg(said[1].start)
                            .arg(said[1].end)));
    QVERIFY2(heard(aligned.tones[1], aligned.tones, &trace), qPrintable(trace));
}

LENMOSS_TEST_MAIN(tst_Review)
#include "tst_review.moc"
