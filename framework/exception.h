// Exceptions raised by event handlers; the framework's dispatch catches them
// and shows them in an error box (TApplication::ShowException).
#pragma once
#include <stdexcept>
#include <string>

namespace vcl {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

class EIniFileException : public Exception {
    using Exception::Exception;
};

// A form description that cannot be read: names the form, the line and the fault.
class EFormError : public Exception {
    using Exception::Exception;
};

class EInvalidGraphic : public Exception {
    using Exception::Exception;
};

}  // namespace vcl
