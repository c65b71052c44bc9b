#include "app/studio/properties/pages/LayerEffectUi.h"

#include "app/studio/properties/KeyframeKinds.h"
#include "app/studio/timeline/KeyframeButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

LayerEffectUi::LayerEffectUi(QWidget* parent) : PlainPage(parent)
{
    auto* line = new QHBoxLayout(this);
    line->addWidget(new QLabel(tr("Layer Effect"), this));
    line->addStretch();
    line->addWidget(addKeyButton(this, "layerEffectKey", KeyframeLayerEffect));
    line->addWidget(addResetButton(this, "layerEffectReset"));
}
