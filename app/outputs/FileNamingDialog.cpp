/*
 * Lets the operator type a file-name pattern beside a legend of its tags and shows the expanded
 * name below. The text field drives everything: each change writes the pattern into the caller's
 * record and expands it again for the example label. The record is either a codec preset or a
 * snapshot, and the preset wins if both are given. It is not owned and must outlive the dialog.
 */
#include "app/outputs/FileNamingDialog.h"

#include "app/outputs/FileTags.h"
#include "app/outputs/ImageSetup.h"
#include "libwidgets/widgets/containers/Frame.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The same context that tr() uses inside FileNamingDialog, so the form's texts and the dialog's
// own are translated together.
const char* const Context = "FileNamingDialog";

void addPair(QGridLayout* grid, QWidget* parent, int row, int column, const char* tag, const char* legend)
{
    auto* tagLabel = new QLabel(QString::fromLatin1(tag), parent);
    tagLabel->setFixedWidth(30);
    tagLabel->setAlignment(Qt::AlignCenter);
    grid->addWidget(tagLabel, row, column);
    grid->addWidget(new QLabel(QCoreApplication::translate(Context, legend), parent), row, column + 1);
}

} // namespace

void Ui_FileNamingDialog::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("FileNamingDialog"));
    dialog->resize(549, 198);
    dialog->setWindowTitle(QCoreApplication::translate(Context, "FileNaming"));
    auto* layout = new QVBoxLayout(dialog);

    // The letters are case-sensitive: %M is the month and %m the minute. The eight tags of this
    // grid must match the cases in ImageSetup::tagFromName().
    auto* legend = new QGridLayout;
    addPair(legend, dialog, 0, 0, "%Y:", "Year");
    addPair(legend, dialog, 0, 2, "%h:", "Hour");
    addPair(legend, dialog, 1, 0, "%M:", "Month");
    addPair(legend, dialog, 1, 2, "%m:", "Minute");
    addPair(legend, dialog, 2, 0, "%D:", "Day");
    addPair(legend, dialog, 2, 2, "%s:", "Second");
    addPair(legend, dialog, 3, 0, "%P:", "Preset");
    addPair(legend, dialog, 3, 2, "%S:", "Source");

    // The three codec tags sit in a widget of their own so that the constructor can hide them with
    // one call for a snapshot. It spans rows 0 to 2 of column 4, beside the other tags.
    codecContainer = new QWidget(dialog);
    codecContainer->setObjectName(QStringLiteral("codecContainer"));
    auto* codec = new QGridLayout(codecContainer);
    codec->setContentsMargins(0, 0, 0, 0);
    addPair(codec, codecContainer, 0, 0, "%C:", "Codec");
    addPair(codec, codecContainer, 1, 0, "%B:", "Bitrate");
    addPair(codec, codecContainer, 2, 0, "%R:", "Resolution");
    legend->addWidget(codecContainer, 0, 4, 3, 1);

    auto* nameLabel = new QLabel(QCoreApplication::translate(Context, "Name:"), dialog);
    nameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    legend->addWidget(nameLabel, 4, 0);
    fileTag = new QLineEdit(dialog);
    fileTag->setObjectName(QStringLiteral("fileTag"));
    legend->addWidget(fileTag, 4, 1, 1, 4);
    layout->addLayout(legend);

    auto* line = new Frame(dialog);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    fileName = new QLabel(QCoreApplication::translate(Context, "Untitled"), dialog);
    fileName->setObjectName(QStringLiteral("fileName"));
    fileName->setAlignment(Qt::AlignCenter);
    layout->addWidget(fileName);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

FileNamingDialog::FileNamingDialog(QWidget* parent, CodecPreset* preset, Snapshot* snapshot)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint), m_ui(new Ui_FileNamingDialog), m_preset(preset),
      m_snapshot(snapshot)
{
    m_ui->setupUi(this);
    m_ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    m_ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    // A sheet belongs to its parent window: modal to that window only.
    setWindowModality(Qt::WindowModal);
    // Connected before the text is set, so that the first setText() already fills the example. An
    // empty pattern changes nothing in the empty field and sends no signal; the label then keeps
    // its initial "Untitled".
    connect(m_ui->fileTag, &QLineEdit::textChanged, this, &FileNamingDialog::fileTagChange);
    if (m_preset) {
        m_ui->fileTag->setText(m_preset->local()->fileTag);
    } else if (m_snapshot) {
        m_ui->codecContainer->hide();
        m_ui->fileTag->setText(m_snapshot->fileTag);
    }
}

FileNamingDialog::~FileNamingDialog()
{
    delete m_ui;
}

QString FileNamingDialog::fileTag() const
{
    return m_ui->fileTag->text();
}

// The record changes with every keystroke and rejecting the dialog does not restore it, so a
// caller that wants to allow cancelling must pass a copy. Without a record the text stays in the
// field alone.
void FileNamingDialog::fileTagChange(const QString& text)
{
    if (m_preset) {
        m_preset->local()->fileTag = text;
        m_ui->fileName->setText(tagFromPreset(m_preset, true));
    } else if (m_snapshot) {
        m_snapshot->fileTag = text;
        m_ui->fileName->setText(ImageSetup::tagFromName(*m_snapshot, true));
    }
}
