#pragma once
// The save progress dialog of a transition scene and of an object template, which makes their
// preview movies.
//
// The preview movies come with the preview maker; until then the dialog makes none and is
// accepted at once, so that the save itself goes on.
//
// Thread: the user-interface thread.

#include "libkinetstudio/clipboard/ObjectTemplateData.h"

#include <QDialog>

#include <vector>

class SaveDialog : public QDialog {
    Q_OBJECT
public:
    explicit SaveDialog(QWidget* parent = nullptr);

    void saveScene(const QString& path) { m_path = path; }
    void saveTemplate(const QString& path, const std::vector<KStudio::ObjectTemplateData>*) { m_path = path; }
    QString path() const { return m_path; }
    int exec() override;

private:
    QString m_path;
};
