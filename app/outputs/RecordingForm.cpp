/*
 * Builds the widgets of the recording and the grab dialog in one routine and carries out the list,
 * folder and naming steps on them. setupUi has to run first, since the other methods use the
 * widgets it creates and the translation context it stores. An entry lives as item data of its
 * list row, so the list itself is the store the header's templates read and write. Close, the
 * split tick box and the empty-list hint are wired here; the dialog's own slots are connected by
 * connectTo.
 */
#include "app/outputs/RecordingForm.h"

#include "app/outputs/EncoderListWidget.h"
#include "app/outputs/OutputFolders.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/messages/QMessageBoxEx.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Takes the context at run time because one form serves two dialogs, each with its own translation
// context. The form is no QObject and so has no tr() of its own to call.
QString tr(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}

QLabel* rowLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setMinimumWidth(70);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// A null icon leaves the button bare so that the caller can give it a text, as the + and - buttons
// do.
QToolButton* iconButton(QWidget* parent, const char* name, const char* icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(26, 26);
    if (icon) {
        button->setIcon(QIcon(QLatin1String(icon)));
        button->setIconSize(QSize(14, 14));
    }
    return button;
}

} // namespace

// For Kind::Grab the members splitFile, splitTimeList and encoderList stay null, so code working
// on both kinds must check before using them. The widgets are parented to the dialog or its pages
// and are deleted with those, not with this object.
void Ui_RecordingForm::setupUi(QDialog* dialog, Kind kind)
{
    const bool grab = kind == Kind::Grab;
    const char* context = grab ? "ImageSetup" : "RecordingSetup";
    m_context = context;
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QLatin1String(context));
    dialog->resize(grab ? QSize(621, 251) : QSize(698, 300));
    dialog->setWindowTitle(grab ? tr(context, "Grab") : tr(context, "Recording"));

    auto* layout = new QHBoxLayout(dialog);
    leftTabs = new TabWidget(dialog);
    leftTabs->setObjectName(QStringLiteral("leftTabs"));
    rightTabs = new TabWidget(dialog);
    rightTabs->setObjectName(QStringLiteral("rightTabs"));
    rightTabs->setMinimumWidth(260);
    layout->addWidget(leftTabs, 7);
    layout->addWidget(rightTabs, 3);

    auto* left = new QWidget(leftTabs);
    auto* leftLayout = new QVBoxLayout(left);
    leftTabs->addTab(left, grab ? tr(context, "Grab") : tr(context, "Recording"));

    auto* locationRow = new QHBoxLayout;
    locationRow->addWidget(rowLabel(left, tr(context, "Location:")));
    folder = new QLineEdit(left);
    folder->setObjectName(QStringLiteral("folder"));
    locationRow->addWidget(folder);
    if (grab) {
        auto* button = new QPushButton(tr(context, "Select..."), left);
        button->setObjectName(QStringLiteral("browse"));
        button->setMinimumWidth(80);
        button->setFocusPolicy(Qt::NoFocus);
        browse = button;
    } else {
        browse = iconButton(left, "browse", ":/resources/appicons/addfiles.png");
    }
    locationRow->addWidget(browse);
    leftLayout->addLayout(locationRow);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(rowLabel(left, tr(context, "Name:")));
    fileTag = new QLineEdit(left);
    fileTag->setObjectName(QStringLiteral("fileTag"));
    fileTag->setText(grab ? QStringLiteral("%P %Y-%M-%D %h-%m-%s %S") : QStringLiteral("%P %Y-%M-%D %h-%m-%s %C_%B_%R"));
    nameRow->addWidget(fileTag);
    namingEdit = iconButton(left, "namingEdit", ":/resources/appicons/gear.png");
    nameRow->addWidget(namingEdit);
    leftLayout->addLayout(nameRow);

    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(rowLabel(left, tr(context, "Format:")));
    containerList = new ComboBox(left);
    containerList->setObjectName(QStringLiteral("containerList"));
    formatRow->addWidget(containerList);
    formatRow->addStretch(1);
    if (!grab) {
        splitFile = new CheckBox(left);
        splitFile->setObjectName(QStringLiteral("splitFile"));
        splitFile->setText(tr(context, "Split File:"));
        formatRow->addWidget(splitFile);
        splitTimeList = new ComboBox(left);
        splitTimeList->setObjectName(QStringLiteral("splitTimeList"));
        splitTimeList->setMinimumWidth(100);
        formatRow->addWidget(splitTimeList);
        // toggled is sent on a change, not for the starting state, so the dialog has to disable
        // the time list itself while the box starts unticked.
        QObject::connect(splitFile, &QCheckBox::toggled, splitTimeList, &QWidget::setEnabled);
    }
    leftLayout->addLayout(formatRow);

    auto* line = new Frame(left);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    leftLayout->addWidget(line);
    if (!grab) {
        encoderList = new EncoderListWidget(left);
        encoderList->setObjectName(QStringLiteral("encoderList"));
        leftLayout->addWidget(encoderList);
    }
    leftLayout->addStretch(1);

    auto* right = new QWidget(rightTabs);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(12, 0, 12, 12);
    rightTabs->addTab(right, QString());
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(new QLabel(tr(context, "Source:"), right));
    sourceList = new ComboBox(right);
    sourceList->setObjectName(QStringLiteral("sourceList"));
    sourceRow->addWidget(sourceList, 1);
    rightLayout->addLayout(sourceRow);
    auto* entryRow = new QHBoxLayout;
    presetName = new QLineEdit(right);
    presetName->setObjectName(QStringLiteral("presetName"));
    presetName->setClearButtonEnabled(true);
    entryRow->addWidget(presetName);
    addPreset = iconButton(right, "addPreset", nullptr);
    addPreset->setText(QStringLiteral("+"));
    entryRow->addWidget(addPreset);
    removePreset = iconButton(right, "removePreset", nullptr);
    removePreset->setText(QStringLiteral("-"));
    removePreset->setEnabled(false);
    entryRow->addWidget(removePreset);
    rightLayout->addLayout(entryRow);
    entriesHeading = new QLabel(grab ? tr(context, "Grab entries") : tr(context, "Recording entries"), right);
    entriesHeading->setObjectName(QStringLiteral("entriesHeading"));
    QFont bold = entriesHeading->font();
    bold.setBold(true);
    entriesHeading->setFont(bold);
    rightLayout->addWidget(entriesHeading);
    emptyHint = new QLabel(grab ? tr(context, "Nothing is grabbed yet. Choose the format on the left, then name the "
                                              "entry above and press +. Grab saves a picture for every entry of "
                                              "this list.")
                                : tr(context, "Nothing is recorded yet. Choose the format and a codec preset on the "
                                              "left, then name the entry above and press +. Recording records every "
                                              "entry of this list."),
                           right);
    emptyHint->setObjectName(QStringLiteral("emptyHint"));
    emptyHint->setWordWrap(true);
    rightLayout->addWidget(emptyHint);
    presetList = new QListWidget(right);
    presetList->setObjectName(QStringLiteral("presetList"));
    presetList->setFocusPolicy(Qt::NoFocus);
    rightLayout->addWidget(presetList);
    // The hint goes once the list holds an entry and comes back when it is empty again.
    const auto showHint = [this] { emptyHint->setVisible(presetList->count() == 0); };
    // Adding a row, deleting an item and clear() are reported by three different model signals;
    // without modelReset the hint would stay hidden after clear(). With emptyHint as context
    // object the connections end when the label is destroyed.
    QObject::connect(presetList->model(), &QAbstractItemModel::rowsInserted, emptyHint, showHint);
    QObject::connect(presetList->model(), &QAbstractItemModel::rowsRemoved, emptyHint, showHint);
    QObject::connect(presetList->model(), &QAbstractItemModel::modelReset, emptyHint, showHint);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, right);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    rightLayout->addWidget(buttonBox);
    // Close has the reject role, yet a click on it ends the dialog as accepted, because clicked is
    // connected here and not rejected.
    QObject::connect(buttonBox, &QDialogButtonBox::clicked, dialog, &QDialog::accept);
}

void fillSplitTimes(ComboBox* list)
{
    const struct {
        const char* text;
        int seconds;
    } times[] = {{"5 minutes", 300},  {"15 minutes", 900}, {"30 minutes", 1800}, {"45 minutes", 2700},
                 {"1 hour", 3600},    {"2 hours", 7200},   {"4 hours", 14400},   {"8 hours", 28800},
                 {"12 hours", 43200}, {"24 hours", 86400}};
    list->clear();
    for (const auto& t : times)
        list->addItem(QCoreApplication::translate("RecordingSetup", t.text), t.seconds);
    // 43200 seconds is 12 hours, the ninth row (index 8), so that time is chosen until a stored
    // entry sets another. Looking it up by its data keeps the default right if rows are added or
    // moved.
    list->setCurrentIndex(list->findData(43200));
}

// Each row's number equals its index, and RecordingSetup::applyEntry relies on that by using a
// stored source as an index. A new source therefore belongs at the end with the next number.
void fillRecordingSources(ComboBox* list)
{
    list->clear();
    list->addItem(QCoreApplication::translate("RecordingSetup", "Program"), 0);
    list->addItem(QCoreApplication::translate("RecordingSetup", "Program(Clean)"), 1);
    list->addItem(QCoreApplication::translate("RecordingSetup", "Preview"), 2);
    list->setCurrentIndex(0);
}

// Numbers are handed out from 2 as matches are met: with "Cam" and "Cam 2" listed in that order, a
// typed "Cam" matches the first row, becomes "Cam 2", matches the second and ends as "Cam 3". The
// comparison is case-sensitive, so "cam" would stay as typed.
QString uniqueEntryName(const QListWidget* list, const QString& typed)
{
    const QString base = typed.isEmpty() ? QCoreApplication::translate("RecordingSetup", "Untitled") : typed;
    QString candidate = base;
    int n = 2;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == candidate)
            candidate = base + QStringLiteral(" %1").arg(n++);
    return candidate;
}

QString Ui_RecordingForm::text(const char* source) const
{
    return QCoreApplication::translate(m_context, source);
}

// Needs the buttons setupUi makes. The Close text is set before it is measured, since the minimum
// width is that text's width plus 20 pixels, so a longer translation widens the button.
void Ui_RecordingForm::finishButtons(QWidget* dialog)
{
    QPushButton* close = buttonBox->button(QDialogButtonBox::Close);
    close->setText(text("Close"));
    close->setMinimumWidth(dialog->fontMetrics().horizontalAdvance(close->text()) + 20);
    namingEdit->setToolTip(text("Edit Naming"));
    addPreset->setToolTip(text("Add Presets"));
    removePreset->setToolTip(text("Remove Presets"));
    removePreset->setEnabled(false);
}

QString Ui_RecordingForm::folderText(const QString& fallbackFolder) const
{
    const QString typed = folder->text().trimmed();
    return typed.isEmpty() ? fallbackFolder : OutputFolders::absoluteFolder(typed, fallbackFolder);
}

// The name is neither trimmed nor numbered here; an added entry gets its final name from
// uniqueEntryName in addFormEntry.
QString Ui_RecordingForm::typedName() const
{
    const QString typed = presetName->text();
    return typed.isEmpty() ? text("Untitled") : typed;
}

// The data is set before the row is added, so code reacting to the insertion already finds the
// entry. The list owns the item from then on, and the returned pointer is good until the row is
// removed or the list cleared.
QListWidgetItem* Ui_RecordingForm::appendEntry(const QString& name, const QVariant& entry)
{
    auto* item = new QListWidgetItem(name);
    item->setData(Qt::UserRole, entry);
    presetList->addItem(item);
    return item;
}

bool Ui_RecordingForm::removeChosenEntry(QWidget* dialog)
{
    QListWidgetItem* item = presetList->currentItem();
    if (!item)
        return false;
    // Yes is the default button, so Enter confirms the removal.
    if (QMessageBoxEx::question(dialog, text("Preset"), text("Are you sure you want to remove this item?"),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
        return false;
    // Deleting the item takes it out of the list. Qt moves the current row to a neighbour while
    // this happens, so a dialog connected through connectTo gets its updatePreset() call before
    // this method returns. With the last row gone no row is current.
    delete item;
    return true;
}

// setText does not send editingFinished, so the folder is not checked again after this;
// chooseOutputFolder has already made it absolute.
void Ui_RecordingForm::pickFolder(QWidget* dialog, const QString& title, const QString& fallbackFolder)
{
    const QString chosen = chooseOutputFolder(dialog, title, fallbackFolder);
    if (!chosen.isEmpty())
        folder->setText(chosen);
}

// A cancelled dialog gives an empty string, which is passed on as it is and not replaced by the
// fallback, so that pickFolder can leave the field unchanged.
QString chooseOutputFolder(QWidget* parent, const QString& title, const QString& fallbackFolder)
{
    const QString folder = QFileDialog::getExistingDirectory(parent, title, fallbackFolder,
                                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    return folder.isEmpty() ? QString() : OutputFolders::absoluteFolder(folder, fallbackFolder);
}

// Works for the whole application: the active pop-up is closed whichever window opened it, and
// nothing happens when none is open.
void closeActivePopup()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}
