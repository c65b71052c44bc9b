// The output, recording, streaming, grab and output-delay commands of the dispatcher. These
// need the output, recording and streaming setup dialogs, which come with the output work;
// until then a change of these values only reaches the delegates.

#include "app/control/CommandManager.h"

void CommandManager::streaming(const Model&) {}

void CommandManager::recordingResult(int) {}

void CommandManager::streamingResult(int) {}
