#pragma once
// A start-dialog entry: a scene or media file's thumbnail list item that can play a hover
// preview. Until the shared list items step preview movies themselves, play() and stop() only
// mark the entry as previewing.
//
// Thread: the user-interface thread.

#include "app/studio/MovieItem.h"

class PreviewListItem : public MovieItem {
    Q_OBJECT
public:
    // Loads path when it is of one of the kinds in mask (MovieItem::Kind bits); false otherwise.
    bool load(const QString& path, QRectF* originRect, const QSize& size, const QFont& font, bool fileNameCaption,
              int mask);
    void play() { m_playing = true; }
    void stop() { m_playing = false; }
    bool isPlaying() const { return m_playing; }

private:
    bool m_playing = false;
};
