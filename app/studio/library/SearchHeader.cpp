/*
 * Builds the search row in one call and hands back plain pointers to its parts, so the caller can
 * copy them into its own fields. Qt's parent links own the widgets and the row owns the spacer, so
 * callers delete none of them. The band goes into the column before the line, and the caller adds
 * its list afterwards to have it underneath.
 */
#include "app/studio/library/SearchHeader.h"

#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/lists/SearchLineEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>
#include <QVBoxLayout>

SearchHeader addSearchHeader(QWidget* panel, QVBoxLayout* column, QFrame::Shadow shadow)
{
    SearchHeader parts;
    parts.band = new QFrame(panel);
    parts.band->setObjectName(QStringLiteral("frame"));
    // Minimum and maximum height are both 26, which fixes the band's height while its width stays
    // free to follow the panel.
    parts.band->setMinimumSize(QSize(0, 26));
    parts.band->setMaximumSize(QSize(16777215, 26));
    parts.band->setFrameShape(QFrame::NoFrame);
    parts.band->setFrameShadow(shadow);
    parts.row = new QHBoxLayout(parts.band);
    parts.row->setObjectName(QStringLiteral("horizontalLayout"));
    parts.row->setContentsMargins(0, 0, 4, 0);
    // The expanding spacer comes first in the row and takes spare width, which pushes the icon and
    // field right.
    parts.spacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    parts.row->addItem(parts.spacer);
    parts.icon = new QLabel(parts.band);
    parts.icon->setObjectName(QStringLiteral("label"));
    parts.icon->setMaximumSize(QSize(14, 14));
    parts.icon->setPixmap(QPixmap(QStringLiteral(":/resources/appicons/search.png")));
    parts.icon->setScaledContents(true);
    parts.row->addWidget(parts.icon);
    parts.field = new SearchLineEdit(parts.band);
    parts.field->setObjectName(QStringLiteral("lineEdit"));
    parts.field->setClearButtonEnabled(true);
    parts.row->addWidget(parts.field);
    column->addWidget(parts.band);
    parts.line = new Frame(panel);
    parts.line->setObjectName(QStringLiteral("frame_2"));
    parts.line->setMaximumSize(QSize(16777215, 2));
    parts.line->setFrameShape(QFrame::HLine);
    parts.line->setFrameShadow(QFrame::Sunken);
    column->addWidget(parts.line);
    return parts;
}
