/*
 * Ties window events, the project's stored setting and the display thread to one
 * MultiviewRenderer, which holds the tiles. initialize() makes that renderer only after a screen
 * was found, so code that uses m_renderer tests it first. Layout, style and switch choices from
 * the context menu go to the renderer, whose changed() signal leads through needSave() to the
 * project. A new tile source is saved directly by the menu code. compose() passes the renderer's
 * frame buffer texture to the base class, while a timer refreshes the meters.
 */
#include "app/render/Multiview.h"

#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/project/ProjectManager.h"
#include "app/render/MultiviewRenderer.h"
#include "app/render/NormalItem.h"
#include "libcommon/gl/GLWrappers.h"
#include "libwidgets/widgets/small/Menu.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QJsonObject>
#include <QScreen>
#include <QTimer>
#include <QtDebug>

Multiview::Multiview(QWidget* parent) : MonitorOutput(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Multiview"));
    resize(640, 360);
    setMinimumSize(640, 360);
    setWindowTitle(tr("Multiview"));
    // Without tracking, Qt sends move events only while a button is held, and the tiles would not
    // see a plain hover.
    setMouseTracking(true);
    setAcceptDrops(true);
    m_meterTimer = new QTimer(this);
    // One tick per 40 ms gives about 25 meter updates a second; the timer starts only at the end
    // of initialize().
    m_meterTimer->setInterval(40);
    connect(m_meterTimer, &QTimer::timeout, this, [this] {
        if (m_renderer)
            m_renderer->updateMeters();
    });
}

Multiview::~Multiview()
{
    // The order matters: the timer's slot and the display thread both use m_renderer, so both are
    // ended before it is deleted. The renderer gets no QObject parent, so the delete here is what
    // frees it.
    m_meterTimer->stop();
    shutDown();
    delete m_renderer;
    m_renderer = nullptr;
    qDebug() << "destory Multiview";
}

bool Multiview::initialize(ProjectPreset* preset, const OutputInfo& info)
{
    if (preset)
        m_preset = *preset;
    m_info = info;
    m_info.createDevice = nullptr;
    QScreen* screen = matchScreen(info.deviceName);
    if (!screen)
        return false;
    setUpOn(screen);
    // info.index serves as the layout number. The defaults go in first because loadSetting()
    // leaves values the project doesn't hold unchanged.
    MultiviewSetting setting = MultiviewSetting::defaults(info.index);
    loadSetting(&setting);
    m_renderer = new MultiviewRenderer(this);
    // Comes before initialize(), which derives the canvas shape from the frame size. A width or
    // height of 0 is ignored and the renderer keeps the size it has.
    m_renderer->setFrameSize(QSize(m_preset.videoOutput()->width, m_preset.videoOutput()->height));
    m_renderer->initialize(size(), &setting);
    // Queued, so the write to the project runs from the event loop after the renderer's setter has
    // returned, not inside it.
    connect(m_renderer, &MultiviewRenderer::changed, this, &Multiview::needSave, Qt::QueuedConnection);
    m_meterTimer->start();
    return true;
}

unsigned Multiview::pictures() const
{
    // The mask is the same whatever the tiles show, so giving a tile another source needs no new
    // mask.
    return ProgramPicture | PreviewPicture | SourcePictures | MixFromSource | EveryFrame;
}

void Multiview::loadSetting(MultiviewSetting* setting)
{
    ProjectManager* project = ProjectManager::instance();
    if (!project || !setting)
        return;
    MultiviewSetting::read(project->jsonObject().value(QStringLiteral("MULTIVIEW")).toObject(), setting);
}

void Multiview::saveSetting(const MultiviewSetting& setting)
{
    ProjectManager* project = ProjectManager::instance();
    if (!project || !m_renderer)
        return;
    // The present object is read first and passed to write(), so that the entries of other layouts
    // can be carried over. The tile sources come from itemNames(), that is from the live tiles and
    // not from setting.sources.
    const QJsonObject multiview = project->jsonObject().value(QStringLiteral("MULTIVIEW")).toObject();
    project->write(QStringLiteral("MULTIVIEW"), MultiviewSetting::write(multiview, setting, m_renderer->itemNames()));
}

void Multiview::needSave()
{
    if (m_renderer)
        saveSetting(m_renderer->setting());
}

// Runs on the display thread. False means there is no picture to show: either the renderer doesn't
// exist yet or no frame buffer has been made.
bool Multiview::compose(const QSize& pixels, double ratio, Picture* picture)
{
    if (!m_renderer)
        return false;
    m_renderer->render(ratio, false);
    // render() may return without drawing; then this is the buffer of an earlier picture, or null
    // if there was none. The pointer is used after the renderer's lock is released, which works
    // because render() and releaseFrameBuffer() replace the buffer on this same thread.
    QGLFramebufferObject* fbo = m_renderer->frameBuffer();
    if (!fbo)
        return false;
    picture->texture = fbo->texture();
    picture->size = fbo->size();
    picture->target = QRect(QPoint(0, 0), pixels);
    // Matches the flip argument false given to render() above; the two have to change together.
    picture->topDown = false;
    return true;
}

void Multiview::releasePictures()
{
    // Only the frame buffer goes; the renderer and its tiles stay, and the next render() makes a
    // new buffer.
    if (m_renderer)
        m_renderer->releaseFrameBuffer();
}

void Multiview::mousePressEvent(QMouseEvent* event)
{
    if (m_renderer)
        m_renderer->mousePressEvent(event);
}

void Multiview::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_renderer)
        m_renderer->mouseReleaseEvent(event);
}

void Multiview::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_renderer)
        m_renderer->mouseDoubleClickEvent(event);
}

void Multiview::mouseMoveEvent(QMouseEvent* event)
{
    if (m_renderer)
        m_renderer->mouseMoveEvent(event);
}

void Multiview::leaveEvent(QEvent* event)
{
    if (m_renderer)
        m_renderer->leaveEvent(event);
}

void Multiview::resizeEvent(QResizeEvent* event)
{
    if (m_renderer)
        m_renderer->resizeEvent(event);
}

void Multiview::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag begun with Shift or Ctrl held is refused for the whole window; otherwise entry is
    // accepted and dragMoveEvent() decides tile by tile.
    if (event->keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
        event->ignore();
    else
        event->acceptProposedAction();
}

void Multiview::dragMoveEvent(QDragMoveEvent* event)
{
    // The renderer accepts the event itself when a tile takes it, so only the refusal is left to
    // do here.
    if (!m_renderer || !m_renderer->dragMoveEvent(event))
        event->ignore();
}

void Multiview::dropEvent(QDropEvent* event)
{
    if (m_renderer)
        m_renderer->dropEvent(event);
}

void Multiview::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_renderer)
        return;
    const MultiviewSetting current = m_renderer->setting();
    // The tile is looked up before the menu opens, so a source choice applies to the tile that was
    // clicked, wherever the pointer is afterwards. Outside the tiles under is null and the type -1
    // is meant to match no entry.
    NormalItem* under = m_renderer->containItem(mapFromGlobal(event->globalPos()));
    const int underType = under ? under->layoutType() : -1;
    const int underIndex = under ? under->layoutIndex() : -1;

    Menu menu;
    enum Kind { LayoutEntry, BorderEntry, PositionEntry, TextEntry, SourceEntry };
    // What a menu action stands for: value is the number to store, or the layout type for a
    // SourceEntry, and index is the slot, which stays 0 for the other kinds.
    struct Entry {
        Kind kind;
        int value;
        int index;
    };
    QHash<QAction*, Entry> entries;
    QList<QActionGroup*> groups;
    // Adds one submenu's choices and records each in entries. Only the choice equal to checked is
    // made checkable, so it alone shows a mark.
    const auto group = [&](QMenu* parent, Kind kind, const QList<QPair<QString, int>>& items, int checked) {
        auto* actions = new QActionGroup(this);
        actions->setExclusive(true);
        groups.append(actions);
        for (const auto& item : items) {
            QAction* action = parent->addAction(item.first);
            actions->addAction(action);
            if (item.second == checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            entries.insert(action, Entry{kind, item.second, 0});
        }
    };
    QMenu* layouts = menu.addMenu(tr("Layout"));
    group(layouts, LayoutEntry,
          {{tr("Multiview 4"), 4}, {tr("Multiview 9"), 9}, {tr("Multiview 10"), 10}, {tr("Multiview 13"), 13}, {tr("Multiview 16"), 16}},
          current.layout);
    QMenu* style = menu.addMenu(tr("Style"));
    // The value is also the number of pixels layoutTiles() takes off each side of a tile, so Thick
    // leaves a strip 4 wide.
    group(style->addMenu(tr("Border")), BorderEntry, {{tr("Thin"), 1}, {tr("Thick"), 4}}, current.borderStyle);
    // The values are row numbers of kLayout13 and kLayout10 in the renderer; RightBottom, 3, puts
    // the large tile of layout 13 at column 2, row 2. Other layouts have no position to choose.
    if (current.layout == 13)
        group(style->addMenu(tr("Layout Position")), PositionEntry,
              {{tr("LeftTop"), 0}, {tr("LeftBottom"), 1}, {tr("RightTop"), 2}, {tr("RightBottom"), 3}}, current.layoutPosition);
    else if (current.layout == 10)
        group(style->addMenu(tr("Layout Position")), PositionEntry,
              {{tr("Top"), 0}, {tr("Bottom"), 1}, {tr("Left"), 2}, {tr("Right"), 3}}, current.layoutPosition);
    group(style->addMenu(tr("Text Position")), TextEntry,
          {{tr("LeftTop"), 0}, {tr("CenterTop"), 1}, {tr("RightTop"), 2}, {tr("RightBottom"), 3}, {tr("CenterBottom"), 4},
           {tr("LeftBottom"), 5}},
          current.textPosition);
    QMenu* sources = menu.addMenu(tr("Source"));
    {
        auto* actions = new QActionGroup(this);
        actions->setExclusive(true);
        groups.append(actions);
        QList<QPair<int, int>> choices = {{LayoutType::None, 0}, {LayoutType::Preview, 0}, {LayoutType::Program, 0}};
        // Same order of types as in the renderer's defaultItems(), with one entry for each slot of
        // a type.
        for (int type : {int(LayoutType::Cam), int(LayoutType::Clip), int(LayoutType::Still), int(LayoutType::Me)})
            for (int i = 0; i < SlotCount::of(type); ++i)
                choices.append({type, i});
        for (const auto& slot : choices) {
            QAction* action = sources->addAction(ModelManager::DisplayLayoutNameTr(slot.first, slot.second, true, true));
            actions->addAction(action);
            if (slot.first == underType && slot.second == underIndex) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            entries.insert(action, Entry{SourceEntry, slot.first, slot.second});
        }
    }
    menu.addSeparator();
    QAction* defaults = menu.addAction(tr("Default"));
    menu.addSeparator();
    QAction* meters = menu.addAction(tr("Show VolumeMeter"));
    meters->setCheckable(true);
    meters->setChecked(current.enableVolumeMeter);
    QAction* titles = menu.addAction(tr("Show Title"));
    titles->setCheckable(true);
    titles->setChecked(current.enableText);
    QAction* control = menu.addAction(tr("Control"));
    control->setCheckable(true);
    control->setChecked(current.enableMouse);
    menu.addSeparator();
    QAction* closing = menu.addAction(tr("Close"));

    onOwnScreen(&menu);
    // exec() runs its own event loop, so timers and other events are handled while the menu is
    // open; m_renderer is therefore tested again below.
    QAction* chosen = menu.exec(event->globalPos());
    // The groups are children of this window, not of the menu, and would pile up with each
    // opening. Deleting a group leaves its actions alone, so chosen stays valid until menu goes
    // out of scope.
    qDeleteAll(groups);
    if (!chosen || !m_renderer)
        return;
    if (chosen == closing) {
        close();
        return;
    }
    if (chosen == defaults) {
        m_renderer->setSetting(MultiviewSetting::defaults(current.layout));
        return;
    }
    if (chosen == meters) {
        // Choosing a checkable action toggles it before exec() returns, so isChecked() is already
        // the wanted new state.
        m_renderer->setEnableVolumeMeter(meters->isChecked());
        return;
    }
    if (chosen == titles) {
        m_renderer->setEnableText(titles->isChecked());
        return;
    }
    if (chosen == control) {
        m_renderer->setEnableMouse(control->isChecked());
        return;
    }
    const auto found = entries.constFind(chosen);
    if (found == entries.constEnd())
        return;
    // Read afresh instead of using current, since the setting may have changed while the menu was
    // open.
    MultiviewSetting next = m_renderer->setting();
    switch (found->kind) {
    case LayoutEntry:
        if (found->value == next.layout)
            return;
        next.layout = found->value;
        m_renderer->setSetting(next);
        break;
    case BorderEntry:
        if (found->value == next.borderStyle)
            return;
        next.borderStyle = found->value;
        m_renderer->setSetting(next);
        break;
    case PositionEntry:
        if (found->value == next.layoutPosition)
            return;
        next.layoutPosition = found->value;
        m_renderer->setSetting(next);
        break;
    case TextEntry:
        if (found->value != next.textPosition)
            m_renderer->setTextPosition(found->value);
        break;
    case SourceEntry:
        if (under) {
            // under may have been deleted by a rebuild in the meantime; setItemSource() only
            // compares the pointer with its list and ignores one it doesn't find. It emits no
            // changed(), hence the explicit save.
            m_renderer->setItemSource(under, found->value, found->index);
            saveSetting(m_renderer->setting());
        }
        break;
    }
}

void Multiview::closeEvent(QCloseEvent* event)
{
    leaveOutputs();
    // Saves whatever the window holds at the end, including changes that emit no changed(), such
    // as the text position.
    if (m_renderer)
        saveSetting(m_renderer->setting());
    event->accept();
}
