#pragma once
// The exception types the program raises where the class library it was
// first written for raised them: conversions of text, ranges and a general
// error with a message. Everything else reports failure through results and
// error codes.
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A failure whose message the program wrote for the user, in the
// interface's language (why a file could not be read or made): the one kind
// of exception whose text may be shown. Every other exception's text is the
// library's own, in English, and is never shown.
class EUserReason : public Exception {
public:
    using Exception::Exception;
};

// A text that does not read as the number, date or time asked for.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// An index or value outside its allowed range.
class ERangeError : public Exception {
public:
    using Exception::Exception;
};

// A request for more memory than the program can have.
class EOutOfMemory : public Exception {
public:
    using Exception::Exception;
};
