/*
 * Turns queued chat messages into pixels on one canvas image. A message enters through
 * processChatBuffer, which puts it in both the pending queue and the history. chatSchedule, run in
 * a loop by the thread or once by processChatDescs, chooses between painting the queue and
 * redrawing the history, and chatMessageParsing paints one message under the mutex. Between
 * messages the pen rests at the top of the last painted text line, which the line and scroll steps
 * rely on. The mutex is not recursive, so a method that locks it must not be called while it is
 * held.
 */
#include "libkinetengine/sources/chat/ChatDraw.h"

#include "libcommon/image/ImageOps.h"
#include "libkinetengine/sources/chat/ChatInterface.h"

#include <QFontMetrics>
#include <QMutexLocker>
#include <QPainter>

ChatDraw::ChatDraw(ChatInterface* receiver, int width, int height)
    : chatInterface(receiver)
{
    // A width or height of zero or less keeps the preset's default, so 0 by 0 gives a canvas of
    // 540 by 960.
    preset.width = width > 0 ? width : preset.width;
    preset.height = height > 0 ? height : preset.height;
    canvas = QImage(preset.width, preset.height, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
}

ChatDraw::~ChatDraw()
{
    // run looks at the flag between schedule passes, so wait lasts until the current pass has
    // ended; without it the thread would go on using members that are being destroyed.
    stopRequested.store(true);
    wait();
}

ChatPreset ChatDraw::chatProperty() const
{
    QMutexLocker lock(&mutex);
    return preset;
}

// The returned QImage shares its pixels with the canvas until the next painting detaches them, so
// the caller's picture stays as it was.
QImage ChatDraw::canvasImage() const
{
    QMutexLocker lock(&mutex);
    return canvas;
}

int ChatDraw::historySize() const
{
    QMutexLocker lock(&mutex);
    return history.size();
}

int ChatDraw::pendingSize() const
{
    QMutexLocker lock(&mutex);
    return pending.size();
}

QPoint ChatDraw::pen() const
{
    QMutexLocker lock(&mutex);
    return QPoint(penX, penY);
}

// The message joins the history on arrival, before it is painted, so a repaint can restore it.
// What may be painted here is the oldest pending message: a Twitch message behind a waiting
// YouTube one is left to the painter thread.
void ChatDraw::processChatBuffer(const ChatDesc& message)
{
    bool paintNow = false;
    {
        QMutexLocker lock(&mutex);
        pending.append(message);
        history.append(message);
        while (history.size() > HistoryLimit)
            history.removeFirst();
        paintNow = pending.first().kind == ChatDesc::Twitch;
    }
    if (paintNow) {
        // Painted on the reader's thread at once; the mutex keeps it apart from the painter
        // thread, which goes on running.
        chatMessageParsing(99);
        start();
    }
}

void ChatDraw::processChatDescs(const QList<ChatDesc>& messages)
{
    // An empty list leaves the history alone and just gets the painter thread running.
    if (messages.isEmpty()) {
        stopRequested.store(false);
        start();
        return;
    }
    {
        QMutexLocker lock(&mutex);
        history = messages;
    }
    // Set after the history is stored, so a pass that sees the request finds the new list.
    // chatSchedule then repaints on this thread, waiting first for a pass the painter thread may
    // be in.
    rebuild.store(1);
    chatSchedule();
    stopRequested.store(false);
    start();
}

void ChatDraw::setChatProperty(const ChatPreset& layout)
{
    QMutexLocker lock(&mutex);
    if (layout == preset) {
        rebuild.store(0);
        return;
    }
    preset = layout;
    // Nothing is painted here; the next schedule pass sees the request and redraws the history in
    // the new layout.
    rebuild.store(1);
}

// Takes no lock, so the callers hold the mutex. While a painter is open on the canvas the fill
// goes through it; Source mode replaces the pixels, whereas default blending would leave the old
// ones visible under a transparent fill.
void ChatDraw::clearCanvas(QPainter* painter)
{
    const QColor fill = preset.useBackground ? preset.backgroundColor : QColor(Qt::transparent);
    if (painter) {
        painter->save();
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->fillRect(canvas.rect(), fill);
        painter->restore();
    } else {
        canvas.fill(fill);
    }
}

// Runs one pass and tells run whether it still has to sleep: 0 means no pacing was done here,
// PaceMs that the pass slept after each message. A repaint request comes before the queue.
int ChatDraw::chatSchedule()
{
    QMutexLocker pass(&m_scheduleMutex);
    if (rebuild.load()) {
        int count = 0;
        {
            QMutexLocker lock(&mutex);
            canvas = ImageOps::converted(
                canvas.scaled(preset.width, preset.height, Qt::IgnoreAspectRatio, Qt::FastTransformation),
                QImage::Format_ARGB32_Premultiplied);
            clearCanvas(nullptr);
            drawnCount = 0;
            count = history.size();
        }
        // The mutex is free again here, as chatMessageParsing takes it for each message. With an
        // empty history the request stays set for the next pass.
        if (count > 0) {
            for (int i = 0; i < count; ++i) {
                chatMessageParsing(i);
                QThread::yieldCurrentThread();
            }
            rebuild.store(0);
        }
        return 0;
    }
    if (pendingSize() == 0)
        return 0;
    int painted = 0;
    // The painted count rises while the queue shrinks, so a pass takes about half of it: with 4
    // waiting and none arriving it stops after 2, as 2 is not below the remaining 2.
    do {
        chatMessageParsing(99);
        QThread::msleep(PaceMs);
        ++painted;
    } while (painted < pendingSize());
    return PaceMs;
}

void ChatDraw::run()
{
    while (!stopRequested.load()) {
        if (chatSchedule() == 0)
            QThread::msleep(PaceMs);
    }
}

// Scrolls the canvas up by amount rows and leaves penY to the caller. The rows kept go through
// scratch, because clearing the canvas would destroy them first. An amount above the height leaves
// a blank canvas.
void ChatDraw::lineBreak(QPainter& painter, const int& amount, const int& width, const int& height)
{
    scratch = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    if (amount <= height) {
        QPainter strip(&scratch);
        strip.drawImage(0, 0, canvas, 0, amount, width, height - amount);
    }
    clearCanvas(&painter);
    painter.drawImage(0, 0, scratch);
}

// Moves the pen down one line, or scrolls by one line and keeps the pen when the new line would
// pass the bottom. With a height of 100 and lines of 30, a pen at 30 moves to 60; at 60, since 90
// exceeds 70, the picture scrolls.
void ChatDraw::nextLine(QPainter& painter, int lineHeight)
{
    if (penY + lineHeight > preset.height - lineHeight)
        lineBreak(painter, lineHeight, preset.width, preset.height);
    else
        penY += lineHeight;
}

void ChatDraw::layoutWords(QPainter& painter, const ChatDesc& message, int lineHeight)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const int width = preset.width;
    const int continuation = preset.messageUnderName ? 3 : textIndent;
    for (const QString& original : message.words) {
        QString word = original;
        if (!message.emotes.isEmpty()) {
            int running = 0;
            bool firstEmote = true;
            for (auto emote = message.emotes.constBegin(); emote != message.emotes.constEnd(); ++emote) {
                const QString code = emote.key().section(QLatin1Char('@'), 0, 0);
                if (code.isEmpty() || !word.startsWith(code))
                    continue;
                QImage picture;
                picture.loadFromData(emote.value());
                if (picture.isNull())
                    continue;
                if (preset.fontSize > 28)
                    picture = picture.scaled(preset.fontSize, preset.fontSize, Qt::IgnoreAspectRatio,
                                             Qt::FastTransformation);
                running = firstEmote ? penX + picture.width() : running + picture.width();
                firstEmote = false;
                // With a width of 540 and a picture 30 wide the limit is 507, so a pen at 480
                // gives 510 and the picture starts a new line.
                if (running > width - 3 - picture.width()) {
                    nextLine(painter, lineHeight);
                    penX = continuation;
                    running = penX;
                }
                painter.drawImage(QPoint(penX, penY + 3), picture);
                penX += picture.width();
                // An empty word starts with no code, so at most one picture is drawn per word.
                word.clear();
            }
        }
        const int advance = metrics.horizontalAdvance(word);
        // A word emptied by its picture falls through to the code below, which draws nothing and
        // adds the 3-pixel gap.
        if (!word.isEmpty() && penX + advance < width) {
            painter.drawText(QRect(penX, penY, advance, lineHeight), Qt::AlignHCenter | Qt::AlignTop, word);
            penX += advance + 3;
            continue;
        }
        // Broken character by character over as many lines as it needs.
        wrapStart = wrapCount = 0;
        int running = penX;
        for (int i = 0; i < word.size(); ++i) {
            const int charWidth = metrics.horizontalAdvance(word.at(i));
            // Requiring wrapCount above zero puts at least one character on a line, even one wider
            // than the canvas. A zero-width character stays with the one before it.
            if (charWidth > 0 && running + charWidth > width - 3 - charWidth && wrapCount > 0) {
                const QString part = word.mid(wrapStart, wrapCount);
                painter.drawText(QRect(penX, penY, metrics.horizontalAdvance(part), lineHeight), Qt::AlignLeft, part);
                nextLine(painter, lineHeight);
                penX = continuation;
                running = penX;
                wrapStart += wrapCount;
                wrapCount = 0;
            }
            ++wrapCount;
            running += charWidth;
        }
        const QString rest = word.mid(wrapStart);
        const int restWidth = metrics.horizontalAdvance(rest);
        painter.drawText(QRect(penX, penY, restWidth, lineHeight), Qt::AlignLeft, rest);
        penX += restWidth + 3;
    }
}

// Paints history entry index during a repaint, otherwise the oldest pending message whatever the
// index. The value 99 marks a caller that wants the queue; it returns during a repaint, so queued
// messages do not mix into the redrawn history.
void ChatDraw::chatMessageParsing(const int& index)
{
    QMutexLocker lock(&mutex);
    const bool rebuilding = rebuild.load() != 0;
    if ((!rebuilding && pending.isEmpty()) || (rebuilding && history.isEmpty()) || (index == 99 && rebuilding))
        return;
    if (rebuilding && (index < 0 || index >= history.size()))
        return;
    const ChatDesc message = rebuilding ? history.at(index) : pending.first();
    const bool hidden = (message.kind == ChatDesc::YouTube && !preset.showYouTube) ||
                        (message.kind == ChatDesc::Twitch && !preset.showTwitch);
    if (hidden && !rebuilding) {
        pending.removeFirst();
        if (!history.isEmpty())
            history.removeFirst();
        return;
    }
    if (canvas.size() != QSize(preset.width, preset.height)) {
        canvas = ImageOps::converted(
            canvas.scaled(preset.width, preset.height, Qt::IgnoreAspectRatio, Qt::FastTransformation),
            QImage::Format_ARGB32_Premultiplied);
    }
    const int width = preset.width;
    const int height = preset.height;
    const int fontSize = preset.fontSize;
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    QFont font(preset.fontFamily);
    font.setPointSize(fontSize);
    font.setWeight(preset.bold ? 75 : 50);
    font.setItalic(false);
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    const int lineHeight = metrics.lineSpacing() + 8;
    QColor nameColour;
    nameColour.setNamedColor(message.authorColor);
    const int flags = Qt::AlignLeft | Qt::TextWordWrap;

    if (drawnCount == 0) {
        penY = 0;
    } else if (message.kind == ChatDesc::YouTube) {
        blockHeight = painter.boundingRect(QRect(penX, penY, width - penX, height), flags, message.text).height() + 8;
        // With a height of 960, lines of 50, a block of 90 and the pen at 880, the canvas scrolls
        // by 60 and the block starts at 870, ending exactly at the bottom. A block too tall for
        // the canvas blanks it and may start above the top edge, so its end is what shows.
        if (penY + blockHeight > height - lineHeight) {
            const int extra = preset.messageUnderName ? lineHeight : 0;
            const int amount = blockHeight > height - lineHeight ? blockHeight + lineHeight + extra
                                                                 : penY + blockHeight - height + lineHeight + extra;
            lineBreak(painter, amount, width, height);
            penY = height - extra - blockHeight;
        } else {
            penY += lineHeight;
        }
    } else {
        nextLine(painter, lineHeight);
    }

    if (!preset.hideWebIcon) {
        if (!message.webIcon.isNull())
            painter.drawImage(QRect(0, penY + 3, fontSize, fontSize),
                              ImageOps::smoothScaled(message.webIcon, fontSize, fontSize, Qt::KeepAspectRatio));
        // The column is reserved even without an icon, so the names stay aligned.
        penX = fontSize + 3;
    } else {
        penX = 3;
    }
    if (!preset.hideUserIcon && !message.avatarImage.isEmpty()) {
        userIcon.loadFromData(message.avatarImage);
        if (!userIcon.isNull())
            painter.drawImage(QRect(penX, penY + 3, fontSize, fontSize), userIcon);
        penX += fontSize + 3;
    }

    painter.setPen(nameColour);
    painter.drawText(QRect(penX, penY, width - penX, height), flags, message.authorName);
    if (preset.messageUnderName) {
        nextLine(painter, lineHeight);
        penX = 3;
    } else {
        penX += metrics.horizontalAdvance(message.authorName) + 3;
    }
    // layoutWords begins its wrapped lines here unless the text stands under the name.
    textIndent = penX;

    if (drawnCount == 0) {
        blockHeight = painter.boundingRect(QRect(penX, penY, width - penX, height), flags, message.text).height() + 8;
        if (penY + blockHeight > height) {
            lineBreak(painter, blockHeight, width, height);
            penY += height - blockHeight;
        }
    }

    painter.setPen(preset.messageColor);
    if (message.kind == ChatDesc::Twitch) {
        layoutWords(painter, message, lineHeight);
    } else {
        QRect laid;
        painter.drawText(QRect(penX, penY, width - penX, height), flags, message.text, &laid);
        // Puts the pen at the top of the text's last line. With a line spacing of 42, lineHeight
        // is 50, and three lines measuring 126 move the pen by 84.
        penY += laid.height() + 8 - lineHeight;
    }
    painter.end();

    if (!rebuilding)
        pending.removeFirst();
    // Called with the mutex held, so the receiver must not call back into methods that lock it.
    if (chatInterface)
        chatInterface->updateImage(canvas);
    ++drawnCount;
}
