#include "subtitles.h"

#include "avhandles.h"
#include "textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <algorithm>
#include <memory>

namespace drill {
namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("drill", text);
}

// Subtitle files come in every encoding: what is not UTF-8 is read as
// Latin-1 (the most common other one, and never wrong byte for byte).
QString textOf(const char* bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(QByteArrayView(bytes));
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text;
}

bool isTextSubtitle(const AVStream* stream)
{
    if (stream->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE)
        return false;
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(stream->codecpar->codec_id);
    return descriptor && (descriptor->props & AV_CODEC_PROP_TEXT_SUB);
}

// Every cue of one subtitle stream, decoded, in microseconds of the
// stream's own stamps. `cancelled` (may be null) stops the reading.
QVector<Cue> decodeStream(AVFormatContext* format, int index, const char* encoding,
                          const std::atomic<bool>* cancelled, QString* error)
{
    AVStream* stream = format->streams[index];
    // In a film the cues are a trickle among the pictures and the sound:
    // the demuxer skips the other streams' packets.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (static_cast<int>(i) != index)
            format->streams[i]->discard = AVDISCARD_ALL;
    }
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    av::CodecContextPtr codec(decoder ? avcodec_alloc_context3(decoder) : nullptr);
    if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0) {
        *error = tr("This kind of subtitles cannot be read.");
        return {};
    }
    codec->pkt_timebase = stream->time_base;
    AVDictionary* options = nullptr;
    if (encoding) // the decoder turns it into UTF-8
        av_dict_set(&options, "sub_charenc", encoding, 0);
    const int opened = avcodec_open2(codec.get(), decoder, &options);
    av_dict_free(&options);
    if (opened < 0) {
        *error = tr("This kind of subtitles cannot be read.");
        return {};
    }
    QVector<Cue> cues;
    av::PacketPtr packet(av_packet_alloc());
    while (!(cancelled && *cancelled) && av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index != index || packet->pts == AV_NOPTS_VALUE) {
            av_packet_unref(packet.get());
            continue;
        }
        AVSubtitle subtitle{};
        int got = 0;
        if (avcodec_decode_subtitle2(codec.get(), &subtitle, &got, packet.get()) >= 0 && got) {
            const int64_t at = av_rescale_q(packet->pts, stream->time_base, AV_TIME_BASE_Q);
            Cue cue;
            cue.start = at + static_cast<int64_t>(subtitle.start_display_time) * 1000;
            // The packet's duration, else the decoder's end when it is a
            // sane one (a cue that ends before it starts has neither).
            constexpr uint32_t aDay = 24u * 3600u * 1000u;
            if (packet->duration > 0)
                cue.end = at + av_rescale_q(packet->duration, stream->time_base, AV_TIME_BASE_Q);
            else if (subtitle.end_display_time > subtitle.start_display_time && subtitle.end_display_time < aDay)
                cue.end = at + static_cast<int64_t>(subtitle.end_display_time) * 1000;
            QStringList lines;
            for (unsigned i = 0; i < subtitle.num_rects; ++i) {
                const AVSubtitleRect* rect = subtitle.rects[i];
                if (rect->type == SUBTITLE_ASS && rect->ass)
                    lines << plainCueText(textOf(rect->ass));
                else if (rect->type == SUBTITLE_TEXT && rect->text)
                    lines << textOf(rect->text).simplified();
            }
            cue.text = lines.join(QLatin1Char(' ')).simplified();
            if (cue.end > cue.start)
                cues.append(cue);
            avsubtitle_free(&subtitle);
        }
        av_packet_unref(packet.get());
    }
    std::sort(cues.begin(), cues.end(), [](const Cue& a, const Cue& b) { return a.start < b.start; });
    return cues;
}

const char* const cannotOpen = QT_TRANSLATE_NOOP("drill", "The file cannot be opened as subtitles.");

av::FormatContextPtr openFile(const QString& path, QString* error)
{
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) {
        *error = tr(cannotOpen);
        return nullptr;
    }
    av::FormatContextPtr format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) {
        *error = tr(cannotOpen);
        return nullptr;
    }
    return format;
}

} // namespace

QStringList sidecarFiles(const QString& mediaPath)
{
    const QFileInfo media(mediaPath);
    const QDir dir = media.dir();
    const QString base = media.completeBaseName();
    static const QStringList kinds{QStringLiteral("srt"), QStringLiteral("vtt"), QStringLiteral("ass"),
                                   QStringLiteral("ssa")};
    QStringList found;
    for (const QString& kind : kinds) {
        const QString exact = dir.filePath(base + QLatin1Char('.') + kind);
        if (QFileInfo(exact).isFile())
            found << exact;
    }
    // "lesson.en.srt", "lesson.zh-Hans.vtt": a language between.
    for (const QString& kind : kinds) {
        QStringList named = dir.entryList({base + QStringLiteral(".*.") + kind}, QDir::Files, QDir::Name);
        for (const QString& name : named) {
            const QString path = dir.filePath(name);
            if (!found.contains(path))
                found << path;
        }
    }
    return found;
}

Subtitles readSubtitleFile(const QString& path)
{
    Subtitles result;
    result.source = path;
    result.fromStart = true;
    // A subtitle file of more than 20 MB is something else: a lecture's
    // cues take a few hundred kilobytes.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = tr("The file cannot be read.");
        return result;
    }
    if (file.size() > 20 * 1024 * 1024) {
        result.error = tr("The file is too large to be subtitles.");
        return result;
    }
    // Read as text here, line by line, and handed to the reader as clean
    // UTF-8: one odd byte or a NUL costs its own line, never the file.
    bool lossy = false;
    const QByteArray raw = file.readAll();
    file.close();
    const QByteArray clean = withoutWebVttBlocks(storage::plainText(raw, &lossy));
    if (lossy)
        result.notice = tr("Some lines of %1 are not UTF-8 text: they were read as Windows-1252.")
                            .arg(QFileInfo(path).fileName());
    // A file that is clean UTF-8 already (most are) is read where it is.
    QTemporaryFile cleaned(QDir::temp().filePath(QStringLiteral("lenmoss-subtitles-XXXXXX.")
                                                 + QFileInfo(path).suffix().toLower()));
    const bool asItIs = clean == raw || (raw.startsWith("\xEF\xBB\xBF") && clean == raw.mid(3));
    if (!asItIs && (!cleaned.open() || cleaned.write(clean) != clean.size() || !cleaned.flush())) {
        result.error = tr("The file cannot be read.");
        return result;
    }
    auto format = openFile(asItIs ? path : cleaned.fileName(), &result.error);
    if (!format)
        return result;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (isTextSubtitle(format->streams[i])) {
            result.cues = decodeStream(format.get(), static_cast<int>(i), nullptr, nullptr, &result.error);
            // Read, but nothing in it: said, so that the drill's falling
            // back to the pauses is not a mystery.
            if (result.cues.isEmpty() && result.error.isEmpty())
                result.error = tr("No cue in it could be read.");
            return result;
        }
    }
    result.error = tr("The file holds no text subtitles.");
    return result;
}

Subtitles readEmbeddedSubtitles(const QString& mediaPath, const std::atomic<bool>* cancelled)
{
    Subtitles result;
    result.source = mediaPath;
    result.fromStart = false;
    QString ignored;
    auto format = openFile(mediaPath, &ignored);
    if (!format)
        return result; // the player says what is wrong with the media itself
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (isTextSubtitle(format->streams[i])) {
            result.cues = decodeStream(format.get(), static_cast<int>(i), nullptr, cancelled, &result.error);
            if (cancelled && *cancelled)
                result.cues.clear();
            break;
        }
    }
    return result;
}

Subtitles findSubtitleFile(const QString& mediaPath)
{
    Subtitles firstBroken;
    for (const QString& file : sidecarFiles(mediaPath)) {
        Subtitles found = readSubtitleFile(file);
        if (!found.cues.isEmpty())
            return found;
        if (firstBroken.error.isEmpty() && !found.error.isEmpty())
            firstBroken = found;
    }
    return firstBroken;
}

Subtitles findSubtitles(const QString& mediaPath)
{
    const Subtitles beside = findSubtitleFile(mediaPath);
    if (!beside.cues.isEmpty())
        return beside;
    Subtitles inside = readEmbeddedSubtitles(mediaPath);
    if (inside.cues.isEmpty() && !beside.error.isEmpty()) {
        inside.error = beside.error;
        inside.source = beside.source;
    }
    return inside;
}

QByteArray withoutWebVttBlocks(const QByteArray& text)
{
    // FFmpeg's WebVTT reader stops at a STYLE or REGION block (web players
    // save captions with them): those blocks, and comments, are left out.
    // A block runs from its first line to the next empty line.
    if (!text.startsWith("WEBVTT") && !text.startsWith("\xEF\xBB\xBFWEBVTT"))
        return text;
    QByteArray kept;
    kept.reserve(text.size());
    bool skipping = false;
    bool blockStart = false; // the line after an empty one (the header's block counts as one)
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = text.indexOf('\n', from);
        end = end < 0 ? text.size() : end + 1;
        const QByteArray line = text.mid(from, end - from);
        from = end;
        const QByteArray bare = line.trimmed();
        if (bare.isEmpty()) {
            skipping = false;
            blockStart = true;
            kept += line;
            continue;
        }
        if (blockStart) {
            const QByteArray word = bare.left(bare.indexOf(' ') < 0 ? bare.size() : bare.indexOf(' '));
            skipping = word == "STYLE" || word == "REGION" || word == "NOTE";
        }
        blockStart = false;
        if (!skipping)
            kept += line;
    }
    return kept;
}

QString plainCueText(const QString& assEvent)
{
    // "ReadOrder,Layer,Style,Name,MarginL,MarginR,MarginV,Effect,Text":
    // the text is everything after the eighth comma (it may hold commas).
    QString text = assEvent;
    int at = 0;
    for (int commas = 0; commas < 8 && at >= 0; ++commas) {
        at = text.indexOf(QLatin1Char(','), at);
        if (at >= 0)
            ++at;
    }
    if (at > 0)
        text = text.mid(at);
    static const QRegularExpression overrides(QStringLiteral("\\{[^}]*\\}"));
    static const QRegularExpression markup(QStringLiteral("<[^>]*>"));
    text.remove(overrides);
    text.remove(markup);
    text.replace(QStringLiteral("\\N"), QStringLiteral(" "));
    text.replace(QStringLiteral("\\n"), QStringLiteral(" "));
    text.replace(QStringLiteral("\\h"), QStringLiteral(" "));
    return text.simplified();
}

} // namespace drill
