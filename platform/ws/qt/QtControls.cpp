// QtControls: the Qt peers of the Controls unit's kinds (a plain window control, one that
// paints itself), the parent widget of a peer, and keys.
#include <QWidget>

#include "platform/ws/qt/QtWidgetSet.h"

namespace ZorQt {

QWidget* ParentWidget(const ZorWS::TWSCreateParams& AParams) {
  auto* P = dynamic_cast<TPeerBase*>(AParams.Parent);
  return P ? P->ClientWidget() : nullptr;
}

namespace {

// The component library's virtual-key code of a Qt key; 0 for none.
uint16_t VirtualKey(int AKey) {
  if ((AKey >= Qt::Key_A && AKey <= Qt::Key_Z) || (AKey >= Qt::Key_0 && AKey <= Qt::Key_9))
    return static_cast<uint16_t>(AKey);
  if (AKey >= Qt::Key_F1 && AKey <= Qt::Key_F24) return static_cast<uint16_t>(0x70 + (AKey - Qt::Key_F1));
  static const std::pair<int, uint16_t> Keys[] = {
      {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},   {Qt::Key_Backtab, 0x09}, {Qt::Key_Return, 0x0D},
      {Qt::Key_Enter, 0x0D},     {Qt::Key_Escape, 0x1B}, {Qt::Key_Space, 0x20},  {Qt::Key_PageUp, 0x21},
      {Qt::Key_PageDown, 0x22},  {Qt::Key_End, 0x23},    {Qt::Key_Home, 0x24},   {Qt::Key_Left, 0x25},
      {Qt::Key_Up, 0x26},        {Qt::Key_Right, 0x27},  {Qt::Key_Down, 0x28},   {Qt::Key_Insert, 0x2D},
      {Qt::Key_Delete, 0x2E}};
  for (const auto& [Q, VK] : Keys)
    if (Q == AKey) return VK;
  return 0;
}

}  // namespace

bool KeyToControl(ZorWS::IWSEvents* AEvents, QKeyEvent* AEvent) {
  const uint16_t Key = VirtualKey(AEvent->key());
  if (!Key) return false;
  const Qt::KeyboardModifiers M = AEvent->modifiers();
  // The shift state as the component library counts it (Controls.h's ssShift, ssAlt, ssCtrl).
  uint32_t Shift = 0;
  if (M & Qt::ShiftModifier) Shift |= 1u << 0;
  if (M & Qt::AltModifier) Shift |= 1u << 1;
  if (M & Qt::ControlModifier) Shift |= 1u << 2;
  return AEvents->WSKeyDown(Key, Shift);
}

namespace {

// A window control of no kind of its own: a plain widget that holds its children.
class TQtWinControl final : public TPeer<QWidget, ZorWS::TWSControl> {
public:
  using TPeer::TPeer;
};

}  // namespace

ZOR_QT_PEER("TWinControl", TQtWinControl);

}  // namespace ZorQt
