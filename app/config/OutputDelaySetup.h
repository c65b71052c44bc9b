#pragma once
// The program-output delay dialog. Until it is built it is an empty dialog.
//
// Thread: the user-interface thread.

#include <QDialog>

class OutputDelaySetup : public QDialog {
    Q_OBJECT
public:
    explicit OutputDelaySetup(QWidget* parent = nullptr);
    ~OutputDelaySetup() override;

    void initModelBinding();
};
