#include "app/studio/properties/pages/BlendingUi.h"

#include "app/studio/properties/KeyframeKinds.h"
#include "app/studio/timeline/KeyframeButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

BlendingUi::BlendingUi(QWidget* parent) : PlainPage(parent)
{
    auto* line = new QHBoxLayout(this);
    line->addWidget(new QLabel(tr("Opacity"), this));
    line->addStretch();
    line->addWidget(addKeyButton(this, "opacityKey", KeyframeOpacity));
    line->addWidget(addResetButton(this, "opacityReset"));
}
