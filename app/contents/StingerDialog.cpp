/*
 * Builds the stinger dialog as a grid: preview, marker slider, transport row, separator, then the
 * import button and OK/Cancel. Importing asks for a clip, has the preview's item load it and, only
 * when that succeeds, binds the slider to the same item. From then on slider moves go straight to
 * the item and the dialog takes no part in them. The item belongs to the view, which creates it in
 * its constructor, so the dialog can use it without a null check.
 */
#include "app/contents/StingerDialog.h"

#include "app/common/SharedTables.h"
#include "app/contents/StingerItem.h"
#include "app/contents/StingerSlider.h"
#include "app/contents/StingerView.h"
#include "libwidgets/widgets/containers/Frame.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSettings>
#include <QSpacerItem>
#include <QToolButton>

namespace {
// Makes one button of the transport row. With sized the icon is drawn at 20 x 20, otherwise at the
// style's own size. With repeat a held button fires again every 30 ms once the initial delay has
// passed; without it the interval has no effect.
QToolButton* transportButton(QWidget* parent, const char* name, const char* icon, bool sized, bool repeat)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(QIcon(QStringLiteral(":/resources/appicons/") + icon));
    if (sized)
        button->setIconSize(QSize(20, 20));
    button->setMinimumSize(40, 28);
    button->setAutoRepeat(repeat);
    button->setAutoRepeatInterval(30);
    return button;
}
} // namespace

StingerDialog::StingerDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("StingerDialog"));
    setWindowTitle(tr("Dialog"));
    resize(713, 430);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    graphicsView = new StingerView(this);
    graphicsView->setObjectName(QStringLiteral("graphicsView"));
    graphicsView->setFrameShadow(QFrame::Plain);
    markerSlider = new StingerSlider(this);
    markerSlider->setObjectName(QStringLiteral("markerSlider"));
    // Preview and slider span all three columns. It is the bottom row that needs three: import
    // button, stretch, button box.
    grid->addWidget(graphicsView, 0, 0, 1, 3);
    grid->addWidget(markerSlider, 1, 0, 1, 3);

    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setContentsMargins(6, 6, 6, 6);
    // This expanding spacer and its twin after the container share the spare width equally, which
    // keeps the transport buttons centred.
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* playContainer = new QWidget(this);
    playContainer->setObjectName(QStringLiteral("playContainer"));
    auto* transport = new QHBoxLayout(playContainer);
    transport->setObjectName(QStringLiteral("horizontalLayout_3"));
    transport->setSpacing(0);
    transport->setContentsMargins(0, 0, 0, 0);
    transport->addWidget(transportButton(playContainer, "markIn", "markin.png", false, true));
    transport->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    transport->addWidget(transportButton(playContainer, "startFrame", "firstframe.png", true, true));
    transport->addWidget(transportButton(playContainer, "previousFrame", "previousframe.png", true, true));
    QToolButton* play = transportButton(playContainer, "play", "play.png", true, false);
    // Play holds its state between clicks, so it is the one button made without auto repeat:
    // holding it down would toggle it over and over.
    play->setCheckable(true);
    transport->addWidget(play);
    transport->addWidget(transportButton(playContainer, "nextFrame", "nextframe.png", true, true));
    transport->addWidget(transportButton(playContainer, "endFrame", "lastframe.png", true, true));
    transport->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    transport->addWidget(transportButton(playContainer, "markOut", "markout.png", false, true));
    row->addWidget(playContainer);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(row, 2, 0, 1, 3);

    auto* line = new Frame(this);
    line->setObjectName(QStringLiteral("frame"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 3, 0, 1, 3);

    importMediaButton = new QToolButton(this);
    importMediaButton->setObjectName(QStringLiteral("importMedia"));
    importMediaButton->setIcon(QIcon(QStringLiteral(":/resources/appicons/addfiles.png")));
    importMediaButton->setIconSize(QSize(18, 18));
    importMediaButton->setMinimumSize(40, 28);
    importMediaButton->setFocusPolicy(Qt::ClickFocus);
    grid->addWidget(importMediaButton, 4, 0);
    grid->addItem(new QSpacerItem(348, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 4, 1);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(buttonBox, 4, 2);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(importMediaButton, &QToolButton::clicked, this, &StingerDialog::importMedia);
}

StingerDialog::~StingerDialog() = default;

void StingerDialog::importMedia()
{
    // Joins the extensions into one filter entry: a list of mp4 and mov would give "Video Files
    // (*.mp4 *.mov)".
    const QString filter = tr("Video Files (*.%1)").arg(VideoFileExtensionList.join(" *."));
    QSettings settings;
    // The stored value is the path of a file, so the file dialog starts in that file's folder. On
    // first use it is empty and the dialog picks the folder itself.
    const QString start = settings.value("stinger_lastMediaPath").toString();
    const QString path = QFileDialog::getOpenFileName(this, QString(), start, filter);
    if (path.isEmpty())
        return;
    // Stored before the load, so a clip that fails to open still decides where the next import
    // starts.
    settings.setValue("stinger_lastMediaPath", path);
    // After a failed load the slider keeps its handles. After a good one initialize() only resets
    // handles and labels, because loadMedia() has already asked for the middle frame.
    if (graphicsView->stingerItem->loadMedia(path))
        markerSlider->initialize(graphicsView->stingerItem);
}
