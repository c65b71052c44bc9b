#pragma once
// The bodies a WorkerThread can run. Each interface has one operation, the thread's body,
// which loops on the thread's waitThread()/isExitThread() until asked to stop.

class IUploadThread {
public:
    virtual void uploadThread() = 0;
};

class IDownloadThread {
public:
    virtual void downloadThread() = 0;
};

class IProcessingThread {
public:
    virtual void processingThread() = 0;
};

class IEncoderThread {
public:
    virtual void encoderThread() = 0;
};

class IThumbnailThread {
public:
    virtual void thumbnailThread() = 0;
};

class IDisplayThread {
public:
    virtual void displayThread() = 0;
};

class IVideoDecodingThread {
public:
    virtual void videoDecodingThread() = 0;
};

class IAudioDecodingThread {
public:
    virtual void audioDecodingThread() = 0;
};
