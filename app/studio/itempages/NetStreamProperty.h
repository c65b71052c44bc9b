#pragma once
// The item page of network-stream objects: the stream's address (with the RTSP transport),
// connecting and disconnecting it, the history of connected addresses shared with the input
// configuration ("connectionUrls"), deinterlacing and audio delay. Connecting, disconnecting and
// a history double-click write the object without an undo step; deinterlace and delay changes
// are one step each. The history lists addresses without user information or secrets: the
// full address stays in the object's preset and in the credential store.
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
class PropertyView;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class Slider;
class SpinBox;

struct Ui_NetStreamProperty : Ui_SourceRows {
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* netStreamGroup = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* label_35 = nullptr;
    QLineEdit* hostAddress = nullptr;
    QComboBox* transport = nullptr;
    QListWidget* urlList = nullptr;
    QPushButton* netConnect = nullptr;

    void setupUi(QWidget* page);
};

namespace Ui {
class NetStreamProperty : public Ui_NetStreamProperty {};
} // namespace Ui

class NetStreamProperty : public QWidget, public Ui::NetStreamProperty {
    Q_OBJECT
public:
    explicit NetStreamProperty(QWidget* parent = nullptr);
    void initialize(PropertyView* view);
    void blockSignal(bool block);

public slots:
    void updateObject(KStudio::BaseEditor* object);

private slots:
    void valueChange();
    void contextMenu(const QPoint& pos);

private:
    KStudio::StreamEditor* target() const;
    // Writes the address (and the transport when shown) without an undo step and reloads.
    void connectTo(KStudio::StreamEditor* stream, const QString& address);
    void disconnectFrom(KStudio::StreamEditor* stream);
    void showConnected(KStudio::StreamEditor* stream);
    void showTransport();

    PropertyView* m_view = nullptr;
};
