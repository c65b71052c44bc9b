#pragma once
// The chat panel of the main window: the live chat of the streaming services, as the chat
// readers (the streaming manager's chatProviders) hand it, one line a message (service logo,
// author picture, author, text or words with emoticons), and a line edit whose text goes to the
// ticked services' chats. Everything that comes from viewers is shown as text: names, texts and
// words are escaped, a colour is taken only in the form #RRGGBB, and pictures are kept under
// names of the panel's own. The view keeps the last MaxMessages messages.
//
// Thread: the user-interface thread.

#include "libkinetengine/sources/chat/ChatInterface.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QToolButton;

class ChatWidget : public QWidget, public ChatInterface {
    Q_OBJECT
public:
    static constexpr int MaxMessages = 500;

    explicit ChatWidget(QWidget* parent = nullptr);
    ~ChatWidget() override;

    // Registers the panel with every chat provider the streaming manager lists now.
    void initModelBinding();

    void chatDebugMessage(const QString& source, const QString& message) override;
    void setChatBuffer(const ChatDesc& message) override;
    void chatConnected() override;
    void updateImage(const QImage& picture) override;

    int messageCount() const { return m_messages.size(); }
    QTextEdit* textEdit() const { return m_text; }

    // Colour of the message words.
    static QString messageColor() { return QStringLiteral("#DCDCDC"); }
    // colour when it is "#RRGGBB", else fallback.
    static QString safeColor(const QString& colour, const QString& fallback);

public slots:
    void valueChange();

private:
    struct Shown {
        int start = 0;
        QStringList pictures;
    };
    QString addPicture(const QImage& picture, QStringList* names);
    void dropOldest();

    QToolButton* m_close;
    QCheckBox* m_youtube;
    QCheckBox* m_twitch;
    QTextEdit* m_text;
    QLineEdit* m_message;
    QPushButton* m_send;
    QString m_messageColor;
    QString m_logoName;
    QList<Shown> m_messages;
    quint64 m_pictureCount = 0;
};
