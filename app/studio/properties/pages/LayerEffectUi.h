#pragma once
// The layer-effect page of the property panel: one effect per object (drop shadow, inner
// shadow, outer glow, inner glow, extrude or none) with its colour and numbers, each edit one
// "<name>'s effect change" undo step; a kind change drops the object's layer-effect keys. Numbers
// are a slider (or dial) and a number box that mirror each other; a selection of differing
// values shows "--" and adds the value to each object's own, within the field's range.
//
// Thread: the user-interface thread. Owned by the panel.

#include "app/studio/properties/pages/OtherPages.h"
#include "libkinetstudio/values/LayerEffect.h"

#include <QVector>

class ColorButton;
class ComboBox;
class QAbstractSlider;
class QStackedWidget;
class SpinBox;

class LayerEffectUi : public PlainPage {
    Q_OBJECT
public:
    explicit LayerEffectUi(QWidget* parent = nullptr);

    void initialize(PropertyView* view) override;
    void blockSignal(bool block);
    // One flag per edited field (kind, then each kind's fields), set when the selection agrees.
    QVector<bool> sameCheck(KStudio::BaseEditor* object) const;

    // One edited field: the kind it belongs to, its box (and slider or dial), its range.
    struct Row {
        int kind = 0;
        int field = 0; // 0 colour, 1 opacity, 2 blur, 3 distance, 4 angle
        ColorButton* colour = nullptr;
        SpinBox* box = nullptr;
        QAbstractSlider* slider = nullptr;
        bool sliderReports = false; // sliders report to the page, dials through their box
        int minimum = 0;
    };

public slots:
    void updateLayerEffect(KStudio::BaseEditor* object);
    void layerEffectChanged(qreal value = 0, bool firstValue = true);
    void reset();

private:
    void buildKindPage(int kind, const char* prefix, const QList<int>& fields);
    void showKindButtons(int kind);

    KeyframeButton* m_key = nullptr;
    ComboBox* m_type = nullptr;
    QToolButton* m_reset = nullptr;
    QStackedWidget* m_stack = nullptr;
    QVector<Row> m_rows;
};
