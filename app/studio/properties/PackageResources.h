#pragma once
// The open document's package registered with Qt's resource system for as long as the object
// lives, so that a picture the package holds is found as ":/project/<file name>". Nothing is
// registered without a document or a package path; the destructor takes back only what this
// object registered.
//
// Thread: the user-interface thread.

#include <QString>

class ComboFileChooser;
namespace KStudio {
class BaseEditor;
}

class PackageResources {
public:
    PackageResources();
    ~PackageResources();
    PackageResources(const PackageResources&) = delete;
    PackageResources& operator=(const PackageResources&) = delete;

    // ":/project/<file name>" (or the file name alone with fileNameOnly) when the package holds
    // the file, else name unchanged.
    QString resolve(const QString& name, bool fileNameOnly) const;

    // A picture field of an object of the open document, filled with its signals blocked: the
    // document's media list and the picture in use (url), which is made current, each named as
    // the field names them (a file the package holds by its file name).
    static void listPictures(ComboFileChooser* field, KStudio::BaseEditor* object, const QString& url);

private:
    QString m_path;
};
