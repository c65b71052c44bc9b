#pragma once
// The table of user-selectable effects: category, registered name and the factory that makes
// the effect, in display order. Entries whose class is not part of the library yet carry no
// factory and are skipped when the library initialises; an effect class joins the registry by
// announcing itself with TQ_EFFECT_CLASS (EffectClassRegistry.h) under the class name the
// table gives.
//
// The system passes that come from effect families (the feather, shadow, fast gaussian blur
// and bob deinterlace passes) are looked up here by name the same way.

#include <QString>
#include <QStringList>
#include <QVector>

class BaseEffect;
class LibEffect;

using EffectFactory = BaseEffect* (*)(LibEffect* library, const QString& categoryName, const QString& effectName);

template <typename T>
BaseEffect* makeEffect(LibEffect* library, const QString& categoryName, const QString& effectName)
{
    return new T(library, categoryName, effectName);
}

struct EffectRegistration {
    const char* category;
    const char* name;
    const char* className; // the class created under the name
    EffectFactory create;  // null while the effect's class is not in the library
};

namespace EffectRegistry {

// The 13 categories in menu order.
const QStringList& categories();
// Every registered effect in registration (display) order.
const QVector<EffectRegistration>& effects();
// Factory of a system pass made by an effect family ("Feather", "DropShadow", "InnerShadow",
// "FastGaussianBlur", "BobDeinterlace"); null while that class is not in the library.
EffectFactory systemPass(const char* name);
// The category every system pass is created under.
inline const char* systemCategory() { return "System"; }

} // namespace EffectRegistry
