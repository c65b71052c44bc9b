#pragma once
// The system's modal message box: static critical/information/question/warning boxes whose
// standard buttons show the captions registered once for the whole process (the main window
// registers its translated "Yes" and "No"). User-interface thread only; the caption table is
// unguarded class-wide state.

#include <QMap>
#include <QMessageBox>

class QMessageBoxEx : public QMessageBox {
    Q_OBJECT
public:
    explicit QMessageBoxEx(QWidget* parent = nullptr);
    ~QMessageBoxEx() override;

    static void setCustomTextForButton(QMessageBox::StandardButton button, const QString& text);
    static void setCustomTextForButtons(QMessageBoxEx& box);

    static int critical(QWidget* parent, const QString& title, const QString& text,
                        QFlags<QMessageBox::StandardButton> buttons = QMessageBox::Ok,
                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static int information(QWidget* parent, const QString& title, const QString& text,
                           QFlags<QMessageBox::StandardButton> buttons = QMessageBox::Ok,
                           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static int question(QWidget* parent, const QString& title, const QString& text,
                        QFlags<QMessageBox::StandardButton> buttons = QMessageBox::Yes | QMessageBox::No,
                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static int warning(QWidget* parent, const QString& title, const QString& text,
                       QFlags<QMessageBox::StandardButton> buttons = QMessageBox::Ok,
                       QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    static QMap<int, QString> m_customButtonNames;

private:
    static int showBox(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text,
                       QFlags<QMessageBox::StandardButton> buttons, QMessageBox::StandardButton defaultButton);
};
