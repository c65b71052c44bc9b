/*
 * The line edit's text is the only copy of the path. Typing, setFileName() and a finished dialog
 * all write there, and its change signal is passed on as fileNameChanged. The mode is read when
 * the button is clicked, so a change applies to the next dialog.
 */
#include "libwidgets/widgets/files/FileChooser.h"

#include "libwidgets/widgets/files/MediaExtensions.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

FileChooser::FileChooser(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_lineEdit = new QLineEdit(this);
    layout->addWidget(m_lineEdit);
    m_button = new QPushButton(this);
    m_button->setMinimumWidth(10);
    m_button->setText(tr("load"));
    layout->addWidget(m_button);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &FileChooser::fileNameChanged);
    connect(m_button, &QPushButton::clicked, this, &FileChooser::chooseFile);
    setFocusProxy(m_lineEdit);
}

QString FileChooser::fileName() const
{
    return m_lineEdit->text();
}

void FileChooser::setFileName(const QString& fn)
{
    m_lineEdit->setText(fn);
}

QString FileChooser::mediaFilter()
{
    const QStringList extensions =
        MediaExtensions::list({MediaExtensions::video(), MediaExtensions::audio(), MediaExtensions::image()});
    // The leading "*." serves the first extension and the separator the others: avi and wmv give
    // "*.avi *.wmv".
    return tr("Media (*.%1)").arg(extensions.join(QStringLiteral(" *.")));
}

void FileChooser::chooseFile()
{
    QString path;
    if (m_mode == Directory) {
        path = QFileDialog::getExistingDirectory(this, m_lineEdit->text(), QString(), QFileDialog::ShowDirsOnly);
    } else {
        // For /clips/a.mp4 the dialog starts in /clips; a relative name is resolved against the
        // working directory.
        const QString start = QFileInfo(m_lineEdit->text()).absoluteDir().path();
        path = QFileDialog::getOpenFileName(this, m_lineEdit->text(), start, mediaFilter());
    }
    // A cancelled dialog returns an empty path, and the field keeps its text.
    if (path.isEmpty())
        return;
    m_lineEdit->setText(path);
    // setText() signals only when the text differs; this emit also reports a path chosen again, so
    // a new path is reported twice.
    emit fileNameChanged(path);
}
