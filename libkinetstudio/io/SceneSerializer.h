#pragma once
// The scene file: every object of a document as one flat list of "Object" elements under
// "Scene", each naming its parent, written from the Root down and read back by recreating every
// object through the scene manager.
//
// Short-lived: one instance per save or load. Thread: the one saving or loading the document.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace KStudio {

class SceneManager;

enum SCENEFILERESULT {
    SFR_SUCCESS = 1,
    SFR_CANCELLED = 0,
    SFR_UNKNOWN = -1,
    SFR_IO_ERROR = -2,
    SFR_PARSE_ERROR = -3,
    SFR_GENERATOR_ERROR = -4,
    SFR_VERSION_ERROR = -5,
};

class SceneSerializer {
public:
    // The deepest nesting of the flat formats: scene files and template files.
    static constexpr int SceneFileDepth = 3;
    static constexpr int TemplateFileDepth = 4;
    // The largest scene or template file read.
    static constexpr qint64 MaxFileSize = 256LL * 1024 * 1024;
    // The deepest nesting of objects below their scene in a file (a layer of the scene is at
    // level 1, a layer of a group at level 1 below the group): a deeper file is refused whole.
    static constexpr int MaxNestingDepth = 4000;

    explicit SceneSerializer(const QString& name);
    virtual ~SceneSerializer();

    QString getTypeString() const { return m_name; }
    quint32 getTypeID() const { return m_typeId; }
    void setTypeID(quint32 id) { m_typeId = id; }
    static QString getErrorString(SCENEFILERESULT result);

    virtual SCENEFILERESULT importScene(SceneManager* manager, const QString& path);
    virtual SCENEFILERESULT exportScene(SceneManager* manager, const QString& path);
    // Writes the scene file through a file beside path that replaces it only when complete:
    // 1, -1 for an empty path, -2 when it cannot be written in full.
    SCENEFILERESULT writeFile(SceneManager* manager, const QString& path, bool flag);
    // The scene file's bytes, with each stored media path of renames replaced by its new path.
    static QByteArray sceneBytes(SceneManager* manager, const QHash<QString, QString>& renames = {});

    // The kinds that could not be made by the last import, sorted, each once; and whether the
    // import left objects out (unknown kinds, parents of the wrong kind, repeated names).
    const QStringList& failedTypes() const { return m_failedTypes; }
    bool isPartial() const { return !m_failedTypes.isEmpty(); }
    // The objects the last import left out, each as its kind and its alias in quotes (its name
    // when it has none), in file order; the objects under one of them are not listed again.
    const QStringList& leftOutObjects() const { return m_leftOut; }

    // Why the last import failed, when it said more than its result; empty otherwise.
    const QString& lastError() const { return m_lastError; }

    static QVariant extractParam(const QString& file, const QString& typeName, const QString& id);
    static QVariant extractTemplateClip(const QString& file);

    // Reads a scene or template file whole, in binary; false (with *error) when it cannot be
    // opened, is larger than MaxFileSize or cannot be read in full.
    static bool readFile(const QString& path, QByteArray& bytes, QString* error = nullptr);

private:
    QString m_name;
    quint32 m_typeId = 0;
    QStringList m_failedTypes;
    QStringList m_leftOut;
    QString m_lastError;
};

} // namespace KStudio
