// Draws the fog mask that the library compiles in as ":/resources/fog.png": a 512 x 512 white
// picture whose alpha is a soft, cloud-like fractal noise (five octaves of smoothly
// interpolated lattice noise that wraps at the picture's edges, so the mask tiles).
// Usage: tq_fog_generator <output.png>

#include <QImage>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

const int kSize = 512;

// A repeatable pseudo-random value in 0..1 for a lattice point.
double lattice(int x, int y, int period)
{
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + 0x9e3779b9u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return double(h & 0xffffff) / double(0xffffff);
}

double fade(double t)
{
    return t * t * (3.0 - 2.0 * t);
}

double valueNoise(double x, double y, int period)
{
    const int x0 = int(std::floor(x));
    const int y0 = int(std::floor(y));
    const double fx = fade(x - x0);
    const double fy = fade(y - y0);
    const double a = lattice(x0, y0, period);
    const double b = lattice(x0 + 1, y0, period);
    const double c = lattice(x0, y0 + 1, period);
    const double d = lattice(x0 + 1, y0 + 1, period);
    const double top = a + (b - a) * fx;
    const double bottom = c + (d - c) * fx;
    return top + (bottom - top) * fy;
}

double fbm(double u, double v)
{
    double sum = 0.0;
    double amplitude = 0.5;
    double norm = 0.0;
    int period = 4;
    for (int octave = 0; octave < 5; ++octave) {
        sum += amplitude * valueNoise(u * period, v * period, period);
        norm += amplitude;
        amplitude *= 0.5;
        period *= 2;
    }
    return sum / norm;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    for (int y = 0; y < kSize; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kSize; ++x) {
            const double n = fbm(double(x) / kSize, double(y) / kSize);
            // Spread the mid tones so the clouds have clear gaps, softly.
            double a = (n - 0.3) / 0.45;
            a = a < 0.0 ? 0.0 : (a > 1.0 ? 1.0 : a);
            a = a * a * (3.0 - 2.0 * a);
            row[x] = qRgba(255, 255, 255, int(std::lround(a * 255.0)));
        }
    }
    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
