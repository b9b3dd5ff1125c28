// The game's sound: the engine over the wave-out device and kernel threads.
// The device and the threading outlive the engine, whose destructor still
// stops its thread through them.
#pragma once

#include "game/sound/sound_engine.h"
#include "game/sound/win32/win32_threading.h"
#include "game/sound/win32/winmm_wave_out.h"

namespace bkm {

struct Win32Sound {
  WinmmWaveOut device;
  Win32Threading threading;
  SoundEngine engine{device, threading};
};

}  // namespace bkm
