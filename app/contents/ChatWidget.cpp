/*
 * Draws each chat message at the end of one text document and sends typed text to the chat
 * providers. initModelBinding registers the panel, after which setChatBuffer passes a message to
 * the streaming manager, draws it and records a Shown: where it starts in the document and which
 * pictures it added. Once there are more than MaxMessages records, dropOldest uses them to cut the
 * oldest text, release its pictures and shift the remaining starts. Records and document must
 * therefore change together.
 */
#include "app/contents/ChatWidget.h"

#include "app/outputs/StreamingManager.h"
#include "app/common/ProgramWindow.h"
#include "app/outputs/providers/ChatProvider.h"
#include "libcommon/image/ImageOps.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QToolButton>
#include <QUrl>

namespace {
// The two-argument arg() fills both places in one pass, so a "%1" typed by a viewer stays as it
// is. Only the text is escaped; the colour has to be checked before it gets here.
QString run(const QString& colour, const QString& text)
{
    return QStringLiteral("<font size='4' color='%1'>%2</font>").arg(colour, text.toHtmlEscaped());
}
} // namespace

ChatWidget::ChatWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ChatWidget"));
    resize(360, 466);
    setMinimumWidth(360);
    setMaximumWidth(360);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("chatClose"));
    m_close->setText(tr("Close"));
    m_close->setIcon(QIcon(QStringLiteral(":/resources/appicons/arrowleft.png")));
    m_close->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_close->setAutoRaise(true);
    m_close->setMinimumHeight(30);
    m_youtube = new QCheckBox(tr("YouTube"), this);
    m_youtube->setObjectName(QStringLiteral("youtube"));
    m_youtube->setChecked(true);
    m_twitch = new QCheckBox(tr("Twitch"), this);
    m_twitch->setObjectName(QStringLiteral("twitch"));
    m_twitch->setChecked(true);
    m_text = new QTextEdit(this);
    m_text->setObjectName(QStringLiteral("textEdit"));
    m_text->setReadOnly(true);
    m_text->setFocusPolicy(Qt::NoFocus);
    // Without an undo history, text removed by dropOldest is not kept for undoing.
    m_text->document()->setUndoRedoEnabled(false);
    m_text->setTextInteractionFlags(Qt::NoTextInteraction);
    m_message = new QLineEdit(this);
    m_message->setObjectName(QStringLiteral("message"));
    m_send = new QPushButton(tr("SEND"), this);
    m_send->setObjectName(QStringLiteral("send"));
    grid->addWidget(m_close, 0, 0);
    grid->addItem(new QSpacerItem(104, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    grid->addWidget(m_youtube, 0, 2);
    grid->addWidget(m_twitch, 0, 3);
    grid->addWidget(m_text, 1, 0, 1, 4);
    grid->addWidget(m_message, 2, 0, 1, 3);
    grid->addWidget(m_send, 2, 3);

    for (QAbstractButton* button : {static_cast<QAbstractButton*>(m_close), static_cast<QAbstractButton*>(m_youtube),
                                    static_cast<QAbstractButton*>(m_twitch), static_cast<QAbstractButton*>(m_send)})
        connect(button, &QAbstractButton::clicked, this, &ChatWidget::valueChange);
    // Enter in the line arrives at the same slot as the SEND button; valueChange tells them apart
    // by sender().
    connect(m_message, &QLineEdit::returnPressed, this, &ChatWidget::valueChange);
    m_messageColor = messageColor();
}

ChatWidget::~ChatWidget() = default;

void ChatWidget::initModelBinding()
{
    if (StreamingManager* streaming = StreamingManager::instance())
        for (ChatProvider* provider : streaming->chatProviders)
            provider->addChatInterface(this);
}

void ChatWidget::chatDebugMessage(const QString&, const QString&) {}
void ChatWidget::chatConnected() {}
void ChatWidget::updateImage(const QImage&) {}

QString ChatWidget::safeColor(const QString& colour, const QString& fallback)
{
    // "#1E90FF" passes, while "red" and "#FFF" give the fallback, so the colour cannot break out
    // of the font tag's attribute.
    static const QRegularExpression form(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return form.match(colour).hasMatch() ? colour : fallback;
}

QString ChatWidget::addPicture(const QImage& picture, QStringList* names)
{
    const QString name = QStringLiteral("chatpicture://%1").arg(++m_pictureCount);
    m_text->document()->addResource(QTextDocument::ImageResource, QUrl(name), picture);
    names->append(name);
    return name;
}

void ChatWidget::setChatBuffer(const ChatDesc& message)
{
    if (StreamingManager* streaming = StreamingManager::instance())
        streaming->setChatBuffer(message);
    QTextCursor cursor = m_text->textCursor();
    cursor.movePosition(QTextCursor::End);
    Shown shown;
    // Taken before anything is inserted: dropOldest uses this position as the end of the messages
    // before this one.
    shown.start = cursor.position();
    QTextImageFormat image;

    // The logo name is shared by all messages of a service, so it is left out of shown.pictures;
    // releasing it with an old message would blank it for newer ones. A kind other than Twitch
    // takes the YouTube name.
    m_logoName = message.kind == ChatDesc::Twitch ? QStringLiteral(":resources/twitchchat.png")
                                                  : QStringLiteral(":resources/youtubechat.png");
    const QImage logo = message.webIcon.isNull()
                            ? QImage()
                            : ImageOps::smoothScaled(message.webIcon, 18, 18, Qt::KeepAspectRatio);
    m_text->document()->addResource(QTextDocument::ImageResource, QUrl(m_logoName), logo);
    image.setName(m_logoName);
    cursor.insertImage(image);
    cursor.insertText(QStringLiteral(" "));

    if (!message.avatarImage.isEmpty()) {
        QImage avatar = QImage::fromData(message.avatarImage);
        if (!avatar.isNull())
            avatar = ImageOps::smoothScaled(avatar, 18, 18, Qt::KeepAspectRatio);
        image.setName(addPicture(avatar, &shown.pictures));
        cursor.insertImage(image);
        cursor.insertText(QStringLiteral(" "));
    }

    cursor.insertHtml(run(safeColor(message.authorColor, m_messageColor), message.authorName));

    // A non-empty text is drawn whole and the words are ignored; otherwise the words are drawn one
    // by one so that emoticons can replace them.
    if (!message.text.isEmpty()) {
        cursor.insertHtml(run(m_messageColor, message.text + " ") + "<br>");
    } else {
        const int count = message.words.size();
        for (int i = 0; i < count; ++i) {
            QString word = message.words.at(i);
            for (auto it = message.emotes.constBegin(); it != message.emotes.constEnd(); ++it) {
                // The code is the part of the key before the first '@': "smile@3" gives "smile". A
                // key without '@' is skipped.
                const QStringList parts = it.key().split('@');
                if (parts.size() < 2)
                    continue;
                const QString& code = parts.at(0);
                // A word needs only to begin with the code, so "smile!" becomes the picture as a
                // whole. Clearing it below keeps the remaining non-empty codes from matching
                // again.
                if (word.left(code.size()) != code || (word.isEmpty() && !code.isEmpty()))
                    continue;
                image.setName(addPicture(QImage::fromData(it.value()), &shown.pictures));
                cursor.insertImage(image);
                word.clear();
            }
            // The comparison is by value, so an earlier word equal to the last one also comes
            // here; the index test keeps the line break for the end. For "hi", "smile" with an
            // emoticon for "smile", the second word is empty by now and the last branch adds just
            // the break.
            if (word == message.words.last())
                cursor.insertHtml(run(m_messageColor, word + " ") + (i == count - 1 ? "<br>" : ""));
            else if (!word.isEmpty())
                cursor.insertHtml(run(m_messageColor, word + " "));
            else if (i == count - 1)
                cursor.insertHtml(QStringLiteral("<br>"));
        }
    }
    // Moving the view's own cursor to the end scrolls the new message into sight.
    m_text->setTextCursor(cursor);
    m_messages.append(shown);
    if (m_messages.size() > MaxMessages)
        dropOldest();
}

// Cuts everything before the first message that stays. With 501 records the excess is 1 and the
// cut ends at the start of record 1.
void ChatWidget::dropOldest()
{
    const int excess = m_messages.size() - MaxMessages;
    const int end = m_messages.at(excess).start;
    QTextCursor cursor(m_text->document());
    cursor.setPosition(0);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // Measured before the removal, which collapses the selection.
    const int removed = cursor.selectionEnd() - cursor.selectionStart();
    cursor.removeSelectedText();
    for (int i = 0; i < excess; ++i)
        for (const QString& name : m_messages.at(i).pictures) // frees the picture kept under the name
            m_text->document()->addResource(QTextDocument::ImageResource, QUrl(name), QImage());
    m_messages.erase(m_messages.begin(), m_messages.begin() + excess);
    // Keeps the starts in step with the shortened document: after a cut of 40, starts 40 and 95
    // become 0 and 55.
    for (Shown& shown : m_messages)
        shown.start -= removed;
    QTextCursor last = m_text->textCursor();
    last.movePosition(QTextCursor::End);
    m_text->setTextCursor(last);
}

// Works by sender(), so a direct call does nothing. The service boxes also arrive here and fall
// through; their state is read when a text is sent.
void ChatWidget::valueChange()
{
    QObject* from = sender();
    if (from == m_close) {
        if (ProgramWindow* window = ProgramWindow::instance())
            window->showChat(false);
        return;
    }
    if (from != m_send && from != m_message)
        return;
    const QString text = m_message->text();
    if (text.isEmpty())
        return;
    if (StreamingManager* streaming = StreamingManager::instance())
        for (ChatProvider* provider : streaming->chatProviders) {
            if (provider->chatName() == "YouTube" && m_youtube->isChecked() && provider->isChatConnected())
                provider->chatSendMessage(text);
            if (provider->chatName() == "Twitch" && m_twitch->isChecked() && provider->isChatConnected())
                provider->chatSendMessage(text);
        }
    m_message->setText(QString());
}
