#include "app/studio/dialogs/ExportDialog.h"

#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"

#include <QImage>
#include <QMutexLocker>
#include <QPainter>
#include <QTimer>

ExportDialog::ExportDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExportDialog"));
    setModal(true);
}

void ExportDialog::exportClip()
{
    QTimer::singleShot(0, this, &QDialog::reject);
}

bool ExportDialog::exportImage(const QString& path)
{
    LibKinetStudio* library = LibKinetStudio::instance();
    KStudio::SceneManager* document = library ? library->sceneManager() : nullptr;
    KStudio::SceneEditor* scene = document ? document->currentScene() : nullptr;
    const QRect canvas = KStudio::GraphicsScene::canvasRect();
    if (!scene || !scene->graphicsScene() || canvas.isEmpty() || path.isEmpty())
        return false;
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        KinetEngine* engine = KinetEngine::instance();
        QMutexLocker lock(engine ? engine->canvasChangeMutex() : nullptr);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        scene->graphicsScene()->render(&painter, QRectF(image.rect()), QRectF(canvas), Qt::KeepAspectRatio);
    }
    return image.save(path);
}
