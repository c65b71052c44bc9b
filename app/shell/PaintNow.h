#pragma once
// Shows a widget's changes at once without running the event loop: the layout requests of the
// widget and its children are taken, then it is painted. For the window's thread while it makes
// the engine or loads a project, where the event loop must not run: it would run whatever is
// queued (timers, sockets, deferred deletions, a service's late answer) into objects that are
// half made.
//
// Thread: the user-interface thread.

class QWidget;

void paintNow(QWidget* widget);
