#pragma once
// Test helpers for scene files and packages: a loaded edit-mode document to build, files
// written and read whole, and a package's bytes checked without the library's own reader.

#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/io/SceneSerializer.h"

#include <QFile>
#include <QMap>
#include <QtEndian>

namespace StudioTest {

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A scene file of count groups, each with a position: each inside the one before (nested) or
// all side by side in the scene; named "G0" … in file order.
inline QByteArray groupsFile(int count, bool nested)
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scene version=\"KinetStudio 1.0\">\n"
                      "  <Object name=\"R\" typename=\"Root\">\n  </Object>\n"
                      "  <Object name=\"S\" typename=\"Scene\" parentnode=\"R\">\n  </Object>\n";
    for (int i = 0; i < count; ++i) {
        const QByteArray parent = nested && i > 0 ? "G" + QByteArray::number(i - 1) : QByteArray("S");
        text += "  <Object name=\"G" + QByteArray::number(i) + "\" typename=\"Group\" parentnode=\"" + parent +
                "\">\n    <Property id=\"position\" type=\"27\" value=\"0.01 0.02\"></Property>\n  </Object>\n";
    }
    return text + "</Scene>\n";
}

// An edit-mode document with one current scene, loaded, that the facade points to.
class Doc {
public:
    explicit Doc(LibKinetStudio& library) : m_library(library)
    {
        doc = KStudio::SceneManager::createSceneManager(true);
        library.setSceneManager(doc);
    }
    ~Doc()
    {
        m_library.setSceneManager(nullptr);
        KStudio::SceneManager::destorySceneManager(doc);
    }
    Doc(const Doc&) = delete;
    Doc& operator=(const Doc&) = delete;

    void newScene()
    {
        scene = doc->createScene(false, true, QSizeF(1920, 1080));
        doc->setCurrentScene(scene);
        doc->afterLoadScene();
    }
    KStudio::BaseEditor* create(const QString& kind, KStudio::BaseEditor* parent, const QString& alias)
    {
        QMap<QString, KStudio::PropertyValue> map;
        map.insert("init", KStudio::PropertyValue{KStudio::PT_STRING, QString(), QString()});
        map.insert("zindex", KStudio::PropertyValue{KStudio::PT_INT, ++m_z, QString()});
        KStudio::BaseEditor* made = doc->createEditorObject(parent, kind, map, false, true, true);
        if (made)
            made->getProperty("aliasName")->initVariantValue(alias);
        return made;
    }
    // The document as its scene file would hold it.
    QByteArray text() const { return KStudio::SceneSerializer::sceneBytes(doc); }

    KStudio::SceneManager* doc = nullptr;
    KStudio::SceneEditor* scene = nullptr;

private:
    LibKinetStudio& m_library;
    int m_z = 0;
};

// The files of a format-1 package read straight from its bytes: the header, the root and the
// "project" folder, then each file's name and data.
struct PackageBytes {
    bool ok = false;
    quint32 version = 0;
    QMap<QString, QByteArray> files;

    explicit PackageBytes(const QByteArray& b)
    {
        auto u32 = [&](qint64 at) { return qFromBigEndian<quint32>(b.constData() + at); };
        auto u16 = [&](qint64 at) { return qFromBigEndian<quint16>(b.constData() + at); };
        if (b.size() < 20 || !b.startsWith("qres"))
            return;
        version = u32(4);
        const quint32 tree = u32(8), data = u32(12), names = u32(16);
        auto name = [&](quint32 offset) {
            QString text;
            const quint16 length = u16(names + offset);
            for (int i = 0; i < length; ++i)
                text += QChar(u16(names + offset + 6 + 2 * i));
            return text;
        };
        const int node = 14;
        // Root: one child, the folder.
        if (u16(tree + 4) != 2 || u32(tree + 6) != 1)
            return;
        const quint32 folder = u32(tree + 10);
        const qint64 at = tree + qint64(folder) * node;
        if (name(u32(at)) != "project" || u16(at + 4) != 2)
            return;
        const quint32 count = u32(at + 6), first = u32(at + 10);
        for (quint32 i = 0; i < count; ++i) {
            const qint64 entry = tree + qint64(first + i) * node;
            if (u16(entry + 4) != 0) // compressed or a folder
                return;
            const quint32 offset = u32(entry + 10);
            const quint32 size = u32(data + offset);
            files.insert(name(u32(entry)), b.mid(data + offset + 4, size));
        }
        ok = true;
    }
};

} // namespace StudioTest
