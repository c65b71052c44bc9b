#pragma once
// The "ContentsList" setting: a map from a key to the paths of the scene files the operator
// brought into a list, in the order they came. The keys are the contents browser's kinds
// ("Title", "Pip", "VirtualStudio"), a transition panel's "Transition_<layer>" and the
// transition browser's "Transition". Every writer reads the whole map, sets its own key, stores
// the whole map back (the other keys as they were) and syncs. A file that cannot be opened is
// never kept in a list: one kept before leaves it when it is refused.
//
// Thread: the user-interface thread.

#include "app/common/ProgramWindow.h"

#include <QString>
#include <QStringList>

namespace ContentsListSetting {

// The list under key; empty when the key is missing or holds no string list.
QStringList files(const QString& key);
void store(const QString& key, const QStringList& files);
// Appends path to the list under key unless the list holds it.
void keep(const QString& key, const QString& path);
// The file at path cannot be opened (why: in the operator's words): told as attempt says (with
// the other files of its pick), and taken out of the list under key.
void refuse(const QString& key, const QString& path, const QString& why, ProgramWindow::FileAttempt attempt,
            ProgramWindow::FilePick pick = ProgramWindow::NoPick);

} // namespace ContentsListSetting
