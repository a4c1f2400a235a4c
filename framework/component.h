// Components own components and free them with themselves, in reverse order
// of creation. Each class publishes a property table that the form reader
// fills from a stored description.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/form_value.h"
#include "framework/types.h"

namespace vcl {

class TComponent;

// What a property setter may need besides the value: the form whose
// handlers and components the description names.
struct ReadContext {
    TComponent* root = nullptr;
    // References to components are resolved once the whole description is
    // read, since a description may name a component it declares later.
    struct Fixup {
        std::string name;
        std::function<void(TComponent*)> set;
        int line = 0;
    };
    std::vector<Fixup> fixups;
    int line = 0;  // of the property being read
    // The density the form is built for (screen pixels per layout pixel), and
    // the one the description's pictures were drawn for; a picture drawn for
    // another density is scaled to this one as it is read.
    int scale = 1;
    int picturesDrawnFor = 1;
    // The description stays readable as long as the program runs (it is
    // embedded): a value's source can be read again from it at any time.
    bool lasting = false;
};

struct PropertyInfo {
    std::function<void(TComponent&, const PropValue&, ReadContext&)> set;
};

struct ClassInfo {
    std::string name;
    const ClassInfo* parent = nullptr;
    std::function<TComponent*(TComponent* owner)> create;  // empty for abstract classes
    std::map<std::string, PropertyInfo> properties;        // keys in lower case
    const PropertyInfo* findProperty(const std::string& name) const;
};

// A class's entry: its name and parent; a creatable one also makes instances for the reader.
inline ClassInfo describeClass(const char* name, const ClassInfo& parent) {
    ClassInfo c;
    c.name = name;
    c.parent = &parent;
    return c;
}
template <class T>
ClassInfo describeCreatable(const char* name, const ClassInfo& parent) {
    ClassInfo c = describeClass(name, parent);
    c.create = [](TComponent* owner) -> TComponent* { return new T(owner); };
    return c;
}

void registerClass(ClassInfo& c);
const ClassInfo* findClass(const std::string& name);

// A form's handler, bound to the form instance when an event property names it.
struct HandlerEntry {
    enum Kind { Notify, Mouse, MouseMove } kind = Notify;
    std::function<TNotifyEvent(TComponent* form)> notify;
    std::function<TMouseEvent(TComponent* form)> mouse;
    std::function<TMouseMoveEvent(TComponent* form)> mouseMove;
};

struct Published {
    std::map<std::string, HandlerEntry> handlers;                          // keys in lower case
    std::map<std::string, std::function<void(TComponent* form, TComponent* c)>> fields;  // lower case
};

template <class F>
HandlerEntry notifyHandler(void (F::*m)(TObject*)) {
    HandlerEntry e;
    e.kind = HandlerEntry::Notify;
    e.notify = [m](TComponent* f) -> TNotifyEvent { auto* self = static_cast<F*>(f); return [self, m](TObject* s) { (self->*m)(s); }; };
    return e;
}
template <class F>
HandlerEntry mouseHandler(void (F::*m)(TObject*, TMouseButton, TShiftState, int, int)) {
    HandlerEntry e;
    e.kind = HandlerEntry::Mouse;
    e.mouse = [m](TComponent* f) -> TMouseEvent {
        auto* self = static_cast<F*>(f);
        return [self, m](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { (self->*m)(s, b, sh, x, y); };
    };
    return e;
}
template <class F, class C>
std::function<void(TComponent*, TComponent*)> field(C* F::*m) {
    return [m](TComponent* f, TComponent* c) { static_cast<F*>(f)->*m = dynamic_cast<C*>(c); };
}

enum TComponentStateFlag : unsigned { csLoading = 1, csDestroying = 4 };

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    virtual const ClassInfo& classInfo() const;
    static ClassInfo& staticClassInfo();

    std::string Name;
    TComponent* Owner() const { return owner_; }
    unsigned ComponentState = 0;
    const std::vector<TComponent*>& Components() const { return components_; }
    TComponent* FindComponent(const std::string& name) const;

    // Called once the description that built the component has been read.
    virtual void Loaded() { ComponentState &= ~csLoading; }

    // What a form publishes to its description: handlers by name and the
    // fields that refer to its components. Empty for other components.
    virtual const struct Published* published() const { return nullptr; }

private:
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    void insertComponent(TComponent* c) { components_.push_back(c); }
    void removeComponent(TComponent* c);
};

// Helpers for the property tables; each throws EFormError-worthy text via
// std::invalid_argument when the value has the wrong kind.
int propInt(const PropValue& v, const char* what);
bool propBool(const PropValue& v, const char* what);
std::string propString(const PropValue& v, const char* what);
std::string propIdent(const PropValue& v, const char* what);
core::Color propColor(const PropValue& v);
TNotifyEvent bindNotify(const PropValue& v, ReadContext& ctx);
TMouseEvent bindMouse(const PropValue& v, ReadContext& ctx);
TMouseMoveEvent bindMouseMove(const PropValue& v, ReadContext& ctx);
std::string lower(std::string s);

}  // namespace vcl

namespace vcl {
// Enters the framework's own creatable classes in the registry the form reader
// consults; the reader calls it, so none depends on how the program is linked.
void registerStandardClasses();
}  // namespace vcl
