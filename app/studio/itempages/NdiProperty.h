#pragma once
// The item page of NDI objects: the source (from the NDI manager's last finding), audio only,
// low bandwidth, premultiplied alpha, deinterlacing and audio delay. Changes are one undo step
// each and need a source current in the list: with none, nothing is written.
//
// Thread: the user-interface thread. Owned by the host (the Property group's page).

#include "app/studio/itempages/SourceForm.h"

#include <QWidget>

namespace KStudio {
class BaseEditor;
}
class CheckBox;
class ComboBox;
class Frame;
class PropertyView;
class QGridLayout;
class QLabel;
class QToolButton;
class Slider;
class SpinBox;

struct Ui_NdiProperty : Ui_SourceRows {
    QGridLayout* gridLayout = nullptr;
    QWidget* widget = nullptr;
    CheckBox* audioOnly = nullptr;
    CheckBox* lowBandwidth = nullptr;
    CheckBox* premultipliedAlpha = nullptr;
    ComboBox* ndiList = nullptr;

    void setupUi(QWidget* page);
};

namespace Ui {
class NdiProperty : public Ui_NdiProperty {};
} // namespace Ui

class NdiProperty : public QWidget, public Ui::NdiProperty {
    Q_OBJECT
public:
    explicit NdiProperty(QWidget* parent = nullptr);
    void initialize(PropertyView* view);
    void blockSignal(bool block);

public slots:
    void updateObject(KStudio::BaseEditor* editor);

private slots:
    void valueChange();

private:
    PropertyView* m_view = nullptr;
};
