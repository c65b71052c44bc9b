/*
 * Makes a preview movie while a small progress window is open. saveScene() and saveTemplate()
 * store their arguments and queue the work on a timer, so the window's event loop has to run for
 * anything to happen. The queued slot then builds a local MakeMovie, feeds its progress into the
 * bar, keeps the result for madeMovie() and ends the window with accept().
 */
#include "app/studio/dialogs/SaveDialog.h"

#include "app/studio/dialogs/MakeMovie.h"
#include "libwidgets/widgets/progress/ProgressBar.h"
#include "libwidgets/widgets/progress/ProgressIndicator.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QTimer>

namespace {
const QColor kSpinnerColour(237, 110, 0, 255);
}

void Ui_SaveDialog::setupUi(QDialog* dialog, const QString& title, const QString& text, const QSize& size,
                            int spacerWidth)
{
    dialog->resize(size);
    dialog->setWindowTitle(title);
    auto* grid = new QGridLayout(dialog);
    label = new QLabel(text, dialog);
    spinner = new ProgressIndicator(dialog);
    spinner->setFixedSize(22, 22);
    progressBar = new ProgressBar(dialog);
    progressBar->setValue(0);
    grid->addWidget(label, 0, 0);
    grid->addWidget(spinner, 0, 1);
    grid->addItem(new QSpacerItem(spacerWidth, 12, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    grid->addWidget(progressBar, 1, 0, 1, 3);
}

SaveDialog::SaveDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SaveDialog"));
    m_form.setupUi(this, QCoreApplication::translate("SaveDialog", "Save"),
                   QCoreApplication::translate("SaveDialog", "Saving ..."), QSize(415, 64), 290);
}

SaveDialog::~SaveDialog() = default;

void SaveDialog::saveScene(const QString& path)
{
    m_scenePath = path;
    // The timer fires only once the event loop runs. Called directly, makeScene() would reach
    // accept() before exec() had opened the window, which would then stay open.
    QTimer::singleShot(0, this, &SaveDialog::makeScene);
}

void SaveDialog::saveTemplate(const QString& path, const std::vector<KStudio::ObjectTemplateData>* templates,
                              const QString& clipPath)
{
    m_templatePath = path;
    // Only the pointer is kept, and it is read after the timer fires, so the vector must outlive
    // the work.
    m_templates = templates;
    m_clipPath = clipPath;
    QTimer::singleShot(100, this, &SaveDialog::makeTemplate);
}

void SaveDialog::makeScene()
{
    m_form.spinner->setColor(kSpinnerColour);
    m_form.spinner->startAnimation();
    MakeMovie maker(nullptr);
    m_form.progressBar->setMaximum(30);
    connect(&maker, &MakeMovie::progress, m_form.progressBar, &QProgressBar::setValue);
    m_madeMovie = maker.makeMovie(m_scenePath, QSize(384, 216));
    accept();
}

void SaveDialog::makeTemplate()
{
    m_form.spinner->setColor(kSpinnerColour);
    m_form.spinner->startAnimation();
    // A template without entries has nothing to show.
    if (!m_templates || m_templates->empty()) {
        accept();
        return;
    }
    MakeMovie maker(nullptr);
    m_form.progressBar->setMaximum(maker.duration());
    connect(&maker, &MakeMovie::progress, m_form.progressBar, &QProgressBar::setValue);
    // The name passed on is the first entry's file path, or the template's own path when that is
    // empty. front() is valid here because an empty list has returned above.
    const QString name = m_templates->front().filePath.isEmpty() ? m_templatePath : m_templates->front().filePath;
    m_madeMovie = maker.makeTemplateMovie(m_templatePath, name, m_templates, QSize(192, 108), m_clipPath);
    accept();
}
