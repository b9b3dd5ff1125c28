#include "game/graphics/win32/panel.h"

#include <string>

#include "common/win32/gdi_owners.h"
#include "common/win32/wide_text.h"
#include "game/graphics/panel.h"

namespace bkm {

namespace {

constexpr int kFontHeight = 16;

OwnedFont PanelFont() {
  return OwnedFont(CreateFontW(kFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_TT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, nullptr));
}

void TextAt(HDC dc, int32_t x, int32_t y, const std::string& text) {
  const std::wstring wide = WideFromCp932(text.c_str());
  TextOutW(dc, x, y, wide.c_str(), static_cast<int>(wide.size()));
}

// A row changes only the text colour and the brush; DrawHud puts both back
// once. (Saving and restoring the context for each row would select the font
// again with every restore, which Wine pays for with a look-up of the X
// resources each time.)
void DrawRow(HDC dc, int32_t panelLeft, const PanelRow& row) {
  const int32_t y = PanelRowTop(row.position);
  SetTextColor(dc, row.colour);
  // The device context's own brush, coloured for the mark: no brush is made
  // for each row of each frame.
  SetDCBrushColor(dc, TeamColour(row.team));
  Ellipse(dc, panelLeft + kPanelMarkLeft, y, panelLeft + kPanelMarkLeft + kPanelMarkSize, y + kPanelMarkSize);
  TextAt(dc, panelLeft + kPanelTextLeft, y, row.text);
}

}  // namespace

void DrawHud(HDC dc, const World& world, SessionState state) {
  const OwnedFont font = PanelFont();
  if (!font) return;
  const int32_t left = world.setting.viewWidth, height = world.setting.viewHeight;
  const RECT panel{left, 0, left + kPanelWidth, height};
  FillRect(dc, &panel, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  FrameRect(dc, &panel, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(dc, kPanelWhite);
  const Selection selectedFont(dc, font.Get());
  const PanelContent content = MakePanelContent(world, state);
  for (const PanelStatusLine& line : content.status) {
    TextAt(dc, left + kPanelStatusLeft, height - line.fromBottom, line.text);
  }
  const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(DC_BRUSH));
  const COLORREF oldBrushColour = GetDCBrushColor(dc);
  for (const PanelRow& row : content.rows) DrawRow(dc, left, row);
  SetDCBrushColor(dc, oldBrushColour);
  SelectObject(dc, oldBrush);
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
}

}  // namespace bkm
