/*
 * Builds the preferences form in code and, on OK, turns the chosen canvas row into a width and
 * height in the dialog's own preset. The form and the size table are tied together by row number
 * alone. setupUi has to run first in the constructor, because it creates the buttons that are
 * renamed and connected there. initialize replaces the whole preset, so it belongs before the
 * dialog is run; Cancel bypasses accept and leaves the preset as it was given.
 */
#include "app/studio/dialogs/Preferences.h"

#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSize>
#include <QVBoxLayout>

namespace {

// The canvas sizes of the list's rows; "Custom" (the last row) has none.
const QSize kCanvasSizes[] = {{1920, 1080}, {1280, 720}, {960, 540}, {640, 360},
                              {720, 480},   {640, 480},  {720, 576}};

QLabel* rightLabel(const QString& text, QWidget* parent, const char* name)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

void Ui::Preferences::setupUi(QDialog* dialog)
{
    // The form struct is no QObject and has no tr() of its own, so the texts are looked up under
    // the "Preferences" context by hand.
    auto tr = [](const char* text) { return QCoreApplication::translate("Preferences", text); };
    dialog->setObjectName(QStringLiteral("Preferences"));
    dialog->resize(498, 280);
    dialog->setWindowTitle(tr("Preferences"));
    auto* outer = new QVBoxLayout(dialog);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setContentsMargins(6, 6, 6, 6);
    auto* frame = new Frame(dialog);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Plain);
    auto* inner = new QVBoxLayout(frame);
    inner->setObjectName(QStringLiteral("verticalLayout_2"));
    inner->setSpacing(0);
    inner->setContentsMargins(0, 0, 0, 0);
    tabWidget = new TabWidget(frame);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    auto* graphics = new QWidget;
    graphics->setObjectName(QStringLiteral("graphics"));
    auto* grid = new QGridLayout(graphics);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->addWidget(rightLabel(tr("Canvas Size:"), graphics, "label"), 0, 0);
    canvasSizeCombo = new ComboBox(graphics);
    canvasSizeCombo->setObjectName(QStringLiteral("canvasSizeCombo"));
    canvasSizeCombo->setEditable(false);
    // The rows must stay in the order of kCanvasSizes, with "Custom" last: accept() uses the row
    // number as the table index and never reads the text.
    canvasSizeCombo->addItems({"1920x1080", "1280x720", "960x540", "640x360", "720x480", "640x480", "720x576",
                               tr("Custom")});
    grid->addWidget(canvasSizeCombo, 0, 1);
    grid->addWidget(rightLabel(tr("Frame Rate:"), graphics, "label_2"), 1, 0);
    fpaCombo = new ComboBox(graphics);
    fpaCombo->setObjectName(QStringLiteral("fpaCombo"));
    fpaCombo->addItems({"30", "29.97", "25", "24", "23.97", "15", "10"});
    grid->addWidget(fpaCombo, 1, 1);
    // The expanding spacer takes up the spare height and keeps the two rows at the top of the
    // page.
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);
    auto* system = new QWidget;
    system->setObjectName(QStringLiteral("system"));
    tabWidget->addTab(graphics, tr("Graphics"));
    tabWidget->addTab(system, tr("System"));
    tabWidget->setCurrentIndex(0);
    inner->addWidget(tabWidget);
    outer->addWidget(frame);
    auto* bottom = new QWidget(dialog);
    bottom->setObjectName(QStringLiteral("widget"));
    auto* row = new QHBoxLayout(bottom);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the free width and pushes the buttons to the right edge.
    row->addStretch(1);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, bottom);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    row->addWidget(buttonBox);
    outer->addWidget(bottom);
}

Preferences::Preferences(QWidget* parent) : QDialog(parent)
{
    m_form.setupUi(this);
    setModal(true);
    m_form.buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    m_form.buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    // OK goes through the class's own accept(), which stores the size; Cancel goes straight to the
    // base class.
    connect(m_form.buttonBox, &QDialogButtonBox::accepted, this, &Preferences::accept);
    connect(m_form.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

Preferences::~Preferences()
{
    qDebug() << "destroy Preferences";
}

void Preferences::accept()
{
    const int index = m_form.canvasSizeCombo->currentIndex();
    // Row 1 stores 1280x720. "Custom" is row 7, one past the table's seven entries, and no
    // selection is -1; in both cases the preset keeps its size.
    if (index >= 0 && index < int(sizeof(kCanvasSizes) / sizeof(kCanvasSizes[0]))) {
        m_preset.videoOutput()->width = kCanvasSizes[index].width();
        m_preset.videoOutput()->height = kCanvasSizes[index].height();
    }
    // The base call comes last because it ends the dialog and emits accepted(), by which time the
    // preset must hold the new size.
    QDialog::accept();
}
