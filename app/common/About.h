#pragma once
// The about box: the product line, the version, the maker's rights notice, and a read-only text
// box with the licence texts of the libraries the program is built with, as the system ships
// them (LicenceNotices; or, for the studio, the list of its libraries' module versions), closed
// with "Close".
//
// Thread: the user-interface thread.

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class About : public QDialog {
    Q_OBJECT
public:
    explicit About(QWidget* parent = nullptr);
    // A box whose text box starts with notices in place of the system's licence texts.
    About(QWidget* parent, const QString& notices);
    ~About() override;

    void setProdect(const QString& text);
    void setModuleVersion(const QString& text);

    // The notices shown until setModuleVersion replaces them: the installed licence texts, read
    // from the system on the first call.
    static const QString& noticesText();

    QLabel* productLabel() const { return product; }
    QLabel* versionLabel() const { return version; }
    QPlainTextEdit* moduleVersionBox() const { return moduleVersion; }
    QPushButton* closeButton() const { return pushButton; }

private:
    QLabel* product;
    QLabel* version;
    QLabel* label;
    QPlainTextEdit* moduleVersion;
    QPushButton* pushButton;
};
