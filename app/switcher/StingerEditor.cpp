/*
 * Edits the clip of one stinger item, keeping the choice in the chooser until it is accepted.
 * setCurrentItem loads the clip from the item's data, and fileChange and clearUrl keep the clear
 * button in step with the chooser. accepted writes the result to the item and to the settings.
 * Without a current item, fileChange, clearUrl and accepted do nothing.
 */
#include "app/switcher/StingerEditor.h"

#include "app/switcher/TransitionItems.h"
#include "libwidgets/widgets/files/MediaExtensions.h"
#include "libwidgets/widgets/lists/ComboFileChooser.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListWidgetItem>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QToolButton>

namespace {
const char* const kLastPathKey = "tq.stinger.lastpath";
constexpr int kVideoFiles = MediaExtensions::Videos;

// Gives the absolute folder of a file, so /media/a/wipe.mov yields /media/a; an empty name yields
// an empty folder.
QString folderOf(const QString& file)
{
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}
} // namespace

void Ui_StingerEditor::setupUi(QWidget* editor)
{
    if (editor->objectName().isEmpty())
        editor->setObjectName(QStringLiteral("StingerEditor"));
    editor->resize(400, 243);
    gridLayout = new QGridLayout(editor);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1, 1, 2);
    label_33 = new QLabel(editor);
    label_33->setObjectName(QStringLiteral("label_33"));
    label_33->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridLayout->addWidget(label_33, 1, 0);
    clipUrl = new ComboFileChooser(editor);
    clipUrl->setObjectName(QStringLiteral("clipUrl"));
    clipUrl->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    gridLayout->addWidget(clipUrl, 1, 1, 1, 2);
    stingerClear = new QToolButton(editor);
    stingerClear->setObjectName(QStringLiteral("stingerClear"));
    stingerClear->setIcon(QIcon(QStringLiteral(":/resources/appicons/deleffect.png")));
    gridLayout->addWidget(stingerClear, 1, 3);
    retranslateUi(editor);
}

void Ui_StingerEditor::retranslateUi(QWidget*)
{
    label_33->setText(tr("Url:"));
    stingerClear->setText(QStringLiteral("..."));
}

StingerEditor::StingerEditor(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    clipUrl->setKinds(kVideoFiles);
    // Hidden until there is a clip to clear.
    stingerClear->hide();
    connect(clipUrl, &ComboFileChooser::beforFileOpen, this, &StingerEditor::beforFileOpen);
    connect(clipUrl, &ComboFileChooser::fileNameChanged, this, &StingerEditor::fileChange);
    connect(stingerClear, &QToolButton::clicked, this, &StingerEditor::clearUrl);
}

StingerEditor::~StingerEditor() = default;

void StingerEditor::setCurrentItem(QListWidgetItem* item)
{
    // The pointer is kept and written through in accepted, so the item must stay alive until
    // another item or null is set here.
    m_item = item;
    // Loading a clip is not a user's choice: with the chooser's signals blocked fileChange does
    // not run, so the button is switched by hand below.
    const QSignalBlocker block(clipUrl);
    clipUrl->clear();
    if (!item)
        return;
    const QString clip = item->data(TransitionRole::StingerClip).toString();
    if (!clip.isEmpty()) {
        clipUrl->addItem(clip);
        clipUrl->setFileName(clip);
        stingerClear->show();
    } else {
        stingerClear->hide();
    }
}

// Runs before the file dialog opens and picks its start folder: that of the clip now shown, or
// else the last one stored by accepted.
void StingerEditor::beforFileOpen()
{
    const QString current = clipUrl->fileName();
    clipUrl->setStartFolder(current.isEmpty() ? QSettings().value(QLatin1String(kLastPathKey)).toString()
                                              : folderOf(current));
}

void StingerEditor::fileChange()
{
    if (m_item)
        stingerClear->setVisible(!clipUrl->fileName().isEmpty());
}

// Empties only the chooser. The item and the settings keep the old clip until accepted stores the
// empty name.
void StingerEditor::clearUrl()
{
    if (!m_item)
        return;
    const QSignalBlocker block(clipUrl);
    clipUrl->clear();
    stingerClear->hide();
}

void StingerEditor::accepted()
{
    if (!m_item)
        return;
    const QString clip = clipUrl->fileName();
    // The item's data is updated along with the settings, so selecting this stinger again shows
    // the new clip without reading the settings.
    m_item->setData(TransitionRole::StingerClip, clip);
    QSettings settings;
    settings.setValue(QLatin1String(kLastPathKey), folderOf(clip));
    settings.setValue(TransitionItems::clipKey(m_item), clip);
    // Writes the values out at once instead of waiting for a later automatic sync.
    settings.sync();
}
