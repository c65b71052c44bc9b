/*
 * Makes clock objects from property maps and paints their text through a frame-buffer of their
 * own. The bound setters resize the object to its current text and raise m_textDirty, and the next
 * paint on an OpenGL painter swaps that flag for false and renders the text again. A text that
 * changes because time passes is noticed in paint(), which posts updateRect() through m_relay.
 * Time and running state live in m_face; the end of a countdown comes back through stopped(),
 * which sets "stop" and then tells the listener.
 */
#include "libkinetstudio/media/ClockEditor.h"

#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/shapes/PostscriptPaintDevice.h"

#include "libcommon/gl/GLWrappers.h"
#include "libkinetengine/gpu/FboRetirement.h"

#include <QFontMetricsF>
#include <QImage>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace KStudio {

namespace {

QString uiFontFamily()
{
    // Without a library instance or its system manager, Qt's default font family is used.
    LibKinetStudio* library = LibKinetStudio::instance();
    if (library && library->systemManager())
        return library->systemManager()->defaultFont().family();
    return QFont().family();
}

bool paintsOnGl(QPainter* painter)
{
    // The engine type alone is not enough: renderText() takes its OpenGL functions from the
    // current context, so there must be one.
    QPaintEngine* engine = painter->paintEngine();
    return engine && (engine->type() == QPaintEngine::OpenGL2 || engine->type() == QPaintEngine::OpenGL) &&
           QOpenGLContext::currentContext();
}

} // namespace

ClockEditorFactory::ClockEditorFactory(SceneManager* manager) : ShapeEditorFactory(manager)
{
    m_typeName = QStringLiteral("Clock");
    m_editorType = 212;
    m_iconFileName = QStringLiteral("node.svg");
    // The ClockEditor constructor looks these ids up by the same spelling; an id missing here
    // leaves the matching property pointer null there.
    const struct {
        const char* id;
        const char* group;
        PropertyType type;
    } table[] = {
        {"clockType", "Clock::ClockType", PT_INT},       {"formatType", "Clock::FormatType", PT_STRING},
        {"finishActionType", "Clock::FinishActionType", PT_INT},
        {"fontFamily", "Clock::FontFamily", PT_STRING},  {"fontSize", "Clock::FontSize", PT_INT},
        {"fontBold", "Clock::FontBold", PT_BOOL},        {"fontItalic", "Clock::FontItalic", PT_BOOL},
        {"duration", "Clock::Duration", PT_INT},         {"stop", "Clock::Stop", PT_BOOL},
    };
    for (const auto& d : table)
        addPropertyDefinition(QString::fromLatin1(d.id), QString::fromLatin1(d.group),
                              QString::fromLatin1(d.id) + QStringLiteral(" of the object."), d.type, true, true, true);
}

BaseEditorFactory* ClockEditorFactory::duplicate()
{
    auto* copy = new ClockEditorFactory(m_sceneManager);
    copy->setRegistrationIndex(registrationIndex());
    return copy;
}

BaseEditor* ClockEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    auto* clock = new ClockEditor(this);
    // "init" marks a newly made object and is taken out of the map before createProperties() reads
    // it. Such an object gets a unique name and the alias "Clock"; without the marker the names
    // come from the values alone.
    if (values.remove(QStringLiteral("init")) > 0) {
        const QString id = createUniqueID();
        values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, id, QString()});
        clock->setName(id);
        clock->setAliasName(QObject::tr("Clock"));
        values.insert(QStringLiteral("aliasName"), PropertyValue{PT_STRING, clock->aliasName(), QString()});
    }
    clock->createProperties(values);
    clock->initParent(parent ? *parent : nullptr);
    ++m_objectCount;
    // The qualified calls bring Qt's own item state in line with the properties that were just
    // created.
    clock->QGraphicsItem::setSelected(clock->isSelected());
    clock->QGraphicsItem::setVisible(clock->isVisible());
    return clock;
}

void ClockEditorFactory::fitToCanvas(QMap<QString, PropertyValue>& values, double widthRatio)
{
    // The comparison is written as not greater than 0 so that a ratio that is not a number also
    // leaves the size alone.
    const auto size = values.find(QStringLiteral("fontSize"));
    if (size == values.end() || !size->value.isValid() || !(widthRatio > 0))
        return;
    // A size of no points is drawn at 1 as it is: it stays as stored.
    const int stored = size->value.toInt();
    if (stored <= 0)
        return;
    // 100 points at a ratio of 0.5 become 50; 1 point at 0.3 rounds to 0 and is lifted to 1.
    const int points = std::max(1, int(std::lround(stored * widthRatio)));
    // Value and text form are changed together so that they do not disagree.
    size->value = points;
    size->text = QString::number(points);
}

ClockEditor::ClockEditor(BaseEditorFactory* factory) : ShapeEditor(factory), m_face(this)
{
    m_objectType = ObjectClock;
    m_childAcceptTypes = ObjectTypes(0x3FFA3F40);
    m_animationTypes = AnimationTypes(0x101FFA);
    using C = ClockEditor;
    // Each property is made only when the factory defines it. The value given to bound() is the
    // default: a stopped time-of-day clock at 100 points, with a timer length of 300000 ms, which
    // is five minutes.
    auto def = [this](const char* id) { return m_factory->getPropertyDefinition(QString::fromLatin1(id)); };
    auto add = [this](auto* p) {
        m_properties.addProperty(p);
        return p;
    };
    if (auto* d = def("clockType"))
        m_clockType = add(Property<int>::bound<C, &C::setClockType>(d, 0, this));
    if (auto* d = def("formatType"))
        m_formatType = add(Property<QString>::bound<C, &C::setFormatType>(d, QStringLiteral("h:mm AP"), this));
    if (auto* d = def("finishActionType"))
        m_finishActionType = add(Property<int>::bound<C, &C::setFinishAction>(d, 0, this));
    if (auto* d = def("fontFamily"))
        m_fontFamily = add(Property<QString>::bound<C, &C::setFontFamily>(d, uiFontFamily(), this));
    if (auto* d = def("fontSize"))
        m_fontSize = add(Property<int>::bound<C, &C::setFontSize>(d, 100, this));
    if (auto* d = def("fontBold"))
        m_fontBold = add(Property<bool>::bound<C, &C::setFontBold>(d, false, this));
    if (auto* d = def("fontItalic"))
        m_fontItalic = add(Property<bool>::bound<C, &C::setFontItalic>(d, false, this));
    if (auto* d = def("duration"))
        m_duration = add(Property<int>::bound<C, &C::setDuration>(d, 300000, this));
    if (auto* d = def("stop"))
        m_stop = add(Property<bool>::bound<C, &C::setStop>(d, true, this));
}

ClockEditor::~ClockEditor()
{
    // Cleared first, so that nothing reads a listener from an object that is going away.
    timerListener = nullptr;
    // Deleting a frame-buffer takes its OpenGL context, and none is assumed to be current here, so
    // the buffer is handed over with a null context.
    FboRetirement::release(m_textFbo, nullptr);
    m_textFbo = nullptr;
}

void ClockEditor::setClockType(const int& type)
{
    if (m_clockType)
        m_clockType->setValue(type, true);
}

bool ClockEditor::setClockType(PropertyBase*, const int& type)
{
    // The face comes first because updateRect() measures the text it gives. Types other than
    // countdown and stopwatch leave the timer as it was.
    m_face.rebuild(type, duration());
    updateRect();
    m_textDirty = true;
    return true;
}

bool ClockEditor::setFormatType(PropertyBase*, const QString&)
{
    updateRect();
    m_textDirty = true;
    return true;
}

bool ClockEditor::setFontFamily(PropertyBase*, const QString&)
{
    updateRect();
    // A new font leaves the string as it is, so the comparison with m_lastText in paint() would
    // not notice it; the flag is what brings the new rendering.
    m_textDirty = true;
    return true;
}

bool ClockEditor::setFontSize(PropertyBase*, const int&)
{
    updateRect();
    m_textDirty = true;
    return true;
}

bool ClockEditor::setFontBold(PropertyBase*, const bool&)
{
    updateRect();
    m_textDirty = true;
    return true;
}

bool ClockEditor::setFontItalic(PropertyBase*, const bool&)
{
    updateRect();
    m_textDirty = true;
    return true;
}

bool ClockEditor::setDuration(PropertyBase*, const int& ms)
{
    m_face.setDuration(ms);
    updateRect();
    m_textDirty = true;
    return true;
}

bool ClockEditor::setStop(PropertyBase*, const bool& on)
{
    // Only true touches the timer and takes it back to its start. False leaves it as it is, which
    // lets play() store false without losing the time reached.
    if (on)
        m_face.reset();
    updateRect();
    m_textDirty = true;
    return true;
}

bool ClockEditor::setFill(PropertyBase* property, const FillStyle& style)
{
    // The fill is baked into the text frame-buffer, so a new fill needs a new rendering although
    // the text is the same. The same goes for the outline below.
    m_textDirty = true;
    return ShapeEditor::setFill(property, style);
}

bool ClockEditor::setStroke(PropertyBase* property, const StrokeStyle& style)
{
    m_textDirty = true;
    return ShapeEditor::setStroke(property, style);
}

void ClockEditor::play(bool on)
{
    // Pausing also makes "stop" false: a paused timer holds its time, while a stopped one has been
    // reset.
    m_face.play(on);
    setStop(false);
}

void ClockEditor::stopped()
{
    // From inside the timer's reading, on the painting thread: the property and the
    // listener belong to the user-interface thread.
    m_relay.post([this] {
        // Storing true runs the bound setter, which resets the face, before the listener hears of
        // the end.
        setStop(true);
        // Loaded once into a local, so that clearing the listener between the test and the call
        // cannot turn the pointer null.
        if (TimerCallback* listener = timerListener.load())
            listener->stopped();
    });
}

unsigned ClockEditor::contentPictures()
{
    const int type = clockType();
    // Asking for the text can itself end a countdown that has run out, and so lead to stopped().
    // It is computed before m_seenMutex is taken, which keeps that callback outside the lock.
    const QString text = type >= 0 && type <= 2 ? currentText() : QString();
    QMutexLocker lock(&m_seenMutex);
    // The seen text starts empty, so the texts 10:00, 10:00, 10:01 give the counts 1, 1, 2.
    if (text != m_seenText) {
        m_seenText = text;
        ++m_textsSeen;
    }
    return m_textsSeen;
}

QFont ClockEditor::font() const
{
    // Built anew each time: the painting thread and the user-interface thread both ask.
    QFont font(fontFamily());
    // Qt rejects point sizes of 0 or less, so those are shown at 1.
    font.setPointSize(fontSize() > 0 ? fontSize() : 1);
    font.setWeight(fontBold() ? QFont::Bold : QFont::Normal);
    font.setStyle(fontItalic() ? QFont::StyleItalic : QFont::StyleNormal);
    return font;
}

void ClockEditor::updateRect()
{
    const int type = clockType();
    const QString text = type >= 0 && type <= 2 ? currentText() : QString();
    // Measured on measuringDevice(), as in paint() and renderText(), so that the rectangle and the
    // rendered glyphs agree whatever the painter's resolution.
    const QFontMetricsF metrics(font(), measuringDevice());
    const qreal w = metrics.horizontalAdvance(text);
    const qreal h = metrics.height();
    // The left edge stays at x 0, so a longer text grows to the right. The top is a whole number:
    // a height of 45 gives -22, and the rectangle reaches down to 23.
    const QRectF rect(0, -int(h / 2), w, h);
    setNativeRect(rect);
    setBaseRect(rect);
}

void ClockEditor::load(bool on)
{
    if (isLoaded())
        return;
    const int type = clockType();
    // The timer is made from the stored type and duration before updateRect() asks for its text.
    m_face.rebuild(type, duration());
    setNativeRect(QRectF(0, 0, 0, 0));
    setBaseRect(QRectF(0, 0, 0, 0));
    updateRect();
    ShapeEditor::load(on);
}

void ClockEditor::unLoad()
{
    if (isLoaded())
        ShapeEditor::unLoad();
}

void ClockEditor::renderText(int width, int height)
{
    // Needs a current context and an m_textFbo of at least width by height; paint() sees to both
    // and brackets the call with native painting.
    GLFramebufferObject* fbo = m_textFbo;
    fbo->bind();
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    // The whole buffer is cleared, not just the text's part: it may be larger than this text and
    // still hold the end of a wider one.
    gl->glViewport(0, 0, fbo->width(), fbo->height());
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    fbo->release();

    // Bound to the measuring device so that points turn into the same number of pixels here as in
    // the metrics.
    const QFont textFont(font(), measuringDevice());
    const QFontMetricsF metrics(textFont, measuringDevice());
    QPainterPath path;
    // addText() places the baseline, so an offset of the ascent puts the top of the line at y 0.
    path.addText(QPointF(0, metrics.ascent()), textFont, m_clockText);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends this painter before the image is drawn from.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(pen());
        painter.setBrush(brush());
        painter.drawPath(path);
    }
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    QPainter painter(fbo);
    // Turns y into height - y. A painter on a frame-buffer counts rows from the top and OpenGL
    // from the bottom, so the text starts at OpenGL's row 0 even when the buffer is taller than
    // the text.
    painter.translate(0, fbo->height());
    painter.scale(1, -1);
    // Upside down: the text's first row lands in the frame-buffer's row 0.
    painter.drawImage(0, 0, image);
    painter.end();
}

void ClockEditor::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!SourceLayer::showsNow(this))
        return;
    const int type = clockType();
    if (type >= 0 && type <= 2)
        m_clockText = currentText();
    if (m_clockText.isEmpty())
        return;
    const QFontMetricsF metrics(font(), measuringDevice());
    // Rounded up so that a fraction is not cut off: an advance of 120.3 needs 121 columns.
    const int w = int(std::ceil(metrics.horizontalAdvance(m_clockText)));
    const int h = int(std::ceil(metrics.height()));
    if (m_clockText != m_lastText) {
        m_lastText = m_clockText;
        // The rectangle is a property: it changes on the user-interface thread.
        m_relay.post([this] { updateRect(); });
        // Set here and not left to updateRect(), which runs later and does not raise the flag.
        m_textDirty = true;
        setNeedUpdateCache(true);
    }
    // On another kind of painter nothing is drawn, and m_textDirty stays set for the next OpenGL
    // paint.
    if (w <= 0 || h <= 0 || !paintsOnGl(painter))
        return;
    // Made for the widest text so far: a text of changing width (milliseconds in a
    // proportional font) does not make a new frame-buffer every frame.
    if (!m_textFbo || m_textFbo->width() < w || m_textFbo->height() < h) {
        // Each side only grows: a 200 by 50 buffer and a 180 by 60 text give 200 by 60.
        const QSize size(m_textFbo ? std::max(w, m_textFbo->width()) : w,
                         m_textFbo ? std::max(h, m_textFbo->height()) : h);
        FboRetirement::release(m_textFbo, QOpenGLContext::currentContext());
        painter->beginNativePainting();
        m_textFbo = new GLFramebufferObject(size, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
        painter->endNativePainting();
        ++m_fboAllocations;
        // The new buffer holds no text yet, even if the text has not changed.
        m_textDirty = true;
    }
    // The flag is cleared before rendering, so a property changed meanwhile raises it again and
    // gets its own rendering at the next paint.
    if (m_textDirty.exchange(false)) {
        painter->beginNativePainting();
        renderText(w, h);
        painter->endNativePainting();
    }
    SourceLayer::drawTexture(painter, this, m_textFbo->texture(), m_textFbo->size());
}

} // namespace KStudio
