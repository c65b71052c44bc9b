/*
 * Turns mouse drags over the preview into PtzCommand messages and paints the two knobs. A press
 * records which knob was hit, each move asks the joystick for a direction and distance and sends
 * one command, and the release sends the matching stop and clears the drag state. The slot and its
 * link are looked up again for each move, release and paint, so no pointer to them is kept between
 * events. resizeEvent() has to run before the first press, because it sets the rectangles that the
 * press is tested against.
 */
#include "app/config/preview/PtzControlDraw.h"

#include "app/config/preview/PreviewWidget.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "libcamctl/link/PtzControl.h"
#include "libcamctl/protocols/PelcoD.h"
#include "libcamctl/protocols/Visca.h"
#include "libcamctl/registry/PtzManager.h"

#include <QDebug>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

namespace {

// Pan/tilt command kinds by direction (0 up ... 7 up-left).
const int kPanTiltKind[8] = {PtzCommand::UP,   PtzCommand::UP_RIGHT,  PtzCommand::RIGHT, PtzCommand::DOWN_RIGHT,
                             PtzCommand::DOWN, PtzCommand::DOWN_LEFT, PtzCommand::LEFT,  PtzCommand::UP_LEFT};

// Maps a joystick direction to a zoom command: the three upward directions (7, 0, 1) zoom out and
// the three downward ones (3, 4, 5) zoom in. Straight right (2) and straight left (6) favour
// neither, so they stop the zoom.
int zoomKind(int direction)
{
    switch (direction) {
    case 3:
    case 4:
    case 5:
        return PtzCommand::ZOOM_TELE;
    case 0:
    case 1:
    case 7:
        return PtzCommand::ZOOM_WIDE;
    default:
        return PtzCommand::ZOOM_STOP;
    }
}

} // namespace

PtzControlDraw::PtzControlDraw(PreviewWidget* preview) : m_preview(preview) {}

MediaGroup* PtzControlDraw::group() const
{
    MediaManager* inputs = MediaManager::instance();
    return inputs && m_preview ? inputs->itemOfType(m_preview->layoutType(), m_preview->layoutIndex()) : nullptr;
}

// A null result with canSend true means that the commands go through group->ptzCommand() instead
// of a link. A null group leaves canSend false, so callers that have checked canSend may use the
// group without another null check.
PtzControl* PtzControlDraw::link(MediaGroup* group, bool* canSend) const
{
    *canSend = false;
    if (!group)
        return nullptr;
    const PtzSettings& settings = group->ptzSetting();
    PtzControl* control = PtzManager::m_instance ? PtzManager::m_instance->findPtzControl(settings.portName) : nullptr;
    *canSend = control || (group->isSupportPtz() && settings.type == PtzSettings::LINK_NDI);
    return control;
}

void PtzControlDraw::resizeEvent(QResizeEvent* event)
{
    if (!m_preview)
        return;
    const QRect g = m_preview->geometry();
    // QRect::right() is left + width - 1 and the division is in whole numbers, so a 640 x 360
    // preview gets the centre (319, 179). Only the size matters; the preview's own position
    // cancels out.
    m_centre = QPointF((g.right() - g.left()) / 2, (g.bottom() - g.top()) / 2);
    m_panTiltRect = QRectF(m_centre.x() - 15, m_centre.y() - 15, 30, 30);
    m_zoomRect = QRectF(m_centre.x() + 100 - 15, m_centre.y() - 15, 30, 30);
    // Without an event only the knob rectangles are refreshed; the joystick gets its size again at
    // the next press on a knob.
    if (event)
        m_joyStick.setSize(event->size().width(), event->size().height(), 100);
}

void PtzControlDraw::mousePressEvent(QMouseEvent* event)
{
    if (!m_visible || !m_preview)
        return;
    m_pointer = event->localPos().toPoint();
    if (m_panTiltRect.contains(m_pointer)) {
        m_joyStick.setSize(m_preview->width(), m_preview->height(), 100);
        m_panTiltPressed = true;
    } else if (m_zoomRect.contains(m_pointer)) {
        // An area 200 pixels wider has its middle 100 pixels further right, which is where the
        // zoom knob sits.
        m_joyStick.setSize(m_preview->width() + 200, m_preview->height(), 100);
        m_zoomPressed = true;
    }
}

void PtzControlDraw::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_visible)
        return;
    m_pointer = event->localPos().toPoint();
    if (!m_panTiltPressed && !m_zoomPressed)
        return;
    int direction = 0;
    int distance = 0;
    m_joyStick.mouseMove(m_pointer, &direction, &distance);
    MediaGroup* slot = group();
    bool canSend = false;
    PtzControl* control = link(slot, &canSend);
    if (!canSend)
        return;
    // Repeated moves with the same reading send nothing, which keeps the link from being flooded.
    // The release resets both values to zero, so a new drag is compared with a resting stick.
    if (direction == m_lastDirection && double(distance) == m_lastDistance)
        return;
    const PtzSettings& settings = slot->ptzSetting();
    const bool pelco = settings.protocol == PELCO_D;
    PtzCommand command;
    // The address selects a camera on a link; a source that takes the commands itself gets 0.
    command.address = control ? settings.address : 0;
    command.preset = 0;
    if (m_panTiltPressed) {
        const int maxPan = pelco ? PelcoD::maxPanSpeed() : Visca::maxPanSpeed();
        const int maxTilt = pelco ? PelcoD::maxTiltSpeed() : Visca::maxTiltSpeed();
        // Speeds are a percentage of the protocol's maximum, cut to a whole number. With a maximum
        // of 24, distance 50 gives 12, while distance 4 gives 0.96 and so 0.
        command.panSpeed = int(maxPan * distance / 100.0);
        command.tiltSpeed = int(maxTilt * distance / 100.0);
        command.zoomSpeed = 0;
        // The pan speed decides between moving and stopping, for vertical drags too. The mask
        // keeps the index inside the eight entries of the table.
        command.type = command.panSpeed < 1 ? int(PtzCommand::PAN_TILT_STOP) : kPanTiltKind[direction & 7];
    } else {
        const int maxZoom = pelco ? PelcoD::maxZoomSpeed() : Visca::maxZoomSpeed();
        command.panSpeed = 0;
        command.tiltSpeed = 0;
        command.zoomSpeed = int(distance / 100.0 * maxZoom);
        qDebug() << "zoomSpeed" << command.zoomSpeed << "direction" << direction;
        command.type = command.zoomSpeed < 1 ? int(PtzCommand::ZOOM_STOP) : zoomKind(direction);
    }
    if (control)
        control->command(CameraProtocol(settings.protocol), command);
    else
        slot->ptzCommand(command);
    // Stored only after a command went out, so a reading skipped for lack of a link does not count
    // as sent.
    m_lastDirection = direction;
    m_lastDistance = distance;
    // A null rectangle invalidates the whole scene, so the line and the dragged knob are repainted
    // at the new pointer position.
    if (m_preview && m_preview->scene())
        m_preview->scene()->invalidate(QRectF(), QGraphicsScene::AllLayers);
}

void PtzControlDraw::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_visible)
        return;
    MediaGroup* slot = group();
    if (!slot)
        return;
    // -1 means that the press hit no knob: no stop is sent, but the drag state below is still
    // reset.
    const int kind = m_panTiltPressed ? int(PtzCommand::PAN_TILT_STOP)
                                      : (m_zoomPressed ? int(PtzCommand::ZOOM_STOP) : -1);
    // The stop skips the comparison with the last reading, so it goes out even when the drag never
    // produced a command.
    if (kind >= 0) {
        bool canSend = false;
        PtzControl* control = link(slot, &canSend);
        PtzCommand command;
        command.type = kind;
        command.preset = 0;
        command.panSpeed = command.tiltSpeed = command.zoomSpeed = 0;
        if (control) {
            command.address = slot->ptzSetting().address;
            control->command(CameraProtocol(slot->ptzSetting().protocol), command);
        } else if (canSend) {
            command.address = 0;
            slot->ptzCommand(command);
        }
    }
    m_panTiltPressed = false;
    m_zoomPressed = false;
    m_lastDistance = 0.0;
    m_lastDirection = 0;
}

void PtzControlDraw::draw(QPainter* painter)
{
    if (!m_visible || !painter)
        return;
    bool canSend = false;
    link(group(), &canSend);
    if (!canSend)
        return;
    painter->save();
    // The knob rectangles and the pointer are in widget pixels, so the scene's scaling must not
    // apply to them. restore() brings the transform back.
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Opacity follows the drag distance: 0 is invisible, 50 gives 127 and 100 gives 255. An idle
    // knob has a fixed half opacity instead.
    const int alpha = qBound(0, int(m_lastDistance * 2.55), 255);
    const QPointF zoomCentre(m_centre.x() + 100, m_centre.y());
    auto knob = [&](const QPointF& at) { return QRectF(at.x() - 15, at.y() - 15, 30, 30); };
    if (m_panTiltPressed) {
        painter->setPen(QPen(QColor(255, 0, 0, alpha), 6, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawLine(m_centre, QPointF(m_pointer));
        painter->setPen(Qt::white);
        painter->setBrush(QColor(255, 0, 0, alpha));
        painter->drawEllipse(QRectF(m_centre.x() - 10, m_centre.y() - 10, 20, 20));
        painter->drawEllipse(knob(QPointF(m_pointer)));
    } else {
        painter->setPen(Qt::white);
        painter->setBrush(QColor(255, 0, 0, 128));
        painter->drawEllipse(m_panTiltRect);
    }
    if (m_zoomPressed) {
        painter->setPen(QPen(QColor(0, 255, 0, alpha), 6, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawLine(zoomCentre, QPointF(m_pointer));
        painter->setPen(Qt::white);
        painter->setBrush(QColor(0, 255, 0, alpha));
        painter->drawEllipse(knob(QPointF(m_pointer)));
    } else {
        painter->setPen(Qt::white);
        painter->setBrush(QColor(0, 255, 0, 128));
        painter->drawEllipse(m_zoomRect);
    }
    painter->restore();
}
