#pragma once
// The layer effect page of the property panel.
//
// Thread: the user-interface thread. Owned by the panel.

#include "app/studio/properties/pages/OtherPages.h"

class LayerEffectUi : public PlainPage {
    Q_OBJECT
public:
    explicit LayerEffectUi(QWidget* parent = nullptr);

public slots:
    void updateLayerEffect(KStudio::BaseEditor* editor) { load(editor); }
};
