#pragma once
// The one thread of the process on which the secret service is asked. QtKeychain runs its jobs
// one at a time through a queue object that lives on the thread that starts the first one, and
// libsecret answers on the GLib context of the thread that asked: every job of the process is
// made, started, answered and deleted here, from the first request to the application's end
// (the thread ends as the application object goes; calls posted later are dropped). Nobody
// waits for the service: a job's end tells its request, on this thread.
//
// Thread: post() from any thread; the calls run in order on the secret service's thread.

#include <functional>

namespace SecretServiceThread {

// Runs the call on the thread (started on the first call); false, the call dropped, once the
// thread has ended or when there is no application object.
bool post(std::function<void()> call);

} // namespace SecretServiceThread
