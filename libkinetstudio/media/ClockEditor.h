#pragma once
// The Clock kind: a line of text showing the time of day, a countdown or a stopwatch, filled
// and outlined like a shape. It has no engine source: it renders its text into a frame-buffer
// of its own on the thread that paints it and draws that like a source's picture.
//
// Threads: the properties, play() and load() on the user-interface thread; paint() and
// contentPictures() where the scene is rendered (the engine's processing thread for a played
// scene). A countdown notices its end while its text is computed; the "stop" change and the
// listener's stopped() then run on the user-interface thread.

#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/media/ClockFace.h"
#include "libkinetstudio/media/EngineNotifier.h"
#include "libkinetstudio/media/SourceLayer.h"

#include <QFont>
#include <QMutex>
#include <QString>

#include <atomic>

class GLFramebufferObject;
class MonotonicClock;

namespace KStudio {

class ClockEditorFactory : public ShapeEditorFactory {
public:
    explicit ClockEditorFactory(SceneManager* manager);
    BaseEditorFactory* duplicate() override;
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override;
    // The font size, in points of the saved canvas, scaled to this one: the text keeps its
    // share of the picture as the saved positions and sizes do (at least 1 point).
    void fitToCanvas(QMap<QString, PropertyValue>& values, double widthRatio) override;
};

class ClockEditor : public ShapeEditor, public TimerCallback {
public:
    enum ClockType { WallClock = ClockFace::TimeOfDay, Countdown = ClockFace::Countdown, Stopwatch = ClockFace::Stopwatch };

    explicit ClockEditor(BaseEditorFactory* factory);
    ~ClockEditor() override;

    void load(bool on) override;
    void unLoad() override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    bool setFill(PropertyBase* property, const FillStyle& style) override;
    bool setStroke(PropertyBase* property, const StrokeStyle& style) override;
    using ShapeEditor::setFill;
    using ShapeEditor::setStroke;

    // A countdown reached its end (from the timer, on the painting thread).
    void stopped() override;

    virtual int clockType() const { return value(m_clockType, 0); }
    // Set with force: the same type again rebuilds the timer.
    virtual void setClockType(const int& type);
    virtual QString formatType() const { return value(m_formatType, QString()); }
    virtual void setFormatType(const QString& v) { store(m_formatType, v); }
    virtual int finishActionType() const { return value(m_finishActionType, 0); }
    virtual void setFinishAction(const int& v) { store(m_finishActionType, v); }
    virtual QString fontFamily() const { return value(m_fontFamily, QString()); }
    virtual void setFontFamily(const QString& v) { store(m_fontFamily, v); }
    virtual int fontSize() const { return value(m_fontSize, 100); }
    virtual void setFontSize(const int& v) { store(m_fontSize, v); }
    virtual bool fontBold() const { return value(m_fontBold, false); }
    virtual void setFontBold(const bool& v) { store(m_fontBold, v); }
    virtual bool fontItalic() const { return value(m_fontItalic, false); }
    virtual void setFontItalic(const bool& v) { store(m_fontItalic, v); }
    virtual int duration() const { return value(m_duration, 300000); }
    virtual void setDuration(const int& v) { store(m_duration, v); }
    virtual bool stop() const { return value(m_stop, true); }
    virtual void setStop(const bool& v) { store(m_stop, v); }

    virtual bool setClockType(PropertyBase*, const int& type);
    virtual bool setFormatType(PropertyBase*, const QString&);
    virtual bool setFinishAction(PropertyBase*, const int&) { return true; }
    virtual bool setFontFamily(PropertyBase*, const QString&);
    virtual bool setFontSize(PropertyBase*, const int&);
    virtual bool setFontBold(PropertyBase*, const bool&);
    virtual bool setFontItalic(PropertyBase*, const bool&);
    virtual bool setDuration(PropertyBase*, const int& ms);
    virtual bool setStop(PropertyBase*, const bool& on);

    // True starts or resumes the countdown or stopwatch, false pauses it; "stop" becomes false.
    void play(bool on);
    bool isRunning() const { return m_face.isRunning(); }

    // The text for this moment, as the next paint shows it.
    QString currentText() { return m_face.text(clockType(), formatType()); }
    // How many different texts the clock has shown when asked: it moves when the text of this
    // moment is another than the one seen last (where the scene is drawn).
    unsigned contentPictures() override;
    // The font of the text, measured at 72 dpi.
    QFont font() const;
    // Sizes the object to the current text: (0, -(h/2), w, h).
    void updateRect();
    // A test's or benchmark's clock for the timer and the time of day (null: the system's).
    void setClock(const MonotonicClock* clock) { m_face.setClock(clock); }
    // How often the text frame-buffer was made, for the benchmark.
    int textFboAllocations() const { return m_fboAllocations.load(); }
    QString clockText() const { return m_clockText; }

    // Told when a countdown ends, on the user-interface thread, once per end. Set and cleared
    // by the main program's clock row.
    std::atomic<TimerCallback*> timerListener{nullptr};

private:
    void renderText(int width, int height);

    Property<int>* m_clockType = nullptr;
    Property<QString>* m_formatType = nullptr;
    Property<int>* m_finishActionType = nullptr;
    Property<QString>* m_fontFamily = nullptr;
    Property<int>* m_fontSize = nullptr;
    Property<bool>* m_fontBold = nullptr;
    Property<bool>* m_fontItalic = nullptr;
    Property<int>* m_duration = nullptr;
    Property<bool>* m_stop = nullptr;

    GLFramebufferObject* m_textFbo = nullptr;
    QString m_clockText;
    QString m_lastText;
    std::atomic<bool> m_textDirty{false};
    ClockFace m_face;
    // The text contentPictures saw last, and how often it changed.
    QMutex m_seenMutex;
    QString m_seenText;
    unsigned m_textsSeen = 0;
    std::atomic<int> m_fboAllocations{0};
    EngineNotifier m_relay;
};

} // namespace KStudio
