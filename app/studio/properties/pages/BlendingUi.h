#pragma once
// The opacity page of the property panel.
//
// Thread: the user-interface thread. Owned by the panel.

#include "app/studio/properties/pages/OtherPages.h"

class BlendingUi : public PlainPage {
    Q_OBJECT
public:
    explicit BlendingUi(QWidget* parent = nullptr);

public slots:
    void updateBlending(KStudio::BaseEditor* editor) { load(editor); }
};
