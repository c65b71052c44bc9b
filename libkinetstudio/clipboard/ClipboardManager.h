#pragma once
// The studio's clipboard: deep copies of objects (each with its subtree, keyframe containers and
// keyframes) or of keyframes, pasted back as new objects inside one undo step. It lives in memory
// only and keeps no pointer into the document. It also keeps the loaded object templates: saves
// an object or a selection as a template file (".otl" in the studio's template folder, with the
// host's preview clip), loads template files and makes new objects from a template.
//
// One instance (Singleton), owned by the library facade. Thread: the user-interface thread.

#include "libcommon/core/Singleton.h"
#include "libkinetstudio/clipboard/ObjectTemplateData.h"
#include "libkinetstudio/document/ObjectCopyData.h"

#include <QStringList>
#include <QVector>
#include <map>
#include <vector>

class SourceSwap;

namespace KStudio {

class BaseEditor;

class ClipboardManager : public Singleton<ClipboardManager> {
public:
    ClipboardManager();
    virtual ~ClipboardManager();
    ClipboardManager(const ClipboardManager&) = delete;
    ClipboardManager& operator=(const ClipboardManager&) = delete;

    // Replaces the clipboard by copies of the object (a selection object: of its selection) and
    // announces whether something can be pasted.
    void copy(BaseEditor* object);
    bool canPaste() const { return !m_clipboard.isEmpty(); }
    // Pastes every entry: objects under parent (effects onto target), keyframes into target's
    // keyframe container.
    void paste(BaseEditor* target, BaseEditor* parent);
    // Opens in swap, before the canvas is taken, the sources a paste opens: the files of the
    // copied clips and pictures that the paste gives sources of their own (a copy of an object
    // still in the document shares the original's).
    void openAhead(SourceSwap& swap) const;
    void pasteKeyframes(BaseEditor* container);
    BaseEditor* pasteRecursive(ObjectCopyData* copy, BaseEditor* parent, bool recordUndo = true);
    void copyRecursive(ObjectCopyData* copy, BaseEditor* object);
    // Pastes every entry under target without undo, then empties the clipboard.
    void scenePaste(BaseEditor* target);
    QStringList getPasteNames() const;
    void clear();
    QVector<ObjectCopyData*>& buffer() { return m_clipboard; }

    // The number is kept, not enforced (0 is stored as 1).
    static unsigned setClipboardMaxSize(unsigned size);
    static unsigned getClipboardMaxSize() { return m_clipboardMaxSize; }

    // Templates. A name holding "/", "\" or ".." (or an empty one) is refused: null.
    std::vector<ObjectTemplateData>* copyToTemplateWithChildren(BaseEditor* object, const QString& name);
    void addTemplateFromFile(const QString& path);
    void addTemplatesFromFiles(const QStringList& paths);
    BaseEditor* instantiateTemplate(const QString& name, BaseEditor* parent);
    // Opens in swap, before the canvas is taken, the sources that instantiating the template
    // opens (its clips' and pictures' files).
    void openTemplateAhead(const QString& name, SourceSwap& swap) const;
    bool isTemplateInstantiable(const QString& name) const;
    void removeTemplate(const QString& name);
    const std::map<QString, std::vector<ObjectTemplateData>>& templates() const { return m_templates; }
    static bool isValidTemplateName(const QString& name);
    // The template folder the host's contents settings name.
    static QString templateFolder();

private:
    QVector<ObjectCopyData*> m_clipboard;
    std::map<QString, std::vector<ObjectTemplateData>> m_templates;
    static unsigned m_clipboardMaxSize;
};

} // namespace KStudio
