/*
 * Edits a colour ramp as a bar with one child handle per stop. The list of position and handle
 * pairs is the ramp itself: getRamp reads it, setRamp rebuilds it, and the painted bar and the
 * colour table are derived from it. Mouse input adds, selects, moves and removes stops, and a
 * double click edits a stop's colour through a dialog. setActiveSlider chooses the stop that the
 * current-colour and opacity setters, the drag and the dialog preview work on.
 */
#include "libwidgets/widgets/colour/GradientTool.h"

#include <QColorDialog>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

// Interpolates between the nearest stops on either side of t, whatever their order in the list. An
// empty ramp gives an invalid colour and a single stop gives its own.
QColor colorAt(double t, const ColorRamp& ramp)
{
    if (ramp.isEmpty())
        return QColor();
    if (ramp.size() == 1)
        return ramp.first().second;
    // The start values -1 and 2 lie outside the 0 to 1 range of positions, so afterwards they show
    // that no stop was found on that side.
    QPair<double, QColor> lower(-1, QColor());
    QPair<double, QColor> upper(2, QColor());
    for (const auto& entry : ramp) {
        if (t > entry.first && entry.first > lower.first)
            lower = entry;
        if (entry.first > t && entry.first < upper.first)
            upper = entry;
    }
    if (lower.first < 0)
        return upper.second;
    if (upper.first > 1)
        return lower.second;
    // With stops at 0.2 and 0.8, t = 0.35 gives f = 0.25, a quarter of the way to the upper
    // colour.
    const double f = (t - lower.first) / (upper.first - lower.first);
    const QColor& a = lower.second;
    const QColor& b = upper.second;
    QColor c;
    c.setRgbF(a.redF() + (b.redF() - a.redF()) * f, a.greenF() + (b.greenF() - a.greenF()) * f,
              a.blueF() + (b.blueF() - a.blueF()) * f, a.alphaF() + (b.alphaF() - a.alphaF()) * f);
    return c;
}

GradientToolSlider::GradientToolSlider(QWidget* parent, QColor color)
    : QWidget(parent)
    , m_color(color)
{
    // The same 9 by 16 pixels as handleGeometry; hit tests use that rectangle, so both must change
    // together.
    setFixedSize(9, 16);
}

void GradientToolSlider::setColor(QColor color)
{
    m_color = color;
    update();
}

void GradientToolSlider::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

// A handle that is not shown paints nothing but remains in the list, which is how a drag signals
// that releasing now would remove the stop.
void GradientToolSlider::draw(bool shown)
{
    m_shown = shown;
    update();
}

void GradientToolSlider::paintEvent(QPaintEvent*)
{
    if (!m_shown)
        return;
    QPainter p(this);
    p.setPen(Qt::black);
    p.setBrush(m_color);
    p.drawRect(0, 7, 8, 8);
    if (m_selected) {
        const QPointF triangle[3] = {QPointF(0, 7), QPointF(4, 0), QPointF(8, 7)};
        p.drawPolygon(triangle, 3, Qt::OddEvenFill);
    } else {
        p.drawLine(4, 0, 4, 7);
    }
}

GradientTool::GradientTool(QWidget* parent)
    : QWidget(parent)
{
    m_ownDialog = new QColorDialog();
    m_ownDialog->setOption(QColorDialog::DontUseNativeDialog);
    m_dialog = m_ownDialog;
    setMinimumSize(30, 44);
    setContentsMargins(5, 5, 5, 5);
    connect(m_dialog, &QColorDialog::currentColorChanged, this, &GradientTool::colorChange);
    addSlider(0.0, Qt::white)->setSelected(true);
    addSlider(1.0, Qt::black);
    m_activeIndex = 0;
    drawBackground();
}

GradientTool::~GradientTool()
{
    for (auto& entry : m_sliders)
        delete entry.second;
    m_sliders.clear();
    // A dialog handed in through setColorChoose belongs to the tool and is deleted here. The
    // comparison avoids deleting the built-in one twice; that one has no parent, so it needs its
    // own delete.
    if (m_dialog != m_ownDialog)
        delete m_dialog;
    delete m_ownDialog;
}

void GradientTool::drawBackground()
{
    QPixmap tile(20, 20);
    tile.fill(Qt::white);
    {
        QPainter p(&tile);
        p.fillRect(QRect(QPoint(0, 0), QPoint(9, 9)), QColor(210, 210, 210));
        p.fillRect(QRect(QPoint(10, 10), QPoint(19, 19)), QColor(210, 210, 210));
    }
    m_checkerboard = QPixmap(40, 40);
    QPainter p(&m_checkerboard);
    p.fillRect(m_checkerboard.rect(), QBrush(tile));
}

QRect GradientTool::barRect() const
{
    const QRect c = contentsRect();
    return QRect(QPoint(c.left(), c.top()), QPoint(c.right(), c.bottom() - 16));
}

QRect GradientTool::handleGeometry(double p) const
{
    const QRect c = contentsRect();
    // Subtracting 4 centres the 9-pixel handle on its position: with left 5 and width 100, p = 0.5
    // gives x = 51, so the middle column is 55.
    const int x = int(p * c.width() + (c.left() - 4));
    return QRect(QPoint(x, c.bottom() - 14), QPoint(x + 8, c.bottom() + 1));
}

GradientToolSlider* GradientTool::addSlider(double position, const QColor& color)
{
    auto* handle = new GradientToolSlider(this, color);
    m_sliders.append(qMakePair(position, handle));
    placeSlider(m_sliders.size() - 1);
    // A child added to a parent that is already visible stays hidden until shown.
    handle->show();
    return handle;
}

void GradientTool::placeSlider(int index)
{
    const auto& entry = m_sliders.at(index);
    entry.second->move(handleGeometry(entry.first).topLeft());
}

// Stops come out in list order, in which a stop added by a click is last, not by position.
ColorRamp GradientTool::getRamp() const
{
    ColorRamp ramp;
    for (const auto& entry : m_sliders)
        ramp.append(qMakePair(entry.first, entry.second->getColor()));
    return ramp;
}

void GradientTool::setRamp(const ColorRamp& ramp)
{
    if (ramp.size() < 2)
        return;
    for (auto& entry : m_sliders)
        delete entry.second;
    m_sliders.clear();
    for (const auto& entry : ramp)
        addSlider(entry.first, entry.second);
    update();
}

void GradientTool::setActiveSlider(int index)
{
    // Out-of-range indexes are clamped: with three stops 7 becomes 2 and -1 becomes 0. For an
    // empty list the result is 0, which is why validActive is asked before the handle is read.
    index = qMin(index, m_sliders.size() - 1);
    index = qMax(index, 0);
    for (int i = 0; i < m_sliders.size(); ++i)
        m_sliders.at(i).second->setSelected(i == index);
    m_activeIndex = index;
    // Alpha goes out as a percentage: 255 gives 100 and 128 about 50.2, which setOpacity turns
    // back into 128.
    if (validActive())
        emit opacityValueChange(m_sliders.at(index).second->getColor().alpha() / 2.55);
}

int GradientTool::getSliderAlpha(int index) const
{
    index = qMin(index, m_sliders.size() - 1);
    index = qMax(index, 0);
    if (m_sliders.isEmpty())
        return 0;
    return m_sliders.at(index).second->getColor().alpha();
}

QColor GradientTool::getCurrentColor() const
{
    if (!validActive())
        return QColor();
    return m_sliders.at(m_activeIndex).second->getColor();
}

void GradientTool::setCurrentColor(QColor color)
{
    if (!validActive())
        return;
    m_sliders.at(m_activeIndex).second->setColor(color);
    update();
}

void GradientTool::setAlphaValue(qreal value)
{
    if (!validActive())
        return;
    GradientToolSlider* handle = m_sliders.at(m_activeIndex).second;
    QColor c = handle->getColor();
    // Takes 0 to 255, not a percentage, and cuts off fractions.
    c.setAlpha(qBound(0, int(value), 255));
    handle->setColor(c);
    update();
}

void GradientTool::setOpacity(qreal value)
{
    if (!validActive())
        return;
    GradientToolSlider* handle = m_sliders.at(m_activeIndex).second;
    QColor c = handle->getColor();
    // Percent to 0..255 as 255 / 100, so halves (50 % is 127.5) round up as users expect; with the
    // factor 2.55 the binary product falls just below the half.
    c.setAlpha(qBound(0, int(std::lround(value * 255.0 / 100.0)), 255));
    handle->setColor(c);
    update();
}

void GradientTool::setSliderColor(int index, QColor color)
{
    if (index < 0 || index >= m_sliders.size())
        return;
    m_sliders.at(index).second->setColor(color);
    update();
    emit rampChanged(0, true);
}

void GradientTool::colorChange(QColor color)
{
    if (!validActive())
        return;
    GradientToolSlider* handle = m_sliders.at(m_activeIndex).second;
    // The dialog's colour supplies red, green and blue only; the stop keeps its own opacity.
    color.setAlpha(handle->getColor().alpha());
    handle->setColor(color);
    update();
    emit rampChanged(0, false);
}

void GradientTool::setColorChoose(QColorDialog* dialog)
{
    if (m_dialog == dialog)
        return;
    // Frees the dialog handed in earlier; the built-in one stays alive for the destructor. With
    // null, a double click ends before a dialog opens.
    if (m_dialog && m_dialog != m_ownDialog)
        delete m_dialog;
    m_dialog = dialog;
}

QVector<QRgb> GradientTool::getColorTable() const
{
    const ColorRamp ramp = getRamp();
    QVector<QRgb> table(256, qRgb(0, 0, 0));
    if (ramp.isEmpty())
        return table;
    int s = 0;
    for (int i = 0; i < 256; ++i) {
        const float pos = float(i) / 255.0f;
        // Moves on once pos passes the end of the current segment, but not beyond the last one.
        // With stops at 0, 0.5 and 1, entry 127 (0.498) still uses the first segment and entry 128
        // (0.502) the second.
        if (s + 1 < ramp.size() - 1 && pos > float(ramp.at(s + 1).first))
            ++s;
        if (s + 1 >= ramp.size()) {
            table[i] = ramp.at(s).second.rgb() | 0xFF000000u;
            continue;
        }
        const QColor& a = ramp.at(s).second;
        const QColor& b = ramp.at(s + 1).second;
        const float f = pos - float(ramp.at(s).first);
        const float d = float(ramp.at(s + 1).first) - float(ramp.at(s).first);
        // Two stops at one position would divide by zero; the first one's colour is taken.
        const float k = d != 0 ? f / d : 0;
        const float r = qBound(0.0f, float(a.redF()) + k * float(b.redF() - a.redF()), 1.0f);
        const float g = qBound(0.0f, float(a.greenF()) + k * float(b.greenF() - a.greenF()), 1.0f);
        const float bl = qBound(0.0f, float(a.blueF()) + k * float(b.blueF() - a.blueF()), 1.0f);
        QColor c;
        c.setRgbF(r, g, bl);
        table[i] = c.rgb() | 0xFF000000u;
    }
    return table;
}

bool GradientTool::colorRampSort(const QPair<double, QColor>& a, const QPair<double, QColor>& b)
{
    return a.first < b.first;
}

void GradientTool::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_firstChangePending = true;
    const QPoint pt = event->localPos().toPoint();
    const QRect bar = barRect();
    const QRect c = contentsRect();
    if (pt.x() > bar.left() && pt.x() < bar.right() && pt.y() > bar.top() && pt.y() < bar.bottom()) {
        const double t = double(pt.x() - c.left()) / c.width();
        // The ramp is read before the new stop joins it, so the stop starts with the colour
        // interpolated from its neighbours.
        addSlider(t, colorAt(t, getRamp()));
        setActiveSlider(m_sliders.size() - 1);
        update();
        emit rampChanged(0, true);
        return;
    }
    m_dragIndex = -1;
    for (int i = 0; i < m_sliders.size(); ++i) {
        // Two extra pixels on each side make the narrow handles easier to hit.
        if (handleGeometry(m_sliders.at(i).first).adjusted(-2, -2, 2, 2).contains(pt)) {
            setActiveSlider(i);
            m_dragIndex = i;
            emit sliderChanged(0, false);
            break;
        }
    }
}

void GradientTool::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragIndex == -1 || !validActive())
        return;
    const QPoint pt = event->localPos().toPoint();
    const QRect c = contentsRect();
    const double t = double(pt.x() - c.left()) / c.width();
    // Measured in content heights: above 1.5 the pointer is more than half a height below the
    // contents, which marks the stop for removal. At the minimum widget height of 44 that starts
    // past y = 56.
    const double v = double(pt.y() - c.top()) / (c.bottom() - c.top() + 1);
    m_verticalFraction = v;
    GradientToolSlider* handle = m_sliders.at(m_activeIndex).second;
    if (m_sliders.size() >= 3)
        handle->draw(v <= 1.5);
    if (t >= 0 && t <= 1) {
        m_sliders[m_activeIndex].first = t;
        placeSlider(m_activeIndex);
        if (m_slideUpdate)
            emit rampChanged(0, true);
    }
    if (m_pressed) {
        // In this signal the flag is true for the first move after the press and false for the
        // later ones.
        emit rampChanged(0, m_firstChangePending);
        m_firstChangePending = false;
    }
    update();
}

void GradientTool::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Requiring three stops means that a removal leaves at least two.
    if (m_sliders.size() >= 3 && m_verticalFraction > 1.5 && validActive()) {
        delete m_sliders.at(m_activeIndex).second;
        m_sliders.removeAt(m_activeIndex);
        m_dragIndex = -1;
        // The removed stop was the active one, so the index has to move to a stop that still
        // exists.
        setActiveSlider(0);
        if (m_pressed)
            emit rampChanged(0, m_firstChangePending);
    }
    // Cleared on every release, so a later click that adds a stop never removes it again.
    m_verticalFraction = 0;
    m_pressed = false;
    m_firstChangePending = false;
    update();
}

void GradientTool::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pt = event->localPos().toPoint();
    int index = -1;
    for (int i = 0; i < m_sliders.size(); ++i) {
        const QRect g = handleGeometry(m_sliders.at(i).first);
        if (pt.x() > g.left() && pt.x() < g.right() && pt.y() > g.top() && pt.y() < g.bottom()) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return;
    emit updateSliderColorRequest(index);
    // Selected before the dialog runs, because colorChange writes the previewed colours into the
    // active stop.
    setActiveSlider(index);
    if (!m_dialog)
        return;
    GradientToolSlider* handle = m_sliders.at(index).second;
    const QColor remembered = handle->getColor();
    const int alpha = remembered.alpha();
    {
        // The dialog opens at the stop's colour; showing it previews nothing.
        const QSignalBlocker quiet(m_dialog);
        m_dialog->setCurrentColor(remembered);
    }
    const int result = m_dialog->exec();
    // The handle may be gone if the ramp was replaced while the dialog ran.
    if (index >= m_sliders.size() || m_sliders.at(index).second != handle)
        return;
    // Puts back the colour from before the preview, so that listeners see the old ramp once more
    // before an accepted colour arrives with true.
    handle->setColor(remembered);
    if (result == QDialog::Accepted) {
        emit rampChanged(0, false);
        QColor chosen = m_dialog->selectedColor();
        chosen.setAlpha(alpha);
        handle->setColor(chosen);
        update();
        emit rampChanged(0, true);
    } else {
        update();
        emit rampChanged(0, false);
    }
}

void GradientTool::paintEvent(QPaintEvent* event)
{
    const QRect c = contentsRect();
    QPainter p(this);
    // The origin (5, 5) repeats the margins set in the constructor and the height matches barRect,
    // so the checkerboard lies exactly behind the bar and shows through translucent stops.
    p.drawTiledPixmap(QRect(5, 5, c.width(), c.bottom() - c.top() - 15), m_checkerboard);
    p.setPen(Qt::black);
    QLinearGradient gradient(0, 0, c.right() - c.left(), 0);
    for (const auto& entry : m_sliders)
        gradient.setColorAt(qBound(0.0, entry.first, 1.0), entry.second->getColor());
    p.setBrush(gradient);
    p.drawRect(barRect());
    p.end();
    QWidget::paintEvent(event);
}

void GradientTool::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Handle positions are pixels computed from the contents rectangle, so a new size means
    // placing each one again.
    for (int i = 0; i < m_sliders.size(); ++i)
        placeSlider(i);
}
