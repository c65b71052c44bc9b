#pragma once
// The item page of HLS objects: the play list's address or local file, connecting and
// disconnecting it, the shared history ("hlsRecentUrls") and last folder ("lastHlsDir"), the
// entries and variants the object's source has read, deinterlacing and audio delay. Connecting,
// opening a file, the history, entry and variant picks write the object without an undo step;
// deinterlace and delay changes are one step each. The history lists addresses without user
// information or secrets; the full address stays in the object and the credential store.
//
// Thread: the user-interface thread. Owned by the host (the Property group's page).

#include "app/studio/itempages/SourceForm.h"

#include <QWidget>

namespace KStudio {
class BaseEditor;
class StreamEditor;
}
class ComboBox;
class Frame;
class MediaPreset;
class PropertyView;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class QToolButton;
class QVBoxLayout;
class Slider;
class SpinBox;

struct Ui_HlsStreamProperty : Ui_SourceRows {
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* hlsGroup = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* label_6 = nullptr;
    QLineEdit* hlsAddress = nullptr;
    QToolButton* hlsLocalFile = nullptr;
    QSplitter* splitter_2 = nullptr;
    QListWidget* hlsRecentUrls = nullptr;
    QListWidget* hlsPlaylist = nullptr;
    QPushButton* hlsConnect = nullptr;
    QComboBox* hlsBandwidth = nullptr;

    void setupUi(QWidget* page);
};

namespace Ui {
class HlsStreamProperty : public Ui_HlsStreamProperty {};
} // namespace Ui

class HlsStreamProperty : public QWidget, public Ui::HlsStreamProperty {
    Q_OBJECT
public:
    explicit HlsStreamProperty(QWidget* parent = nullptr);
    void initialize(PropertyView* view);
    void blockSignal(bool block);

public slots:
    void updateObject(KStudio::BaseEditor* object);

private slots:
    void valueChange();
    void contextMenu(const QPoint& pos);

private:
    KStudio::StreamEditor* target() const;
    // Writes the preset without an undo step and reloads the page.
    void writeNow(KStudio::StreamEditor* stream, const MediaPreset& preset);
    void connectTo(KStudio::StreamEditor* stream, const QString& address);
    void showConnected(KStudio::StreamEditor* stream);

    PropertyView* m_view = nullptr;
};
