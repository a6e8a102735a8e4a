// ExtCtrls: the extended controls — panels and radio groups.
#pragma once

#include <memory>
#include <string>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/ws/WSExtCtrls.h"

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
ZOR_DECLARE_ENUM(TBevelCut);
using TBevelWidth = int;
using TBorderWidth = int;

// A container with bevels and a centred caption.
class TCustomPanel : public TCustomControl {
  ZOR_CLASS(TCustomPanel)
  explicit TCustomPanel(TComponent* AOwner);
  // Appearance settings, kept as state: the caption's place, the bevels and border, and
  // how it repaints.
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment AValue);
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut AValue);
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut AValue);
  TBevelWidth BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(TBevelWidth AValue);
  TBorderWidth BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(TBorderWidth AValue) { FBorderWidth = AValue; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle AValue) { FBorderStyle = AValue; }
  bool FullRepaint() const { return FFullRepaint; }
  void SetFullRepaint(bool AValue) { FFullRepaint = AValue; }
  bool Locked() const { return FLocked; }
  void SetLocked(bool AValue) { FLocked = AValue; }
  // Fired after every change of size.
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  TNotifyEvent OnResize;
  void PushState(uint8_t AWhat) override;

private:
  TAlignment FAlignment = taCenter;
  TBevelCut FBevelInner = bvNone;
  TBevelCut FBevelOuter = bvRaised;
  TBevelWidth FBevelWidth = 1;
  TBorderWidth FBorderWidth = 0;
  TBorderStyle FBorderStyle = bsNone;
  bool FFullRepaint = true;
  bool FLocked = false;
};

class TPanel : public TCustomPanel {
  ZOR_CLASS(TPanel)
  using TCustomPanel::TCustomPanel;
};

// A group of radio buttons made from a list of captions; at most one is chosen.
class TCustomRadioGroup : public TCustomGroupBox {
  ZOR_CLASS(TCustomRadioGroup)
  explicit TCustomRadioGroup(TComponent* AOwner);
  ~TCustomRadioGroup() override;

  // The captions of the buttons.
  TStrings* Items() const;
  void SetItems(TStrings* AValue);
  // The chosen button; -1: none. NOTE: a value below -1 sets -1 and one beyond the last
  // button sets the last (-1 when there are none). While the group is read from a form file
  // the value is kept as it is (its Items follow it there) and clamped when reading ends.
  // A change runs OnClick. Removing items keeps it within the buttons that remain.
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int AValue);
  // At least 1, at most 16.
  int Columns() const { return FColumns; }
  void SetColumns(int AValue);
  void Loaded() override;
  void PushState(uint8_t AWhat) override;

protected:
  // The user chose a button.
  void WSChanged() override;

private:
  void ItemsChanged(TObject* Sender);
  std::unique_ptr<TStringList> FItems;
  int FItemIndex = -1;
  int FColumns = 1;
};

class TRadioGroup : public TCustomRadioGroup {
  ZOR_CLASS(TRadioGroup)
  using TCustomRadioGroup::TCustomRadioGroup;
};
