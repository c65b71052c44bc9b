#include "app/studio/library/ListPanel.h"

#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/lists/ListWidget.h"

#include <QVBoxLayout>

ListPanel addListPanel(QWidget* panel, bool withMenu)
{
    ListPanel parts;
    parts.column = new QVBoxLayout(panel);
    parts.column->setObjectName(QStringLiteral("verticalLayout"));
    parts.column->setSpacing(0);
    parts.column->setContentsMargins(0, 4, 0, 1);
    parts.list = new ListWidget(panel);
    parts.list->setObjectName(QStringLiteral("listWidget"));
    parts.list->setFocusPolicy(Qt::NoFocus);
    if (withMenu)
        parts.list->setContextMenuPolicy(Qt::CustomContextMenu);
    parts.list->setFrameShape(QFrame::NoFrame);
    parts.list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    parts.column->addWidget(parts.list);
    parts.band = new Frame(panel);
    parts.band->setObjectName(QStringLiteral("frame"));
    parts.band->setFrameShape(QFrame::StyledPanel);
    parts.band->setFrameShadow(QFrame::Raised);
    parts.column->addWidget(parts.band);
    return parts;
}
