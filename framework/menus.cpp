/*
 * Keeps a tree of menu items and shows it as a popup. Popup copies the tree into numbered platform
 * items with translated captions, hands them over, and turns the number that comes back into a
 * Click on the matching item. Parent and child items point at each other without owning, so the
 * destructor unlinks both ways.
 */
#include "framework/menus.h"
#include "framework/property_table.h"

#include <algorithm>
#include <stdexcept>

#include "framework/forms.h"
#include "framework/translation.h"
#include "platform/platform.h"

namespace vcl {

TMenuItem::~TMenuItem() {
    if (parent_) {
        auto& v = parent_->items_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    // Children may outlive this item; without this their own destructors would reach into a
    // destroyed items_.
    for (TMenuItem* i : items_) i->parent_ = nullptr;
}

void TMenuItem::Add(TMenuItem* item) {
    item->parent_ = this;
    items_.push_back(item);
}

void TMenuItem::Click() {
    if (OnClick) OnClick(this);
}

ClassInfo& TMenuItem::staticClassInfo() {
    static ClassInfo info = [] {
        ClassInfo c = describeCreatable<TMenuItem>("TMenuItem", TComponent::staticClassInfo());
        using namespace table;
        stringProperty<TMenuItem>(c, "Caption", [](TMenuItem& m, std::string v) { m.Caption = std::move(v); });
        boolProperty<TMenuItem>(c, "Checked", [](TMenuItem& m, bool v) { m.Checked = v; });
        boolProperty<TMenuItem>(c, "Enabled", [](TMenuItem& m, bool v) { m.Enabled = v; });
        notifyEvent(c, "OnClick", &TMenuItem::OnClick);
        return c;
    }();
    return info;
}

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner) {}

ClassInfo& TPopupMenu::staticClassInfo() {
    static ClassInfo info = describeCreatable<TPopupMenu>("TPopupMenu", TComponent::staticClassInfo());
    return info;
}

namespace {
// Captions are shown in the user's language; the items keep their source texts.
void describe(const TMenuItem* parent, const std::vector<std::string>& languages, std::vector<platform::MenuItem>& out,
              std::vector<TMenuItem*>& byId) {
    for (TMenuItem* i : parent->Items()) {
        platform::MenuItem m;
        m.caption = i->IsLine() ? i->Caption : std::string(Translate(i->Caption, languages));
        m.checked = i->Checked;
        m.enabled = i->Enabled;
        byId.push_back(i);
        // The id is the item's place in byId counted from 1, taken before the recursion adds
        // children: A with child B, then C, get 1, 2 and 3.
        m.id = int(byId.size());
        describe(i, languages, m.items, byId);
        out.push_back(std::move(m));
    }
}
}  // namespace

void TPopupMenu::Popup(int x, int y, platform::OpenedBy by) {
    std::vector<platform::MenuItem> items;
    std::vector<TMenuItem*> byId;
    describe(&items_, UserLanguages(), items, byId);
    int chosen = platform::current().popupMenu(items, {x, y}, by);
    // A result of 0 or less, or past the last id, clicks nothing, and neither does an item with a
    // submenu. Id 3 is byId[2].
    if (chosen > 0 && chosen <= int(byId.size()) && byId[chosen - 1]->Items().empty()) byId[chosen - 1]->Click();
}

TPopupMenu* asPopupMenu(TComponent* c) {
    auto* m = dynamic_cast<TPopupMenu*>(c);
    if (!m) throw std::invalid_argument("'" + (c ? c->Name : std::string("?")) + "' is not a popup menu");
    return m;
}

}  // namespace vcl

