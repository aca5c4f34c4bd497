#ifndef VK_H
#define VK_H

#include <QMainWindow>

class ControlButton;
class ControlWidget;
class GLRenderWidget;
class QLabel;
class QScreenWidget;
class QSeekSlider;

// The player's main window. It owns everything the learner works with: the
// media being played, the picture, the controls and the dictation editor.
class Vk : public QMainWindow
{
    Q_OBJECT
public:
    explicit Vk(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();

    GLRenderWidget* glWidget = nullptr;
    QScreenWidget* screenWidget = nullptr;
    ControlWidget* controlWidget = nullptr;
    QSeekSlider* seekSlider = nullptr;
    QLabel* elapsedLabel = nullptr;
    QLabel* durationLabel = nullptr;
    ControlButton* controlButton = nullptr;
};

#endif // VK_H
