#include "app/media/MediaSlider.h"

#include "libwidgets/widgets/values/RangeSlider.h"

MediaSlider::MediaSlider(QWidget* parent) : QWidget(parent), m_slider(new RangeSlider(Qt::Horizontal, this))
{
    m_slider->hide();
}

MediaSlider::~MediaSlider() = default;
