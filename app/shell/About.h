#pragma once
// The about box with the product text.
//
// Thread: the user-interface thread.

#include <QDialog>
#include <QString>

class About : public QDialog {
    Q_OBJECT
public:
    explicit About(QWidget* parent = nullptr);
    ~About() override;

    void setProdect(const QString& text);
};
