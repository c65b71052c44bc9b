#pragma once
// Helpers for the effect-family tests: create an effect by class name, render it on a small
// picture and read the result back, and compare parameter definitions with a table.

#include "libeffect/core/EffectClassRegistry.h"
#include "libeffect/core/LibEffect.h"
#include "libeffect/model/BaseEffect.h"
#include "libeffect/tests/EffectTestSupport.h"
#include "testsupport/ImageCompare.h"

#include <QImage>
#include <QVector>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace familytest {

constexpr int kWidth = 128;
constexpr int kHeight = 72;

// An initialised effect of the class, or null with a test failure.
inline std::unique_ptr<BaseEffect> create(const char* className, LibEffect* library = nullptr,
                                          const char* category = "Test", const char* name = nullptr)
{
    EffectCreator creator = EffectClassRegistry::find(QString::fromLatin1(className));
    EXPECT_NE(creator, nullptr) << className << " is not built into the library";
    if (!creator)
        return nullptr;
    std::unique_ptr<BaseEffect> effect(
        creator(library, QString::fromLatin1(category), QString::fromLatin1(name ? name : className)));
    EXPECT_TRUE(effect->initialize()) << className;
    return effect;
}

// A copy of the effect's own model with value i's number replaced.
inline EffectModel withNumber(const EffectModel& model, int i, double value)
{
    EffectModel m(model.categoryName(), model.effectName());
    QList<EffectValue> values = model.values();
    values[i].value = value;
    m.setValues(values);
    return m;
}

inline EffectModel withChecked(const EffectModel& model, int i, bool checked)
{
    EffectModel m(model.categoryName(), model.effectName());
    QList<EffectValue> values = model.values();
    values[i].checked = checked;
    m.setValues(values);
    return m;
}

inline EffectModel withText(const EffectModel& model, int i, const QString& text)
{
    EffectModel m(model.categoryName(), model.effectName());
    QList<EffectValue> values = model.values();
    values[i].text = text;
    m.setValues(values);
    return m;
}

inline EffectModel withColour(const EffectModel& model, int i, const QColor& colour)
{
    EffectModel m(model.categoryName(), model.effectName());
    QList<EffectValue> values = model.values();
    values[i].color = colour;
    m.setValues(values);
    return m;
}

inline EffectModel ownModel(BaseEffect* effect)
{
    EffectModel m(effect->categoryName(), effect->effectName());
    m.setValues(effect->values());
    return m;
}

struct RenderSetup {
    // The layer rectangle; empty means the whole picture.
    QRect rect;
    float time = 0.0f;
    float progress = 0.0f;
    // The target's content before the draw (premultiplied RGBA).
    QColor clear{0, 0, 0, 0};
};

// Renders the effect with source = picture (top-down, premultiplied bytes as given) into a
// cleared target of the same size and returns the target read back top-down.
inline QImage render(BaseEffect* effect, const QImage& picture, const EffectModel& model,
                     const RenderSetup& setup = RenderSetup())
{
    auto source = effecttest::makeFbo(picture.width(), picture.height());
    auto target = effecttest::makeFbo(picture.width(), picture.height());
    effecttest::fillFbo(source.get(), picture);
    effecttest::clearFbo(target.get(), setup.clear.red(), setup.clear.green(), setup.clear.blue(),
                         setup.clear.alpha());
    effecttest::bindForDraw(target.get());
    const QMatrix4x4 matrix = LibEffect::pixelMatrix(picture.width(), picture.height());
    const QRect rect = setup.rect.isNull() ? QRect(0, 0, picture.width(), picture.height()) : setup.rect;
    effect->render(target.get(), source.get(), nullptr, rect, matrix, model, setup.time, setup.progress);
    target->release();
    return tqtest::readFramebuffer(target.get());
}

inline QImage premultiplied(int width, int height)
{
    // Bytes are stored as given (already premultiplied); the plain format keeps pixelColor raw.
    return QImage(width, height, QImage::Format_RGBA8888);
}

// A test picture: opaque colour ramps with a band of half-transparent pixels at the bottom.
inline QImage colourRamp(int width = kWidth, int height = kHeight)
{
    QImage img = premultiplied(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int r = (x * 255) / (width - 1);
            const int g = (y * 255) / (height - 1);
            const int b = ((x + y) * 7) % 256;
            if (y >= height - 8) {
                const int a = 128;
                img.setPixelColor(x, y, QColor(r * a / 255, g * a / 255, b * a / 255, a));
            } else {
                img.setPixelColor(x, y, QColor(r, g, b, 255));
            }
        }
    }
    return img;
}

inline QImage solid(int r, int g, int b, int a = 255, int width = kWidth, int height = kHeight)
{
    QImage img = premultiplied(width, height);
    img.fill(QColor(r, g, b, a));
    return img;
}

// One parameter definition as transcribed from the effect's documentation.
struct ParameterRow {
    const char* name;
    int kind; // EffectValue::Kind
    double minimum;
    double maximum;
    double value;          // numbers
    bool checked;          // switches
    const char* items;     // lists: items joined by '|'
    const char* selected;  // lists
    QRgb colour;           // colours (ARGB)
};

inline ParameterRow number(const char* name, double minimum, double maximum, double value)
{
    return ParameterRow{name, EffectValue::Number, minimum, maximum, value, false, "", "", 0};
}
inline ParameterRow toggle(const char* name, bool checked)
{
    return ParameterRow{name, EffectValue::Switch, 0, 0, 0, checked, "", "", 0};
}
inline ParameterRow list(const char* name, const char* items, const char* selected)
{
    return ParameterRow{name, EffectValue::List, 0, 0, 0, false, items, selected, 0};
}
inline ParameterRow colour(const char* name, QRgb argb)
{
    return ParameterRow{name, EffectValue::Colour, 0, 0, 0, false, "", "", argb};
}

struct EffectRow {
    const char* className;
    QVector<ParameterRow> parameters;
    double extentFactor;
    bool fullFrame;
};

inline void expectParameters(const EffectRow& row)
{
    SCOPED_TRACE(row.className);
    auto effect = create(row.className);
    if (!effect)
        return;
    const QList<EffectValue>& values = effect->values();
    ASSERT_EQ(values.size(), row.parameters.size());
    EXPECT_DOUBLE_EQ(effect->extentFactor(), row.extentFactor);
    EXPECT_EQ(effect->isFullFrame(), row.fullFrame);
    for (int i = 0; i < values.size(); ++i) {
        const EffectValue& v = values[i];
        const ParameterRow& p = row.parameters[i];
        SCOPED_TRACE(p.name);
        EXPECT_EQ(v.name, QString::fromLatin1(p.name));
        EXPECT_EQ(v.comment, QString::fromLatin1(p.name));
        EXPECT_EQ(v.type, p.kind);
        switch (p.kind) {
        case EffectValue::Number:
            EXPECT_DOUBLE_EQ(v.minimum, p.minimum);
            EXPECT_DOUBLE_EQ(v.maximum, p.maximum);
            EXPECT_DOUBLE_EQ(v.value, p.value);
            break;
        case EffectValue::Switch:
            EXPECT_EQ(v.checked, p.checked);
            break;
        case EffectValue::List:
            EXPECT_EQ(v.items.join('|'), QString::fromLatin1(p.items));
            EXPECT_EQ(v.text, QString::fromLatin1(p.selected));
            break;
        case EffectValue::Colour:
            EXPECT_EQ(v.color.rgba(), p.colour);
            break;
        default:
            ADD_FAILURE() << "unexpected kind";
        }
    }
}

inline int channel(const QImage& img, int x, int y, int c)
{
    const QColor p = img.pixelColor(x, y);
    switch (c) {
    case 0:
        return p.red();
    case 1:
        return p.green();
    case 2:
        return p.blue();
    default:
        return p.alpha();
    }
}

} // namespace familytest
