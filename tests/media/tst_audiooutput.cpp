/*
 * Checks the AudioOutput interface against two backends: one made by AudioOutput::create with an
 * environment variable choosing PulseAudio, and one QtAudioOutput built directly. Each
 * backend-agnostic test fetches a factory from the Output column that addOutputs fills. The tests
 * read the defaults before any open, check that requested volumes are clamped, and check that the
 * static applyVolume scales sample buffers in place. They also check that opening a null device
 * fails and leaves the output inert, and, with a real sound device, how flush moves the written
 * and played frame counters.
 */
#include "audiooutput.h"
#include "qtaudiooutput.h"
#include "testenvironment.h"
#include "testmain.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QTest>
#include <QtEndian>

#include <functional>
#include <memory>

namespace {

// Builds the format passed by the applyVolume rows; only the channel count and sample format vary
// between those rows.
QAudioFormat format(QAudioFormat::SampleFormat sampleFormat, int channels)
{
    QAudioFormat f;
    f.setSampleRate(44100);
    f.setChannelCount(channels);
    f.setSampleFormat(sampleFormat);
    return f;
}

// Packs signed 16-bit samples as little-endian bytes, two per value, so {1000, -1001} gives four
// bytes; this is the layout the Int16 rows feed to applyVolume and write.
QByteArray samples16(const QList<qint16>& values)
{
    QByteArray bytes(values.size() * 2, '\0');
    for (int i = 0; i < values.size(); ++i)
        qToLittleEndian<qint16>(values[i], bytes.data() + 2 * i);
    return bytes;
}

using Output = std::function<std::unique_ptr<AudioOutput>()>;

// Each row holds a factory rather than an object, so every test function builds its own fresh
// output. The PulseAudio row sets LENMOSS_SOUND_OUTPUT only around create and unsets it right
// after, so later plain create calls, such as the one in setVolume, are not steered by it.
void addOutputs()
{
    QTest::addColumn<Output>("output");
    QTest::newRow("PulseAudio's stream, asked for by name") << Output([] {
        qputenv("LENMOSS_SOUND_OUTPUT", "pulse");
        auto output = AudioOutput::create();
        qunsetenv("LENMOSS_SOUND_OUTPUT");
        return output;
    });
    QTest::newRow("Qt's sink") << Output([] { return std::unique_ptr<AudioOutput>(std::make_unique<QtAudioOutput>()); });
}

} // namespace

// Lets QTest keep the std::function factory in a data column; QFETCH(Output, ...) needs the type
// registered this way.
Q_DECLARE_METATYPE(Output)

class tst_AudioOutput : public QObject
{
    Q_OBJECT
private slots:
    void startsAtHalfVolume_data() { addOutputs(); }
    void startsAtHalfVolume();
    void setVolume_data();
    void setVolume();
    void applyVolume_data();
    void applyVolume();
    void withoutDeviceStaysSilent_data() { addOutputs(); }
    void withoutDeviceStaysSilent();
    void flushDropsWhatWasNotPlayed_data() { addOutputs(); }
    void flushDropsWhatWasNotPlayed();
};

// Before open, both gains already sit at 0.5 and format already reports 48000 Hz, two channels and
// Int16, so callers can read the format before a device exists.
void tst_AudioOutput::startsAtHalfVolume()
{
    QFETCH(Output, output);
    const auto audio = output();
    QCOMPARE(audio->leftGain(), 0.5f);
    QCOMPARE(audio->rightGain(), 0.5f);
    QVERIFY(!audio->isOpen());
    QCOMPARE(audio->format().sampleRate(), 48000);
    QCOMPARE(audio->format().channelCount(), 2);
    QCOMPARE(audio->format().sampleFormat(), QAudioFormat::Int16);
}

// Expected gains are floats built from double requests. Values outside the range are clamped, 7 to
// 1 and -3 to 0. Values as close to an end as 0.9995 and 0.0005 come back as exactly 1 and 0.
// Mid-range values such as 0.5 and 0.25 pass through unchanged.
void tst_AudioOutput::setVolume_data()
{
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("right");
    QTest::addColumn<float>("leftGain");
    QTest::addColumn<float>("rightGain");
    QTest::newRow("snapped to the ends") << 0.9995 << 0.0005 << 1.0f << 0.0f;
    QTest::newRow("as given") << 0.5 << 0.25 << 0.5f << 0.25f;
    QTest::newRow("beyond the range") << 7.0 << -3.0 << 1.0f << 0.0f;
}

void tst_AudioOutput::setVolume()
{
    QFETCH(double, left);
    QFETCH(double, right);
    QFETCH(float, leftGain);
    QFETCH(float, rightGain);
    // Uses the backend create picks by default; no device is opened, since only the stored gains
    // are read.
    const auto audio = AudioOutput::create();
    audio->setVolume(left, right);
    QCOMPARE(audio->leftGain(), leftGain);
    QCOMPARE(audio->rightGain(), rightGain);
}

// Every row is scaled with left gain 0.5 and right gain 0.25. Stereo trace: 1000*0.5=500,
// 1000*0.25=250, -1001*0.5=-500.5 becomes -500, and 3000*0.25=750, so results are cut toward zero.
// Mono 32767*0.5=16383.5 likewise gives 16383. With one channel or six, every sample takes the
// left gain.
void tst_AudioOutput::applyVolume_data()
{
    QTest::addColumn<QAudioFormat>("format");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    const auto stereo = format(QAudioFormat::Int16, 2);
    // Ten bytes: two whole frames scaled, the trailing half frame untouched.
    QTest::newRow("stereo, part frame left alone")
        << stereo << samples16({1000, 1000, -1001, 3000, 777})
        << samples16({500, 250, -500, 750, 777});
    QTest::newRow("mono takes the left gain")
        << format(QAudioFormat::Int16, 1) << samples16({1000, -1000, 32767})
        << samples16({500, -500, 16383});
    QTest::newRow("5.1 takes the left gain")
        << format(QAudioFormat::Int16, 6) << samples16({100, 200, 300, 400, 500, 600})
        << samples16({50, 100, 150, 200, 250, 300});
    QTest::newRow("8-bit stereo, unsigned")
        << format(QAudioFormat::UInt8, 2) << QByteArray("\xff\xff\x80\x10", 4)
        << QByteArray("\x7f\x3f\x40\x04", 4);
}

void tst_AudioOutput::applyVolume()
{
    QFETCH(QAudioFormat, format);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    // Scales the buffer in place, with its length in bytes, which is why input itself is compared
    // with expected afterwards.
    AudioOutput::applyVolume(input.data(), static_cast<int>(input.size()), format, 0.5f, 0.25f);
    QCOMPARE(input, expected);
}

// A default-constructed QAudioDevice is null, so open must fail. Every later call must then do
// nothing: write accepts zero bytes, flush, suspend and resume change nothing visible, and both
// frame counters stay at zero.
void tst_AudioOutput::withoutDeviceStaysSilent()
{
    QFETCH(Output, output);
    const auto audio = output();
    QVERIFY(!audio->open(QAudioDevice(), 44100, 16, 2));
    QVERIFY(!audio->isOpen());
    QByteArray data = samples16({1000, 1000});
    QCOMPARE(audio->write(data.data(), static_cast<int>(data.size())), 0);
    QCOMPARE(data, samples16({1000, 1000})); // nothing passed on, nothing scaled
    audio->flush();
    audio->suspend();
    audio->resume();
    QCOMPARE(audio->framesWritten(), 0);
    QCOMPARE(audio->framesPlayed(), 0);
}

void tst_AudioOutput::flushDropsWhatWasNotPlayed()
{
    // Written ahead, played a little, flushed: the count of frames written
    // steps back to what the device had played or still plays (its own
    // latency, not its queue), the played count never steps back, and
    // writing goes on from there.
    LENMOSS_REQUIRE(testenvironment::missingSound());
    QFETCH(Output, output);
    const auto audio = output();
    QVERIFY(audio->open(QMediaDevices::defaultAudioOutput(), 48000, 16, 2));
    // Rate and frame size are read back after open, since the opened format decides them. At 48000
    // Hz with 4-byte frames, the silence chunk is 4800 frames (19200 bytes), a tenth of a second.
    const int rate = audio->format().sampleRate();
    const int frameBytes = audio->format().bytesPerFrame();
    QByteArray silence(rate / 10 * frameBytes, '\0');
    // Written as the device takes it, within five seconds.
    const auto fill = [&](int64_t frames) {
        // The chunk keeps being offered until framesWritten reaches the target, because a write
        // may take only part of it while the device queue is full.
        return QTest::qWaitFor(
            [&] {
                audio->write(silence.data(), static_cast<int>(silence.size()));
                return audio->framesWritten() >= frames;
            },
            5000);
    };
    // Half a second queued and over a quarter played must leave more than a twentieth of a second
    // (2400 frames at 48000 Hz) unplayed, so the flush has something to drop.
    QVERIFY2(fill(rate / 2), "the device took less than half a second in five");
    QTRY_VERIFY2_WITH_TIMEOUT(audio->framesPlayed() > rate / 4, "nothing played in five seconds", 5000);
    const int64_t playedBefore = audio->framesPlayed();
    const int64_t writtenBefore = audio->framesWritten();
    QVERIFY2(writtenBefore - playedBefore > rate / 20,
             qPrintable(QStringLiteral("only %1 frames ahead").arg(writtenBefore - playedBefore)));
    audio->flush();
    const int64_t playedAfter = audio->framesPlayed();
    const int64_t writtenAfter = audio->framesWritten();
    const QString counts = QStringLiteral("played %1 → %2, written %3 → %4")
                               .arg(playedBefore).arg(playedAfter).arg(writtenBefore).arg(writtenAfter);
    QVERIFY2(playedAfter >= playedBefore && writtenAfter >= playedAfter, qPrintable(counts));
    QVERIFY2(writtenAfter < writtenBefore, qPrintable(counts));
    // Writing resumes from writtenAfter. Another half second must be accepted, and playback must
    // pass writtenAfter plus a quarter second, showing the played count keeps rising from the
    // stepped-back written count.
    QVERIFY2(fill(writtenAfter + rate / 2), "writing did not go on after the flush");
    QTRY_VERIFY2_WITH_TIMEOUT(audio->framesPlayed() > writtenAfter + rate / 4,
                              qPrintable(QStringLiteral("after the flush, played %1").arg(audio->framesPlayed())),
                              5000);
    audio->close();
    QVERIFY(!audio->isOpen());
}

LENMOSS_TEST_GUILESS_MAIN(tst_AudioOutput)
#include "tst_audiooutput.moc"
