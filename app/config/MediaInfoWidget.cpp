/*
 * Shows the name and resolution of one slot's source. initLayout stores the slot and runs
 * mediaChanged for it, the same handler that notifications reach, so first load and later updates
 * share one path. Notifications about other slots are dropped; a null group or a slot without a
 * source empties the fields. Long names are shortened in the middle by boundingText, while the
 * tool tip is left unshortened.
 */
#include "app/config/MediaInfoWidget.h"

#include "app/inputs/NotifycationManager.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "libcommon/constants/SharedConstants.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QUrl>

void Ui_MediaInfoWidget::setupUi(QWidget* root)
{
    if (root->objectName().isEmpty())
        root->setObjectName(QStringLiteral("MediaInfoWidget"));
    root->resize(341, 50);
    gridLayout = new QGridLayout(root);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    // Only the top margin is removed; the other three stay as the style gives them.
    const QMargins m = gridLayout->contentsMargins();
    gridLayout->setContentsMargins(m.left(), 0, m.right(), m.bottom());
    line = new QFrame(root);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    gridLayout->addWidget(line, 0, 0, 1, 2);
    label = new QLabel(root);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(80);
    gridLayout->addWidget(label, 1, 0);
    name = new QLabel(root);
    name->setObjectName(QStringLiteral("name"));
    name->setMinimumWidth(225);
    name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    gridLayout->addWidget(name, 1, 1);
    label_2 = new QLabel(root);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label_2->setMinimumWidth(80);
    gridLayout->addWidget(label_2, 2, 0);
    resolution = new QLabel(root);
    resolution->setObjectName(QStringLiteral("resolution"));
    gridLayout->addWidget(resolution, 2, 1);
    retranslateUi(root);
}

void Ui_MediaInfoWidget::retranslateUi(QWidget*)
{
    label->setText(QCoreApplication::translate("MediaInfoWidget", "Name:"));
    label_2->setText(QCoreApplication::translate("MediaInfoWidget", "Resolution:"));
}

MediaInfoWidget::MediaInfoWidget(QWidget* parent) : QWidget(parent), ui(new Ui_MediaInfoWidget)
{
    ui->setupUi(this);
    if (NotifycationManager* notify = NotifycationManager::instance())
        connect(notify, &NotifycationManager::notifycation, this, &MediaInfoWidget::mediaChanged);
}

MediaInfoWidget::~MediaInfoWidget()
{
    // The labels, line and layout are children of this widget and are deleted by Qt; only the
    // struct that points to them is freed here.
    delete ui;
}

QLabel* MediaInfoWidget::nameLabel() const
{
    return ui->name;
}

QLabel* MediaInfoWidget::resolutionLabel() const
{
    return ui->resolution;
}

// Text that fits is returned unchanged. Otherwise the first half loses characters from its back
// and the second from its front, so the beginning and a file extension survive longest. With width
// 100 and every character and the ellipsis 10 wide, 20 characters split into 10 and 10; the start
// shrinks to 4 (10 + 80) and the end to 5 (100). A width of 0 leaves the ellipsis alone.
QString MediaInfoWidget::boundingText(int width, const QString& text, const QString& ellipsis, const QFont& font)
{
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // Half of the room to the start, half to the end, the ellipsis between them.
    QString start = text.left(text.size() / 2);
    QString end = text.mid(text.size() / 2);
    while (!start.isEmpty() && metrics.horizontalAdvance(ellipsis + start + start) > width)
        start.chop(1);
    while (!end.isEmpty() && metrics.horizontalAdvance(end + end) > width)
        end.remove(0, 1);
    return start + ellipsis + end;
}

void MediaInfoWidget::initLayout(int layoutType, int layoutIndex)
{
    // Stored before the call below, because mediaChanged compares the group with these two values.
    m_layoutType = layoutType;
    m_layoutIndex = layoutIndex;
    MediaManager* inputs = MediaManager::instance();
    MediaGroup* group = inputs ? inputs->itemOfType(layoutType, layoutIndex) : nullptr;
    mediaChanged(0, group);
}

void MediaInfoWidget::mediaChanged(int, MediaGroup* media)
{
    // A null group has no slot to compare, so it clears the fields whichever slot is shown.
    if (!media) {
        ui->name->clear();
        ui->resolution->clear();
        return;
    }
    if (media->layoutType() != m_layoutType || media->layoutIndex() != m_layoutIndex)
        return;
    MediaPreset* preset = media->media() ? media->mediaPreset() : nullptr;
    if (!preset) {
        ui->name->clear();
        ui->name->setToolTip(QString());
        ui->resolution->clear();
        return;
    }
    const MediaModel::MediaInfo* info = preset->mediaInfo();
    QString path = QFileInfo(SourcePath::of(*preset)).fileName();
    // A WebRTC source is named by its display value, while its tool tip still gets the file name
    // of the source path.
    QString shown = info->kind == EnumType::MediaWebrtc ? QFileInfo(info->display).fileName() : path;
    if (info->kind == EnumType::MediaBrowser) {
        // A web page by the page it shows: a local file by its name, a site by its host, any
        // other address whole; the whole address (without credentials) in the tool tip.
        const QUrl url(SourcePath::of(*preset));
        path = SourcePath::loggable(url.toString());
        shown = url.isLocalFile() ? QFileInfo(url.toLocalFile()).fileName() : url.host();
        if (shown.isEmpty())
            shown = path;
    }
    // The text may take nine tenths of the label's width at this moment: a label 225 wide leaves
    // 202.
    ui->name->setText(boundingText(int(ui->name->width() * 0.9), shown, QStringLiteral("..."), ui->name->font()));
    ui->name->setToolTip(path);
    ui->resolution->setText(QStringLiteral("%1 x %2").arg(info->width).arg(info->height));
}
