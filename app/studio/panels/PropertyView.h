#pragma once
// The studio's property panel as the window uses it: the object it presents, the play state it
// is told, and the text, fill and stroke pages whose current values new objects take.
//
// The pages' controls come with the property panel proper; until then the pages hold their
// values and the panel only remembers what it presents.
//
// Thread: the user-interface thread. Owned by the studio window.

#include "libkinetstudio/values/FillStyle.h"
#include "libkinetstudio/values/StrokeStyle.h"

#include <QFont>
#include <QWidget>

namespace KStudio {
class BaseEditor;
}

// The text page.
class PropertyUi {
public:
    QFont font() const { return m_font; }
    void setFont(const QFont& font) { m_font = font; }

private:
    QFont m_font;
};

class FillUi {
public:
    KStudio::FillStyle fill() const { return m_fill; }
    void setFill(const KStudio::FillStyle& fill) { m_fill = fill; }

private:
    KStudio::FillStyle m_fill{1};
};

class StrokeUi {
public:
    KStudio::StrokeStyle stroke() const { return m_stroke; }
    void setStroke(const KStudio::StrokeStyle& stroke) { m_stroke = stroke; }

private:
    KStudio::StrokeStyle m_stroke{0};
};

class PropertyView : public QWidget {
    Q_OBJECT
public:
    explicit PropertyView(QWidget* parent = nullptr) : QWidget(parent) {}

    void initialize() {}
    void presentView(KStudio::BaseEditor* object)
    {
        m_presented = object;
        ++m_presentations;
    }
    KStudio::BaseEditor* presented() const { return m_presented; }
    int presentations() const { return m_presentations; }
    // The keyframe buttons of the presented object (or of one channel) at the current frame;
    // they come with the property pages.
    void keyframeStatus(KStudio::BaseEditor*) {}
    void keyframeStatus(KStudio::BaseEditor*, int) {}
    bool isPlaying() const { return m_playing; }

    PropertyUi* textPage() { return &m_text; }
    FillUi* fillPage() { return &m_fill; }
    StrokeUi* strokePage() { return &m_stroke; }

public slots:
    void playStatus(bool playing) { m_playing = playing; }

private:
    KStudio::BaseEditor* m_presented = nullptr;
    int m_presentations = 0;
    bool m_playing = false;
    PropertyUi m_text;
    FillUi m_fill;
    StrokeUi m_stroke;
};
