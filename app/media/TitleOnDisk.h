#pragma once
// A title's project file as it is on disk, read into a document of its own: the M/E browser
// lists it while its slot plays an older copy on air. The document is never played, edited or
// saved.
//
// Thread: the user-interface thread.

#include <QDateTime>
#include <QString>

#include <memory>

namespace KStudio {
class SceneManager;
}

class TitleOnDisk {
public:
    TitleOnDisk() = default;
    ~TitleOnDisk();
    TitleOnDisk(const TitleOnDisk&) = delete;
    TitleOnDisk& operator=(const TitleOnDisk&) = delete;

    // Whether the document read here is of path as the file is now (time and size).
    bool isCurrent(const QString& path) const;
    // Reads path (through SceneFiles) in place of what was read before; false, keeping that,
    // when it cannot be read.
    bool read(const QString& path);
    void clear();

    KStudio::SceneManager* document() const { return m_document; }
    // Expires when the document goes: whoever keeps pointers into it checks it first.
    std::weak_ptr<const void> life() const { return m_life; }

private:
    KStudio::SceneManager* m_document = nullptr;
    std::shared_ptr<const void> m_life;
    QString m_path;
    QDateTime m_modified;
    qint64 m_size = -1;
};
