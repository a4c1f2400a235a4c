// A form sink that writes down what a parser gives it, one line a part, so
// that two readings of a description (its text and its binary stream) can be
// compared whole.
#pragma once
#include <string>
#include <vector>

#include "framework/form_value.h"

namespace test {

class RecordingSink : public vcl::FormSink {
public:
    std::vector<std::string> parts;
    void object(const std::string& name, const std::string& cls, int) override { parts.push_back("object " + name + ": " + cls); }
    void property(const std::string& name, vcl::PropValue v, int) override { parts.push_back(name + " = " + show(v)); }
    void end() override { parts.push_back("end"); }

    static std::string show(const vcl::PropValue& v) {
        switch (v.kind) {
        case vcl::PropValue::Integer: return "integer " + std::to_string(v.integer);
        case vcl::PropValue::String: return "string '" + v.text + "'";
        case vcl::PropValue::Ident: return "identifier " + v.text;
        case vcl::PropValue::Set: {
            std::string s = "set [";
            for (const auto& i : v.items) s += i + ";";
            return s + "]";
        }
        case vcl::PropValue::Binary: {
            auto b = v.binary();
            return "binary " + std::to_string(b.size()) + " " + std::string(b.begin(), b.end());
        }
        }
        return "?";
    }
};

}  // namespace test
