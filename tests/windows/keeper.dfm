object Form1: TForm
  Left = 10
  Top = 10
  Width = 300
  Height = 200
  object Keeper: TZorRegComp
    Components.Strings = (
      'Form1')
  end
  object Edit1: TEdit
    Left = 8
    Top = 8
    Width = 100
    Height = 21
  end
  object Check1: TCheckBox
    Left = 8
    Top = 40
    Width = 100
    Height = 17
  end
end
