/*
 * Builds the project's root object, which holds project-wide settings as properties and computes
 * the default guides and grid from the canvas size. The factory defines the properties,
 * createObject() fills them from the given values, and loading then runs initialize(), which reads
 * the grid spacing. The root is set up as a scene item without contents that can be neither
 * selected nor moved.
 */
#include "libkinetstudio/editors/RootEditor.h"

#include "libkinetstudio/canvas/GraphicsScene.h"

namespace KStudio {

RootEditorFactory::RootEditorFactory(SceneManager* manager) : BaseEditorFactory(manager)
{
    m_typeName = QStringLiteral("Root");
    m_editorType = EditorRoot;
    m_kind = true;
    const struct {
        const char* id;
        PropertyType type;
    } own[] = {{"internalMode", PT_INT}, {"sceneType", PT_INT},       {"lastScene", PT_STRING},
               {"sceneList", PT_STRING_LIST}, {"gridSize", PT_INT}, {"mediapath", PT_STRING_LIST},
               {"timecode", PT_INT},         {"createSize", PT_SIZE}};
    // The id serves as the definition's first two arguments and is put into the description.
    // createProperties() looks the definitions up by these same ids, so a renamed entry here must
    // be renamed there too.
    for (const auto& p : own) {
        const QString id = QString::fromLatin1(p.id);
        addPropertyDefinition(id, id, QStringLiteral("The %1 of the project.").arg(id), p.type, true, true, true);
    }
}

BaseEditorFactory* RootEditorFactory::duplicate()
{
    auto* copy = new RootEditorFactory(m_sceneManager);
    copy->m_registrationIndex = m_registrationIndex;
    return copy;
}

BaseEditor* RootEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    auto* root = new RootEditor(this);
    if (values.contains(QStringLiteral("init"))) {
        values.remove(QStringLiteral("init"));
        const QString id = createUniqueID();
        values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, id, QString()});
        root->setName(id);
        root->setAliasName(m_typeName);
    }
    // The properties must exist before load(), since load() computes the grid from gridSize().
    root->createProperties(values);
    root->initParent(parent ? *parent : nullptr);
    root->load(true);
    ++m_objectCount;
    return root;
}

RootEditor::RootEditor(BaseEditorFactory* factory) : BaseEditor(factory)
{
    setFlag(ItemHasNoContents, true);
    setFlag(ItemIsSelectable, false);
    setFlag(ItemIsMovable, false);
}

// Adds the root's own properties before the base class adds its share. A property whose definition
// is not found is skipped and its member is not assigned.
void RootEditor::createProperties(QMap<QString, PropertyValue>& values)
{
    using R = RootEditor;
    auto def = [this](const char* id) { return m_factory->getPropertyDefinition(QString::fromLatin1(id)); };
    // Returns the base pointer, so each cast below must name the same value type as the bound()
    // call inside it.
    auto add = [this](PropertyBase* p) {
        m_properties.addProperty(p);
        return p;
    };
    if (auto* d = def("internalMode"))
        m_internalMode = static_cast<Property<int>*>(add(Property<int>::bound<R, &R::acceptInt>(d, 0, this)));
    if (auto* d = def("sceneType"))
        m_sceneType = static_cast<Property<int>*>(add(Property<int>::bound<R, &R::acceptInt>(d, 0, this)));
    if (auto* d = def("lastScene"))
        m_lastScene =
            static_cast<Property<QString>*>(add(Property<QString>::bound<R, &R::acceptText>(d, QString(), this)));
    if (auto* d = def("sceneList"))
        m_sceneList = static_cast<Property<QStringList>*>(
            add(Property<QStringList>::bound<R, &R::acceptList>(d, QStringList(), this)));
    if (auto* d = def("gridSize"))
        m_gridSize = static_cast<Property<int>*>(add(Property<int>::bound<R, &R::acceptInt>(d, 80, this)));
    // Unlike the scene list, this list is checked by acceptMediaList(), which refuses paths with a
    // comma.
    if (auto* d = def("mediapath"))
        m_mediaPath = static_cast<Property<QStringList>*>(
            add(Property<QStringList>::bound<R, &R::acceptMediaList>(d, QStringList(), this)));
    if (auto* d = def("timecode"))
        m_timecode = static_cast<Property<int>*>(add(Property<int>::bound<R, &R::acceptInt>(d, 1, this)));
    // The default of -1 by -1 is an invalid size in Qt's terms, which tells it apart from a real
    // one.
    if (auto* d = def("createSize"))
        m_createSize = static_cast<Property<QSizeF>*>(
            add(Property<QSizeF>::bound<R, &R::acceptSize>(d, QSizeF(-1, -1), this)));
    BaseEditor::createProperties(values);
}

// Takes these three entries out of the property map, whatever put them there.
void RootEditor::getPropertyMapImpl(QMap<QString, PropertyValue>& map)
{
    for (const char* id : {"locked", "visible", "zindex"})
        map.remove(QString::fromLatin1(id));
}

void RootEditor::load(bool on)
{
    // A second load() is ignored, so the guides and grid are not rebuilt while the root stays
    // loaded.
    if (isLoaded())
        return;
    BaseEditor::load(on);
    initialize();
}

void RootEditor::unLoad()
{
    if (isLoaded())
        BaseEditor::unLoad();
}

// Rebuilds both lists from scratch, which also drops guides added by setSafeAreaGuides().
void RootEditor::initialize()
{
    initDefaultGuides();
    m_defaultGrid.clear();
    const QSize canvas = GraphicsScene::canvasSize();
    const double w = canvas.width();
    const double h = canvas.height();
    auto line = [&](int orientation, QPointF position) {
        Guide g;
        g.orientation = orientation;
        g.position = position;
        g.rect = QRectF(0, 0, w, h);
        m_defaultGrid.append(g);
    };
    // A spacing below one would never reach the canvas edge.
    if (gridSize() < 1)
        return;
    int count = 0;
    // Lines start one spacing in and stop before the far edge. On a canvas 1920 wide with a
    // spacing of 80, x runs from 80 to 1840, giving 23 lines. MaxGridLines caps each direction
    // separately, so a tiny spacing on a large canvas leaves the far part without lines.
    for (double x = gridSize(); gridSize() >= 1 && x < w && count < MaxGridLines; x += gridSize(), ++count)
        line(2, QPointF(x, 0));
    count = 0;
    for (double y = gridSize(); gridSize() >= 1 && y < h && count < MaxGridLines; y += gridSize(), ++count)
        line(1, QPointF(0, y));
}

// Sets six guides: horizontal ones (orientation 1) at the top, middle and bottom, and vertical
// ones (orientation 2) at the left, middle and right.
void RootEditor::initDefaultGuides()
{
    m_defaultGuides.clear();
    const QSize canvas = GraphicsScene::canvasSize();
    const int w = canvas.width();
    const int h = canvas.height();
    auto guide = [this](int orientation, QPointF position, bool l, bool r, bool t, bool b, bool c) {
        Guide g;
        g.orientation = orientation;
        g.position = position;
        // The order of the five switches is fixed by position, so the flags in the calls below
        // must keep it.
        const bool switches[5] = {l, r, t, b, c};
        std::copy(switches, switches + 5, g.switches);
        g.rect = QRectF(0, 0, 0, 0);
        m_defaultGuides.append(g);
    };
    guide(1, QPointF(0, 0), false, false, true, true, false);
    // The halves are integer divisions: a height of 1081 puts the middle guide at 540, not 540.5.
    guide(1, QPointF(0, h / 2), true, true, true, true, true);
    guide(1, QPointF(0, h), false, false, true, true, false);
    guide(2, QPointF(0, 0), true, true, false, false, false);
    guide(2, QPointF(w / 2, 0), true, true, true, true, true);
    guide(2, QPointF(w, 0), true, true, false, false, false);
}

// One path with a comma refuses the whole list; an empty list is accepted.
bool RootEditor::acceptMediaList(PropertyBase*, const QStringList& list)
{
    for (const QString& path : list)
        if (path.contains(QLatin1Char(',')))
            return false;
    return true;
}

void RootEditor::setSafeAreaGuides(const QList<Guide>& guides)
{
    // Resetting to the six defaults first makes a repeated call replace the earlier extra guides.
    // Two calls with four guides each leave ten, not fourteen.
    initDefaultGuides();
    m_defaultGuides.append(guides);
}

} // namespace KStudio
