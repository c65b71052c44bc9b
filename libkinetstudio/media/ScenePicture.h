#pragma once
// What changes a scene's picture by itself, with no change of its document: the new pictures its
// objects' content brings (a source's frames, a clock's texts; BaseEditor::contentPictures) and
// the filters that draw a new picture at every render (animated grain;
// BaseEffect::changesEachRender). Only what the scene shows at its current frame counts: an
// object that is visible, under visible parents, within its frame range; an effect that is
// visible, within its own frame range, on such an object.
//
// Thread: where the scene is drawn (the engine's processing thread, under the canvas-change
// mutex).

class LibEffect;

namespace KStudio {

class SceneEditor;

namespace ScenePicture {

// The sum of the content pictures of the objects shown now: it moves whenever one of them
// brought a new picture (or one more or one fewer is shown).
unsigned contentPictures(SceneEditor* scene);
// Whether an effect shown now draws a new picture at every render (asked of effects); false
// without a library.
bool changesEachRender(SceneEditor* scene, const LibEffect* effects);

} // namespace ScenePicture

} // namespace KStudio
