#pragma once
// Effect classes announce themselves here by class name, so the facade's registry table (which
// fixes the registered names, categories and their display order) can create them without
// including every family's headers. An effect source file ends with
//
//     TQ_EFFECT_CLASS(FastBlur)
//
// which requires the constructor FastBlur(LibEffect*, const QString& category, const QString& name).

#include <QString>
#include <QStringList>

class BaseEffect;
class LibEffect;

using EffectCreator = BaseEffect* (*)(LibEffect* library, const QString& category, const QString& name);

class EffectClassRegistry {
public:
    // Called during static initialisation of the library; always true.
    static bool add(const char* className, EffectCreator creator);
    // The creator of a class, or null when no class of that name is built into the library.
    static EffectCreator find(const QString& className);
    static QStringList classNames();
};

#define TQ_EFFECT_CLASS_CONCAT2(a, b) a##b
#define TQ_EFFECT_CLASS_CONCAT(a, b) TQ_EFFECT_CLASS_CONCAT2(a, b)
#define TQ_EFFECT_CLASS(Class)                                                                              \
    namespace {                                                                                              \
    const bool TQ_EFFECT_CLASS_CONCAT(s_effectClass_, Class) = EffectClassRegistry::add(                    \
        #Class, [](LibEffect* library, const QString& category, const QString& name) -> BaseEffect* {      \
            return new Class(library, category, name);                                                      \
        });                                                                                                  \
    }
