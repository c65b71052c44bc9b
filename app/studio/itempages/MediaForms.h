#pragma once
// The forms of the image and media pages: one "Url:" row with a file chooser each.

class ComboFileChooser;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QWidget;

struct Ui_ImageProperty {
    QWidget* imageGroup = nullptr;
    QGridLayout* gridLayout_6 = nullptr;
    QLabel* label_31 = nullptr;
    ComboFileChooser* imageUrl = nullptr;

    void setupUi(QWidget* page);
};

struct Ui_MediaProperty {
    QWidget* mediaGroup = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* label_17 = nullptr;
    ComboFileChooser* textureUrl = nullptr;

    void setupUi(QWidget* page);
};

namespace Ui {
class ImageProperty : public Ui_ImageProperty {};
class MediaProperty : public Ui_MediaProperty {};
} // namespace Ui
