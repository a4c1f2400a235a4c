object Form1: TForm1
  Left = 192
  Top = 114
  Width = 186
  Height = 297
  Caption = 'Form1'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  OnCreate = FormCreate
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object ImageShape1: TImageShape
    Left = 5
    Top = 5
    Width = 164
    Height = 249
    Picture.Data = {}
    PopupMenu = PopupMenu1
    OnDblClick = ImageShape1DblClick
    OnMouseUp = ImageShape1MouseUp
    Movable = True
  end
  object Label1: TLabel
    Left = 58
    Top = 134
    Width = 48
    Height = 13
    Caption = ' 00:00:00 '
    Color = clGray
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWhite
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentColor = False
    ParentFont = False
    PopupMenu = PopupMenu1
    OnDblClick = Label1DblClick
    OnMouseDown = Label1MouseDown
  end
  object PopupMenu1: TPopupMenu
    object N4: TMenuItem
      Caption = #1053#1072#1089#1090#1088#1086#1081#1082#1072
      object N8: TMenuItem
        Caption = #1057#1084#1077#1103#1090#1100#1089#1103' '#1082#1072#1078#1076#1099#1081' '#1095#1072#1089
        OnClick = N8Click
      end
    end
    object N5: TMenuItem
      Caption = '-'
    end
    object N2: TMenuItem
      Caption = #1054' '#1087#1088#1086#1075#1088#1072#1084#1084#1077
      OnClick = N2Click
    end
    object N3: TMenuItem
      Caption = '-'
    end
    object N1: TMenuItem
      Caption = #1047#1072#1082#1088#1099#1090#1100
      OnClick = N1Click
    end
  end
  object Timer1: TTimer
    Interval = 500
    OnTimer = Timer1Timer
  end
end
