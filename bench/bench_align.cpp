// Aligning a plain transcript to recordings of 2, 10 and 30 minutes: sentences
// spoken by espeak-ng in two voices with pauses of 0.4-1.2 s, under room
// noise 30 dB down, as MP3 at 64 kb/s. For each length: the CPU seconds a
// minute of sound costs (every thread: decoding, the speech band, the
// recogniser), beside `ffmpeg -f null` decoding the same file (the floor);
// the most memory the aligner held (its own process, peak resident set);
// and how well the sentences are placed: the sentence edges' error
// (median, 95th percentile, worst) and how many sentences, cut as the
// drill cuts them (150 ms margins, the gap to a neighbour shared), hold the
// whole sentence and nothing of their neighbours.
//
// usage: bench_align [minutes ...]   (2 10 30 by default; needs espeak-ng,
//                                     ffmpeg, the speech model; with
//                                     BENCH_ALIGN_DETAIL set, each sentence
//                                     not cut safely is named)
//        bench_align --align FILE TRANSCRIPT   (one alignment, for the
//                                     measurement: what the parent reads)

#include "cputime.h"
#include "sentences.h"
#include "spokenlesson.h"
#include "testmedia.h"
#include "transcriptaligner.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTextStream>

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

namespace {

// The child's part: aligns, then prints its CPU time, its peak memory and
// each sentence as "found start end" in microseconds.
int alignOnce(const QString& file, const QString& transcriptPath)
{
    QFile transcript(transcriptPath);
    if (!transcript.open(QIODevice::ReadOnly))
        return 2;
    const QString text = QString::fromUtf8(transcript.readAll());
    std::atomic<bool> never{false};
    const double before = processCpuSeconds();
    const align::Alignment alignment = align::alignTranscript(file, text, never);
    const double cpu = processCpuSeconds() - before;
    // The peak of this program's own memory: getrusage's maximum would be
    // the parent's too (it outlives exec), /proc's high-water mark is not.
    long peakKb = 0;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                peakKb = line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    QTextStream out(stdout);
    out << "cpu " << cpu << '\n' << "maxrss_kb " << peakKb << '\n';
    if (!alignment.error.isEmpty())
        out << "error " << alignment.error << '\n';
    for (const align::TimedSentence& sentence : alignment.sentences)
        out << "sentence " << int(sentence.found) << ' ' << sentence.start << ' ' << sentence.end << '\n';
    return 0;
}

struct ChildRun {
    double cpu = 0.0;
    double peakMb = 0.0;
    QString error;
    QStringList lines; // the rest of what it printed
};

// The aligner in a process of its own, so that its peak memory is its own.
std::optional<ChildRun> alignInAProcess(const QString& file, const QString& transcript)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--align"), file, transcript});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return std::nullopt;
    ChildRun run;
    for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts[0] == QLatin1String("cpu"))
            run.cpu = parts.value(1).toDouble();
        else if (parts[0] == QLatin1String("maxrss_kb"))
            run.peakMb = parts.value(1).toDouble() / 1024.0;
        else if (parts[0] == QLatin1String("error"))
            run.error = line.mid(6);
        else
            run.lines << line;
    }
    return run;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    av_log_set_level(AV_LOG_ERROR);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("--align"))
        return alignOnce(args[1], args[2]);
    QTextStream out(stdout);
    QVector<int> lengths;
    for (const QString& arg : args)
        lengths << std::max(1, arg.toInt());
    if (lengths.isEmpty())
        lengths = {2, 10, 30};

    TestMedia media;
    QString lesson2Mb; // the first recording, and what it says
    QStringList lessonTexts;
    out << "minutes  sentences  aligner CPU s/min  ffmpeg decode CPU s/min  ratio  peak memory MB  found  "
           "cut safely  edge error median / 95th / worst ms\n";
    for (const int minutes : lengths) {
        // About 3.7 s a sentence with its pause.
        QStringList texts;
        QVector<double> pauses;
        SpokenLesson::everydayLesson(minutes * 16, static_cast<unsigned>(minutes), &texts, &pauses);
        SpokenLesson lesson;
        if (!lesson.speak(media, texts, {QStringLiteral("en-us"), QStringLiteral("en-gb+f3")}, pauses, 0.7)) {
            out << lesson.error() << " (tools/setup.sh installs espeak-ng)\n";
            return 1;
        }
        const QVector<SpokenLesson::Sentence>& truth = lesson.sentences();
        const double lessonMinutes = static_cast<double>(lesson.samples().size()) / SpokenLesson::rate / 60.0;
        const QVector<float> room = lesson.noise(media, SpokenLesson::Noise::Hiss, 60 * SpokenLesson::rate);
        const QString wav = SpokenLesson::writeWav(media, QStringLiteral("lesson.wav"), lesson.withNoise(room, 30));
        const QString file = media.make(QStringLiteral("lesson-%1.mp3").arg(minutes), {QStringLiteral("-i"), wav},
                                        {QStringLiteral("-ar"), QStringLiteral("44100"), QStringLiteral("-b:a"),
                                         QStringLiteral("64k")});
        if (file.isEmpty()) {
            out << media.lastError() << '\n';
            return 1;
        }
        QFile::remove(wav);
        const QString transcript = media.write(QStringLiteral("lesson-%1.txt").arg(minutes),
                                               texts.join(QLatin1Char(' ')).toUtf8());

        // The floor: ffmpeg decoding the same sound to nothing.
        double before = childrenCpuSeconds();
        QProcess::execute(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                                                     file, QStringLiteral("-f"), QStringLiteral("null"),
                                                     QStringLiteral("-")});
        const double decodeCpu = childrenCpuSeconds() - before;

        const std::optional<ChildRun> run = alignInAProcess(file, transcript);
        if (!run) {
            out << "the aligner failed\n";
            return 1;
        }
        const double cpu = run->cpu;
        const double peakMb = run->peakMb;
        if (!run->error.isEmpty())
            out << "refused: " << run->error << '\n';
        QVector<drill::Cue> cues;
        QVector<int> placedSentence; // the truth's index of each cue
        int index = 0;
        for (const QString& line : run->lines) {
            const QStringList parts = line.split(QLatin1Char(' '));
            if (parts[0] == QLatin1String("sentence")) {
                if (parts.value(1) == QLatin1String("1")) {
                    cues.append({parts.value(2).toLongLong(), parts.value(3).toLongLong(), texts.value(index)});
                    placedSentence << index;
                }
                ++index;
            }
        }
        // Edges against the truth (the MP3 starts at 0 here), and each
        // sentence cut as the drill cuts it.
        std::vector<double> errors;
        for (int c = 0; c < cues.size(); ++c) {
            const SpokenLesson::Sentence& said = truth[placedSentence[c]];
            errors.push_back(std::abs(static_cast<double>(cues[c].start) / 1e6 - said.from));
            errors.push_back(std::abs(static_cast<double>(cues[c].end) / 1e6 - said.to));
        }
        const QVector<drill::Sentence> cut =
            drill::sentencesFromCues(cues, 150000, static_cast<int64_t>(lessonMinutes * 60e6));
        int safe = 0;
        for (int c = 0; c < cut.size() && c < placedSentence.size(); ++c) {
            const int t = placedSentence[c];
            const double in = static_cast<double>(cut[c].in) / 1e6;
            const double outAt = static_cast<double>(cut[c].out) / 1e6;
            const bool whole = in <= truth[t].from + 0.02 && outAt >= truth[t].to - 0.02;
            const bool alone = (t == 0 || in >= truth[t - 1].to - 0.02)
                               && (t + 1 >= truth.size() || outAt <= truth[t + 1].from + 0.02);
            safe += whole && alone;
            if ((!whole || !alone) && qEnvironmentVariableIsSet("BENCH_ALIGN_DETAIL"))
                out << QStringLiteral("  sentence %1 (%2-%3 s) cut %4-%5 s: %6\n")
                           .arg(t + 1).arg(truth[t].from, 0, 'f', 2).arg(truth[t].to, 0, 'f', 2)
                           .arg(in, 0, 'f', 2).arg(outAt, 0, 'f', 2).arg(texts[t]);
            if (qEnvironmentVariableIsSet("BENCH_ALIGN_DETAIL") && c + 1 < placedSentence.size() && placedSentence[c + 1] != t + 1)
                out << QStringLiteral("  sentence %1 not found: %2\n").arg(t + 2).arg(texts[t + 1]);
        }
        out << QStringLiteral("%1  %2  %3  %4  %5  %6  %7  %8  %9 / %10 / %11\n")
                   .arg(lessonMinutes, 7, 'f', 1)
                   .arg(truth.size(), 9)
                   .arg(cpu / lessonMinutes, 17, 'f', 2)
                   .arg(decodeCpu / lessonMinutes, 23, 'f', 3)
                   .arg(cpu / std::max(1e-6, decodeCpu), 5, 'f', 0)
                   .arg(peakMb, 14, 'f', 0)
                   .arg(QStringLiteral("%1 of %2").arg(cues.size()).arg(truth.size()), 10)
                   .arg(safe, 10)
                   .arg(percentile(errors, 0.5) * 1000, 0, 'f', 0)
                   .arg(percentile(errors, 0.95) * 1000, 0, 'f', 0)
                   .arg(percentile(errors, 1.0) * 1000, 0, 'f', 0);
        out.flush();
        if (lesson2Mb.isEmpty()) {
            lesson2Mb = file;
            lessonTexts = texts;
        }
    }

    // Transcripts of 2 MB beside the first recording: its own sentences
    // and a book's worth it does not say, and text without a full stop
    // (one "sentence" of 300,000 words) or in sentences of 2,000 words.
    // The aligner's peak memory follows the stretch it works on, not the
    // text (its own transcript is the peer).
    out << "\ntranscript beside the " << lessonTexts.size()
        << "-sentence recording  size MB  aligner CPU s  peak memory MB  found\n";
    const qsizetype twoMb = 2 * 1024 * 1024;
    QStringList everyday;
    QVector<double> unused;
    SpokenLesson::everydayLesson(400, 99, &everyday, &unused);
    QByteArray book = lessonTexts.join(QLatin1Char(' ')).toUtf8();
    for (int i = 0; book.size() < twoMb; ++i)
        book += ' ' + everyday[i % everyday.size()].toUtf8();
    QByteArray unstopped;
    QByteArray longSentences;
    for (int i = 0; unstopped.size() < twoMb; ++i) {
        QByteArray words = everyday[i % everyday.size()].toUtf8();
        words.replace('.', "").replace('?', "").replace('!', "");
        unstopped += words.toLower() + ' ';
        longSentences += words + (i % 200 == 199 ? ". " : " ");
    }
    const QList<QPair<QString, QByteArray>> transcripts{
        {QStringLiteral("its own"), lessonTexts.join(QLatin1Char(' ')).toUtf8()},
        {QStringLiteral("its own and a book's more"), book.left(twoMb)},
        {QStringLiteral("no full stop"), unstopped.left(twoMb)},
        {QStringLiteral("sentences of 2,000 words"), longSentences.left(twoMb)},
    };
    for (const auto& [name, text] : transcripts) {
        const QString path = media.write(QStringLiteral("transcript.txt"), text);
        const std::optional<ChildRun> run = alignInAProcess(lesson2Mb, path);
        if (!run) {
            out << "the aligner failed\n";
            return 1;
        }
        const int found = static_cast<int>(run->lines.filter(QStringLiteral("sentence 1 ")).size());
        const int sentences = static_cast<int>(run->lines.filter(QStringLiteral("sentence ")).size());
        out << QStringLiteral("%1  %2  %3  %4  %5\n")
                   .arg(name, -44)
                   .arg(static_cast<double>(text.size()) / (1024.0 * 1024.0), 7, 'f', 2)
                   .arg(run->cpu, 13, 'f', 2)
                   .arg(run->peakMb, 14, 'f', 0)
                   .arg(run->error.isEmpty() ? QStringLiteral("%1 of %2").arg(found).arg(sentences)
                                             : QStringLiteral("refused: ") + run->error);
        out.flush();
    }
    return 0;
}
