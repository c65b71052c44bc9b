#pragma once
// The play-position bar under a media browser. Until the browsers are built it holds a plain
// position slider and nothing drives it.
//
// Thread: the user-interface thread.

#include <QWidget>

class QSlider;

class MediaSlider : public QWidget {
    Q_OBJECT
public:
    explicit MediaSlider(QWidget* parent = nullptr);
    ~MediaSlider() override;

    QSlider* slider() const { return m_slider; }

private:
    QSlider* m_slider;
};
