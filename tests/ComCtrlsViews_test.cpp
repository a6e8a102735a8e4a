// ComCtrlsViews: tree node order, selection in list and tree views, and item data.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/ComCtrlsViews.h"
#include "FormRoundTrip.h"

namespace {

// Joins the texts in index order with single blanks, so one string comparison checks the order of
// the whole tree.
std::string Texts(const TTreeNodes& N) {
  std::string S;
  for (int I = 0; I < N.Count(); ++I) S += (I ? " " : "") + N.GetNodeFromIndex(I)->Text();
  return S;
}

// a (a1 (a1x) a2) b c (c1), built out of order.
void BuildTree(TTreeNodes& N) {
  // Add and AddFirst take a sibling, and the new node goes to the end or the front of that
  // sibling's level. AddChild and AddChildFirst take the parent, and Insert puts the node directly
  // before the given one. So "c" lands behind "b" although it is added through "a".
  TTreeNode* B = N.Add(nullptr, "b");
  TTreeNode* A = N.AddFirst(B, "a");
  TTreeNode* A2 = N.AddChild(A, "a2");
  TTreeNode* A1 = N.Insert(A2, "a1");
  N.AddChildFirst(A1, "a1x");
  TTreeNode* C = N.Add(A, "c");
  N.AddChild(C, "c1");
}

TEST(TreeNodes, IndexesRunDepthFirstParentsBeforeChildren) {
  TTreeView View(nullptr);
  TTreeNodes& N = *View.Items();
  BuildTree(N);
  EXPECT_EQ(Texts(N), "a a1 a1x a2 b c c1");
  std::string Walk;
  // GetNext crosses levels: it goes into the children first, then on to the next sibling, or to
  // that of an ancestor. The walk must therefore agree with the indexes.
  for (TTreeNode* P = N.GetFirstNode(); P; P = P->GetNext()) Walk += (Walk.empty() ? "" : " ") + P->Text();
  EXPECT_EQ(Walk, Texts(N));
  const std::vector<int> Levels = {0, 1, 2, 1, 0, 0, 1};
  for (int I = 0; I < N.Count(); ++I) {
    EXPECT_EQ(N.GetNodeFromIndex(I)->AbsoluteIndex(), I);
    EXPECT_EQ(N.GetNodeFromIndex(I)->Level(), Levels[static_cast<size_t>(I)]);
  }
  // Going back from a first child leads to its parent: c1 to c. Going back from b leads to the
  // last node of the preceding subtree, a2, not to its sibling a.
  EXPECT_EQ(N.GetNodeFromIndex(6)->GetPrev()->Text(), "c");
  EXPECT_EQ(N.GetNodeFromIndex(4)->GetPrev()->Text(), "a2");

  // Indexes close up after the subtree is gone: seven nodes less two leaves 0 to 4, so 5 is the
  // first index refused below.
  N.GetNodeFromIndex(1)->Delete();  // a1 and its child
  EXPECT_EQ(Texts(N), "a a2 b c c1");
  EXPECT_EQ(N.Count(), 5);
  EXPECT_THROW(N.GetNodeFromIndex(5), EListError);
  EXPECT_THROW(N.GetNodeFromIndex(-1), EListError);
}

TEST(TreeNodes, OneNodeIsSelectedAtATime) {
  TTreeView View(nullptr);
  BuildTree(*View.Items());
  TTreeNode* A = View.Items()->GetNodeFromIndex(0);
  TTreeNode* C1 = View.Items()->GetNodeFromIndex(6);
  A->SetSelected(true);
  C1->SetSelected(true);
  EXPECT_FALSE(A->Selected());
  EXPECT_EQ(View.Selected(), C1);
  // The selected node goes as part of its parent's subtree, not by a direct call, so clearing the
  // selection has to work for descendants too.
  C1->Parent()->Delete();
  EXPECT_EQ(View.Selected(), nullptr) << "a deleted node leaves no selection behind";
}

TEST(ListView, SelectionIsSingleUnlessMultiSelect) {
  struct TCase {
    bool Multi;
    std::vector<int> Select;  // items selected through SetState(3), in order
    std::string Expected;     // selected flags of items 0..3
  };
  const std::vector<TCase> Cases = {
      {false, {0, 2}, "0010"},
      {true, {0, 2}, "1010"},
      {false, {}, "0000"},
      {true, {3, 1, 3}, "0101"},
  };
  for (const TCase& C : Cases) {
    TListView View(nullptr);
    View.SetMultiSelect(C.Multi);
    for (int I = 0; I < 4; ++I) View.Items()->Add()->SetCaption("item" + std::to_string(I));
    // The state is set by its name here and read back below by the number 3, so both ways must
    // reach the same flag.
    for (int I : C.Select) View.Items()->Item(I)->SetState(lsSelected, true);
    std::string Got;
    for (int I = 0; I < 4; ++I) Got += View.Items()->Item(I)->GetState(3) ? '1' : '0';
    EXPECT_EQ(Got, C.Expected) << "multi " << C.Multi;
    EXPECT_EQ(View.SelCount(), static_cast<int>(std::count(Got.begin(), Got.end(), '1')));
    const size_t First = Got.find('1');
    // Selected gives the lowest selected index, not the latest choice. After selecting 3, 1 and 3
    // again the flags are "0101", SelCount is 2 and Selected is item 1.
    EXPECT_EQ(View.Selected(), First == std::string::npos ? nullptr : View.Items()->Item(static_cast<int>(First)));
  }

  TListView View(nullptr);
  View.SetMultiSelect(true);
  for (int I = 0; I < 3; ++I) View.Items()->Add()->SetSelected(true);
  View.Items()->Item(0)->SetFocused(true);
  View.Items()->Item(2)->SetFocused(true);
  EXPECT_EQ(View.ItemFocused(), View.Items()->Item(2)) << "one item has the focus";
  // All three items are selected at this point. Leaving multiple selection keeps the first one and
  // clears the others, so that the single selection rule holds at once.
  View.SetMultiSelect(false);
  EXPECT_EQ(View.SelCount(), 1);
  EXPECT_EQ(View.Selected(), View.Items()->Item(0));
  EXPECT_THROW(View.Items()->Item(0)->GetState(5), EListError);
  EXPECT_THROW(View.Items()->Item(0)->SetState(-1, true), EListError);
  // Inserting at the front shifts the other items, and their Index must follow.
  View.Items()->Insert(0)->SetCaption("new");
  EXPECT_EQ(View.Items()->Item(0)->Caption(), "new");
  EXPECT_EQ(View.Items()->Item(1)->Index(), 1);
}

// ------------------------------------------------------------ item data

std::string ListSnapshot(const TListItems& L) {
  // The subitems go in as CommaText, so that one holding a comma, such as "x,y", stays distinct
  // from two separate ones.
  std::string S;
  for (int I = 0; I < L.Count(); ++I)
    S += L.Item(I)->Caption() + "/" + std::to_string(L.Item(I)->ImageIndex()) + "/" +
         L.Item(I)->SubItems()->CommaText() + ";";
  return S;
}

// The nodes come in depth-first order, so the level in front of each text is enough to pin down
// the shape of the tree. Node 2 of the fixture gives "2a1x/7/8/-2;".
std::string TreeSnapshot(const TTreeNodes& N) {
  std::string S;
  for (int I = 0; I < N.Count(); ++I) {
    const TTreeNode* P = N.GetNodeFromIndex(I);
    S += std::to_string(P->Level()) + P->Text() + "/" + std::to_string(P->ImageIndex()) + "/" +
         std::to_string(P->SelectedIndex()) + "/" + std::to_string(P->StateIndex()) + ";";
  }
  return S;
}

// The data is chosen to strain the format: a comma and an empty text among the subitems, a null
// byte in a caption, nested nodes and a negative index.
struct TItemData : ::testing::Test {
  TListView List{nullptr};
  TTreeView Tree{nullptr};
  void SetUp() override {
    TListItem* I = List.Items()->Add();
    I->SetCaption("first");
    I->SetImageIndex(3);
    I->SubItems()->Add("x,y");
    I->SubItems()->Add("");
    // The length is given explicitly: three letters, the null and four letters make 8. Without it
    // the string would end at "nul".
    List.Items()->Add()->SetCaption(std::string("nul\0byte", 8));
    BuildTree(*Tree.Items());
    Tree.Items()->GetNodeFromIndex(2)->SetImageIndex(7);
    Tree.Items()->GetNodeFromIndex(2)->SetSelectedIndex(8);
    Tree.Items()->GetNodeFromIndex(2)->SetStateIndex(-2);
  }
};

TEST_F(TItemData, RoundTripsThroughTheDataProperty) {
  const TPropInfo* ListData = TListItems::StaticClass().FindProp("Data");
  const TPropInfo* TreeData = TTreeNodes::StaticClass().FindProp("Data");
  ASSERT_TRUE(ListData && TreeData);
  std::optional<TFormValue> LV = ListData->WriteDefined(List.Items());
  std::optional<TFormValue> TV = TreeData->WriteDefined(Tree.Items());
  ASSERT_TRUE(LV && TV);
  EXPECT_EQ(LV->Kind, TFormValue::fvBinary);

  TListView List2(nullptr);
  // This item must be gone after reading, because loading replaces the content and does not append
  // to it.
  List2.Items()->Add()->SetCaption("replaced");
  ListData->ReadDefined(List2.Items(), *LV, {});
  EXPECT_EQ(ListSnapshot(*List2.Items()), ListSnapshot(*List.Items()));
  TTreeView Tree2(nullptr);
  TreeData->ReadDefined(Tree2.Items(), *TV, {});
  EXPECT_EQ(TreeSnapshot(*Tree2.Items()), TreeSnapshot(*Tree.Items()));

  TListView Empty(nullptr);
  EXPECT_FALSE(ListData->WriteDefined(Empty.Items()).has_value()) << "no items, nothing stored";
  // The property holds binary data, so a value of another kind is refused before it is taken for
  // item data.
  EXPECT_THROW(ListData->ReadDefined(List2.Items(), TFormValue::String("x"), {}), EFilerError);
}

TEST_F(TItemData, DamagedDataRaisesAndChangesNothing) {
  const std::string ListBytes = ListItemsToData(*List.Items());
  const std::string TreeBytes = TreeNodesToData(*Tree.Items());
  // Overwrites as many bytes as With holds, so the total length stays the same. S is a copy, and
  // the good data remains usable for the next case.
  auto Patched = [](std::string S, size_t At, std::string_view With) { return S.replace(At, With.size(), With); };
  struct TCase {
    std::string Name, Bytes, Message;  // Message: expected text after "Invalid <what>: ", or ""
  };
  // Builds the same set of damaged inputs for lists and trees. Other is valid data of the opposite
  // kind, so that case is refused for its signature alone. The version sits at offset 4 and the
  // count at offset 6, low byte first: ff ff ff 7f reads as 2147483647.
  auto Cases = [&](const std::string& Good, const std::string& Other) {
    std::vector<TCase> C = {
        {"empty", "", "no data"},
        {"other kind", Other, "wrong signature"},
        {"later version", Patched(Good, 4, std::string("\x02\x00", 2)), "version 2 is not supported"},
        {"huge count", Patched(Good, 6, "\xff\xff\xff\x7f"), "count 2147483647 exceeds the data"},
        {"trailing byte", Good + "!", "1 bytes after the end"},
    };
    // Cuts the data at every length short of the whole. Which check trips depends on the cut, so
    // the message is left open and only its prefix is tested.
    for (size_t N = 1; N < Good.size(); ++N) C.push_back({"truncated at " + std::to_string(N), Good.substr(0, N), ""});
    return C;
  };
  const std::string ListBefore = ListSnapshot(*List.Items()), TreeBefore = TreeSnapshot(*Tree.Items());
  for (const TCase& C : Cases(ListBytes, TreeBytes)) {
    try {
      ListItemsFromData(*List.Items(), C.Bytes);
      ADD_FAILURE() << "list: " << C.Name << " did not raise";
    } catch (const EReadError& E) {
      EXPECT_EQ(E.Message().rfind("Invalid list item data: ", 0), 0u) << E.Message();
      if (!C.Message.empty()) {
        EXPECT_NE(E.Message().find(C.Message), std::string::npos) << C.Name << ": " << E.Message();
      }
    }
    // Compared after every case: a loader that cleared or partly filled the list before finding
    // the damage would fail here. It also means each case starts from the same content.
    EXPECT_EQ(ListSnapshot(*List.Items()), ListBefore) << C.Name;
  }
  for (const TCase& C : Cases(TreeBytes, ListBytes)) {
    try {
      TreeNodesFromData(*Tree.Items(), C.Bytes);
      ADD_FAILURE() << "tree: " << C.Name << " did not raise";
    } catch (const EReadError& E) {
      EXPECT_EQ(E.Message().rfind("Invalid tree node data: ", 0), 0u) << E.Message();
      if (!C.Message.empty()) {
        EXPECT_NE(E.Message().find(C.Message), std::string::npos) << C.Name << ": " << E.Message();
      }
    }
    EXPECT_EQ(TreeSnapshot(*Tree.Items()), TreeBefore) << C.Name;
  }
}

TEST(TreeNodes, DeepTreesNeedNoDeepStack) {
  TTreeNodes Deep(nullptr);
  TTreeNode* P = nullptr;
  // P starts out null, which gives a top-level node; after that each node becomes the only child
  // of the one before. One recursive call per level could exhaust the stack at this depth, so
  // saving, loading, assigning and freeing have to manage without.
  for (int I = 0; I < 100000; ++I) P = Deep.AddChild(P, "n");
  TTreeNodes Copy(nullptr);
  TreeNodesFromData(Copy, TreeNodesToData(Deep));
  EXPECT_EQ(Copy.Count(), 100000);
  // Checks the shape at the deep end; the count alone would also fit a flat list.
  EXPECT_EQ(Copy.GetNodeFromIndex(99999)->Parent(), Copy.GetNodeFromIndex(99998));
  Copy.Assign(&Deep);
  EXPECT_EQ(Copy.Count(), 100000);
}

using ViewForm = TFormRoundTrip;

TEST_F(ViewForm, ItemsRoundTripThroughTheFormFile) {
  TListView* List = Add<TListView>("List1");
  List->SetViewStyle(vsReport);
  List->Columns()->Add()->SetCaption("Name");
  List->Columns()->Add()->SetWidth(80);
  TListItem* I = List->Items()->Add();
  I->SetCaption("one");
  I->SubItems()->Add("1");
  TTreeView* Tree = Add<TTreeView>("Tree1");
  BuildTree(*Tree->Items());
  std::string Text;
  auto Copy = ReadBack(Text);
  // The text form of the file shows how each part is stored: item data as a binary block in
  // braces, columns as a collection in angle brackets.
  EXPECT_NE(Text.find("Items.Data = {"), std::string::npos) << Text;
  EXPECT_NE(Text.find("Columns = <"), std::string::npos) << Text;
  // The copy is a separate form with objects of its own, so its views are looked up by name.
  auto* List2 = dynamic_cast<TListView*>(Copy->FindComponent("List1"));
  auto* Tree2 = dynamic_cast<TTreeView*>(Copy->FindComponent("Tree1"));
  ASSERT_TRUE(List2 && Tree2);
  EXPECT_EQ(ListSnapshot(*List2->Items()), ListSnapshot(*List->Items()));
  EXPECT_EQ(List2->Columns()->Items(1)->Width(), 80);
  EXPECT_EQ(TreeSnapshot(*Tree2->Items()), TreeSnapshot(*Tree->Items()));
}

}  // namespace
