/*
 * Passes the names to EffectModel and keeps the library pointer without owning it.
 */
#include "libeffect/model/BaseEffect.h"

BaseEffect::BaseEffect(LibEffect* library, const QString& categoryName, const QString& effectName)
    : EffectModel(categoryName, effectName), m_library(library)
{
}

BaseEffect::~BaseEffect() = default;
