#pragma once
// The contents browser (titles, picture-in-picture layouts, virtual studios of the user's
// contents folder). Until it is built it is an empty dialog.
//
// Thread: the user-interface thread.

#include <QDialog>

class ContentsListDialog : public QDialog {
    Q_OBJECT
public:
    explicit ContentsListDialog(QWidget* parent = nullptr);
    ~ContentsListDialog() override;

};
