/*
 * Turns a stored description, text or binary, into the live components of a form. read picks the
 * parser, and the parser drives a Builder: object opens a component, property sets a value on the
 * innermost open one, end closes it. After parsing, finish resolves references between components
 * and then calls Loaded. In the rereading mode the same walk finds the existing components by name
 * and sets only density-dependent lengths and pictures again.
 */
#include "framework/form_reader.h"

#include <stdexcept>
#include <vector>

#include "framework/component.h"
#include "framework/controls.h"
#include "framework/exception.h"
#include "framework/form_binary.h"
#include "framework/form_text.h"
#include "framework/menus.h"

namespace vcl {

namespace {

// Builds the components of a description as its parser meets them.
class Builder : public FormSink {
public:
    Builder(TComponent& root, std::string form, const char* unit, FormDensity density, bool lasting, bool again)
        : root_(root), form_(std::move(form)), unit_(unit), again_(again) {
        ctx_.root = &root;
        ctx_.scale = density.scale;
        ctx_.picturesDrawnFor = density.picturesDrawnFor;
        ctx_.lasting = lasting;
    }

    void object(const std::string& name, const std::string& cls, int where) override {
        where_ = where;
        // The first object is the form itself, which the caller has already made; its class must
        // match, ignoring case.
        if (open_.empty()) {
            if (lower(cls) != lower(root_.classInfo().name))
                fail("the description is of " + cls + ", not of " + root_.classInfo().name);
            // On a second reading the form is already loaded and finish would not clear the flag.
            if (!again_) {
                root_.Name = name;
                root_.ComponentState |= csLoading;
            }
            open_.push_back(&root_);
            return;
        }
        open_.push_back(child(*open_.back(), name, cls));
    }

    void property(const std::string& name, PropValue v, int where) override {
        where_ = where;
        TComponent& c = *open_.back();
        const std::string key = lower(name);
        ctx_.line = where;
        // Everything else keeps its present value, which the program may have changed since the
        // first reading.
        if (again_ && !scaled(c, key) && key != "picture.data") return;
        // At scale 2 a width of 105 becomes 210 and a font height of -11 becomes -22. The stored
        // value is multiplied, not the current one, so rereading does not add up scales.
        if (v.kind == PropValue::Integer && scaled(c, key)) v.integer *= ctx_.scale;
        const PropertyInfo* p = c.classInfo().findProperty(name);
        if (!p) fail("unknown property '" + name + "' of " + c.classInfo().name);
        try {
            p->set(c, v, ctx_);
        } catch (const std::invalid_argument& e) {
            fail("bad value of " + name + ": " + e.what());
        } catch (const Exception& e) {
            fail("bad value of " + name + ": " + e.what());
        }
    }

    void end() override { open_.pop_back(); }

    // After the parser has read all: the references, then each component's Loaded.
    void finish() {
        // Rereading sets no references and never marks a component as loading, so there is nothing
        // to finish.
        if (again_) return;
        // References come first, so that a Loaded method can already use them. Created components
        // follow in order of creation, and the form is last.
        for (auto& f : ctx_.fixups) resolve(f);
        for (TComponent* c : loaded_) c->Loaded();
        root_.Loaded();
    }

private:
    TComponent& root_;
    std::string form_;
    const char* unit_;  // what `where` counts: "line" or "byte"
    bool again_;        // read again for another density (rereadForm)
    int where_ = 1;
    ReadContext ctx_;
    // The path from the form to the component now being read; property works on its last entry.
    std::vector<TComponent*> open_;
    // The components created here, without the form itself.
    std::vector<TComponent*> loaded_;

    [[noreturn]] void fail(const std::string& why) {
        throw EFormError(form_ + ", " + unit_ + " " + std::to_string(where_) + ": " + why);
    }

    // The layout's lengths, which the density multiplies: the places and sizes
    // of controls, a form's size and every font's height. A form's own place
    // is in screen pixels and stays as stored.
    bool scaled(const TComponent& c, const std::string& name) const {
        // Expects the name in lower case, as property passes it.
        if (name == "width" || name == "height" || name == "clientwidth" || name == "clientheight" ||
            name == "font.height")
            return true;
        // As the form's own position does not count as scaled, rereading also leaves the window
        // where it is.
        return (name == "left" || name == "top") && &c != &root_;
    }

    TComponent* child(TComponent& parent, const std::string& name, const std::string& cls) {
        if (again_) {
            TComponent* made = root_.FindComponent(name);
            if (!made) fail("no component '" + name + "' made from this description");
            return made;
        }
        const ClassInfo* info = findClass(cls);
        // An abstract class is registered without a create function and is refused like an unknown
        // one.
        if (!info || !info->create) fail("unknown class '" + cls + "'");
        // Checked before anything is created, since references, published fields and rereading
        // find components by name alone.
        if (root_.FindComponent(name)) fail("duplicate component name '" + name + "'");
        // The form owns every component, however deeply nested; the parent only matters to attach.
        // If a later step fails, the component is still freed with the form.
        TComponent* c = info->create(&root_);
        c->Name = name;
        // Must be set before the first property arrives: a TTimer, for one, waits for Loaded to
        // start.
        c->ComponentState |= csLoading;
        loaded_.push_back(c);
        attach(parent, *c);
        if (const Published* pub = root_.published()) {
            // A component without a published field of its name is fine. A field of another class
            // than the component becomes null through the dynamic cast.
            auto it = pub->fields.find(lower(name));
            if (it != pub->fields.end()) it->second(&root_, c);
        }
        return c;
    }

    void attach(TComponent& parent, TComponent& c) {
        // Menu items go into a popup menu or another item, controls into a TWinControl. Anything
        // else, such as a timer, may stand anywhere and is only owned.
        if (auto* item = dynamic_cast<TMenuItem*>(&c)) {
            if (auto* m = dynamic_cast<TPopupMenu*>(&parent)) m->Items()->Add(item);
            else if (auto* p = dynamic_cast<TMenuItem*>(&parent)) p->Add(item);
            else fail("menu item '" + c.Name + "' outside a menu");
        } else if (auto* ctl = dynamic_cast<TControl*>(&c)) {
            auto* w = dynamic_cast<TWinControl*>(&parent);
            if (!w) fail("control '" + c.Name + "' inside a component that holds no controls");
            ctl->SetParent(w);
        }
    }

    void resolve(const ReadContext::Fixup& f) {
        // Otherwise an error would name the last place read.
        where_ = f.line;  // the reference's own place
        TComponent* target = root_.FindComponent(f.name);
        if (!target) fail("unknown component '" + f.name + "'");
        try {
            f.set(target);
        } catch (const std::invalid_argument& e) {
            fail(e.what());
        }
    }
};

void read(TComponent& root, const std::string& formName, std::string_view description, FormDensity density,
          bool lasting, bool again) {
    if (formstream::isFormStream(description)) {
        // The Builder's unit must match what the parser counts, as it appears in messages. finish
        // runs only if the parser returns without throwing.
        Builder b(root, formName, "byte", density, lasting, again);
        formstream::parseFormStream({reinterpret_cast<const std::uint8_t*>(description.data()), description.size()},
                                    formName, b);
        b.finish();
    } else {
        Builder b(root, formName, "line", density, lasting, again);
        parseFormText(description, formName, b);
        b.finish();
    }
}

}  // namespace

void readForm(TComponent& root, const std::string& formName, std::string_view description, FormDensity density,
              bool lasting) {
    // Must come before reading, because child looks classes up by name in the registry.
    registerStandardClasses();
    read(root, formName, description, density, lasting, false);
}

// Only an embedded description is read again, and it lasts.
void rereadForm(TComponent& root, const std::string& formName, std::string_view description, FormDensity density) {
    // Needs no registration, as rereading looks up no class by name.
    read(root, formName, description, density, true, true);
}

}  // namespace vcl
