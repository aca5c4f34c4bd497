// Renders one SVG file of ours to a PNG or JPEG image: the interface images
// are drawn as SVG and made into the files the program loads at build time.
//
// usage: lenmoss_svgrender input.svg output.(png|jpg)
//            [--size WxH]        size of the drawing (default: the SVG's own)
//            [--canvas WxH]      image size, the drawing centred on it
//            [--rotate DEGREES]  turn the drawing about its centre
//            [--background #RRGGBB]  fill behind it (JPEG: black by default)

#include <QColor>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

#include <optional>

namespace {

std::optional<QSize> parseSize(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    bool w = false;
    bool h = false;
    if (parts.size() != 2)
        return std::nullopt;
    const QSize size(parts[0].toInt(&w), parts[1].toInt(&h));
    if (!w || !h || size.isEmpty())
        return std::nullopt;
    return size;
}

int fail(const QString& message)
{
    QTextStream(stderr) << "lenmoss_svgrender: " << message << '\n';
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    // No display is needed to draw into an image.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("drawing size"), QStringLiteral("WxH"));
    const QCommandLineOption canvasOption(QStringLiteral("canvas"), QStringLiteral("image size"), QStringLiteral("WxH"));
    const QCommandLineOption rotateOption(QStringLiteral("rotate"), QStringLiteral("degrees"), QStringLiteral("deg"));
    const QCommandLineOption backgroundOption(QStringLiteral("background"), QStringLiteral("fill"), QStringLiteral("colour"));
    parser.addOptions({sizeOption, canvasOption, rotateOption, backgroundOption});
    parser.addPositionalArgument(QStringLiteral("input"), QStringLiteral("SVG file"));
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("PNG or JPEG file"));
    parser.process(app);
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2)
        return fail(QStringLiteral("usage: lenmoss_svgrender input.svg output.png [options]"));

    QSvgRenderer renderer(files[0]);
    if (!renderer.isValid())
        return fail(QStringLiteral("%1 is not a valid SVG file").arg(files[0]));

    QSize size = renderer.defaultSize();
    if (parser.isSet(sizeOption)) {
        const auto given = parseSize(parser.value(sizeOption));
        if (!given)
            return fail(QStringLiteral("bad --size %1").arg(parser.value(sizeOption)));
        size = *given;
    }
    QSize canvas = size;
    if (parser.isSet(canvasOption)) {
        const auto given = parseSize(parser.value(canvasOption));
        if (!given)
            return fail(QStringLiteral("bad --canvas %1").arg(parser.value(canvasOption)));
        canvas = *given;
    }
    const bool jpeg = files[1].endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive);
    QColor background = jpeg ? QColor(Qt::black) : QColor(Qt::transparent);
    if (parser.isSet(backgroundOption)) {
        background = QColor::fromString(parser.value(backgroundOption));
        if (!background.isValid())
            return fail(QStringLiteral("bad --background %1").arg(parser.value(backgroundOption)));
    }

    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        painter.translate(canvas.width() / 2.0, canvas.height() / 2.0);
        painter.rotate(parser.value(rotateOption).toDouble());
        renderer.render(&painter, QRectF(-size.width() / 2.0, -size.height() / 2.0, size.width(), size.height()));
    }
    if (jpeg)
        image = image.convertToFormat(QImage::Format_RGB32);
    if (!image.save(files[1], nullptr, jpeg ? 92 : -1))
        return fail(QStringLiteral("cannot write %1").arg(files[1]));
    return 0;
}
