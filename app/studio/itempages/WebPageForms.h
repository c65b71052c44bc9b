/*
 * Holds the two forms as plain structs of pointers, which setupUi fills and the pages then use as
 * their own members.
 */
#pragma once
// The forms of the web-page and chat pages: the address with Interact, Low Latency and the
// navigation buttons; the chat's font, size, message colour and opacity and its option boxes.

class CheckBox;
class ColorButton;
class FontComboBox;
class KeyframeButton;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;
class SpinBox;

// The pointers are null until setupUi has run, so retranslateUi can't be called before it. Nothing
// here deletes the widgets: their Qt parents do.
struct Ui_BrowserProperty {
    QWidget* browserGroup = nullptr;
    QGridLayout* gridLayout_3 = nullptr;
    KeyframeButton* browserKey = nullptr;
    QWidget* widget = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QLabel* label_10 = nullptr;
    QLineEdit* webUrl = nullptr;
    QToolButton* browserReset = nullptr;
    QWidget* widget_2 = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    CheckBox* interact = nullptr;
    CheckBox* webLowLatency = nullptr;
    QToolButton* reload = nullptr;
    QToolButton* goBack = nullptr;
    QToolButton* goForward = nullptr;

    void setupUi(QWidget* page);
    void retranslateUi(QWidget* page);
};

struct Ui_ChatProperty {
    QWidget* chatGroup = nullptr;
    QGridLayout* gridLayout_13 = nullptr;
    KeyframeButton* chatKey = nullptr;
    QLabel* label_19 = nullptr;
    FontComboBox* chatFontFamily = nullptr;
    QToolButton* chatReset = nullptr;
    QLabel* label_30 = nullptr;
    SpinBox* chatFontSize = nullptr;
    QLabel* label_32 = nullptr;
    ColorButton* chatMgsColor = nullptr;
    // Percent, not alpha; it is stored as the alpha of the message colour.
    SpinBox* chatMsgOpacity = nullptr;
    QLabel* label_21 = nullptr;
    CheckBox* chatFontBold = nullptr;
    CheckBox* chatMgsUnderName = nullptr;
    CheckBox* chatHideWebIcon = nullptr;
    CheckBox* chatHideUserIcon = nullptr;
    QLabel* label_20 = nullptr;
    CheckBox* chatYoutube = nullptr;
    CheckBox* chatTwitch = nullptr;

    void setupUi(QWidget* page);
    void retranslateUi(QWidget* page);
};

namespace Ui {
// These empty classes give the forms the names of their pages inside the Ui namespace, so a page
// class outside it can have the same name without a clash.
class BrowserProperty : public Ui_BrowserProperty {};
class ChatProperty : public Ui_ChatProperty {};
} // namespace Ui
