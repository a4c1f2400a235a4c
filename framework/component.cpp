/*
 * Looks up component classes and their properties by name, and turns property values into C++
 * ones. Names are matched without regard to ASCII case, by lowering the name searched for. The
 * prop functions throw std::invalid_argument when a value has the wrong kind or range; the bind
 * functions find an event handler by name in the root component's published table. A component
 * deletes those it owns and takes itself off its owner's list.
 */
#include "framework/component.h"
#include "framework/property_table.h"

#include <algorithm>
#include <stdexcept>

namespace vcl {

namespace {
// The map is created at the first call, so a class can register from another file's static
// initializer, whatever order those run in.
std::map<std::string, ClassInfo*>& registry() {
    static std::map<std::string, ClassInfo*> r;
    return r;
}
}  // namespace

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Tries this class first and then each parent, so a derived class's property hides an inherited
// one of the same name. Keys in properties must be lower case to be found.
const PropertyInfo* ClassInfo::findProperty(const std::string& propertyName) const {
    std::string key = lower(propertyName);
    for (const ClassInfo* c = this; c; c = c->parent) {
        auto it = c->properties.find(key);
        if (it != c->properties.end()) return &it->second;
    }
    return nullptr;
}

// Only the address is stored, so c must outlive every lookup; a second class of the same name
// replaces the first.
void registerClass(ClassInfo& c) { registry()[lower(c.name)] = &c; }

const ClassInfo* findClass(const std::string& name) {
    auto it = registry().find(lower(name));
    return it == registry().end() ? nullptr : it->second;
}

TComponent::TComponent(TComponent* owner) : owner_(owner) {
    if (owner_) owner_->insertComponent(this);
}

// A deleted child's destructor calls removeComponent on its owner, which shortens the list;
// without that the loop would delete the same pointer again.
TComponent::~TComponent() {
    ComponentState |= csDestroying;
    while (!components_.empty()) delete components_.back();  // each removes itself
    if (owner_) owner_->removeComponent(this);
}

void TComponent::removeComponent(TComponent* c) {
    components_.erase(std::remove(components_.begin(), components_.end(), c), components_.end());
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    std::string key = lower(name);
    for (TComponent* c : components_)
        if (lower(c->Name) == key) return c;
    return nullptr;
}

ClassInfo& TComponent::staticClassInfo() {
    static ClassInfo info = [] {
        ClassInfo c;
        c.name = "TComponent";
        table::property<TComponent>(c, "Name", [](TComponent& o, const PropValue& v, ReadContext&) { o.Name = propIdent(v, "Name"); });
        table::intProperty<TComponent>(c, "Tag", [](TComponent&, int) {});
        return c;
    }();
    return info;
}

const ClassInfo& TComponent::classInfo() const { return staticClassInfo(); }

int propInt(const PropValue& v, const char* what) {
    if (v.kind != PropValue::Integer) throw std::invalid_argument(std::string("an integer expected for ") + what);
    // Checked before the narrowing below: 2147483648 does not fit an int, so it throws.
    if (v.integer < INT32_MIN || v.integer > INT32_MAX) throw std::invalid_argument(std::string("integer out of range for ") + what);
    return int(v.integer);
}

bool propBool(const PropValue& v, const char* what) {
    std::string id = lower(propIdent(v, what));
    if (id == "true") return true;
    if (id == "false") return false;
    throw std::invalid_argument(std::string("True or False expected for ") + what);
}

std::string propString(const PropValue& v, const char* what) {
    if (v.kind != PropValue::String) throw std::invalid_argument(std::string("a string expected for ") + what);
    return v.text;
}

std::string propIdent(const PropValue& v, const char* what) {
    if (v.kind != PropValue::Ident) throw std::invalid_argument(std::string("an identifier expected for ") + what);
    return v.text;
}

core::Color propColor(const PropValue& v) {
    if (v.kind == PropValue::Integer) {
        if (v.integer < 0 || v.integer > 0xFFFFFF) throw std::invalid_argument("colour out of range");
        return core::Color(v.integer);
    }
    // Keys must be lower case because the lookup lowers the name first: "clRed" finds "clred".
    static const std::map<std::string, core::Color> named = {
        {"clbtnface", clBtnFace}, {"clwindowtext", clWindowText}, {"clwhite", clWhite},
        {"clblack", clBlack},     {"clgray", clGray},             {"clred", core::rgb(255, 0, 0)},
        {"clnavy", core::rgb(0, 0, 128)}, {"clsilver", core::rgb(192, 192, 192)},
    };
    auto it = named.find(lower(propIdent(v, "a colour")));
    if (it == named.end()) throw std::invalid_argument("unknown colour '" + v.text + "'");
    return it->second;
}

namespace {
// Each bind function below asks for the kind whose member it then calls, so a notify handler named
// for a mouse event throws here.
const HandlerEntry& findHandler(const PropValue& v, ReadContext& ctx, HandlerEntry::Kind kind) {
    std::string name = propIdent(v, "an event");
    const Published* pub = ctx.root ? ctx.root->published() : nullptr;
    if (!pub) throw std::invalid_argument("no handlers to bind '" + name + "' to");
    auto it = pub->handlers.find(lower(name));
    if (it == pub->handlers.end()) throw std::invalid_argument("unknown handler '" + name + "'");
    if (it->second.kind != kind) throw std::invalid_argument("handler '" + name + "' has the wrong parameters");
    return it->second;
}
}  // namespace

TNotifyEvent bindNotify(const PropValue& v, ReadContext& ctx) {
    return findHandler(v, ctx, HandlerEntry::Notify).notify(ctx.root);
}
TMouseEvent bindMouse(const PropValue& v, ReadContext& ctx) {
    return findHandler(v, ctx, HandlerEntry::Mouse).mouse(ctx.root);
}
TMouseMoveEvent bindMouseMove(const PropValue& v, ReadContext& ctx) {
    return findHandler(v, ctx, HandlerEntry::MouseMove).mouseMove(ctx.root);
}

}  // namespace vcl
