/*
 * Saves a document's objects as one flat XML list and rebuilds them from it, and also pulls single
 * values out of a file without creating objects. Saving builds the whole text in memory first and
 * then writes it out. Reading goes through a size-limited read and a depth check before the XML
 * parser runs. Import walks the elements once in file order, so a parent has to be listed before
 * its children. What an import left out stays in the instance until the next import clears it.
 */
#include "libkinetstudio/io/SceneSerializer.h"

#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/BaseEditorFactory.h"
#include "libkinetstudio/document/ChildKinds.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/io/ObjectBlock.h"
#include "libkinetstudio/io/RccManager.h"
#include "libkinetstudio/values/CanvasSize.h"
#include "libkinetstudio/xml/XmlLoad.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <memory>

namespace KStudio {

namespace {

// The scene's path inside a package, in Qt's resource tree; readPackagedOrPlain looks for it
// between registering and unregistering the package.
const QString PackagedScene = QStringLiteral(":/project/project.scene");

QString attributeText(const TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    // An absent attribute and an empty one both come back as an empty string, so callers need just
    // one isEmpty test.
    return value ? QString::fromUtf8(value) : QString();
}

// The deepest level below its scene of the file's objects, each placed under the named parent
// the file listed before it (as the reader places them); more than limit stops the count early.
int nestingDepth(TiXmlNode* scene, int limit)
{
    QHash<QString, int> levels; // an object's level: 0 for the Root and the scenes
    int deepest = 0;
    for (TiXmlElement* element = scene->FirstChildElement(); element; element = element->NextSiblingElement()) {
        const QString name = attributeText(element, "name");
        // The first object with a name keeps it and later ones are passed over, matching
        // importScene, which refuses a repeated name.
        if (name.isEmpty() || levels.contains(name))
            continue;
        const QString typeName = attributeText(element, "typename");
        auto parent = levels.constFind(attributeText(element, "parentnode"));
        const bool top = typeName == QLatin1String("Root") || typeName == QLatin1String("Scene");
        // A scene is at 0, a group naming that scene at 0 + 1 = 1 and a layer naming that group at
        // 2. A parent not listed earlier counts as level 1, since import then falls back to the
        // current scene. Looking backwards only means that a loop of parents cannot run on.
        const int level = top ? 0 : (parent == levels.constEnd() ? 1 : *parent + 1);
        levels.insert(name, level);
        deepest = std::max(deepest, level);
        // Each level is at most one more than a level already accepted, so a stopped count returns
        // limit + 1, such as 4001 for 4000.
        if (deepest > limit)
            break;
    }
    return deepest;
}

// Parses a file read whole; false for a file nested deeper than depth or not well formed.
bool parseBytes(QByteArray& bytes, TiXmlDocument& document, int depth)
{
    // The raw bytes are checked before the parser builds a tree from them. A refusal here leaves
    // document untouched, with no parser error set.
    if (!xmlDepthWithin(bytes.constData(), long(bytes.size()), depth)) {
        qDebug() << "Scene Serializer: the file is nested deeper than" << depth << "levels";
        return false;
    }
    // The length is taken before the terminator is appended, so the added zero byte is not counted
    // as part of the text.
    const long length = long(bytes.size());
    bytes.append('\0');
    return loadFromMemory(document, bytes.data(), length);
}

// This canvas's width over the width of the canvas the file was saved at, from its Root's
// values; 1 when either is unknown.
double savedWidthRatio(const QMap<QString, PropertyValue>& root)
{
    // A missing "createSize" yields an invalid size with width -1, which the range test below
    // turns into a ratio of 1.
    const QSizeF saved = root.value(QStringLiteral("createSize")).value.toSizeF();
    const int now = CanvasSize::shared().width();
    // Written as a negated range so that a NaN width, for which both comparisons are false, is
    // rejected too.
    if (!(saved.width() >= 1 && saved.width() <= 65536) || now < 1)
        return 1.0;
    // A file saved at width 1280 and opened on a canvas 1920 wide gives 1.5. The saved width is
    // floating point, so nothing is truncated.
    return now / saved.width();
}

// The file to read for file: the scene inside the package when file is one, else file itself.
bool readPackagedOrPlain(const QString& file, QByteArray& bytes)
{
    if (RccManager::registerResource(file)) {
        bool ok = false;
        if (QFileInfo(PackagedScene).isFile())
            ok = SceneSerializer::readFile(PackagedScene, bytes);
        // The bytes have been copied out by now, so the package can be released on success and on
        // failure alike.
        RccManager::unregisterResource(file);
        if (ok)
            return true;
    }
    // Also reached when a package registers but its scene is absent or unreadable. readFile clears
    // bytes first, so nothing from the failed attempt remains.
    return SceneSerializer::readFile(file, bytes);
}

} // namespace

SceneSerializer::SceneSerializer(const QString& name) : m_name(name) {}

SceneSerializer::~SceneSerializer() = default;

QString SceneSerializer::getErrorString(SCENEFILERESULT result)
{
    switch (result) {
    case SFR_CANCELLED:
        return QStringLiteral("Operation Cancelled");
    case SFR_UNKNOWN:
        return QStringLiteral("Unknown Error");
    case SFR_IO_ERROR:
        return QStringLiteral("File I/O Error");
    case SFR_PARSE_ERROR:
        return QStringLiteral("Error Parsing File");
    case SFR_GENERATOR_ERROR:
        return QStringLiteral("Generator Related Error");
    case SFR_VERSION_ERROR:
        return QStringLiteral("This File Version is not Supported");
    // SFR_SUCCESS and any value without a case of its own share this text.
    default:
        return QStringLiteral("Success");
    }
}

// On every failure bytes is left empty, so a caller cannot mistake a partial read for content. The
// error text is written only when error is given.
bool SceneSerializer::readFile(const QString& path, QByteArray& bytes, QString* error)
{
    bytes.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    const qint64 size = file.size();
    // A file of exactly MaxFileSize, 268435456 bytes, is still accepted.
    if (size > MaxFileSize) {
        if (error)
            *error = QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(MaxFileSize);
        return false;
    }
    // The size is taken once and caps the read: a file that grows meanwhile yields just its first
    // size bytes, while one that shrinks comes up short and fails the next test.
    bytes = file.read(size);
    if (bytes.size() != size) {
        if (error)
            *error = QStringLiteral("%1 could not be read in full").arg(path);
        bytes.clear();
        return false;
    }
    return true;
}

// With a null manager or no root editor the result is still a well-formed document, holding an
// empty Scene element.
QByteArray SceneSerializer::sceneBytes(SceneManager* manager, const QHash<QString, QString>& renames)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scene version=\"KinetStudio 1.0\">\n");
    if (RootEditor* root = manager ? manager->rootEditor() : nullptr) {
        // The root heads the list, so its element precedes the others; import needs it early, both
        // as a parent and for the saved canvas size.
        QList<BaseLayer*> objects{root};
        root->recursiveChildren(objects);
        for (BaseLayer* layer : objects) {
            auto* object = dynamic_cast<BaseEditor*>(layer);
            // Layers that are not BaseEditor objects and objects of kind EditorCreatePath are not
            // saved.
            if (object && object->editorType() != EditorCreatePath)
                text += objectBlock(object, 2, true, renames);
        }
    }
    text += QStringLiteral("</Scene>\n");
    return text.toUtf8();
}

SCENEFILERESULT SceneSerializer::writeFile(SceneManager* manager, const QString& path, bool)
{
    if (path.isEmpty())
        return SFR_UNKNOWN;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug().noquote() << QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return SFR_IO_ERROR;
    }
    const QByteArray bytes = sceneBytes(manager);
    // A short write, as on a full disk, skips commit because the left side of the test already
    // decides. The file at path is replaced by commit alone, so a failed save keeps its old
    // content.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        qDebug().noquote() << QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        file.cancelWriting();
        return SFR_IO_ERROR;
    }
    return SFR_SUCCESS;
}

SCENEFILERESULT SceneSerializer::exportScene(SceneManager* manager, const QString& path)
{
    // Every failure is folded into SFR_IO_ERROR, including the SFR_UNKNOWN that writeFile returns
    // for an empty path.
    return writeFile(manager, path, false) == SFR_SUCCESS ? SFR_SUCCESS : SFR_IO_ERROR;
}

// Every failing return comes before the first object is made, so a refused file adds nothing to
// the document. Once the loop starts the result is SFR_SUCCESS even when objects are left out;
// callers learn of that through isPartial and leftOutObjects.
SCENEFILERESULT SceneSerializer::importScene(SceneManager* manager, const QString& path)
{
    // Cleared before the first return, so that a refused import does not show the results of an
    // earlier one.
    m_failedTypes.clear();
    m_leftOut.clear();
    m_lastError.clear();
    if (path.isEmpty() || !manager)
        return SFR_CANCELLED;
    QByteArray bytes;
    QString error;
    if (!readFile(path, bytes, &error)) {
        qDebug().noquote() << error;
        return SFR_IO_ERROR;
    }
    TiXmlDocument document;
    if (!parseBytes(bytes, document, SceneFileDepth)) {
        // When the depth check refused the file the parser never ran and there is no parser error
        // to print; parseBytes has logged the reason itself.
        if (document.Error())
            qDebug() << "Scene Serializer:" << document.ErrorDesc() << "at line" << document.ErrorRow();
        return SFR_IO_ERROR;
    }
    // The tree holds its own copies of the strings, so the file's text, up to 256 MiB, is freed
    // before objects are created.
    bytes.clear();
    TiXmlNode* scene = document.FirstChild("Scene");
    if (!scene)
        return SFR_PARSE_ERROR;
    if (nestingDepth(scene, MaxNestingDepth) > MaxNestingDepth) {
        m_lastError = QStringLiteral("%1: objects nest deeper than %2 levels below their scene")
                          .arg(path)
                          .arg(MaxNestingDepth);
        qDebug().noquote() << "Scene Serializer:" << m_lastError;
        return SFR_PARSE_ERROR;
    }

    QStringList failed;
    QStringList leftOut;
    QSet<QString> leftOutNames;
    // Names of the objects created by this import. A parent is looked up only if it is in here, so
    // an object the document already held is not picked by name as a parent.
    QSet<QString> made;
    // This canvas's width over the width the file was saved at (its Root's "createSize"); 1 when
    // the file names none.
    double widthRatio = 1.0;
    // Groups take the changes below them once, when every object is in place.
    manager->beginGroupHold();
    for (TiXmlElement* element = scene->FirstChildElement(); element; element = element->NextSiblingElement()) {
        QMap<QString, PropertyValue> map;
        const QString parentName = attributeText(element, "parentnode");
        if (!parentName.isEmpty())
            map.insert(QStringLiteral("parentnode"), PropertyValue{PT_STRING, parentName, parentName});
        const QString name = attributeText(element, "name");
        // Elements without a name or a typename are passed over silently and do not count as left
        // out.
        if (name.isEmpty())
            continue;
        map.insert(QStringLiteral("name"), PropertyValue{PT_STRING, name, name});
        const QString typeName = attributeText(element, "typename");
        if (typeName.isEmpty())
            continue;
        map.insert(QStringLiteral("typename"), PropertyValue{PT_STRING, typeName, typeName});

        BaseEditorFactory* factory = manager->getEditorObjectFactory(typeName);
        // The parent: the named one among the objects made so far, else the usual place.
        BaseEditor* parent = nullptr;
        if (!parentName.isEmpty() && made.contains(parentName))
            parent = manager->findObjectName(parentName, 0);
        // The usual places: a Root goes under the holder, a Scene under the root editor and any
        // other kind under the current scene. Without a factory the kind is unknown, and parent
        // may stay null.
        if (!parent && factory) {
            if (factory->editorType() == EditorRoot)
                parent = manager->holder();
            else if (factory->editorType() == EditorScene)
                parent = manager->rootEditor();
            else
                parent = manager->currentScene();
        }
        // A Root is accepted only while the holder has no children, so a document has to be
        // emptied before a file with its own Root replaces it.
        const bool secondRoot = factory && factory->editorType() == EditorRoot && manager->holder() &&
                                !manager->holder()->childList().isEmpty();
        // What the load leaves out is named to the user by its alias; an object whose parent was
        // left out goes with it and is not named again.
        auto leaveOut = [&] {
            // One entry per object, so a kind can occur many times here; the list is sorted and
            // reduced after the loop.
            failed.append(typeName);
            if (!leftOutNames.contains(parentName)) {
                const TiXmlElement* alias = element->FirstChildElement("Property");
                while (alias && attributeText(alias, "id") != QLatin1String("aliasName"))
                    alias = alias->NextSiblingElement("Property");
                const QString shown = alias ? attributeText(alias, "value") : QString();
                // A Scene with the alias Intro is listed as Scene "Intro"; without an alias its
                // name stands in the quotes.
                leftOut.append(QStringLiteral("%1 \"%2\"").arg(typeName, shown.isEmpty() ? name : shown));
            }
            // Entered even when the object itself was not listed. If A is left out, then B under A
            // and C under B, only A is listed, because C finds B here.
            leftOutNames.insert(name);
        };
        // The order of the tests matters: the null checks on factory and parent come first, so
        // kindFitsUnder is not reached with either of them null.
        if (!factory || !parent || secondRoot || made.contains(name) || manager->findObjectName(name, 0) ||
            !kindFitsUnder(factory->editorType(), parent)) {
            leaveOut();
            continue;
        }

        for (TiXmlElement* p = element->FirstChildElement("Property"); p; p = p->NextSiblingElement("Property")) {
            if (std::strcmp(p->Value(), "Property") != 0)
                continue;
            const QString id = attributeText(p, "id");
            int code = attributeText(p, "type").toInt(nullptr, 10);
            // A "lastScene" stored under the integer code is treated as a string, so it passes the
            // type check below when the definition is a string.
            if (id == QLatin1String("lastScene") && code == PT_INT)
                code = PT_STRING;
            // Only what the kind defines, under its own code: a value is never decoded under a
            // code the property would refuse anyway.
            const PropertyDef* def = factory->getPropertyDefinition(id);
            if (!def || int(def->type) != code) {
                // This also drops a value stored earlier under the same id, so the last element
                // for an id decides: a good value followed by a mistyped one leaves none.
                map.remove(id);
                continue;
            }
            map.insert(id, PropertyValue::createFromString(PropertyType(code), attributeText(p, "value")));
        }
        // The Root supplies the ratio and is not fitted itself. Objects after it are fitted when
        // the ratio differs from 1; equal widths divide to exactly 1.0, so the direct comparison
        // holds.
        if (factory->editorType() == EditorRoot)
            widthRatio = savedWidthRatio(map);
        else if (widthRatio != 1.0)
            factory->fitToCanvas(map, widthRatio);
        BaseEditor* object = manager->createEditorObject(parent, typeName, map, false, false, true);
        // kindFitsUnder judged the kind alone before creation; this second check needs the
        // finished object.
        if (object && !holdsAsChild(parent, object)) {
            // A layer under a layer that does not take its category.
            manager->destroyEditorObject(object, false);
            // Set to null so that the refused object takes the same path as one that could not be
            // created.
            object = nullptr;
        }
        if (!object) {
            leaveOut();
            continue;
        }
        // Recorded under the name the object really carries, which the "parentnode" of later
        // elements has to match.
        made.insert(object->name());
    }
    if (!failed.isEmpty()) {
        // std::unique removes only neighbouring duplicates, hence the sort: Text, Image, Text
        // becomes Image, Text.
        std::sort(failed.begin(), failed.end());
        failed.erase(std::unique(failed.begin(), failed.end()), failed.end());
        QString message = QStringLiteral("Could not create objects of types:\n");
        for (const QString& type : failed)
            message += type + QLatin1Char('\n');
        qDebug().noquote() << message;
    }
    m_failedTypes = failed;
    m_leftOut = leftOut;
    // Runs while the group hold is still on. No return lies between beginGroupHold and
    // endGroupHold, so the two stay paired; a return added to the loop would leave the groups
    // held.
    manager->afterLoadScene();
    manager->endGroupHold();
    return SFR_SUCCESS;
}

// Gives the first value found for id among the file's objects of kind typeName, or an invalid
// QVariant. It works on the XML alone, with no scene manager.
QVariant SceneSerializer::extractParam(const QString& file, const QString& typeName, const QString& id)
{
    QByteArray bytes;
    if (!readPackagedOrPlain(file, bytes))
        return QVariant();
    TiXmlDocument document;
    if (!parseBytes(bytes, document, SceneFileDepth))
        return QVariant();
    TiXmlNode* scene = document.FirstChild("Scene");
    if (!scene)
        return QVariant();
    for (TiXmlElement* element = scene->FirstChildElement(); element; element = element->NextSiblingElement()) {
        const QString name = attributeText(element, "name");
        const QString type = attributeText(element, "typename");
        if (name.isEmpty() || type.isEmpty() || type != typeName)
            continue;
        const QString parentName = attributeText(element, "parentnode");
        if (id == QLatin1String("parentnode") && !parentName.isEmpty())
            return parentName;
        if (id == QLatin1String("name"))
            return name;
        if (id == QLatin1String("typename"))
            return type;
        // Within one object the last property with the id wins. If that gives no valid value, the
        // search goes on to the next object of the same kind.
        QVariant found;
        for (TiXmlElement* p = element->FirstChildElement("Property"); p; p = p->NextSiblingElement("Property"))
            if (attributeText(p, "id") == id)
                found = PropertyValue::createFromString(PropertyType(attributeText(p, "type").toInt()),
                                                        attributeText(p, "value"))
                            .value;
        if (found.isValid())
            return found;
    }
    return QVariant();
}

// Decodes the base64 clip in the first Thumbnail of a template file. A missing element or an
// unnamed thumbnail gives an invalid QVariant, whereas a Clip with an empty value gives a valid
// one holding no bytes.
QVariant SceneSerializer::extractTemplateClip(const QString& file)
{
    QByteArray bytes;
    if (!readPackagedOrPlain(file, bytes))
        return QVariant();
    TiXmlDocument document;
    if (!parseBytes(bytes, document, TemplateFileDepth))
        return QVariant();
    TiXmlElement* templates = document.FirstChildElement("Templates");
    TiXmlElement* thumbnail = templates ? templates->FirstChildElement("Thumbnail") : nullptr;
    if (!thumbnail || attributeText(thumbnail, "name").isEmpty())
        return QVariant();
    TiXmlElement* clip = thumbnail->FirstChildElement("Clip");
    if (!clip)
        return QVariant();
    return QByteArray::fromBase64(attributeText(clip, "value").toLatin1());
}

} // namespace KStudio
