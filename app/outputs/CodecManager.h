#pragma once
// The codec preset store (presets of the codec-profiles folder). Until the output setups
// are built it only keeps the folder layout.
//
// Thread: the user-interface thread. One instance (Singleton).

#include "app/project/ContentsSettings.h"
#include "libcommon/core/Singleton.h"

#include <QObject>

class CodecManager : public QObject, public Singleton<CodecManager> {
    Q_OBJECT
public:
    explicit CodecManager(const ContentsSettings& folders);
    ~CodecManager() override;

    const ContentsSettings& folders() const;

private:
    ContentsSettings m_folders;
};
