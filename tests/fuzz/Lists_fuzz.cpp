// Fuzzes the readers of column data and of list and tree item data: any bytes either load
// and read back the same, or raise EReadError and leave what was loaded before.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/vcl/ComCtrlsViews.h"
#include "platform/vcl/DBGrids.h"

namespace {

void Check(bool ACondition) {
  if (!ACondition) std::abort();
}

std::string ColumnBytes(const TDBGridColumns& C) {
  TMemoryStream S;
  C.SaveToStream(S);
  return std::string(reinterpret_cast<const char*>(S.Memory()), static_cast<size_t>(S.Size()));
}

void LoadColumns(TDBGridColumns& C, const std::string& ABytes) {
  TMemoryStream S;
  S.WriteBuffer(ABytes.data(), static_cast<int64_t>(ABytes.size()));
  S.SetPosition(0);
  C.LoadFromStream(S);
  Check(S.Position() <= S.Size());
}

void FillColumns(TDBGridColumns& C) {
  TColumn* Col = C.Add();
  Col->SetFieldName("ID");
  Col->Title()->SetCaption("Number");
  C.Add()->SetWidth(7);
}

void FillList(TListItems& L) {
  TListItem* I = L.Add();
  I->SetCaption("a");
  I->SubItems()->Add("b");
  L.Add()->SetImageIndex(2);
}

void FillTree(TTreeNodes& N) {
  TTreeNode* A = N.Add(nullptr, "a");
  N.AddChild(N.AddChild(A, "b"), "c");
  N.Add(nullptr, "d");
}

// One reader: how to fill a target, take its snapshot, and load bytes into it.
template <class T, class Fill, class Snap, class LoadBytes>
void Run(const std::string& ABytes, T& ATarget, Fill AFill, Snap ASnap, LoadBytes ALoad) {
  AFill(ATarget);
  const std::string Before = ASnap(ATarget);
  try {
    ALoad(ATarget, ABytes);
  } catch (const EReadError&) {
    Check(ASnap(ATarget) == Before);
    return;
  }
  const std::string After = ASnap(ATarget);
  ALoad(ATarget, After);
  Check(ASnap(ATarget) == After);
}

// A valid layout with bytes set by the input: (position low, position high, value) triples,
// then a last byte, if any, that cuts the layout short.
std::string Mutated(std::string AValid, const std::string& AInput) {
  size_t I = 0;
  for (; I + 3 <= AInput.size(); I += 3) {
    const size_t Pos = (static_cast<uint8_t>(AInput[I]) | static_cast<uint8_t>(AInput[I + 1]) << 8) % AValid.size();
    AValid[Pos] = AInput[I + 2];
  }
  if (I < AInput.size()) AValid.resize(static_cast<uint8_t>(AInput[I]) % AValid.size());
  return AValid;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const int Reader = Data[0] % 3;
  const bool FromValid = (Data[0] / 3) % 2 == 1;
  const std::string Input(reinterpret_cast<const char*>(Data + 1), Size - 1);

  if (Reader == 0) {
    TDBGridColumns Valid(nullptr);
    FillColumns(Valid);
    const std::string Bytes = FromValid ? Mutated(ColumnBytes(Valid), Input) : Input;
    TDBGridColumns Target(nullptr);
    Run(Bytes, Target, FillColumns, ColumnBytes, LoadColumns);
  } else if (Reader == 1) {
    TListItems Valid(nullptr);
    FillList(Valid);
    const std::string Bytes = FromValid ? Mutated(ListItemsToData(Valid), Input) : Input;
    TListItems Target(nullptr);
    Run(Bytes, Target, FillList, ListItemsToData, [](TListItems& L, const std::string& B) { ListItemsFromData(L, B); });
  } else {
    TTreeNodes Valid(nullptr);
    FillTree(Valid);
    const std::string Bytes = FromValid ? Mutated(TreeNodesToData(Valid), Input) : Input;
    TTreeNodes Target(nullptr);
    Run(Bytes, Target, FillTree, TreeNodesToData, [](TTreeNodes& N, const std::string& B) { TreeNodesFromData(N, B); });
  }
  return 0;
}
