#pragma once
// The item page of clip objects: the clip's file, what it does at its end, deinterlacing and
// audio delay. Every change that differs from the object is one undo step; the action at the end
// goes, in the same step, to every clip of the open scenes that plays the same media (the same
// media id), the shown one among them.
//
// Thread: the user-interface thread. Owned by the host (the Property group's page).

#include "app/studio/itempages/SourceForm.h"

#include <QWidget>

namespace KStudio {
class BaseEditor;
}
class ComboBox;
class ComboFileChooser;
class Frame;
class PropertyView;
class QGridLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;
class Slider;
class SpinBox;

struct Ui_ClipProperty : Ui_SourceRows {
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* clipGroup = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* label_urls = nullptr;
    ComboFileChooser* clipUrl = nullptr;
    QLabel* label_finish = nullptr;
    ComboBox* finishAction = nullptr;

    void setupUi(QWidget* page);
};

namespace Ui {
class ClipProperty : public Ui_ClipProperty {};
} // namespace Ui

class ClipProperty : public QWidget, public Ui::ClipProperty {
    Q_OBJECT
public:
    explicit ClipProperty(QWidget* parent = nullptr);
    void initialize(PropertyView* view);
    void blockSignal(bool block);

public slots:
    void updateObject(KStudio::BaseEditor* object);

private slots:
    void valueChange();

private:
    PropertyView* m_view = nullptr;
};
