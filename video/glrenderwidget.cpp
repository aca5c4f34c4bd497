/*
 * Draws a Media's video pictures in an OpenGL widget through the fixed-function pipeline: one
 * texture shown on a unit quad stored in a display list. The constructor asks for the surface
 * format and, once per process, fills the static extension list from a throwaway offscreen
 * context. initializeGL creates the texture and the list, resizeGL keeps a fixed orthographic view
 * of [-1, 1], and paintGL scales the quad to the video's aspect ratio before drawing it. setVideo
 * connects the media's frameReady to updateFrame, which uploads the picture and schedules a
 * repaint; the destructor frees the texture and the list in the widget's own context.
 */
#include "glrenderwidget.h"

#include "media.h"

#include <QColor>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#include <GL/gl.h>

// Shared by every widget and by hasExtension; it stays empty when no context could be made, so the
// next constructor tries again.
QStringList GLRenderWidget::glExtensions;

namespace {

// No depth buffer is asked for because initializeGL turns depth testing off; the alpha buffer and
// double buffering are asked for so warnAboutFormat can report when the driver does not grant
// them.
QSurfaceFormat requestedFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile); // display lists, fixed function
    format.setAlphaBufferSize(8);
    format.setDepthBufferSize(0);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    return format;
}

// Needs a context of its own because it runs in the constructor, before the widget has one; it
// returns an empty list when the context cannot be created or made current.
QStringList readExtensions()
{
    QOpenGLContext context;
    context.setFormat(requestedFormat());
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!context.create() || !context.makeCurrent(&surface))
        return {};
    QStringList names;
    if (const auto* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)))
        names = QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    else // a core profile lists them one by one
        for (const QByteArray& name : context.extensions())
            names.append(QString::fromLatin1(name));
    // Released before the function returns, while the context and the surface still exist.
    context.doneCurrent();
    return names;
}

} // namespace

GLRenderWidget::GLRenderWidget(QWidget* parent)
    : QOpenGLWidget(parent)
{
    // Runs in the constructor, before the widget first creates its context, because the format
    // only takes effect at that point.
    setFormat(requestedFormat());
    if (glExtensions.isEmpty())
        glExtensions = readExtensions();
}

GLRenderWidget::~GLRenderWidget()
{
    // A widget that was never shown has no context, so initializeGL never ran and there is nothing
    // to delete.
    if (!isValid())
        return;
    // The GL delete calls act on whichever context is current, so the widget's own context is made
    // current first.
    makeCurrent();
    if (displayList != 0)
        glDeleteLists(displayList, 1);
    if (texture != 0)
        glDeleteTextures(1, &texture);
    doneCurrent();
}

bool GLRenderWidget::hasExtension(const QString& name)
{
    // The probe is never shown, so its destructor skips all GL work; if the list is still empty
    // afterwards, every call builds another probe.
    if (glExtensions.isEmpty())
        GLRenderWidget probe; // its constructor reads the list
    return glExtensions.contains(name, Qt::CaseInsensitive);
}

// Returns {1, 1} when the ratio is switched off, the widget has no area, or the ratio is not
// positive (NaN included). Widget 800x400 (ratio 2.0) with 16:9 video gives {1.778 / 2, 1} =
// {0.889, 1}, so bars appear left and right; 2.35 video in 800x600 (1.333) gives {1, 0.567}, so
// bars appear above and below.
QSizeF GLRenderWidget::quadScale(int width, int height, float videoRatio, bool useVideoRatio)
{
    if (!useVideoRatio || width <= 0 || height <= 0 || !(videoRatio > 0.0f))
        return {1.0, 1.0};
    const float widgetRatio = static_cast<float>(width) / static_cast<float>(height);
    if (videoRatio > widgetRatio)
        return {1.0, static_cast<double>(widgetRatio / videoRatio)};
    return {static_cast<double>(videoRatio / widgetRatio), 1.0};
}

void GLRenderWidget::warnAboutFormat() const
{
    // What the driver granted, against what was asked for. (Qt 6 has no
    // notion of direct rendering to ask about.)
    const QSurfaceFormat granted = context()->format();
    if (granted.depthBufferSize() <= 0)
        qWarning("Could not get depth buffer; results will be suboptimal");
    if (granted.alphaBufferSize() <= 0)
        qWarning("Could not set rgba buffer; results will be suboptimal");
    if (granted.swapBehavior() == QSurfaceFormat::SingleBuffer)
        qWarning("Could not set double buffering; results will be suboptimal");
}

void GLRenderWidget::initializeGL()
{
    warnAboutFormat();
    glShadeModel(GL_FLAT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // With REPLACE the texture's colour takes the place of the grey vertex colour whenever
    // texturing is on.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);

    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Picture rows are packed without padding: any width uploads unskewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // The unit quad, first picture row at the top, grey where no texture is.
    const QColor grey = QColor(100, 100, 100).lighter(150);
    // The list is compiled once and replayed by each paintGL. Texture row t = 0 sits at y = +1, so
    // the first uploaded row appears at the top.
    displayList = glGenLists(1);
    glNewList(displayList, GL_COMPILE);
    glColor3ub(static_cast<GLubyte>(grey.red()), static_cast<GLubyte>(grey.green()),
               static_cast<GLubyte>(grey.blue()));
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glEnd();
    glEndList();
}

void GLRenderWidget::resizeGL(int, int)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The projection is the same at any size; the aspect ratio comes only from quadScale's scaling
    // in paintGL.
    glOrtho(-1.0, 1.0, -1.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
}

void GLRenderWidget::paintGL()
{
    glClear(GL_COLOR_BUFFER_BIT);
    // Until the media has given a picture (audio only: never) the screen
    // stays black rather than showing an empty grey quad.
    if (video && !pictureUploaded)
        return;
    // With no media the grey quad is drawn untextured at full size, since quadScale then gets
    // false and returns {1, 1}.
    if (video)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Push and pop keep the scale from building up over frames.
    glPushMatrix();
    const QSizeF scale = quadScale(width(), height(), video ? video->aspectRatio() : 1.0f, useVideoRatio && !video.isNull());
    glScalef(static_cast<GLfloat>(scale.width()), static_cast<GLfloat>(scale.height()), 1.0f);
    glCallList(displayList);
    glPopMatrix();
}

void GLRenderWidget::updateFrame(int id)
{
    // When the widget has no context yet, nothing is uploaded, but a repaint is still asked for.
    if (video && isValid()) {
        makeCurrent();
        const VideoPicture* picture = video->picture(id);
        if (picture && picture->allocated && picture->frame()) {
            // Any format other than RGBA is uploaded as RGB. Only plane 0 is read, with rows taken
            // to be width pixels long and unpadded.
            const GLenum format = picture->pixelFormat == AV_PIX_FMT_RGBA ? GL_RGBA : GL_RGB;
            glBindTexture(GL_TEXTURE_2D, texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // glTexImage2D reallocates the texture on each frame, so a picture of a new size
            // simply replaces the old one.
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), picture->width, picture->height, 0, format,
                         GL_UNSIGNED_BYTE, picture->frame()->data[0]);
            pictureUploaded = true;
        }
        doneCurrent();
    }
    update();
}

void GLRenderWidget::setVideo(Media* media)
{
    // Disconnecting first stops the old media's frames from reaching the texture.
    if (video)
        disconnect(video, &Media::frameReady, this, &GLRenderWidget::updateFrame);
    video = media;
    // paintGL then stays black until the new media uploads its first picture.
    pictureUploaded = false;
    if (video)
        connect(video, &Media::frameReady, this, &GLRenderWidget::updateFrame);
    update();
}

void GLRenderWidget::setVideoAspectRatio(bool usevideoratio)
{
    useVideoRatio = usevideoratio;
}

void GLRenderWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The event is accepted in both cases, so it does not reach the parent even when the widget is
    // full screen.
    if (!(windowState() & Qt::WindowFullScreen))
        emit windowClosed();
    event->accept();
}
