#pragma once
// Where the tickers' OSC receivers listen: the program setting "oscListenAddress" (an IPv4 or
// IPv6 address of this machine). Empty, or not an address, is the safe default: the loopback
// address, so that only programs on this machine put text on air. The setting is handed to the
// scrolling-text objects of the scenes, which open their receivers with it, and gives the
// address the roll-text item sends its own messages to.
//
// Thread: the user-interface thread.

#include <QString>

namespace OscListening {

extern const char* const kSettingKey;

// The stored address, checked: empty for the loopback default.
QString configured();
// Checks and stores an address (empty or unparsable: the loopback default) and applies it.
void store(const QString& address);
// Hands the configured address to the scrolling-text objects.
void apply();
// The address a sender on this machine reaches the receivers at.
QString sendAddress();

} // namespace OscListening
