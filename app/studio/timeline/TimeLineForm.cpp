/*
 * Builds the timeline panel's widget tree in code and fills in its texts. setupUi works from the
 * outside in, so a parent exists before its children, and keeps the pointers in the fields of
 * Ui::TimeLine. The widgets hang below the panel through Qt's parent links, which delete them with
 * it; the form object frees nothing itself. retranslateUi needs those pointers, so it can run only
 * after the widgets exist.
 */
#include "app/studio/timeline/TimeLineForm.h"

#include "app/common/TimecodeDisplay.h"
#include "app/studio/timeline/ResizeScrollBar.h"
#include "app/studio/timeline/TimeLineLayer.h"
#include "app/studio/timeline/TimeLineTrack.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/containers/Splitter.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/values/Slider.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Hands back the same pointer with its own type, so creating, naming and storing a widget fit in
// one assignment. The object name is what findChild and style sheet selectors look up.
template <class W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

void bar(Frame* frame)
{
    frame->setMaximumHeight(30);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Raised);
}
} // namespace

// The panel must not have a layout yet, because the outer layout installs itself on it through its
// constructor.
void Ui::TimeLine::setupUi(QWidget* panel)
{
    panel->setObjectName(QStringLiteral("TimeLine"));
    panel->resize(912, 331);
    horizontalLayout_3 = named(new QHBoxLayout(panel), "horizontalLayout_3");
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    splitter = named(new Splitter(panel), "splitter");
    splitter->setOrientation(Qt::Horizontal);
    splitter->setHandleWidth(4);

    frame_3 = named(new Frame(splitter), "frame_3");
    verticalLayout = named(new QVBoxLayout(frame_3), "verticalLayout");
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 1, 0, 1);
    m_layerList = named(new TimeLineLayer(frame_3), "m_layerList");
    verticalLayout->addWidget(m_layerList);
    layerPropertyGroup = named(new Frame(frame_3), "layerPropertyGroup");
    bar(layerPropertyGroup);
    horizontalLayout = named(new QHBoxLayout(layerPropertyGroup), "horizontalLayout");
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(6, 2, 6, 2);
    layerScale = named(new Slider(layerPropertyGroup), "layerScale");
    layerScale->setOrientation(Qt::Horizontal);
    layerScale->setMaximum(100);
    horizontalLayout->addWidget(layerScale);
    showProperty = named(new QToolButton(layerPropertyGroup), "showProperty");
    showProperty->setIcon(QIcon(QStringLiteral(":/resources/appicons/list.png")));
    showProperty->setCheckable(true);
    showProperty->setAutoRaise(true);
    horizontalLayout->addWidget(showProperty);
    verticalLayout->addWidget(layerPropertyGroup);
    splitter->addWidget(frame_3);

    frame_4 = named(new Frame(splitter), "frame_4");
    verticalLayout_2 = named(new QVBoxLayout(frame_4), "verticalLayout_2");
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    m_trackList = named(new TimeLineTrack(frame_4), "m_trackList");
    verticalLayout_2->addWidget(m_trackList);
    frame_2 = named(new Frame(frame_4), "frame_2");
    bar(frame_2);
    horizontalLayout_2 = named(new QHBoxLayout(frame_2), "horizontalLayout_2");
    horizontalLayout_2->setSpacing(6);
    horizontalLayout_2->setContentsMargins(6, 2, 6, 2);
    hScrollBar = named(new ResizeScrollBar(frame_2), "hScrollBar");
    hScrollBar->setMaximumHeight(14);
    horizontalLayout_2->addWidget(hScrollBar);
    durationSpin = named(new TimecodeDisplay(frame_2), "durationSpin");
    horizontalLayout_2->addWidget(durationSpin);
    currentFrameSpin = named(new TimecodeDisplay(frame_2), "currentFrameSpin");
    horizontalLayout_2->addWidget(currentFrameSpin);
    timecodeSelection = named(new ComboBox(frame_2), "timecodeSelection");
    timecodeSelection->setMaximumWidth(120);
    // Two empty entries reserve indexes 0 and 1. retranslateUi changes entries by index and adds
    // none, so both must exist before it runs.
    timecodeSelection->addItem(QString());
    timecodeSelection->addItem(QString());
    horizontalLayout_2->addWidget(timecodeSelection);
    verticalLayout_2->addWidget(frame_2);
    splitter->addWidget(frame_4);

    horizontalLayout_3->addWidget(splitter);
    vScrollBar = named(new QScrollBar(Qt::Vertical, panel), "vScrollBar");
    horizontalLayout_3->addWidget(vScrollBar);

    retranslateUi(panel);
    // A combo box selects entry 0 once it gets its first item, so the start on entry 1, "Frame",
    // has to be set explicitly.
    timecodeSelection->setCurrentIndex(1);
}

// Touches texts only, so it can run again after a language change without moving the selection.
// The "TimeLine" context has to match the one in the translation files.
void Ui::TimeLine::retranslateUi(QWidget*)
{
    showProperty->setText(QCoreApplication::translate("TimeLine", "Property"));
    timecodeSelection->setItemText(0, QCoreApplication::translate("TimeLine", "TimeCode"));
    timecodeSelection->setItemText(1, QCoreApplication::translate("TimeLine", "Frame"));
}
