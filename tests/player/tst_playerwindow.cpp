#include "modaldriver.h"
#include "mediatime.h"
#include "testmain.h"
#include "playerwindow.h"
#include "recentlyused.h"
#include "lessoncontroller.h"
#include "lessonstore.h"
#include "markspan.h"
#include "alignmentfinder.h"
#include "transcriptaligner.h"

#include "checkpane.h"
#include "buttonstrip.h"
#include "controlbar.h"
#include "dictationchecker.h"
#include "peaks.h"
#include "waveformview.h"
#include "lessonresults.h"
#include "glrenderwidget.h"
#include "media.h"
#include "idlescreen.h"
#include "segmentslider.h"
#include "sentencedrill.h"
#include "soundrecorder.h"
#include "spokenlesson.h"
#include "subtitles.h"
#include "textedit.h"
#include "testmedia.h"
#include "textlinks.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolButton>
#include <QWheelEvent>
#include <QTimer>
#include <QUrl>

class tst_PlayerWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void openIgnoresWhatIsNoFile();
    void openReportsAnUnplayableFile();
    void openPlays();
    void engineMessagesAreShown();
    void keys_data();
    void keys();
    void editorKeys_data();
    void editorKeys();
    void functionKeysFromTheEditor();
    void sharpTuneClampsAtTheStart();
    void sharpTuneIsATenthOfASecond_data();
    void sharpTuneIsATenthOfASecond();
    void sliderClickSkipsOneRefresh();
    void stopReturnsToTheIdleScreen();
    void clockTicksExactlyWhilePlaying();
    void marksOnALateStartingFile();
    void wholeExerciseThroughTheDialog_data();
    void wholeExerciseThroughTheDialog();
    void lessonContinuesWhereItWasLeft();
    void speedControl();
    void sentenceDrill();
    void sentenceDrillFromThePauses();
    void sentenceDrillWithNothingToDrill();
    void drillGoesOnFromWhereTheLearnerIs_data();
    void drillGoesOnFromWhereTheLearnerIs();
    void segmentIsShownWhereverItMoves();
    void lessonEndsAndPlayGoesOn();
    void lessonResumesWithinItsSegment();
    void checkDictation();
    void typedLinesBelongToTheirSentences();
    void wholeTextCheckCountsWhatWasTyped();
    void referenceTextFromTheRecordingsFolder();
    void alignedTranscriptSavedAsSubtitles();
    void alignedTranscriptDrilledAndChecked();
    void doubtfulSentencesSaidSo();
    void editorBesideItsRecording();
    void recentFiles();
    void dropsOnTheWindow_data();
    void dropsOnTheWindow();
    void openPathsSaysWhatItCannotOpen_data();
    void openPathsSaysWhatItCannotOpen();
    void waveformStrip();
    void theTimesFitTheFont_data();
    void theTimesFitTheFont();

private:
    void startProgram();
    // Opens `file` and waits until it has played past `seconds`.
    bool openAndPlayTo(const QString& file, double seconds);
    // The four-sentence lesson of the drill's tests (one tone each half
    // second, subtitles beside it), made once.
    QString drillLesson();
    // A podcast of three spoken sentences with its plain transcript beside
    // it (episode.txt) and no subtitles, made once; empty (podcastProblem says why) without
    // espeak-ng.
    QString podcast();
    // The tones heard in `sound`, in order, each once per run (the first
    // `skipMs` left out: the monitor may still hand over older sound).
    static QVector<int> tonesHeard(const QByteArray& sound, int skipMs = 100);
    // The slider's flags and the waveform's marks stand where the marks are.
    bool segmentShown(QString* why) const;

    TestMedia media;
    const QStringList podcastTexts{QStringLiteral("Good morning everyone, and welcome to the lesson."),
                                   QStringLiteral("Please open your books at page 320."),
                                   QStringLiteral("Could you tell me the way to the station?")};
    QVector<SpokenLesson::Sentence> podcastSaid; // where each is said
    QString podcastProblem;
    QString video;    // 3 s, 320 x 240, a tone that changes every half second
    QString lateFile; // MPEG-TS whose stamps start at 50000 s
    std::unique_ptr<PlayerWindow> window;
};

namespace {

const QVector<int> tones = TestMedia::steppedToneFrequencies();

} // namespace

QString tst_PlayerWindow::drillLesson()
{
    const QString lesson = media.path(QStringLiteral("drill/lesson.wav"));
    if (QFileInfo::exists(lesson))
        return lesson;
    QDir().mkpath(media.path(QStringLiteral("drill")));
    media.write(QStringLiteral("drill/lesson.srt"), "1\n00:00:00,500 --> 00:00:00,900\nOne.\n\n"
                                                    "2\n00:00:01,200 --> 00:00:01,600\nTwo.\n\n"
                                                    "3\n00:00:01,700 --> 00:00:02,100\nThree.\n\n"
                                                    "4\n00:00:02,400 --> 00:00:02,800\nFour.\n\n");
    return media.make(QStringLiteral("drill/lesson.wav"), TestMedia::steppedTones(3.0), {});
}

QString tst_PlayerWindow::podcast()
{
    const QString recording = media.path(QStringLiteral("podcast/episode.mp3"));
    // Subtitles saved beside it by an earlier test would come first.
    QFile::remove(media.path(QStringLiteral("podcast/episode.srt")));
    if (!podcastSaid.isEmpty())
        return recording;
    SpokenLesson spoken;
    if (!spoken.speak(media, podcastTexts, {QStringLiteral("en-us"), QStringLiteral("en-gb+f3")}, {0.7})) {
        podcastProblem = spoken.error();
        return {};
    }
    QDir().mkpath(media.path(QStringLiteral("podcast")));
    // As a podcast is published: a little room noise, MP3 at 64 kb/s.
    const QVector<float> room = spoken.noise(media, SpokenLesson::Noise::Hiss, 60 * SpokenLesson::rate);
    const QString wav = SpokenLesson::writeWav(media, QStringLiteral("podcast/spoken.wav"), spoken.withNoise(room, 30));
    const QString made = media.make(QStringLiteral("podcast/episode.mp3"), {QStringLiteral("-i"), wav},
                                    {QStringLiteral("-ar"), QStringLiteral("44100"), QStringLiteral("-b:a"),
                                     QStringLiteral("64k")});
    QFile::remove(wav);
    if (made.isEmpty()) {
        podcastProblem = media.lastError();
        return {};
    }
    media.write(QStringLiteral("podcast/episode.txt"), podcastTexts.join(QLatin1Char(' ')).toUtf8());
    podcastSaid = spoken.sentences();
    return made;
}

QVector<int> tst_PlayerWindow::tonesHeard(const QByteArray& sound, int skipMs)
{
    QVector<int> runs;
    const QByteArray looked = sound.mid(SoundRecorder::rate * 4 * skipMs / 1000);
    for (int f : SoundRecorder::dominantFrequencies(looked, 0, 50, tones)) {
        if (f != 0 && (runs.isEmpty() || runs.last() != f))
            runs.append(f);
    }
    return runs;
}

namespace {

QString trace(const QVector<int>& heard)
{
    QStringList parts;
    for (int f : heard)
        parts << QString::number(f);
    return QStringLiteral("heard: ") + parts.join(QLatin1Char(' '));
}

} // namespace

bool tst_PlayerWindow::segmentShown(QString* why) const
{
    const Media* m = window->media;
    const MarkSpan span{m->startPosition(), m->endPosition()};
    const SegmentSlider* slider = window->segmentSlider;
    const bool whole = m->markIn() == span.start && m->markOut() == span.end;
    // A whole recording shows no band; else the flags at the marks, to a pixel.
    const double in = whole ? 0.0 : span.fraction(m->markIn()) * slider->width();
    const double out = whole ? 0.0 : span.fraction(m->markOut()) * slider->width();
    const auto* strip = window->findChild<waveform::WaveformView*>();
    *why = QStringLiteral("marks %1-%2 µs; flags %3-%4 px, wanted %5-%6; waveform %7-%8")
               .arg(m->markIn())
               .arg(m->markOut())
               .arg(slider->markInFlag())
               .arg(slider->markOutFlag())
               .arg(in)
               .arg(out)
               .arg(strip->markIn())
               .arg(strip->markOut());
    return std::abs(slider->markInFlag() - in) < 1.5 && std::abs(slider->markOutFlag() - out) < 1.5
           && strip->markIn() == m->markIn() && strip->markOut() == m->markOut();
}

void tst_PlayerWindow::initTestCase()
{
    LENMOSS_REQUIRE(testenvironment::missingOpenGL());
    QVERIFY(QDir::setCurrent(QStringLiteral(LENMOSS_PROGRAM_DIR)));
    QStandardPaths::setTestModeEnabled(true); // the Open dialog's folder is kept in the settings
    video = media.make(QStringLiteral("lesson.mp4"),
                       TestMedia::testVideo(320, 240, 3.0)
                           + TestMedia::steppedTones(3.0),
                       {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-g"), QStringLiteral("10"),
                        QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"),
                        QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("192k")});
    QVERIFY2(!video.isEmpty(), qPrintable(media.lastError()));
    lateFile = media.make(QStringLiteral("late.ts"), TestMedia::testVideo(160, 120, 2.0),
                          {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-g"),
                           QStringLiteral("10"), QStringLiteral("-output_ts_offset"), QStringLiteral("50000")});
    QVERIFY2(!lateFile.isEmpty(), qPrintable(media.lastError()));
}

void tst_PlayerWindow::init()
{
    QSettings().remove(QStringLiteral("player/geometry")); // each test starts with the window at its first place
    QSettings().remove(QStringLiteral("player/speed"));    // at normal speed
    QSettings().remove(QStringLiteral("player/volume"));   // at the strip's first volume
    QSettings().remove(QStringLiteral("drill"));           // the drill as it first is
    QSettings().remove(QStringLiteral("player/recent"));   // nothing opened yet
    QSettings().remove(QStringLiteral("player/waveform")); // the strip shown
    QSettings().remove(QStringLiteral("player/openFolder")); // the Open dialog in the home folder
    QSettings().remove(QStringLiteral("editor/geometry"));   // the editor at its first place,
    QSettings().setValue(QStringLiteral("editor/shown"), false); // shown only where a test shows it
    for (const char* part : {"", "-wal", "-shm"}) // and every recording from its beginning
        QFile::remove(LessonStore::defaultPath() + QLatin1String(part));
    startProgram();
}

void tst_PlayerWindow::startProgram()
{
    window = std::make_unique<PlayerWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void tst_PlayerWindow::cleanup()
{
    window.reset();
}

bool tst_PlayerWindow::openAndPlayTo(const QString& file, double seconds)
{
    if (!window->openFile(file))
        return false;
    const int64_t target = window->media->startPosition() + fileTime(seconds);
    return QTest::qWaitFor([&] { return window->media->currentPosition() >= target; }, 10000);
}

void tst_PlayerWindow::openIgnoresWhatIsNoFile()
{
    QVERIFY(!window->openFile(QString()));
    QVERIFY(!window->openFile(media.path(QStringLiteral("nothing here.mp4"))));
    QVERIFY(!window->openFile(QDir::tempPath())); // a folder
    QVERIFY(!window->media);
    QVERIFY(window->idleScreen->isVisible());
    QVERIFY(!window->errorBox);
}

void tst_PlayerWindow::openReportsAnUnplayableFile()
{
    QSignalSpy playing(window.get(), &PlayerWindow::playingShown);
    QSignalSpy opened(window.get(), &PlayerWindow::recordingOpened);
    const QString junk = media.write(QStringLiteral("junk.mp4"), QByteArray(4096, 'x'));
    QVERIFY(!window->openFile(junk));
    QCOMPARE(opened.count(), 0); // no transcript for a file that does not play
    QVERIFY(!QFileInfo::exists(junk + QStringLiteral(".html")));
    QTRY_VERIFY(window->errorBox && window->errorBox->isVisible());
    QVERIFY2(window->errorBox->text().startsWith(QStringLiteral("Lenmoss could not play \u201cjunk.mp4\u201d.")),
             qPrintable(window->errorBox->text()));
    QVERIFY(!window->media);
    QVERIFY(window->idleScreen->isVisible()); // back to the idle screen
    QVERIFY(!window->glWidget->isVisible());
    QCOMPARE(playing.last().first().toBool(), false);
}

void tst_PlayerWindow::openPlays()
{
    QSignalSpy playing(window.get(), &PlayerWindow::playingShown);
    QSignalSpy opened(window.get(), &PlayerWindow::recordingOpened);
    QVERIFY(openAndPlayTo(video, 0.8));
    QVERIFY(window->glWidget->isVisible());
    QVERIFY(!window->idleScreen->isVisible());
    QVERIFY(window->segmentSlider->isEnabled());
    QCOMPARE(window->durationLabel->text(), QStringLiteral("00:00:03"));
    QVERIFY(window->durationLabel->isVisible());
    QCOMPARE(playing.first().first().toBool(), true);
    QCOMPARE(opened.first().first().toString(), QFileInfo(video).absoluteFilePath());
    QTRY_COMPARE(window->elapsedLabel->text(), QStringLiteral("00:00:01"));
    QTRY_VERIFY(window->segmentSlider->value() > 0.0); // the knob follows
}

void tst_PlayerWindow::engineMessagesAreShown()
{
    // A read error while playing: the engine has stopped and says why.
    QVERIFY(openAndPlayTo(video, 0.3));
    QSignalSpy playing(window.get(), &PlayerWindow::playingShown);
    window->media->stop();
    const QString message = QStringLiteral("Lenmoss stopped playing \u201clesson.mp4\u201d.");
    emit window->media->error(message, mediaerrors::Kind::ReadFailed);
    QTRY_VERIFY(window->errorBox && window->errorBox->isVisible());
    QCOMPARE(window->errorBox->text(), message);
    QCOMPARE(window->errorBox->windowModality(), Qt::NonModal); // the keys still reach the player
    QCOMPARE(playing.last().first().toBool(), false); // the button shows play again
    QVERIFY(window->media); // still loaded: play starts again where it stopped
}

void tst_PlayerWindow::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expect");
    const int none = Qt::NoModifier;
    QTest::newRow("F1") << int(Qt::Key_F1) << none << "in-100";
    QTest::newRow("F2") << int(Qt::Key_F2) << none << "in+100";
    QTest::newRow("F3") << int(Qt::Key_F3) << none << "out-100";
    QTest::newRow("F4") << int(Qt::Key_F4) << none << "out+100";
    QTest::newRow("F5") << int(Qt::Key_F5) << none << "toggle";
    QTest::newRow("Space") << int(Qt::Key_Space) << none << "toggle";
    QTest::newRow("F6") << int(Qt::Key_F6) << none << "from the beginning";
    QTest::newRow("F7") << int(Qt::Key_F7) << none << "in here";
    QTest::newRow("F8") << int(Qt::Key_F8) << none << "out here";
    QTest::newRow("F9") << int(Qt::Key_F9) << none << "to the end";
    QTest::newRow("Left") << int(Qt::Key_Left) << none << "none";
    QTest::newRow("Right") << int(Qt::Key_Right) << none << "none";
    QTest::newRow("a letter") << int(Qt::Key_A) << none << "none";
    QTest::newRow("Ctrl+Space") << int(Qt::Key_Space) << int(Qt::ControlModifier) << "none";
    QTest::newRow("Shift+F1") << int(Qt::Key_F1) << int(Qt::ShiftModifier) << "none";
    QTest::newRow("Alt+F7") << int(Qt::Key_F7) << int(Qt::AltModifier) << "none";
    QTest::newRow("keypad F9") << int(Qt::Key_F9) << int(Qt::KeypadModifier) << "none";
}

void tst_PlayerWindow::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, expect);

    // With no file every key is harmless.
    QTest::keyClick(window.get(), static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));

    // Stopped at a known place, with a loop from 1 s to 2 s.
    QVERIFY(openAndPlayTo(video, 1.5));
    Media* m = window->media;
    m->stop();
    const int64_t p = m->currentPosition();
    m->setMarkOutAt(fileTime(2.0));
    m->setMarkInAt(fileTime(1.0));
    const int64_t in = m->markIn();
    const int64_t out = m->markOut();
    QTest::keyClick(window.get(), static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));

    if (expect == QLatin1String("toggle")) {
        QVERIFY(!m->isStopped()); // started again
        QTest::keyClick(window.get(), static_cast<Qt::Key>(key));
        QVERIFY(m->isStopped());
        return;
    }
    QVERIFY(m->isStopped());
    int64_t wantIn = in;
    int64_t wantOut = out;
    const int64_t tenth = fileTime(0.1);
    if (expect == QLatin1String("in-100"))
        wantIn = in - tenth;
    else if (expect == QLatin1String("in+100"))
        wantIn = in + tenth;
    else if (expect == QLatin1String("out-100"))
        wantOut = out - tenth;
    else if (expect == QLatin1String("out+100"))
        wantOut = out + tenth;
    else if (expect == QLatin1String("from the beginning"))
        wantIn = m->startPosition(), wantOut = in;
    else if (expect == QLatin1String("in here"))
        wantIn = p;
    else if (expect == QLatin1String("out here"))
        wantOut = p;
    else if (expect == QLatin1String("to the end"))
        wantIn = out, wantOut = m->endPosition();
    QCOMPARE(m->markIn(), wantIn);
    QCOMPARE(m->markOut(), wantOut);
    // The flags show the marks.
    const double width = window->segmentSlider->width();
    const MarkSpan span{m->startPosition(), m->endPosition()};
    if (wantIn != in)
        QVERIFY(qAbs(window->segmentSlider->markInFlag() - width * span.fraction(wantIn)) < 0.01);
    if (wantOut != out)
        QVERIFY(qAbs(window->segmentSlider->markOutFlag() - width * span.fraction(wantOut)) < 0.01);
}

void tst_PlayerWindow::editorKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("moves");
    QTest::newRow("F1") << int(Qt::Key_F1) << true;
    QTest::newRow("F2") << int(Qt::Key_F2) << true;
    QTest::newRow("F3") << int(Qt::Key_F3) << true;
    QTest::newRow("F4") << int(Qt::Key_F4) << true;
    QTest::newRow("F5") << int(Qt::Key_F5) << true;
    for (int key : {int(Qt::Key_F6), int(Qt::Key_F7), int(Qt::Key_F8), int(Qt::Key_F9), int(Qt::Key_Space),
                    int(Qt::Key_Left), int(Qt::Key_Right), int(Qt::Key_A)})
        QTest::newRow(qPrintable(QKeySequence(key).toString())) << key << false;
}

void tst_PlayerWindow::editorKeys()
{
    QFETCH(int, key);
    QFETCH(bool, moves);
    window->keyFromEditor(key); // no file: harmless
    QVERIFY(openAndPlayTo(video, 1.2));
    Media* m = window->media;
    m->stop();
    m->setMarkOutAt(fileTime(2.0));
    m->setMarkInAt(fileTime(1.0));
    const int64_t in = m->markIn();
    const int64_t out = m->markOut();
    window->keyFromEditor(key);
    const bool changed = m->markIn() != in || m->markOut() != out || !m->isStopped();
    QCOMPARE(changed, moves);
}

void tst_PlayerWindow::functionKeysFromTheEditor()
{
    // Typed into the editor's text: F2 moves the mark, F5 stops, letters
    // stay in the text.
    QVERIFY(openAndPlayTo(video, 0.5));
    Media* m = window->media;
    m->setMarkOutAt(fileTime(2.0));
    m->setMarkInAt(fileTime(1.0));
    window->toggleEditor();
    QVERIFY(window->editor->isVisible());
    QWidget* text = window->editor->textArea();
    text->setFocus();
    QTest::keyClick(text, Qt::Key_F2);
    QCOMPARE(m->markIn(), fileTime(1.1));
    QTest::keyClicks(text, QStringLiteral("hear"));
    QCOMPARE(m->markIn(), fileTime(1.1));
    QVERIFY(!m->isStopped());
    QTest::keyClick(text, Qt::Key_F5);
    QVERIFY(m->isStopped());
    QTest::keyClick(text, Qt::Key_F7); // not for the player from the editor
    QCOMPARE(m->markIn(), fileTime(1.1));
    window->toggleEditor();
    QVERIFY(!window->editor->isVisible());
}

void tst_PlayerWindow::sharpTuneClampsAtTheStart()
{
    QVERIFY(openAndPlayTo(video, 0.2));
    Media* m = window->media;
    QCOMPARE(m->markIn(), m->startPosition());
    QTest::keyClick(window.get(), Qt::Key_F1);
    QCOMPARE(m->markIn(), m->startPosition());      // clamped by the engine
    QCOMPARE(window->segmentSlider->markInFlag(), 0.0);     // the flag where the mark is
    // Holding F1: one step per auto-repeated press.
    m->setMarkInAt(fileTime(1.0));
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(window.get(), Qt::Key_F1);
    QCOMPARE(m->markIn(), fileTime(0.5));
}

void tst_PlayerWindow::sharpTuneIsATenthOfASecond_data()
{
    // Time bases from 1/14112000 (MP3) to 1/90000 (MPEG-TS): one press is
    // the same tenth of a second in each.
    QTest::addColumn<QString>("file");
    const QStringList tone{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=660:duration=3")};
    const QStringList h264{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                           QStringLiteral("yuv420p")};
    QTest::newRow("MP3") << media.make(QStringLiteral("step.mp3"), tone, {});
    QTest::newRow("M4A") << media.make(QStringLiteral("step.m4a"), tone, {QStringLiteral("-c:a"), QStringLiteral("aac")});
    QTest::newRow("MP4") << media.make(QStringLiteral("step.mp4"), TestMedia::testVideo(160, 120, 3.0) + tone, h264);
    QTest::newRow("MKV") << media.make(QStringLiteral("step.mkv"), TestMedia::testVideo(160, 120, 3.0) + tone, h264);
    QTest::newRow("MPEG-TS") << media.make(QStringLiteral("step.ts"), TestMedia::testVideo(160, 120, 3.0) + tone, h264);
}

void tst_PlayerWindow::sharpTuneIsATenthOfASecond()
{
    QFETCH(QString, file);
    QVERIFY2(!file.isEmpty(), qPrintable(media.lastError()));
    QVERIFY(window->openFile(file));
    Media* m = window->media;
    m->stop();
    const auto seconds = [](int64_t microseconds) { return static_cast<double>(microseconds) / 1e6; };
    const int64_t start = m->startPosition();
    m->setMarkOutAt(start + fileTime(2.0));
    m->setMarkInAt(start + fileTime(1.0));
    const struct {
        Qt::Key key;
        double in, out; // seconds from the start after the press
    } presses[] = {{Qt::Key_F2, 1.1, 2.0}, {Qt::Key_F2, 1.2, 2.0}, {Qt::Key_F1, 1.1, 2.0},
                   {Qt::Key_F3, 1.1, 1.9}, {Qt::Key_F4, 1.1, 2.0}, {Qt::Key_F4, 1.1, 2.1}};
    const double unit = seconds(1);
    for (const auto& press : presses) {
        QTest::keyClick(window.get(), press.key);
        QVERIFY2(qAbs(seconds(m->markIn() - start) - press.in) <= 2 * unit,
                 qPrintable(QString::number(seconds(m->markIn() - start))));
        QVERIFY2(qAbs(seconds(m->markOut() - start) - press.out) <= 2 * unit,
                 qPrintable(QString::number(seconds(m->markOut() - start))));
    }
}

void tst_PlayerWindow::sliderClickSkipsOneRefresh()
{
    QVERIFY(openAndPlayTo(video, 0.5));
    Media* m = window->media;
    m->setMarkOutAt(fileTime(2.0));
    m->setMarkInAt(fileTime(1.5));
    window->refreshTiming();
    const double knob = window->segmentSlider->value();
    window->sliderMoved(0.1); // before the loop: the mark in moves there
    QVERIFY(window->skipNextRefresh);
    QCOMPARE(m->markIn(), (MarkSpan{m->startPosition(), m->endPosition()}.position(0.1)));
    window->refreshTiming();
    QVERIFY(!window->skipNextRefresh);
    QCOMPARE(window->segmentSlider->value(), knob); // that refresh did nothing
}

void tst_PlayerWindow::stopReturnsToTheIdleScreen()
{
    QSignalSpy playing(window.get(), &PlayerWindow::playingShown);
    QVERIFY(openAndPlayTo(video, 0.3));
    window->runCommand(practice::Command::CloseRecording);
    QVERIFY(!window->media);
    QVERIFY(window->idleScreen->isVisible());
    QCOMPARE(window->elapsedLabel->text(), QStringLiteral("00:00:00"));
    QVERIFY(!window->elapsedLabel->isVisible());
    QVERIFY(!window->durationLabel->isVisible());
    QVERIFY(window->segmentSlider->isEnabled());
    QCOMPARE(window->segmentSlider->value(), 0.0);
    QCOMPARE(playing.last().first().toBool(), false);
    const int reports = playing.count();
    // Nothing to play: the play keys, the volume and the marks do nothing.
    QTest::keyClick(window.get(), Qt::Key_Space);
    QTest::keyClick(window.get(), Qt::Key_F5);
    QTest::keyClick(window.get(), Qt::Key_F7);
    window->buttonStrip->setVolume(0.5);
    QCOMPARE(playing.count(), reports);
}

void tst_PlayerWindow::clockTicksExactlyWhilePlaying()
{
    QVERIFY(!window->lesson->isTicking());
    QVERIFY(openAndPlayTo(video, 0.3));
    QTRY_VERIFY(window->lesson->isTicking());
    QTest::keyClick(window.get(), Qt::Key_Space);
    QTRY_VERIFY(!window->lesson->isTicking());
    QTest::keyClick(window.get(), Qt::Key_Space);
    QTRY_VERIFY(window->lesson->isTicking());
    window->media->pause(true);
    QTRY_VERIFY(!window->lesson->isTicking());
    window->media->pause(false);
    QTRY_VERIFY(window->lesson->isTicking());
    window->runCommand(practice::Command::CloseRecording);
    QVERIFY(!window->lesson->isTicking());
}

void tst_PlayerWindow::marksOnALateStartingFile()
{
    // Stamps start at 50000 s: the marks still land where the learner is.
    QVERIFY(openAndPlayTo(lateFile, 1.0));
    Media* m = window->media;
    m->stop();
    const int64_t p = m->currentPosition();
    QTest::keyClick(window.get(), Qt::Key_F7);
    QCOMPARE(m->markIn(), p);
    const double flag = window->segmentSlider->markInFlag() / window->segmentSlider->width();
    QVERIFY2(flag > 0.4 && flag < 0.7, qPrintable(QString::number(flag)));
    QCOMPARE(window->elapsedLabel->text().left(5), QStringLiteral("00:00")); // time into the file
    window->sliderMoved(0.25); // before the mark in
    QCOMPARE(m->markIn(), (MarkSpan{m->startPosition(), m->endPosition()}.position(0.25)));
    QVERIFY(m->markIn() > m->startPosition());
}

void tst_PlayerWindow::wholeExerciseThroughTheDialog_data()
{
    // Where the Open dialog starts: wherever that is, the learner's typed
    // path opens the recording.
    QTest::addColumn<QString>("remembered"); // the folder the settings name
    QTest::newRow("first time: the home folder") << QString();
    QTest::newRow("a remembered folder that is gone") << media.path(QStringLiteral("gone/long ago"));
    QTest::newRow("the root folder") << QStringLiteral("/");
}

void tst_PlayerWindow::wholeExerciseThroughTheDialog()
{
    QFETCH(QString, remembered);
    LENMOSS_REQUIRE(testenvironment::missingSound());
    if (!remembered.isEmpty())
        QSettings().setValue(QStringLiteral("player/openFolder"), remembered);
    // Open by clicking the idle screen's button and typing the path into
    // the real dialog's file-name field, looked for until it is up however
    // slow the machine, within a deadline.
    ModalDriver driver({ModalDriver::typeFileName(video)});
    const QSize screen = window->idleScreen->size();
    QTest::mouseClick(window->idleScreen, Qt::LeftButton, {}, QPoint(screen.width() / 2, screen.height() / 2 + 47));
    QVERIFY2(driver.done(), qPrintable(driver.failure()));
    QVERIFY(window->media);
    QCOMPARE(PlayerWindow::openFolder(), QFileInfo(video).absolutePath());
    QTRY_VERIFY(window->glWidget->hasPicture()); // seen

    // A loop over the 1320 Hz and 1760 Hz halves, heard through the monitor.
    Media* m = window->media;
    QTRY_VERIFY_WITH_TIMEOUT(m->currentPosition() > fileTime(0.3), 10000);
    m->setMarkOutAt(fileTime(2.0));
    m->setMarkInAt(fileTime(1.0));
    // Recorded from the first time round the loop on.
    QTRY_VERIFY_WITH_TIMEOUT(m->currentPosition() > fileTime(1.6), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m->currentPosition() < fileTime(1.5), 10000);
    // Three times round the loop. The monitor may hand over some of what it
    // played before the recording began: the first half second is not
    // looked at.
    int64_t last = m->currentPosition();
    int rounds = 0;
    const auto thirdRound = [&] {
        const int64_t now = m->currentPosition();
        rounds += now < last - fileTime(0.3);
        last = now;
        return rounds >= 3;
    };
    bool looped = false;
    const QByteArray sound = SoundRecorder::recordUntil([] {}, thirdRound, 10000, &looped).mid(SoundRecorder::rate * 4 / 2);
    QVERIFY2(looped, qPrintable(QStringLiteral("%1 rounds in 10 s").arg(rounds)));
    QVector<int> runs;
    for (int f : SoundRecorder::dominantFrequencies(sound, 0, 50, tones)) {
        if (f != 0 && (runs.isEmpty() || runs.last() != f))
            runs.append(f);
    }
    QString trace;
    for (int f : runs)
        trace += QLatin1Char(' ') + QString::number(f);
    QVERIFY2(runs.count(1320) >= 2 && runs.count(1760) >= 2, qPrintable(trace)); // it repeats
    QVERIFY2(runs.count(2640) == 0 && runs.count(440) == 0, qPrintable(trace));   // only the segment

    // Fine-tune both marks, then stop and start with F5.
    const int64_t in = m->markIn();
    const int64_t out = m->markOut();
    QTest::keyClick(window.get(), Qt::Key_F2);
    QTest::keyClick(window.get(), Qt::Key_F2);
    QTest::keyClick(window.get(), Qt::Key_F3);
    QCOMPARE(m->markIn(), in + fileTime(0.2));
    QCOMPARE(m->markOut(), out - fileTime(0.1));
    QSignalSpy playing(window.get(), &PlayerWindow::playingShown);
    QTest::keyClick(window.get(), Qt::Key_F5);
    QVERIFY(m->isStopped());
    QCOMPARE(playing.last().first().toBool(), false);
    QTest::keyClick(window.get(), Qt::Key_F5);
    QVERIFY(!m->isStopped());
    QCOMPARE(playing.last().first().toBool(), true);
    QTest::keyClick(window.get(), Qt::Key_F4);
    QCOMPARE(m->markOut(), out);
}

void tst_PlayerWindow::lessonContinuesWhereItWasLeft()
{
    // A lesson left with marks and a place in it: reopened, it takes up there.
    const QString lesson = media.make(QStringLiteral("continued.mp4"), TestMedia::testVideo(160, 120, 3.0),
                                      {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-g"),
                                       QStringLiteral("10")});
    QVERIFY2(!lesson.isEmpty(), qPrintable(media.lastError()));
    QVERIFY(window->openFile(lesson));
    const int64_t start = window->media->startPosition();
    window->media->setMarkInAt(start + fileTime(1.0));
    window->media->setMarkOutAt(start + fileTime(2.5));
    window->media->seek(start + fileTime(1.2));
    QTRY_VERIFY(qAbs(window->media->currentPosition() - (start + fileTime(1.2))) < fileTime(0.6));
    window->runCommand(practice::Command::PlayPause); // paused: the place stays put
    const int64_t left = window->media->currentPosition();
    window.reset(); // the program ends
    startProgram();

    QVERIFY(window->openFile(lesson));
    QCOMPARE(window->media->markIn(), start + fileTime(1.0));
    QCOMPARE(window->media->markOut(), start + fileTime(2.5));
    QTRY_VERIFY(qAbs(window->media->currentPosition() - left) < fileTime(0.6));
    const double width = window->segmentSlider->width(); // the flags stand where the marks are
    QVERIFY(window->segmentSlider->markInFlag() > 0.3 * width && window->segmentSlider->markOutFlag() < 0.9 * width);
    QVERIFY(window->notice->isVisible());
    QVERIFY2(window->notice->text().contains(QStringLiteral("Home")), qPrintable(window->notice->text()));

    // Home: the way back to the beginning, without marks.
    QTest::keyClick(window.get(), Qt::Key_Home);
    QCOMPARE(window->media->markIn(), start);
    QCOMPARE(window->media->markOut(), window->media->endPosition());
    QTRY_VERIFY(window->media->currentPosition() < start + fileTime(0.6));
    QVERIFY(!window->notice->isVisible());

    // The file changed on the disk: its old state is not taken up.
    window->media->setMarkInAt(start + fileTime(1.0));
    window.reset();
    startProgram();
    QFile file(lesson);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-7200), QFileDevice::FileModificationTime));
    file.close();
    QVERIFY(window->openFile(lesson));
    QCOMPARE(window->media->markIn(), start);
    QVERIFY(!window->notice->isVisible());

    // A place kept by an earlier version, in the recording's own units,
    // is read over into file time when the recording is opened again.
    const int64_t perThousandUnits = window->media->microsecondsFromStreamUnits(1000);
    QVERIFY(perThousandUnits > 0);
    const auto units = [perThousandUnits](int64_t microseconds) { return microseconds * 1000 / perThousandUnits; };
    window.reset();
    {
        LessonState old;
        old.markIn = units(start + fileTime(1.0));
        old.markOut = units(start + fileTime(2.5));
        old.position = units(start + fileTime(1.2));
        old.inStreamUnits = true;
        QVERIFY(LessonStore().save(lesson, old));
    }
    startProgram();
    QVERIFY(window->openFile(lesson));
    QVERIFY2(qAbs(window->media->markIn() - (start + fileTime(1.0))) <= 1, qPrintable(QString::number(window->media->markIn())));
    QVERIFY2(qAbs(window->media->markOut() - (start + fileTime(2.5))) <= 1, qPrintable(QString::number(window->media->markOut())));
    QTRY_VERIFY(qAbs(window->media->currentPosition() - (start + fileTime(1.2))) < fileTime(0.6));
    QVERIFY(window->notice->isVisible());
    window.reset(); // kept again in file time
    const std::optional<LessonState> kept = LessonStore().find(lesson);
    QVERIFY(kept && !kept->inStreamUnits);
    QVERIFY2(qAbs(kept->markIn - (start + fileTime(1.0))) <= 1, qPrintable(QString::number(kept->markIn)));
    startProgram();
}

void tst_PlayerWindow::speedControl()
{
    // Keys in the player and in the editor, the strip's menu and wheel;
    // tenths from 0.5 to 1.5, remembered for the next start.
    QVERIFY(openAndPlayTo(video, 0.2));
    QCOMPARE(window->media->speed(), 1.0);
    QTest::keyClick(window.get(), Qt::Key_BracketLeft, Qt::ControlModifier);
    QCOMPARE(window->media->speed(), 0.9);
    QCOMPARE(window->buttonStrip->shownSpeed(), 0.9);
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(window.get(), Qt::Key_BracketLeft, Qt::ControlModifier);
    QCOMPARE(window->media->speed(), 0.5);
    QTest::keyClick(window.get(), Qt::Key_Backslash, Qt::ControlModifier);
    QCOMPARE(window->media->speed(), 1.0);

    // While typing: the speed changes, the text does not.
    window->toggleEditor();
    auto* text = window->editor->textArea();
    QVERIFY(text);
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("heard"));
    QTest::keyClick(text, Qt::Key_BracketRight, Qt::ControlModifier);
    QCOMPARE(window->media->speed(), 1.1);
    QTest::keyClick(text, Qt::Key_Backslash, Qt::ControlModifier);
    QCOMPARE(window->media->speed(), 1.0);
    QVERIFY(text->toPlainText().endsWith(QStringLiteral("heard")));
    text->document()->setModified(false);

    // The strip: a click opens the choice, the wheel steps.
    const QRect zone = controlzones::speedRect(window->buttonStrip->width(), window->buttonStrip->height());
    QTimer::singleShot(0, this, [] {
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        for (QAction* action : menu->actions()) {
            if (action->text().startsWith(QStringLiteral("0.7")))
                action->trigger();
        }
        menu->close();
    });
    QTest::mouseClick(window->buttonStrip, Qt::LeftButton, {}, zone.center());
    QTRY_COMPARE(window->media->speed(), 0.7);
    QWheelEvent wheel(QPointF(zone.center()), window->buttonStrip->mapToGlobal(QPointF(zone.center())), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window->buttonStrip, &wheel);
    QCOMPARE(window->media->speed(), 0.8);
    // The strip names the keys.
    QVERIFY(QString::fromLatin1(controlzones::toolTipAt(QPointF(zone.center()), window->buttonStrip->width(),
                                                        window->buttonStrip->height()))
                .contains(QStringLiteral("Ctrl+[")));

    // Remembered, and given to the next file opened.
    window.reset();
    startProgram();
    QCOMPARE(window->buttonStrip->shownSpeed(), 0.8);
    QVERIFY(window->openFile(video));
    QCOMPARE(window->media->speed(), 0.8);
}

void tst_PlayerWindow::sentenceDrill()
{
    // Subtitles beside the recording: the keys in the player and while
    // typing, the number beside the time, a moved mark leaving the
    // sentence, the answer kept back, the settings remembered.
    QVERIFY(QDir().mkpath(media.path(QStringLiteral("drill"))));
    const QString lesson =
        media.make(QStringLiteral("drill/lesson.wav"),
                   TestMedia::steppedTones(3.0),
                   {});
    QVERIFY2(!lesson.isEmpty(), qPrintable(media.lastError()));
    media.write(QStringLiteral("drill/lesson.srt"), "1\n00:00:00,500 --> 00:00:00,900\nOne.\n\n"
                                                    "2\n00:00:01,200 --> 00:00:01,600\nTwo.\n\n"
                                                    "3\n00:00:01,700 --> 00:00:02,100\nThree.\n\n"
                                                    "4\n00:00:02,400 --> 00:00:02,800\nFour.\n\n");
    QVERIFY(window->openFile(lesson));
    auto* label = window->findChild<QLabel*>(QStringLiteral("sentenceLabel"));
    QVERIFY(label);
    QTRY_VERIFY(label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("– / 4"));
    const auto marksAre = [this](int64_t in, int64_t out) {
        return window->media->markIn() == in && window->media->markOut() == out;
    };
    QTest::keyClick(window.get(), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(label->text(), QStringLiteral("1 / 4"));
    QVERIFY(marksAre(350000, 1050000));
    QTest::keyClick(window.get(), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(label->text(), QStringLiteral("2 / 4"));
    QVERIFY(marksAre(1050000, 1650000));
    QTest::keyClick(window.get(), Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(label->text(), QStringLiteral("1 / 4"));

    // While typing: the drill steps, the text keeps what was typed.
    window->toggleEditor();
    auto* text = window->editor->textArea();
    QVERIFY(text);
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("one"));
    QTest::keyClick(text, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(label->text(), QStringLiteral("2 / 4"));
    QTest::keyClick(text, Qt::Key_Left, Qt::AltModifier); // again: the same sentence
    QCOMPARE(label->text(), QStringLiteral("2 / 4"));
    QVERIFY(text->toPlainText().endsWith(QStringLiteral("one")));
    text->document()->setModified(false);

    // The answer is nowhere to be seen until asked for.
    const auto* notice = window->findChild<QLabel*>(QStringLiteral("notice"));
    QVERIFY(!notice->isVisible() || !notice->text().contains(QStringLiteral("Two")));
    window->runCommand(practice::Command::ShowAnswer);
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), QStringLiteral("Two."));

    // F2 moves the start: the sentence is left, the marks stay.
    QTest::keyClick(window.get(), Qt::Key_F2);
    QCOMPARE(label->text(), QStringLiteral("– / 4"));
    QVERIFY(marksAre(1150000, 1650000));

    // The settings, from the right-click menu, remembered.
    QTimer::singleShot(0, this, [] {
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        const auto find = [](QMenu* in, const QString& name) -> QAction* {
            for (QAction* action : in->actions()) {
                if (action->text() == name)
                    return action;
            }
            return nullptr;
        };
        QAction* drillAction = find(menu, QStringLiteral("Sentence Drill"));
        QVERIFY(drillAction && drillAction->menu());
        QAction* repeat = find(drillAction->menu(), QStringLiteral("Repeat"));
        QVERIFY(repeat && repeat->menu());
        QAction* three = find(repeat->menu(), QStringLiteral("3 Times"));
        QVERIFY(three);
        three->trigger();
        QAction* pause = find(drillAction->menu(), QStringLiteral("Pause to Write"));
        QVERIFY(pause && pause->menu());
        find(pause->menu(), QStringLiteral("As Long as the Sentence"))->trigger();
        menu->close();
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(20, 20), window->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(window.get(), &menuEvent);
    QCOMPARE(window->lesson->drill()->settings().repeats, 3);
    window.reset();
    startProgram();
    QCOMPARE(window->lesson->drill()->settings().repeats, 3);
    QCOMPARE(window->lesson->drill()->settings().pause, drill::SentenceDrill::Pause::Proportional);
    QCOMPARE(window->lesson->drill()->settings().pauseFactor, 1.0);
}

void tst_PlayerWindow::drillGoesOnFromWhereTheLearnerIs_data()
{
    // However the learner left sentence 3 (moving one of its marks), the
    // next step plays sentence 4, the previous sentence 2; a place chosen
    // elsewhere on the slider goes on from that place.
    QTest::addColumn<QString>("leave");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QVector<int>>("wanted");   // tones that must be heard
    QTest::addColumn<QVector<int>>("forbidden"); // and that must not
    const QVector<int> first{tones[0], tones[1], tones[2]}; // 0-1.5 s
    QTest::newRow("F2, next") << QStringLiteral("F2") << int(Qt::Key_Down) << QStringLiteral("4 / 4")
                              << QVector<int>{tones[5]} << (first + QVector<int>{tones[3]});
    QTest::newRow("F4, next") << QStringLiteral("F4") << int(Qt::Key_Down) << QStringLiteral("4 / 4")
                              << QVector<int>{tones[5]} << (first + QVector<int>{tones[3]});
    QTest::newRow("waveform handle, next") << QStringLiteral("handle") << int(Qt::Key_Down)
                                           << QStringLiteral("4 / 4") << QVector<int>{tones[5]}
                                           << (first + QVector<int>{tones[3]});
    QTest::newRow("F2, previous") << QStringLiteral("F2") << int(Qt::Key_Up) << QStringLiteral("2 / 4")
                                  << QVector<int>{tones[2]} << QVector<int>{tones[0], tones[4], tones[5]};
    // The slider pressed at 0.3 s, before the band: from there the next is
    // sentence 1.
    QTest::newRow("slider before, next") << QStringLiteral("slider") << int(Qt::Key_Down) << QStringLiteral("1 / 4")
                                         << QVector<int>{tones[1]} << QVector<int>{tones[4], tones[5]};
}

void tst_PlayerWindow::drillGoesOnFromWhereTheLearnerIs()
{
    QFETCH(QString, leave);
    QFETCH(int, key);
    QFETCH(QString, label);
    QFETCH(QVector<int>, wanted);
    QFETCH(QVector<int>, forbidden);
    LENMOSS_REQUIRE(testenvironment::missingSound());
    const QString lesson = drillLesson();
    QVERIFY2(!lesson.isEmpty(), qPrintable(media.lastError()));
    QVERIFY(window->openFile(lesson));
    QTRY_COMPARE(window->lesson->drill()->count(), 4);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(window.get(), Qt::Key_Down, Qt::AltModifier);
    auto* sentence = window->findChild<QLabel*>(QStringLiteral("sentenceLabel"));
    QCOMPARE(sentence->text(), QStringLiteral("3 / 4"));
    Media* m = window->media;
    QTRY_VERIFY_WITH_TIMEOUT(m->currentPosition() > m->markIn() + fileTime(0.2), 5000);
    if (leave == QLatin1String("F2")) {
        QTest::keyClick(window.get(), Qt::Key_F2);
    } else if (leave == QLatin1String("F4")) {
        QTest::keyClick(window.get(), Qt::Key_F4);
    } else if (leave == QLatin1String("handle")) {
        auto* strip = window->findChild<waveform::WaveformView*>();
        emit strip->markOutMoved(m->markOut() + fileTime(0.05));
    } else {
        window->sliderMoved(0.1); // before the band: its start moves there
        m->seek(fileTime(0.3));
        QTRY_VERIFY_WITH_TIMEOUT(m->currentPosition() < fileTime(0.5), 5000);
    }
    QCOMPARE(sentence->text(), QStringLiteral("– / 4"));
    // Recorded until the new sentence has been heard to its end.
    bool heardOut = false;
    const QByteArray sound = SoundRecorder::recordUntil(
        [&] { QTest::keyClick(window.get(), Qt::Key(key), Qt::AltModifier); },
        [&] { return sentence->text() == label && m->currentPosition() >= m->markOut() - fileTime(0.1); }, 5000,
        &heardOut);
    QVERIFY2(!sound.isEmpty(), "nothing recorded");
    QCOMPARE(sentence->text(), label);
    QVERIFY2(heardOut, qPrintable(QStringLiteral("at %1 µs of %2-%3 µs after 5 s")
                                      .arg(m->currentPosition())
                                      .arg(m->markIn())
                                      .arg(m->markOut())));
    const QVector<int> heard = tonesHeard(sound);
    for (int f : wanted)
        QVERIFY2(heard.contains(f), qPrintable(trace(heard)));
    for (int f : forbidden)
        QVERIFY2(!heard.contains(f), qPrintable(trace(heard)));
    QString why;
    QVERIFY2(segmentShown(&why), qPrintable(why));
}

void tst_PlayerWindow::segmentIsShownWhereverItMoves()
{
    // The slider's band and the waveform's marks follow the marks whatever
    // moved them: the drill, the keys, the flags, the slider, the
    // waveform's handles, Home, and the lesson taken up again.
    const QString lesson = drillLesson();
    QVERIFY2(!lesson.isEmpty(), qPrintable(media.lastError()));
    QVERIFY(window->openFile(lesson));
    QTRY_COMPARE(window->lesson->drill()->count(), 4);
    Media* m = window->media;
    auto* strip = window->findChild<waveform::WaveformView*>();
    const struct {
        const char* step;
        std::function<void()> run;
    } steps[] = {
        {"opened", [] {}},
        {"next sentence", [&] { QTest::keyClick(window.get(), Qt::Key_Down, Qt::AltModifier); }},
        {"next again", [&] { QTest::keyClick(window.get(), Qt::Key_Down, Qt::AltModifier); }},
        {"F2", [&] { QTest::keyClick(window.get(), Qt::Key_F2); }},
        {"F4", [&] { QTest::keyClick(window.get(), Qt::Key_F4); }},
        {"previous sentence", [&] { QTest::keyClick(window.get(), Qt::Key_Up, Qt::AltModifier); }},
        {"F3", [&] { QTest::keyClick(window.get(), Qt::Key_F3); }},
        {"slider before the band", [&] { window->sliderMoved(0.05); }},
        {"slider after the band", [&] { window->sliderMoved(0.9); }},
        {"waveform start handle", [&] { emit strip->markInMoved(fileTime(0.6)); }},
        {"waveform end handle", [&] { emit strip->markOutMoved(fileTime(2.6)); }},
        {"F6", [&] { QTest::keyClick(window.get(), Qt::Key_F6); }},
        {"F9", [&] { QTest::keyClick(window.get(), Qt::Key_F9); }},
        {"F7", [&] { QTest::keyClick(window.get(), Qt::Key_F7); }},
        {"F8", [&] { QTest::keyClick(window.get(), Qt::Key_F8); }},
        {"the strip's loop reset", [&] { window->buttonStrip->pressControl(controlzones::Control::ClearMarks); }},
        {"sentence again", [&] {
             QTest::keyClick(window.get(), Qt::Key_Down, Qt::AltModifier);
             QTest::keyClick(window.get(), Qt::Key_Left, Qt::AltModifier);
         }},
        {"taken up again", [&] {
             window.reset();
             startProgram();
             QVERIFY(window->openFile(lesson));
             m = window->media;
             strip = window->findChild<waveform::WaveformView*>();
         }},
        {"Home", [&] { QTest::keyClick(window.get(), Qt::Key_Home); }},
    };
    for (const auto& step : steps) {
        step.run();
        QString why;
        QVERIFY2(segmentShown(&why), qPrintable(QString::fromLatin1(step.step) + QStringLiteral(": ") + why));
    }
    QCOMPARE(m->markIn(), m->startPosition()); // Home: the whole recording, no band
}

void tst_PlayerWindow::lessonEndsAndPlayGoesOn()
{
    // Each sentence once with a short pause to write, then on to the next:
    // past the last one the drill says the lesson is over, and play starts
    // the last sentence again (heard), never silence.
    LENMOSS_REQUIRE(testenvironment::missingSound());
    QSettings().setValue(QStringLiteral("drill/repeats"), 1);
    QSettings().setValue(QStringLiteral("drill/pause"), 1); // a fixed pause
    QSettings().setValue(QStringLiteral("drill/pauseSeconds"), 0.3);
    QSettings().setValue(QStringLiteral("drill/advance"), true);
    window.reset();
    startProgram();
    const QString lesson = drillLesson();
    QVERIFY2(!lesson.isEmpty(), qPrintable(media.lastError()));
    QVERIFY(window->openFile(lesson));
    QTRY_COMPARE(window->lesson->drill()->count(), 4);
    QSignalSpy ended(window->lesson, &practice::LessonController::lessonEnded);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(window.get(), Qt::Key_Down, Qt::AltModifier);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 8000);
    auto* sentence = window->findChild<QLabel*>(QStringLiteral("sentenceLabel"));
    QCOMPARE(sentence->text(), QStringLiteral("4 / 4"));
    QVERIFY(window->notice->isVisible());
    QVERIFY2(window->notice->text().startsWith(QStringLiteral("End of the lesson: 0 of 4 sentences")),
             qPrintable(window->notice->text()));
    // Held: the engine stopped on the last sentence, and nothing more plays
    // by itself. What is not heard can only be watched for: a second of
    // silence is listened to (its first 0.3 s may still hold the sound the
    // device had when the engine stopped).
    QVERIFY2(QTest::qWaitFor([this] { return window->media->isPaused() || window->media->isStopped(); }, 5000),
             "the drill did not hold the sound after the last sentence");
    constexpr int listenedMs = 900;
    const QByteArray quiet = SoundRecorder::record([] { QTest::qWait(listenedMs); });
    QVERIFY2(!quiet.isEmpty(), "nothing recorded");
    QVERIFY2(tonesHeard(quiet, 300).isEmpty(), qPrintable(trace(tonesHeard(quiet, 300))));
    // Play: the last sentence (2.25-2.95 s) again, heard to its end.
    bool endedAgain = false;
    const QByteArray again = SoundRecorder::recordUntil([&] { QTest::keyClick(window.get(), Qt::Key_F5); },
                                                        [&] { return ended.size() == 2; }, 8000, &endedAgain);
    QVERIFY2(endedAgain, "play did not play the last sentence through");
    const QVector<int> heard = tonesHeard(again);
    QVERIFY2(heard.contains(tones[5]) && !heard.contains(tones[0]) && !heard.contains(tones[1]),
             qPrintable(trace(heard)));
    QCOMPARE(sentence->text(), QStringLiteral("4 / 4"));
    // And Space, the same.
    const QByteArray spaced = SoundRecorder::recordUntil([&] { QTest::keyClick(window.get(), Qt::Key_Space); },
                                                         [&] { return ended.size() == 3; }, 8000, &endedAgain);
    QVERIFY2(endedAgain, "Space did not play the last sentence through");
    QVERIFY2(tonesHeard(spaced).contains(tones[5]), qPrintable(trace(tonesHeard(spaced))));
}

void tst_PlayerWindow::lessonResumesWithinItsSegment()
{
    // A lesson kept with its place outside its marks (an earlier version
    // saved the place while a change of speed was taken up) goes on at the
    // mark in: nothing outside the segment is heard first. What is kept
    // now lies within the marks.
    LENMOSS_REQUIRE(testenvironment::missingSound());
    const QString lesson = drillLesson();
    QVERIFY2(!lesson.isEmpty(), qPrintable(media.lastError()));
    {
        LessonState kept;
        kept.markIn = fileTime(1.6);
        kept.markOut = fileTime(2.4);
        kept.position = fileTime(0.2); // outside
        QVERIFY(LessonStore().save(lesson, kept));
    }
    // Recorded from the open until half a second of the segment was heard.
    bool heardSegment = false;
    const QByteArray sound = SoundRecorder::recordUntil(
        [&] { QVERIFY(window->openFile(lesson)); },
        [&] { return window->media && window->media->currentPosition() >= fileTime(2.1); }, 5000, &heardSegment);
    QVERIFY2(!sound.isEmpty(), "nothing recorded");
    QVERIFY2(heardSegment, "the segment was not played within 5 s");
    QCOMPARE(window->media->markIn(), fileTime(1.6));
    const QVector<int> heard = tonesHeard(sound, 0);
    QVERIFY2(heard.contains(tones[3]) && !heard.contains(tones[0]) && !heard.contains(tones[1])
                 && !heard.contains(tones[2]),
             qPrintable(trace(heard)));
    QVERIFY2(window->notice->text().contains(QStringLiteral("00:00:01")), qPrintable(window->notice->text()));
    window.reset();
    const std::optional<LessonState> saved = LessonStore().find(lesson);
    QVERIFY(saved);
    QVERIFY2(saved->position >= saved->markIn && saved->position <= saved->markOut,
             qPrintable(QStringLiteral("%1 in %2-%3").arg(saved->position).arg(saved->markIn).arg(saved->markOut)));
    startProgram();
}

void tst_PlayerWindow::sentenceDrillFromThePauses()
{
    // No subtitles: the sentences are found in the sound while the player
    // plays, with the progress beside the time; the sentence the learner
    // was on is taken up when the recording is opened again.
    QVERIFY(QDir().mkpath(media.path(QStringLiteral("pauses"))));
    const QString lesson = media.make(
        QStringLiteral("pauses/lesson.wav"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("aevalsrc='0.4*sin(2*PI*300*t)*between(mod(t,4),0.5,3.5)+0.002*sin(2*PI*5000*t)':s=22050:d=12")},
        {});
    QVERIFY2(!lesson.isEmpty(), qPrintable(media.lastError()));
    auto* label = window->findChild<QLabel*>(QStringLiteral("sentenceLabel"));
    QStringList shown;
    connect(window->lesson->drill(), &drill::SentenceDrill::progress, this, [&] {
        if (label->isVisible())
            shown << label->text();
    });
    QVERIFY(window->openFile(lesson));
    QTRY_COMPARE_WITH_TIMEOUT(label->text(), QStringLiteral("– / 3"), 10000);
    QVERIFY(label->isVisible());
    QVERIFY2(!shown.isEmpty() && shown.first().startsWith(QStringLiteral("Finding sentences ")),
             qPrintable(shown.join(QLatin1Char('|'))));
    QVERIFY(!window->media->isStopped() && !window->media->isPaused()); // the player went on meanwhile

    QTest::keyClick(window.get(), Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(window.get(), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(label->text(), QStringLiteral("2 / 3"));
    const int64_t in = window->media->markIn();
    const int64_t out = window->media->markOut();
    QVERIFY(in > fileTime(4.0) && in < fileTime(4.5) && out > fileTime(7.5) && out < fileTime(8.0));

    window.reset();
    startProgram();
    QVERIFY(window->openFile(lesson));
    label = window->findChild<QLabel*>(QStringLiteral("sentenceLabel"));
    QTRY_COMPARE(label->text(), QStringLiteral("2 / 3"));
    QCOMPARE(window->media->markIn(), in);
    QCOMPARE(window->media->markOut(), out);
    QTest::keyClick(window.get(), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(label->text(), QStringLiteral("3 / 3"));
}

void tst_PlayerWindow::sentenceDrillWithNothingToDrill()
{
    // A picture without sound or subtitles: the drill's keys say why there
    // is nothing to step through, and change nothing.
    const QString picture = media.make(QStringLiteral("silent.mp4"), TestMedia::testVideo(160, 120, 2.0),
                                       {QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                        QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    QVERIFY2(!picture.isEmpty(), qPrintable(media.lastError()));
    QVERIFY(window->openFile(picture));
    QTRY_VERIFY(!window->lesson->drill()->problem().isEmpty());
    const int64_t in = window->media->markIn();
    const int64_t out = window->media->markOut();
    QTest::keyClick(window.get(), Qt::Key_Down, Qt::AltModifier);
    QVERIFY(window->notice->isVisible());
    QVERIFY2(window->notice->text().contains(QStringLiteral("No subtitles"))
                 && window->notice->text().contains(QStringLiteral("no sound")),
             qPrintable(window->notice->text()));
    QVERIFY(window->notice->width() <= window->glWidget->width());
    QCOMPARE(window->media->markIn(), in);
    QCOMPARE(window->media->markOut(), out);
    QVERIFY(!window->findChild<QLabel*>(QStringLiteral("sentenceLabel"))->isVisible());
    QVERIFY(!window->media->isStopped());
}

void tst_PlayerWindow::checkDictation()
{
    // Drilling a sentence with subtitles, the learner types it in the
    // editor and checks it with Ctrl+Return: scored against the subtitle,
    // shown under the text, kept in the lesson database; hints counted;
    // the lesson's results after a restart; a broken database does not
    // stop the check.
    QVERIFY(QDir().mkpath(media.path(QStringLiteral("check"))));
    const QString lesson =
        media.make(QStringLiteral("check/lesson.wav"),
                   TestMedia::steppedTones(3.0),
                   {});
    QVERIFY2(!lesson.isEmpty(), qPrintable(media.lastError()));
    media.write(QStringLiteral("check/lesson.srt"), "1\n00:00:00,500 --> 00:00:01,000\nPut it there.\n\n"
                                                    "2\n00:00:01,500 --> 00:00:02,500\nWe walked home.\n\n");
    QVERIFY(window->openFile(lesson));
    window->toggleEditor();
    auto* text = window->editor->textArea();
    QVERIFY(text);
    text->setFocus();
    auto* pane = window->editor->findChild<checking::CheckPane*>();
    QVERIFY(pane);

    // Nothing drilled, no reference: a word says so.
    QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY(pane->isVisible());
    auto* hint = pane->findChild<QLabel*>(QStringLiteral("hint"));
    QVERIFY(hint->isVisible() && hint->text().contains(QStringLiteral("nothing to check against")));

    QTest::keyClick(text, Qt::Key_Down, Qt::AltModifier); // sentence 1
    QTest::keyClicks(text, QStringLiteral("put it their"));
    QTest::keyClick(text, Qt::Key_1, Qt::ControlModifier); // the first letters of "there"
    QCOMPARE(hint->text(), QStringLiteral("Hint: th…"));
    QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY2(pane->shownHtml().contains(QStringLiteral("67 %")), qPrintable(pane->shownHtml()));
    QVERIFY(pane->shownHtml().contains(QStringLiteral("sounding alike")));
    QVERIFY(text->toPlainText().endsWith(QStringLiteral("put it their"))); // Ctrl+Return typed no line

    // The next sentence in a paragraph of its own.
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClick(text, Qt::Key_Down, Qt::AltModifier); // sentence 2
    QTest::keyClicks(text, QStringLiteral("We walked home"));
    window->editor->findChild<QAction*>(QStringLiteral("actionCheck"))->trigger();
    QVERIFY2(pane->shownHtml().contains(QStringLiteral("100 %")), qPrintable(pane->shownHtml()));
    text->document()->setModified(false);

    QVector<Attempt> kept = LessonStore().attempts(lesson);
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept[0].sentence, 0);
    QCOMPARE(kept[0].score, 67);
    QCOMPARE(kept[0].soundsAlike, 1);
    QCOMPARE(kept[0].hints, 1);
    QCOMPARE(kept[0].missed, QStringList{QStringLiteral("there")});
    QCOMPARE(kept[1].sentence, 1);
    QCOMPARE(kept[1].score, 100);

    // After a restart: the lesson's results.
    window.reset();
    startProgram();
    QVERIFY(window->openFile(lesson));
    window->editor->showLessonResults();
    auto* results = window->editor->findChild<checking::LessonResultsDialog*>();
    QVERIFY(results);
    const QString shown = results->findChild<QTextBrowser*>(QStringLiteral("results"))->toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("The lesson: 83 %")), qPrintable(shown)); // 5 of 6 words, as last checked
    QVERIFY(shown.contains(QStringLiteral("there (1)")));
    results->close();

    // A broken database: the check is still shown, with why it is not kept.
    window.reset();
    for (const char* part : {"", "-wal", "-shm"})
        QFile::remove(LessonStore::defaultPath() + QLatin1String(part));
    QFile junk(LessonStore::defaultPath());
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(8192, '\x5a'));
    junk.close();
    startProgram();
    QVERIFY(window->openFile(lesson));
    window->toggleEditor();
    text = window->editor->textArea();
    text->setFocus();
    pane = window->editor->findChild<checking::CheckPane*>();
    QTest::keyClick(text, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClicks(text, QStringLiteral("put it there"));
    QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY2(pane->shownHtml().contains(QStringLiteral("100 %")), qPrintable(pane->shownHtml()));
    QVERIFY2(pane->shownHtml().contains(QStringLiteral("not kept")), qPrintable(pane->shownHtml()));
    text->document()->setModified(false);
    QFile::remove(LessonStore::defaultPath());
}

void tst_PlayerWindow::typedLinesBelongToTheirSentences()
{
    // Each paragraph is checked against the sentence it was typed for,
    // whichever is drilled when Ctrl+Return is pressed, and keeps it over a
    // restart; another recording's check is not shown beside this one.
    const QString lesson = drillLesson();
    QVERIFY2(!lesson.isEmpty(), qPrintable(media.lastError()));
    QVERIFY(window->openFile(lesson));
    QTRY_COMPARE(window->lesson->drill()->count(), 4);
    window->toggleEditor();
    auto* text = window->editor->textArea();
    text->setFocus();
    auto* pane = window->editor->findChild<checking::CheckPane*>();
    QTest::keyClick(text, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(text, Qt::Key_Down, Qt::AltModifier); // sentence 2
    QTest::keyClicks(text, QStringLiteral("two"));
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClick(text, Qt::Key_Down, Qt::AltModifier); // sentence 3, misheard
    QTest::keyClicks(text, QStringLiteral("two"));
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClick(text, Qt::Key_Down, Qt::AltModifier); // sentence 4, nothing typed for it yet
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("sentenceLabel"))->text(), QStringLiteral("4 / 4"));

    // Back on the first line: sentence 2's result, not sentence 4's.
    text->moveCursor(QTextCursor::Start);
    text->moveCursor(QTextCursor::EndOfBlock);
    QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY2(pane->shownHtml().contains(QStringLiteral("Sentence 2: 100 %")), qPrintable(pane->shownHtml()));
    QVector<Attempt> kept = LessonStore().attempts(lesson);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.last().sentence, 1);

    // Kept with the transcript: after a restart the second line is still
    // sentence 3's (its words would match sentence 2), while another
    // sentence is drilled.
    QVERIFY(window->editor->fileSave());
    window.reset();
    startProgram();
    QVERIFY(window->openFile(lesson));
    QTRY_COMPARE(window->lesson->drill()->count(), 4);
    window->lesson->drill()->go(0);
    window->toggleEditor();
    text = window->editor->textArea();
    text->setFocus();
    pane = window->editor->findChild<checking::CheckPane*>();
    QVERIFY2(text->toPlainText().startsWith(QStringLiteral("two\ntwo")), qPrintable(text->toPlainText()));
    text->moveCursor(QTextCursor::Start);
    text->moveCursor(QTextCursor::Down);
    QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY2(pane->shownHtml().contains(QStringLiteral("Sentence 3: 0 %")), qPrintable(pane->shownHtml()));

    // A line typed with no sentence drilled belongs to the one it matches.
    text->moveCursor(QTextCursor::End);
    window->lesson->setMarkIn(window->media->markIn() + 100000); // the sentence left
    QTest::keyClicks(text, QStringLiteral("four"));
    QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY2(pane->shownHtml().contains(QStringLiteral("Sentence 4: 100 %")), qPrintable(pane->shownHtml()));

    // Another recording: its pane starts empty.
    QVERIFY(window->openFile(video));
    QVERIFY2(!pane->shownHtml().contains(QStringLiteral("Sentence")), qPrintable(pane->shownHtml()));
    text->document()->setModified(false);
}

void tst_PlayerWindow::wholeTextCheckCountsWhatWasTyped()
{
    // A recording without subtitles checked against a reference text:
    // only the sentences typed so far count, and the pane says how many
    // are left; the lesson's most missed words are words the learner met.
    QVERIFY(QDir().mkpath(media.path(QStringLiteral("reference"))));
    const QString lesson =
        media.make(QStringLiteral("reference/lesson.mp3"), TestMedia::steppedTones(2.0), {});
    QVERIFY2(!lesson.isEmpty(), qPrintable(media.lastError()));
    QVERIFY(window->openFile(lesson));
    window->toggleEditor();
    auto* text = window->editor->textArea();
    text->setFocus();
    auto* pane = window->editor->findChild<checking::CheckPane*>();
    window->editor->dictationChecker()->setReference(
        QStringLiteral("The river was high. Boats stayed in. Nobody went out. The sun came. Nets were mended."));
    QTest::keyClicks(text, QStringLiteral("The river was high. Boats stayed"));
    QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY2(pane->shownHtml().contains(QStringLiteral("2 of 5 sentences")), qPrintable(pane->shownHtml()));
    QVERIFY2(pane->shownHtml().contains(QStringLiteral("The whole text: 86 %")), qPrintable(pane->shownHtml()));
    window->editor->showLessonResults();
    auto* results = window->editor->findChild<checking::LessonResultsDialog*>();
    QVERIFY(results);
    const QString shown = results->findChild<QTextBrowser*>(QStringLiteral("results"))->toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("in (1)")) && !shown.contains(QStringLiteral("nobody")),
             qPrintable(shown));
    results->close();
    text->document()->setModified(false);
}

void tst_PlayerWindow::referenceTextFromTheRecordingsFolder()
{
    // Reference Text… opens in the recording's folder, wherever the
    // program was started from (here: its own folder), and takes the file.
    QVERIFY(QDir().mkpath(media.path(QStringLiteral("beside"))));
    const QString lesson = media.path(QStringLiteral("beside/talk.mp4"));
    QVERIFY(QFile::exists(lesson) || QFile::copy(video, lesson));
    const QString reference = media.write(QStringLiteral("beside/talk.txt"), "We walked home.\n");
    QVERIFY(window->openFile(lesson));
    window->toggleEditor();
    auto* pane = window->editor->findChild<checking::CheckPane*>();
    auto* button = pane->findChild<QToolButton*>(QStringLiteral("reference"));
    QVERIFY(button);
    QString shownFolder;
    const ModalDriver::Step type = ModalDriver::typeFileName(reference);
    ModalDriver driver({[&shownFolder, type](QWidget* modal) {
        // The folder it came up in, then the file's name typed.
        if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && shownFolder.isEmpty())
            shownFolder = dialog->directory().absolutePath();
        return type(modal);
    }});
    button->click(); // returns when the dialog is done
    QVERIFY2(driver.done(), qPrintable(driver.failure()));
    QCOMPARE(shownFolder, QFileInfo(lesson).absolutePath());
    QCOMPARE(window->editor->dictationChecker()->reference(), QStringLiteral("We walked home.\n"));
    auto* hint = pane->findChild<QLabel*>(QStringLiteral("hint"));
    QVERIFY2(hint->text().contains(QStringLiteral("talk.txt")), qPrintable(hint->text()));
    // The confirmation is read whole: on the screen, to its last word.
    const QRect shown(hint->mapToGlobal(QPoint(0, 0)), hint->size());
    QTRY_VERIFY2(window->screen()->availableGeometry().contains(shown),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
}

void tst_PlayerWindow::alignedTranscriptSavedAsSubtitles()
{
    // A podcast with its transcript beside it: drilled on the transcript's
    // sentences, which Save as Subtitles… writes beside the recording as an
    // SRT file the subtitle readers take, each sentence a cue.
    const QString recording = podcast();
    if (recording.isEmpty())
        QSKIP(qPrintable(podcastProblem));
    const QStringList& texts = podcastTexts;
    QVERIFY(window->openFile(recording));
    QVERIFY2(QTest::qWaitFor([this] { return window->lesson->drill()->count() == 3; }, 30000),
             "the transcript was not aligned in 30 s");
    QVERIFY(window->lesson->drill()->hasAnswers());

    const QString saved = media.path(QStringLiteral("podcast/episode.srt"));
    ModalDriver driver({ModalDriver::typeFileName(saved)});
    window->saveAlignedSubtitles(); // returns when the dialog is done
    QVERIFY2(driver.done(), qPrintable(driver.failure()));
    const drill::Subtitles read = drill::readSubtitleFile(saved);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.cues.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(read.cues[i].text, texts[i]);
        // Where the sentence is said, within a fifth of a second.
        QVERIFY2(qAbs(read.cues[i].start / 1e6 - podcastSaid[i].from) < 0.2,
                 qPrintable(QString::number(read.cues[i].start)));
    }
}

void tst_PlayerWindow::doubtfulSentencesSaidSo()
{
    // A sentence the aligner placed without being sure is marked so in the
    // drill's label, with why in its tooltip, also when the alignment is
    // read back from the cache; the others are not.
    const QString recording = podcast();
    if (recording.isEmpty())
        QSKIP(qPrintable(podcastProblem));
    const std::optional<QString> transcript = align::readTranscript(media.path(QStringLiteral("podcast/episode.txt")));
    QVERIFY(transcript);
    std::atomic<bool> never{false};
    align::Alignment aligned = align::alignTranscript(recording, *transcript, never);
    QVERIFY2(aligned.error.isEmpty(), qPrintable(aligned.error));
    QCOMPARE(aligned.foundCount(), 3);
    for (const align::TimedSentence& sentence : aligned.sentences)
        QVERIFY2(!sentence.doubtful(), qPrintable(sentence.text)); // all three plainly said
    aligned.sentences[1].confidence = 0.3;
    const QString cache = align::AlignmentFinder::cacheFile(recording, *transcript);
    QVERIFY(QDir().mkpath(QFileInfo(cache).absolutePath()));
    QFile cached(cache);
    QVERIFY2(cached.open(QIODevice::WriteOnly) && cached.write(align::cacheBytes(aligned)) > 0 && cached.flush(),
             qPrintable(cache + QLatin1Char(' ') + cached.errorString()));
    cached.close();

    QVERIFY(window->openFile(recording));
    QVERIFY2(QTest::qWaitFor([this] { return window->lesson->drill()->count() == 3; }, 30000),
             "the cached alignment was not read in 30 s");
    auto* label = window->findChild<QLabel*>(QStringLiteral("sentenceLabel"));
    QVERIFY(label);
    const QStringList shown{QStringLiteral("1 / 3"), QStringLiteral("2 / 3 (unsure)"), QStringLiteral("3 / 3")};
    for (int i = 0; i < 3; ++i) {
        window->lesson->drill()->go(i);
        QTRY_COMPARE(label->text(), shown[i]);
        QCOMPARE(label->toolTip().contains(QStringLiteral("not sure")), i == 1);
    }
    QFile::remove(cache);
}

void tst_PlayerWindow::alignedTranscriptDrilledAndChecked()
{
    // The podcast drilled on its transcript's sentences end to end: the
    // second one typed with a word wrong and checked; a click on that word
    // of the answer in the pane plays it alone (heard from the sound
    // server, nothing of the sentence around it), Ctrl+4 the same as a
    // hint, counted with the next check; the sentence's marks back after.
    LENMOSS_REQUIRE(testenvironment::missingSound());
    const QString recording = podcast();
    if (recording.isEmpty())
        QSKIP(qPrintable(podcastProblem));
    QVERIFY(window->openFile(recording));
    QVERIFY2(QTest::qWaitFor([this] { return window->lesson->drill()->count() == 3; }, 30000),
             "the transcript was not aligned in 30 s");
    drill::SentenceDrill* drilled = window->lesson->drill();
    window->toggleEditor();
    auto* text = window->editor->textArea();
    QVERIFY(text);
    text->setFocus();
    drilled->go(1);
    const int64_t sentenceIn = drilled->sentenceIn(1);
    const int64_t sentenceOut = drilled->sentenceOut(1);
    QTest::keyClicks(text, QStringLiteral("Please open your book at page 320."));
    QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
    auto* pane = window->editor->findChild<checking::CheckPane*>();
    QVERIFY(pane);
    QTRY_VERIFY(pane->isVisible());
    QVERIFY2(pane->shownHtml().contains(QStringLiteral("href=\"word:3\"")), qPrintable(pane->shownHtml()));

    // Where the aligner put "books".
    align::TimedWord books;
    for (const align::TimedWord& word : drilled->wordsOf(1)) {
        if (word.text == QLatin1String("books"))
            books = word;
    }
    QVERIFY(books.end > books.start);
    const double start = (books.start - window->media->startPosition()) / 1e6;

    // The learner clicks the word in the pane, as shown.
    auto* view = pane->findChild<QTextBrowser*>(QStringLiteral("outcome"));
    QVERIFY(view);
    const QPoint at = linkPoint(view, QStringLiteral("word:3"));
    QVERIFY2(!at.isNull(), "no link for the fourth word");
    const auto heardAlone = [&](const std::function<void()>& ask, QString* why) {
        // What the sound server plays from the click until the drill is
        // back at its sentence, and every place played meanwhile.
        int64_t earliest = INT64_MAX;
        int64_t latest = 0;
        bool back = false;
        const QByteArray sound = SoundRecorder::recordUntil(
            ask,
            [&] {
                if (drilled->isHearingAlone()) {
                    earliest = std::min(earliest, window->media->currentPosition());
                    latest = std::max(latest, window->media->currentPosition());
                }
                return earliest != INT64_MAX && !drilled->isHearingAlone() && window->media->isPaused()
                       && qAbs(window->media->currentPosition() - sentenceIn) < 20000;
            },
            8000, &back);
        if (!back) {
            *why = QStringLiteral("not back at the sentence within 8 s");
            return false;
        }
        // The loud part of what was heard, in windows of 20 ms (the room
        // noise is 30 dB down).
        QVector<double> loudness;
        const int piece = SoundRecorder::rate * 4 / 50;
        for (int from = 0; from + piece <= sound.size(); from += piece)
            loudness << 20.0 * std::log10(SoundRecorder::rms(sound.mid(from, piece), 0) + 1e-9);
        if (loudness.isEmpty()) {
            *why = QStringLiteral("nothing recorded");
            return false;
        }
        const double loudest = *std::max_element(loudness.cbegin(), loudness.cend());
        int first = -1;
        int last = -1;
        for (int i = 0; i < loudness.size(); ++i) {
            if (loudness[i] > loudest - 20.0) {
                first = first < 0 ? i : first;
                last = i;
            }
        }
        const double heard = (last - first + 1) * 0.02;
        *why = QStringLiteral("heard %1 s, places %2-%3 s, the word at %4-%5 s")
                   .arg(heard)
                   .arg((earliest - window->media->startPosition()) / 1e6)
                   .arg((latest - window->media->startPosition()) / 1e6)
                   .arg(start)
                   .arg((books.end - window->media->startPosition()) / 1e6);
        // The word and its margins, never the sentence (2.3 s).
        return first >= 0 && heard < (books.end - books.start) / 1e6 + 0.45 && earliest >= books.start - 150000
               && latest <= books.end + 150000;
    };
    // Held, so that what is heard from the click is the word's alone.
    window->media->pause(true);
    QString why;
    QVERIFY2(heardAlone([&] { QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at); }, &why), qPrintable(why));
    QCOMPARE(window->media->markIn(), sentenceIn);
    QCOMPARE(window->media->markOut(), sentenceOut);
    QCOMPARE(drilled->current(), 1);

    // The hint: the first word not right, heard, not read.
    text->setFocus();
    QVERIFY2(heardAlone([&] { QTest::keyClick(text, Qt::Key_4, Qt::ControlModifier); }, &why), qPrintable(why));
    auto* hint = pane->findChild<QLabel*>(QStringLiteral("hint"));
    QVERIFY2(hint->text().contains(QStringLiteral("word 4")) && !hint->text().contains(QStringLiteral("books")),
             qPrintable(hint->text()));
    QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(LessonStore().attempts(recording).last().hints, 1);
    text->document()->setModified(false);
}

namespace {

// The contrast of the colours in `picture` most unlike each other: its most
// common colour (the ground) against the one furthest from it.
double strongestContrast(const QImage& picture)
{
    const auto luminance = [](QRgb rgb) {
        const auto channel = [](int value) {
            const double c = value / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
    };
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y)];
    QRgb ground = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(ground))
            ground = it.key();
    const double g = luminance(ground);
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double l = luminance(it.key());
        best = std::max(best, (std::max(l, g) + 0.05) / (std::min(l, g) + 0.05));
    }
    return best;
}

} // namespace

void tst_PlayerWindow::editorBesideItsRecording()
{
    // Opened with a recording, the editor shows beside the player, neither
    // covering the other on the 1280-pixel screen; the check pane keeps it
    // on the screen and the line checked in sight, under a title one can
    // read; hidden or placed by the learner, it stays so over a restart.
    QSettings().remove(QStringLiteral("editor/shown"));
    window.reset();
    startProgram(); // the player centred, as at a first start
    const QRect screen = window->screen()->availableGeometry();
    const QString lesson = drillLesson();
    QVERIFY2(!lesson.isEmpty(), qPrintable(media.lastError()));
    QVERIFY(window->openFile(lesson));
    TextEdit* editor = window->editor;
    QTRY_VERIFY(editor->isVisible());
    QTRY_VERIFY2(!editor->frameGeometry().intersects(window->frameGeometry()) && screen.contains(editor->frameGeometry())
                     && screen.contains(window->frameGeometry()),
                 qPrintable(QStringLiteral("player %1,%2 %3x%4, editor %5,%6 %7x%8")
                                .arg(window->frameGeometry().x())
                                .arg(window->frameGeometry().y())
                                .arg(window->frameGeometry().width())
                                .arg(window->frameGeometry().height())
                                .arg(editor->frameGeometry().x())
                                .arg(editor->frameGeometry().y())
                                .arg(editor->frameGeometry().width())
                                .arg(editor->frameGeometry().height())));
    const int width = editor->frameGeometry().width();

    // Twenty lines, the last one checked: the pane opens without pushing
    // the editor off the screen or the line out of sight.
    QTRY_COMPARE(window->lesson->drill()->count(), 4);
    auto* text = editor->textArea();
    text->setFocus();
    for (int i = 0; i < 20; ++i) {
        QTest::keyClicks(text, QStringLiteral("line %1").arg(i));
        QTest::keyClick(text, Qt::Key_Return);
    }
    QTest::keyClick(text, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClicks(text, QStringLiteral("one"));
    QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
    auto* dock = editor->findChild<QDockWidget*>(QStringLiteral("checkDock"));
    QTRY_VERIFY(dock->isVisible());
    QTRY_VERIFY2(screen.contains(editor->frameGeometry()) && editor->frameGeometry().width() <= width,
                 qPrintable(QStringLiteral("%1 px wide at %2").arg(editor->frameGeometry().width()).arg(editor->frameGeometry().x())));
    QTRY_VERIFY(text->viewport()->rect().contains(text->cursorRect()));
    const QImage title = dock->grab(QRect(0, 0, dock->width(), dock->fontMetrics().height() + 4)).toImage();
    QVERIFY2(strongestContrast(title) >= 4.5, qPrintable(QString::number(strongestContrast(title))));
    text->document()->setModified(false);

    // Hidden by the learner: hidden at the next start too, with a recording
    // that has no text yet (one with its text brings it: tst_practiceflow).
    window->toggleEditor();
    QVERIFY(editor->isHidden());
    window.reset();
    startProgram();
    QVERIFY(window->openFile(video)); // shown, if at all, before it returns
    QVERIFY(window->editor->isHidden());
    // Shown and moved: there at the next start.
    window->toggleEditor();
    window->editor->move(window->editor->pos() + QPoint(0, 40));
    const QPoint moved = window->editor->pos();
    window.reset();
    startProgram();
    QVERIFY(window->openFile(lesson));
    QTRY_VERIFY(window->editor->isVisible());
    QTRY_COMPARE(window->editor->pos(), moved);
}

void tst_PlayerWindow::recentFiles()
{
    // The last ten recordings, newest first, in the right-click menu after
    // a restart; one deleted since is greyed; the list can be cleared.
    QVERIFY(QDir().mkpath(media.path(QStringLiteral("recent"))));
    QFile before(desktop::recentlyused::defaultPath());
    const qsizetype existingDesktopEntries = before.open(QIODevice::ReadOnly) ? before.readAll().count("<bookmark ") : 0;
    before.close();
    QStringList opened;
    for (int i = 0; i < 12; ++i) {
        const QString copy = media.path(QStringLiteral("recent/lesson%1.mp4").arg(i));
        QVERIFY(QFile::exists(copy) || QFile::copy(video, copy));
        QVERIFY(window->openFile(copy));
        opened.prepend(QFileInfo(copy).absoluteFilePath());
    }
    QVERIFY(window->openFile(opened[3])); // again: to the top, once
    opened.move(3, 0);
    QCOMPARE(PlayerWindow::recentFiles(), opened.mid(0, 10));
    QVERIFY(window->windowTitle().endsWith(QStringLiteral(" — lesson8.mp4")));
    // The desktop's list of files used lately has each of them too.
    QFile desktopList(desktop::recentlyused::defaultPath());
    QVERIFY2(desktopList.open(QIODevice::ReadOnly), qPrintable(desktopList.fileName()));
    const QByteArray listed = desktopList.readAll();
    for (const QString& file : opened)
        QVERIFY2(listed.contains(QUrl::fromLocalFile(file).toEncoded()), qPrintable(file));
    QCOMPARE(listed.count("<bookmark "), opened.size() + existingDesktopEntries);

    window.reset();
    QVERIFY(QFile::remove(opened[1]));
    startProgram();
    QMenu* recent = nullptr;
    QStringList names;
    QList<bool> enabled;
    QTimer::singleShot(0, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        recent = menu->findChild<QMenu*>(QStringLiteral("recentMenu"));
        if (recent) {
            for (QAction* action : recent->actions()) {
                if (!action->isSeparator()) {
                    names << action->text();
                    enabled << action->isEnabled();
                }
            }
            recent->actions().constLast()->trigger(); // Clear the List
        }
        menu->close();
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(20, 20), window->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(window.get(), &menuEvent);
    QVERIFY(recent);
    QCOMPARE(names.size(), 11); // ten files and "Clear the List"
    QCOMPARE(names[0], QStringLiteral("lesson8.mp4"));
    QCOMPARE(names[1], QStringLiteral("lesson11.mp4"));
    QVERIFY(enabled[0] && !enabled[1] && enabled[2]);
    QVERIFY(PlayerWindow::recentFiles().isEmpty());
}

void tst_PlayerWindow::dropsOnTheWindow_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("opens"); // "player", "editor" or "message"
    QVERIFY(QDir().mkpath(media.path(QStringLiteral("drops"))));
    QTest::newRow("a recording") << video << "player";
    QTest::newRow("a document") << media.write(QStringLiteral("drops/notes.txt"), "Notes on the lesson.\n") << "editor";
    QTest::newRow("a web page") << media.write(QStringLiteral("drops/page.html"), "<p>A <b>page</b>.</p>") << "editor";
    QTest::newRow("junk") << media.write(QStringLiteral("drops/junk.mp4"), QByteArray(3000, '\x42')) << "message";
    QTest::newRow("a folder") << media.path(QStringLiteral("drops")) << "message";
}

void tst_PlayerWindow::dropsOnTheWindow()
{
    QFETCH(QString, file);
    QFETCH(QString, opens);
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(file)});
    const QPoint at(window->width() / 2, window->height() / 3);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    if (opens == QLatin1String("player")) {
        QVERIFY(window->media);
        QCOMPARE(window->lesson->recording(), QFileInfo(file).absoluteFilePath());
    } else if (opens == QLatin1String("editor")) {
        QTRY_VERIFY(window->editor->isVisible());
        QCOMPARE(window->editor->currentFileName(), QFileInfo(file).absoluteFilePath());
        QVERIFY(!window->media);
    } else {
        QTRY_VERIFY(window->errorBox && window->errorBox->isVisible());
        QVERIFY(window->lesson->recording().isEmpty());
    }
    delete data;
}

void tst_PlayerWindow::openPathsSaysWhatItCannotOpen_data()
{
    // Names as a command line or the socket gives them.
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<bool>("plays");         // the recording named last
    QTest::addColumn<QStringList>("message"); // its lines, in order; empty: none shown
    QStringList thousand;
    for (int i = 0; i < 999; ++i)
        thousand << media.path(QStringLiteral("gone %1.mp4").arg(i));
    const auto gone = [this](int i) {
        return QStringLiteral("\u201c%1\u201d does not exist.")
            .arg(QDir::toNativeSeparators(media.path(QStringLiteral("gone %1.mp4").arg(i))));
    };
    QTest::newRow("a thousand names, the last a recording")
        << thousand + QStringList{video} << true
        << QStringList{gone(0), gone(1), gone(2), QStringLiteral("(and 996 more)")};
    // A name that was not UTF-8 reaches the program with U+FFFD in it.
    const QString garbled = media.path(QStringLiteral("le\uFFFDon.mp3"));
    QTest::newRow("a name that is not UTF-8")
        << QStringList{garbled} << false
        << QStringList{QStringLiteral("The name \u201c%1\u201d is not valid text (UTF-8): rename the file to open it.")
                           .arg(QDir::toNativeSeparators(garbled))};
#ifdef Q_OS_UNIX
    QTest::newRow("a device, then a recording")
        << QStringList{QStringLiteral("/dev/zero"), video} << true
        << QStringList{QStringLiteral("\u201c/dev/zero\u201d is not a file but a device or a pipe. "
                                      "Open a recording or a document.")};
#endif
    QTest::newRow("a recording alone") << QStringList{video} << true << QStringList{};
}

void tst_PlayerWindow::openPathsSaysWhatItCannotOpen()
{
    QFETCH(QStringList, paths);
    QFETCH(bool, plays);
    QFETCH(QStringList, message);
    window->openPaths(paths);
    QCOMPARE(window->media != nullptr, plays);
    if (plays)
        QCOMPARE(window->lesson->recording(), QFileInfo(video).absoluteFilePath());
    if (message.isEmpty()) {
        QVERIFY2(!window->errorBox, qPrintable(window->errorBox ? window->errorBox->text() : QString()));
        return;
    }
    QTRY_VERIFY(window->errorBox && window->errorBox->isVisible());
    QCOMPARE(window->errorBox->text().split(QLatin1Char('\n')), message);
}

void tst_PlayerWindow::theTimesFitTheFont_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("points");
    QTest::newRow("the usual size") << QStringLiteral("DejaVu Sans") << 9;
    QTest::newRow("a desktop's larger default") << QStringLiteral("DejaVu Sans") << 11;
    QTest::newRow("large print") << QStringLiteral("DejaVu Sans") << 16;
    QTest::newRow("a serif font") << QStringLiteral("DejaVu Serif") << 12;
    QTest::newRow("a small font") << QStringLiteral("DejaVu Sans") << 6;
}

void tst_PlayerWindow::theTimesFitTheFont()
{
    // Whatever font the desktop's theme gives, the times and the sentence
    // beside the slider are whole, above the strip, inside the bar; the
    // bar keeps its 50 pixels where the font fits in them.
    QFETCH(QString, family);
    QFETCH(int, points);
    const QFont before = QApplication::font();
    const auto restore = qScopeGuard([before] { QApplication::setFont(before); });
    QApplication::setFont(QFont(family, points));
    startProgram();
    QVERIFY(window->openFile(video));
    window->sentenceLabel->setText(QStringLiteral("12 / 40"));
    window->sentenceLabel->show();
    QTRY_VERIFY(window->elapsedLabel->isVisible());
    QTRY_COMPARE(window->controlBar->layout()->geometry().height(), window->controlBar->height());
    const QRect bar = window->controlBar->rect();
    const QRect strip = window->buttonStrip->geometry();
    QVERIFY(bar.contains(strip));
    for (QLabel* label : {window->elapsedLabel, window->durationLabel, window->sentenceLabel}) {
        const QRect at = label->geometry();
        const int needed = label->fontMetrics().height();
        QVERIFY2(at.height() >= needed && bar.contains(at) && at.bottom() < strip.top(),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 needs %6 above the strip at %7")
                                .arg(label->text())
                                .arg(at.x())
                                .arg(at.y())
                                .arg(at.width())
                                .arg(at.height())
                                .arg(needed)
                                .arg(strip.top())));
        QVERIFY(at.width() >= label->fontMetrics().horizontalAdvance(label->text()));
    }
    const QRect slider = window->segmentSlider->geometry();
    QVERIFY(bar.contains(slider) && slider.bottom() < strip.top());
    if (window->elapsedLabel->fontMetrics().height() <= 16)
        QCOMPARE(window->controlBar->height(), ControlBar::designHeight);
}

void tst_PlayerWindow::waveformStrip()
{
    // A recording with sound shows the strip under the picture with its
    // outline; the strip follows F2 and the slider; dragging its start
    // handle with the mouse moves the mark as the flags do; hidden from the
    // menu, and for a file without sound.
    auto* strip = window->findChild<waveform::WaveformView*>();
    QVERIFY(strip && !strip->isVisible());
    QVERIFY(window->openFile(video));
    QTRY_VERIFY(strip->isVisible());
    QTRY_VERIFY(strip->peaks().buckets() > 500); // the 3 s file, in 5 ms steps
    QVERIFY(strip->y() > window->glWidget->y() && strip->y() < window->controlBar->y());

    QTest::keyClick(window.get(), Qt::Key_F2); // the start a tenth later
    QCOMPARE(strip->markIn(), window->media->markIn());
    QVERIFY(strip->markIn() >= 99000);
    window->runCommand(practice::Command::MarkOutHere); // the end at the position, as the flag does
    QCOMPARE(strip->markOut(), window->media->markOut());
    const int64_t endBefore = window->media->markOut();
    window->sliderMoved(0.95); // a click on the slider after the band moves the end there
    QVERIFY(window->media->markOut() != endBefore);
    QCOMPARE(strip->markOut(), window->media->markOut());
    QVERIFY(strip->viewStart() <= strip->markIn() && strip->viewEnd() >= strip->markOut()); // and shows it

    // Dragged with the mouse: the mark where the pointer let go.
    strip->showRange(0, 3000000);
    window->media->setMarkOutAt(2500000);
    const int y = strip->height() / 2;
    const QPoint grab(qRound(strip->xAt(strip->markIn())) + 1, y);
    const QPoint drop(qRound(strip->xAt(1200000)), y);
    QTest::mousePress(strip, Qt::LeftButton, {}, grab);
    QTest::mouseMove(strip, (grab + drop) / 2);
    QTest::mouseMove(strip, drop);
    QTest::mouseRelease(strip, Qt::LeftButton, {}, drop);
    const double pixel = 3e6 / strip->width();
    QVERIFY2(std::abs(window->media->markIn() - strip->timeAt(drop.x())) <= pixel + 1000,
             qPrintable(QStringLiteral("%1 for %2").arg(window->media->markIn()).arg(strip->timeAt(drop.x()))));
    // The slider's flag with it.
    QVERIFY(std::abs(window->segmentSlider->markInFlag() - window->lesson->span().fraction(window->media->markIn()) * window->segmentSlider->width()) < 1.5);

    // The menu hides it, for this file and the next.
    QTimer::singleShot(0, this, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            if (action->text() == QLatin1String("Show the Waveform"))
                action->trigger();
        }
        menu->close();
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(20, 20), window->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(window.get(), &menuEvent);
    QVERIFY(!strip->isVisible());
    QVERIFY(!QSettings().value(QStringLiteral("player/waveform")).toBool());
    QSettings().remove(QStringLiteral("player/waveform"));

    // Without sound there is nothing to show.
    const QString picture = media.make(QStringLiteral("mute.mp4"), TestMedia::testVideo(160, 120, 1.0),
                                       {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                                        QStringLiteral("yuv420p")});
    QVERIFY(window->openFile(picture)); // the strip is shown or hidden before it returns
    QVERIFY(!strip->isVisible());
}

LENMOSS_TEST_MAIN(tst_PlayerWindow)
#include "tst_playerwindow.moc"
