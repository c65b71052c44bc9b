#pragma once
// The ScrollText kind: a ticker. The engine's scrolling-text source renders and moves a rich
// text, or the texts that OSC messages bring (OSC mode); the object owns that source, hands it
// the settings of its "rollTextPreset" and decides what happens each time the text has run
// through ("finishAction": 0 loop, 1 stop).
//
// Who may put text on air over OSC is a setting of the program (oscNetwork()): by default
// only programs on this machine (the receiver listens on the loopback address), any sender
// that reaches it, and a capped number of characters per message, shown as plain text. A
// receiver that does not open is logged as a warning and reported by oscListening() and
// oscStatus() for the property page.
//
// Threads: the properties on the user-interface thread; endPlayCallback and initializeCallback
// on the engine's processing thread (the size change is carried to the user-interface thread).

#include "libkinetstudio/media/EngineSourceEditor.h"
#include "libkinetstudio/values/RollTextPreset.h"

#include <QStringList>

class ScrollText;

namespace KStudio {

class ScrollTextEditorFactory : public EngineSourceEditorFactory {
public:
    explicit ScrollTextEditorFactory(SceneManager* manager);
    BaseEditorFactory* duplicate() override;
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override;

protected:
    BaseEditor* newObject() override;
    bool aliasFromPreset() const override { return false; }
};

class ScrollTextEditor : public EngineSourceEditor, public IPlayStatusCallback {
public:
    enum FinishAction { Loop = 0, Stop = 1 };

    // Where the OSC receivers of tickers listen and whom they hear.
    struct OscNetwork {
        QString bindAddress;         // empty: this machine only
        QStringList allowedSenders;  // empty: any sender that reaches the address
        int maxText = 256;           // characters taken from one message
    };
    static OscNetwork oscNetwork();
    static void setOscNetwork(const OscNetwork& network);

    explicit ScrollTextEditor(BaseEditorFactory* factory);
    ~ScrollTextEditor() override;

    void load(bool on) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    virtual RollTextPreset rollTextPreset() const { return value(m_rollTextPreset, RollTextPreset()); }
    virtual void setRollTextPreset(const RollTextPreset& preset, bool force = false);
    virtual int finishAction() const { return value(m_finishAction, 0); }
    virtual void setFinishAction(const int& action) { store(m_finishAction, action); }
    virtual bool setRollTextPreset(PropertyBase*, const RollTextPreset& preset);
    virtual bool setFinishAction(PropertyBase*, const int& action);

    void positionCallback(double, bool) override {}
    void endPlayCallback() override;

    // Whether the OSC receiver listens (true outside OSC mode), and why not.
    bool oscListening() const { return m_oscListening; }
    QString oscStatus() const { return m_oscStatus; }

protected:
    // The source is made once, from the first preset, and kept for the object's life.
    bool keepsSource(Media*, const MediaPreset&) const override { return true; }
    void updateSource(Media*, const MediaPreset&) override {}
    void sourceCreated(Media* source) override;
    void releaseSource(Media* source) override;
    // Always the source's picture size; the source's preset is not stored back.
    void takeSourceSize() override;

private:
    ScrollText* ticker();

    Property<RollTextPreset>* m_rollTextPreset = nullptr;
    Property<int>* m_finishAction = nullptr;
    bool m_oscListening = true;
    QString m_oscStatus;
};

} // namespace KStudio
