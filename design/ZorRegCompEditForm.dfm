object ZorRegCompEditForm: TZorRegCompEditForm
  Left = 471
  Top = 336
  Width = 183
  Height = 266
  Caption = 'ZorRegCompEditForm'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = True
  OnActivate = FormActivate
  OnDestroy = FormDestroy
  PixelsPerInch = 96
  TextHeight = 13
  object ListBox: TListBox
    Left = 0
    Top = 0
    Width = 175
    Height = 239
    Align = alClient
    ItemHeight = 13
    MultiSelect = True
    PopupMenu = PopupMenu
    TabOrder = 0
    OnClick = ListBox1Select
    OnEnter = ListBox1Select
  end
  object PopupMenu: TPopupMenu
    OnPopup = PopupMenuPopup
    Left = 52
    Top = 20
    object Addcomponent1: TMenuItem
      Caption = '&Add component'
    end
    object Removecomponent1: TMenuItem
      Caption = '&Remove component'
      ShortCut = 46
      OnClick = Removecomponent1Click
    end
    object N1: TMenuItem
      Caption = '-'
    end
    object Info1: TMenuItem
      Caption = '&Info...'
      OnClick = Info1Click
    end
  end
end
