/*
 * Keeps four textured corners and sends them in immediate mode, while the second drawVertexBuffer
 * works out a rectangle of its own and leaves the stored corners alone.
 */
#include "libkinetengine/gpu/GLVertexBuffer.h"

#include <QtOpenGL/qgl.h>

bool GLVertexBuffer::setAt(int index, float x, float y, float z, float s, float t)
{
    if (index < 0 || index > 3)
        return false;
    m_vertices[index] = Vertex{s, t, x, y, z};
    return true;
}

void GLVertexBuffer::drawVertexBuffer(unsigned mode)
{
    // The stored z is not sent; glVertex2f places each corner at z 0.
    glBegin(mode);
    for (const Vertex& v : m_vertices) {
        glTexCoord2f(v.s, v.t);
        glVertex2f(v.x, v.y);
    }
    glEnd();
}

void GLVertexBuffer::createQuadVertexBuffer()
{
    setAt(0, -1, 1, 0, 0, 0);
    setAt(1, -1, -1, 0, 0, 1);
    setAt(2, 1, -1, 0, 1, 1);
    setAt(3, 1, 1, 0, 1, 0);
}

void GLVertexBuffer::drawVertexBuffer(int x, int y, int width, int height, unsigned mode)
{
    const float left = 2.0f * x / 1920.0f - 1.0f;
    // y counts down the frame but GL's y counts up, hence -g and a negative h: y 0 with height
    // 1080 gives edges at 1 and -1.
    const float g = 2.0f * y / 1080.0f - 1.0f;
    const float w = 2.0f * width / 1920.0f;
    const float h = -2.0f * height / 1080.0f;
    glBegin(mode);
    glTexCoord2f(-1, -1);
    glVertex2f(left, -g);
    glTexCoord2f(0, -1);
    glVertex2f(left + w, -g);
    glTexCoord2f(0, 0);
    glVertex2f(left + w, h - g);
    glTexCoord2f(-1, 0);
    glVertex2f(left, h - g);
    glEnd();
}
