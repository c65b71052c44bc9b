#pragma once
// The background page of the property panel: the current scene's fill (none, solid, linear or
// radial gradient), one "background change" undo step per edit, and for a scene without a fill
// the dark or light checkerboard the empty canvas shows (a setting of the user, not the scene).
// A stored picture background keeps its kind and picture fields while other controls change.
//
// Thread: the user-interface thread. Owned by the panel.

#include "app/studio/properties/pages/FillForm.h"
#include "app/studio/properties/pages/OtherPages.h"

#include <QColor>
#include <QPixmap>

class BackgroundUi : public PlainPage {
    Q_OBJECT
public:
    explicit BackgroundUi(QWidget* parent = nullptr);

    void initialize(PropertyView* view) override;
    // A checkerboard swatch of squares a quarter of the width wide, check on one diagonal.
    static QPixmap makeIcon(QSize size, QColor base, QColor check);
    void visibleCheck(int type);
    void blockSignal(bool block);
    const FillForm& form() const { return m_ui; }

public slots:
    void updateBackground(KStudio::BaseEditor* object);
    void fillChanged(qreal value = 0, bool firstValue = true);
    void reset();

private:
    FillForm m_ui;
};
