#pragma once
// The background page of the property panel.
//
// Thread: the user-interface thread. Owned by the panel.

#include "app/studio/properties/pages/OtherPages.h"

class BackgroundUi : public PlainPage {
    Q_OBJECT
public:
    explicit BackgroundUi(QWidget* parent = nullptr);

public slots:
    void updateBackground(KStudio::BaseEditor* editor) { load(editor); }
};
