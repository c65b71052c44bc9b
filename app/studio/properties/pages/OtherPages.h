#pragma once
// The transform, stroke, mask, camera and safe-area pages of the property panel, as far as the
// panel and the studio window use them: their load slots, keyframe and reset buttons and the
// stroke style new objects take.
//
// Their controls come with those pages proper; until then each load slot only remembers the
// object it was given.
//
// Thread: the user-interface thread. Owned by the panel.

#include "app/studio/properties/PropertyPage.h"
#include "app/studio/propertypages/PropertyUi.h"
#include "libkinetstudio/values/StrokeStyle.h"

#include <QFont>
#include <QVector>

namespace KStudio {
class BaseEditor;
}
class QToolButton;

// A page whose controls are still to come: the last object loaded.
class PlainPage : public PropertyPage {
    Q_OBJECT
public:
    using PropertyPage::PropertyPage;
    KStudio::BaseEditor* loaded() const { return m_loaded; }

protected:
    void load(KStudio::BaseEditor* editor) { m_loaded = editor; }

private:
    KStudio::BaseEditor* m_loaded = nullptr;
};

class TransformUi : public PlainPage {
    Q_OBJECT
public:
    explicit TransformUi(QWidget* parent = nullptr);
    // The size fields and the size lock, disabled for groups and texts.
    void setSizeEnabled(bool on);

public slots:
    void updateTransform(KStudio::BaseEditor* editor) { load(editor); }
};

class StrokeUi : public PlainPage {
    Q_OBJECT
public:
    explicit StrokeUi(QWidget* parent = nullptr);
    KStudio::StrokeStyle stroke() const { return m_stroke; }
    void setStroke(const KStudio::StrokeStyle& stroke) { m_stroke = stroke; }

public slots:
    void updateStroke(KStudio::BaseEditor* editor) { load(editor); }

private:
    KStudio::StrokeStyle m_stroke{0};
};

class MaskUi : public PlainPage {
    Q_OBJECT
public:
    explicit MaskUi(QWidget* parent = nullptr);

public slots:
    void updateMask(KStudio::BaseEditor* editor) { load(editor); }
};

class KinetUi : public PlainPage {
    Q_OBJECT
public:
    explicit KinetUi(QWidget* parent = nullptr);

public slots:
    void updateCamera(KStudio::BaseEditor* editor) { load(editor); }
};

class SafeAreaUi : public PlainPage {
    Q_OBJECT
public:
    explicit SafeAreaUi(QWidget* parent = nullptr);
};
