// Component model: string list change notices, ownership, notification and destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/Classes.h"

namespace {

// A component that records the notices it receives.
class TRecorder : public TComponent {
public:
  using TComponent::TComponent;
  // While this is null the component records nothing, so a recorder works as a plain component
  // until a log is attached.
  std::vector<std::string>* Log = nullptr;
  // Logs before calling the base, and adds whether AComponent still has an owner at that moment.
  // The tests use that suffix to tell when a notice is sent, not merely that it is.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Log)
      Log->push_back(Name() + (Operation == opInsert ? " insert " : " remove ") + AComponent->Name() +
                     (AComponent->Owner() ? " owned" : " free"));
    TComponent::Notification(AComponent, Operation);
  }
  // This body runs before the base destructor, so "destroy X" precedes the notices that the base
  // destructor sends out about X.
  ~TRecorder() override {
    if (Log) Log->push_back("destroy " + Name());
  }
};

// The log is attached last, so the new component records nothing about its own insertion or
// naming. Recorders already in AOwner may still log the insertion, which is why the tests clear
// the log after setting up. AOwner owns the result; with a null AOwner the caller must delete it.
TRecorder* Make(TComponent* AOwner, const std::string& AName, std::vector<std::string>* ALog) {
  auto* R = new TRecorder(AOwner);
  R->SetName(AName);
  R->Log = ALog;
  return R;
}

TEST(StringList, ChangeNoticesFollowUpdateBlocks) {
  TStringList L;
  int Fired = 0;
  L.OnChange = TNotifyEvent(nullptr, "", [&](TObject*) { ++Fired; });
  L.Add("a");
  EXPECT_EQ(Fired, 1);
  // Replacing the object of a row counts as a change, although its text stays the same.
  L.SetObjects(0, &L);
  EXPECT_EQ(Fired, 2);
  L.BeginUpdate();
  // The blocks nest. At depth two, the Add and Delete below are held back until the depth returns
  // to zero.
  L.BeginUpdate();
  L.Add("b");
  L.Delete(0);
  L.EndUpdate();
  EXPECT_EQ(Fired, 2) << "an inner EndUpdate fires nothing";
  L.EndUpdate();
  EXPECT_EQ(Fired, 3) << "the outermost EndUpdate fires once";
  L.BeginUpdate();
  L.EndUpdate();
  EXPECT_EQ(Fired, 4) << "it fires even when nothing changed";
  TStringList Src;
  Src.AddObject("x", &Src);
  Src.AddObject("y", nullptr);
  // The two old rows are replaced, not added to. Objects are carried over as the same pointers, so
  // row 0 refers to Src itself.
  L.Assign(&Src);
  EXPECT_EQ(Fired, 5) << "Assign is one update block";
  EXPECT_EQ(L.Count(), 2);
  EXPECT_EQ(L.Objects(0), &Src);
}

TEST(StringList, LookupsIgnoreCase) {
  TStringList L;
  L.Add("Edit1");
  L.AddObject("Form1", &L);
  L.Add("edit1");
  // Rows 0 and 2 both match when case is ignored; the lowest index wins.
  EXPECT_EQ(L.IndexOf("EDIT1"), 0);
  EXPECT_EQ(L.IndexOf("nope"), -1);
  EXPECT_EQ(L.IndexOfObject(&L), 1);
  // Add leaves the object of a row null, so searching for null finds the first row added without
  // one.
  EXPECT_EQ(L.IndexOfObject(nullptr), 0);
  // With three rows the valid indexes are 0 to 2, so 3 is the first one refused.
  EXPECT_THROW(L.Strings(3), EStringListError);
  EXPECT_THROW(L.Delete(-1), EStringListError);
}

TEST(StringList, TextAndCommaTextRoundTrip) {
  TStringList L;
  // "\r\n" counts as one break and a lone "\n" as another. The two in a row enclose an empty line,
  // giving "one", "two", "" and "three".
  L.SetText("one\r\ntwo\n\nthree");
  ASSERT_EQ(L.Count(), 4);
  EXPECT_EQ(L.Strings(2), "");
  // The blank after the first comma is skipped, but the one inside quotes is kept. A doubled quote
  // stands for one quote, and the trailing comma yields a last, empty item.
  L.SetCommaText("a, \"b c\",\"d\"\"e\",");
  ASSERT_EQ(L.Count(), 4);
  EXPECT_EQ(L.Strings(1), "b c");
  EXPECT_EQ(L.Strings(2), "d\"e");
  EXPECT_EQ(L.Strings(3), "");
  TStringList Back;
  Back.SetCommaText(L.CommaText());
  EXPECT_TRUE(Back.Equals(L));
}

TEST(Component, NamesAreValidAndUnique) {
  TComponent Owner(nullptr);
  auto* A = new TComponent(&Owner);
  A->SetName("Edit1");
  auto* B = new TComponent(&Owner);
  // Names are compared without regard to case among the components of one owner. A name may not
  // begin with a digit either.
  EXPECT_THROW(B->SetName("EDIT1"), EComponentError);
  EXPECT_THROW(B->SetName("1abc"), EComponentError);
  B->SetName("Edit2");
  A->SetName("edit1");  // a change of case alone is allowed
  EXPECT_EQ(Owner.FindComponent("EDIT2"), B);
  EXPECT_EQ(Owner.FindComponent(""), nullptr);
  EXPECT_EQ(Owner.FindComponent("Edit3"), nullptr);
  EXPECT_EQ(B->ComponentIndex(), 1);
}

TEST(Component, NameLookupFollowsRenamesMovesAndRemovals) {
  TComponent Owner(nullptr);
  TComponent Other(nullptr);
  std::vector<TComponent*> Made;
  for (int I = 0; I < 40; ++I) {  // enough for the index to grow a few times
    Made.push_back(new TComponent(&Owner));
    Made.back()->SetName("C" + std::to_string(I));
  }
  Made[1]->SetName("Renamed");
  Made[2]->SetName("");
  Made[3]->SetName("c3");
  // Inserting into Other takes the component away from Owner, so its name must vanish from one
  // lookup and appear in the other.
  Other.InsertComponent(Made[4]);
  delete Made[5];
  Made[6]->SetName("C1");  // the name Made[1] gave up
  const struct {
    const char* Name;
    TComponent* Owner;
    TComponent* Want;
  } Cases[] = {{"c0", &Owner, Made[0]},  {"RENAMED", &Owner, Made[1]}, {"C1", &Owner, Made[6]},
               {"C2", &Owner, nullptr},  {"C3", &Owner, Made[3]},      {"C4", &Owner, nullptr},
               {"c4", &Other, Made[4]},  {"C5", &Owner, nullptr},      {"C6", &Owner, nullptr},
               {"C39", &Owner, Made[39]}};
  // Both old and new names are looked up, since a stale index entry would show as a component
  // found under a name it gave up.
  for (const auto& C : Cases) EXPECT_EQ(C.Owner->FindComponent(C.Name), C.Want) << C.Name;
  EXPECT_THROW(Made[7]->SetName("renamed"), EComponentError);
  EXPECT_NO_THROW(Made[7]->SetName("C4")) << "the move freed the name";
}

// A Notification that acts on removals only, declared so.
class TQuiet : public TComponent {
  ZOR_CLASS(TQuiet)
  using TComponent::TComponent;
  // Adds no reaction of its own to insertions, which is what makes the declaration below true.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
  }
  ZOR_REMOVAL_NOTICES_ONLY(TQuiet);
};

// Overrides it again without the declaration: it must hear of insertions.
class TLoud : public TQuiet {
  ZOR_CLASS(TLoud)
  using TQuiet::TQuiet;
  std::vector<std::string>* Log = nullptr;
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Log && Operation == opInsert) Log->push_back(Name() + " insert " + AComponent->Name());
    TQuiet::Notification(AComponent, Operation);
  }
};

ZOR_IMPLEMENT_CLASS(TQuiet, TComponent) {}
ZOR_IMPLEMENT_CLASS(TLoud, TQuiet) {}

TEST(Component, InsertionNoticeReachesEveryListener) {
  std::vector<std::string> Log;
  TComponent Form(nullptr);
  auto* Plain = new TComponent(&Form);
  new TQuiet(&Form);
  auto* Loud = new TLoud(&Form);
  Loud->SetName("Loud");
  Loud->Log = &Log;
  Make(&Form, "Rec", &Log);
  // The component is named before it is inserted, so that the notice already carries the name.
  const auto Insert = [&](const std::string& AName) {
    auto* C = new TComponent(nullptr);
    C->SetName(AName);
    Form.InsertComponent(C);
  };
  // This first round of notices runs before Inner exists. Whatever is remembered from it about who
  // listens must not hide Inner in the second round.
  Insert("X1");
  Make(Plain, "Inner", &Log);  // a component that ignores notices comes to own a listener
  Log.clear();
  Insert("X2");
  // Form's components hear the notice from last to first, and Plain passes it on to Inner although
  // it does not react itself.
  const std::vector<std::string> Want = {"Rec insert X2 owned", "Loud insert X2", "Inner insert X2 owned"};
  EXPECT_EQ(Log, Want);
}

TEST(Component, RemovalNoticeReachesEveryComponentWhileStillOwned) {
  std::vector<std::string> Log;
  auto* Owner = Make(nullptr, "Form1", &Log);
  Make(Owner, "A", &Log);
  auto* B = Make(Owner, "B", &Log);
  Make(Owner, "C", &Log);
  Log.clear();
  delete B;
  // B's name and owner must stay intact until the last notice is out. The owner hears first, then
  // its components from last to first.
  const std::vector<std::string> Want = {"destroy B", "Form1 remove B owned", "C remove B owned",
                                         "A remove B owned"};
  EXPECT_EQ(Log, Want);
  EXPECT_EQ(Owner->ComponentCount(), 2);
  Log.clear();
  delete Owner;
  const std::vector<std::string> WantAll = {"destroy Form1", "destroy C", "destroy A"};
  EXPECT_EQ(Log, WantAll) << "owned components go last first, without removal notices";
}

TEST(Component, FreeNotificationIsTwoWay) {
  std::vector<std::string> Log;
  auto* A = Make(nullptr, "A", &Log);
  auto* B = Make(nullptr, "B", &Log);
  // One call links both sides. Deleting B must also drop the link held by A, or the later deletion
  // of A would reach into freed memory.
  A->FreeNotification(B);
  Log.clear();
  delete B;
  const std::vector<std::string> Want = {"destroy B", "A remove B free"};
  EXPECT_EQ(Log, Want);
  Log.clear();
  delete A;  // must not touch B, which is gone
  EXPECT_EQ(Log, std::vector<std::string>{"destroy A"});
}

TEST(Component, ThrowingConstructorLeavesTheOwner) {
  struct TRefuses : TComponent {
    // The base constructor has already entered the object in its owner when this throws. C++ then
    // runs only the base destructor, which has to take it out again, or Owner would keep a
    // dangling pointer.
    explicit TRefuses(TComponent* AOwner) : TComponent(AOwner) { throw Exception("refused"); }
  };
  TComponent Owner(nullptr);
  EXPECT_THROW(new TRefuses(&Owner), Exception);
  EXPECT_EQ(Owner.ComponentCount(), 0);
}

TEST(TypeInfo, ClassRegistryAndProperties) {
  EXPECT_EQ(&FindClass("tstringlist"), &TStringList::StaticClass());
  try {
    FindClass("TFoo");
    FAIL();
  } catch (const EClassNotFound& E) {
    EXPECT_EQ(E.Message(), "Class TFoo not found");
  }
  const TPropInfo* Tag = TComponent::StaticClass().FindProp("TAG");
  ASSERT_NE(Tag, nullptr);
  TComponent C(nullptr);
  // A Tag still at zero need not be written to a form file; once it is 7 it must be.
  EXPECT_FALSE(Tag->IsStored(&C));
  Tag->SetOrd(&C, 7);
  EXPECT_EQ(C.Tag(), 7);
  EXPECT_TRUE(Tag->IsStored(&C));
  EXPECT_FALSE(TComponent::StaticClass().FindProp("Name")->IsStored(&C));
}

TEST(Collection, ItemsBelongToTheirCollection) {
  TCollection Coll([](TCollection* C) { return new TCollectionItem(C); }, TCollectionItem::StaticClass());
  TCollectionItem* A = Coll.Add();
  TCollectionItem* B = Coll.Add();
  EXPECT_EQ(B->Index(), 1);
  B->SetIndex(0);
  EXPECT_EQ(Coll.Items(0), B);
  // Moving B to the front had pushed A to index 1; deleting B closes the gap and brings A back to
  // 0.
  delete B;
  EXPECT_EQ(Coll.Count(), 1);
  EXPECT_EQ(A->Index(), 0);
}

TEST(MemoryStream, ReadsNoFurtherThanItHolds) {
  TMemoryStream S;
  const char Data[] = "abcdef";
  // Six bytes leave out the terminating null of Data. From position 4 just two remain, so Read
  // returns 2 of the 8 asked for, while ReadBuffer raises when it cannot deliver the full amount.
  S.WriteBuffer(Data, 6);
  S.SetPosition(4);
  char Buf[8] = {};
  EXPECT_EQ(S.Read(Buf, 8), 2);
  S.SetPosition(5);
  EXPECT_THROW(S.ReadBuffer(Buf, 2), EReadError);
}

}  // namespace
