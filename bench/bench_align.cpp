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
// Then recordings laid out as podcasts are (an introduction, an
// advertisement, closing remarks the transcript lacks, or music first), in
// espeak-ng's and festival's voices: the same figures, and the words' edges
// against festival's own word times.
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
    for (const align::TimedSentence& sentence : alignment.sentences) {
        out << "sentence " << int(sentence.found) << ' ' << sentence.start << ' ' << sentence.end;
        for (const align::TimedWord& word : sentence.words)
            out << ' ' << word.text << ' ' << word.start << ' ' << word.end;
        out << '\n';
    }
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

    // Recordings laid out as podcasts are, in two synthesizers' voices: the
    // transcript's sentences (two minutes of everyday ones) with what it
    // lacks before, amid and after them, or music first; two of them
    // skipped by the speaker; or a transcript of the middle third only
    // (the sentences it lacks placed again by their sound alone). Each as
    // above, and the words' edges against festival's own word times.
    out << "\nlayout (2 min of sentences)        voices     found  cut safely  edges median / 95th / worst ms  words "
           "median ms  CPU s/min  peak MB\n";
    const QStringList untranscribed{
        QStringLiteral("Hello and welcome back to the show, I am your host for this week."),
        QStringLiteral("Before we begin, thank you all for the kind messages you sent."),
        QStringLiteral("This part of the programme is brought to you by Green Valley Coffee."),
        QStringLiteral("Order online today and your first bag is free."),
        QStringLiteral("That is all for today, thanks for listening, and see you next week.")};
    const QList<QPair<QString, QStringList>> voiceSets{
        {QStringLiteral("espeak-ng"), {QStringLiteral("en-us"), QStringLiteral("en-gb+f3"), QStringLiteral("en-gb-x-rp")}},
        {QStringLiteral("festival"), {QStringLiteral("festival:kal_diphone"), QStringLiteral("festival:cmu_us_slt_arctic_hts")}}};
    const QStringList layouts{QStringLiteral("introduction before"), QStringLiteral("advertisement in the middle"),
                              QStringLiteral("closing remarks after"), QStringLiteral("all three"),
                              QStringLiteral("20 s of music first"), QStringLiteral("two sentences skipped"),
                              QStringLiteral("transcript of the middle third")};
    QStringList texts;
    QVector<double> pauses;
    SpokenLesson::everydayLesson(32, 7, &texts, &pauses);
    for (const auto& [voiceName, voices] : voiceSets) {
        for (const QString& layout : layouts) {
            // The parts in order: the transcript's sentences, and what it lacks.
            QStringList said;
            QVector<int> sentenceOf; // of each part, its transcript sentence or -1
            const auto lacking = [&](int from, int count) {
                for (int i = from; i < from + count; ++i) {
                    said << untranscribed[i];
                    sentenceOf << -1;
                }
            };
            const bool all = layout == QLatin1String("all three");
            if (all || layout == QLatin1String("introduction before"))
                lacking(0, 2);
            const bool skipping = layout == QLatin1String("two sentences skipped");
            for (int t = 0; t < texts.size(); ++t) {
                if (t == texts.size() / 2 && (all || layout == QLatin1String("advertisement in the middle")))
                    lacking(2, 2);
                if (skipping && (t == 5 || t == 20))
                    continue;
                said << texts[t];
                sentenceOf << t;
            }
            if (all || layout == QLatin1String("closing remarks after"))
                lacking(4, 1);
            SpokenLesson lesson;
            if (!lesson.speak(media, said, voices, {0.7, 0.5, 0.9, 0.6}, 0.7)) {
                out << lesson.error() << " (tools/setup.sh installs it)\n";
                break;
            }
            QVector<float> sound = lesson.samples();
            double shift = 0.0;
            if (layout == QLatin1String("20 s of music first")) {
                QVector<float> music = lesson.noise(media, SpokenLesson::Noise::Music, 20 * SpokenLesson::rate);
                for (float& sample : music)
                    sample *= 0.3f;
                sound = music + sound;
                shift = 20.0;
            }
            const QVector<float> room = lesson.noise(media, SpokenLesson::Noise::Hiss, 60 * SpokenLesson::rate);
            for (qsizetype i = 0; i < sound.size(); ++i)
                sound[i] += 0.003f * room[i % room.size()];
            const QString wav = SpokenLesson::writeWav(media, QStringLiteral("layout.wav"), sound);
            const QString file = media.make(QStringLiteral("layout.mp3"), {QStringLiteral("-i"), wav},
                                            {QStringLiteral("-ar"), QStringLiteral("44100"), QStringLiteral("-b:a"),
                                             QStringLiteral("64k")});
            const bool third = layout == QLatin1String("transcript of the middle third");
            const int firstOfTranscript = third ? static_cast<int>(texts.size() / 3) : 0;
            const QStringList transcriptTexts = third ? texts.mid(firstOfTranscript, texts.size() / 3) : texts;
            const QString transcript =
                media.write(QStringLiteral("layout.txt"), transcriptTexts.join(QLatin1Char(' ')).toUtf8());
            const std::optional<ChildRun> run = alignInAProcess(file, transcript);
            if (!run) {
                out << "the aligner failed\n";
                return 1;
            }
            // Each transcript sentence's truth: its part's first and last
            // word where the synthesizer tells, else its sound.
            QVector<SpokenLesson::Sentence> parts = lesson.sentences();
            for (SpokenLesson::Sentence& part : parts) {
                if (!part.words.isEmpty()) {
                    part.from = part.words.first().from;
                    part.to = part.words.last().to;
                }
                part.from += shift;
                part.to += shift;
                for (SpokenLesson::Word& word : part.words) {
                    word.from += shift;
                    word.to += shift;
                }
            }
            std::vector<double> errors;
            std::vector<double> wordErrors;
            int found = 0;
            int notSaid = 0; // placed, though the recording does not say it
            int safe = 0;
            int index = 0;
            for (const QString& line : run->lines) {
                const QStringList fields = line.split(QLatin1Char(' '));
                if (fields[0] != QLatin1String("sentence"))
                    continue;
                const int part = static_cast<int>(sentenceOf.indexOf(firstOfTranscript + index++));
                const bool detail = qEnvironmentVariableIsSet("BENCH_ALIGN_DETAIL");
                if (fields.value(1) != QLatin1String("1")) {
                    if (detail && part >= 0)
                        out << QStringLiteral("  sentence %1 not found: %2\n").arg(index).arg(said[part]);
                    continue;
                }
                if (part < 0) {
                    ++notSaid;
                    continue;
                }
                ++found;
                const double start = fields.value(2).toDouble() / 1e6;
                const double end = fields.value(3).toDouble() / 1e6;
                errors.push_back(std::abs(start - parts[part].from));
                errors.push_back(std::abs(end - parts[part].to));
                const bool whole = start - 0.15 <= parts[part].from && end + 0.15 >= parts[part].to;
                const bool alone = (part == 0 || start - 0.15 >= parts[part - 1].to)
                                   && (part + 1 == parts.size() || end + 0.15 <= parts[part + 1].from);
                safe += whole && alone;
                if (detail && !(whole && alone))
                    out << QStringLiteral("  sentence %1 (%2-%3 s) placed %4-%5 s: %6\n")
                               .arg(index)
                               .arg(parts[part].from, 0, 'f', 2)
                               .arg(parts[part].to, 0, 'f', 2)
                               .arg(start, 0, 'f', 2)
                               .arg(end, 0, 'f', 2)
                               .arg(said[part]);
                // Its words, as "word start end" after the sentence line.
                for (int w = 4; w + 2 < fields.size(); w += 3) {
                    for (const SpokenLesson::Word& word : parts[part].words) {
                        const double at = fields[w + 1].toDouble() / 1e6;
                        if (word.text == fields[w] && std::abs(word.from - at) < 0.5) {
                            wordErrors.push_back(std::abs(word.from - at));
                            wordErrors.push_back(std::abs(word.to - fields[w + 2].toDouble() / 1e6));
                            break;
                        }
                    }
                }
            }
            const double minutes = static_cast<double>(sound.size()) / SpokenLesson::rate / 60.0;
            out << QStringLiteral("%1  %2  %3  %4  %5 / %6 / %7  %8  %9  %10\n")
                       .arg(layout, -33)
                       .arg(voiceName, -9)
                       .arg(QStringLiteral("%1 of %2%3")
                                .arg(found)
                                .arg(transcriptTexts.size() - (skipping ? 2 : 0))
                                .arg(notSaid > 0 ? QStringLiteral(" (+%1 not said)").arg(notSaid) : QString()),
                            8)
                       .arg(safe, 10)
                       .arg(percentile(errors, 0.5) * 1000, 0, 'f', 0)
                       .arg(percentile(errors, 0.95) * 1000, 0, 'f', 0)
                       .arg(percentile(errors, 1.0) * 1000, 0, 'f', 0)
                       .arg(wordErrors.empty() ? QStringLiteral("-") : QString::number(percentile(wordErrors, 0.5) * 1000, 'f', 0), 10)
                       .arg(run->cpu / minutes, 9, 'f', 2)
                       .arg(run->peakMb, 7, 'f', 0);
            out.flush();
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
