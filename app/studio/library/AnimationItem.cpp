/*
 * Template entries become objects in a private scene, and each timer tick renders those objects at
 * the current frame, advances the counter and repaints the pixmap behind the icon. The timer
 * exists just while the item plays, so its presence is the playing state that play and stop test.
 * Loading replaces the scene, the pixmap and the frame counter together, and painting draws
 * whatever state the scene was last rendered to.
 */
#include "app/studio/library/AnimationItem.h"

#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"

#include <QBrush>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {

// The icon's background: white with light grey squares in the top-left and bottom-right
// quarters of each tile.
QBrush checker()
{
    QPixmap tile(12, 12);
    tile.fill(Qt::white);
    QPainter painter(&tile);
    painter.fillRect(0, 0, 6, 6, QColor(223, 223, 223));
    painter.fillRect(6, 6, 6, 6, QColor(223, 223, 223));
    painter.end();
    return QBrush(tile);
}

} // namespace

AnimationItem::AnimationItem(QObject* parent) : QObject(parent), QListWidgetItem(nullptr, QListWidgetItem::UserType) {}

AnimationItem::~AnimationItem()
{
    // The timer goes first so that no tick can reach a pixmap or scene that is already gone.
    m_timer.reset();
    m_pixmap.reset();
    m_sceneManager.reset();
}

bool AnimationItem::load(const QString& name, const std::vector<KStudio::ObjectTemplateData>& objects,
                         const QSize& size)
{
    // Loading also ends a running animation; play has to be called again for the new template.
    m_timer.reset();
    m_pixmap.reset();
    m_sceneManager.reset();
    m_originRect = QRectF();
    m_currentFrame = m_firstFrame;

    m_sceneManager = std::make_unique<KStudio::SceneManager>(false);
    KStudio::SceneEditor* scene =
        m_sceneManager->createScene(false, false, QSizeF(KStudio::GraphicsScene::canvasSize()));
    m_sceneManager->setCurrentScene(scene);

    QHash<QString, KStudio::BaseEditor*> made;
    for (const KStudio::ObjectTemplateData& entry : objects) {
        // A copy, because the parent and the name are rewritten below and the caller's template
        // must stay as it is.
        QMap<QString, KStudio::PropertyValue> map = entry.properties;
        const auto parent = map.find(QStringLiteral("parentnode"));
        if (parent != map.end()) {
            // Objects get fresh names, so a parent reference is translated through the objects
            // made so far. If "A" was created under a new name X, a later entry with parentnode
            // "A" gets parentnode X. This needs parents listed before their children.
            if (KStudio::BaseEditor* earlier = made.value(parent->value.toString()))
                parent->value = earlier->name();
            else
                map.erase(parent);
        }
        const QString templateName = map.value(QStringLiteral("name")).value.toString();
        map[QStringLiteral("name")] =
            KStudio::PropertyValue{KStudio::PT_STRING, KStudio::SceneManager::createUniqueID(), QString()};
        map[QStringLiteral("previewType")] = KStudio::PropertyValue{KStudio::PT_BOOL, true, QString()};
        if (KStudio::BaseEditor* object =
                m_sceneManager->createEditorObject(nullptr, entry.typeName, map, false, false, false)) {
            object->load(true);
            // The scene keeps its children in stacking order, so the template's first object
            // is the first one made, not the scene's first child.
            if (made.isEmpty())
                if (auto* node = dynamic_cast<KStudio::NodeEditor*>(object))
                    m_originRect = node->nativeRect();
            // Keyed by the template's own name, which is what later entries refer to.
            made.insert(templateName, object);
        }
    }
    m_pixmap = std::make_unique<QPixmap>(size);
    paintIcon();
    setData(Qt::DisplayRole, name);
    return true;
}

void AnimationItem::play()
{
    if (m_timer)
        return;
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(TickMs);
    connect(m_timer.get(), &QTimer::timeout, this, &AnimationItem::render);
    m_timer->start();
}

void AnimationItem::stop()
{
    if (!m_timer)
        return;
    m_timer.reset();
    // A value below the first frame makes the deferred render show frame -1 and then set the
    // counter to 0, so the next play starts at the first frame.
    m_currentFrame = -1;
    QTimer::singleShot(0, this, &AnimationItem::render);
}

void AnimationItem::render()
{
    KStudio::SceneEditor* scene = m_sceneManager ? m_sceneManager->currentScene() : nullptr;
    if (scene)
        for (KStudio::BaseLayer* child : scene->displayChildren())
            child->render(m_currentFrame, 1, false, false);
    // The counter moves after the objects were rendered: 89 becomes 90, while 90 and -1 both
    // become 0. A loop is therefore 91 ticks, frames 0 to 90 inclusive.
    if (m_currentFrame >= m_firstFrame && m_currentFrame < m_lastFrame)
        ++m_currentFrame;
    else
        m_currentFrame = m_firstFrame;
    paintIcon();
}

void AnimationItem::paintIcon()
{
    // An empty size given to load yields a null pixmap, which cannot be painted on.
    if (!m_pixmap || m_pixmap->isNull())
        return;
    QPainter painter(m_pixmap.get());
    painter.setRenderHints(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(m_pixmap->rect()), 3, 3);
    painter.setPen(Qt::NoPen);
    painter.fillPath(frame, checker());
    KStudio::SceneEditor* scene = m_sceneManager ? m_sceneManager->currentScene() : nullptr;
    if (scene && scene->graphicsScene()) {
        painter.setRenderHints(QPainter::Antialiasing |
                               QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        const QSize frameSize = scene->graphicsScene()->frameSize();
        scene->graphicsScene()->render(&painter, QRectF(m_pixmap->rect()),
                                       QRectF(0, 0, frameSize.width(), frameSize.height()), Qt::KeepAspectRatio);
    }
    // Painting must end before the pixmap is copied into the icon.
    painter.end();
    setData(Qt::DecorationRole, QIcon(*m_pixmap));
}
