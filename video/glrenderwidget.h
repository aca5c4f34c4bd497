#ifndef GLRENDERWIDGET_H
#define GLRENDERWIDGET_H

#include <QOpenGLWidget>
#include <QPointer>
#include <QSizeF>
#include <QStringList>

class Media;

// Shows the pictures of a Media: each frameReady(int) uploads the named
// picture slot into the one texture and repaints. The picture keeps its
// display aspect ratio inside the widget (black bars) unless that is
// switched off. GUI thread only: the upload runs inside frameReady, so the
// decoder cannot reuse the slot meanwhile.
class GLRenderWidget : public QOpenGLWidget
{
    Q_OBJECT
public:
    explicit GLRenderWidget(QWidget* parent = nullptr);
    ~GLRenderWidget() override;

    // Whether the OpenGL driver lists the extension, ignoring case.
    static bool hasExtension(const QString& name);
    // How the unit quad is scaled: bars left and right when the video is
    // narrower than the widget, above and below when it is wider.
    static QSizeF quadScale(int width, int height, float videoRatio, bool useVideoRatio);
    // Whether a picture of the current media has been uploaded.
    bool hasPicture() const { return pictureUploaded; }

public slots:
    void updateFrame(int id);
    void setVideo(Media* media);
    void setVideoAspectRatio(bool usevideoratio);

signals:
    void windowClosed();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    void warnAboutFormat() const;

    QPointer<Media> video; // cleared when the media is deleted
    unsigned int displayList = 0;
    unsigned int texture = 0;
    bool useVideoRatio = true;
    bool pictureUploaded = false; // the texture holds a picture of `video`

    static QStringList glExtensions;
};

#endif // GLRENDERWIDGET_H
