#pragma once
// Four textured vertices drawn with the fixed-function pipeline.

class GLVertexBuffer {
public:
    struct Vertex {
        float s = 0, t = 0, x = 0, y = 0, z = 0;
    };

    GLVertexBuffer() = default;

    // False (nothing changed) for an index outside 0..3.
    bool setAt(int index, float x, float y, float z, float s, float t);
    const Vertex& at(int index) const { return m_vertices[index & 3]; }
    void drawVertexBuffer(unsigned mode);
    // The whole viewport with the picture upside down.
    void createQuadVertexBuffer();
    // A width x height rectangle at (x, y) of a 1920 x 1080 reference frame.
    void drawVertexBuffer(int x, int y, int width, int height, unsigned mode);

private:
    Vertex m_vertices[4];
};
