/*
 * Builds the dialog and its rows and carries the calls that concern all rows at once. Each row
 * keeps its own record and reads and writes its own part of the project document; the dialog only
 * loops over them. Because the dialog outlives a single showing, the rows are read again before it
 * is shown and before their records are collected, so choices left by Cancel do not survive.
 */
#include "app/outputs/OutputSetup.h"

#include "libwidgets/widgets/containers/Frame.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

void Ui_OutputSetup::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("OutputSetup"));
    dialog->resize(518, 120);
    dialog->setWindowTitle(QCoreApplication::translate("OutputSetup", "External Output"));
    auto* layout = new QVBoxLayout(dialog);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    container = new QWidget(dialog);
    container->setObjectName(QStringLiteral("container"));
    layout->addWidget(container);
    layout->addStretch(1);
    auto* frame = new Frame(dialog);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Raised);
    layout->addWidget(frame);
    auto* bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("horizontalLayout"));
    bottom->addStretch(1);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    bottom->addWidget(buttonBox);
    layout->addLayout(bottom);
    // accept is virtual, so this connection ends in OutputSetup::accept, which saves the rows
    // before closing.
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

OutputSetup::OutputSetup(QWidget* parent, OutputInterface* output)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint), m_ui(new Ui_OutputSetup), m_output(output)
{
    m_ui->setupUi(this);
    m_ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    m_ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    auto* rows = new QVBoxLayout(m_ui->container);
    rows->setObjectName(QStringLiteral("verticalLayout"));
    rows->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < RowCount; ++i) {
        // Row numbers start at 1 and become part of the key a row is saved under. Only the first
        // row shows the column headings, which serve the rows below it too.
        auto* row = new OutputWidget(m_ui->container, m_output, i + 1, i == 0);
        row->setObjectName(QStringLiteral("widget"));
        rows->addWidget(row);
        m_rows.append(row);
    }
}

OutputSetup::~OutputSetup()
{
    // The form is a plain object without a Qt parent, so it is deleted here; the widgets it points
    // to belong to the dialog and go with it.
    delete m_ui;
}

void OutputSetup::reloadPresets()
{
    for (OutputWidget* row : m_rows)
        row->reloadPresets();
}

bool OutputSetup::validCheck()
{
    // The records come from the saved document, not from choices that were not confirmed with OK.
    reloadPresets();
    m_outputInfos.clear();
    for (OutputWidget* row : m_rows)
        if (row->validCheck())
            m_outputInfos.append(row->outputInfo());
    return !m_outputInfos.isEmpty();
}

int OutputSetup::exec()
{
    reloadPresets();
    return QDialog::exec();
}

void OutputSetup::accept()
{
    // The rows save one after another: each reads the shared "PLAYOUT" object, replaces its own
    // entry and writes the whole back, so a later row keeps what an earlier one wrote.
    for (OutputWidget* row : m_rows)
        row->saveSetting();
    QDialog::accept();
}

void OutputSetup::hideEvent(QHideEvent* event)
{
    // An open list is a window of its own, so it is closed along with the dialog.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    QDialog::hideEvent(event);
}
