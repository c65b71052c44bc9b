#pragma once
// Scene files that could not be opened, told to the operator. Outside a batch each one is told
// at once in a warning box; while a batch is open (a project load) they are collected and told
// together in one box when the outermost batch ends, so that a load never stalls on a box per
// file.
//
// Thread: the user-interface thread.

#include <QString>
#include <QStringList>

#include <functional>

namespace SceneLoadFailures {

// Collects the failures for as long as it lives; batches nest.
class Batch {
public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
};

// The scene file at path cannot be opened.
void report(const QString& path);
// The files collected by the open batches so far.
QStringList pending();

// Shows the box: title, text, and the files (one line each) as its details. Tests may install
// their own (null: the warning box again).
using Teller = std::function<void(const QString& title, const QString& text, const QStringList& files)>;
void setTeller(Teller teller);

} // namespace SceneLoadFailures
