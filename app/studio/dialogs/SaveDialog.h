#pragma once
// The save progress window of a transition scene and of an object template: it makes the
// preview movie of what was saved behind a spinner, "Saving ..." and a progress bar, and closes
// accepted (also when no movie results: the file itself was written before).
//
// Thread: the user-interface thread; the work runs inside the dialog's own exec().

#include "libkinetstudio/clipboard/ObjectTemplateData.h"

#include <QDialog>
#include <QString>

#include <vector>

class ProgressBar;
class ProgressIndicator;
class QLabel;

struct Ui_SaveDialog {
    QLabel* label = nullptr;
    ProgressIndicator* spinner = nullptr;
    ProgressBar* progressBar = nullptr;
    // "Saving ..." or "Loading ..." with the spacer's width.
    void setupUi(QDialog* dialog, const QString& title, const QString& text, const QSize& size, int spacerWidth);
};

class SaveDialog : public QDialog {
    Q_OBJECT
public:
    explicit SaveDialog(QWidget* parent = nullptr);
    ~SaveDialog() override;

    // The scene file just written; its preview is stored in it.
    void saveScene(const QString& path);
    // The template file being written and its entries (borrowed until the dialog closes); the
    // movie goes to clipPath when given, else to the preview folder.
    void saveTemplate(const QString& path, const std::vector<KStudio::ObjectTemplateData>* templates,
                      const QString& clipPath = QString());
    QString path() const { return m_scenePath.isEmpty() ? m_templatePath : m_scenePath; }
    Ui_SaveDialog* form() { return &m_form; }
    // Whether the last run made a movie.
    bool madeMovie() const { return m_madeMovie; }

public slots:
    void makeScene();
    void makeTemplate();

private:
    Ui_SaveDialog m_form;
    QString m_scenePath;
    QString m_templatePath;
    QString m_clipPath;
    const std::vector<KStudio::ObjectTemplateData>* m_templates = nullptr;
    bool m_madeMovie = false;
};
