/*
 * Edits a list of snapshot entries in a shared recording form and works out the file path for each
 * image taken. Control widgets report to updatePreset(), which tells them apart by sender;
 * additions and removals are written to the project at once. The constructor only prepares the
 * form, and reloadPresets() brings in the project's entries. The static functions need no dialog:
 * localPath() expands the pattern through tagFromName(), which the naming dialog also uses for its
 * example.
 */
#include "app/outputs/ImageSetup.h"

#include "app/outputs/FileNamingDialog.h"
#include "app/outputs/OutputFolders.h"
#include "app/outputs/RecordingJson.h"
#include "libcommon/presets/RecordingFileName.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QToolButton>

namespace {

constexpr int HighestNumber = 998;

} // namespace

using RecordingJson::text;

ImageSetup::ImageSetup(QWidget* parent, OutputInterface* output)
    : QDialog(parent), m_ui(new Ui_RecordingForm), m_output(output)
{
    m_ui->setupUi(this, Ui_RecordingForm::Kind::Grab);
    m_ui->finishButtons(this);
    QStringList titles;
    for (int i = 0; i < m_ui->leftTabs->count(); ++i)
        titles << m_ui->leftTabs->tabText(i);
    // The tab bar is sized from the translated titles in the current font, with a floor of 90 and
    // 10 to spare: a widest title of 120 gives 130, one of 60 gives 100.
    int widest = 0;
    for (const QString& title : titles)
        widest = std::max(widest, fontMetrics().horizontalAdvance(title));
    m_ui->leftTabs->setTabBarWidth(std::max(widest, 90) + 10);
    initializeUi();
}

ImageSetup::~ImageSetup()
{
    delete m_ui;
}

void ImageSetup::initializeUi()
{
    m_ui->folder->setText(OutputFolders::defaultPicturesFolder());
    for (const char* format : {"jpg", "png", "bmp", "tiff"})
        m_ui->containerList->addItem(QLatin1String(format));
    m_ui->containerList->setCurrentIndex(0);
    fillRecordingSources(m_ui->sourceList);
    m_ui->connectTo(this, OutputFolders::defaultPicturesFolder());
}

void ImageSetup::reloadPresets()
{
    m_ui->presetName->clear();
    loadSetting();
}

QList<Snapshot> ImageSetup::presets() const
{
    return m_ui->entries<Snapshot>();
}

void ImageSetup::setPresets(const QList<Snapshot>& presets)
{
    m_ui->setEntries(presets);
}

Snapshot ImageSetup::entryFromForm(const QString& name) const
{
    Snapshot entry;
    // With no source chosen the data is empty and the type becomes 0. applyEntry() uses the type
    // as a row number, so each row's data must equal its index.
    entry.type = m_ui->sourceList->currentData(Qt::UserRole).toInt();
    entry.size = QSize();
    entry.presetName = name;
    entry.imageFormat = m_ui->containerList->currentText();
    entry.folder = m_ui->folderText(OutputFolders::defaultPicturesFolder());
    entry.fileTag = m_ui->fileTag->text();
    return entry;
}

void ImageSetup::updatePreset()
{
    // sender() is set only during a signal, so a direct call of this slot does nothing.
    QObject* from = sender();
    if (from == m_ui->addPreset) {
        addEntry();
    } else if (from == m_ui->removePreset) {
        removeEntry();
    } else if (from == m_ui->presetList) {
        Snapshot entry;
        const bool chosen = m_ui->currentEntry(entry);
        // Choosing an entry keeps the folder and pattern now in the form where the entry has none;
        // showEvent() passes true and clears them instead.
        if (chosen)
            applyEntry(entry, false);
        m_ui->removePreset->setEnabled(chosen);
    }
}

void ImageSetup::addEntry()
{
    m_ui->addFormEntry([this](const QString& name) { return entryFromForm(name); });
    saveSetting();
}

void ImageSetup::removeEntry()
{
    // The project is rewritten only if an entry was really removed.
    if (m_ui->removeChosenEntry(this))
        saveSetting();
}

void ImageSetup::applyEntry(const Snapshot& entry, bool whole)
{
    if (whole || !entry.folder.isEmpty())
        m_ui->folder->setText(entry.folder);
    if (whole || !entry.fileTag.isEmpty())
        m_ui->fileTag->setText(entry.fileTag);
    // A format that the list does not offer leaves the current choice as it is.
    const int format = m_ui->containerList->findText(entry.imageFormat);
    if (format >= 0)
        m_ui->containerList->setCurrentIndex(format);
    // A type beyond the list selects nothing: with 5 sources, type 7 gives -1.
    m_ui->sourceList->setCurrentIndex(entry.type < m_ui->sourceList->count() ? entry.type : -1);
}

void ImageSetup::existingDirectory()
{
    m_ui->pickFolder(this, tr("Open Directory"), OutputFolders::defaultPicturesFolder());
}

void ImageSetup::showNamingEdit()
{
    // The dialog writes each edit into this temporary snapshot, so cancelling leaves the form's
    // pattern untouched.
    Snapshot snapshot = entryFromForm(m_ui->typedName());
    FileNamingDialog dialog(this, nullptr, &snapshot);
    if (dialog.exec() == QDialog::Accepted)
        m_ui->fileTag->setText(dialog.fileTag());
}

void ImageSetup::showEvent(QShowEvent* event)
{
    Snapshot entry;
    if (m_ui->currentEntry(entry))
        applyEntry(entry, true);
    QDialog::showEvent(event);
}

void ImageSetup::hideEvent(QHideEvent* event)
{
    closeActivePopup();
    QDialog::hideEvent(event);
}

// The keys must match those read by entryFromJson(); the image format goes under "ContainerName",
// and the size is not saved.
QJsonObject ImageSetup::jsonFromEntry(const Snapshot& entry)
{
    QJsonObject o;
    o.insert(QStringLiteral("Source"), entry.type);
    o.insert(QStringLiteral("PresetName"), entry.presetName);
    o.insert(QStringLiteral("ContainerName"), entry.imageFormat);
    o.insert(QStringLiteral("Path"), entry.folder);
    o.insert(QStringLiteral("FileTag"), entry.fileTag);
    return o;
}

Snapshot ImageSetup::entryFromJson(const QJsonObject& o)
{
    Snapshot entry;
    const QJsonValue source = o.value(QStringLiteral("Source"));
    // A missing source, or one that is not a number, becomes 0.
    entry.type = source.isDouble() ? source.toInt() : 0;
    entry.presetName = text(o, "PresetName");
    entry.imageFormat = text(o, "ContainerName");
    entry.folder = OutputFolders::absoluteFolder(text(o, "Path"), OutputFolders::defaultPicturesFolder());
    entry.fileTag = text(o, "FileTag");
    return entry;
}

void ImageSetup::loadSetting()
{
    if (!m_ui->readEntries(m_output, QStringLiteral("GRAB"), &entryFromJson))
        return;
    // No entry is chosen after a load, so removal stays off until updatePreset() sees a choice.
    m_ui->presetList->setCurrentRow(-1);
    m_ui->removePreset->setEnabled(false);
}

void ImageSetup::saveSetting()
{
    m_ui->rewriteEntries(m_output, QStringLiteral("GRAB"), &jsonFromEntry);
}

QString ImageSetup::localPath(Snapshot& request)
{
    const QString folder = request.folder;
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) {
        qWarning("ImageSetup: a grab without an absolute folder is not written");
        return QString();
    }
    const QString clean = QDir::cleanPath(folder);
    // Only the last level is made, and only inside a folder that exists.
    if (!QFileInfo(clean).isDir()) {
        // If /a exists, /a/b is created for a folder of /a/b; for /a/b/c with /a/b missing,
        // nothing is created.
        const QFileInfo info(clean);
        if (info.dir().exists())
            QDir(info.absolutePath()).mkdir(info.fileName());
    }
    QString name = tagFromName(request, false);
    // An empty image format adds no dot, so the name then ends without an extension.
    const QString extension = RecordingFileName::sanitize(request.imageFormat);
    if (!extension.isEmpty())
        name += QLatin1Char('.') + extension;
    return RecordingFileName::uniquePath(clean, name, QStringLiteral(" %1"), HighestNumber);
}

QString ImageSetup::tagFromName(Snapshot& snapshot, bool withExtension)
{
    // The clock is read once for the whole pattern, so its tags cannot straddle a change of second
    // or day.
    return tagFromName(snapshot, QDateTime::currentDateTime(), withExtension);
}

QString ImageSetup::tagFromName(const Snapshot& snapshot, const QDateTime& now, bool withExtension)
{
    const QString& pattern = snapshot.fileTag;
    QString text;
    if (pattern.isEmpty()) {
        text = QCoreApplication::translate("ImageSetup", "Untitled");
    } else {
        const QDate date = now.date();
        const QTime time = now.time();
        for (int i = 0; i < pattern.size(); ++i) {
            const QChar c = pattern.at(i);
            // A % at the very end has no letter to go with it and is kept, so "100%" stays "100%".
            if (c != QLatin1Char('%') || i + 1 >= pattern.size()) {
                text += c;
                continue;
            }
            QString value;
            bool known = true;
            switch (pattern.at(i + 1).unicode()) {
            case 'Y': value = date.toString(QStringLiteral("yyyy")); break;
            case 'M': value = date.toString(QStringLiteral("MM")); break;
            case 'D': value = date.toString(QStringLiteral("dd")); break;
            case 'h': value = time.toString(QStringLiteral("hh")); break;
            case 'm': value = time.toString(QStringLiteral("mm")); break;
            case 's': value = time.toString(QStringLiteral("ss")); break;
            case 'P': value = snapshot.presetName; break;
            case 'S': value = RecordingFileName::sourceText(snapshot.type); break;
            default: known = false; break;
            }
            if (known) {
                // The value is appended and not scanned again, so a preset named "%Y" shows up as
                // typed and not as a year. The extra step passes over the tag letter.
                text += value;
                ++i;
            } else {
                // Only the % is copied, and the next character gets its own turn: in 2024 "%%Y"
                // gives "%2024", and "%x" stays "%x".
                text += c;
            }
        }
    }
    // This must follow the expansion, since the preset's name can bring in characters that a file
    // name may not hold.
    text = RecordingFileName::sanitize(text);
    if (withExtension) {
        const QString extension = RecordingFileName::sanitize(snapshot.imageFormat);
        if (!extension.isEmpty())
            text += QLatin1Char('.') + extension;
    }
    return text;
}
