object Form2: TForm2
  Left = 344
  Top = 115
  BorderStyle = bsNone
  Caption = ' '#1055#1088#1080#1074#1077#1090
  ClientHeight = 192
  ClientWidth = 215
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Image1: TImage
    Left = 0
    Top = 0
    Width = 215
    Height = 192
    Cursor = crHandPoint
    AutoSize = True
    Picture.Data = {}
    OnClick = Image1Click
  end
end
