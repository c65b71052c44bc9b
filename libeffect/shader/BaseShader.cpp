/*
 * Builds one GLSL program from vertex and fragment text and draws a textured quad with it.
 * setFragmentShader scans both texts for attributes and samplers, then compiles and links; the
 * scan decides attribute locations and texture units, so it has to run before the build. A draw
 * puts the source frame-buffers into the slots, computes the quad's corners, binds textures and
 * matrix, and issues the strip. The drawing calls bind neither the program nor a target: both must
 * be current already.
 */
#include "libeffect/shader/BaseShader.h"

#include <QDebug>
#include <QGLContext>
#include <QRegExp>

namespace {

const char* const kVertexName = "qt_Vertex";
const char* const kTexCoordName = "qt_MultiTexCoord0";
const char* const kPlaceholderName = "";

const char* const kDefaultVertex =
    "uniform highp mat4 qt_ModelViewProjectionMatrix;\n"
    "attribute highp vec4 qt_Vertex;\n"
    "attribute highp vec2 qt_MultiTexCoord0;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "void main()\n"
    "{\n"
    "    qt_TexCoord0 = qt_MultiTexCoord0;\n"
    "    gl_Position = qt_ModelViewProjectionMatrix * qt_Vertex;\n"
    "}\n";

const char* const kDefaultFragment =
    "varying highp vec2 qt_TexCoord0;\n"
    "uniform lowp sampler2D source;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2D(source, qt_TexCoord0);\n"
    "}\n";

// The declaration pattern, compiled once. QRegExp keeps its match state in the object, so each
// scan works on its own copy (copies share the compiled pattern).
const QRegExp& declarationPattern()
{
    // The precision word is matched but not captured, so "uniform lowp sampler2D source;" gives
    // uniform, sampler2D and source. Only the first name of a comma-separated list is captured, so
    // each sampler needs a declaration of its own.
    static const QRegExp pattern(
        "\\b(attribute|uniform)\\b\\s*\\b(?:lowp|mediump|highp)?\\b\\s*\\b(\\w+)\\b\\s*\\b(\\w+)");
    return pattern;
}

int indexOfName(const QVector<const char*>& names, const char* name)
{
    for (int i = 0; i < names.size(); ++i)
        if (qstrcmp(names[i], name) == 0)
            return i;
    return -1;
}

} // namespace

const char* BaseShader::defaultVertexShader()
{
    return kDefaultVertex;
}

const char* BaseShader::defaultFragmentShader()
{
    return kDefaultFragment;
}

BaseShader::BaseShader()
    : GLFunctions(QGLContext::currentContext())
{
}

BaseShader::~BaseShader()
{
    reset();
    delete m_program;
}

void BaseShader::setVertexShader(const QString& source)
{
    m_vertexSource = source;
    m_defaultVertexShader = false;
}

bool BaseShader::setFragmentShader(const QString& source)
{
    // The same text again repeats the earlier result, so a failed text is not compiled or logged
    // twice. Without a program this shortcut is off, so a call that failed for lack of a context
    // can be retried with the same text.
    if (m_program && source == m_fragmentSource)
        return m_linked;

    m_fragmentSource = source;
    reset();
    updateProperties();

    if (m_program && m_program->programId() == 0) {
        delete m_program;
        m_program = nullptr;
        m_linked = false;
    }
    if (!m_program) {
        if (!QGLContext::currentContext()) {
            qWarning("BaseShader::renderEffect - Creating GLShaderProgram failed!");
            return false;
        }
        initializeGLFunctions(QGLContext::currentContext());
        m_program = new GLShaderProgram(static_cast<QObject*>(nullptr));
    }
    if (!m_program->isLinked() || m_programDirty)
        updateShaderProgram();
    return m_linked;
}

// Keeps the program object but empties it. The slots go too, so frame-buffers assigned earlier are
// forgotten and must be passed again before the next draw.
void BaseShader::reset()
{
    if (m_program)
        m_program->removeAllShaders();
    m_attributeNames.clear();
    m_slots.clear();
    m_usesMatrix = false;
    m_programDirty = true;
    m_linked = false;
}

void BaseShader::lookThroughShaderCode(const QString& code)
{
    QRegExp re = declarationPattern();
    int pos = 0;
    while ((pos = re.indexIn(code, pos)) != -1) {
        const QByteArray kind = re.cap(1).toLatin1();
        const QByteArray type = re.cap(2).toLatin1();
        const QByteArray name = re.cap(3).toLatin1();
        if (kind == "attribute") {
            if (name == kVertexName) {
                // The list stores bare pointers, so the constant goes in and not the data of name,
                // which dies with this loop pass. Position belongs at index 0 because the index
                // becomes the attribute location and selects the QuadGeometry attribute.
                m_attributeNames.insert(0, kVertexName);
            } else if (name == kTexCoordName) {
                if (m_attributeNames.isEmpty())
                    m_attributeNames.insert(0, kPlaceholderName);
                m_attributeNames.insert(qMin(1, m_attributeNames.size()), kTexCoordName);
            } else {
                qWarning("BaseShader: Attribute '%s' not recognized.", name.constData());
            }
        } else {
            if (name == "qt_ModelViewProjectionMatrix") {
                m_usesMatrix = true;
            } else if (name == "qt_Opacity") {
                // set by each effect itself
            } else if (type == "sampler2D") {
                // The slot's index is also its texture unit. updateProperties scans the vertex
                // text first, so its samplers come before those of the fragment text.
                m_slots.append(SourceSlot{nullptr, name});
            }
        }
        // One step past the keyword's first letter is enough: the word boundary in the pattern
        // stops the same keyword from matching again.
        pos += 1;
    }
}

void BaseShader::checkReferences()
{
    if (indexOfName(m_attributeNames, kVertexName) < 0)
        qWarning("BaseShader: Missing reference to 'qt_Vertex'.");
    if (indexOfName(m_attributeNames, kTexCoordName) < 0)
        qWarning("BaseShader: Missing reference to 'qt_MultiTexCoord0'.");
    if (!m_usesMatrix)
        qWarning("BaseShader: Missing reference to 'qt_ModelViewProjectionMatrix'.");
}

void BaseShader::updateProperties()
{
    lookThroughShaderCode(m_vertexSource.isEmpty() ? QString::fromLatin1(kDefaultVertex) : m_vertexSource);
    lookThroughShaderCode(m_fragmentSource.isEmpty() ? QString::fromLatin1(kDefaultFragment) : m_fragmentSource);
    checkReferences();
}

void BaseShader::updateShaderProgram()
{
    if (!m_program)
        return;
    const QString vertex = m_vertexSource.isEmpty() ? QString::fromLatin1(kDefaultVertex) : m_vertexSource;
    const QString fragment =
        m_fragmentSource.isEmpty() ? QString::fromLatin1(kDefaultFragment) : m_fragmentSource;
    const bool vertexOk = m_program->addShaderFromSourceCode(QGLShader::Vertex, vertex);
    const bool fragmentOk = m_program->addShaderFromSourceCode(QGLShader::Fragment, fragment);
    // Attribute locations take effect only at link time, so they are bound before link().
    for (int i = 0; i < m_attributeNames.size(); ++i) {
        if (m_attributeNames[i][0] != '\0')
            m_program->bindAttributeLocation(m_attributeNames[i], i);
    }
    m_linked = vertexOk && fragmentOk && m_program->link();
    if (!m_linked) {
        // Critical, not a warning: a broken program turns a layer black on air, and only
        // critical messages reach the program's own log.
        qCritical("BaseShader: Shader compilation failed:");
        qCritical("%s", qPrintable(m_program->log()));
    }
    checkReferences();
    if (m_linked) {
        // Linking sets sampler uniforms to 0, so without this loop every sampler would read unit
        // 0. Setting them needs the program bound, and it stays bound afterwards.
        m_program->bind();
        for (int i = 0; i < m_slots.size(); ++i)
            m_program->setUniformValue(m_slots[i].samplerName.constData(), i);
    }
    m_programDirty = false;
}

// Rectangles count rows from the top, GL textures from the bottom, hence the negative height.
// Example: slot 0 is 128 x 72 and sourceRect is (32, 18, 64, 36). tex becomes (0.25, 0.75, 0.5,
// -0.5), so the quad's top edge samples t 0.75 and its bottom edge t 0.25. Only slot 0's size
// counts; the quad carries a single set of coordinates for all samplers.
void BaseShader::updateGeometry(const QRectF& sourceRect, const QRectF& targetRect)
{
    QRectF tex(0.0, 1.0, 1.0, -1.0);
    if (!m_slots.isEmpty() && !wholeTexture && m_slots[0].framebuffer) {
        const QSize size = m_slots[0].framebuffer->size();
        const float invW = 1.0f / float(size.width());
        const float invH = 1.0f / float(size.height());
        tex = QRectF(sourceRect.x() * invW, 1.0 - sourceRect.y() * invH, sourceRect.width() * invW,
                     -sourceRect.height() * invH);
    }
    m_textureRect = tex;

    const float tl = float(tex.x());
    const float tt = float(tex.y());
    const float tr = float(tex.x() + tex.width());
    const float tb = float(tex.y() + tex.height());
    const float l = float(targetRect.x());
    const float t = float(targetRect.y());
    const float r = float(targetRect.x() + targetRect.width());
    const float b = float(targetRect.y() + targetRect.height());
    QuadVertex* v = m_geometry.vertices();
    v[0] = {l, t, tl, tt};
    v[1] = {r, t, tr, tt};
    v[2] = {l, b, tl, tb};
    v[3] = {r, b, tr, tb};
}

void BaseShader::bind(GLuint texture)
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Filter and wrap are stored in the texture object, so they remain on the caller's
    // frame-buffer texture after the draw.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, textureWrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, textureWrap);
}

void BaseShader::updateEffectState(const QMatrix4x4& matrix)
{
    if (!m_program)
        return;
    // Counting down leaves unit 0 active at the end when slot 0 is filled, so later texture calls
    // that pick no unit act there. An empty slot is skipped and its unit keeps its earlier
    // binding.
    for (int i = m_slots.size() - 1; i >= 0; --i) {
        if (!m_slots[i].framebuffer)
            continue;
        glActiveTexture(GL_TEXTURE0 + i);
        bind(m_slots[i].framebuffer->texture());
    }
    if (m_usesMatrix)
        m_program->setUniformValue("qt_ModelViewProjectionMatrix", matrix);
}

void BaseShader::bindGeometry()
{
    if (!m_program || m_attributeNames.isEmpty())
        return;
    const char* base = static_cast<const char*>(m_geometry.vertexData());
    int offset = 0;
    for (int i = 0; i < m_attributeNames.size() && i < m_geometry.attributeCount(); ++i) {
        if (m_attributeNames[i][0] == '\0')
            continue;
        const QuadAttribute& attr = m_geometry.attribute(i);
        if (attr.type != GL_FLOAT && attr.type != GL_FIXED)
            qWarning("Baseshader::bindGeometry() - non supported attribute type!");
        // These are client memory addresses, so no buffer may be bound to GL_ARRAY_BUFFER, or GL
        // would take them as offsets into it. With both attributes present, position starts at
        // byte 0 and the texture coordinate at byte 8 of each vertex.
        m_program->setAttributeArray(i, attr.type, base + offset, attr.tupleSize, m_geometry.stride());
        offset += attr.tupleSize * int(sizeof(float));
    }
}

void BaseShader::renderEffect(const QMatrix4x4& matrix)
{
    if (!m_program || !m_linked)
        return;
    updateEffectState(matrix);
    const int attributes = qMin(m_attributeNames.size(), m_geometry.attributeCount());
    for (int i = 0; i < attributes; ++i)
        m_program->enableAttributeArray(i);
    bindGeometry();

    if (m_defaultVertexShader) {
        glDepthMask(GL_FALSE);
        glDisable(GL_DEPTH_TEST);
    } else {
        // A custom vertex text may give fragments different depths. Depth is cleared to 0 and
        // tested with GL_GREATER, so the larger depth wins. The clear touches depth only; the
        // target's colour stays.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_GREATER);
        glDepthMask(GL_TRUE);
        glClearDepth(0.0);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    // Example: source red 0.5 with alpha 0.5 on red 0.4 gives 0.5 + 0.4 * 0.5 = 0.7 with Over, 0.9
    // with Plus and 0.5 with Replace.
    if (m_composition == Composition::Replace) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, m_composition == Composition::Plus ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    }

    glDrawArrays(m_geometry.drawingMode(), 0, m_geometry.vertexCount());
    if (m_composition != Composition::Over) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }

    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    for (int i = 0; i < attributes; ++i)
        m_program->disableAttributeArray(i);
}

// A null argument leaves its slot as it was, so the frame-buffer of an earlier draw is used again
// and must still exist.
void BaseShader::assignSources(GLFramebufferObject* source, GLFramebufferObject* source2)
{
    if (source && !m_slots.isEmpty())
        m_slots[0].framebuffer = source;
    if (source2 && m_slots.size() > 1)
        m_slots[1].framebuffer = source2;
}

void BaseShader::renderEffect(GLFramebufferObject* source, GLFramebufferObject* source2, const QRectF& rect,
                              const QMatrix4x4& matrix)
{
    assignSources(source, source2);
    updateGeometry(rect, rect);
    renderEffect(matrix);
}

void BaseShader::renderEffect(GLFramebufferObject* source, GLFramebufferObject* source2,
                              const QRectF& sourceRect, const QRectF& targetRect, const QMatrix4x4& matrix)
{
    assignSources(source, source2);
    updateGeometry(sourceRect, targetRect);
    renderEffect(matrix);
}

void BaseShader::renderEffect2(GLFramebufferObject* source, GLFramebufferObject* second, const QRectF& rect,
                               const QMatrix4x4& matrix)
{
    assignSources(source, nullptr);
    updateGeometry(rect, rect);
    renderEffect(matrix);
}

void BaseShader::renderEffect(const QVector<GLFramebufferObject*>& sources, const QRectF& sourceRect,
                              const QRectF& targetRect, const QMatrix4x4& matrix)
{
    // Unlike assignSources, this overwrites every slot: those past the end of the list become
    // null, and surplus sources are ignored.
    for (int i = 0; i < m_slots.size(); ++i)
        m_slots[i].framebuffer = i < sources.size() ? sources[i] : nullptr;
    updateGeometry(sourceRect, targetRect);
    renderEffect(matrix);
}
