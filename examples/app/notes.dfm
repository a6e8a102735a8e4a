object NotesForm: TNotesForm
  Left = 100
  Top = 80
  Width = 400
  Height = 300
  Caption = 'Notes'
  object State: TZorRegComp
    Components.Strings = (
      'NotesForm'
      'Note'
      'Pinned')
    RegName = 'Software\ZOR\Notes'
    Section = 'Main'
  end
  object Note: TEdit
    Left = 8
    Top = 8
    Width = 380
    Height = 21
  end
  object Pinned: TCheckBox
    Left = 8
    Top = 40
    Width = 120
    Height = 17
    Caption = 'Pinned'
  end
end
