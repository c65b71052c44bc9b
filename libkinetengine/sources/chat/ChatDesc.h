#pragma once
// One live-chat message as the chat readers deliver it, and the layout of the chat overlay.
// Plain values; pictures are images (not pixmaps) so that they can be painted off the
// user-interface thread.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

struct ChatDesc {
    enum Kind { YouTube = 1, Twitch = 2 };
    int kind = YouTube;
    QImage webIcon; // the service's icon
    QUrl avatarUrl;
    QString authorName;
    QString authorColor; // a colour name as QColor::setNamedColor reads it
    QString text;
    QByteArray avatarImage; // encoded (PNG, JPEG ...); may be empty
    QStringList words; // the message split into words (Twitch)
    QMap<QString, QByteArray> emotes; // encoded pictures; the key's part before "@" is the code
};

struct ChatPreset {
    int width = 540;
    int height = 960;
    int fontSize = 30; // points; also the icons' size in pixels
    QString fontFamily = "Arial";
    QColor backgroundColor = QColor(255, 255, 255, 0);
    QColor messageColor = QColor(Qt::green);
    bool useBackground = false;
    bool bold = false;
    bool messageUnderName = false;
    bool hideWebIcon = false;
    bool hideUserIcon = false;
    bool showYouTube = true;
    bool showTwitch = true;

    bool operator==(const ChatPreset& o) const
    {
        return width == o.width && height == o.height && fontSize == o.fontSize && fontFamily == o.fontFamily &&
               backgroundColor == o.backgroundColor && messageColor == o.messageColor &&
               useBackground == o.useBackground && bold == o.bold && messageUnderName == o.messageUnderName &&
               hideWebIcon == o.hideWebIcon && hideUserIcon == o.hideUserIcon && showYouTube == o.showYouTube &&
               showTwitch == o.showTwitch;
    }
    bool operator!=(const ChatPreset& o) const { return !(*this == o); }
};
