#include "app/studio/properties/pages/OtherPages.h"

#include "app/studio/properties/KeyframeKinds.h"
#include "app/studio/timeline/KeyframeButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A row of a page: its keyframe button and reset button beside a title.
QHBoxLayout* row(QWidget* page, const QString& title)
{
    auto* layout = new QHBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(title, page));
    layout->addStretch();
    static_cast<QVBoxLayout*>(page->layout())->addLayout(layout);
    return layout;
}

void column(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 2, 4, 2);
}
} // namespace

TransformUi::TransformUi(QWidget* parent) : PlainPage(parent)
{
    column(this);
    struct Channel {
        const char* name;
        const char* title;
        int kind;
        const char* reset;
    };
    const Channel channels[] = {
        {"sizeKey", "Size", KeyframeSize, "sizeReset"},       {"positionKey", "Position", KeyframePosition, nullptr},
        {"rotateKey", "Rotate", KeyframeRotate, "rotateReset"}, {"scaleKey", "Scale", KeyframeScale, "scaleReset"},
        {"shearKey", "Shear", KeyframeShear, "shearReset"},     {"anchorKey", "Anchor", KeyframeAnchor, "anchorReset"},
    };
    for (const Channel& channel : channels) {
        QHBoxLayout* line = row(this, tr(channel.title));
        line->addWidget(addKeyButton(this, channel.name, channel.kind));
        if (channel.reset)
            line->addWidget(addResetButton(this, channel.reset));
    }
    for (const char* name : {"transformWidth", "transformHeight", "sizeAspect"}) {
        auto* field = new QWidget(this);
        field->setObjectName(name);
        layout()->addWidget(field);
    }
}

void TransformUi::setSizeEnabled(bool on)
{
    for (const char* name : {"transformWidth", "transformHeight", "sizeAspect"})
        if (QWidget* field = findChild<QWidget*>(name))
            field->setEnabled(on);
}

StrokeUi::StrokeUi(QWidget* parent) : PlainPage(parent)
{
    column(this);
    QHBoxLayout* line = row(this, tr("Stroke"));
    line->addWidget(addKeyButton(this, "strokeKey", KeyframeStroke));
    line->addWidget(addResetButton(this, "strokeReset"));
}

MaskUi::MaskUi(QWidget* parent) : PlainPage(parent)
{
    column(this);
    QHBoxLayout* line = row(this, tr("Mask"));
    line->addWidget(addKeyButton(this, "maskKey", KeyframeMask));
    line->addWidget(addResetButton(this, "maskReset"));
}

KinetUi::KinetUi(QWidget* parent) : PlainPage(parent)
{
    column(this);
}

SafeAreaUi::SafeAreaUi(QWidget* parent) : PlainPage(parent)
{
    column(this);
}
