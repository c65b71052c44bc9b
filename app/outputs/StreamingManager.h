#pragma once
// The streaming server store (presets of the streaming-profiles folder). Until the output setups
// are built it only keeps the folder layout.
//
// Thread: the user-interface thread. One instance (Singleton).

#include "app/project/ContentsSettings.h"
#include "libcommon/core/Singleton.h"

#include <QObject>

class StreamingManager : public QObject, public Singleton<StreamingManager> {
    Q_OBJECT
public:
    explicit StreamingManager(const ContentsSettings& folders);
    ~StreamingManager() override;

    const ContentsSettings& folders() const;

private:
    ContentsSettings m_folders;
};
