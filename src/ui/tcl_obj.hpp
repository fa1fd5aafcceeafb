#pragma once
// A counted reference to a Tcl_Obj, and the one pair of text conversions
// between standard UTF-8 and Tcl's own form of it.
#include <tcl.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tk {

class Obj {
public:
    Obj();  // the empty string
    Obj(const char* text) : Obj(std::string_view(text)) {}
    Obj(std::string_view text);
    Obj(const std::string& text) : Obj(std::string_view(text)) {}
    Obj(int value);
    Obj(long value);
    Obj(long long value);
    Obj(double value);
    static Obj list(const std::vector<Obj>& items);
    static Obj list(std::initializer_list<Obj> items);
    static Obj borrow(Tcl_Obj* raw);  // takes a new reference

    Obj(const Obj& other);
    Obj(Obj&& other) noexcept;
    Obj& operator=(Obj other) noexcept;
    ~Obj();

    Tcl_Obj* get() const { return obj_; }

    // Standard UTF-8 of the value.
    std::string str() const;
    // Elements of the value read as a Tcl list; throws when it is not a list.
    std::vector<Obj> elements() const;
    std::vector<std::string> strings() const;
    long long as_int() const;
    double as_double() const;
    bool as_bool() const;

private:
    explicit Obj(Tcl_Obj* raw, bool) : obj_(raw) { Tcl_IncrRefCount(obj_); }
    Tcl_Obj* obj_;
};

// Builds a big Tcl list without a wrapper per element (filling tables).
class ListBuilder {
public:
    ListBuilder();
    ListBuilder& add(std::string_view text);
    ListBuilder& add(const Obj& item);
    Obj build() const { return list_; }

private:
    Obj list_;
};

// Standard UTF-8 (any bytes) -> a new Tcl object. Ill-formed bytes become
// U+FFFD, characters beyond U+FFFF surrogate pairs, NUL Tcl's two-byte form.
Tcl_Obj* new_string_obj(std::string_view utf8);
// A Tcl object's value as standard UTF-8.
std::string string_of(Tcl_Obj* obj);

}  // namespace tk
