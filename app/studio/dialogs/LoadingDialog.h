#pragma once
// Loads a scene file into the studio's document behind a small "Loading ..." window: the old
// document is closed first; the dialog closes accepted when the file loaded, rejected when not.
//
// Thread: the user-interface thread; the work runs inside the dialog's own exec().

#include "app/studio/dialogs/SaveDialog.h"

#include <QDialog>
#include <QString>

class LoadingDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoadingDialog(QWidget* parent = nullptr);
    ~LoadingDialog() override;

    void loadScene(const QString& path);
    Ui_SaveDialog* form() { return &m_form; }

public slots:
    void loadScene();

private:
    Ui_SaveDialog m_form;
    QString m_scenePath;
};
