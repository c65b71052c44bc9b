// Linked into every desktop test program: each of its test cases runs on an X server of its own
// (started by the test main), so the pointer it moves and the keys it types reach its own
// windows only, whatever runs beside it.
extern "C" const char* const tqTestScreens = "1920x1080x24";
