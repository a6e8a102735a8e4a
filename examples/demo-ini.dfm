object DemoForm: TDemoForm
  Left = 120
  Top = 90
  Width = 480
  Height = 440
  Caption = 'ZorRegComp demo (INI file)'
  HorzScrollBar.Range = 800
  VertScrollBar.Range = 600
  object ZorRegComp1: TZorRegComp
    Components.Strings = (
      'DemoForm'
      'RememberMe'
      'Colour'
      'SidePanel'
      'Greeting'
      'Express'
      'Volume'
      'UserName'
      'Copies'
      'Due'
      'Calendar'
      'Notes')
    Filename = 'zorregdemo.ini'
    FilePath = fpWindowsPath
    RegType = rtIniFile
  end
  object SidePanel: TPanel
    Left = 0
    Top = 0
    Width = 120
    Height = 440
    Align = alLeft
    Caption = 'Panel'
  end
  object Greeting: TLabel
    Left = 130
    Top = 8
    Width = 200
    Height = 13
    Caption = 'Hello, world'
  end
  object UserName: TEdit
    Left = 130
    Top = 28
    Width = 200
    Height = 21
    Text = 'guest'
  end
  object RememberMe: TCheckBox
    Left = 130
    Top = 56
    Width = 120
    Height = 17
    Caption = 'Remember me'
  end
  object Express: TRadioButton
    Left = 260
    Top = 56
    Width = 120
    Height = 17
    Caption = 'Express'
  end
  object Colour: TRadioGroup
    Left = 130
    Top = 80
    Width = 200
    Height = 80
    Caption = 'Colour'
    Items.Strings = (
      'Red'
      'Green'
      'Blue')
    ItemIndex = 0
  end
  object Volume: TScrollBar
    Left = 130
    Top = 168
    Width = 200
    Height = 16
    Position = 50
  end
  object CopiesEdit: TEdit
    Left = 340
    Top = 28
    Width = 36
    Height = 21
    Text = '1'
  end
  object Copies: TUpDown
    Left = 376
    Top = 28
    Width = 16
    Height = 21
    Associate = CopiesEdit
    Min = 1
    Max = 99
    Position = 1
  end
  object Due: TDateTimePicker
    Left = 130
    Top = 192
    Width = 200
    Height = 21
    Date = 45292
    Time = 0.375
  end
  object Calendar: TMonthCalendar
    Left = 130
    Top = 220
    Width = 250
    Height = 170
    Date = 45292
  end
  object Notes: TScrollBox
    Left = 340
    Top = 80
    Width = 120
    Height = 120
    HorzScrollBar.Range = 400
    VertScrollBar.Range = 400
    object FirstNote: TLabel
      Left = 8
      Top = 8
      Width = 80
      Height = 13
      Caption = 'First note'
    end
    object LaterNote: TLabel
      Left = 40
      Top = 130
      Width = 80
      Height = 13
      Caption = 'Later note'
    end
  end
end
