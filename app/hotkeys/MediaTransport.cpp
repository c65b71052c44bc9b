/*
 * Maps a transport row's untranslated name to one call on the media browser that is currently
 * shown, comparing the name with fixed strings until one matches.
 */
#include "app/hotkeys/MediaTransport.h"

#include "app/media/IMediaPlay.h"
#include "app/common/ProgramWindow.h"

namespace MediaTransport {

bool run(const QString& name)
{
    // The browser is looked up at each call, because the current tab may have changed since the
    // last one.
    ProgramWindow* window = ProgramWindow::instance();
    IMediaPlay* browser = window ? window->currentListWiget() : nullptr;
    if (!browser)
        return false;
    // The strings must equal the row names HotkeyManager creates, colon included.
    if (name == QLatin1String("Play:"))
        browser->togglePlay();
    else if (name == QLatin1String("Previous Frame:"))
        browser->previousFramePlay();
    else if (name == QLatin1String("Next Frame:"))
        browser->nextFramePlay();
    else if (name == QLatin1String("Previous Play:"))
        browser->previousPlay();
    else if (name == QLatin1String("Next Play:"))
        browser->nextPlay();
    else if (name == QLatin1String("Auto Play:"))
        browser->autoPlay();
    else if (name == QLatin1String("Auto Pause:"))
        browser->autoPause();
    else if (name == QLatin1String("Play Playlist:"))
        browser->listPlay();
    else if (name == QLatin1String("Repeat Playback:"))
        browser->loopPlay();
    else
        return false;
    return true;
}

} // namespace MediaTransport
