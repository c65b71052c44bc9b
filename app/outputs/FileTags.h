#pragma once
// The file name a recording's pattern gives now: the same expansion the muxer uses when it
// opens the file, so what the naming dialog shows is the name that is written.
//
// Thread: any; reads the clock.

#include <QString>

class CodecPreset;

QString tagFromPreset(CodecPreset* preset, bool withExtension);
