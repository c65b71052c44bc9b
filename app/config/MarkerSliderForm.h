#pragma once
// The form of the position sliders under the input preview: elapsed time, the three-handle
// range slider and the remaining time, shared by the clip mark slider and the delay-monitor
// slider.

#include "libwidgets/widgets/values/RangeSlider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

struct Ui_MarkerSlider {
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* elapsedTime = nullptr;
    RangeSlider* positionSlider = nullptr;
    QLabel* remainingTime = nullptr;

    void setupUi(QWidget* root)
    {
        if (root->objectName().isEmpty())
            root->setObjectName(QStringLiteral("MarkerSlider"));
        root->resize(335, 30);
        horizontalLayout = new QHBoxLayout(root);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(6);
        horizontalLayout->setContentsMargins(6, 0, 6, 0);
        elapsedTime = new QLabel(QStringLiteral("00:00:00"), root);
        elapsedTime->setObjectName(QStringLiteral("elapsedTime"));
        horizontalLayout->addWidget(elapsedTime);
        positionSlider = new RangeSlider(Qt::Horizontal, root);
        positionSlider->setObjectName(QStringLiteral("positionSlider"));
        positionSlider->setMinimumWidth(50);
        horizontalLayout->addWidget(positionSlider);
        remainingTime = new QLabel(QStringLiteral("00:00:00"), root);
        remainingTime->setObjectName(QStringLiteral("remainingTime"));
        remainingTime->setFixedWidth(60);
        horizontalLayout->addWidget(remainingTime);
    }
};

namespace Ui {
class MarkerSlider : public Ui_MarkerSlider {};
} // namespace Ui
