/*
 * Builds the camera page's widgets and lays them out in a grid of six columns. FormParts makes the
 * labels, boxes and reset buttons, and the root widget owns them all. The pointers are null until
 * setupUi has run, so KinetUi calls it in its constructor, before initialize connects the signals
 * and fills the easing list.
 */
#include "app/studio/propertypages/KinetUiForm.h"

#include "app/studio/propertypages/FormParts.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace {
// Equals the class name KinetUi, the context tr() would use there.
constexpr const char* Context = "KinetUi";
// Wide enough for many full turns without clamping, yet still within a 32-bit int.
constexpr int TurnLimit = 999999999;
} // namespace

void Ui_KinetUi::setupUi(QWidget* root)
{
    using FormParts::box;
    // A name the caller has already given is kept.
    if (root->objectName().isEmpty())
        root->setObjectName(QStringLiteral("KinetUi"));
    root->resize(330, 212);
    gridLayout = new QGridLayout(root);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(4);
    gridLayout->setContentsMargins(6, 6, 0, 0);
    label_3 = FormParts::label(root, "label_3", Context, "Position X:");
    label_4 = FormParts::label(root, "label_4", Context, "Y:");
    label_9 = FormParts::label(root, "label_9", Context, "Rotation:");
    label = FormParts::label(root, "label", Context, "Zoom:");
    label_5 = FormParts::label(root, "label_5", Context, "Duration:");
    label_6 = FormParts::label(root, "label_6", Context, "Easing:");
    cameraPosX = box(root, "cameraPosX", -9999, 9999, 0);
    cameraPosY = box(root, "cameraPosY", -9999, 9999, 0);
    cameraRotateX = box(root, "cameraRotateX", -TurnLimit, TurnLimit, 0);
    cameraRotateY = box(root, "cameraRotateY", -TurnLimit, TurnLimit, 0);
    cameraRotateZ = box(root, "cameraRotateZ", -TurnLimit, TurnLimit, 0);
    for (SpinBox* turn : {cameraRotateX, cameraRotateY, cameraRotateZ})
        turn->setSuffix(QString(QChar(0x02DA)));
    // Percent, where 100 means scale 1.0; the minimum of 0 rules out a negative scale.
    cameraScale = box(root, "cameraScale", 0, 9999, 100);
    duration = box(root, "duration", 0, 999, 60);
    easing = new ComboBox(root);
    easing->setObjectName(QStringLiteral("easing"));
    easing->setIconSize(QSize(24, 20));
    positionReset = FormParts::resetButton(root, "positionReset", Context);
    rotateReset = FormParts::resetButton(root, "rotateReset", Context);
    zoomReset = FormParts::resetButton(root, "zoomReset", Context);
    durationReset = FormParts::resetButton(root, "durationReset", Context);
    easingReset = FormParts::resetButton(root, "easingReset", Context);

    gridLayout->addWidget(label_3, 0, 1);
    gridLayout->addWidget(cameraPosX, 0, 2);
    gridLayout->addWidget(label_4, 0, 3);
    gridLayout->addWidget(cameraPosY, 0, 4);
    gridLayout->addWidget(positionReset, 0, 5);
    // The X and Y turns have rows of their own without label or reset button; KinetUi hides them,
    // and the Rotation label and its reset sit beside Z in row 3.
    gridLayout->addWidget(cameraRotateX, 1, 2, 1, 3);
    gridLayout->addWidget(cameraRotateY, 2, 2, 1, 3);
    gridLayout->addWidget(label_9, 3, 1);
    gridLayout->addWidget(cameraRotateZ, 3, 2, 1, 3);
    gridLayout->addWidget(rotateReset, 3, 5);
    gridLayout->addWidget(label, 4, 0, 1, 2);
    gridLayout->addWidget(cameraScale, 4, 2, 1, 3);
    gridLayout->addWidget(zoomReset, 4, 5);
    gridLayout->addWidget(label_5, 5, 0, 1, 2);
    gridLayout->addWidget(duration, 5, 2, 1, 3);
    gridLayout->addWidget(durationReset, 5, 5);
    gridLayout->addWidget(label_6, 6, 0, 1, 2);
    gridLayout->addWidget(easing, 6, 2, 1, 3);
    gridLayout->addWidget(easingReset, 6, 5);
    QWidget* order[] = {cameraPosX, cameraPosY, cameraRotateX, cameraRotateY, cameraRotateZ, cameraScale, duration, easing};
    // setTabOrder places its second widget after the first, so the pairs are linked front to back:
    // eight controls, seven calls. Starting at 1 keeps i - 1 within the array.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}
