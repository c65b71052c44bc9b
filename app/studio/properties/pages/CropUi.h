#pragma once
// The crop page of the property panel.
//
// Thread: the user-interface thread. Owned by the panel.

#include "app/studio/properties/pages/OtherPages.h"

class CropUi : public PlainPage {
    Q_OBJECT
public:
    explicit CropUi(QWidget* parent = nullptr);

public slots:
    void updateCrop(KStudio::BaseEditor* editor) { load(editor); }
};
