#pragma once
// The rows of the timeline, in display order, by the rules both panes share so that row i of the
// layer list lies beside row i of the track area: one row per shown object of the scene (a
// display object, or an effect that is no preview), then, with property rows on and the object
// expanded, one row per animated channel, then its children; a collapsed object hides both, and
// a "Generator" effect is never listed, nor anything below it.
//
// Thread: the user-interface thread.

#include <QList>

namespace KStudio {
class BaseLayer;
class SceneEditor;
} // namespace KStudio

namespace TimeLineRows {

enum RowKind { ObjectRow = 0, PropertyRow = 1 };

// Channel 1 stands for all channels on object rows.
constexpr int AllChannels = 1;

struct Row {
    RowKind kind = ObjectRow;
    int channel = AllChannels;
    KStudio::BaseLayer* layer = nullptr;
    int indent = 0;
};

// The keyframe channels in the order their rows are listed.
const QList<int>& channelOrder();

// Indent step of each level of children, in pixels.
constexpr int IndentStep = 15;

QList<Row> build(KStudio::SceneEditor* scene, bool showProperties);

// The objects a drag over either pane brings into scene: the drag manager's placeholders when
// key is the drag manager (a drag from outside the program), otherwise what the panel that
// started the drag put first into the scene.
QList<KStudio::BaseLayer*> draggedObjects(void* key, KStudio::SceneEditor* scene);

} // namespace TimeLineRows
