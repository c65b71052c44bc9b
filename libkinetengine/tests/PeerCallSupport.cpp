// The call test helpers of the peer bridge (a socket.io relay on 127.0.0.1, a recording
// receiver, test pictures and a decoder), built into the engine's tests as well.
#include "librtcpeer/tests/FakeRelay.cpp"
#include "librtcpeer/tests/PeerTestSupport.cpp"
#include "librtcpeer/tests/BrowserGuest.cpp"
