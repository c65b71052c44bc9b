#pragma once
// The item page of scrolling texts: direction and speed of the scroll and the finish action on
// the page, the text, its style, OSC settings, font and colour through the editor window. Each
// real change is one undo step; the page loads again after every change.
//
// Thread: the user-interface thread. Owned by the host (the Property group's page).

#include "app/studio/itempages/ScrollTextForm.h"

#include <QColor>
#include <QFont>
#include <QWidget>

namespace KStudio {
class BaseEditor;
}
class PropertyView;

class ScrollTextProperty : public QWidget, public Ui::ScrollTextProperty {
    Q_OBJECT
public:
    explicit ScrollTextProperty(QWidget* parent = nullptr);
    void initialize(PropertyView* view);
    void blockSignal(bool block);

    void setText(const QString& text) { m_text = text; }
    QString text() const { return m_text; }
    void setTextFont(const QFont& font) { m_font = font; }
    void setPort(int port) { m_port = port; }
    // Keeps the style; the finish action and direction rows show for normal text only.
    void setTextStyle(int style);

public slots:
    void updateObject(KStudio::BaseEditor* object);

signals:
    void textChanged(const QString& text);

private slots:
    void open();
    void valueChange();

private:
    PropertyView* m_view = nullptr;
    // What the editor window edits, as last loaded or accepted.
    QString m_text;
    int m_textStyle = 0;
    QFont m_font;
    QColor m_color;
    QString m_address;
    int m_port = 0;
};
