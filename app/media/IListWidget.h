#pragma once
// The list interface of the media browsers that hotkeys and MIDI act on (the browser of the
// current media tab). Implemented by MediaListWidget and GfxListWidget.

class QListWidget;

class IListWidget {
public:
    // Whether the list draws a play position on its entries (the media browsers do not).
    virtual bool isDrawPosition() const = 0;
    virtual int layoutType() const = 0;
    virtual int layoutIndex() const = 0;
    // The browser's list; count() gives its rows.
    virtual QListWidget* listWidget() const = 0;
    // Makes row the current row.
    virtual void currentRowChange(int row) = 0;

protected:
    ~IListWidget() = default;
};
