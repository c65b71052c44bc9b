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

PropertyUi::PropertyUi(QWidget* parent) : PlainPage(parent)
{
    column(this);
    const char* names[GroupCount] = {"mediaPage",  "geometryPage",      "rectanglePage",    "ellipsePage",
                                     "polygonPage", "starPage",         "textPage",         "browserPage",
                                     "chatPage",   "screenCapturePage", "videoCapturePage", "audioCapturePage",
                                     "imagePage",  "clipPage",          "ndiPage",          "netStreamPage",
                                     "hlsStreamPage", "scrollTextPage", "clockPage"};
    for (int group = 0; group < GroupCount; ++group) {
        auto* page = new QWidget(this);
        page->setObjectName(names[group]);
        column(page);
        layout()->addWidget(page);
        page->hide();
        m_items << page;
    }
    struct Key {
        PropertyGroup group;
        const char* name;
        int kind;
        const char* reset;
    };
    const Key keys[] = {
        {GroupGeometry, "geometryKey", KeyframeGeometry, nullptr},
        {GroupRectangle, "rectangleKey", KeyframeShapeParameter, "rectangleReset"},
        {GroupEllipse, "ellipseKey", KeyframeShapeParameter, "ellipseReset"},
        {GroupPolygon, "polygonKey", KeyframeShapeParameter, "polygonReset"},
        {GroupStar, "starKey", KeyframeShapeParameter, "starReset"},
        {GroupText, "textKey", KeyframeTextPreset, "textReset"},
    };
    for (const Key& key : keys) {
        QWidget* page = m_items[key.group];
        QHBoxLayout* line = row(page, QString());
        line->addWidget(addKeyButton(page, key.name, key.kind));
        if (key.reset)
            line->addWidget(addResetButton(page, key.reset));
    }
}

void PropertyUi::initialize(PropertyView* view)
{
    PlainPage::initialize(view);
}

void PropertyUi::visibleCheck(PropertyGroup group)
{
    for (QWidget* page : qAsConst(m_items))
        page->hide();
    if (group >= 0 && group < GroupCount) {
        m_items[group]->show();
        m_current = group;
    }
}
