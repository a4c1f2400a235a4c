// TImage, the plain picture control, and TTimer, the window-message timer.
#pragma once
#include "framework/controls.h"
#include "platform/platform.h"

namespace vcl {

class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);
    static ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const override { return staticClassInfo(); }
    TPicture* Picture() { return &picture_; }
    bool Stretch = false;
    bool CanAutoSize(int& w, int& h) override;

protected:
    void Paint() override;

private:
    TPicture picture_;
    void pictureChanged();
};

// Ticks while enabled and given a handler, from the end of its loading on.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner) : TComponent(owner) {}
    ~TTimer() override;
    static ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const override { return staticClassInfo(); }

    int Interval() const { return interval_; }
    void SetInterval(int ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e);
    TNotifyEvent OnTimer;
    void Loaded() override;

private:
    int interval_ = 1000;
    bool enabled_ = true;
    platform::TimerId id_ = 0;
    void update();
};

}  // namespace vcl
