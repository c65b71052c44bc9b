#pragma once
// How the program reads and writes studio project files ("ksprj"): load one into a new
// document, save a document, and read one value of a file without loading it, through the
// studio library's packages. Tests may install their own.
//
// Thread: the user-interface thread.

#include <QString>
#include <QVariant>

#include <memory>

namespace KStudio {
class SceneManager;
}

class SceneFiles {
public:
    virtual ~SceneFiles() = default;

    // A new document (not in edit mode) holding the file's objects, or null.
    virtual KStudio::SceneManager* load(const QString& path) = 0;
    // Reads the file into an empty document made by the caller; false when it cannot.
    virtual bool read(KStudio::SceneManager* document, const QString& path);
    // Writes the document to path; an empty path writes the file it was loaded from.
    virtual bool save(KStudio::SceneManager* document, const QString& path) = 0;
    // The property of the first object of the type that has it, or an invalid value. Also called
    // on the browsers' loading threads: it reads the file and keeps nothing.
    virtual QVariant extractParam(const QString& path, const QString& typeName, const QString& propertyId) = 0;

    static SceneFiles* instance();
    // Installs files (null: the built-in one again).
    static void setInstance(std::unique_ptr<SceneFiles> files);
};
