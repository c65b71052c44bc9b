#pragma once
// The page of the property panel's "Property" group: one item page per kind of object, of which
// it shows the one that fits the presented object. It passes the panel's loads on to the item
// pages, their keyframe buttons' presses on to the panel, serves their reset buttons with one
// "Reset Object" step, and gives the studio its default text font (the text page's controls).
//
// Thread: the user-interface thread. Owned by the panel.

#include "app/studio/properties/PropertyPage.h"

#include <QFont>
#include <QVector>

namespace KStudio {
class BaseEditor;
}
class AudioCaptureProperty;
class BrowserProperty;
class ChatProperty;
class ClipProperty;
class ClockProperty;
class EllipseProperty;
class FontProperty;
class GeometryProperty;
class HlsStreamProperty;
class ImageProperty;
class MediaProperty;
class NdiProperty;
class NetStreamProperty;
class PolygonProperty;
class QVBoxLayout;
class RectangleProperty;
class ScreenCaptureProperty;
class ScrollTextProperty;
class StarProperty;
class VideoCaptureProperty;

// Which item page the property page shows: its place in the page's column.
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

struct Ui_PropertyUi {
    QVBoxLayout* verticalLayout = nullptr;
    MediaProperty* mediaGroup = nullptr;
    GeometryProperty* geometryGroup = nullptr;
    RectangleProperty* rectangleGroup = nullptr;
    EllipseProperty* ellipseGroup = nullptr;
    PolygonProperty* polygonGroup = nullptr;
    StarProperty* starGroup = nullptr;
    FontProperty* fontGroup = nullptr;
    BrowserProperty* browserGroup = nullptr;
    ChatProperty* chatGroup = nullptr;
    ScreenCaptureProperty* screenCaptureGroup = nullptr;
    VideoCaptureProperty* videoCaptureGroup = nullptr;
    AudioCaptureProperty* audioCaptureGroup = nullptr;
    ImageProperty* imageGroup = nullptr;
    ClipProperty* clipGroup = nullptr;
    NdiProperty* ndiGroup = nullptr;
    NetStreamProperty* netStreamGroup = nullptr;
    HlsStreamProperty* hlsStreamGroup = nullptr;
    ScrollTextProperty* scrollTextGroup = nullptr;
    ClockProperty* clockGroup = nullptr;

    void setupUi(QWidget* page);
    // The 19 pages in PropertyGroup order.
    QVector<QWidget*> pages() const;
};

namespace Ui {
class PropertyUi : public Ui_PropertyUi {};
} // namespace Ui

class PropertyUi : public PropertyPage, public Ui::PropertyUi {
    Q_OBJECT
public:
    explicit PropertyUi(QWidget* parent = nullptr);

    void initialize(PropertyView* view) override;
    // Hides every item page and shows the group's; a value outside the groups shows none.
    void visibleCheck(PropertyGroup group);
    // The item page shown; -1 when none is.
    int currentGroup() const { return m_current; }
    QWidget* itemPage(PropertyGroup group) const;
    // The text page's family, size (points), bold (weight 75, else 50), italic and underline.
    QFont font() const;

public slots:
    void updateText(KStudio::BaseEditor* editor);
    void updateGeometry(KStudio::BaseEditor* editor);
    // The rectangle, ellipse, star or polygon page by the object's kind; other kinds: nothing.
    void updateShape(KStudio::BaseEditor* editor);
    void updateMedia(KStudio::BaseEditor* editor);
    void updateBrowser(KStudio::BaseEditor* editor);
    void updateChat(KStudio::BaseEditor* editor);
    void updateScreenCapture(KStudio::BaseEditor* editor);
    void updateVideoCapture(KStudio::BaseEditor* editor);
    void updateAudioCapture(KStudio::BaseEditor* editor);
    void updateImage(KStudio::BaseEditor* editor);
    void updateClip(KStudio::BaseEditor* editor);
    void updateNdi(KStudio::BaseEditor* editor);
    void updateNetStream(KStudio::BaseEditor* editor);
    void updateHlsStream(KStudio::BaseEditor* editor);
    void updateScrollText(KStudio::BaseEditor* editor);
    void updateClock(KStudio::BaseEditor* editor);
    // A reset button of an item page: one "Reset Object" step over the selected objects.
    void reset();

private:
    int m_current = -1;
};
