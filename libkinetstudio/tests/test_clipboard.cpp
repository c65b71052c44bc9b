// The clipboard: what a copy of a selection holds (parents, children, grandchildren, z order,
// keyframes), names and references after copy and cut, keyframes pasted at the current frame,
// and object templates saved, loaded and made again (with their preview clip, their refusals and
// no credentials in what they export).

#include "SceneFileSupport.h"
#include "StudioTestCanvas.h"

#include "libcommon/presets/MediaPreset.h"
#include "libkinetstudio/clipboard/ClipboardManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/events/EventManager.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/io/SceneSerializer.h"
#include "libkinetstudio/keyframe/BaseKeyframeEditor.h"
#include "libkinetstudio/keyframe/ChannelEditors.h"
#include "libkinetstudio/undo/UndoManager.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace KStudio;

namespace {

// The studio window as the templates see it: the template folder, and a preview clip written
// where the library asks.
class TemplateHost : public ISystemManager {
public:
    void presentPropertiesView(BaseEditor*) override {}
    void setEnableAction(int, bool) override {}
    QFont defaultFont() override { return StudioTest::pinnedFont(24); }
    bool isAltModifier() override { return false; }
    StudioContents contentsSettings() override
    {
        StudioContents c;
        c.objectTemplatesPath = folder;
        return c;
    }
    bool saveTemplate(const QString& path, const std::vector<ObjectTemplateData>* objects,
                      const QString& clip) override
    {
        clipPaths.append(clip);
        templatePaths.append(path);
        objectCounts.append(objects ? int(objects->size()) : -1);
        QFile file(clip);
        return makeClip && file.open(QIODevice::WriteOnly) && file.write("CLIP-BYTES") == 10;
    }

    QString folder;
    bool makeClip = true;
    QStringList clipPaths;
    QStringList templatePaths;
    QList<int> objectCounts;
};

struct Notices {
    void on(IEvent* e) { enabled.append(static_cast<ClipboardManagerNotificationEvent*>(e)->getEnabled()); }
    QList<bool> enabled;
};

class Clipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.folder = dir.filePath("Templates");
        library.setSystemManager(&host);
        d.newScene();
        EventManager::instance()->connectEvent(EventManager::CLIPBOARDMANAGER_NOTIFICATION, &notices, true, nullptr,
                                               true, nullptr,
                                               event_callback::from<Notices, &Notices::on>(&notices));
    }
    void TearDown() override
    {
        EventManager::instance()->disconnectEvent(EventManager::CLIPBOARDMANAGER_NOTIFICATION, &notices);
    }
    BaseEditor* make(const QString& kind, BaseEditor* parent, const QString& alias, int z = 0)
    {
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        map.insert("displayType", PropertyValue{PT_BOOL, true, QString()});
        map.insert("zindex", PropertyValue{PT_INT, z, QString()});
        BaseEditor* made = d.doc->createEditorObject(parent ? parent : d.scene, kind, map, false, true, true);
        if (made)
            made->getProperty("aliasName")->initVariantValue(alias);
        return made;
    }
    BaseEditor* container(BaseEditor* owner)
    {
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        return d.doc->createEditorObject(owner, "KeyframeManager", map, false, true, true);
    }
    PositionEditor* positionKey(BaseEditor* keys, int frame, const QPointF& at)
    {
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        map.insert("keyframe", PropertyValue{PT_INT, frame, QString()});
        map.insert("position", PropertyValue{PT_POINT, at, QString()});
        map.insert("keyframeType", PropertyValue{PT_BOOL, true, QString()}); // as the container keys them
        return dynamic_cast<PositionEditor*>(d.doc->createEditorObject(keys, "Position", map, false, true, true));
    }
    void select(const QList<BaseEditor*>& objects) { d.doc->getSelection()->setSelection(objects); }
    QStringList aliases(const QList<BaseLayer*>& layers)
    {
        QStringList out;
        for (BaseLayer* l : layers)
            if (auto* e = dynamic_cast<BaseEditor*>(l))
                out << e->aliasName();
        return out;
    }
    QStringList entryAliases()
    {
        QStringList out;
        for (ObjectCopyData* c : clipboard()->buffer())
            out << c->properties.value("aliasName").value.toString();
        return out;
    }
    ClipboardManager* clipboard() { return ClipboardManager::instance(); }

    QTemporaryDir dir;
    TemplateHost host;
    LibKinetStudio library;
    StudioTest::Canvas canvas{1920, 1080};
    StudioTest::Doc d{library};
    Notices notices;
};

TEST_F(Clipboard, ACopyHoldsTheSelectionsTopObjectsInZOrder)
{
    BaseEditor* group = make("Group", nullptr, "G", 2);
    BaseEditor* child = make("Group", group, "C", 3);
    BaseEditor* grandchild = make("Shape", child, "GC", 4);
    BaseEditor* five = make("Shape", nullptr, "five", 5);
    BaseEditor* one = make("Shape", nullptr, "one", 1);
    BaseEditor* three = make("Shape", nullptr, "three", 3);

    select({});
    clipboard()->copy(d.doc->getSelection());
    EXPECT_FALSE(clipboard()->canPaste());
    EXPECT_EQ(notices.enabled, QList<bool>{false});

    select({group, child});
    clipboard()->copy(d.doc->getSelection());
    EXPECT_EQ(entryAliases(), QStringList{"G"}) << "the child comes with its parent";
    ASSERT_EQ(clipboard()->buffer().first()->children.size(), 1);
    EXPECT_EQ(notices.enabled.last(), true);

    select({group, grandchild});
    clipboard()->copy(d.doc->getSelection());
    EXPECT_EQ(entryAliases(), (QStringList{"G", "GC"}));
    clipboard()->paste(nullptr, d.scene);
    QList<BaseLayer*> all;
    d.scene->recursiveChildren(all);
    EXPECT_EQ(aliases(all).count("GC"), 3) << "the grandchild is pasted twice";

    select({five, one, three});
    clipboard()->copy(d.doc->getSelection());
    EXPECT_EQ(entryAliases(), (QStringList{"one", "three", "five"}));

    BaseEditor* keys = container(five);
    PositionEditor* key = positionKey(keys, 10, QPointF(1, 2));
    ASSERT_TRUE(key);
    select({one, key, three});
    clipboard()->copy(d.doc->getSelection());
    ASSERT_EQ(clipboard()->buffer().size(), 1) << "keyframes only";
    EXPECT_EQ(clipboard()->buffer().first()->typeName, "Position");

    EXPECT_EQ(ClipboardManager::setClipboardMaxSize(0), 1u);
    ClipboardManager::setClipboardMaxSize(20);
}

TEST_F(Clipboard, APasteGoesUnderTheNearestParentThatHoldsItsKind)
{
    BaseEditor* shape = make("RectangleShape", nullptr, "Holder", 1);
    BaseEditor* inner = make("EllipseShape", shape, "Inner", 2);
    BaseEditor* group = make("Group", nullptr, "G", 3);
    BaseEditor* text = make("Text", nullptr, "T", 4);
    ASSERT_TRUE(shape && inner && group && text);
    const struct {
        const char* name;
        BaseEditor* copied;
        const char* under;
    } cases[] = {
        {"a group beside a shape's child goes to the shape's parent", group, ""},
        {"a text beside a shape's child stays beside it", text, "Holder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clipboard()->copy(c.copied);
        clipboard()->paste(inner, shape);
        QList<BaseEditor*> pasted;
        d.doc->getSelection()->getSelection(pasted, true, false);
        ASSERT_EQ(pasted.size(), 1);
        BaseEditor* up = pasted.first()->parentEditor();
        EXPECT_EQ(up == d.scene ? QString() : up->aliasName(), QString::fromLatin1(c.under));
    }
    const QString file = dir.filePath("pasted.ksprj");
    ASSERT_TRUE(d.doc->saveScene(file));
    StudioTest::Doc again(library);
    ASSERT_EQ(again.doc->loadScene(file), SFR_SUCCESS);
    EXPECT_TRUE(again.doc->failedTypes().isEmpty()) << again.doc->failedTypes().join(',').toStdString();
}

TEST_F(Clipboard, CopyThenPasteRenamesButCutThenPasteKeepsTheName)
{
    BaseEditor* a = make("Shape", nullptr, "A", 1);
    const QString name = a->name();
    UndoManager* undo = UndoManager::instance();
    clipboard()->copy(a);
    const int before = undo->size();
    clipboard()->paste(a, d.scene);
    EXPECT_EQ(undo->size() - before, 1);
    EXPECT_EQ(undo->getUndoString(), "Object Past");
    QList<BaseEditor*> pasted;
    d.doc->getSelection()->getSelection(pasted, true, false);
    ASSERT_EQ(pasted.size(), 1);
    EXPECT_NE(pasted.first()->name(), name);
    EXPECT_TRUE(QRegularExpression("^\\{[0-9a-f-]{36}\\}$").match(pasted.first()->name()).hasMatch())
        << pasted.first()->name().toStdString();
    EXPECT_TRUE(pasted.first()->isReference());

    // Cut: the copy survives the deletion and comes back under its own name.
    clipboard()->copy(a);
    d.doc->destroyEditorObject(a, true);
    ASSERT_EQ(d.doc->findObjectName(name, 0), nullptr);
    clipboard()->paste(nullptr, d.scene);
    BaseEditor* back = d.doc->findObjectName(name, 0);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->isReference());
    EXPECT_TRUE(clipboard()->canPaste()) << "pasting leaves the clipboard as it was";
}

TEST_F(Clipboard, AScenePasteTakesEverythingWithoutAnUndoStepAndEmptiesTheClipboard)
{
    BaseEditor* a = make("Shape", nullptr, "A", 1);
    BaseEditor* b = make("Shape", nullptr, "B", 2);
    select({a, b});
    clipboard()->copy(d.doc->getSelection());
    EXPECT_EQ(clipboard()->getPasteNames(), (QStringList{a->name(), b->name()}));
    BaseEditor* target = make("Group", nullptr, "T", 3);
    UndoManager* undo = UndoManager::instance();
    const int before = undo->size();
    clipboard()->scenePaste(target);
    EXPECT_EQ(undo->size(), before);
    EXPECT_FALSE(clipboard()->canPaste());
    EXPECT_EQ(aliases(target->childList()).size(), 2);
    clipboard()->paste(target, d.scene); // empty: nothing happens
    EXPECT_EQ(undo->size(), before);
}

TEST_F(Clipboard, KeyframesLandAtTheCurrentFrameKeepingTheirDistances)
{
    BaseEditor* from = make("Shape", nullptr, "from", 1);
    BaseEditor* fromKeys = container(from);
    PositionEditor* k10 = positionKey(fromKeys, 10, QPointF(100, 100));
    PositionEditor* k14 = positionKey(fromKeys, 14, QPointF(200, 50));
    ASSERT_TRUE(k10 && k14);
    BaseEditor* to = make("Shape", nullptr, "to", 2);
    BaseEditor* toKeys = container(to);
    PositionEditor* old30 = positionKey(toKeys, 30, QPointF(7, 7));
    ASSERT_TRUE(old30);
    const QString oldName = old30->name();

    select({k14, k10});
    clipboard()->copy(d.doc->getSelection());
    d.scene->setCurrentSceneFrame(30);
    UndoManager* undo = UndoManager::instance();
    const int before = undo->size();
    clipboard()->paste(to, d.scene);
    EXPECT_EQ(undo->size() - before, 1);
    EXPECT_EQ(undo->getUndoString(), "Keyframes Past");
    QList<int> frames;
    for (BaseLayer* l : to->keyframes(PositionEditor::KindType))
        frames << static_cast<BaseKeyframeEditor*>(l)->keyframe();
    EXPECT_EQ(frames, (QList<int>{30, 34}));
    EXPECT_EQ(d.doc->findObjectName(oldName, 0), nullptr) << "the key at 30 was replaced";

    // Into the object they came from: each lands 0.0001 away from an equal position.
    d.scene->setCurrentSceneFrame(50);
    clipboard()->copy(k10);
    clipboard()->paste(from, d.scene);
    PositionEditor* pasted = nullptr;
    for (BaseLayer* l : from->keyframes(PositionEditor::KindType))
        if (static_cast<BaseKeyframeEditor*>(l)->keyframe() == 50)
            pasted = static_cast<PositionEditor*>(l);
    ASSERT_TRUE(pasted);
    EXPECT_DOUBLE_EQ(pasted->position().x(), 100.0001);
    EXPECT_DOUBLE_EQ(pasted->position().y(), 100.0001);

    // An object without the channel takes none, and the step is still one.
    BaseEditor* keysOnly = make("KeyframeManager", nullptr, "k");
    const int count = undo->size();
    clipboard()->paste(keysOnly, d.scene);
    EXPECT_LE(undo->size() - count, 1);
}

TEST_F(Clipboard, ATemplateIsSavedLoadedAndMadeAgain)
{
    BaseEditor* group = make("Group", nullptr, "Title", 1);
    container(group);
    BaseEditor* shape = make("Shape", group, "Box", 2);
    make("Shape", group, "Line", 3);
    ASSERT_TRUE(shape);

    std::vector<ObjectTemplateData>* saved = clipboard()->copyToTemplateWithChildren(group, "Title");
    ASSERT_TRUE(saved);
    const QString file = QDir(host.folder).filePath("Title.otl");
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(saved->size(), 4u);
    EXPECT_FALSE(saved->front().properties.contains("parentnode"));
    for (size_t i = 1; i < saved->size(); ++i)
        EXPECT_TRUE(saved->at(i).properties.contains("parentnode")) << i;
    EXPECT_EQ(saved->front().filePath, file);

    // The clip went through a folder of the save's own, not a shared one, and is gone after it.
    ASSERT_EQ(host.clipPaths.size(), 1);
    EXPECT_FALSE(host.clipPaths.first().startsWith(QDir::tempPath() + "/Brellin"));
    EXPECT_TRUE(host.clipPaths.first().endsWith("/Title.mov"));
    EXPECT_FALSE(QFile::exists(host.clipPaths.first()));
    EXPECT_EQ(SceneSerializer::extractTemplateClip(file).toByteArray(), QByteArray("CLIP-BYTES"));

    const QString text = QString::fromUtf8(StudioTest::readBytes(file));
    const QStringList lines = text.split('\n');
    EXPECT_EQ(lines.value(0), "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    EXPECT_EQ(lines.value(1), "<Templates>");
    EXPECT_EQ(lines.value(2), "  <ObjectTemplate name=\"Title\">");
    EXPECT_TRUE(lines.value(3).startsWith("    <Object name=\"" + group->name() + "\" typename=\"Group\">"));
    EXPECT_TRUE(text.contains("  </ObjectTemplate>\n  <Thumbnail name=\"Title\">\n    <Clip value=\"" +
                              QByteArray("CLIP-BYTES").toBase64() + "\"></Clip>\n  </Thumbnail>\n</Templates>\n"));

    // Loaded twice and from a second file of the same name: one template, the first.
    clipboard()->removeTemplate("Title");
    QFile::copy(file, dir.filePath("copy.otl"));
    clipboard()->addTemplatesFromFiles({file, file, dir.filePath("copy.otl")});
    ASSERT_EQ(clipboard()->templates().count("Title"), 1u);
    EXPECT_EQ(clipboard()->templates().at("Title").front().filePath, file);
    EXPECT_TRUE(clipboard()->isTemplateInstantiable("Title"));

    BaseEditor* made = clipboard()->instantiateTemplate("Title", d.scene);
    ASSERT_TRUE(made);
    EXPECT_NE(made->name(), group->name());
    EXPECT_TRUE(made->name().startsWith('{'));
    EXPECT_EQ(made->typeName(), "Group");
    EXPECT_EQ(made->childList().size(), 3) << "its keyframe container and two shapes";
    QList<BaseLayer*> children = made->displayChildren();
    EXPECT_EQ(aliases(children).size(), 2);
    for (BaseLayer* c : children)
        EXPECT_NE(static_cast<BaseEditor*>(c)->name(), shape->name());
    QList<BaseEditor*> selected;
    d.doc->getSelection()->getSelection(selected, true, false);
    EXPECT_EQ(selected, QList<BaseEditor*>{made});

    // A first type without a factory cannot be made.
    QString broken = text;
    broken.replace("typename=\"Group\"", "typename=\"NoSuchKind\"").replace("name=\"Title\"", "name=\"Broken\"");
    StudioTest::writeBytes(dir.filePath("broken.otl"), broken.toUtf8());
    clipboard()->addTemplateFromFile(dir.filePath("broken.otl"));
    EXPECT_EQ(clipboard()->templates().count("Broken"), 1u);
    EXPECT_FALSE(clipboard()->isTemplateInstantiable("Broken"));
    EXPECT_FALSE(clipboard()->isTemplateInstantiable("Missing"));
}

TEST_F(Clipboard, ASelectionIsWrappedForItsTemplateAndUnwrappedAfter)
{
    BaseEditor* outer = make("Group", nullptr, "outer", 1);
    BaseEditor* a = make("Shape", outer, "a", 2);
    BaseEditor* b = make("Shape", nullptr, "b", 3);
    select({a, b});
    const int before = d.scene->childList().size();
    std::vector<ObjectTemplateData>* saved = clipboard()->copyToTemplateWithChildren(d.doc->getSelection(), "Pair");
    ASSERT_TRUE(saved);
    QStringList types;
    for (const ObjectTemplateData& o : *saved)
        types << o.typeName;
    EXPECT_EQ(types.first(), "Group");
    types.sort();
    EXPECT_EQ(types, (QStringList{"Group", "KeyframeManager", "Shape", "Shape"}));
    for (size_t i = 1; i < saved->size(); ++i)
        EXPECT_EQ(saved->at(i).properties.value("parentnode").value.toString(),
                  saved->at(0).properties.value("name").value.toString());
    EXPECT_EQ(a->parentEditor(), d.scene) << "the wrap is dismantled into the scene";
    EXPECT_EQ(b->parentEditor(), d.scene);
    EXPECT_EQ(d.scene->childList().size(), before + 1) << "no wrap group left";

    // Made again: two top objects and the selection object returned, fresh names.
    clipboard()->removeTemplate("Pair");
    clipboard()->addTemplateFromFile(QDir(host.folder).filePath("Pair.otl"));
    BaseEditor* made = clipboard()->instantiateTemplate("Pair", d.scene);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->typeName(), "Group") << "one top object: the wrap group";
    BaseEditor* twice = clipboard()->instantiateTemplate("Pair", d.scene);
    ASSERT_TRUE(twice);
    EXPECT_NE(twice->name(), made->name());
}

TEST_F(Clipboard, TemplatesRefuseUnsafeNamesDeepFilesAndCarryNoCredentials)
{
    BaseEditor* group = make("Group", nullptr, "G", 1);
    for (const char* name : {"../escape", "a/b", "a\\b", "..", ""}) {
        EXPECT_EQ(clipboard()->copyToTemplateWithChildren(group, name), nullptr) << name;
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("escape.otl")));
    EXPECT_TRUE(QDir(host.folder).entryList(QDir::Files).isEmpty());

    // Nested deeper than a template's four levels: refused before parsing.
    QByteArray deep = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Templates><ObjectTemplate name=\"Deep\">"
                      "<Object name=\"x\" typename=\"Group\"><Property id=\"a\"><b></b></Property></Object>"
                      "</ObjectTemplate></Templates>\n";
    StudioTest::writeBytes(dir.filePath("deep.otl"), deep);
    clipboard()->addTemplateFromFile(dir.filePath("deep.otl"));
    EXPECT_EQ(clipboard()->templates().count("Deep"), 0u);
    QByteArray flat = deep;
    flat.replace("<b></b>", "");
    StudioTest::writeBytes(dir.filePath("flat.otl"), flat);
    clipboard()->addTemplateFromFile(dir.filePath("flat.otl"));
    EXPECT_EQ(clipboard()->templates().count("Deep"), 1u) << "the same file four levels deep loads";

    // A media source's address loses its user-info and secret query items.
    BaseEditor* feed = make("Group", nullptr, "feed", 2);
    static const PropertyDef def("mediaPreset", "mediaPreset", "media of the object.", PT_MEDIA_PRESET);
    MediaPreset preset;
    preset.mediaInfo()->url = "rtsp://operator:hunter2@10.0.0.5/live?token=abc123&channel=2";
    auto* media = new Property<MediaPreset>(&def, preset);
    feed->getProperties()->addProperty(media);
    host.makeClip = false;
    std::vector<ObjectTemplateData>* saved = clipboard()->copyToTemplateWithChildren(feed, "Feed");
    ASSERT_TRUE(saved);
    const QString listed = saved->front().properties.value("mediaPreset").value.value<MediaPreset>().mediaInfo()->url;
    const QString text = QString::fromUtf8(StudioTest::readBytes(QDir(host.folder).filePath("Feed.otl")));
    const QRegularExpressionMatch m =
        QRegularExpression("<Property id=\"mediaPreset\" type=\"32\" value=\"([^\"]*)\"").match(text);
    ASSERT_TRUE(m.hasMatch());
    const QString written = PropertyValue::createFromString(PT_MEDIA_PRESET, m.captured(1))
                                .value.value<MediaPreset>()
                                .mediaInfo()
                                ->url;
    for (const QString& url : {listed, written}) {
        EXPECT_FALSE(url.contains("hunter2")) << url.toStdString();
        EXPECT_FALSE(url.contains("operator")) << url.toStdString();
        EXPECT_FALSE(url.contains("abc123")) << url.toStdString();
        EXPECT_EQ(url, "rtsp://10.0.0.5/live") << "a signed query goes whole";
    }
    EXPECT_FALSE(text.contains("Thumbnail")) << "no clip, no thumbnail";
    EXPECT_TRUE(media->current.mediaInfo()->url.contains("hunter2")) << "the document keeps its own address";
}

} // namespace
