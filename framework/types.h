// The framework's small vocabulary: events, buttons, shift states, styles.
#pragma once
#include <functional>
#include <string>

#include "core/color.h"
#include "core/geometry.h"

namespace vcl {

class TObject {
public:
    virtual ~TObject() = default;
};

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

enum TShiftFlag : unsigned {
    ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64,
};
using TShiftState = unsigned;

// Virtual keys, numbered as the system this framework was made for numbers them.
enum TVirtualKey : unsigned short { vkReturn = 0x0D, vkEscape = 0x1B, vkSpace = 0x20 };

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

enum class TProgressStage { psStarting, psRunning, psEnding };
using TProgressEvent = std::function<void(TObject* Sender, TProgressStage Stage, unsigned char PercentDone,
                                          bool RedrawNow, const core::Rect& R, const std::string& Msg)>;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum class TCursor { crDefault, crHandPoint, crDrag };
enum class TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TPenStyle { psSolid, psClear };
enum class TBrushStyle { bsSolid, bsClear };

// Control styles the framework acts on.
enum TControlStyleFlag : unsigned {
    csCaptureMouse = 1, csClickEvents = 2, csDoubleClicks = 4, csOpaque = 8, csReplicatable = 16,
};

// System colours, as the classic desktop scheme gives them.
constexpr core::Color clBtnFace = core::rgb(212, 208, 200);
constexpr core::Color clWindowText = core::rgb(0, 0, 0);
constexpr core::Color clWhite = core::rgb(255, 255, 255);
constexpr core::Color clBlack = core::rgb(0, 0, 0);
constexpr core::Color clGray = core::rgb(128, 128, 128);

}  // namespace vcl
