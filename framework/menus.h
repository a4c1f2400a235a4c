// Menus: TMenuItem trees and the popup menu shown by the platform.
#pragma once
#include <vector>

#include "framework/component.h"
#include "platform/platform.h"

namespace vcl {

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner) : TComponent(owner) {}
    ~TMenuItem() override;
    static ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const override { return staticClassInfo(); }

    std::string Caption;   // "-" makes a separator
    bool Checked = false;
    bool Enabled = true;
    TNotifyEvent OnClick;

    const std::vector<TMenuItem*>& Items() const { return items_; }
    void Add(TMenuItem* item);
    TMenuItem* Parent() const { return parent_; }
    bool IsLine() const { return Caption == "-"; }
    virtual void Click();

private:
    std::vector<TMenuItem*> items_;
    TMenuItem* parent_ = nullptr;
};

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* owner);
    static ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const override { return staticClassInfo(); }

    TMenuItem* Items() { return &items_; }
    // Shows the menu at the screen point and runs the chosen item's click.
    void Popup(int x, int y) { Popup(x, y, platform::OpenedBy::Mouse); }
    // ... opened by the mouse or by the keyboard, which highlights the first item.
    void Popup(int x, int y, platform::OpenedBy by);

private:
    TMenuItem items_{nullptr};
};

TPopupMenu* asPopupMenu(TComponent* c);  // throws std::invalid_argument when c is none

}  // namespace vcl
