object WideForm: TForm
  Left = 120
  Top = 100
  Width = 400
  Height = 300
  Caption = 'Window state under test'
  object State: TZorRegCompWS
    Components.Strings = (
      'WideForm')
    RegName = 'Software\ZOR\WindowStateTest'
  end
end
