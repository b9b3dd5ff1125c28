// The fields of the two assignment dialogs and how their text maps to the
// settings: the gamepad dialog shows and takes button numbers, the keyboard
// dialog virtual-key codes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "game/shell/settings.h"

namespace bkm {

struct PadField {
  int id;
  uint32_t PadButtons::*mask;
};
// In tab order; the focus steps from the last back to the first.
constexpr std::array<PadField, 6> kPadFields{{
    {1032, &PadButtons::atack},
    {1033, &PadButtons::reload},
    {1034, &PadButtons::shotMode},
    {1035, &PadButtons::shift},
    {1036, &PadButtons::rTurn},
    {1037, &PadButtons::lTurn},
}};

struct KeyField {
  int id;
  uint32_t KeyAssignments::*key;
};
constexpr std::array<KeyField, 10> kKeyFields{{
    {1032, &KeyAssignments::atack},
    {1033, &KeyAssignments::reload},
    {1034, &KeyAssignments::shotMode},
    {1035, &KeyAssignments::shift},
    {1036, &KeyAssignments::rTurn},
    {1037, &KeyAssignments::lTurn},
    {1038, &KeyAssignments::forward},
    {1039, &KeyAssignments::back},
    {1040, &KeyAssignments::right},
    {1041, &KeyAssignments::left},
}};

// The number of the highest set bit (mask 8 → 3); 0 for mask 0.
int HighestBitNumber(uint32_t mask);
// A button number typed or captured into a field, as a mask: 1 << (n mod 32).
uint32_t PadMaskFromField(std::string_view text);
// A virtual-key code as typed; empty or not a number gives 0, which no key produces.
uint32_t KeyCodeFromField(std::string_view text);
// The gamepad field that takes the focus after `id` has captured a button;
// 0 when `id` is not one of them.
int NextPadField(int id);

}  // namespace bkm
