/*
 * Dresses a top-level widget in a drawn frame from outside it. loadSkinSettings reads skin.dat and
 * the SVG template into colours, opacity, font, renderer and measures; startSkinning applies them,
 * installs this object as the window's event filter and creates a FrameResizeHandler. On each
 * paint the filter redraws the base frame only when its FrameKey changes, sets the mask from it,
 * lays button images over a copy and paints that before the widget paints itself. Presses arrive
 * from the resize handler; releases, double clicks and moves arrive through the filter.
 */
#include "skinframe.h"

#include "frameresizehandler.h"
#include "programfolder.h"
#include "windowsystem.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QSvgRenderer>

#include <cmath>

Q_LOGGING_CATEGORY(lcSkin, "lenmoss.skin")

using namespace skingeometry;

namespace {

// Nobody writes a settings file or a template this big by hand; reading
// one would stall the start (or never end, for a device file).
constexpr qint64 maxSettingsBytes = 1 << 20;
constexpr qint64 maxTemplateBytes = 16 << 20;

// The close, minimise, maximise and system-menu hints stay on the frameless window. setWindowFlags
// hides a shown widget, which is why stopSkinning shows it again afterwards.
const Qt::WindowFlags skinFlags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
    | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;

// A value as the text it was written as. An INI value with commas in it
// comes back as a list (a font description always has commas).
QString textValue(const QSettings& settings, const QString& key, const QString& fallback)
{
    const QVariant value = settings.value(key, fallback);
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

QColor colorValue(const QSettings& settings, const char* key, const QColor& fallback)
{
    // fallback.name() is the fallback as #rrggbb text, so a missing key parses back to the
    // fallback itself.
    const QString name = textValue(settings, QString::fromLatin1(key), fallback.name()).trimmed();
    const QColor color = QColor::fromString(name);
    if (color.isValid())
        return color;
    qCWarning(lcSkin) << "skin.dat:" << key << "is no colour:" << name << "- using" << fallback.name();
    return fallback;
}

double alphaValue(const QSettings& settings)
{
    QString text = textValue(settings, QStringLiteral("Alpha"), QStringLiteral("1.0")).trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.')); // "0,9" is how many write it
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        qCWarning(lcSkin) << "skin.dat: Alpha is no number:" << text << "- using 1.0";
        return 1.0;
    }
    return SkinFrame::limitedAlpha(value);
}

QFont fontValue(const QSettings& settings)
{
    const QFont fallback(QStringLiteral("Arial"));
    const QString key = QStringLiteral("Titelschrift");
    if (!settings.contains(key))
        return fallback;
    const QString text = textValue(settings, key, QString());
    QFont font = fallback;
    if (!font.fromString(text)) {
        qCWarning(lcSkin) << "skin.dat: Titelschrift is no font description:" << text;
        return fallback;
    }
    // A title in a 500-point font would not fit any title bar.
    if (font.pointSizeF() > 72)
        font.setPointSizeF(72);
    // pixelSize() is -1 for a font sized in points, so only a pixel-sized font is capped here.
    if (font.pixelSize() > 96)
        font.setPixelSize(96);
    return font;
}

// Every path returns a renderer, loaded or not, so callers use it without a null test; an unloaded
// one is not valid and its elements measure zero.
std::unique_ptr<QSvgRenderer> loadTemplate(const QString& path)
{
    auto renderer = std::make_unique<QSvgRenderer>();
    const QFileInfo info(path);
    if (!info.isFile()) {
        qCWarning(lcSkin) << "no skin template at" << path;
        return renderer;
    }
    if (info.size() > maxTemplateBytes) {
        qCWarning(lcSkin) << "skin template too big:" << path << info.size() << "bytes";
        return renderer;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcSkin) << "cannot read the skin template" << path << file.errorString();
        return renderer;
    }
    if (!renderer->load(file.read(maxTemplateBytes + 1)))
        qCWarning(lcSkin) << "the skin template is no SVG the program can draw:" << path;
    return renderer;
}

} // namespace

// The window is made frameless at once but is not owned. Mouse tracking makes moves arrive without
// a button held, which the hover images need.
SkinFrame::SkinFrame(QWidget* w)
    : window(w)
{
    window->setMouseTracking(true);
    clientRect = window->rect();
    window->setWindowFlags(skinFlags);
    framePixmap = QPixmap(window->width() + 12, window->height() + 12);
}

SkinFrame::~SkinFrame()
{
    // window is a QPointer, null once the widget is gone, and then nothing is removed or deleted.
    if (window) {
        window->removeEventFilter(this);
        if (resizeHandler)
            window->removeEventFilter(resizeHandler);
        delete resizeHandler;
    }
}

double SkinFrame::limitedAlpha(double value)
{
    // std::clamp would pass a NaN through unchanged, so non-finite values are caught first; 0.1
    // gives 0.25, 1.5 gives 1.
    if (!std::isfinite(value))
        return 1.0;
    return std::clamp(value, visibleAlpha, 1.0);
}

void SkinFrame::loadSkinSettings()
{
    const QString dir = programfolder::path();
    const QString settingsPath = dir + QStringLiteral("/skin/skin.dat");
    const QFileInfo info(settingsPath);
    // A missing file gives every default; so does one nobody could have meant.
    const bool readable = !info.exists() || (info.isFile() && info.size() <= maxSettingsBytes);
    if (!readable)
        qCWarning(lcSkin) << "skin.dat is not a settings file; using the default skin";
    QSettings settings(readable ? settingsPath : QString(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Skin"));
    backgroundColor = colorValue(settings, "Hintergrundfarbe", QColor(255, 255, 255));
    titleColor = colorValue(settings, "Titelfarbe", QColor(255, 100, 0));
    alpha = alphaValue(settings);
    titleFont = fontValue(settings);
    // Skinpfad is relative to the program folder, while the title icon below is read relative to
    // the working directory.
    templatePath = dir + QLatin1Char('/')
        + textValue(settings, QStringLiteral("Skinpfad"), QStringLiteral("skin/template.svg"));
    renderer = loadTemplate(templatePath);
    // Every frame position and size below is derived from these measures, not from the renderer.
    measures = SkinMeasures::fromRenderer(renderer.get());
    titleIcon = QPixmap(QStringLiteral("./skin/default/images/quorvantel.png"));
    settings.endGroup();
    // A new generation makes the next updateStyle redraw the base frame even when size and title
    // are unchanged.
    ++settingsGeneration;
}

int SkinFrame::borderWidth() const
{
    return skingeometry::borderWidth(measures);
}

void SkinFrame::startSkinning()
{
    // Settings come first, since the margins, opacity and button regions below all use the new
    // measures.
    loadSkinSettings();
    const QPoint position = window->pos();
    window->setMouseTracking(true);
    window->setContentsMargins(contentsMargins(measures));
    window->installEventFilter(this);
    if (resizeHandler) {
        window->removeEventFilter(resizeHandler);
        // The old handler is removed at once but destroyed by the event loop, so this also holds
        // when called from inside its own event handling.
        resizeHandler->deleteLater();
    }
    // Installed after this object, so it sees the window's events first.
    resizeHandler = new FrameResizeHandler(this, window, nullptr);
    window->setWindowOpacity(alpha);
    updateButtonRegions();
    window->show();
    if (!windowsystem::placesWindows())
        window->move(position); // where it was before the frame changed
    window->update();
}

void SkinFrame::stopSkinning()
{
    // Margins, mask and filters go, but the window keeps the frameless flags, and the handler
    // stays alive until the next startSkinning replaces it.
    window->setContentsMargins(0, 0, 0, 0);
    window->clearMask();
    window->setAttribute(Qt::WA_TranslucentBackground, false);
    window->setWindowFlags(skinFlags);
    window->removeEventFilter(this);
    if (resizeHandler)
        window->removeEventFilter(resizeHandler);
    window->setMouseTracking(false);
    window->unsetCursor(); // the handler may have left a resize arrow
    alpha = 1.0;
    window->setWindowOpacity(1.0);
    // Reset so that a later start shows no stale button image.
    hoveredButton = SkinButton::None;
    buttonPressed = false;
    window->show();
}

void SkinFrame::setAlphaValue(double a)
{
    alpha = limitedAlpha(a);
    window->setWindowOpacity(alpha);
}

void SkinFrame::toggleMaximized()
{
    if (windowsystem::placesWindows()) {
        // The window system sizes it to the screen (and back); the state's
        // change is told when it has.
        if (window->isMaximized())
            window->showNormal();
        else
            window->showMaximized();
        return;
    }
    // Own path: the normal geometry is saved and the primary screen's available area is filled.
    // Without a primary screen the window stays put but still counts as maximised, and the restore
    // goes back to the saved geometry; the signal follows the geometry change.
    if (skinMaximized) {
        window->move(restorePos);
        window->resize(restoreSize);
        skinMaximized = false;
        emit maximizedChanged(false);
        return;
    }
    restoreSize = window->size();
    restorePos = window->pos();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.topLeft());
        window->resize(area.size());
    }
    skinMaximized = true;
    emit maximizedChanged(true);
}

void SkinFrame::updateButtonRegions()
{
    // Regions are the button rectangles truncated to whole pixels, recomputed on each resize and
    // at start; every hit test uses them.
    const QSize size = window->size();
    minimizeRegion = buttonRegion(measures, size, SkinButton::Minimize);
    maximizeRegion = buttonRegion(measures, size, SkinButton::Maximize);
    closeRegion = buttonRegion(measures, size, SkinButton::Close);
}

bool SkinFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Every event is passed on afterwards because the base class returns false, so the widget
    // still handles it. For Paint, the frame is painted first and the widget's own painting lands
    // on top.
    if (watched != window)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        mouseReleaseHandler(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseButtonDblClick:
        mouseDoubleClickHandler(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseMove:
        mouseMoveHandler(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::Paint: {
        // updateStyle also refreshes the button images, so every repaint of a button region comes
        // through here.
        updateStyle();
        QPainter painter(window);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawPixmap(0, 0, framePixmap);
        break;
    }
    case QEvent::Resize:
        updateButtonRegions();
        break;
    case QEvent::WindowStateChange:
        // Maximised or restored by the window system (its own request, or
        // the compositor's: a drag off the top, a key of the desktop's).
        if (windowsystem::placesWindows() && window->isMaximized() != skinMaximized) {
            skinMaximized = window->isMaximized();
            emit maximizedChanged(skinMaximized);
        }
        break;
    case QEvent::Enter:
        // Enter carries the entry point; Leave passes (-1, -1), a point outside the window.
        hoverAt(static_cast<QEnterEvent*>(event)->position().toPoint());
        break;
    case QEvent::Leave:
        hoverAt(QPoint(-1, -1));
        break;
    case QEvent::WindowTitleChange:
    case QEvent::ModifiedChange:
        // Only the title bar strip is repainted. The changed title or modified flag alters the
        // FrameKey, so updateStyle redraws the base frame.
        window->update(QRect(0, 0, window->width(), contentsMargins(measures).top()));
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void SkinFrame::updateStyle()
{
    const QSize size = window->size();
    // The frame's own minimum, and no smaller than the window's contents
    // can be laid out in (its layout's minimum, the frame's margins included).
    window->setMinimumSize(minimumSize(measures).expandedTo(window->minimumSizeHint()));
    // Only a change in size, pixel ratio, shown title or settings redraws the frame and mask; a
    // pointer move over a button reuses baseFrame.
    const FrameKey key{size, window->devicePixelRatioF(),
                       displayedTitle(window->windowTitle(), window->isWindowModified()),
                       settingsGeneration};
    if (!(key == frameKey)) {
        baseFrame = renderFrame(size, key.ratio, key.title);
        clientRect = skingeometry::clientRect(measures, size);
        setMaskFrom(baseFrame);
        frameKey = key;
    }
    // QPixmap is implicitly shared: updateButtons painting on framePixmap detaches it, so
    // baseFrame keeps no button images.
    framePixmap = baseFrame;
    updateButtons();
}

QPixmap SkinFrame::renderFrame(QSize size, qreal ratio, const QString& title) const
{
    // The pixmap is in device pixels while the painter works in window pixels: a 300x200 window at
    // ratio 2 gives a 600x400 pixmap.
    QPixmap frame(size * ratio);
    frame.setDevicePixelRatio(ratio);
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    for (const FramePiece& piece : framePieces(measures, size)) {
        const QString id = QString::fromLatin1(piece.id);
        // Missing elements are skipped, and pieces are drawn in framePieces' order, later ones
        // over earlier.
        if (renderer->elementExists(id))
            renderer->render(&painter, id, piece.rect);
    }
    painter.setBrush(backgroundColor);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(skingeometry::clientRect(measures, size));
    painter.setBrush(Qt::NoBrush);

    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!titleIcon.isNull())
        painter.drawPixmap(iconRect(measures), titleIcon);
    drawTitle(painter, size, title);
    return frame;
}

void SkinFrame::drawTitle(QPainter& painter, QSize size, const QString& title) const
{
    QRect rect = titleRect(measures, size);
    // The title stops short of the buttons rather than running under them.
    const int buttonsLeft = buttonRegion(measures, size, SkinButton::Minimize).left() - 8;
    rect.setRight(std::min(rect.right(), buttonsLeft));
    // A window too narrow for any title after the cut draws none.
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    painter.setFont(titleFont);
    painter.setPen(QPen(titleColor, 1));
    painter.setClipRect(rect);
    const QString shown = painter.fontMetrics().elidedText(title, Qt::ElideRight, rect.width());
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter.setClipping(false);
}

void SkinFrame::setMaskFrom(const QPixmap& frame)
{
    // The mask is in the window's own pixels, whatever the screen's scale.
    QImage image = frame.toImage();
    // A 600x400 frame at ratio 2 is scaled to a 300x200 window; the alpha mask then cuts away what
    // the template left transparent.
    if (image.size() != window->size())
        image = image.scaled(window->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    window->setMask(QRegion(QBitmap::fromImage(image.createAlphaMask())));
}

void SkinFrame::updateButtons()
{
    QPainter painter(&framePixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pointer is read from the cursor, not from the event that caused the paint, so the images
    // match the pointer at drawing time.
    const QPoint pointer = window->mapFromGlobal(QCursor::pos());
    const std::array<QRectF, 3> rects = buttonRects(measures, window->size());
    const std::array<std::pair<const char*, const QRegion*>, 3> buttons{{
        {"minimize_button_", &minimizeRegion},
        {"maximize_button_", &maximizeRegion},
        {"close_button_", &closeRegion},
    }};
    for (size_t i = 0; i < buttons.size(); ++i) {
        const char* state = "normal";
        // The pressed image shows only while a press is held and the pointer is over that button;
        // a missing state element leaves the base frame visible. Hit tests use the truncated
        // regions, and drawing uses the unrounded rectangles.
        if (buttons[i].second->contains(pointer))
            state = buttonPressed ? "pressed" : "hover";
        const QString id = QString::fromLatin1(buttons[i].first) + QString::fromLatin1(state);
        if (renderer->elementExists(id))
            renderer->render(&painter, id, rects[i]);
    }
}

SkinButton SkinFrame::buttonAt(QPoint pos) const
{
    // Where regions overlap, minimise wins over maximise and maximise over close.
    if (minimizeRegion.contains(pos))
        return SkinButton::Minimize;
    if (maximizeRegion.contains(pos))
        return SkinButton::Maximize;
    if (closeRegion.contains(pos))
        return SkinButton::Close;
    return SkinButton::None;
}

QRegion SkinFrame::regionOf(SkinButton button) const
{
    switch (button) {
    case SkinButton::Minimize:
        return minimizeRegion;
    case SkinButton::Maximize:
        return maximizeRegion;
    case SkinButton::Close:
        return closeRegion;
    case SkinButton::None:
        break;
    }
    return {};
}

void SkinFrame::repaintButton(SkinButton button)
{
    const QRegion region = regionOf(button);
    // repaint paints at once instead of queueing, so a press or release shows its image before the
    // action runs.
    if (!region.isEmpty() && window->isVisible())
        window->repaint(region);
}

void SkinFrame::mousePressHandler(QMouseEvent* event)
{
    // Set for every press the handler passes on, on a button or not; only a button under the
    // pointer then shows the pressed image.
    buttonPressed = true;
    event->accept();
    repaintButton(buttonAt(event->position().toPoint())); // the pressed image
}

void SkinFrame::mouseReleaseHandler(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    buttonPressed = false;
    const QPoint pos = event->position().toPoint();
    repaintButton(buttonAt(pos)); // back from pressed to hover
    // Ignored lets the event go on unhandled; NoAction returns without accepting it.
    switch (releaseResult(measures, window->size(), pos)) {
    case ReleaseResult::Ignored:
        event->ignore();
        return;
    case ReleaseResult::NoAction:
        return;
    case ReleaseResult::Close:
        window->close();
        break;
    case ReleaseResult::Maximize:
        toggleMaximized();
        break;
    case ReleaseResult::Minimize:
        window->showMinimized();
        break;
    }
    event->accept();
}

void SkinFrame::mouseDoubleClickHandler(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    // A double click anywhere within the top piece's height toggles maximising, over the buttons
    // too.
    if (pos.x() < window->width() && pos.y() < measures.top.height()) {
        toggleMaximized();
        event->accept();
    } else {
        event->ignore();
    }
}

void SkinFrame::mouseMoveHandler(QMouseEvent* event)
{
    hoverAt(event->position().toPoint());
    event->accept();
}

void SkinFrame::hoverAt(QPoint pos)
{
    const SkinButton now = buttonAt(pos);
    if (now != hoveredButton) {
        // The button left goes back to its idle image at once.
        repaintButton(std::exchange(hoveredButton, now));
    }
    // The current button is repainted on every call, changed or not, so its image follows
    // buttonPressed.
    repaintButton(now);
}
