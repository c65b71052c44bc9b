#pragma once
// The live panel's row for a shape or media layer of the playing scene: the layer's name and
// the input slot whose picture fills it ("NONE", "DEFAULT", then every CAM, CLIP, STILL and M/E
// slot). A choice is written into the layer's virtual preset (its slot pair only), then the
// panel is told, which saves the scene and redraws it. Showing a layer tells nobody.
//
// Thread: the user-interface thread. The layer outlives the row (the panel sees to it).

#include <QWidget>

class ComboBox;
class QLabel;
class QVBoxLayout;

namespace KStudio {
class BaseLayer;
}

struct Ui_ShapeItem {
    QVBoxLayout* verticalLayout;
    QLabel* name;
    ComboBox* comboBox;

    void setupUi(QWidget* root);
    void retranslateUi(QWidget* root);
};

class ShapeItem : public QWidget {
    Q_OBJECT
public:
    explicit ShapeItem(QWidget* parent = nullptr);
    ~ShapeItem() override;

    // Remembers the layer and shows the slot its preset names (unchanged when none is listed).
    void setLayer(KStudio::BaseLayer* layer);
    KStudio::BaseLayer* layer() const { return m_layer; }
    Ui_ShapeItem* form() const { return ui; }

signals:
    void currentIndexChanged(int index);

public slots:
    void currentIndexChange(int index);

private:
    Ui_ShapeItem* ui;
    KStudio::BaseLayer* m_layer = nullptr;
};
