/*
 * Couples a combo box of file names with a button that runs a file or folder dialog. A change of
 * the combo's current index, whether by the user, by setFileName or by a finished dialog, reaches
 * the outside as fileNameChanged through the lambda connected in the constructor. The dialog's
 * result is stored only by filling the combo, and fileName reads it back from there.
 */
#include "libwidgets/widgets/lists/ComboFileChooser.h"

#include "libwidgets/widgets/files/MediaExtensions.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QToolButton>

ComboFileChooser::ComboFileChooser(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_combo = new ComboBox(this);
    layout->addWidget(m_combo);
    // Clearing a filled combo moves its index to -1, for which itemText gives an empty string, so
    // listeners then hear an empty name.
    connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { emit fileNameChanged(m_combo->itemText(index)); });
    m_button = new QToolButton(this);
    const QString icon = QStringLiteral(":/resources/appicons/fileopen.png");
    // Without the program's icon resources the button still says what it does.
    if (QFile::exists(icon))
        m_button->setIcon(QIcon(icon));
    else
        m_button->setText(QStringLiteral("..."));
    layout->addWidget(m_button);
    connect(m_button, &QToolButton::clicked, this, &ComboFileChooser::chooseFile);
    setFocusProxy(m_combo);
}

ComboFileChooser::~ComboFileChooser() = default;

void ComboFileChooser::addItem(const QString& name)
{
    m_combo->addItem(name);
}

void ComboFileChooser::addItems(const QStringList& names)
{
    m_combo->addItems(names);
}

void ComboFileChooser::clear()
{
    m_combo->clear();
}

QString ComboFileChooser::fileName() const
{
    return m_combo->currentText();
}

void ComboFileChooser::setFileName(const QString& fn)
{
    const int index = m_combo->findText(fn);
    if (index >= 0)
        m_combo->setCurrentIndex(index);
}

QString ComboFileChooser::mediaFilter() const
{
    QStringList groups;
    if (m_kinds & MediaExtensions::Images)
        groups << MediaExtensions::image();
    if (m_kinds & MediaExtensions::Videos)
        groups << MediaExtensions::video();
    if (m_kinds & MediaExtensions::Audio)
        groups << MediaExtensions::audio();
    // The pattern supplies the first "*." and the join the others: a list of mp4 and mov becomes
    // "Media (*.mp4 *.mov)".
    return tr("Media (*.%1)").arg(MediaExtensions::list(groups).join(QStringLiteral(" *.")));
}

void ComboFileChooser::chooseFile()
{
    // Emitted before the mode, kinds and start folder are read, so a directly connected slot can
    // still set them for this dialog.
    emit beforFileOpen();
    QString path;
    if (m_mode != File)
        path = QFileDialog::getExistingDirectory(this, QString(), QString(), QFileDialog::ShowDirsOnly);
    else
        path = QFileDialog::getOpenFileName(this, QString(), m_startFolder, mediaFilter());
    if (path.isEmpty())
        return;
    {
        // Blocked so that listeners do not hear an empty name first. The addItem below runs
        // unblocked on an empty combo, which makes the path current and reports it once.
        const bool blocked = m_combo->blockSignals(true);
        m_combo->clear();
        m_combo->blockSignals(blocked);
    }
    m_combo->addItem(path);
}
