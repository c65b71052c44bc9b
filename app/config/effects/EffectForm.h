#pragma once
// The form the foldable effect editors share (the input effect page's and the studio's effect
// stack's): the header bar (fold, eye, reset) over a frame for the parameter rows, one row per
// value of an effect model (numbers, switches, choices, colours, buttons), showing values in the
// rows without their signals and reading the rows back into values.
//
// Thread: the user-interface thread.

#include "libeffect/core/LibEffect.h"
#include "libeffect/model/EffectModel.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QList>
#include <QMap>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <type_traits>

class QLayout;
class QObject;

namespace EffectForm {

// A flat button of the header bar.
QToolButton* headerButton(QWidget* parent, const char* name);

// Lays out the editor's form: its column, the raised frame (of the form's own frame type) with
// the header bar (fold, eye, the spacer, reset) and under it the frame of the rows. The editor
// is named `name` when it has none and sized 487 by `height`. The spacer comes back for the
// form to keep; the form may add buttons at the bar's end.
template <class Form>
QSpacerItem* setupFrame(QWidget* editor, Form& ui, const char* name, int height)
{
    if (editor->objectName().isEmpty())
        editor->setObjectName(QLatin1String(name));
    editor->resize(487, height);
    ui.verticalLayout = new QVBoxLayout(editor);
    ui.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    ui.verticalLayout->setContentsMargins(0, 0, 0, 0);
    ui.decoframe = new std::remove_pointer_t<decltype(ui.decoframe)>(editor);
    ui.decoframe->setObjectName(QStringLiteral("decoframe"));
    ui.decoframe->setFrameShape(QFrame::NoFrame);
    ui.decoframe->setFrameShadow(QFrame::Raised);
    ui.verticalLayout->addWidget(ui.decoframe);
    ui.Layout2 = new QGridLayout(ui.decoframe);
    ui.Layout2->setObjectName(QStringLiteral("Layout2"));
    ui.Layout2->setSpacing(0);
    ui.Layout2->setContentsMargins(6, 2, 6, 0);
    ui.frame = new QFrame(ui.decoframe);
    ui.frame->setObjectName(QStringLiteral("frame"));
    ui.frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    ui.frame->setFrameShape(QFrame::NoFrame);
    ui.frame->setFrameShadow(QFrame::Plain);
    ui.Layout2->addWidget(ui.frame, 0, 0);
    ui.widgetFrame = new QFrame(ui.decoframe);
    ui.widgetFrame->setObjectName(QStringLiteral("widgetFrame"));
    ui.widgetFrame->setFrameShape(QFrame::NoFrame);
    ui.widgetFrame->setFrameShadow(QFrame::Plain);
    ui.Layout2->addWidget(ui.widgetFrame, 1, 0);
    ui.horizontalLayout = new QHBoxLayout(ui.frame);
    ui.horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    ui.horizontalLayout->setContentsMargins(2, 2, 2, 2);
    ui.collapseBtn = headerButton(ui.frame, "collapseBtn");
    ui.collapseBtn->setCheckable(true);
    ui.horizontalLayout->addWidget(ui.collapseBtn);
    ui.enabledBtn = headerButton(ui.frame, "enabledBtn");
    ui.enabledBtn->setMaximumSize(22, 22);
    ui.enabledBtn->setCheckable(true);
    ui.enabledBtn->setChecked(true);
    ui.horizontalLayout->addWidget(ui.enabledBtn);
    auto* spacer = new QSpacerItem(80, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    ui.horizontalLayout->addItem(spacer);
    ui.resetBtn = headerButton(ui.frame, "resetBtn");
    ui.resetBtn->setMaximumSize(22, 22);
    ui.horizontalLayout->addWidget(ui.resetBtn);
    return spacer;
}

// How an editor's rows look and pick.
struct RowLook {
    // The choice lists carry the value's comment as their tooltip.
    bool listToolTips = false;
    // The colour buttons show the colour while it is being picked.
    bool colourLivePreview = true;
    // A choice row's item is picked by its value whenever the list shows items (otherwise
    // whenever the value has items).
    bool pickByShownItems = false;
    // A number typed into a row's box arrives once, when Return or leaving the box commits it,
    // not once per key (an editor that records each change as an undo step wants one step).
    bool typedNumbersCommitted = false;
};

// What the rows call: a number or a colour changed (the value, whether it is the first of a
// drag), a switch or a choice changed, a button was clicked. They run as slots of the editor.
struct RowHandlers {
    std::function<void(double, bool)> number;
    std::function<void()> changed;
    std::function<void()> button;
};

// The rows made, by value name: the object that reaches a value's controls (a row object, a
// colour or a push button).
struct Rows {
    QMap<QString, QWidget*> byName;
    // The row objects, which the editor deletes.
    QList<QObject*> objects;
    // The last colour row's layout (in the parameter layout), or null.
    QHBoxLayout* colourRow = nullptr;
};

// Adds one row per value to the parameter layout, its widgets in frame, connected to the
// editor's slots.
Rows addRows(QWidget* frame, QVBoxLayout* parameters, const QList<EffectValue>& values, const WidgetSize& widths,
             const RowLook& look, QObject* editor, const RowHandlers& handlers);

// Shows the values in their rows, without the rows' signals.
void showValues(const QMap<QString, QWidget*>& rows, const QList<EffectValue>& values);

// The values as the rows hold them; a number comes from the slider when `from` is its slider,
// else from the box.
QList<EffectValue> readValues(const QMap<QString, QWidget*>& rows, const QList<EffectValue>& values,
                              const QObject* from);

// Deletes the layout's items, their widgets and inner layouts.
void clearLayout(QLayout* layout);

} // namespace EffectForm
