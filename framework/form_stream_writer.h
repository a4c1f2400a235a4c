// Writes form descriptions as binary form streams (form_binary.h): what
// the build's converter and the tests use; the program only reads them, so
// this lives apart from the reader and stays out of the program's link.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/form_value.h"

namespace vcl::formstream {

// A sink that writes what it is given as a form stream: each object's
// properties first, then its nested objects, in the order given.
// Identifiers True, False and nil become their own value types, integers
// the shortest that holds them, strings of plain ASCII short or long
// strings and any other the UTF-8 type.
class StreamWriter : public FormSink {
public:
    StreamWriter();
    ~StreamWriter() override;
    void object(const std::string& name, const std::string& cls, int where) override;
    void property(const std::string& name, PropValue v, int where) override;
    void end() override;
    // The stream, once the root object has ended.
    std::vector<std::uint8_t> bytes() const;

private:
    struct Node;
    std::vector<Node*> open_;
    Node* root_ = nullptr;
};

}  // namespace vcl::formstream
