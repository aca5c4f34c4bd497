#ifndef SKINFIXTURE_H
#define SKINFIXTURE_H

#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaType>
#include <QSizeF>
#include <QString>
#include <QStringList>

// Skin files for the tests, written where the skin looks for them: the
// "skin" folder beside the test's executable (each skin test has a folder
// of its own, so they can run side by side).

// A template whose elements have the sizes given here and one plain colour
// each, so that a pixel tells which element was drawn there. The elements
// stand at odd places on the sheet: only their sizes may count.
struct TemplateSizes
{
    double border = 8;     // width of the left and right edges
    double top = 30;       // height of the title bar
    double bottom = 6;     // height of the bottom edge
    double corner = 10;    // width of the top corners (their height is the title bar's)
    double topRight = 10;  // width of the top-right corner alone, when it differs
    QSizeF close{20, 16};
    QSizeF maximize{18, 16};
    QSizeF minimize{16, 16};
    QStringList omit;      // ids left out of the template
};

namespace skincolor {
inline const QColor top(0x20, 0x30, 0x40);
inline const QColor corner(0x21, 0x31, 0x41);
inline const QColor left(0x40, 0x50, 0x60);
inline const QColor right(0x41, 0x51, 0x61);
inline const QColor bottom(0x50, 0x60, 0x70);
inline const QColor normal(0x00, 0xc0, 0x00);
inline const QColor hover(0xe0, 0xe0, 0x00);
inline const QColor pressed(0xe0, 0x00, 0xe0);
} // namespace skincolor

Q_DECLARE_METATYPE(TemplateSizes)

inline QByteArray makeTemplate(const TemplateSizes& s)
{
    QString svg = QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"900\" height=\"900\">\n");
    int place = 0;
    auto rect = [&](const QString& id, double w, double h, const QColor& color) {
        if (s.omit.contains(id))
            return;
        const int x = 13 + 61 * (place % 12);
        const int y = 7 + 70 * (place / 12);
        ++place;
        svg += QStringLiteral("<rect id=\"%1\" x=\"%2\" y=\"%3\" width=\"%4\" height=\"%5\" fill=\"%6\"/>\n")
                   .arg(id).arg(x).arg(y).arg(w).arg(h).arg(color.name());
    };
    // The top-left corner leaves its outer 3 x 3 pixels transparent: the
    // window's mask must leave them out.
    if (!s.omit.contains(QStringLiteral("border_topleft"))) {
        svg += QStringLiteral("<g id=\"border_topleft\">"
                              "<rect x=\"500\" y=\"600\" width=\"%1\" height=\"%2\" fill=\"#000\" fill-opacity=\"0\"/>"
                              "<rect x=\"503\" y=\"600\" width=\"%3\" height=\"%2\" fill=\"%4\"/>"
                              "<rect x=\"500\" y=\"603\" width=\"3\" height=\"%5\" fill=\"%4\"/></g>\n")
                   .arg(s.corner).arg(s.top).arg(s.corner - 3).arg(skincolor::corner.name())
                   .arg(s.top - 3);
    }
    rect(QStringLiteral("border_top"), 100, s.top, skincolor::top);
    rect(QStringLiteral("border_topright"), s.topRight, s.top, skincolor::corner);
    rect(QStringLiteral("border_right"), s.border, 50, skincolor::right);
    rect(QStringLiteral("border_bottomright"), s.border, s.bottom, skincolor::bottom);
    rect(QStringLiteral("border_bottom"), 100, s.bottom, skincolor::bottom);
    rect(QStringLiteral("border_bottomleft"), s.border, s.bottom, skincolor::bottom);
    rect(QStringLiteral("border_left"), s.border, 50, skincolor::left);
    const std::pair<const char*, QSizeF> buttons[] = {
        {"close", s.close}, {"maximize", s.maximize}, {"minimize", s.minimize}};
    for (const auto& [name, size] : buttons) {
        const QString base = QString::fromLatin1(name) + QStringLiteral("_button_");
        rect(base + QStringLiteral("normal"), size.width(), size.height(), skincolor::normal);
        rect(base + QStringLiteral("hover"), size.width(), size.height(), skincolor::hover);
        rect(base + QStringLiteral("pressed"), size.width(), size.height(), skincolor::pressed);
    }
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

class SkinFolder
{
public:
    SkinFolder() { QDir().mkpath(path()); }
    ~SkinFolder() { QDir(path()).removeRecursively(); }

    static QString path() { return QCoreApplication::applicationDirPath() + QStringLiteral("/skin"); }

    // Writes skin/<name>; returns false when it could not.
    static bool write(const QString& name, const QByteArray& content)
    {
        QFile file(path() + QLatin1Char('/') + name);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(content) == content.size();
    }
    // The toolkit keeps settings files it has read and reads one again only
    // when its size or time changed: two writes within the same clock tick
    // must differ in size to be seen.
    static bool writeSettings(const QByteArray& lines)
    {
        return write(QStringLiteral("skin.dat"),
                     "[Skin]\n" + lines + "\n;" + QByteArray(++writes, '-') + '\n');
    }
    void remove(const QString& name) const { QFile::remove(path() + QLatin1Char('/') + name); }

private:
    inline static int writes = 0;
};

#endif // SKINFIXTURE_H
