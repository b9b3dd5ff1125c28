// The fields of the two assignment dialogs and how their text maps to the
// settings: the gamepad dialog shows and takes button numbers, the keyboard
// dialog virtual-key codes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "game/base/settings.h"
#include "game/input/input_dialog_ids.h"

namespace bkm {

struct PadField {
  int id;
  uint32_t PadButtons::*mask;
};
// In tab order; the focus steps from the last back to the first.
constexpr std::array<PadField, 6> kPadFields{{
    {IDC_ASSIGN_ATACK, &PadButtons::atack},
    {IDC_ASSIGN_RELOAD, &PadButtons::reload},
    {IDC_ASSIGN_SHOT_MODE, &PadButtons::shotMode},
    {IDC_ASSIGN_SHIFT, &PadButtons::shift},
    {IDC_ASSIGN_RTURN, &PadButtons::rTurn},
    {IDC_ASSIGN_LTURN, &PadButtons::lTurn},
}};

struct KeyField {
  int id;
  uint32_t KeyAssignments::*key;
};
constexpr std::array<KeyField, 10> kKeyFields{{
    {IDC_ASSIGN_ATACK, &KeyAssignments::atack},
    {IDC_ASSIGN_RELOAD, &KeyAssignments::reload},
    {IDC_ASSIGN_SHOT_MODE, &KeyAssignments::shotMode},
    {IDC_ASSIGN_SHIFT, &KeyAssignments::shift},
    {IDC_ASSIGN_RTURN, &KeyAssignments::rTurn},
    {IDC_ASSIGN_LTURN, &KeyAssignments::lTurn},
    {IDC_ASSIGN_FORWARD, &KeyAssignments::forward},
    {IDC_ASSIGN_BACK, &KeyAssignments::back},
    {IDC_ASSIGN_RIGHT, &KeyAssignments::right},
    {IDC_ASSIGN_LEFT, &KeyAssignments::left},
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
