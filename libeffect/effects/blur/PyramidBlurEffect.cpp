/*
 * Ties rendering to a successful build: initializePyramid has to return true before renderLevels
 * hands out the shared level list, and a null list means nothing can be blurred.
 */
#include "libeffect/effects/blur/PyramidBlurEffect.h"

#include "libeffect/core/LibEffect.h"

PyramidBlurEffect::PyramidBlurEffect(LibEffect* library, const QString& category, const QString& name)
    : BaseEffect(library, category, name)
{
}

PyramidBlurEffect::~PyramidBlurEffect() = default;

bool PyramidBlurEffect::initializePyramid(const char* fragment)
{
    // The short circuit leaves the mixing program unbuilt when the pyramid's own programs fail.
    if (!m_pyramid.initialize() || !setFragmentShader(QString::fromLatin1(fragment)))
        return false;
    initialized = true;
    return true;
}

const QList<GLFramebufferObject*>* PyramidBlurEffect::renderLevels(GLFramebufferObject* target,
                                                                   GLFramebufferObject* source, const QRect& rect)
{
    if (!initialized || !isLinked() || !target || !source || !library() || rect.width() <= 0 ||
        rect.height() <= 0)
        return nullptr;
    const QList<GLFramebufferObject*>& levels = library()->blurFbos();
    // Only the length is tested, not the entries.
    return levels.size() < PyramidBlur::LevelCount ? nullptr : &levels;
}
