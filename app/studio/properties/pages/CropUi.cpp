#include "app/studio/properties/pages/CropUi.h"

#include "app/studio/properties/KeyframeKinds.h"
#include "app/studio/timeline/KeyframeButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

CropUi::CropUi(QWidget* parent) : PlainPage(parent)
{
    auto* line = new QHBoxLayout(this);
    line->addWidget(new QLabel(tr("Crop"), this));
    line->addStretch();
    line->addWidget(addKeyButton(this, "cropKey", KeyframeCrop));
    line->addWidget(addResetButton(this, "cropReset"));
}
