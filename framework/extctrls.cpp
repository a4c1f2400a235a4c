/*
 * Implements a picture control that can take its picture's size, and a timer that runs a handler
 * at an interval. The image follows its picture through the picture's OnChange, which resizes and
 * repaints it. The timer's setters and Loaded all lead to update, the one place that starts the
 * platform timer.
 */
#include "framework/extctrls.h"
#include "framework/property_table.h"

#include <stdexcept>

#include "framework/forms.h"

namespace vcl {

// ---- TImage ----

TImage::TImage(TComponent* owner) : TGraphicControl(owner) {
    // Set directly, with no repaint, as a control under construction has no parent yet.
    width_ = 105, height_ = 105;
    picture_.OnChange = [this](TObject*) { pictureChanged(); };
}

void TImage::pictureChanged() {
    if (autoSize_ && picture_.Width() > 0 && picture_.Height() > 0) SetBounds(left_, top_, picture_.Width(), picture_.Height());
    // Needed even after SetBounds, which returns early when a new picture has the same size as the
    // old one.
    Invalidate();
}

bool TImage::CanAutoSize(int& w, int& h) {
    // Without a picture the proposed size stands, so an empty image keeps its current size. A 32
    // by 16 picture turns the initial 105 by 105 into 32 by 16.
    if (picture_.Width() > 0 && picture_.Height() > 0) w = picture_.Width(), h = picture_.Height();
    return true;
}

void TImage::Paint() {
    TGraphic* g = picture_.Graphic();
    if (!g) return;
    core::Rect r = Stretch ? ClientRect() : core::Rect{0, 0, g->Width(), g->Height()};
    Canvas()->StretchDraw(r, g);
}

ClassInfo& TImage::staticClassInfo() {
    static ClassInfo info = [] {
        ClassInfo c = describeCreatable<TImage>("TImage", TGraphicControl::staticClassInfo());
        table::pictureData<TImage>(c);
        table::boolProperty<TImage>(c, "Stretch", [](TImage& o, bool v) { o.Stretch = v; });
        return c;
    }();
    return info;
}


// ---- TTimer ----

TTimer::~TTimer() {
    // The timer's callback holds this object's pointer, so it must be stopped before the object
    // goes.
    if (id_) platform::current().stopTimer(id_);
}

void TTimer::SetInterval(int ms) {
    if (ms == interval_) return;
    interval_ = ms;
    update();
}

void TTimer::SetEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    update();
}

void TTimer::Loaded() {
    // Clears csLoading, without which update would return and the timer never start.
    TComponent::Loaded();
    update();
}

void TTimer::update() {
    // While loading, interval, state and handler arrive one by one; waiting keeps a half-set timer
    // from ticking.
    if (ComponentState & csLoading) return;
    if (id_) platform::current().stopTimer(id_);
    id_ = 0;
    if (enabled_ && interval_ > 0 && OnTimer)
        id_ = platform::current().startTimer(interval_, [this] { Application->Guard([this] { OnTimer(this); }); });
}

ClassInfo& TTimer::staticClassInfo() {
    static ClassInfo info = [] {
        ClassInfo c = describeCreatable<TTimer>("TTimer", TComponent::staticClassInfo());
        using namespace table;
        intProperty<TTimer>(c, "Interval", [](TTimer& t, int ms) {
            // The reader reports this text with the property's name and place. Zero is accepted
            // and simply starts no timer.
            if (ms < 0) throw std::invalid_argument("a negative interval");
            t.SetInterval(ms);
        });
        boolProperty<TTimer>(c, "Enabled", [](TTimer& t, bool v) { t.SetEnabled(v); });
        notifyEvent(c, "OnTimer", &TTimer::OnTimer);
        return c;
    }();
    return info;
}


}  // namespace vcl
