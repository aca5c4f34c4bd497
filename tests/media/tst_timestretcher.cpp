#include "testmain.h"
#include "timestretcher.h"

#include <QTest>

#include <cmath>
#include <vector>

// Stretched sound, analysed: tones keep their pitch and last 1/speed as
// long, the start lines up after a reset, and 1.0 is the input itself.
class tst_TimeStretcher : public QObject
{
    Q_OBJECT
private slots:
    void pitchKeptLengthStretched_data();
    void pitchKeptLengthStretched();
    void oneIsTheInputItself();
    void stepsToAndFromOneAreSmooth_data();
    void stepsToAndFromOneAreSmooth();
    void speedIsClamped();

private:
    static constexpr int rate = 48000;
    // A stereo tone, `seconds` long.
    static std::vector<int16_t> tone(double frequency, double seconds);
    // The frequency of the left channel over [from, to) seconds, from its
    // rising zero crossings.
    static double frequencyOf(const std::vector<int16_t>& sound, double from, double to);
    // When the sound first gets closer to `frequency` than to `other`, in
    // windows of 5 ms.
    static double switchTime(const std::vector<int16_t>& sound, double frequency, double other);
};

std::vector<int16_t> tst_TimeStretcher::tone(double frequency, double seconds)
{
    const int frames = static_cast<int>(seconds * rate);
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const auto value = static_cast<int16_t>(12000.0 * std::sin(2.0 * M_PI * frequency * i / rate));
        out[2 * static_cast<size_t>(i)] = value;
        out[2 * static_cast<size_t>(i) + 1] = value;
    }
    return out;
}

double tst_TimeStretcher::frequencyOf(const std::vector<int16_t>& sound, double from, double to)
{
    const auto first = static_cast<size_t>(from * rate);
    const auto last = std::min(static_cast<size_t>(to * rate), sound.size() / 2);
    double firstCrossing = -1;
    double lastCrossing = -1;
    int crossings = 0;
    for (size_t i = first + 1; i < last; ++i) {
        const int a = sound[2 * (i - 1)];
        const int b = sound[2 * i];
        if (a < 0 && b >= 0) {
            const double at = static_cast<double>(i - 1) + double(-a) / double(b - a);
            if (firstCrossing < 0)
                firstCrossing = at;
            lastCrossing = at;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * rate / (lastCrossing - firstCrossing) : 0.0;
}

double tst_TimeStretcher::switchTime(const std::vector<int16_t>& sound, double frequency, double other)
{
    const double window = 0.005;
    const double length = static_cast<double>(sound.size() / 2) / rate;
    for (double t = 0; t + 4 * window < length; t += window) {
        const double f = frequencyOf(sound, t, t + 4 * window);
        if (f > 0 && std::abs(f - frequency) < std::abs(f - other))
            return t + 2 * window;
    }
    return -1;
}

void tst_TimeStretcher::pitchKeptLengthStretched_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("engine");
    for (double speed : {0.5, 0.7, 1.5})
        QTest::addRow("%.1fx, R3", speed) << speed << int(TimeStretcher::Engine::Finer);
    QTest::addRow("0.7x, R3 short window") << 0.7 << int(TimeStretcher::Engine::FinerShortWindow);
}

void tst_TimeStretcher::pitchKeptLengthStretched()
{
    QFETCH(double, speed);
    QFETCH(int, engine);
    TimeStretcher stretcher(static_cast<TimeStretcher::Engine>(engine));
    stretcher.configure(rate, 2, speed);
    // 440 Hz for a second, then 660 Hz, fed in pieces as the decoder does;
    // silence after them pushes the rest out.
    std::vector<int16_t> input = tone(440, 1.0);
    const std::vector<int16_t> second = tone(660, 1.0);
    input.insert(input.end(), second.begin(), second.end());
    input.resize(input.size() + 2 * rate, 0);
    std::vector<int16_t> output;
    for (size_t at = 0; at < input.size(); at += 2 * 1152) {
        const int frames = static_cast<int>(std::min<size_t>(1152, (input.size() - at) / 2));
        stretcher.process(input.data() + at, frames, output);
    }
    const double stretched = 1.0 / speed;
    // The pitch is kept (within 2 %), in the middle of each tone.
    QVERIFY2(std::abs(frequencyOf(output, 0.25 * stretched, 0.75 * stretched) / 440.0 - 1.0) < 0.02,
             qPrintable(QString::number(frequencyOf(output, 0.25 * stretched, 0.75 * stretched))));
    QVERIFY(std::abs(frequencyOf(output, 1.25 * stretched, 1.75 * stretched) / 660.0 - 1.0) < 0.02);
    // The second tone starts after 1/speed seconds (within 20 ms): the
    // start is lined up, and the time is stretched.
    const double at = switchTime(output, 660, 440);
    QVERIFY2(std::abs(at - stretched) < 0.020, qPrintable(QStringLiteral("the switch at %1 s, not %2 s").arg(at).arg(stretched)));
    // Nothing is lost inside: the output is as long as the input stretched.
    const double outputSeconds = static_cast<double>(output.size() / 2) / rate;
    QVERIFY(outputSeconds > 2.0 * stretched);

    // After a reset the next sound lines up again.
    stretcher.reset();
    output.clear();
    for (size_t at2 = 0; at2 < input.size(); at2 += 2 * 1000) {
        const int frames = static_cast<int>(std::min<size_t>(1000, (input.size() - at2) / 2));
        stretcher.process(input.data() + at2, frames, output);
    }
    QVERIFY(std::abs(switchTime(output, 660, 440) - stretched) < 0.020);
}

void tst_TimeStretcher::oneIsTheInputItself()
{
    TimeStretcher stretcher;
    stretcher.configure(rate, 2, 0.7);
    stretcher.configure(rate, 2, 1.0);
    QVERIFY(stretcher.isBypassed());
    const std::vector<int16_t> input = tone(523.25, 0.3);
    std::vector<int16_t> output;
    stretcher.process(input.data(), static_cast<int>(input.size() / 2), output);
    QVERIFY(output == input);
    QCOMPARE(stretcher.pendingInputSeconds(), 0.0);
}

void tst_TimeStretcher::stepsToAndFromOneAreSmooth_data()
{
    QTest::addColumn<double>("speed");
    QTest::newRow("0.7") << 0.7;
    QTest::newRow("0.5") << 0.5;
    QTest::newRow("1.5") << 1.5;
}

void tst_TimeStretcher::stepsToAndFromOneAreSmooth()
{
    // A steady tone, given as a decoder gives it, in pieces of 1152 frames,
    // while the speed goes from 1.0 to another and back, twice: no step
    // from one sample to the next is much larger than the tone's own
    // steepest (a click would be many times larger), and the sound never
    // stops.
    QFETCH(double, speed);
    const double frequency = 440.0;
    const std::vector<int16_t> input = tone(frequency, 4.0);
    const int piece = 1152;
    const int pieces = static_cast<int>(input.size() / 2) / piece;
    TimeStretcher stretcher;
    std::vector<int16_t> output;
    for (int i = 0; i < pieces; ++i) {
        const bool stretched = (i / 35) % 2 == 1; // 0.84 s plain, 0.84 s stretched, ...
        stretcher.configure(rate, 2, stretched ? speed : 1.0);
        stretcher.process(input.data() + static_cast<size_t>(i) * piece * 2, piece, output);
    }
    QVERIFY(output.size() > input.size() / 2);
    const double steepest = 12000.0 * 2.0 * M_PI * frequency / rate;
    double worst = 0.0;
    size_t worstAt = 0;
    for (size_t i = 2; i < output.size() / 2; ++i) {
        const double step = std::abs(double(output[2 * i]) - double(output[2 * (i - 1)]));
        if (step > worst) {
            worst = step;
            worstAt = i;
        }
    }
    QVERIFY2(worst < 1.6 * steepest, qPrintable(QStringLiteral("a step of %1 at %2 s (the tone's steepest: %3)")
                                                     .arg(worst)
                                                     .arg(double(worstAt) / rate)
                                                     .arg(steepest)));
    // No silence longer than one period of the tone anywhere.
    int quiet = 0;
    int longestQuiet = 0;
    for (size_t i = 0; i < output.size() / 2; ++i) {
        quiet = std::abs(output[2 * i]) < 300 ? quiet + 1 : 0;
        longestQuiet = std::max(longestQuiet, quiet);
    }
    QVERIFY2(longestQuiet < rate / frequency, qPrintable(QString::number(longestQuiet)));
}

void tst_TimeStretcher::speedIsClamped()
{
    TimeStretcher stretcher;
    stretcher.configure(rate, 1, 0.01);
    QCOMPARE(stretcher.speed(), TimeStretcher::slowest);
    stretcher.configure(rate, 1, 100.0);
    QCOMPARE(stretcher.speed(), TimeStretcher::fastest);
}

LENMOSS_TEST_MAIN(tst_TimeStretcher)
#include "tst_timestretcher.moc"
