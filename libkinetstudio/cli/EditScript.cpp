/*
 * Runs a script of one-line editing commands against a document in memory and writes results and
 * failure messages to two streams. A session owns the library object and the current document;
 * "new" or "load" has to come before the commands that edit or query. Each line is split into a
 * command word and its arguments, tried against the general commands and then offered to three
 * helpers, which tell through a flag whether the word was theirs. A failed line does not end the
 * run, so later lines act on whatever state it left.
 */
#include "EditScript.h"

#include "ValueJson.h"

#include "libcommon/image/ImageOps.h"
#include "libkinetstudio/animation/AnimationCamera.h"
#include "libkinetstudio/animation/AnimationTransition.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/clipboard/ClipboardManager.h"
#include "libkinetstudio/editors/TextEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/BaseEditorFactory.h"
#include "libkinetstudio/document/ChildKinds.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/io/SceneSerializer.h"
#include "libkinetstudio/keyframe/BaseKeyframeEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libkinetstudio/values/Utils.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <memory>

namespace KStudio::EditScript {

namespace {

// The studio window as the template commands need it: the template folder, and a preview clip
// of a few bytes naming the template.
class ToolHost : public ISystemManager {
public:
    void presentPropertiesView(BaseEditor*) override {}
    void setEnableAction(int, bool) override {}
    QFont defaultFont() override { return QFont(QStringLiteral("Liberation Sans"), 100); }
    bool isAltModifier() override { return false; }
    StudioContents contentsSettings() override
    {
        StudioContents contents;
        contents.objectTemplatesPath = folder;
        return contents;
    }
    bool saveTemplate(const QString& path, const std::vector<ObjectTemplateData>*, const QString& clip) override
    {
        QFile file(clip);
        // baseName() stops at the first dot, so a path ending in "Title.v2.x" gives "preview of
        // Title".
        const QByteArray bytes = "preview of " + QFileInfo(path).baseName().toUtf8();
        // A short write counts as a failure too, not only a file that cannot be opened.
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // Empty unless the session was given a template folder; template-save tests this and refuses
    // to run without one.
    QString folder;
};

// Lives for one script. It creates and destroys the document itself, and the library object only
// points at it, so the library has to be told whenever the document changes.
class Session {
public:
    Session(QTextStream& out, QTextStream& err, const QString& templates) : m_out(out), m_err(err)
    {
        // Without a template folder the host is not handed to the library at all.
        if (!templates.isEmpty()) {
            m_host.folder = templates;
            m_library.setSystemManager(&m_host);
        }
    }
    ~Session()
    {
        // The library lets go of the document before it is destroyed, so it is not left with a
        // dangling pointer.
        m_library.setSceneManager(nullptr);
        SceneManager::destorySceneManager(m_doc);
    }

    bool command(const QString& line);

private:
    // Returns false so that a command can end with "return fail(...)" or "done || fail(...)".
    bool fail(const QString& message)
    {
        m_err << "kstudio-tool: " << message << "\n";
        return false;
    }
    BaseEditor* object(const QString& ref);
    BaseEditor* findAlias(BaseEditor* from, const QString& alias);
    // The value of a property of kind as JSON: its code comes from the kind's definition.
    bool jsonValue(BaseEditorFactory* factory, const QString& id, const QJsonValue& json, PropertyValue& value);
    void dump(BaseEditor* object);
    void freshDocument();
    // The keyframe and track commands; false with handled set when one failed.
    bool keyframeCommand(const QString& word, const QStringList& args, bool& handled);
    // render N, camera N and transition OBJ N; false with handled set when one failed.
    bool animationCommand(const QString& word, const QStringList& args, bool& handled);
    // A channel by kind name ("Position"), type id or "all".
    int channel(const QString& name) const;
    // The clipboard, template and title commands; false with handled set when one failed.
    bool clipboardCommand(const QString& word, const QStringList& args, const QString& rest, bool& handled);
    // The objects named by refs; false (with the message written) when one is missing.
    bool objects(const QStringList& refs, QList<BaseEditor*>& out);

    QTextStream& m_out;
    QTextStream& m_err;
    // Declared before m_library and therefore destroyed after it, which keeps the host pointer
    // given to the library valid for the library's whole life.
    ToolHost m_host;
    LibKinetStudio m_library;
    // Null until the first "new" or "load"; command() turns away the other document commands while
    // it is.
    SceneManager* m_doc = nullptr;
};

BaseEditor* Session::findAlias(BaseEditor* from, const QString& alias)
{
    // Depth first, and the first match wins. If A holds a B, and both B and A's next sibling have
    // the alias sought, B is returned, because A's subtree is searched before the sibling.
    // Children that are not BaseEditor objects are skipped along with what they hold.
    for (BaseLayer* child : from->childList()) {
        auto* e = dynamic_cast<BaseEditor*>(child);
        if (!e)
            continue;
        if (e->aliasName() == alias)
            return e;
        if (BaseEditor* found = findAlias(e, alias))
            return found;
    }
    return nullptr;
}

BaseEditor* Session::object(const QString& ref)
{
    if (!m_doc)
        return nullptr;
    // "@Title" looks for the alias Title, beginning with the root itself; a reference without the
    // sign is taken as an object name.
    if (ref.startsWith(QLatin1Char('@'))) {
        RootEditor* root = m_doc->rootEditor();
        if (!root)
            return nullptr;
        const QString alias = ref.mid(1);
        return root->aliasName() == alias ? root : findAlias(root, alias);
    }
    return m_doc->findObjectName(ref, 0);
}

bool Session::jsonValue(BaseEditorFactory* factory, const QString& id, const QJsonValue& json, PropertyValue& value)
{
    const PropertyDef* def = factory->getPropertyDefinition(id);
    if (!def)
        return false;
    // The type is written even when the conversion then fails, so a caller must not use the value
    // after a false result.
    value.type = def->type;
    value.value = ValueJson::fromJson(def->type, json);
    return value.value.isValid();
}

void Session::dump(BaseEditor* e)
{
    m_out << e->typeName() << " " << e->name() << " " << e->aliasName() << "\n";
    // QMap iterates in key order, so an object's properties come out sorted by id and dumps can be
    // compared line by line. Property lines start with a space, object lines do not, and children
    // follow their parent.
    QMap<QString, PropertyValue> map;
    e->getPropertyMap(map);
    for (auto it = map.begin(); it != map.end(); ++it)
        m_out << " " << it.key() << " " << int(it->type) << " " << Utils::getValueString(*it) << "\n";
    for (BaseLayer* child : e->childList())
        if (auto* c = dynamic_cast<BaseEditor*>(child))
            dump(c);
}

void Session::freshDocument()
{
    // The order matters: the library drops the old document before it is destroyed, and the
    // history is emptied before the new one is made, so undo cannot reach back across a "new" or
    // "load".
    m_library.setSceneManager(nullptr);
    SceneManager::destorySceneManager(m_doc);
    if (UndoManager* undo = UndoManager::instance())
        undo->clear();
    m_doc = SceneManager::createSceneManager(true);
    m_library.setSceneManager(m_doc);
}

bool Session::command(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return true;
    const QString word = trimmed.section(QLatin1Char(' '), 0, 0);
    // Two views of the arguments: rest keeps the text as typed, while args drops empty parts.
    // Commands that take a file name use rest, so "save my film" saves to "my film" and not to
    // "my".
    const QString rest = trimmed.section(QLatin1Char(' '), 1).trimmed();
    const QStringList args = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (word == QLatin1String("echo")) {
        m_out << rest << "\n";
        return true;
    }
    if (word == QLatin1String("new")) {
        freshDocument();
        SceneEditor* scene = m_doc->createScene(false, true, QSizeF(GraphicsScene::canvasSize()));
        m_doc->setCurrentScene(scene);
        m_doc->afterLoadScene();
        return true;
    }
    if (word == QLatin1String("load")) {
        if (rest.isEmpty())
            return fail(QStringLiteral("load FILE"));
        // The previous document is given up before the file is read, so a failed load does not
        // bring it back.
        freshDocument();
        const int result = m_doc->loadScene(rest);
        // Written before the result is tested, so a failed load also reports its code and the
        // types that failed.
        m_out << "load " << result << " " << SceneSerializer::getErrorString(SCENEFILERESULT(result)) << "\n";
        for (const QString& type : m_doc->failedTypes())
            m_out << "failed: " << type << "\n";
        if (result != SFR_SUCCESS)
            return fail(m_doc->lastError());
        RootEditor* root = m_doc->rootEditor();
        // Prefers the scene recorded in the root, then the first scene of the list. With no scenes
        // it stays null, which the commands that need a current scene check for.
        SceneEditor* current = root ? m_doc->scene(root->lastScene()) : nullptr;
        if (!current && !m_doc->sceneList().isEmpty())
            current = m_doc->sceneList().first();
        m_doc->setCurrentScene(current);
        return true;
    }
    // What follows may use m_doc without a test; "echo", "new" and "load" stand above because they
    // work without a document.
    if (!m_doc)
        return fail(QStringLiteral("no document: start with \"new\" or \"load\""));
    if (word == QLatin1String("save")) {
        const bool saved = m_doc->saveScene(rest);
        m_out << (saved ? "save ok" : "save failed") << "\n";
        // Listed whether or not the save succeeded.
        for (const QString& path : m_doc->unpackedMedia())
            m_out << "not packed: " << path << "\n";
        return saved || fail(m_doc->lastError());
    }
    if (word == QLatin1String("export")) {
        if (rest.isEmpty())
            return fail(QStringLiteral("export FILE"));
        SceneSerializer serializer(QStringLiteral("Scene Serializer"));
        return serializer.exportScene(m_doc, rest) == SFR_SUCCESS || fail(QStringLiteral("cannot write %1").arg(rest));
    }
    // May be null, so each use below is guarded and edits still run without a history.
    UndoManager* undo = UndoManager::instance();
    if (word == QLatin1String("create")) {
        if (args.size() < 3)
            return fail(QStringLiteral("create KIND PARENT ALIAS [JSON map]"));
        BaseEditorFactory* factory = m_doc->getEditorObjectFactory(args[0]);
        if (!factory)
            return fail(QStringLiteral("unknown kind \"%1\"").arg(args[0]));
        BaseEditor* parent = nullptr;
        // A "-" leaves the parent null and passes that on to the creation; a name that finds
        // nothing is an error, not a missing parent.
        if (args[1] != QLatin1String("-") && !(parent = object(args[1])))
            return fail(QStringLiteral("no object %1").arg(args[1]));
        QMap<QString, PropertyValue> map;
        // Takes everything from the fourth field on, so spaces inside the JSON survive. The count
        // goes by single spaces, so kind, parent and alias must be separated by exactly one space
        // each.
        const QString json = rest.section(QLatin1Char(' '), 3).trimmed();
        if (!json.isEmpty()) {
            const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
            if (!doc.isObject())
                return fail(QStringLiteral("the values are not a JSON map"));
            const QJsonObject values = doc.object();
            // Each value is checked before the object is made, so an unknown property or an
            // unusable value leaves the document as it was.
            for (auto it = values.begin(); it != values.end(); ++it) {
                PropertyValue value;
                if (!jsonValue(factory, it.key(), it.value(), value))
                    return fail(QStringLiteral("no value \"%1\" for %2").arg(it.key(), args[0]));
                map.insert(it.key(), value);
            }
        }
        // Inserted after the script's values, so these two entries replace any of the same name
        // given in the JSON.
        map.insert(QStringLiteral("init"), PropertyValue{PT_STRING, QString(), QString()});
        map.insert(QStringLiteral("zindex"), PropertyValue{PT_INT, m_doc->genIndex() + 1, QString()});
        // The alias is part of the object as made, so undo and redo bring it back.
        BaseEditor* made = m_doc->createEditorObject(parent, args[0], map, false, true, true);
        if (!made)
            return fail(QStringLiteral("could not create %1").arg(args[0]));
        // Nothing is made that the scene file could not keep where it stands.
        if (BaseEditor* holder = made->parentEditor(); holder && !holdsAsChild(holder, made)) {
            // The undo step is added only at the end of the command, so an object refused here
            // leaves none from it.
            m_doc->destroyEditorObject(made, false);
            return fail(QStringLiteral("%1 cannot stand under %2").arg(args[0], holder->typeName()));
        }
        if (PropertyBase* alias = made->getProperty(QStringLiteral("aliasName")))
            alias->initVariantValue(args[2]);
        // A kind that animates keeps its keyframes in a container of its own.
        if (made->animationTypes() != AnimationTypes() && !made->isKeyframeType() &&
            !isChannelType(made->editorType()) && !made->keyframeManagerEditor()) {
            // Kinds that are themselves keyframes or channels are passed over, and so are objects
            // that already have a container, so none gets a second one.
            QMap<QString, PropertyValue> container;
            container.insert(QStringLiteral("init"), PropertyValue{PT_STRING, QString(), QString()});
            m_doc->createEditorObject(made, QStringLiteral("KeyframeManager"), container, false, true, true);
        }
        // Added last, once the alias and the container are in place.
        if (undo)
            undo->addUndo(new ObjectCreationUndo(made));
        return true;
    }
    if (word == QLatin1String("set") || word == QLatin1String("get")) {
        if (args.size() < 2 || (word == QLatin1String("set") && args.size() < 3))
            return fail(QStringLiteral("%1 OBJ ID%2").arg(word, word == QLatin1String("set") ? " JSON" : ""));
        BaseEditor* target = object(args[0]);
        if (!target)
            return fail(QStringLiteral("no object %1").arg(args[0]));
        if (!target->hasProperty(args[1]))
            return fail(QStringLiteral("%1 has no property \"%2\"").arg(args[0], args[1]));
        if (word == QLatin1String("get")) {
            const QMap<QString, PropertyValue> map = target->getProperties()->getValueMap();
            // The value is wrapped in an array because a JSON document needs an array or object at
            // its top, and the brackets are cut off again: "[1.5]" has 5 bytes, and the 3 from
            // position 1 are "1.5".
            QByteArray json =
                QJsonDocument(QJsonArray{ValueJson::toJson(map.value(args[1]))}).toJson(QJsonDocument::Compact);
            m_out << QString::fromUtf8(json.mid(1, json.size() - 2)) << "\n";
            return true;
        }
        // The same wrapping in reverse lets a bare value such as 3 be parsed. Text like "1,2"
        // makes two elements and is refused by the size check, and malformed text yields no array.
        const QJsonDocument doc = QJsonDocument::fromJson("[" + rest.section(QLatin1Char(' '), 2).toUtf8() + "]");
        PropertyValue value;
        if (!doc.isArray() || doc.array().size() != 1 ||
            !jsonValue(target->factory(), args[1], doc.array().at(0), value))
            return fail(QStringLiteral("not a value for \"%1\"").arg(args[1]));
        QMap<QString, PropertyValue> map;
        map.insert(args[1], value);
        // Opened only after the value has been accepted, so no failure return lies between the
        // opening and the closing of the collection.
        if (undo)
            undo->beginCollection(QStringLiteral("Set"));
        target->getProperties()->setValueMap(map);
        if (undo)
            undo->endCollection(true, false);
        return true;
    }
    if (word == QLatin1String("delete") || word == QLatin1String("duplicate")) {
        BaseEditor* target = args.isEmpty() ? nullptr : object(args[0]);
        if (!target)
            return fail(QStringLiteral("no object %1").arg(args.value(0)));
        // Applies to duplicating as well as deleting.
        if (target == m_doc->rootEditor())
            return fail(QStringLiteral("the Root stays"));
        if (word == QLatin1String("delete"))
            m_doc->destroyEditorObject(target, true);
        else if (!m_doc->duplicate(target, true))
            return fail(QStringLiteral("could not duplicate %1").arg(args[0]));
        return true;
    }
    if (word == QLatin1String("select")) {
        MultiSelEditor* selection = m_doc->getSelection();
        if (!selection)
            return fail(QStringLiteral("no current scene"));
        // Every reference is resolved before the selection is touched, so one missing object
        // leaves the old selection in place. Without arguments an empty list is selected.
        QList<BaseEditor*> objects;
        for (const QString& ref : args) {
            BaseEditor* target = object(ref);
            if (!target)
                return fail(QStringLiteral("no object %1").arg(ref));
            objects.append(target);
        }
        selection->setSelection(objects);
        return true;
    }
    if (word == QLatin1String("undo") || word == QLatin1String("redo")) {
        if (!undo)
            return fail(QStringLiteral("no undo history"));
        // Having no step in the requested direction counts as a failed command.
        if (word == QLatin1String("undo") ? !undo->canUndo() : !undo->canRedo())
            return fail(QStringLiteral("nothing to %1").arg(word));
        word == QLatin1String("undo") ? undo->undo() : undo->redo();
        return true;
    }
    if (word == QLatin1String("paint")) {
        SceneEditor* scene = m_doc->currentScene();
        if (rest.isEmpty() || !scene)
            return fail(QStringLiteral("paint FILE.png needs a file and a current scene"));
        const QSize canvas = GraphicsScene::canvasSize();
        QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it has to be filled before painting; what the
        // scene leaves uncovered stays transparent.
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is used. Source and target are the
            // same rectangle, so the scene is drawn at its own size.
            QPainter painter(&image);
            const QRectF area(QPointF(0, 0), QSizeF(canvas));
            scene->graphicsScene()->render(&painter, area, area);
        }
        return image.save(rest, "PNG") || fail(QStringLiteral("cannot write %1").arg(rest));
    }
    if (word == QLatin1String("thumbnail")) {
        // The current scene as it stands, fitted into W x H, kept as the scene's still.
        SceneEditor* scene = m_doc->currentScene();
        bool okW = false, okH = false;
        // A missing argument reads as an empty string, which toInt() rejects, so it fails the same
        // check as a word that is not a number.
        const int w = args.value(0).toInt(&okW), h = args.value(1).toInt(&okH);
        if (!scene || !okW || !okH || w <= 0 || h <= 0 || w > 1024 || h > 1024)
            return fail(QStringLiteral("thumbnail W H needs a size up to 1024 x 1024 and a current scene"));
        const QSize canvas = GraphicsScene::canvasSize();
        QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            const QRectF area(QPointF(0, 0), QSizeF(canvas));
            scene->graphicsScene()->render(&painter, area, area);
        }
        // W and H are limits, not the exact size: with the aspect ratio kept, a 1600 x 800 canvas
        // in a 200 x 200 box comes out as 200 x 100. Scaling takes place while the colours are
        // still premultiplied, which keeps transparent pixels from tinting the edges.
        scene->setThumbnail(
            ImageOps::converted(ImageOps::smoothScaled(image, w, h, Qt::KeepAspectRatio), QImage::Format_ARGB32));
        return true;
    }
    if (word == QLatin1String("preview")) {
        // A movie file kept in the current scene as its preview movie.
        SceneEditor* scene = m_doc->currentScene();
        QFile movie(rest);
        // The size is asked only after the file has opened. The limit is 8388608 bytes, and a file
        // of exactly that size is accepted.
        if (!scene || rest.isEmpty() || !movie.open(QIODevice::ReadOnly) || movie.size() > 8 * 1024 * 1024)
            return fail(QStringLiteral("preview FILE needs a movie of at most 8 MB and a current scene"));
        scene->setThumbnailClip(movie.readAll());
        return true;
    }
    if (word == QLatin1String("reset")) {
        BaseEditor* target = args.isEmpty() ? nullptr : object(args[0]);
        bool ok = false;
        // Base 0 lets the prefix choose the notation: "16" and "0x10" are the same flags, while
        // "010" is octal and means 8.
        const int flags = args.value(1).toInt(&ok, 0);
        if (!target || !ok)
            return fail(QStringLiteral("reset OBJ FLAGS"));
        if (undo)
            undo->beginCollection(QStringLiteral("Reset"));
        if (auto* node = dynamic_cast<NodeEditor*>(target))
            node->reset(AnimationType(flags));
        else if (auto* scene = dynamic_cast<SceneEditor*>(target))
            scene->reset(AnimationType(flags));
        if (undo)
            undo->endCollection(true, false);
        return true;
    }
    // The helpers return false both for a failure and for a word that is not theirs, so the result
    // counts only when handled is set. Each helper checks its own word list first, and a new
    // command has to be added there to be reached.
    bool handled = false;
    const bool keyed = keyframeCommand(word, args, handled);
    if (handled)
        return keyed;
    const bool clipped = clipboardCommand(word, args, rest, handled);
    if (handled)
        return clipped;
    const bool animated = animationCommand(word, args, handled);
    if (handled)
        return animated;
    if (word == QLatin1String("dump")) {
        if (RootEditor* root = m_doc->rootEditor())
            dump(root);
        return true;
    }
    return fail(QStringLiteral("unknown command \"%1\"").arg(word));
}

// Returns -1 for a name that is no channel. A number is passed through unchecked, so a negative
// one looks the same to the caller as an unknown name.
int Session::channel(const QString& name) const
{
    if (name == QLatin1String("all"))
        return AnimationAll;
    bool number = false;
    const int type = name.toInt(&number);
    if (number)
        return type;
    BaseEditorFactory* factory = m_doc->getEditorObjectFactory(name);
    // The name must belong to a registered kind and that kind must be a channel; other kinds give
    // -1.
    return factory && isChannelType(factory->editorType()) ? factory->editorType() : -1;
}

bool Session::keyframeCommand(const QString& word, const QStringList& args, bool& handled)
{
    static const QStringList words = {"frame", "key", "keys", "key-get", "select-key", "move-keys", "copy-keys", "track"};
    if (!words.contains(word))
        return false;
    // Set before anything can fail, so that a failure here is reported once and command() does not
    // go on to the other helpers.
    handled = true;
    UndoManager* undo = UndoManager::instance();
    // Handled ahead of the object lookup, because its first argument is a number and not an
    // object.
    if (word == QLatin1String("frame")) {
        bool ok = false;
        const int frame = args.value(0).toInt(&ok);
        SceneEditor* scene = m_doc->currentScene();
        if (!ok || !scene)
            return fail(QStringLiteral("frame N needs a number and a current scene"));
        scene->setCurrentSceneFrame(frame);
        return true;
    }
    BaseEditor* target = args.isEmpty() ? nullptr : object(args[0]);
    if (!target)
        return fail(QStringLiteral("no object %1").arg(args.value(0)));
    // One undo step per command, named as the timeline names it.
    auto step = [&](const QString& caption, const std::function<void()>& edit) {
        // Opening and closing are paired around the edit, which also runs without a history. The
        // step returns true whatever the edit did, so arguments have to be checked before calling
        // it.
        if (undo)
            undo->beginCollection(caption);
        edit();
        if (undo)
            undo->endCollection(true, false);
        return true;
    };
    if (word == QLatin1String("move-keys") || word == QLatin1String("copy-keys")) {
        bool ok = false;
        const int delta = args.value(1).toInt(&ok);
        if (!ok)
            return fail(QStringLiteral("%1 OBJ D").arg(word));
        if (word == QLatin1String("move-keys"))
            return step(QStringLiteral("Move Keyframes"), [&] { target->moveKeyframes(delta); });
        return step(QStringLiteral("Copy Keyframes"), [&] { target->copyKeyframes(delta); });
    }
    if (word == QLatin1String("track")) {
        const QString how = args.value(1);
        // Numbers are parsed before a step is begun, so a missing or malformed one prints the
        // usage and leaves no empty undo step behind.
        bool ok1 = false, ok2 = false;
        if (how == QLatin1String("move")) {
            const int delta = args.value(2).toInt(&ok1);
            return ok1 ? step(QStringLiteral("Move Track"), [&] { target->moveTrack(delta, true); })
                       : fail(QStringLiteral("track OBJ move D"));
        }
        if (how == QLatin1String("resize")) {
            const int start = args.value(2).toInt(&ok1), end = args.value(3).toInt(&ok2);
            return ok1 && ok2 ? step(QStringLiteral("Resize Track"), [&] { target->resizeTrack(start, end); })
                              : fail(QStringLiteral("track OBJ resize S E"));
        }
        if (how == QLatin1String("reverse"))
            return step(QStringLiteral("Reverse Track"), [&] { target->reverseTrack(); });
        if (how == QLatin1String("stretch")) {
            const double factor = args.value(2).toDouble(&ok1);
            return ok1 ? step(QStringLiteral("Stretch Track"), [&] { target->stretchTrack(factor); })
                       : fail(QStringLiteral("track OBJ stretch F"));
        }
        return fail(QStringLiteral("track OBJ move D | resize S E | reverse | stretch F"));
    }
    // The remaining commands name a channel as their second argument, and a negative result stands
    // for none.
    const int type = channel(args.value(1));
    if (type < 0)
        return fail(QStringLiteral("no keyframe channel \"%1\"").arg(args.value(1)));
    if (word == QLatin1String("key")) {
        // A key needs a keyframe container to go into, and the container itself is refused as a
        // target.
        if (!target->keyframeManagerEditor() || target->keyframeManagerEditor() == target)
            return fail(QStringLiteral("%1 keeps no keyframes").arg(args[0]));
        return step(QStringLiteral("Key"), [&] { target->addKeyframe(type, true); });
    }
    if (word == QLatin1String("keys")) {
        QStringList frames;
        // The cast is unchecked and relies on keyframes() listing only keyframe editors. Frames
        // are printed in list order, and an object without keys gives an empty line.
        for (BaseLayer* keyframe : target->keyframes(type))
            frames.append(QString::number(static_cast<BaseKeyframeEditor*>(keyframe)->keyframe()));
        m_out << frames.join(QLatin1Char(' ')) << "\n";
        return true;
    }
    bool ok = false;
    const int frame = args.value(2).toInt(&ok);
    if (!ok)
        return fail(QStringLiteral("%1 OBJ CHANNEL FRAME").arg(word));
    if (word == QLatin1String("select-key")) {
        // Checked first, so asking for a frame without a key fails and leaves the key selection
        // alone.
        if (!target->containsKeyframe(frame, type))
            return fail(QStringLiteral("no keyframe at %1").arg(frame));
        target->selectedKeyframe(frame, type);
        return true;
    }
    // key-get OBJ CHANNEL FRAME ID
    BaseKeyframeEditor* found = nullptr;
    // The first keyframe at the frame is used if the list holds more than one there.
    for (BaseLayer* keyframe : target->keyframes(type))
        if (static_cast<BaseKeyframeEditor*>(keyframe)->keyframe() == frame) {
            found = static_cast<BaseKeyframeEditor*>(keyframe);
            break;
        }
    const QString id = args.value(3);
    if (!found || !found->hasProperty(id))
        return fail(QStringLiteral("no keyframe value \"%1\" at %2").arg(id).arg(frame));
    const QMap<QString, PropertyValue> map = found->getProperties()->getValueMap();
    // Wrapped and stripped as in "get", so both commands print values in the same form.
    QByteArray json = QJsonDocument(QJsonArray{ValueJson::toJson(map.value(id))}).toJson(QJsonDocument::Compact);
    m_out << QString::fromUtf8(json.mid(1, json.size() - 2)) << "\n";
    return true;
}

bool Session::objects(const QStringList& refs, QList<BaseEditor*>& out)
{
    // On failure the list already holds the objects found before the missing one, so the caller
    // must discard it. No references give an empty list and success.
    for (const QString& ref : refs) {
        BaseEditor* target = object(ref);
        if (!target)
            return fail(QStringLiteral("no object %1").arg(ref));
        out.append(target);
    }
    return true;
}

bool Session::clipboardCommand(const QString& word, const QStringList& args, const QString& rest, bool& handled)
{
    static const QStringList words = {"copy", "cut", "paste", "template-save", "template-load", "template-new",
                                      "retitle"};
    if (!words.contains(word))
        return false;
    handled = true;
    ClipboardManager* clipboard = ClipboardManager::instance();
    MultiSelEditor* selection = m_doc->getSelection();
    SceneEditor* scene = m_doc->currentScene();
    // Checked for each word in the list, so even loading a template file needs a current scene.
    if (!clipboard || !selection || !scene)
        return fail(QStringLiteral("%1 needs a current scene").arg(word));
    // What the edit commands act on: the one object itself, several through the selection.
    auto selected = [&](const QList<BaseEditor*>& list) -> BaseEditor* {
        // Changes the selection as a side effect, and "paste" later takes its target from there.
        // An empty list yields the selection object, as several objects do.
        selection->setSelection(list);
        return list.size() == 1 ? list.first() : selection;
    };
    if (word == QLatin1String("copy") || word == QLatin1String("cut")) {
        QList<BaseEditor*> list;
        if (!objects(args, list))
            return false;
        clipboard->copy(selected(list));
        m_out << word << " " << clipboard->buffer().size() << "\n";
        if (word == QLatin1String("cut")) {
            // The copy above has to come first, while the objects still stand in the document. One
            // collection around the deletions makes the cut a single undo step.
            UndoManager* undo = UndoManager::instance();
            if (undo)
                undo->beginCollection(QStringLiteral("Cut"));
            for (BaseEditor* e : list)
                if (m_doc->findObjectName(e->name(), 0) == e)
                    m_doc->destroyEditorObject(e, true);
            if (undo)
                undo->endCollection(true, false);
        }
        return true;
    }
    if (word == QLatin1String("paste")) {
        if (!clipboard->canPaste())
            return fail(QStringLiteral("nothing to paste"));
        BaseEditor* target = selection->getFirstObject();
        // Pastes beside the first selected object when it belongs to the current scene. A target
        // from another scene, no target, or a target without a parent leads to the scene itself.
        BaseEditor* parent = target && target->sceneEditor() == scene ? target->parentEditor() : scene;
        clipboard->paste(target, parent ? parent : scene);
        // The names are read back from the selection, which relies on paste() leaving the new
        // objects selected. Sorting keeps the line independent of the selection's order.
        QStringList names = selection->getSelection().keys();
        names.sort();
        m_out << "pasted " << names.join(QLatin1Char(' ')) << "\n";
        return true;
    }
    if (word == QLatin1String("template-save")) {
        if (args.size() < 2)
            return fail(QStringLiteral("template-save OBJ NAME"));
        if (m_host.folder.isEmpty())
            return fail(QStringLiteral("template-save needs --templates DIR"));
        BaseEditor* target = object(args[0]);
        if (!target)
            return fail(QStringLiteral("no object %1").arg(args[0]));
        // Everything after the object reference, so a template name may contain spaces if the name
        // check allows them.
        const QString name = rest.section(QLatin1Char(' '), 1).trimmed();
        if (!ClipboardManager::isValidTemplateName(name))
            return fail(QStringLiteral("not a template name: \"%1\"").arg(name));
        // An older template of this name is replaced. The object and the name are checked before
        // this, so a mistyped command does not remove anything.
        clipboard->removeTemplate(name);
        std::vector<ObjectTemplateData>* saved = clipboard->copyToTemplateWithChildren(target, name);
        if (!saved || saved->empty())
            return fail(QStringLiteral("cannot write the template %1").arg(name));
        m_out << "template " << saved->front().filePath << " " << saved->size() << "\n";
        return true;
    }
    if (word == QLatin1String("template-load")) {
        if (rest.isEmpty())
            return fail(QStringLiteral("template-load FILE"));
        clipboard->addTemplateFromFile(rest);
        // The file's templates now known (one already loaded under its name is kept).
        QStringList loaded;
        // Both sides are made absolute, so a relative path in the script matches the stored one.
        // Symbolic links are not resolved, so a link and its target count as different files.
        const QString path = QFileInfo(rest).absoluteFilePath();
        // Success is judged by what the clipboard now lists for this path. A name already taken by
        // a template from another file is not reported as loaded.
        for (const auto& entry : clipboard->templates())
            if (!entry.second.empty() && QFileInfo(entry.second.front().filePath).absoluteFilePath() == path)
                loaded << entry.first;
        if (loaded.isEmpty())
            return fail(QStringLiteral("no template loaded from %1").arg(rest));
        m_out << "loaded " << loaded.join(QLatin1Char(' ')) << "\n";
        return true;
    }
    if (word == QLatin1String("template-new")) {
        if (!clipboard->isTemplateInstantiable(rest))
            return fail(QStringLiteral("no template \"%1\" to make").arg(rest));
        BaseEditor* made = clipboard->instantiateTemplate(rest, scene);
        if (!made)
            return fail(QStringLiteral("could not make the template %1").arg(rest));
        m_out << "made " << made->name() << "\n";
        return true;
    }
    // retitle OBJ TEXT
    auto* text = args.isEmpty() ? nullptr : dynamic_cast<TextEditor*>(object(args[0]));
    // Keeps the spacing inside the new text, which joining the split arguments would lose.
    const QString words2 = rest.section(QLatin1Char(' '), 1);
    // One test covers a missing object, an object that is not a text and missing text, since the
    // cast gives null for the first two.
    if (!text || words2.isEmpty())
        return fail(QStringLiteral("retitle TEXTOBJ TEXT"));
    text->setVirtualText(words2);
    return true;
}

bool Session::animationCommand(const QString& word, const QStringList& args, bool& handled)
{
    static const QStringList words = {"render", "camera", "transition"};
    if (!words.contains(word))
        return false;
    handled = true;
    SceneEditor* scene = m_doc->currentScene();
    // The object comes first only here, so the frame is argument 0 in "render 12" and argument 1
    // in "transition @A 12".
    const bool objectFirst = word == QLatin1String("transition");
    bool ok = false;
    const int frame = args.value(objectFirst ? 1 : 0).toInt(&ok);
    if (!ok || !scene)
        return fail(QStringLiteral("%1 needs a frame number and a current scene")
                        .arg(objectFirst ? QStringLiteral("transition OBJ N") : word + QStringLiteral(" N")));
    if (word == QLatin1String("render")) {
        // As the scene player shows a frame: every display object of the scene at that frame,
        // each once (the list holds every descendant, parents before their children).
        scene->setCurrentSceneFrame(frame);
        for (BaseLayer* child : scene->displayChildren())
            if (auto* e = dynamic_cast<BaseEditor*>(child))
                e->render(frame, AnimationAll, false, false);
        return true;
    }
    if (word == QLatin1String("camera")) {
        const QList<CameraPreset> presets = scene->cameraPresets();
        if (presets.size() < 2)
            return fail(QStringLiteral("the scene has fewer than two camera presets"));
        // Only the first two presets are used, the second passed ahead of the first; further ones
        // are ignored.
        AnimationCamera().render(scene, presets.at(1), presets.at(0), frame);
        return true;
    }
    auto* node = dynamic_cast<NodeEditor*>(object(args.value(0)));
    if (!node)
        return fail(QStringLiteral("no layer %1").arg(args.value(0)));
    const QList<TransitionPreset> presets = node->transitionPresets();
    // Exactly two are needed here, unlike the camera, which accepts more.
    if (presets.size() != 2)
        return fail(QStringLiteral("%1 has not two transition presets").arg(args.value(0)));
    // The scene's transition position decides the order: at 0 the presets are passed as first,
    // second, and at any other position as second, first.
    const bool forward = scene->transitionPosition() != 0;
    AnimationTransition().render(node, presets.at(forward ? 1 : 0), presets.at(forward ? 0 : 1), frame);
    return true;
}

} // namespace

// Returns false if at least one line failed, though the lines after it are still run. The session
// ends with the call, and the document with it, so unsaved changes are gone.
bool run(QTextStream& in, QTextStream& out, QTextStream& err, const QString& templateFolder)
{
    Session session(out, err, templateFolder);
    bool ok = true;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!session.command(line))
            ok = false;
        // Flushing both streams after each line keeps results and messages in script order when
        // they go to the same place, and leaves nothing buffered if a later command ends the
        // process.
        out.flush();
        err.flush();
    }
    return ok;
}

} // namespace KStudio::EditScript
