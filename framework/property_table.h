// The one way to fill a class's property table and a form's published
// handlers: each helper lowers its own key and reads the stored value with
// the property's name in its error text, so a table is a list of one-liners.
#pragma once
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

#include "framework/component.h"
#include "framework/form_text.h"
#include "framework/graphics.h"

namespace vcl::table {

// A property read by its own code: set(T&, const PropValue&, ReadContext&).
template <class T, class F>
void property(ClassInfo& c, const char* name, F set) {
    c.properties[lower(name)] = {[set](TComponent& o, const PropValue& v, ReadContext& ctx) { set(static_cast<T&>(o), v, ctx); }};
}

// A property of one value kind; set(T&, value).
template <class T, class F>
void intProperty(ClassInfo& c, const char* name, F set) {
    property<T>(c, name, [set, name](T& o, const PropValue& v, ReadContext&) { set(o, propInt(v, name)); });
}
template <class T, class F>
void boolProperty(ClassInfo& c, const char* name, F set) {
    property<T>(c, name, [set, name](T& o, const PropValue& v, ReadContext&) { set(o, propBool(v, name)); });
}
template <class T, class F>
void stringProperty(ClassInfo& c, const char* name, F set) {
    property<T>(c, name, [set, name](T& o, const PropValue& v, ReadContext&) { set(o, propString(v, name)); });
}
template <class T, class F>
void colorProperty(ClassInfo& c, const char* name, F set) {
    property<T>(c, name, [set](T& o, const PropValue& v, ReadContext&) { set(o, propColor(v)); });
}

// An identifier naming one of an enumeration's values, matched without regard to case.
template <class T, class E, class F>
void enumProperty(ClassInfo& c, const char* name, std::initializer_list<std::pair<const char*, E>> names, F set) {
    std::vector<std::pair<std::string, E>> table;
    for (const auto& [id, value] : names) table.emplace_back(lower(id), value);
    property<T>(c, name, [set, name, table](T& o, const PropValue& v, ReadContext&) {
        std::string id = lower(propIdent(v, name));
        for (const auto& [known, value] : table)
            if (known == id) return set(o, value);
        throw std::invalid_argument(std::string("unknown value '") + v.text + "' for " + name);
    });
}

// An event property bound to the form's handler that the value names.
template <class T>
void notifyEvent(ClassInfo& c, const char* name, TNotifyEvent T::*event) {
    property<T>(c, name, [event](T& o, const PropValue& v, ReadContext& ctx) { o.*event = bindNotify(v, ctx); });
}
template <class T>
void mouseEvent(ClassInfo& c, const char* name, TMouseEvent T::*event) {
    property<T>(c, name, [event](T& o, const PropValue& v, ReadContext& ctx) { o.*event = bindMouse(v, ctx); });
}
template <class T>
void mouseMoveEvent(ClassInfo& c, const char* name, TMouseMoveEvent T::*event) {
    property<T>(c, name, [event](T& o, const PropValue& v, ReadContext& ctx) { o.*event = bindMouseMove(v, ctx); });
}

// The stored picture of a control that shows one: its class name and file bytes.
template <class T>
void pictureData(ClassInfo& c) {
    property<T>(c, "Picture.Data", [](T& o, const PropValue& v, ReadContext& ctx) {
        if (v.kind != PropValue::Binary) throw std::invalid_argument("binary data expected for Picture.Data");
        std::function<std::vector<std::uint8_t>()> again;
        if (ctx.lasting && v.view.data())
            again = [bytes = v.view] { return std::vector<std::uint8_t>(bytes.begin(), bytes.end()); };
        else if (ctx.lasting)
            again = [digits = v.source] { return binaryBytes(digits); };
        o.Picture()->LoadFromData(v.binary(), std::move(again), ctx.scale, ctx.picturesDrawnFor);
    });
}

// Properties the platform stores that the program reads and does not act on.
inline void ignored(ClassInfo& c, std::initializer_list<const char*> names) {
    for (const char* n : names) c.properties[lower(n)] = {[](TComponent&, const PropValue&, ReadContext&) {}};
}

// A form's handler, published under its name for the descriptions' events.
template <class F>
void handler(Published& p, const char* name, void (F::*m)(TObject*)) {
    p.handlers[lower(name)] = notifyHandler(m);
}
template <class F>
void handler(Published& p, const char* name, void (F::*m)(TObject*, TMouseButton, TShiftState, int, int)) {
    p.handlers[lower(name)] = mouseHandler(m);
}

// A form's field that a description's component of that name fills.
template <class F, class C>
void field(Published& p, const char* name, C* F::*m) {
    p.fields[lower(name)] = vcl::field(m);
}

}  // namespace vcl::table
