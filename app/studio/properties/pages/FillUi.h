#pragma once
// The fill page of the property panel: the kind, solid colour and opacity, gradient ramp and
// points, and picture fill of the selected objects, one "fill color change" undo step per edit
// (a drag or a colour dialog being one edit). A text shown alone is filled per character: its
// text selection while it is edited, all of it otherwise. The page's controls are also the
// studio's default fill, kept in the settings across runs.
//
// The kind selector's entries are the fill kinds in their order, "Texture" (a picture fill) last:
// choosing it shows the picture group, whose chooser sets the picture and whose fields edit the
// offset, scale and opacity, each edit keeping the kind and the other picture fields.
//
// Thread: the user-interface thread. Owned by the panel.

#include "app/studio/properties/pages/FillForm.h"
#include "app/studio/properties/pages/OtherPages.h"
#include "libkinetstudio/values/FillStyle.h"

#include <QByteArray>
#include <QColor>
#include <QHash>

class FillUi : public PlainPage {
    Q_OBJECT
public:
    explicit FillUi(QWidget* parent = nullptr);
    ~FillUi() override;

    void initialize(PropertyView* view) override;
    // The fill the controls describe (the studio's default fill).
    KStudio::FillStyle fill() const;
    void loadFill();
    // One flag per field, set when every selected object holds the same value.
    QByteArray sameCheck(KStudio::BaseEditor* object) const;
    void visibleCheck(int type);
    void blockSignal(bool block);
    const FillForm& form() const { return m_ui; }

    // The value of a fill field.
    enum Field {
        FieldType,
        FieldColor,
        FieldOpacity,
        FieldLinearStartX,
        FieldLinearStartY,
        FieldLinearEndX,
        FieldLinearEndY,
        FieldRadialCenterX,
        FieldRadialCenterY,
        FieldRadialEndX,
        FieldRadialEndY,
        FieldTextureOffsetX,
        FieldTextureOffsetY,
        FieldTextureScale,
        FieldTextureOpacity,
        FieldCount,
    };

public slots:
    void updateFill(KStudio::BaseEditor* object);
    void fillChanged(qreal value = 0, bool firstValue = true);
    void reset();

private:
    void objectRule(QObject* sender);
    void textRule(KStudio::BaseEditor* text, QObject* sender);
    // Applies the sender's field to one fill of the kind given; relative fields add.
    void applyField(KStudio::FillStyle& fill, int kind, QObject* sender, bool relativeAllowed) const;
    void loadKind(const KStudio::FillStyle& fill, const QByteArray& same);
    void loadPictures(KStudio::BaseEditor* object);
    QString resolvePicture(const QString& chosen) const;
    void showKeyButton(int kind);

    // The colour dialog previews on the objects and restores the colour it started from; for a
    // selection of differing colours that is each object's own colour, kept here while it runs.
    void keepColours(QObject* sender, bool firstValue);
    bool restoreColours(QObject* sender, bool firstValue);

    FillForm m_ui;
    bool m_mixedColour = false;
    QHash<KStudio::BaseEditor*, QColor> m_colours;
};
