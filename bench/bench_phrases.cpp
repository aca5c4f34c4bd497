// Finding the pauses in an hour of speech: sentences spoken by espeak-ng,
// joined with pauses of known lengths over a little room noise, in MP3 and
// in AAC. For each: the CPU time the phrase finder takes (decoding, the
// loudness of every 10 ms and the cutting) beside the CPU time of
// `ffmpeg -vn -f null -` decoding the same file (the floor: no finder can
// read the sound for less), and how well the cuts fall on the known joins.
//
// usage: bench_phrases [minutes]   (needs espeak-ng, ffmpeg and ffprobe;
//                                   an hour by default)

#include "phrasefinder.h"
#include "cputime.h"
#include "testmedia.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int rate = 22050; // espeak-ng's

// The samples of a 16-bit mono WAV file as espeak-ng writes it.
std::vector<int16_t> readWav(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const int data = static_cast<int>(bytes.indexOf("data"));
    if (data < 0 || bytes.size() < data + 8)
        return {};
    std::vector<int16_t> samples(static_cast<size_t>(bytes.size() - data - 8) / 2);
    std::memcpy(samples.data(), bytes.constData() + data + 8, samples.size() * 2);
    return samples;
}

void writeWav(const QString& path, const std::vector<int16_t>& samples)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const auto u32 = [&](uint32_t v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](uint16_t v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<uint32_t>(samples.size() * 2);
    file.write("RIFF");
    u32(36 + bytes);
    file.write("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    file.write("data");
    u32(bytes);
    file.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

struct Spoken {
    double from; // seconds
    double to;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    av_log_set_level(AV_LOG_ERROR);
    QTextStream out(stdout);
    const int minutes = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 60;
    const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    if (espeak.isEmpty()) {
        out << "espeak-ng is not installed (tools/setup.sh installs it)\n";
        return 1;
    }
    TestMedia media;
    const QStringList sentences{
        QStringLiteral("Good morning everyone and welcome to the lesson."),
        QStringLiteral("Today we are going to talk about the weather in spring."),
        QStringLiteral("It will rain in the morning, and the sun will come out later."),
        QStringLiteral("Please open your books at page twelve."),
        QStringLiteral("The train to the city leaves every half an hour from the second platform."),
        QStringLiteral("She has lived in this town since she was a child."),
        QStringLiteral("Could you tell me the way to the station?"),
        QStringLiteral("We had dinner with our friends on Saturday evening and talked until midnight."),
        QStringLiteral("The museum is closed on Mondays."),
        QStringLiteral("If you listen carefully you will hear the difference between the two words."),
        QStringLiteral("My brother works at a hospital."),
        QStringLiteral("Learning a language takes time, patience and a lot of practice."),
    };
    std::vector<std::vector<int16_t>> spoken;
    for (int i = 0; i < sentences.size(); ++i) {
        const QString wav = media.path(QStringLiteral("sentence%1.wav").arg(i));
        if (QProcess::execute(espeak, {QStringLiteral("-w"), wav, sentences[i]}) != 0) {
            out << "espeak-ng failed\n";
            return 1;
        }
        spoken.push_back(readWav(wav));
        // espeak-ng ends each sentence with a little silence of its own: cut
        // it, so that the joins are where the speech is.
        auto& s = spoken.back();
        while (!s.empty() && std::abs(s.back()) < 200)
            s.pop_back();
    }

    // Pauses of 0.5-1.3 s between the sentences, over noise 50 dB down.
    std::vector<int16_t> lesson;
    std::vector<Spoken> truth;
    std::mt19937 random(17);
    std::uniform_int_distribution<int> pause(500, 1300);
    const size_t total = static_cast<size_t>(minutes) * 60 * rate;
    lesson.reserve(total);
    const auto silence = [&](int ms) { lesson.insert(lesson.end(), static_cast<size_t>(ms) * rate / 1000, 0); };
    silence(700);
    for (size_t i = 0; lesson.size() < total - 20 * rate; ++i) {
        const auto& s = spoken[i % spoken.size()];
        const double from = static_cast<double>(lesson.size()) / rate;
        lesson.insert(lesson.end(), s.begin(), s.end());
        truth.push_back({from, static_cast<double>(lesson.size()) / rate});
        silence(pause(random));
    }
    std::normal_distribution<float> noise(0.0f, 100.0f);
    for (int16_t& sample : lesson)
        sample = static_cast<int16_t>(std::clamp(sample + noise(random), -32768.0f, 32767.0f));
    const QString plain = media.path(QStringLiteral("lesson.wav"));
    writeWav(plain, lesson);
    const double hours = static_cast<double>(lesson.size()) / rate / 3600.0;
    out << QStringLiteral("%1 min of speech, %2 sentences, joins of 0.5-1.3 s\n")
               .arg(static_cast<double>(lesson.size()) / rate / 60.0, 0, 'f', 1)
               .arg(truth.size());

    struct Format {
        QString name;
        QString file;
        QStringList options;
    };
    const Format formats[] = {
        {QStringLiteral("MP3 64 kb/s"), QStringLiteral("lesson.mp3"),
         {QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), QStringLiteral("64k")}},
        {QStringLiteral("AAC 64 kb/s"), QStringLiteral("lesson.m4a"),
         {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("64k")}},
    };
    out << "format        finder CPU s/h  ffmpeg decode CPU s/h  ratio  joins cut within 150 ms  "
           "cuts inside a sentence  median / worst edge error\n";
    for (const Format& format : formats) {
        const QString file = media.make(format.file, {QStringLiteral("-i"), plain}, format.options);
        if (file.isEmpty()) {
            out << media.lastError() << '\n';
            return 1;
        }
        // The floor: ffmpeg decoding the same sound to nothing.
        const double childBefore = childrenCpuSeconds();
        QProcess::execute(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                                                     file, QStringLiteral("-vn"), QStringLiteral("-f"),
                                                     QStringLiteral("null"), QStringLiteral("-")});
        const double decodeCpu = childrenCpuSeconds() - childBefore;

        const double before = processCpuSeconds();
        std::atomic<bool> cancelled{false};
        int64_t start = 0;
        QString error;
        const QVector<float> levels = drill::soundLevels(file, &start, cancelled, nullptr, &error);
        const QVector<drill::Phrase> phrases = drill::Pauses::phrases(levels, start);
        const double finderCpu = processCpuSeconds() - before;
        if (phrases.isEmpty()) {
            out << format.name << ": " << error << '\n';
            return 1;
        }

        // A join is found when a cut (the gap between two phrases) meets the
        // pause between two sentences, give or take 150 ms; a cut that meets
        // no pause is inside a sentence. Edge error: how far each found
        // phrase's ends lie outside the speech it holds (cutting into it).
        int joinsFound = 0;
        int insideSentence = 0;
        std::vector<double> edgeErrors;
        size_t t = 0;
        for (int i = 0; i + 1 < phrases.size(); ++i) {
            const double cutFrom = static_cast<double>(phrases[i].out) / 1e6;
            const double cutTo = static_cast<double>(phrases[i + 1].in) / 1e6;
            while (t + 1 < truth.size() && truth[t + 1].from < cutFrom - 0.15)
                ++t;
            // The pause after sentence t runs from truth[t].to to truth[t + 1].from.
            bool inPause = false;
            for (size_t k = t > 0 ? t - 1 : 0; k + 1 < truth.size() && k <= t + 1; ++k) {
                if (cutFrom > truth[k].to - 0.15 && cutTo < truth[k + 1].from + 0.15) {
                    inPause = true;
                    edgeErrors.push_back(std::max(0.0, truth[k].to - cutFrom));
                    edgeErrors.push_back(std::max(0.0, cutTo - truth[k + 1].from));
                    break;
                }
            }
            inPause ? ++joinsFound : ++insideSentence;
        }
        std::sort(edgeErrors.begin(), edgeErrors.end());
        const double median = edgeErrors.empty() ? 0.0 : edgeErrors[edgeErrors.size() / 2];
        const double worst = edgeErrors.empty() ? 0.0 : edgeErrors.back();
        out << QStringLiteral("%1  %2  %3  %4  %5 of %6 (phrases must be 1.5-15 s)  %7  %8 / %9 ms\n")
                   .arg(format.name, -12)
                   .arg(finderCpu / hours, 14, 'f', 2)
                   .arg(decodeCpu / hours, 21, 'f', 2)
                   .arg(finderCpu / decodeCpu, 5, 'f', 2)
                   .arg(joinsFound, 8)
                   .arg(truth.size() - 1)
                   .arg(insideSentence, 6)
                   .arg(median * 1000, 0, 'f', 0)
                   .arg(worst * 1000, 0, 'f', 0);
        out.flush();
    }
    return 0;
}
