// DBGrids: column titles, columns, the column collection and its bytes, the database grid.
#include "platform/vcl/DBGrids.h"

#include <algorithm>

#include "platform/vcl/ControlsPublish.h"
#include "platform/vcl/ListsPublish.h"
#include "platform/vcl/ListsStreaming.h"
#include "platform/ws/WSDBGrids.h"

// Keeps a database grid's column layout in a collection and carries it into the plain grid's
// columns, into the window, and to or from bytes. A change climbs from a title or font to its
// column, then to the collection and on to LayoutChanged, which sizes the grid and calls
// ColumnsToPeer. PullPeer runs the other way and takes the widths and order from the window back
// into the collection. FAdding holds the grid's notice back while a column is under construction,
// and a collection without a grid notifies nobody, which LoadFromStream relies on while it parses.
ZOR_IMPLEMENT_ENUM(TColumnButtonStyle, "cbsAuto", "cbsEllipsis", "cbsNone")
ZOR_IMPLEMENT_ENUM(TDBGridOption, "dgEditing", "dgAlwaysShowEditor", "dgTitles", "dgIndicator",
                   "dgColumnResize", "dgColLines", "dgRowLines", "dgTabs", "dgRowSelect",
                   "dgAlwaysShowSelection", "dgConfirmDelete", "dgCancelOnExit", "dgMultiSelect")

namespace {

// Compares the five attributes the column bytes also carry with those of a font built on the first
// call and kept from then on.
bool IsDefaultFont(const TFont& F) {
  static const TFont Default;
  return F.Charset() == Default.Charset() && F.Color() == Default.Color() && F.Height() == Default.Height() &&
         F.Name() == Default.Name() && F.Style() == Default.Style();
}

// A font published by a column or title: stored only when it is not the default font.
template <class C>
void PublishItemFont(TClassBuilder<C>& b) {
  b.template Object<TFont>("Font", &C::Font, &C::SetFont).Stored = [](TObject* O) {
    return !IsDefaultFont(*static_cast<C*>(O)->Font());
  };
}

// Calls AChanged after every change of AFont.
void WatchFont(TFont& AFont, std::function<void()> AChanged) {
  // This replaces a handler the font already had, so the fonts of columns and titles have their
  // OnChange taken by the layout.
  AFont.OnChange = TNotifyEvent(nullptr, "", [AChanged = std::move(AChanged)](TObject*) { AChanged(); });
}

// Used both for grid column 0 in LayoutChanged and for the window in ColumnsToPeer, so that the
// two agree.
constexpr int IndicatorWidth = 11;

}  // namespace

// ============================================================ TColumnTitle

ZOR_IMPLEMENT_CLASS(TColumnTitle, TPersistent) {
  b.Enum<TAlignment>("Alignment", &TColumnTitle::Alignment, &TColumnTitle::SetAlignment, taLeftJustify);
  b.Str("Caption", &TColumnTitle::Caption, &TColumnTitle::SetCaption);
  ColorProperty(b.Int("Color", &TColumnTitle::Color, &TColumnTitle::SetColor, clBtnFace));
  PublishItemFont(b);
}

TColumnTitle::TColumnTitle(TColumn* AColumn) : FColumn(AColumn), FFont(std::make_unique<TFont>()) {
  WatchFont(*FFont, [this] { Changed(); });
}

// A title has no link to the grid of its own: its column passes the change on.
void TColumnTitle::Changed() {
  if (FColumn) FColumn->Changed();
}

void TColumnTitle::SetAlignment(TAlignment AValue) {
  FAlignment = AValue;
  Changed();
}

void TColumnTitle::SetCaption(const std::string& AValue) {
  FCaption = AValue;
  Changed();
}

void TColumnTitle::SetColor(TColor AValue) {
  FColor = AValue;
  Changed();
}

// FColumn is not copied, so the title goes on reporting to its own column. A source of another
// class, or none, goes to the base class.
void TColumnTitle::Assign(TPersistent* ASource) {
  auto* Src = dynamic_cast<TColumnTitle*>(ASource);
  if (!Src) {
    TPersistent::Assign(ASource);
    return;
  }
  FAlignment = Src->FAlignment;
  FCaption = Src->FCaption;
  FColor = Src->FColor;
  FFont->Assign(Src->FFont.get());
}

TPersistent* TColumnTitle::GetOwner() { return FColumn; }

// ============================================================ TColumn

ZOR_IMPLEMENT_CLASS(TColumn, TCollectionItem) {
  // The defaults here repeat the member initialisers in the header, such as 64 for FWidth and
  // clWindow for FColor, so the two have to change together.
  b.Enum<TAlignment>("Alignment", &TColumn::Alignment, &TColumn::SetAlignment, taLeftJustify);
  b.Enum<TColumnButtonStyle>("ButtonStyle", &TColumn::ButtonStyle, &TColumn::SetButtonStyle, cbsAuto);
  ColorProperty(b.Int("Color", &TColumn::Color, &TColumn::SetColor, clWindow));
  b.Str("FieldName", &TColumn::FieldName, &TColumn::SetFieldName);
  PublishItemFont(b);
  b.Bool("ReadOnly", &TColumn::ReadOnly, &TColumn::SetReadOnly, false);
  b.Object<TColumnTitle>("Title", &TColumn::Title, &TColumn::SetTitle);
  b.Int("Width", &TColumn::Width, &TColumn::SetWidth, 64);
  b.Bool("Visible", &TColumn::Visible, &TColumn::SetVisible, true);
}

// NOTE: joining the collection tells the grid, and the grid reads the column's width: the
// grid is told only once the column is complete.
TColumn::TColumn(TCollection* ACollection)
    : TCollectionItem(TDBGridColumns::BeginAdd(ACollection)),
      FFont(std::make_unique<TFont>()),
      FTitle(std::make_unique<TColumnTitle>(this)) {
  // The font is hooked before EndAdd, so the column is fully wired when the grid first hears of
  // it.
  WatchFont(*FFont, [this] { Changed(); });
  TDBGridColumns::EndAdd(ACollection);
}

TColumn::~TColumn() = default;

// Gives nullptr for a column in no collection, in a collection of another kind, or in one built
// without a grid.
TCustomDBGrid* TColumn::Grid() const {
  auto* Cols = dynamic_cast<TDBGridColumns*>(Collection());
  return Cols ? Cols->Grid() : nullptr;
}

void TColumn::SetAlignment(TAlignment AValue) {
  FAlignment = AValue;
  Changed();
}

void TColumn::SetButtonStyle(TColumnButtonStyle AValue) {
  FButtonStyle = AValue;
  Changed();
}

void TColumn::SetColor(TColor AValue) {
  FColor = AValue;
  Changed();
}

void TColumn::SetFieldName(const std::string& AValue) {
  FFieldName = AValue;
  Changed();
}

void TColumn::SetReadOnly(bool AValue) {
  FReadOnly = AValue;
  Changed();
}

void TColumn::SetWidth(int AValue) {
  FWidth = AValue;
  Changed();
}

void TColumn::SetVisible(bool AValue) {
  FVisible = AValue;
  Changed();
}

// The plain fields are written directly, past their setters, so the closing Changed is what tells
// the grid about them.
void TColumn::Assign(TPersistent* ASource) {
  auto* Src = dynamic_cast<TColumn*>(ASource);
  if (!Src) {
    TCollectionItem::Assign(ASource);
    return;
  }
  FAlignment = Src->FAlignment;
  FButtonStyle = Src->FButtonStyle;
  FColor = Src->FColor;
  FFieldName = Src->FFieldName;
  FFont->Assign(Src->FFont.get());
  FReadOnly = Src->FReadOnly;
  FTitle->Assign(Src->FTitle.get());
  FWidth = Src->FWidth;
  FVisible = Src->FVisible;
  Changed();
}

std::string TColumn::DisplayName() const { return FFieldName.empty() ? TCollectionItem::DisplayName() : FFieldName; }

// ============================================================ TDBGridColumns

ZOR_IMPLEMENT_CLASS(TDBGridColumns, TCollection) {}

// The factory makes every item the base collection creates a TColumn, which is what the static
// casts in Add and Items count on.
TDBGridColumns::TDBGridColumns(TCustomDBGrid* AGrid)
    : TCollection([](TCollection* C) { return new TColumn(C); }, TColumn::StaticClass()), FGrid(AGrid) {}

TPersistent* TDBGridColumns::GetOwner() { return FGrid; }

// Runs inside TColumn's initialiser list, before the base constructor joins the collection.
// FAdding goes from 0 to 1 there, so Update stays quiet while FWidth is not yet set. A null or
// foreign collection passes through untouched.
TCollection* TDBGridColumns::BeginAdd(TCollection* ACollection) {
  if (auto* Cols = dynamic_cast<TDBGridColumns*>(ACollection)) ++Cols->FAdding;
  return ACollection;
}

void TDBGridColumns::EndAdd(TCollection* ACollection) {
  auto* Cols = dynamic_cast<TDBGridColumns*>(ACollection);
  // The outermost EndAdd brings FAdding back to 0 and sends the one notice that was held; a nested
  // one leaves that to it.
  if (!Cols || --Cols->FAdding > 0) return;
  Cols->Changed();
}

// Which item changed does not matter, as LayoutChanged goes through all columns again.
void TDBGridColumns::Update(TCollectionItem* AItem) {
  (void)AItem;
  if (FAdding == 0 && FGrid) FGrid->LayoutChanged();
}

namespace {
constexpr char ColumnsSignature[] = "ZDGC";
constexpr uint16_t ColumnsVersion = 1;
constexpr size_t ColumnsHeaderSize = 10;  // signature, version, byte count of the rest
// A font with an empty name: 4 bytes of string length, 4 of height, 4 of colour, 1 of charset and
// 1 of style.
constexpr size_t MinFontSize = 14;
// The terms follow the order of ReadColumn and add up to 53 bytes for a column whose strings are
// all empty. A change to the layout has to be made here, in ReadColumn and in SaveToStream alike.
constexpr size_t MinColumnSize = 4 + 4 + 1 + 1 + 4 + 1 + 1 + MinFontSize + 4 + 1 + 4 + MinFontSize;

// The order of the writes is the format: ReadFont has to take the fields back in the same order
// and widths.
void WriteFont(ZorLists::TByteWriter& W, const TFont& F) {
  W.Str(F.Name());
  W.I32(F.Height());
  W.I32(F.Color());
  W.U8(F.Charset());
  W.U8(static_cast<uint8_t>(F.Style()));
}

void ReadFont(ZorLists::TByteReader& R, TFont& F) {
  F.SetName(R.Str());
  F.SetHeight(R.I32());
  F.SetColor(R.I32());
  F.SetCharset(R.U8());
  // The limit has every bit up to fsStrikeOut set; with fsStrikeOut as bit 3 that is (1 << 4) - 1
  // = 15.
  F.SetStyle(R.Enum((1u << (fsStrikeOut + 1)) - 1, "font style"));
}

// The setters called here report changes, but LoadFromStream passes columns of a collection
// without a grid, so no layout runs for them.
void ReadColumn(ZorLists::TByteReader& R, TColumn& C) {
  C.SetFieldName(R.Str());
  C.SetWidth(R.I32());
  C.SetAlignment(static_cast<TAlignment>(R.Enum(taCenter, "alignment")));
  // The limit is the last enumerator, so a style added after cbsNone needs a new limit here.
  C.SetButtonStyle(static_cast<TColumnButtonStyle>(R.Enum(cbsNone, "button style")));
  C.SetColor(R.I32());
  C.SetReadOnly(R.Flag("read-only flag"));
  C.SetVisible(R.Flag("visible flag"));
  ReadFont(R, *C.Font());
  TColumnTitle& T = *C.Title();
  T.SetCaption(R.Str());
  T.SetAlignment(static_cast<TAlignment>(R.Enum(taCenter, "title alignment")));
  T.SetColor(R.I32());
  ReadFont(R, *T.Font());
}

// Reads up to ACount bytes: fewer only where the stream ends.
std::string ReadUpTo(TStream& AStream, size_t ACount) {
  std::string S(ACount, '\0');
  const int64_t Got = AStream.Read(S.data(), static_cast<int64_t>(ACount));
  // A negative result counts as nothing read; cast to size_t as it is, it would ask for an
  // enormous string.
  S.resize(static_cast<size_t>(std::max<int64_t>(Got, 0)));
  return S;
}
}  // namespace

// The body is built first because the header states its length. An empty collection gives a body
// of 4 bytes, the zero count, and so 14 bytes in all.
void TDBGridColumns::SaveToStream(TStream& AStream) const {
  ZorLists::TByteWriter Body;
  Body.U32(static_cast<uint32_t>(Count()));
  for (int I = 0; I < Count(); ++I) {
    const TColumn& C = *Items(I);
    Body.Str(C.FieldName());
    Body.I32(C.Width());
    Body.U8(static_cast<uint8_t>(C.Alignment()));
    Body.U8(static_cast<uint8_t>(C.ButtonStyle()));
    Body.I32(C.Color());
    Body.Flag(C.ReadOnly());
    Body.Flag(C.Visible());
    WriteFont(Body, *C.Font());
    const TColumnTitle& T = *C.Title();
    Body.Str(T.Caption());
    Body.U8(static_cast<uint8_t>(T.Alignment()));
    Body.I32(T.Color());
    WriteFont(Body, *T.Font());
  }
  ZorLists::TByteWriter Head;
  Head.Raw(ColumnsSignature);
  Head.U16(ColumnsVersion);
  Head.U32(static_cast<uint32_t>(Body.Data().size()));
  AStream.WriteBuffer(Head.Data().data(), static_cast<int64_t>(Head.Data().size()));
  AStream.WriteBuffer(Body.Data().data(), static_cast<int64_t>(Body.Data().size()));
}

void TDBGridColumns::LoadFromStream(TStream& AStream) {
  const std::string Head = ReadUpTo(AStream, ColumnsHeaderSize);
  ZorLists::TByteReader H(Head, "column data");
  H.Header(ColumnsSignature, ColumnsVersion);
  const uint32_t Size = H.U32();
  const int64_t Left = AStream.Size() - AStream.Position();
  // The stated size is held against what the stream has left before ReadUpTo allocates that many
  // bytes, so a damaged size cannot ask for up to 4 GB.
  if (static_cast<int64_t>(Size) > Left) H.Fail("truncated");
  const std::string Body = ReadUpTo(AStream, Size);
  if (Body.size() != Size) H.Fail("truncated");

  ZorLists::TByteReader R(Body, "column data");
  // Parsing fills a separate collection, so an exception anywhere before Assign leaves the real
  // columns as they were. The stream's position has moved by then all the same.
  TDBGridColumns Read(nullptr);
  const uint32_t N = R.Count(MinColumnSize, "column");
  for (uint32_t I = 0; I < N; ++I) ReadColumn(R, *Read.Add());
  R.End();
  Assign(&Read);
}

// ============================================================ TCustomDBGrid

ZOR_IMPLEMENT_CLASS(TCustomDBGrid, TCustomGrid) {}

// LayoutChanged needs FColumns, so it runs in the body. With the default options and no columns it
// leaves one grid column, 11 wide and not fixed. An override in a derived class is not reached
// from here.
TCustomDBGrid::TCustomDBGrid(TComponent* AOwner)
    : TCustomGrid(AOwner), FColumns(std::make_unique<TDBGridColumns>(this)), FTitleFont(std::make_unique<TFont>()) {
  LayoutChanged();
}

TCustomDBGrid::~TCustomDBGrid() = default;

void TCustomDBGrid::SetDataSource(TDataSource* AValue) {
  // Setting the same source again stops here, so the notification is not asked for twice.
  if (FDataSource == AValue) return;
  if (FDataSource) FDataSource->RemoveFreeNotification(this);
  FDataSource = AValue;
  if (AValue) AValue->FreeNotification(this);
}

void TCustomDBGrid::SetOptions(TDBGridOptions AValue) {
  FDBOptions = AValue;
  LayoutChanged();
}

void TCustomDBGrid::Notification(TComponent* AComponent, TOperation Operation) {
  // Clears the pointer when the source is destroyed, which is what the FreeNotification in
  // SetDataSource is for.
  if (Operation == opRemove && AComponent == FDataSource) FDataSource = nullptr;
  TCustomGrid::Notification(AComponent, Operation);
}

void TCustomDBGrid::LayoutChanged() {
  const int Offset = (FDBOptions & (1u << dgIndicator)) ? 1 : 0;
  // The count comes first because the fixed columns and widths below refer to it. Three items with
  // the indicator give 4 columns, with item 0 in grid column 1; an empty collection still gives 1.
  SetColCount(std::max(1, FColumns->Count() + Offset));
  // Keeps at least one column unfixed: with the indicator alone ColCount is 1, so min(1, 0) gives
  // 0 fixed columns.
  SetFixedCols(std::min(Offset, ColCount() - 1));
  if (Offset && ColCount() > 0) SetColWidths(0, IndicatorWidth);
  for (int I = 0; I < FColumns->Count(); ++I) SetColWidths(I + Offset, FColumns->Items(I)->Width());
  ColumnsToPeer();
}

void TCustomDBGrid::ColumnsToPeer() {
  auto* P = PeerAs<ZorWS::TWSCustomDBGrid>();
  // While values are being pulled from the window nothing is sent back to it, although SetWidth
  // and SetIndex in PullPeer lead here through LayoutChanged.
  if (!P || FromPeer()) return;
  std::vector<ZorWS::TWSDBColumn> Cols;
  for (int I = 0; I < FColumns->Count(); ++I) {
    const TColumn* C = FColumns->Items(I);
    const std::string& Caption = C->Title()->Caption();
    // A column without a caption is headed by its field name. Columns with Visible off are sent
    // too, which keeps the window's count equal to the collection's, as PullPeer requires.
    Cols.push_back({Caption.empty() ? C->FieldName() : Caption, C->Width(), C->Alignment()});
  }
  P->SetColumns(Cols, FDBOptions & (1u << dgIndicator), IndicatorWidth, FDBOptions & (1u << dgTitles),
                FDBOptions & (1u << dgColumnResize));
}

void TCustomDBGrid::CreateWnd() {
  TCustomGrid::CreateWnd();
  // Layouts made before the window existed stopped at the missing peer, so the columns are sent
  // once the base class has created it.
  ColumnsToPeer();
}

void TCustomDBGrid::PullPeer() {
  auto* P = PeerAs<ZorWS::TWSCustomDBGrid>();
  if (!P) return;
  const std::vector<int> Widths = P->ColumnWidths(), Order = P->ColumnOrder();
  const int N = FColumns->Count();
  // Lists of another length do not describe the present columns and are dropped whole.
  if (static_cast<int>(Widths.size()) != N || static_cast<int>(Order.size()) != N) return;
  // SetIndex reorders the collection during the loop, while Widths and Order refer to the old
  // positions; this list keeps those.
  std::vector<TColumn*> Listed;
  for (int I = 0; I < N; ++I) Listed.push_back(FColumns->Items(I));
  bool Moved = false;
  PullFromPeer([&] {
    for (int I = 0; I < N; ++I) Listed[static_cast<size_t>(I)]->SetWidth(Widths[static_cast<size_t>(I)]);
    // Fills the positions from the left. For columns A, B, C and Order {2, 0, 1}, C moves to 0,
    // after which A and B already stand at 1 and 2.
    for (int V = 0; V < N; ++V) {
      TColumn* C = Listed[static_cast<size_t>(Order[static_cast<size_t>(V)])];
      Moved = Moved || C->Index() != V;
      C->SetIndex(V);
    }
  });
  // The window shows the columns in the collection's new order from now on.
  if (Moved) ColumnsToPeer();
}

// Properties are published in the order of the control's declaration, so a new one goes in its
// place there and not simply at the end.
ZOR_IMPLEMENT_CLASS(TDBGrid, TCustomDBGrid) {
  ZorControls::PublishAlign(b);
  ZorLists::PublishBorderStyle(b);
  ZorControls::PublishColor(b, clWindow);
  b.Object<TDBGridColumns>("Columns", &TDBGrid::Columns, &TDBGrid::SetColumns).Stored = [](TObject* O) {
    return static_cast<TDBGrid*>(O)->Columns()->Count() > 0;
  };
  b.Object<TDataSource>("DataSource", &TDBGrid::DataSource, &TDBGrid::SetDataSource);
  b.Bool("DefaultDrawing", &TDBGrid::DefaultDrawing, &TDBGrid::SetDefaultDrawing, true);
  ZorControls::PublishEnabled(b);
  ColorProperty(b.Int("FixedColor", &TDBGrid::FixedColor, &TDBGrid::SetFixedColor, clBtnFace));
  ZorControls::PublishFont(b);
  b.Set<TDBGridOption>("Options", "TDBGridOptions", &TCustomDBGrid::Options, &TCustomDBGrid::SetOptions,
                       DefaultDBGridOptions);
  ZorControls::PublishParentFont(b);
  ZorControls::PublishPopupMenu(b);
  b.Bool("ReadOnly", &TDBGrid::ReadOnly, &TDBGrid::SetReadOnly, false);
  ZorControls::PublishTabs(b);
  // Follows the same ParentFont test as Font, so the two fonts are stored or left out together.
  b.Object<TFont>("TitleFont", &TDBGrid::TitleFont, &TDBGrid::SetTitleFont).Stored = [](TObject* O) {
    return !static_cast<TDBGrid*>(O)->ParentFont();
  };
  ZorControls::PublishVisible(b);
  ZorControls::PublishWinEvents(b);
}
