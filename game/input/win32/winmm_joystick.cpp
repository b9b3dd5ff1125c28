#include "game/input/win32/winmm_joystick.h"

#include <windows.h>
#include <mmsystem.h>

namespace bkm {

uint32_t WinmmJoystick::DeviceCount() { return joyGetNumDevs(); }

bool WinmmJoystick::ReadPosition(int32_t id, JoystickPosition& out) {
  if (id < 0) return false;
  JOYINFOEX info{};
  info.dwSize = sizeof info;
  info.dwFlags = JOY_RETURNALL;
  if (joyGetPosEx(static_cast<UINT>(id), &info) != JOYERR_NOERROR) return false;
  out = {info.dwXpos, info.dwYpos, info.dwButtons};
  return true;
}

bool WinmmJoystick::ReadRange(int32_t id, JoystickRange& out) {
  if (id < 0) return false;
  JOYCAPSW caps{};
  if (joyGetDevCapsW(static_cast<UINT_PTR>(id), &caps, sizeof caps) != JOYERR_NOERROR) return false;
  out = {caps.wXmin, caps.wXmax, caps.wYmin, caps.wYmax};
  return true;
}

}  // namespace bkm
