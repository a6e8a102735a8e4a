object NotesForm: TForm
  Left = 100
  Top = 80
  Width = 420
  Height = 320
  Caption = 'Notes under test'
  object State: TZorRegComp
    Components.Strings = (
      'NotesForm'
      'Note'
      'Pinned'
      'Body'
      'Picks'
      'Table'
      'Steps')
    RegName = 'Software\ZOR\WindowsTest'
  end
  object Note: TEdit
    Left = 8
    Top = 8
    Width = 200
    Height = 21
    Text = 'as designed'
  end
  object Pinned: TCheckBox
    Left = 8
    Top = 40
    Width = 120
    Height = 17
    Caption = 'Pinned'
  end
  object Body: TMemo
    Left = 8
    Top = 70
    Width = 300
    Height = 100
    Lines.Strings = (
      'first line')
  end
  object Picks: TListView
    Left = 8
    Top = 180
    Width = 200
    Height = 110
    Columns = <
      item
        Caption = 'Pick'
        Width = 150
      end>
    Items.Data = {
      5A4C5649010003000000FFFFFFFF05000000616C70686100000000FFFFFFFF04
      0000006265746100000000FFFFFFFF0500000067616D6D6100000000}
    ReadOnly = True
    ViewStyle = vsReport
  end
  object Steps: TUpDown
    Left = 330
    Top = 8
    Width = 20
    Height = 40
  end
  object Table: TStringGrid
    Left = 220
    Top = 180
    Width = 180
    Height = 110
    ColCount = 3
    DefaultColWidth = 50
    DefaultRowHeight = 20
    RowCount = 3
    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goColSizing]
  end
end
