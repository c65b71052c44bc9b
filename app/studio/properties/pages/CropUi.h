#pragma once
// The crop page of the property panel: the amounts cut from the left, right, top and bottom of
// the selected objects' size rectangles, each limited by the room the opposite amount leaves,
// one "<name>'s crop change" undo step per edit.
//
// Thread: the user-interface thread. Owned by the panel.

#include "app/studio/properties/pages/OtherPages.h"

#include <array>

class SpinBox;

class CropUi : public PlainPage {
    Q_OBJECT
public:
    explicit CropUi(QWidget* parent = nullptr);

    void initialize(PropertyView* view) override;
    void blockSignal(bool block);
    // Left, right, bottom, top: one value across the selection.
    std::array<bool, 4> sameCheck(KStudio::BaseEditor* object) const;

public slots:
    void updateCrop(KStudio::BaseEditor* object);
    void cropChanged(qreal value = 0, bool firstValue = true);
    void reset();

private:
    void setMaxima(KStudio::BaseEditor* object);

    KeyframeButton* m_key = nullptr;
    SpinBox* m_left = nullptr;
    SpinBox* m_right = nullptr;
    SpinBox* m_top = nullptr;
    SpinBox* m_bottom = nullptr;
    QToolButton* m_reset = nullptr;
};
