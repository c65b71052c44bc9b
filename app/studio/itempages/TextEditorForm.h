#pragma once
// The form of the scrolling text's editor window: the format bar over the document, then the
// text style, the file buttons (normal text) or the OSC fields (OSC text), and OK and Cancel.

class ColorButton;
class FontComboBox;
class QComboBox;
class QDialog;
class QDialogButtonBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTextEdit;
class QToolButton;
class QWidget;
class SpinBox;

struct Ui_TextEditor {
    QGridLayout* gridLayout = nullptr;
    QWidget* widget = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* label = nullptr;
    FontComboBox* fontFamily = nullptr;
    QLabel* label_2 = nullptr;
    SpinBox* fontSize = nullptr;
    QLabel* label_3 = nullptr;
    ColorButton* textColor = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QToolButton* buttonBold = nullptr;
    QToolButton* buttonItalic = nullptr;
    QToolButton* buttonUnder = nullptr;
    QFrame* line_2 = nullptr;
    QToolButton* buttonAlignLeft = nullptr;
    QToolButton* buttonAlignCenter = nullptr;
    QToolButton* buttonAlignRight = nullptr;
    QTextEdit* textEdit = nullptr;
    QComboBox* textStyle = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QWidget* page = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QToolButton* clearDoc = nullptr;
    QToolButton* openDoc = nullptr;
    QToolButton* saveDoc = nullptr;
    QWidget* page_2 = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QLabel* label_4 = nullptr;
    QLineEdit* url = nullptr;
    QLabel* label_5 = nullptr;
    QLineEdit* address = nullptr;
    QLabel* label_6 = nullptr;
    QLineEdit* port = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

namespace Ui {
class TextEditor : public Ui_TextEditor {};
} // namespace Ui
