/*
 * Builds the controls of one effect parameter row on a container widget the caller supplies: a
 * number row, a check-box row or a choice row. Each setupUi creates the widgets under that
 * container, places them in a grid and leaves their pointers in the struct's fields for the caller
 * to fill and connect. Qt's parent ownership deletes the widgets, so the structs own nothing. Only
 * the number row ties two of its controls together, so that its slider and box follow each other.
 */
#include "app/config/effects/EffectRows.h"

#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/values/Slider.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QGridLayout>
#include <QLabel>

namespace {

// Both comment areas take their label from here, so they look alike. The text is read as rich
// text: markup in it is rendered, so a literal less-than sign or ampersand has to be escaped.
QLabel* commentLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("labelComment"));
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Raised);
    label->setTextFormat(Qt::RichText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The container must have no layout yet, because Qt does not install a second one on the same
// widget. No range or value is set here.
void Ui_DoubleValue::setupUi(QWidget* row)
{
    if (row->objectName().isEmpty())
        row->setObjectName(QStringLiteral("DoubleValue"));
    row->resize(281, 24);
    gridLayout = new QGridLayout(row);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);
    name = new QLabel(row);
    name->setObjectName(QStringLiteral("name"));
    name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridLayout->addWidget(name, 0, 0);
    slider = new Slider(Qt::Horizontal, row);
    slider->setObjectName(QStringLiteral("slider"));
    gridLayout->addWidget(slider, 0, 1);
    spinBox = new SpinBox(row);
    spinBox->setObjectName(QStringLiteral("spinBox"));
    gridLayout->addWidget(spinBox, 0, 2);
    // The two connections form a loop that ends by itself, since setValue emits valueChanged only
    // on a real change. Moving the slider from 10 to 25 sets the box to 25, the box sets the
    // slider to 25 again, and nothing more is emitted. Give both the same range, or one clamps the
    // value and hands the clamped number back.
    QObject::connect(slider, QOverload<int>::of(&QSlider::valueChanged), spinBox, QOverload<int>::of(&QSpinBox::setValue));
    QObject::connect(spinBox, QOverload<int>::of(&QSpinBox::valueChanged), slider, &QSlider::setValue);
    // Comes last because it finds the children by object name; it would connect a container's slot
    // called on_slider_valueChanged, for example.
    QMetaObject::connectSlotsByName(row);
}

void Ui_BoolValue::setupUi(QWidget* row)
{
    if (row->objectName().isEmpty())
        row->setObjectName(QStringLiteral("BoolValue"));
    row->resize(155, 58);
    gridLayout = new QGridLayout(row);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setVerticalSpacing(0);
    // The label has a container of its own with a 15 pixel bottom margin. Hiding widgetComment,
    // not just labelComment, removes that gap as well.
    widgetComment = new QWidget(row);
    widgetComment->setObjectName(QStringLiteral("widgetComment"));
    gridLayout_2 = new QGridLayout(widgetComment);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setContentsMargins(0, 0, 0, 15);
    labelComment = commentLabel(widgetComment);
    gridLayout_2->addWidget(labelComment, 0, 0);
    gridLayout->addWidget(widgetComment, 1, 0, 1, 2);
    checkBox = new CheckBox(row);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    gridLayout->addWidget(checkBox, 0, 0, 1, 2);
    retranslateUi(row);
    QMetaObject::connectSlotsByName(row);
}

// Calling this again later wipes the caption the row has been given since.
void Ui_BoolValue::retranslateUi(QWidget*)
{
    checkBox->setText(QString());
}

void Ui_ListValue::setupUi(QWidget* row)
{
    if (row->objectName().isEmpty())
        row->setObjectName(QStringLiteral("ListValue"));
    row->resize(218, 55);
    gridLayout = new QGridLayout(row);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setVerticalSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    name = new QLabel(row);
    name->setObjectName(QStringLiteral("name"));
    name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridLayout->addWidget(name, 0, 0);
    list = new ComboBox(row);
    list->setObjectName(QStringLiteral("list"));
    gridLayout->addWidget(list, 0, 1);
    widgetComment = new QWidget(row);
    widgetComment->setObjectName(QStringLiteral("widgetComment"));
    gridLayout->addWidget(widgetComment, 1, 0, 1, 2);
    commentLayout = new QGridLayout(widgetComment);
    commentLayout->setObjectName(QStringLiteral("_2"));
    commentLayout->setContentsMargins(0, 0, 0, 15);
    labelComment = commentLabel(widgetComment);
    commentLayout->addWidget(labelComment, 0, 0);
    QMetaObject::connectSlotsByName(row);
}
