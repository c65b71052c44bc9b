#pragma once
// The scrolling text's editor window: a rich-text document edited with font, size, style,
// colour and alignment, cleared, loaded from an HTML or plain-text file or saved to one ("Normal
// Text"); or the OSC address and UDP port on which the ticker takes its text, with this
// machine's address shown and the font and colour the received text is drawn in ("OSC Text").
// The caller reads the controls after exec() accepts.
//
// Not the studio library's text object (KStudio::TextEditor): files using either name write
// the namespace out.
//
// Thread: the user-interface thread.

#include "app/studio/itempages/TextEditorForm.h"

#include <QDialog>
#include <QTextCharFormat>

class QHostAddress;

class TextEditor : public QDialog, public Ui::TextEditor {
    Q_OBJECT
public:
    explicit TextEditor(QWidget* parent = nullptr);

    QString htmlText() const;
    void setHtmlText(const QString& html);
    // Text style (0 normal, 1 OSC; others clamped), font, colour, OSC address and UDP port. The
    // document is left as it is.
    void setInit(int textStyle, const QFont& font, const QColor& color, const QString& oscAddress, int udpPort);
    // The IPv4 address the window shows, the one the tickers' receivers listen on for their bind
    // address: that address, "127.0.0.1" for the loopback default, and for "0.0.0.0" (every
    // interface) the last of the machine's addresses that is not the loopback one, else
    // "127.0.0.1".
    static QString shownAddress(const QString& bindAddress, const QList<QHostAddress>& addresses);
    // The OSC text's colour: the one set with setInit unless the operator chose another in
    // the OSC style (the document's colours are not the OSC text's).
    QColor oscColor() const { return m_oscColor; }

private slots:
    void textChange();
    void currentCharFormatChanged(const QTextCharFormat& format);
    void cursorPositionChanged();
    void fileNew();
    void fileOpen();
    void fileSaveAs();

private:
    void mergeFormatOnWordOrSelection(const QTextCharFormat& format);
    void fontChanged(const QFont& font);
    void colorChanged(const QColor& color);
    void alignmentChanged(Qt::Alignment alignment);
    // Loads the file into the document (rich text when it looks like it); false when it cannot
    // be read.
    bool load(const QString& fileName);
    // Writes the document in the format of the file's suffix; a failure is logged and told.
    bool save(const QString& fileName);

    QColor m_oscColor{Qt::white};
};
