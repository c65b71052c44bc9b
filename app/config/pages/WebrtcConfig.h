#pragma once
// The guest-call page of a CAM slot in the input configuration dialog: host a call (a guest
// link to a fresh room to hand to the guest) or connect to an existing room by id and name,
// start and stop the slot's peer source, choose the bandwidth preset the outgoing picture is
// encoded with, and chat with the peers. Room ids are 128 random bits from the system's
// generator, in hex. A peer's chat line is shown and relayed under the name of the call it came
// from, as plain text; a peer line posing as the host is refused.
//
// Thread: the user-interface thread; lives in the dialog's form.

#include <QByteArray>
#include <QWidget>

class ComboBox;
class MediaGroup;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QToolButton;

struct Ui_WebrtcConfig {
    ComboBox* mode = nullptr;
    QStackedWidget* modeContainer = nullptr;
    QWidget* page = nullptr;
    QWidget* page_2 = nullptr;
    QLineEdit* guestLink = nullptr;
    QToolButton* copy = nullptr;
    QToolButton* reset = nullptr;
    QLineEdit* roomID = nullptr;
    QLineEdit* name = nullptr;
    ComboBox* bendwidth = nullptr;
    QPushButton* connect = nullptr;
    QTextEdit* textEdit = nullptr;
    QLineEdit* message = nullptr;
    QPushButton* send = nullptr;
    void setupUi(QWidget* widget);
};

// A room id: bytes random bytes from the system's generator, as lower-case hex.
QByteArray generateKey(int bytes);

class WebrtcConfig : public QWidget {
    Q_OBJECT
public:
    // The random bytes of a room id (128 bits).
    static constexpr int kRoomBytes = 16;

    explicit WebrtcConfig(QWidget* parent = nullptr);
    ~WebrtcConfig() override;

    void setLayoutType(int layoutType, int layoutIndex);
    void addItem(int width, int height, int bitRate, double frameRate);
    int layoutType() const { return m_layoutType; }
    int layoutIndex() const { return m_layoutIndex; }
    Ui_WebrtcConfig* form() const { return ui; }

    // The guest page address a room id is appended to, and the signalling server (settings).
    static QString guestLinkBase();
    static QString signallingServer();
    // The chat line shown and relayed for a peer's text, empty when it is refused.
    static QString peerLine(const QString& senderName, const QString& text);

public slots:
    void copyLink();
    void reset();
    void connectWebrtc(bool on);
    void onChatMessage(const QString& room, const QString& text);
    void sendChatMessage();
    void changeBandwidth();
    void roomIdChange();

private:
    MediaGroup* group() const;
    void appendLine(const QString& line);
    // The participant name of the call in that room, "Guest" when no slot runs it.
    QString nameOfRoom(const QString& room) const;

    Ui_WebrtcConfig* ui;
    int m_layoutType = 0;
    int m_layoutIndex = 0;
};
