#pragma once
// The stroke page of the property panel: type, colour and opacity, gradient ramp and points,
// picture, line, edge and cap style, width and position over or under the face of the selected
// objects, one "stroke color change" undo step per edit or drag. A text shown alone is stroked
// per character: its text selection while it is edited, all of it otherwise. The controls are
// also the studio's default stroke ("ks.stroke.color"), which new objects take and which is kept
// across runs.
//
// A picture stroke has no entry in the type list: while one is shown, edits keep each object's
// type and picture fields and write only the edited field. Likewise a style a selection does not
// agree on (shown as the list's first entry) is written only when that list is edited.
//
// Thread: the user-interface thread. Owned by the panel.

#include "app/studio/properties/PropertyPage.h"
#include "app/studio/propertypages/StrokeUiForm.h"
#include "libkinetstudio/values/StrokeStyle.h"

#include <QVector>

namespace KStudio {
class BaseEditor;
}
class QDataStream;

class StrokeUi : public PropertyPage, public Ui::StrokeUi {
    Q_OBJECT
public:
    // The values a selection may agree on, in sameCheck()'s order.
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
        FieldLineStyle,
        FieldJoinStyle,
        FieldCapStyle,
        FieldWidth,
        FieldPosition,
        FieldCount,
    };
    // The record's picture type, which the type list does not offer.
    static constexpr int PictureType = 4;

    explicit StrokeUi(QWidget* parent = nullptr);
    ~StrokeUi() override;

    void initialize(PropertyView* view) override;
    // The studio's default stroke: what the controls show.
    KStudio::StrokeStyle stroke() const;
    void loadStroke();
    void blockSignal(bool block);
    void visibleCheck(int type);
    QVector<bool> sameCheck(KStudio::BaseEditor* object) const;

    // Percent shown for an alpha, alpha for a percent (x 2.55, halves upward).
    static int percentOf(int alpha);
    static int alphaOf(double percent);

public slots:
    void strokeChanged(qreal value, bool firstValue);
    void strokeChanged(qreal value) { strokeChanged(value, true); }
    void strokeChanged() { strokeChanged(0, true); }
    void updateStroke(KStudio::BaseEditor* object);
    void reset();

private:
    void objectPath(const QList<KStudio::BaseEditor*>& objects, QObject* source);
    void textPath(KStudio::BaseEditor* object, QObject* source);
    // The sender's own field written to a record of the given type; relative boxes add.
    void applyField(KStudio::StrokeStyle& s, int type, QObject* source, bool relativeAllowed) const;
    void loadType(const KStudio::StrokeStyle& s, const QVector<bool>& same);
    void loadCommon(const KStudio::StrokeStyle& s);
    void loadPictures(KStudio::BaseEditor* object);
    QString resolvePicture(const QString& chosen) const;
    void showKeyButton(int type);

    // The style lists a multi-selection showed without agreeing on them.
    QVector<bool> m_agreed = QVector<bool>(FieldCount, true);
};

// The stored form of a stroke: the record's stream form (its width relative to the canvas).
QDataStream& writeStrokeStyle(QDataStream& stream, const KStudio::StrokeStyle& stroke);
