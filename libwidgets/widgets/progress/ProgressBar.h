#pragma once
// A progress bar painted as a soft blue bar on a dark groove (or, with fullRender, a soft bar
// over the whole height without groove). User-interface thread; owned by its Qt parent.

#include <QProgressBar>

class ProgressBar : public QProgressBar {
public:
    explicit ProgressBar(QWidget* parent = nullptr);
    ~ProgressBar() override;

    bool fullRender = false;

    void render();
    void renderFull();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect optionRect() const;
};
