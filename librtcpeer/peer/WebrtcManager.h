#pragma once
// The guest-call manager: hands the program picture and sound to every peer connection. It
// keeps copies of what it is given only for connections that exist; a manager without
// connections reports itself uninitialised and takes nothing.

class WebrtcManager {
public:
    WebrtcManager();
    virtual ~WebrtcManager();
    WebrtcManager(const WebrtcManager&) = delete;
    WebrtcManager& operator=(const WebrtcManager&) = delete;

    // True when at least one peer connection exists.
    bool isInitialize() const;
    int connectionCount() const { return m_connections; }
    void enqueueVideo(unsigned char* data, int width, int height, int format);
    void enqueueAudio(unsigned char* data, int size);

private:
    int m_connections = 0;
};
