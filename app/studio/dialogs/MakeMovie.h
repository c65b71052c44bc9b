#pragma once
// Short preview movies of a saved scene file or of an object template: QuickTime Animation
// (RLE) in ".mov" at 30 frames per second, rendered off screen and recorded by an encoder of
// its own. Scenes longer than the frame cap are sampled at a fixed step. A scene's movie is
// stored in the scene file as its scene's thumbnail clip; a template's stays in the preview
// folder under the template's base name.
//
// Thread: the user-interface thread; both calls block it, yielding to events once per frame.

#include "libkinetstudio/clipboard/ObjectTemplateData.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <vector>

class CodecPreset;

class MakeMovie : public QObject {
    Q_OBJECT
public:
    explicit MakeMovie(QObject* parent = nullptr);

    int duration() const { return m_frameCap; }
    // Renders the scene file into a movie of size and stores it in the file; false when the
    // encoder does not start, the file does not load or holds no scene.
    bool makeMovie(const QString& path, const QSize& size);
    // Renders the template's objects into a movie named after name, left in the preview folder
    // (or written to moviePath when one is given).
    bool makeTemplateMovie(const QString& path, const QString& name,
                           const std::vector<KStudio::ObjectTemplateData>* templates, const QSize& size,
                           const QString& moviePath = QString());

    // The preview encoder's settings for a movie of size written to file.
    static CodecPreset previewPreset(const QSize& size, const QString& file);
    // The frame numbers a studio scene of duration frames is previewed at, for a cap.
    static std::vector<int> previewFrames(int duration, int cap);

signals:
    void progress(int frame);

private:
    int m_frameCap;
};
