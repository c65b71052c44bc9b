#pragma once
// The live panel's row for a text layer of the playing scene: the layer's name and a field
// with its text; Return hands the field's text to the layer (an empty field changes nothing),
// then tells the panel, which saves the scene and redraws it.
//
// Thread: the user-interface thread. The layer outlives the row (the panel sees to it).

#include <QWidget>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace KStudio {
class BaseLayer;
}

struct Ui_TextItem {
    QVBoxLayout* verticalLayout;
    QLabel* name;
    QLineEdit* lineEdit;

    void setupUi(QWidget* root);
    void retranslateUi(QWidget* root);
};

class TextItem : public QWidget {
    Q_OBJECT
public:
    explicit TextItem(QWidget* parent = nullptr);
    ~TextItem() override;

    void setLayer(KStudio::BaseLayer* layer) { m_layer = layer; }
    KStudio::BaseLayer* layer() const { return m_layer; }
    Ui_TextItem* form() const { return ui; }

signals:
    void editingFinished();

public slots:
    void editingFinish();

private:
    Ui_TextItem* ui;
    KStudio::BaseLayer* m_layer = nullptr;
};
