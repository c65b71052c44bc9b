#include "app/media/MediaSlider.h"

#include <QSlider>

MediaSlider::MediaSlider(QWidget* parent) : QWidget(parent), m_slider(new QSlider(Qt::Horizontal, this))
{
    m_slider->hide();
}

MediaSlider::~MediaSlider() = default;
