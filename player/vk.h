#ifndef VK_H
#define VK_H

#include <QMainWindow>

// The player's main window. It owns everything the learner works with: the
// media being played, the picture, the controls and the dictation editor.
class Vk : public QMainWindow
{
    Q_OBJECT
public:
    explicit Vk(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;
};

#endif // VK_H
