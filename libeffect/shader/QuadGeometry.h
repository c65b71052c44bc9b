#pragma once
// The textured quad every shader effect draws: four 2D points with one 2D texture coordinate
// each, drawn as a triangle strip from client memory (attribute 0 = position, attribute 1 =
// texture coordinate, 16 bytes per vertex).

#include <QtOpenGL/qgl.h>

struct QuadVertex {
    float x;
    float y;
    float s;
    float t;
};

struct QuadAttribute {
    int tupleSize;
    GLenum type;
};

class QuadGeometry {
public:
    static constexpr int VertexCount = 4;
    static constexpr int AttributeCount = 2;
    static constexpr int Stride = sizeof(QuadVertex);

    const QuadAttribute& attribute(int index) const { return m_attributes[index]; }
    int attributeCount() const { return AttributeCount; }
    int vertexCount() const { return VertexCount; }
    int indexCount() const { return 0; }
    GLenum drawingMode() const { return GL_TRIANGLE_STRIP; }
    int stride() const { return Stride; }

    QuadVertex* vertices() { return m_vertices; }
    const QuadVertex* vertices() const { return m_vertices; }
    const void* vertexData() const { return m_vertices; }

private:
    QuadAttribute m_attributes[AttributeCount] = {{2, GL_FLOAT}, {2, GL_FLOAT}};
    QuadVertex m_vertices[VertexCount] = {};
};
