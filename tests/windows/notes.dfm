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
      'Body')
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
end
