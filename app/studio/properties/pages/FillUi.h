#pragma once
// The fill page of the property panel.
//
// Thread: the user-interface thread. Owned by the panel.

#include "app/studio/properties/pages/OtherPages.h"
#include "libkinetstudio/values/FillStyle.h"

class FillUi : public PlainPage {
    Q_OBJECT
public:
    explicit FillUi(QWidget* parent = nullptr);

    // The page's current fill, which new text characters take.
    KStudio::FillStyle fill() const { return m_fill; }
    void setFill(const KStudio::FillStyle& fill) { m_fill = fill; }

public slots:
    void updateFill(KStudio::BaseEditor* editor) { load(editor); }

private:
    KStudio::FillStyle m_fill{1};
};
