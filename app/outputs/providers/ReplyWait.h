#pragma once
// Waiting for one network reply in a local event loop, user input held back: until the reply
// finishes, is deleted, or timeoutMs pass. The caller tells which from a QPointer to the reply
// and isFinished().
//
// Thread: the thread of the reply's manager.

class QNetworkReply;

void waitForReply(QNetworkReply* reply, int timeoutMs);
