#include "app/studio/properties/pages/BackgroundUi.h"

#include "app/studio/properties/KeyframeKinds.h"
#include "app/studio/timeline/KeyframeButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

BackgroundUi::BackgroundUi(QWidget* parent) : PlainPage(parent)
{
    auto* line = new QHBoxLayout(this);
    line->addWidget(new QLabel(tr("Background"), this));
    line->addStretch();
}
