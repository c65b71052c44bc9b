#pragma once
// The guest-call manager: hands the program picture and sound to every peer connection. A
// manager without connections reports itself uninitialised and takes nothing. Connections are
// added and removed on any thread (the UI thread in practice) while the engine's download and
// audio threads feed them; the list is guarded, and removeConnection() returns only once no
// feeding call uses the connection any more. Connections are not owned.

#include <QList>
#include <QMutex>

class PeerConnection;

class WebrtcManager {
public:
    WebrtcManager();
    virtual ~WebrtcManager();
    WebrtcManager(const WebrtcManager&) = delete;
    WebrtcManager& operator=(const WebrtcManager&) = delete;

    // True when at least one peer connection exists.
    bool isInitialize() const;
    int connectionCount() const;
    void addConnection(PeerConnection* connection);
    void removeConnection(PeerConnection* connection);
    // Hands one program frame to every connection (null data or an empty size: nothing).
    void enqueueVideo(unsigned char* data, int width, int height, int format);
    // Hands one program audio block to every connection (null data or no bytes: nothing).
    void enqueueAudio(unsigned char* data, int size);

private:
    mutable QMutex m_mutex;
    QList<PeerConnection*> m_connections;
};
