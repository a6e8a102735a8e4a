// DBGrids: the database grid — its column layout as a collection, and that layout as bytes.
#pragma once

#include <memory>
#include <string>

#include "platform/vcl/DB.h"
#include "platform/vcl/Grids.h"

class TColumn;
class TCustomDBGrid;

// How a column offers a button in its cells.
enum TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };
ZOR_DECLARE_ENUM(TColumnButtonStyle);

// The heading of a column.
class TColumnTitle : public TPersistent {
  ZOR_CLASS(TColumnTitle)
  explicit TColumnTitle(TColumn* AColumn);
  // The column this title heads.
  TColumn* Column() const { return FColumn; }
  // How the caption sits in the heading; every change below is a change of the column.
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment AValue);
  // The heading's text.
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& AValue);
  // The heading's background colour.
  TColor Color() const { return FColor; }
  void SetColor(TColor AValue);
  // The heading's font; setting copies the one given, and a change of it counts too.
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* AValue) { FFont->Assign(AValue); }
  void Assign(TPersistent* ASource) override;
  TPersistent* GetOwner() override;

private:
  void Changed();
  TColumn* FColumn;
  TAlignment FAlignment = taLeftJustify;
  std::string FCaption;
  TColor FColor = clBtnFace;
  std::unique_ptr<TFont> FFont;
};

// One column of a database grid: the field it shows (by name) and how.
class TColumn : public TCollectionItem {
  ZOR_CLASS(TColumn)
  explicit TColumn(TCollection* ACollection);
  ~TColumn() override;
  // The grid whose columns hold this one, or nullptr.
  TCustomDBGrid* Grid() const;

  // How the field's text sits in the cells; every change below lays the grid out anew.
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment AValue);
  // How the cells offer a button (kept as a setting).
  TColumnButtonStyle ButtonStyle() const { return FButtonStyle; }
  void SetButtonStyle(TColumnButtonStyle AValue);
  // The background colour of the column's cells.
  TColor Color() const { return FColor; }
  void SetColor(TColor AValue);
  // The name of the field the column shows.
  const std::string& FieldName() const { return FFieldName; }
  void SetFieldName(const std::string& AValue);
  // The font of the column's cells; setting copies the one given, and a change of it counts too.
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* AValue) { FFont->Assign(AValue); }
  // Whether the column's cells refuse editing (kept as a setting).
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool AValue);
  // The heading; setting copies the one given.
  TColumnTitle* Title() const { return FTitle.get(); }
  void SetTitle(TColumnTitle* AValue) { FTitle->Assign(AValue); }
  // The width in pixels; the grid's column takes it over.
  int Width() const { return FWidth; }
  void SetWidth(int AValue);
  // Whether the column is shown (kept as a setting: the grid keeps a column for it).
  bool Visible() const { return FVisible; }
  void SetVisible(bool AValue);

  void Assign(TPersistent* ASource) override;
  std::string DisplayName() const override;

private:
  friend class TColumnTitle;
  void Changed() { TCollectionItem::Changed(false); }
  TAlignment FAlignment = taLeftJustify;
  TColumnButtonStyle FButtonStyle = cbsAuto;
  TColor FColor = clWindow;
  std::string FFieldName;
  std::unique_ptr<TFont> FFont;
  bool FReadOnly = false;
  std::unique_ptr<TColumnTitle> FTitle;
  int FWidth = 64;
  bool FVisible = true;
};

// The columns of a database grid, owned by it.
class TDBGridColumns : public TCollection {
  ZOR_CLASS(TDBGridColumns)
  // AGrid may be nullptr (columns outside a grid).
  explicit TDBGridColumns(TCustomDBGrid* AGrid);
  // The grid the columns belong to, or nullptr.
  TCustomDBGrid* Grid() const { return FGrid; }
  // A new column at the end; the grid is told once the column is complete.
  TColumn* Add() { return static_cast<TColumn*>(TCollection::Add()); }
  // The column at AIndex.
  TColumn* Items(int AIndex) const { return static_cast<TColumn*>(TCollection::Items(AIndex)); }
  TPersistent* GetOwner() override;

  // Writes the columns as bytes. Layout, all integers little-endian:
  //   "ZDGC", u16 version (1), u32 byte count of the rest, u32 column count, then per column:
  //   string FieldName, i32 Width, u8 Alignment, u8 ButtonStyle, i32 Color, u8 ReadOnly,
  //   u8 Visible, font, then the title: string Caption, u8 Alignment, i32 Color, font.
  //   A font is: string Name, i32 Height, i32 Color, u8 Charset, u8 Style bits; a string is
  //   a u32 byte count and the bytes; a flag is 0 or 1.
  void SaveToStream(TStream& AStream) const;
  // Replaces the columns by those read from the stream's position on, reading no further than
  // the layout says. Bytes that are damaged, truncated, of another kind or of a later version
  // raise EReadError naming the fault and leave the columns as they were.
  void LoadFromStream(TStream& AStream);

protected:
  void Update(TCollectionItem* AItem) override;

private:
  friend class TColumn;
  // Hold the grid's notice while a column is being made (BeginAdd gives ACollection back).
  static TCollection* BeginAdd(TCollection* ACollection);
  static void EndAdd(TCollection* ACollection);
  TCustomDBGrid* FGrid;
  int FAdding = 0;
};

enum TDBGridOption {
  dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines,
  dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect
};
ZOR_DECLARE_ENUM(TDBGridOption);
using TDBGridOptions = uint32_t;  // bit n for TDBGridOption n

inline constexpr TDBGridOptions DefaultDBGridOptions =
    (1u << dgEditing) | (1u << dgTitles) | (1u << dgIndicator) | (1u << dgColumnResize) |
    (1u << dgColLines) | (1u << dgRowLines) | (1u << dgTabs) | (1u << dgConfirmDelete) |
    (1u << dgCancelOnExit);

// A grid that shows the records of a data source, one column per listed field.
// NOTE: the grid's columns follow the column collection: one grid column per item, after the
// indicator column when dgIndicator is set, each as wide as its item.
class TCustomDBGrid : public TCustomGrid {
  ZOR_CLASS(TCustomDBGrid)
  explicit TCustomDBGrid(TComponent* AOwner);
  ~TCustomDBGrid() override;

  // The column layout; setting copies another collection's columns.
  TDBGridColumns* Columns() const { return FColumns.get(); }
  void SetColumns(TDBGridColumns* AValue) { FColumns->Assign(AValue); }
  // Where the records come from; a data source that is destroyed is forgotten.
  TDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* AValue);
  // The grid's own options (they hide the plain grid's).
  TDBGridOptions Options() const { return FDBOptions; }
  void SetOptions(TDBGridOptions AValue);
  // Whether the user may not edit the records (kept as a setting).
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool AValue) { FReadOnly = AValue; }
  // The font of the headings' row; setting copies the one given.
  TFont* TitleFont() const { return FTitleFont.get(); }
  void SetTitleFont(TFont* AValue) { FTitleFont->Assign(AValue); }

  void Notification(TComponent* AComponent, TOperation Operation) override;
  ZOR_REMOVAL_NOTICES_ONLY(TCustomDBGrid);

  void CreateWnd() override;

protected:
  friend class TDBGridColumns;
  // Lays the grid's columns out anew from the column collection (in the window too).
  virtual void LayoutChanged();
  // The user resized or moved columns: the collection takes their widths and order (also
  // when the window goes).
  void PullPeer() override;

private:
  void ColumnsToPeer();

private:
  std::unique_ptr<TDBGridColumns> FColumns;
  TDataSource* FDataSource = nullptr;
  TDBGridOptions FDBOptions = DefaultDBGridOptions;
  bool FReadOnly = false;
  std::unique_ptr<TFont> FTitleFont;
};

// The database grid as placed on forms.
class TDBGrid : public TCustomDBGrid {
  ZOR_CLASS(TDBGrid)
  using TCustomDBGrid::TCustomDBGrid;
};
