/*
 * Turns a list of effect values into rows of controls, shows values in those rows and reads them
 * back. addRows() builds the controls and returns a map from parameter name to row, which
 * showValues() and readValues() later use to find them. Showing blocks signals and so does not
 * look like an edit, while a change by the operator reaches the handlers given to addRows().
 * clearLayout() removes the widgets again, but the row objects in the returned list are left to
 * the caller to delete.
 */
#include "app/config/effects/EffectForm.h"

#include "app/config/effects/EffectRows.h"
#include "libwidgets/widgets/colour/ColorButton.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/values/Slider.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace EffectForm {

QToolButton* headerButton(QWidget* parent, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoRaise(true);
    return b;
}

// Makes one row per value, in list order. Controls get their start values before their signals are
// connected, so building the form calls no handler. The editor is the context object of the
// connections: they end when it is destroyed.
Rows addRows(QWidget* frame, QVBoxLayout* parameters, const QList<EffectValue>& values, const WidgetSize& widths,
             const RowLook& look, QObject* editor, const RowHandlers& handlers)
{
    Rows rows;
    for (const EffectValue& value : values) {
        auto* container = new QWidget(frame);
        switch (value.type) {
        case EffectValue::Number: {
            auto* row = new DoublValue;
            rows.objects.append(row);
            row->setupUi(container);
            row->spinBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // With typedNumbersCommitted set, typing 125 does not report 1 and 12 on the way; the
            // number is reported when the entry is finished.
            row->spinBox->setKeyboardTracking(!look.typedNumbersCommitted);
            // Box and slider share bounds cut to whole numbers: a maximum of 99.5 becomes 99.
            row->spinBox->setRange(int(value.minimum), int(value.maximum));
            row->spinBox->setValue(value.value);
            row->slider->setRange(int(value.minimum), int(value.maximum));
            row->slider->setValue(int(value.value));
            row->spinBox->setFixedWidth(widths.valueWidth);
            row->name->setFixedWidth(widths.labelWidth);
            row->name->setText(value.displayName + QLatin1Char(':'));
            row->name->setToolTip(value.displayComment);
            // The parameter name is the key, so names should be unique in the list. A repeated
            // name replaces the earlier row in the map, and that row could then no longer be shown
            // or read.
            rows.byName.insert(value.name, row);
            QObject::connect(row->spinBox, QOverload<double, bool>::of(&SpinBox::valueChanged), editor,
                             handlers.number);
            QObject::connect(row->slider, QOverload<double, bool>::of(&Slider::valueChanged), editor,
                             handlers.number);
            break;
        }
        case EffectValue::Switch: {
            auto* row = new BoolValue;
            rows.objects.append(row);
            row->setupUi(container);
            row->checkBox->setCheckState(value.checked ? Qt::Checked : Qt::Unchecked);
            row->checkBox->setText(value.displayName);
            row->checkBox->setToolTip(value.displayComment);
            row->labelComment->setText(value.displayComment);
            row->widgetComment->hide();
            rows.byName.insert(value.name, row);
            QObject::connect(row->checkBox, &QCheckBox::stateChanged, editor, handlers.changed);
            break;
        }
        case EffectValue::List: {
            auto* row = new ListValue;
            rows.objects.append(row);
            row->setupUi(container);
            row->list->setFocusPolicy(Qt::StrongFocus);
            row->list->setIconSize(QSize(30, 30));
            // The translated text is what the operator sees; the untranslated item goes along as
            // data, which readValues() reads back. If items is shorter than displayItems, the
            // surplus entries carry an empty string.
            for (int i = 0; i < value.displayItems.size(); ++i)
                row->list->addItem(QIcon(), value.displayItems.at(i), value.items.value(i));
            // A text that is not among the items gives index -1, which leaves the list with no
            // selection.
            if (!(look.pickByShownItems ? value.displayItems : value.items).isEmpty())
                row->list->setCurrentIndex(value.items.indexOf(value.text));
            row->name->setText(value.displayName + QLatin1Char(':'));
            if (look.listToolTips)
                row->list->setToolTip(value.displayComment);
            row->labelComment->setText(value.displayComment);
            row->widgetComment->hide();
            rows.byName.insert(value.name, row);
            QObject::connect(row->list, QOverload<int>::of(&QComboBox::currentIndexChanged), editor, handlers.changed);
            break;
        }
        case EffectValue::Colour: {
            // The result holds a single colour row. With several colours it points to the last
            // one, while the earlier ones remain nested in the parameters layout.
            rows.colourRow = new QHBoxLayout;
            parameters->addLayout(rows.colourRow);
            auto* label = new QLabel(value.displayName + QLatin1Char(':'), frame);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            rows.colourRow->addWidget(label);
            auto* button = new ColorButton(value.color, frame);
            button->setFixedWidth(120);
            button->setToolTip(value.displayComment);
            if (!look.colourLivePreview)
                button->setLivePreview(false);
            rows.colourRow->addWidget(button);
            rows.byName.insert(value.name, button);
            QObject::connect(button, &ColorButton::colorChanged, editor, handlers.number);
            break;
        }
        case EffectValue::Button: {
            auto* button = new QPushButton(value.displayName, frame);
            // The name travels with the button so that the click handler can tell from its sender
            // which parameter was pressed.
            button->setObjectName(value.name);
            parameters->addWidget(button);
            rows.byName.insert(value.name, button);
            QObject::connect(button, &QPushButton::clicked, editor, handlers.button);
            break;
        }
        default:
            break;
        }
        // Colours and buttons have already been put into the layout directly, so for them the
        // container added here is empty. It is added all the same and goes away with the layout's
        // other widgets.
        parameters->addWidget(container);
    }
    return rows;
}

// Puts values into existing rows without calling the edit handlers. A value with no row, or with a
// row of another kind, fails the cast on the null or foreign pointer and is skipped.
void showValues(const QMap<QString, QWidget*>& rows, const QList<EffectValue>& values)
{
    for (const EffectValue& value : values) {
        QWidget* row = rows.value(value.name);
        switch (value.type) {
        case EffectValue::Number:
            if (auto* r = qobject_cast<DoublValue*>(row)) {
                // The whole value the slider takes, which its box follows when the row is made.
                const int whole = int(value.value);
                // Both controls are blocked, since either one would report the change. As neither
                // can then be relied on to move the other, each is set explicitly.
                const QSignalBlocker a(r->spinBox), b(r->slider);
                r->spinBox->setValue(whole);
                r->slider->setValue(whole);
            }
            break;
        case EffectValue::Switch:
            if (auto* r = qobject_cast<BoolValue*>(row)) {
                const QSignalBlocker a(r->checkBox);
                r->checkBox->setChecked(value.checked);
            }
            break;
        case EffectValue::List:
            if (auto* r = qobject_cast<ListValue*>(row)) {
                const QSignalBlocker a(r->list);
                r->list->setCurrentIndex(value.items.indexOf(value.text));
            }
            break;
        case EffectValue::Colour:
            if (auto* r = qobject_cast<ColorButton*>(row)) {
                const QSignalBlocker a(r);
                r->setColor(value.color);
            }
            break;
        default:
            break;
        }
    }
}

// Returns a list of the same length and order as the one passed in. Each entry starts as a copy,
// so names, ranges and item lists survive and just the edited field is replaced. Values without a
// matching row, and buttons, come back unchanged.
QList<EffectValue> readValues(const QMap<QString, QWidget*>& rows, const QList<EffectValue>& values,
                              const QObject* from)
{
    QList<EffectValue> read;
    for (EffectValue value : values) {
        QWidget* row = rows.value(value.name);
        switch (value.type) {
        case EffectValue::Number:
            if (auto* r = qobject_cast<DoublValue*>(row))
                value.value = from == r->slider ? r->slider->value() : r->spinBox->value();
            break;
        case EffectValue::Switch:
            if (auto* r = qobject_cast<BoolValue*>(row))
                value.checked = r->checkBox->isChecked();
            break;
        case EffectValue::List:
            if (auto* r = qobject_cast<ListValue*>(row))
                value.text = r->list->currentData(Qt::UserRole).toString();
            break;
        case EffectValue::Colour:
            if (auto* r = qobject_cast<ColorButton*>(row))
                value.color = r->color();
            break;
        default:
            break;
        }
        read.append(value);
    }
    return read;
}

// Empties a layout down through nested ones but leaves the outer layout itself to its owner.
// Widgets are deleted at once, so it must not run inside a signal of a control it is about to
// remove.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* inner = item->layout()) {
            clearLayout(inner);
            // A nested layout is its own layout item, so deleting it also disposes of the item.
            delete inner;
        } else {
            // For a spacer widget() is null and the delete does nothing; the item itself still has
            // to be freed, because takeAt() gave up ownership of it.
            delete item->widget();
            delete item;
        }
    }
}

} // namespace EffectForm
