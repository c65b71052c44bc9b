#pragma once
// The parts of the browsers' forms that the clip, still and audio browser and the M/E browser
// share: the filter row (multiple-selection toggle, search icon and field) and the transport
// bar (import button, position slider, the five play buttons, the playlist, repeat and
// auto-transition toggles and the Autoplay / Autopause boxes), built into a form struct that
// names these widgets as members, and their tooltips; also the root layout with the filter row
// and the line below it.

#include "app/media/MediaSlider.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/lists/SearchLineEdit.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace TransportForm {

inline QToolButton* button(QWidget* parent, const char* name, const char* icon, const QSize& minimum,
                           const QSize& iconSize = QSize())
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(minimum);
    b->setFocusPolicy(Qt::ClickFocus);
    b->setIcon(QIcon(QLatin1String(icon)));
    if (iconSize.isValid())
        b->setIconSize(iconSize);
    return b;
}

// The filter row as the form's widget, multiSelect, label and lineEdit.
template <typename Form>
QWidget* setupFilterRow(QWidget* root, Form& ui)
{
    ui.widget = new QWidget(root);
    ui.widget->setObjectName(QStringLiteral("widget"));
    ui.widget->setFixedHeight(24);
    ui.widget->setFocusPolicy(Qt::ClickFocus);
    auto* row = new QHBoxLayout(ui.widget);
    row->setContentsMargins(10, 0, 10, 4);
    ui.multiSelect = button(ui.widget, "multiSelect", ":/resources/appicons/multiselect.png", QSize(24, 24));
    ui.multiSelect->setCheckable(true);
    ui.multiSelect->setAutoRaise(true);
    row->addWidget(ui.multiSelect);
    row->addStretch(1);
    ui.label = new QLabel(ui.widget);
    ui.label->setObjectName(QStringLiteral("label"));
    ui.label->setMaximumSize(14, 14);
    ui.label->setScaledContents(true);
    ui.label->setPixmap(QPixmap(QStringLiteral(":/resources/appicons/search.png")));
    row->addWidget(ui.label);
    ui.lineEdit = new SearchLineEdit(ui.widget);
    ui.lineEdit->setObjectName(QStringLiteral("lineEdit"));
    ui.lineEdit->setFixedWidth(120);
    ui.lineEdit->setClearButtonEnabled(true);
    ui.lineEdit->setFocusPolicy(Qt::ClickFocus);
    row->addWidget(ui.lineEdit);
    return ui.widget;
}

// The form's root layout (no spacing, no margins) holding the filter row and below it the
// form's frame, a sunken line.
template <typename Form>
QVBoxLayout* setupTop(QWidget* root, Form& ui)
{
    auto* layout = new QVBoxLayout(root);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(setupFilterRow(root, ui));
    ui.frame = new Frame(root);
    ui.frame->setObjectName(QStringLiteral("frame"));
    ui.frame->setMaximumHeight(2);
    ui.frame->setFrameShape(QFrame::HLine);
    ui.frame->setFrameShadow(QFrame::Sunken);
    ui.frame->setLineWidth(1);
    layout->addWidget(ui.frame);
    return layout;
}

// The transport bar as the form's controlContainer and its children.
template <typename Form>
Frame* setupTransportBar(QWidget* root, Form& ui)
{
    ui.controlContainer = new Frame(root);
    Frame* bar = ui.controlContainer;
    bar->setObjectName(QStringLiteral("controlContainer"));
    bar->setFixedHeight(40);
    // The bar squeezes with a narrow tab rather than widening the window's media half.
    bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    bar->setFrameShape(QFrame::NoFrame);
    auto* layout = new QHBoxLayout(bar);
    layout->setSpacing(6);
    layout->setContentsMargins(6, 0, 0, 0);
    ui.importMedia = button(bar, "importMedia", ":/resources/appicons/addfiles.png", QSize(40, 28), QSize(18, 18));
    layout->addWidget(ui.importMedia);
    ui.positionSlider = new MediaSlider(bar);
    ui.positionSlider->setObjectName(QStringLiteral("positionSlider"));
    QSizePolicy stretch(QSizePolicy::Preferred, QSizePolicy::Preferred);
    stretch.setHorizontalStretch(1);
    ui.positionSlider->setSizePolicy(stretch);
    layout->addWidget(ui.positionSlider);
    auto* steps = new QHBoxLayout;
    steps->setSpacing(0);
    const QSize wide(40, 28);
    const QSize icon(20, 20);
    ui.previous = button(bar, "previous", ":/resources/appicons/firstframe.png", wide, icon);
    ui.previousFrame = button(bar, "previousFrame", ":/resources/appicons/previousframe.png", wide, icon);
    ui.play = button(bar, "play", ":/resources/appicons/play.png", wide, icon);
    ui.play->setCheckable(true);
    ui.nextFrame = button(bar, "nextFrame", ":/resources/appicons/nextframe.png", wide, icon);
    ui.next = button(bar, "next", ":/resources/appicons/lastframe.png", wide, icon);
    for (QToolButton* repeating : {ui.previousFrame, ui.nextFrame}) {
        repeating->setAutoRepeat(true);
        repeating->setAutoRepeatInterval(30);
    }
    for (QToolButton* b : {ui.previous, ui.previousFrame, ui.play, ui.nextFrame, ui.next})
        steps->addWidget(b);
    layout->addLayout(steps);
    layout->addSpacing(10);
    ui.playlist = button(bar, "playlist", ":/resources/appicons/list.png", QSize(30, 28));
    ui.repeat = button(bar, "repeat", ":/resources/appicons/loop.png", QSize(30, 28));
    ui.autoTransition = button(bar, "autoTransition", ":/resources/appicons/autoplay.png", QSize(30, 28));
    for (QToolButton* b : {ui.playlist, ui.repeat, ui.autoTransition}) {
        b->setCheckable(true);
        b->setAutoRaise(true);
        layout->addWidget(b);
    }
    ui.autoplayContainer = new QWidget(bar);
    ui.autoplayContainer->setObjectName(QStringLiteral("autoplayContainer"));
    auto* checks = new QVBoxLayout(ui.autoplayContainer);
    checks->setSpacing(0);
    checks->setContentsMargins(0, 0, 0, 0);
    ui.autoplay = new CheckBox(ui.autoplayContainer);
    ui.autoplay->setObjectName(QStringLiteral("autoplay"));
    ui.autopause = new CheckBox(ui.autoplayContainer);
    ui.autopause->setObjectName(QStringLiteral("autopause"));
    for (CheckBox* box : {ui.autoplay, ui.autopause}) {
        box->setChecked(true);
        box->setFocusPolicy(Qt::ClickFocus);
        checks->addWidget(box);
    }
    layout->addWidget(ui.autoplayContainer);
    layout->addSpacing(10);
    return bar;
}

// The check-box texts and every tooltip of both parts, translated in context.
template <typename Form>
void translate(Form& ui, const char* context)
{
    auto tr = [context](const char* text) { return QCoreApplication::translate(context, text); };
    ui.autoplay->setText(tr("Autoplay"));
    ui.autopause->setText(tr("Autopause"));
}

template <typename Form>
void setToolTips(Form& ui, const char* context)
{
    auto tr = [context](const char* text) { return QCoreApplication::translate(context, text); };
    ui.multiSelect->setToolTip(tr("Multiple Selection"));
    ui.importMedia->setToolTip(tr("Importing Media"));
    ui.previous->setToolTip(tr("Previous"));
    ui.previousFrame->setToolTip(tr("Previous Frame"));
    ui.play->setToolTip(tr("Play"));
    ui.nextFrame->setToolTip(tr("Next Frame"));
    ui.next->setToolTip(tr("Next"));
    ui.playlist->setToolTip(tr("Playlist"));
    ui.repeat->setToolTip(tr("Repeat"));
    ui.autoTransition->setToolTip(tr("Auto transition at the end of playback"));
    ui.autoplay->setToolTip(tr("Cut in auto play"));
    ui.autopause->setToolTip(tr("Cut out auto pause"));
}

} // namespace TransportForm

#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"

namespace TransportForm {

// Binds the transport buttons and toggles to the slot's control values both ways: "[MEDIA]
// PLAY", "PREVIOUS", "NEXT", "AUTOPLAY", "AUTOPAUSE", "AUTOTRANSITION", "PLAYLIST" and "REPEAT";
// every widget-to-value connection first, then the value-to-widget ones, in that order.
template <typename Form>
void bindValues(Form& ui, int layout, int index)
{
    ModelManager* model = ModelManager::instance();
    if (!model)
        return;
    auto setBool = static_cast<void (Variant::*)(bool)>(&Variant::setValue);
    auto boolChanged = static_cast<void (Variant::*)(bool)>(&Variant::valueChanged);
    const std::pair<int, QAbstractButton*> toggles[] = {
        {CommandType::MediaPlay, ui.play},           {CommandType::MediaAutoPlay, ui.autoplay},
        {CommandType::MediaAutoPause, ui.autopause}, {CommandType::MediaAutoTransition, ui.autoTransition},
        {CommandType::MediaPlaylist, ui.playlist},   {CommandType::MediaRepeat, ui.repeat}};
    const std::pair<int, QToolButton*> clicks[] = {{CommandType::MediaPrevious, ui.previous},
                                                   {CommandType::MediaNext, ui.next}};
    for (const auto& t : toggles)
        if (Variant* v = model->variant(t.first, layout, index))
            QObject::connect(t.second, &QAbstractButton::toggled, v, setBool);
    for (const auto& c : clicks)
        if (Variant* v = model->variant(c.first, layout, index))
            QObject::connect(c.second, &QToolButton::clicked, v, &Variant::click);
    for (const auto& t : toggles)
        if (Variant* v = model->variant(t.first, layout, index))
            QObject::connect(v, boolChanged, t.second, &QAbstractButton::setChecked);
    for (const auto& c : clicks)
        if (Variant* v = model->variant(c.first, layout, index)) {
            QToolButton* b = c.second;
            QObject::connect(v, &Variant::clicked, b, [b] { b->animateClick(); });
        }
}

} // namespace TransportForm
