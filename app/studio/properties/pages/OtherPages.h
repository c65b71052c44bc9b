#pragma once
// The item-property page of the property panel, as far as the panel and the studio window use
// it: its load slots, keyframe and reset buttons, its item pages and the text style new text
// takes.
//
// Its controls come with the item pages proper; until then each load slot only remembers the
// object it was given.
//
// Thread: the user-interface thread. Owned by the panel.

#include "app/studio/properties/PropertyPage.h"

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

// Which item page the property page shows.
enum PropertyGroup : int {
    GroupMedia = 0,
    GroupGeometry = 1,
    GroupRectangle = 2,
    GroupEllipse = 3,
    GroupPolygon = 4,
    GroupStar = 5,
    GroupText = 6,
    GroupWebBrowser = 7,
    GroupChat = 8,
    GroupScreenCapture = 9,
    GroupVideoCapture = 10,
    GroupAudioCapture = 11,
    GroupImage = 12,
    GroupClip = 13,
    GroupNdi = 14,
    GroupNetStream = 15,
    GroupHlsStream = 16,
    GroupScrollText = 17,
    GroupClock = 18,
    GroupCount = 19,
};

class PropertyUi : public PlainPage {
    Q_OBJECT
public:
    explicit PropertyUi(QWidget* parent = nullptr);

    void initialize(PropertyView* view) override;
    // Hides every item page and shows the group's.
    void visibleCheck(PropertyGroup group);
    // The item page shown; -1 before the first choice.
    int currentGroup() const { return m_current; }
    QWidget* itemPage(PropertyGroup group) const { return m_items.value(group); }

    // The text page's font, which new text takes.
    QFont font() const { return m_font; }
    void setFont(const QFont& font) { m_font = font; }

public slots:
    void updateMedia(KStudio::BaseEditor* editor) { load(editor); }
    void updateBrowser(KStudio::BaseEditor* editor) { load(editor); }
    void updateChat(KStudio::BaseEditor* editor) { load(editor); }
    void updateScreenCapture(KStudio::BaseEditor* editor) { load(editor); }
    void updateVideoCapture(KStudio::BaseEditor* editor) { load(editor); }
    void updateAudioCapture(KStudio::BaseEditor* editor) { load(editor); }
    void updateImage(KStudio::BaseEditor* editor) { load(editor); }
    void updateClip(KStudio::BaseEditor* editor) { load(editor); }
    void updateNdi(KStudio::BaseEditor* editor) { load(editor); }
    void updateNetStream(KStudio::BaseEditor* editor) { load(editor); }
    void updateHlsStream(KStudio::BaseEditor* editor) { load(editor); }
    void updateScrollText(KStudio::BaseEditor* editor) { load(editor); }
    void updateClock(KStudio::BaseEditor* editor) { load(editor); }
    void updateText(KStudio::BaseEditor* editor) { load(editor); }
    void updateGeometry(KStudio::BaseEditor* editor) { load(editor); }
    void updateShape(KStudio::BaseEditor* editor) { load(editor); }

private:
    QVector<QWidget*> m_items;
    int m_current = -1;
    QFont m_font;
};
