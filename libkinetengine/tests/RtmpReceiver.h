#pragma once
// nginx with the RTMP module on 127.0.0.1 at a free port, for tests that stream: what is
// published to the application "live" is recorded into folder/rec/<key>.flv. The server stops
// when the object goes.

#include "libkinetengine/tests/EngineRunFixture.h"
#include "testsupport/RtmpServer.h"

namespace enginetest {

using RtmpReceiver = tqtest::RtmpServer;

} // namespace enginetest
