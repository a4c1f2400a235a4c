// Fuzzes the reader of binary form streams. Input: the stream's bytes.
// Besides never reading outside them (the sanitizers watch) and failing only
// with EFormError: a stream that reads, written again by the writer, reads as
// the same parts, and writing those gives the same bytes again.
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/exception.h"
#include "framework/form_binary.h"
#include "framework/form_stream_writer.h"
#include "tests/support/form_events.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Records the parts and writes them as a stream at once.
class Both : public vcl::FormSink {
public:
    test::RecordingSink record;
    vcl::formstream::StreamWriter writer;
    void object(const std::string& name, const std::string& cls, int where) override {
        record.object(name, cls, where);
        writer.object(name, cls, where);
    }
    void property(const std::string& name, vcl::PropValue v, int where) override {
        // True, False and nil are types of their own: an identifier of that name comes back as the type's.
        vcl::PropValue canonical = v;
        if (v.kind == vcl::PropValue::Ident) {
            std::string l;
            for (char c : v.text) l += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
            if (l == "true") canonical.text = "True";
            if (l == "false") canonical.text = "False";
            if (l == "nil") canonical.text = "nil";
        }
        record.property(name, canonical, where);
        writer.property(name, std::move(v), where);
    }
    void end() override {
        record.end();
        writer.end();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Its own copy of exactly the input's length: a read past it is caught.
    std::vector<std::uint8_t> stream(data, data + size);
    Both first;
    try {
        vcl::formstream::parseFormStream(stream, "FUZZ", first);
    } catch (const vcl::EFormError&) {
        return 0;
    }
    std::vector<std::uint8_t> again = first.writer.bytes();
    Both second;
    try {
        vcl::formstream::parseFormStream(again, "FUZZ", second);
    } catch (const vcl::EFormError&) {
        check(false);  // what the writer writes always reads
    }
    check(second.record.parts == first.record.parts);
    check(second.writer.bytes() == again);
    return 0;
}
