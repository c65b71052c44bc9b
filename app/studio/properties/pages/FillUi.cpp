#include "app/studio/properties/pages/FillUi.h"

#include "app/studio/properties/KeyframeKinds.h"
#include "app/studio/timeline/KeyframeButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

FillUi::FillUi(QWidget* parent) : PlainPage(parent)
{
    auto* line = new QHBoxLayout(this);
    line->addWidget(new QLabel(tr("Fill"), this));
    line->addStretch();
    line->addWidget(addKeyButton(this, "fillKey", KeyframeFill));
    line->addWidget(addResetButton(this, "fillReset"));
}
