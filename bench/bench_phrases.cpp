// Finding the pauses in an hour of speech: sentences spoken by espeak-ng in
// two voices, joined with pauses of known lengths, under a little room
// noise and under a rumble 22 dB down, in MP3 and in AAC. For each: the CPU
// time the phrase finder takes (decoding, the speech band's loudness of
// every 10 ms and the cutting) beside the CPU time of `ffmpeg -vn -f null -`
// decoding the same file (the floor: no finder can read the sound for
// less), and how well the cuts fall on the known joins.
//
// usage: bench_phrases [minutes]   (needs espeak-ng, ffmpeg and ffprobe;
//                                   an hour by default)

#include "phrasefinder.h"
#include "cputime.h"
#include "spokenlesson.h"
#include "testmedia.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTextStream>

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <atomic>
#include <random>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    av_log_set_level(AV_LOG_ERROR);
    QTextStream out(stdout);
    const int minutes = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 60;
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
    // About 4 s a sentence with its pause: enough of them for the minutes,
    // pauses of 0.5-1.3 s.
    QStringList texts;
    QVector<double> pauses;
    std::mt19937 random(17);
    std::uniform_int_distribution<int> pause(500, 1300);
    for (int i = 0; i < minutes * 15; ++i) {
        texts << sentences[i % sentences.size()];
        pauses << pause(random) / 1000.0;
    }
    SpokenLesson lesson;
    if (!lesson.speak(media, texts, {QStringLiteral("en-gb"), QStringLiteral("en-us+f3")}, pauses, 0.7)) {
        out << lesson.error() << " (tools/setup.sh installs espeak-ng)\n";
        return 1;
    }
    const QVector<SpokenLesson::Sentence>& truth = lesson.sentences();
    const double hours = static_cast<double>(lesson.samples().size()) / SpokenLesson::rate / 3600.0;
    out << QStringLiteral("%1 min of speech, %2 sentences in two voices, joins of 0.5-1.3 s\n")
               .arg(hours * 60.0, 0, 'f', 1)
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
    const struct {
        QString name;
        SpokenLesson::Noise kind;
        double belowDb;
    } rooms[] = {{QStringLiteral("room noise 50 dB down"), SpokenLesson::Noise::Hiss, 50.0},
                 {QStringLiteral("rumble 22 dB down"), SpokenLesson::Noise::Rumble, 22.0}};
    out << "format, noise                        finder CPU s/h  ffmpeg decode CPU s/h  ratio  joins cut within 150 ms  "
           "cuts inside a sentence  median / worst edge error\n";
    for (const auto& room : rooms) {
        // A minute of the noise, again and again under the whole lesson.
        const QVector<float> noise = lesson.noise(media, room.kind, 60 * SpokenLesson::rate);
        const QString plain = noise.isEmpty() ? QString()
                                              : SpokenLesson::writeWav(media, QStringLiteral("lesson.wav"),
                                                                       lesson.withNoise(noise, room.belowDb));
        if (plain.isEmpty()) {
            out << "the lesson could not be written: " << lesson.error() << '\n';
            return 1;
        }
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
            qsizetype t = 0;
            for (int i = 0; i + 1 < phrases.size(); ++i) {
                const double cutFrom = static_cast<double>(phrases[i].out) / 1e6;
                const double cutTo = static_cast<double>(phrases[i + 1].in) / 1e6;
                while (t + 1 < truth.size() && truth[t + 1].from < cutFrom - 0.15)
                    ++t;
                // The pause after sentence t runs from truth[t].to to truth[t + 1].from.
                bool inPause = false;
                for (qsizetype k = t > 0 ? t - 1 : 0; k + 1 < truth.size() && k <= t + 1; ++k) {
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
                       .arg(format.name + QStringLiteral(", ") + room.name, -35)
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
    }
    return 0;
}
