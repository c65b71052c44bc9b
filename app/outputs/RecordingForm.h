#pragma once
// The two-page form the recording and grab setups share: on the left the folder, the file-name
// pattern, the format (and for recordings the split time and the codec preset picker); on the
// right the source, the entry's name with "+" and "-", the list of entries under its heading
// (with a hint saying what to set up while it is empty) and Close. Also
// the steps both dialogs take on the form: the entries kept as item data of the list, adding
// and (after asking) removing one, the folder made absolute, and the folder picker.
//
// Thread: the user-interface thread. Owned by its dialog.

#include "libwidgets/widgets/lists/ComboBox.h"

#include "app/project/OutputInterface.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QString>
#include <QToolButton>
#include <QVariant>

class CheckBox;
class EncoderListWidget;
class QDialog;
class QDialogButtonBox;
class QLabel;
class QWidget;
class TabWidget;

class Ui_RecordingForm {
public:
    enum class Kind { Recording, Grab };

    TabWidget* leftTabs = nullptr;
    TabWidget* rightTabs = nullptr;
    QLineEdit* folder = nullptr;
    QAbstractButton* browse = nullptr;
    QLineEdit* fileTag = nullptr;
    QToolButton* namingEdit = nullptr;
    ComboBox* containerList = nullptr;
    CheckBox* splitFile = nullptr;         // recordings only
    ComboBox* splitTimeList = nullptr;     // recordings only
    EncoderListWidget* encoderList = nullptr; // recordings only
    ComboBox* sourceList = nullptr;
    QLineEdit* presetName = nullptr;
    QToolButton* addPreset = nullptr;
    QToolButton* removePreset = nullptr;
    QLabel* entriesHeading = nullptr;
    QLabel* emptyHint = nullptr; // shown while the list is empty
    QListWidget* presetList = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void setupUi(QDialog* dialog, Kind kind);

    // The Close button's text, wide enough for it in the dialog's font; the tool tips of the
    // naming, "+" and "-" buttons, "-" disabled until an entry is chosen.
    void finishButtons(QWidget* dialog);
    // The format list, "+", "-" and the list itself go to the dialog's updatePreset(), the folder
    // button to existingDirectory() and the naming button to showNamingEdit(). Only an absolute
    // folder is taken: anything else typed falls back to fallbackFolder.
    template <class Dialog>
    void connectTo(Dialog* dialog, const QString& fallbackFolder);

    // The folder typed, made absolute; fallbackFolder when empty or relative.
    QString folderText(const QString& fallbackFolder) const;
    // The name the naming dialog shows for the entry being set up: the typed one or "Untitled".
    QString typedName() const;
    // A new row of the list holding entry as its data (not chosen).
    QListWidgetItem* appendEntry(const QString& name, const QVariant& entry);
    // The row chosen, after the operator said yes to removing it; false when nothing was removed.
    bool removeChosenEntry(QWidget* dialog);
    // Every row's entry, in list order.
    template <class Entry>
    QList<Entry> entries() const;
    // The rows of these entries, in place of the list's.
    template <class Entry>
    void setEntries(const QList<Entry>& entries);
    // The chosen row's entry in entry; false (entry untouched) when no row is chosen.
    template <class Entry>
    bool currentEntry(Entry& entry) const;
    // A new chosen row holding the entry fromForm(name) makes, named by uniqueEntryName.
    template <class FromForm>
    void addFormEntry(const FromForm& fromForm);
    // The rows of the entries of the document's key array, each read by fromJson, in place of
    // the list's; false (the list untouched) without a document.
    template <class Entry>
    bool readEntries(OutputInterface* output, const QString& key, Entry (*fromJson)(const QJsonObject&));
    // The document's key array emptied, then written again from every row's entry by toJson.
    template <class Entry>
    void rewriteEntries(OutputInterface* output, const QString& key, QJsonObject (*toJson)(const Entry&)) const;
    // The folder field set to the folder picked in the folder dialog, unless cancelled.
    void pickFolder(QWidget* dialog, const QString& title, const QString& fallbackFolder);

private:
    QString text(const char* source) const;

    const char* m_context = "RecordingSetup";
};

template <class Dialog>
void Ui_RecordingForm::connectTo(Dialog* dialog, const QString& fallbackFolder)
{
    QObject::connect(containerList, qOverload<int>(&QComboBox::currentIndexChanged), dialog, &Dialog::updatePreset);
    QObject::connect(addPreset, &QToolButton::clicked, dialog, &Dialog::updatePreset);
    QObject::connect(removePreset, &QToolButton::clicked, dialog, &Dialog::updatePreset);
    QObject::connect(presetList, &QListWidget::currentRowChanged, dialog, &Dialog::updatePreset);
    QObject::connect(presetList, &QListWidget::itemDoubleClicked, dialog, &Dialog::updatePreset);
    QObject::connect(browse, &QAbstractButton::clicked, dialog, &Dialog::existingDirectory);
    QObject::connect(namingEdit, &QToolButton::clicked, dialog, &Dialog::showNamingEdit);
    QObject::connect(folder, &QLineEdit::editingFinished, dialog,
                     [this, fallbackFolder] { folder->setText(folderText(fallbackFolder)); });
}

template <class Entry>
QList<Entry> Ui_RecordingForm::entries() const
{
    QList<Entry> list;
    for (int i = 0; i < presetList->count(); ++i)
        list.append(presetList->item(i)->data(Qt::UserRole).template value<Entry>());
    return list;
}

template <class Entry>
void Ui_RecordingForm::setEntries(const QList<Entry>& list)
{
    presetList->clear();
    for (const Entry& entry : list)
        appendEntry(entry.presetName, QVariant::fromValue(entry));
}

// The split times offered ("5 minutes" 300 ... "24 hours" 86400), text and seconds as item data.
void fillSplitTimes(ComboBox* list);
// "Program" 0, "Program(Clean)" 1, "Preview" 2.
void fillRecordingSources(ComboBox* list);
// The name an added entry gets: base (or "Untitled" when empty), then " 2", " 3"... in one
// pass over the names already listed, as the operator sees them numbered.
QString uniqueEntryName(const QListWidget* list, const QString& typed);
// The folder the operator picks in the folder dialog (titled title, opened at fallbackFolder),
// made absolute; empty when cancelled.
QString chooseOutputFolder(QWidget* parent, const QString& title, const QString& fallbackFolder);
// Closes an open pop-up (a combo box's list) as its dialog hides.
void closeActivePopup();

template <class Entry>
bool Ui_RecordingForm::currentEntry(Entry& entry) const
{
    QListWidgetItem* item = presetList->currentItem();
    if (!item)
        return false;
    entry = item->data(Qt::UserRole).template value<Entry>();
    return true;
}

template <class FromForm>
void Ui_RecordingForm::addFormEntry(const FromForm& fromForm)
{
    const QString name = uniqueEntryName(presetList, presetName->text());
    QListWidgetItem* item = appendEntry(name, QVariant::fromValue(fromForm(name)));
    presetList->setCurrentItem(item);
}

template <class Entry>
bool Ui_RecordingForm::readEntries(OutputInterface* output, const QString& key, Entry (*fromJson)(const QJsonObject&))
{
    if (!output)
        return false;
    presetList->clear();
    const QJsonArray stored = output->jsonObject().value(key).toArray();
    for (const QJsonValue& value : stored) {
        const Entry entry = fromJson(value.toObject());
        appendEntry(entry.presetName, QVariant::fromValue(entry));
    }
    return true;
}

template <class Entry>
void Ui_RecordingForm::rewriteEntries(OutputInterface* output, const QString& key,
                                      QJsonObject (*toJson)(const Entry&)) const
{
    if (!output)
        return;
    output->write(key, QJsonArray());
    QJsonArray stored;
    for (const Entry& entry : entries<Entry>())
        stored.append(toJson(entry));
    output->write(key, stored);
}
