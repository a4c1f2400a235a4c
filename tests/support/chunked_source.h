// A profile source over a text that hands it out a few bytes a read, so
// every chunk boundary of the reader is crossed somewhere.
#pragma once
#include <string>
#include <string_view>

#include "core/profile_file.h"

namespace test {

class ChunkedSource final : public core::profile::file::Source {
public:
    explicit ChunkedSource(std::string_view text, std::size_t chunk = 7) : text_(text), chunk_(chunk) {}
    std::ptrdiff_t read(char* buffer, std::size_t size) override {
        std::size_t n = text_.copy(buffer, size < chunk_ ? size : chunk_, at_);
        at_ += n;
        return static_cast<std::ptrdiff_t>(n);
    }
    bool rewind() override {
        at_ = 0;
        return true;
    }

private:
    std::string text_;
    std::size_t chunk_;
    std::size_t at_ = 0;
};

}  // namespace test
