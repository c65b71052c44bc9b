#pragma once
// The kind of codec preset a picker or an editor handles: streaming presets default to 44.1 kHz
// and 128 kbit/s audio, recording presets to 48 kHz and 192 kbit/s and offer two higher video
// bit rates.

enum class PresetMode { Streaming = 0, Recording = 1 };
