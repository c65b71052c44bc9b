/*
 * Builds a path by running stored commands and then maps the result to the shape's size. Texts
 * become commands, handles and formulas whose arguments are shared parameter objects, and
 * evaluating those leads back to evaluateReference() for formulas and modifiers. updatePath() is
 * the centre: it runs the commands in view box coordinates, stretches, mirrors, scales and offsets
 * the points, and publishes the handle positions. A drag takes the opposite way, through
 * shapeToViewbox() into the modifiers. The shape owns all these objects, while commands and
 * handles merely borrow parameters, so parameters have to outlive both.
 */
#include "libkinetstudio/shapes/EnhancedPathShape.h"

#include "libkinetstudio/shapes/EnhancedPathCommand.h"
#include "libkinetstudio/shapes/EnhancedPathFormula.h"
#include "libkinetstudio/shapes/EnhancedPathParameter.h"

#include <QStringList>

#include <cmath>

namespace KStudio {

namespace {

constexpr double kPi = 3.141592653589793;

// Upper case only, so lower-case names such as "left" or "width" cannot start a command.
bool isCommandLetter(QChar ch)
{
    return QStringLiteral("ABCFLMNQSTUVWXYZ").contains(ch);
}

} // namespace

EnhancedPathShape::EnhancedPathShape(const QRect& viewBox) : m_viewBox(viewBox), m_viewBoxOffset(viewBox.topLeft()) {}

EnhancedPathShape::~EnhancedPathShape()
{
    reset();
}

// Commands and handles go before the parameters they point to. The view box, mirror flags and
// stretch points are not part of the program and keep their values.
void EnhancedPathShape::reset()
{
    qDeleteAll(m_commands);
    m_commands.clear();
    qDeleteAll(m_enhancedHandles);
    m_enhancedHandles.clear();
    setHandles(QList<QPointF>());
    qDeleteAll(m_formulae);
    m_formulae.clear();
    qDeleteAll(m_parameters);
    m_parameters.clear();
    m_modifiers.clear();
    m_viewMatrix.reset();
    m_viewBoxOffset = QPointF(0, 0);
    clear();
}

// --- program ----------------------------------------------------------------------------------

void EnhancedPathShape::addCommand(const QString& text)
{
    addCommand(text, true);
}

// The first character is the command and the rest are its parameters, with or without a space
// between: "L10 20" and "L 10 20" are the same. Pass false for triggerUpdate when adding many
// commands, to avoid rebuilding the path after each.
void EnhancedPathShape::addCommand(const QString& text, bool triggerUpdate)
{
    const QString command = text.simplified();
    if (command.isEmpty())
        return;
    auto* cmd = new EnhancedPathCommand(command.at(0), this);
    const QString rest = command.mid(1).simplified();
    if (!rest.isEmpty()) {
        const QStringList parts = rest.split(QLatin1Char(' '));
        for (const QString& part : parts)
            cmd->addParameter(parameter(part));
    }
    m_commands.append(cmd);
    if (triggerUpdate)
        updatePath(size());
}

void EnhancedPathShape::parsePathData(const QString& data)
{
    if (data.isEmpty())
        return;
    int start = -1;
    bool separator = true;
    for (int i = 0; i < data.length(); ++i) {
        const QChar ch = data.at(i);
        // Requiring whitespace before the letter keeps names whole: in "M 0 0 L ?X 5" the X
        // follows "?", so the commands are "M 0 0" and "L ?X 5".
        if (separator && isCommandLetter(ch)) {
            if (start != -1)
                addCommand(data.mid(start, i - start), false);
            start = i;
        }
        separator = ch.isSpace();
    }
    if (start < data.length())
        addCommand(data.mid(start), true);
    if (start != -1)
        updatePath(size());
}

// An existing formula of the same name is replaced, but an empty text leaves it in place.
// Parameters find formulas by name at evaluation, so deleting the old object leaves none of them
// with a stale pointer. The path is not rebuilt here.
void EnhancedPathShape::addFormula(const QString& name, const QString& text)
{
    if (name.isEmpty() || text.isEmpty())
        return;
    delete m_formulae.value(name, nullptr);
    m_formulae[name] = new EnhancedPathFormula(text, this);
}

// Values are appended, so "10 20" followed by a second call with "30" makes $2 equal 30. A part
// that is not a number is stored as 0, which keeps the later indices in place.
void EnhancedPathShape::addModifiers(const QString& text)
{
    if (text.isEmpty())
        return;
    const QStringList parts = text.simplified().split(QLatin1Char(' '));
    for (const QString& part : parts)
        m_modifiers.append(part.toDouble());
}

void EnhancedPathShape::addHandle(const QMap<QString, QVariant>& handle)
{
    if (handle.isEmpty())
        return;
    if (!handle.contains(QStringLiteral("draw:handle-position")))
        return;
    const QStringList position =
        handle.value(QStringLiteral("draw:handle-position")).toString().simplified().split(QLatin1Char(' '));
    if (position.size() < 2)
        return;
    auto* h = new EnhancedPathHandle(this);
    h->setPosition(parameter(position[0]), parameter(position[1]));
    auto valid = [&handle](const char* key) { return handle.value(QLatin1String(key)).isValid(); };
    auto text = [&handle](const char* key) { return handle.value(QLatin1String(key)).toString(); };
    // A polar handle takes a radius range and ignores the x and y ranges. Either kind of range
    // needs both its limits; a single one is dropped.
    if (handle.contains(QStringLiteral("draw:handle-polar"))) {
        const QStringList polar = text("draw:handle-polar").simplified().split(QLatin1Char(' '));
        if (polar.size() == 2) {
            h->setPolarCenter(parameter(polar[0]), parameter(polar[1]));
            if (valid("draw:handle-radius-range-minimum") && valid("draw:handle-radius-range-maximum"))
                h->setRadiusRange(parameter(text("draw:handle-radius-range-minimum")),
                                  parameter(text("draw:handle-radius-range-maximum")));
        }
    } else {
        if (valid("draw:handle-range-x-minimum") && valid("draw:handle-range-x-maximum"))
            h->setRangeX(parameter(text("draw:handle-range-x-minimum")), parameter(text("draw:handle-range-x-maximum")));
        if (valid("draw:handle-range-y-minimum") && valid("draw:handle-range-y-maximum"))
            h->setRangeY(parameter(text("draw:handle-range-y-minimum")), parameter(text("draw:handle-range-y-maximum")));
    }
    m_enhancedHandles.append(h);
    evaluateHandles();
}

// Objects are shared by exact text and live until reset(), so callers must not delete them. "1"
// and "1.0" are separate entries with equal values. A text that names nothing is not stored, and
// gives null again next time.
EnhancedPathParameter* EnhancedPathShape::parameter(const QString& text)
{
    if (EnhancedPathParameter* existing = m_parameters.value(text, nullptr))
        return existing;
    EnhancedPathParameter* created = nullptr;
    const QChar first = text.isEmpty() ? QChar() : text.at(0);
    bool isNumber = false;
    const double value = text.toDouble(&isNumber);
    if (first == QLatin1Char('?') || first == QLatin1Char('$')) {
        created = new EnhancedPathReferenceParameter(text, this);
    } else if (isNumber) {
        created = new EnhancedPathConstantParameter(value, this);
    } else {
        const EnhancedPathNamedParameter::Identifier id = EnhancedPathNamedParameter::identifierFromString(text);
        if (id == EnhancedPathNamedParameter::IdentifierUnknown)
            return nullptr;
        created = new EnhancedPathNamedParameter(id, this);
    }
    m_parameters.insert(text, created);
    return created;
}

// --- evaluation -------------------------------------------------------------------------------

double EnhancedPathShape::evaluateReference(const QString& reference)
{
    if (reference.isEmpty())
        return 0.0;
    const QChar first = reference.at(0);
    if (first == QLatin1Char('?')) {
        const QString name = reference.mid(1);
        // During a rebuild the modifiers stay fixed, so a formula used by many commands needs to
        // be evaluated just once.
        if (m_cacheResults) {
            const auto cached = m_resultCache.constFind(name);
            if (cached != m_resultCache.constEnd())
                return cached.value();
        }
        EnhancedPathFormula* formula = m_formulae.value(name, nullptr);
        if (!formula)
            return 0.0;
        const double value = formula->evaluate();
        if (m_cacheResults)
            m_resultCache.insert(name, value);
        return value;
    }
    if (first == QLatin1Char('$')) {
        bool ok = false;
        int index = reference.mid(1).toInt(&ok);
        // An unreadable index falls back to modifier 0; modifyReference() does the same, so
        // reading and writing reach the same modifier.
        if (!ok)
            index = 0;
        if (index < 0 || index >= m_modifiers.size())
            return 0.0;
        return m_modifiers.at(index);
    }
    // Plain names are looked up through a temporary parameter; a name that is not known gives 0.
    return EnhancedPathNamedParameter(reference, this).evaluate();
}

double EnhancedPathShape::evaluateConstantOrReference(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : evaluateReference(text);
}

void EnhancedPathShape::modifyReference(const QString& reference, double value)
{
    if (!reference.startsWith(QLatin1Char('$')))
        return;
    bool ok = false;
    int index = reference.mid(1).toInt(&ok);
    if (!ok)
        index = 0;
    if (index >= 0 && index < m_modifiers.size())
        m_modifiers[index] = value;
}

QRect EnhancedPathShape::viewBox() const
{
    return m_viewBox;
}

// Clearing on both switches drops values from earlier modifiers. Writing a modifier does not clear
// the cache, so keep it on only while none changes. updatePath() leaves it off after a rebuild.
void EnhancedPathShape::enableResultCache(bool enable)
{
    m_resultCache.clear();
    m_cacheResults = enable;
}

// --- geometry ---------------------------------------------------------------------------------

void EnhancedPathShape::updatePath(const QSizeF& size)
{
    if (!isParametricShape())
        return;
    clear();
    m_resultCache.clear();
    m_cacheResults = true;
    for (EnhancedPathCommand* command : qAsConst(m_commands))
        command->execute();
    m_resultCache.clear();
    m_cacheResults = false;

    qreal scale = 1;
    const bool stretched = useStretchPoints(size, scale);
    // Measured after stretching but before the matrix is applied, so it is in view box units. The
    // mirror centre and the factors in setSize() depend on that.
    m_viewBound = outline().boundingRect();

    m_mirrorMatrix.reset();
    // QTransform applies the last call first: move the centre to the origin, flip, move back. With
    // a centre at x = 50, a point at 10 lands on 90.
    m_mirrorMatrix.translate(m_viewBound.center().x(), m_viewBound.center().y());
    m_mirrorMatrix.scale(m_mirrorHorizontally ? -1 : 1, m_mirrorVertically ? -1 : 1);
    m_mirrorMatrix.translate(-m_viewBound.center().x(), -m_viewBound.center().y());

    const QTransform offset = QTransform::fromTranslate(m_viewBoxOffset.x(), m_viewBoxOffset.y());
    // In a product the left matrix acts first, so mirroring comes before scaling and the offset
    // last. A stretched path already has its new proportions and takes one uniform scale in place
    // of m_viewMatrix.
    const QTransform matrix = stretched ? m_mirrorMatrix * (QTransform::fromScale(scale, scale) * offset)
                                        : m_mirrorMatrix * m_viewMatrix * offset;
    for (PathSubpath* subpath : qAsConst(m_subpaths))
        for (PathPoint* point : qAsConst(*subpath))
            point->map(matrix);

    QList<QPointF> list;
    for (EnhancedPathHandle* handle : qAsConst(m_enhancedHandles))
        list.append(matrix.map(handle->position()));
    setHandles(list);
    normalize();
}

// Changes the points of the path in place, and sets scale for the caller to apply. The value -1
// means that a stretch point is not set, and both must be set. When the result is false the caller
// must ignore scale.
bool EnhancedPathShape::useStretchPoints(const QSizeF& size, qreal& scale)
{
    if (m_pathStretchPointX == -1 || m_pathStretchPointY == -1)
        return false;
    const int w = m_viewBox.width();
    const int h = m_viewBox.height();
    // An empty view box or size has no aspect ratio to keep.
    if (w <= 0 || h <= 0 || !(size.width() > 0) || !(size.height() > 0) || !std::isfinite(size.width()) ||
        !std::isfinite(size.height()))
        return false;
    const qreal viewRatio = w / h;
    const qreal sizeRatio = size.width() / size.height();
    bool moved = false;
    // A point moves as a whole, and only if it and both its control points lie at or beyond the
    // stretch point.
    auto shift = [this, &moved](bool horizontal, qreal stretchPoint, qreal delta) {
        for (PathSubpath* subpath : qAsConst(m_subpaths)) {
            for (PathPoint* point : qAsConst(*subpath)) {
                auto along = [horizontal](const QPointF& p) { return horizontal ? p.x() : p.y(); };
                if (along(point->point()) < stretchPoint || along(point->controlPoint1()) < stretchPoint ||
                    along(point->controlPoint2()) < stretchPoint)
                    continue;
                const QTransform move = horizontal ? QTransform::fromTranslate(delta, 0) : QTransform::fromTranslate(0, delta);
                point->map(move);
                moved = true;
            }
        }
    };
    if (sizeRatio > viewRatio) {
        // Widens the path in view box units first: a 100 by 100 box at size 400 by 200 shifts by
        // 400 * 100 / 200 - 100 = 100, and scale 2 then turns 200 by 100 into 400 by 200.
        shift(true, m_pathStretchPointX, size.width() * h / size.height() - w);
        scale = size.height() / h;
    } else if (sizeRatio < viewRatio) {
        shift(false, m_pathStretchPointY, size.height() * w / size.width() - h);
        scale = size.width() / w;
    } else {
        return false;
    }
    return moved;
}

void EnhancedPathShape::setSize(const QSizeF& newSize)
{
    ParameterShape::setSize(newSize);
    // Factors are relative to the bounds from the last rebuild: 200 wide set to 400 gives 2. A
    // flat path, such as a horizontal line, keeps factor 1 in that direction to avoid dividing by
    // zero. The matrix must be set before updatePath(), which uses it.
    const qreal sx = m_viewBound.width() == 0 ? 1 : newSize.width() / m_viewBound.width();
    const qreal sy = m_viewBound.height() == 0 ? 1 : newSize.height() / m_viewBound.height();
    m_viewMatrix.reset();
    m_viewMatrix.scale(sx, sy);
    updatePath(newSize);
}

// Keeps the stored offset in step with what the base class reports, since updatePath() and
// shapeToViewbox() both rely on it.
QPointF EnhancedPathShape::normalize()
{
    const QPointF offset = ParameterShape::normalize();
    m_viewBoxOffset -= offset;
    return offset;
}

void EnhancedPathShape::setMirrorHorizontally(bool mirror)
{
    if (m_mirrorHorizontally == mirror)
        return;
    m_mirrorHorizontally = mirror;
    updatePath(size());
}

void EnhancedPathShape::setMirrorVertically(bool mirror)
{
    if (m_mirrorVertically == mirror)
        return;
    m_mirrorVertically = mirror;
    updatePath(size());
}

// Takes effect at the next updatePath(); nothing is rebuilt here.
void EnhancedPathShape::setPathStretchPointX(qreal x)
{
    m_pathStretchPointX = x;
}

void EnhancedPathShape::setPathStretchPointY(qreal y)
{
    m_pathStretchPointY = y;
}

// Runs the mapping of an unstretched path backwards, offset first. With scale 2, offset (10, 0)
// and no mirroring, (30, 0) becomes (10, 0).
QPointF EnhancedPathShape::shapeToViewbox(const QPointF& point) const
{
    return (m_mirrorMatrix * m_viewMatrix).inverted().map(point - m_viewBoxOffset);
}

// Publishes plain view box positions, without the matrix that updatePath() applies to them.
void EnhancedPathShape::evaluateHandles()
{
    QList<QPointF> list;
    for (EnhancedPathHandle* handle : qAsConst(m_enhancedHandles))
        list.append(handle->position());
    setHandles(list);
}

// An unknown id is ignored. The drag writes parameters only; the path's points stay as they are
// until updatePath() runs.
void EnhancedPathShape::moveHandleAction(int handleId, const QPointF& point, Qt::KeyboardModifiers)
{
    EnhancedPathHandle* handle = m_enhancedHandles.value(handleId, nullptr);
    if (!handle)
        return;
    handle->changePosition(shapeToViewbox(point));
}

// --- handle -----------------------------------------------------------------------------------

EnhancedPathHandle::EnhancedPathHandle(EnhancedPathShape* parent) : m_parent(parent) {}

EnhancedPathHandle::~EnhancedPathHandle() = default;

// parameter() returns null for a text that names nothing, so a handle can exist without a usable
// position.
bool EnhancedPathHandle::hasPosition() const
{
    return m_positionX && m_positionY;
}

void EnhancedPathHandle::setPosition(EnhancedPathParameter* x, EnhancedPathParameter* y)
{
    m_positionX = x;
    m_positionY = y;
}

void EnhancedPathHandle::setRangeX(EnhancedPathParameter* minX, EnhancedPathParameter* maxX)
{
    m_minimumX = minX;
    m_maximumX = maxX;
}

void EnhancedPathHandle::setRangeY(EnhancedPathParameter* minY, EnhancedPathParameter* maxY)
{
    m_minimumY = minY;
    m_maximumY = maxY;
}

void EnhancedPathHandle::setPolarCenter(EnhancedPathParameter* x, EnhancedPathParameter* y)
{
    m_polarX = x;
    m_polarY = y;
}

void EnhancedPathHandle::setRadiusRange(EnhancedPathParameter* minRadius, EnhancedPathParameter* maxRadius)
{
    m_minRadius = minRadius;
    m_maxRadius = maxRadius;
}

bool EnhancedPathHandle::isPolar() const
{
    return m_polarX && m_polarY;
}

QPointF EnhancedPathHandle::position()
{
    if (!hasPosition())
        return QPointF(0, 0);
    const QPointF p(m_positionX->evaluate(), m_positionY->evaluate());
    if (!isPolar())
        return p;
    // For a polar handle the first parameter is the angle in degrees and the second the radius: 90
    // and 10 about (50, 50) give (50, 60).
    const double a = p.x() * kPi / 180;
    const double r = p.y();
    return QPointF(m_polarX->evaluate() + r * std::cos(a), m_polarY->evaluate() + r * std::sin(a));
}

void EnhancedPathHandle::changePosition(const QPointF& position)
{
    if (!hasPosition())
        return;
    if (isPolar()) {
        const QPointF centre(m_polarX->evaluate(), m_polarY->evaluate());
        const QPointF d = position - centre;
        double r = std::sqrt(d.x() * d.x() + d.y() * d.y());
        double a = std::atan2(d.y(), d.x());
        // atan2 returns negative angles for half of the circle; adding a full turn gives 0 to 360
        // degrees, so an offset of (0, -10) is stored as 270 and not -90.
        if (a < 0)
            a += 2 * kPi;
        if (m_minRadius)
            r = qMax(r, m_minRadius->evaluate());
        // The maximum is applied last, so it wins if the limits contradict each other.
        if (m_maxRadius)
            r = qMin(m_maxRadius->evaluate(), r);
        m_positionX->modify(a * 180 / kPi);
        m_positionY->modify(r);
        return;
    }
    double x = position.x();
    double y = position.y();
    if (m_minimumX)
        x = qMax(x, m_minimumX->evaluate());
    if (m_maximumX)
        x = qMin(m_maximumX->evaluate(), x);
    if (m_minimumY)
        y = qMax(y, m_minimumY->evaluate());
    if (m_maximumY)
        y = qMin(m_maximumY->evaluate(), y);
    // All limits are read before the first write, so a limit that depends on a dragged modifier
    // still uses its old value. Parameters that are not modifiers ignore the write: a handle at
    // "10 $0" moves along y only.
    m_positionX->modify(x);
    m_positionY->modify(y);
}

} // namespace KStudio
