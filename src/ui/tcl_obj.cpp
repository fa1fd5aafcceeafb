/*
 * Moves text, numbers and lists between C++ and Tcl and manages the reference counts. Text enters
 * through new_string_obj(), which copies plain UTF-8 as it is and converts the rest, and leaves
 * through string_of(), which undoes Tcl's own forms. Obj wraps one reference to a value: copies
 * share the value, moves hand it over, and the typed readers throw std::runtime_error when the
 * value does not have the asked type.
 */
#include "ui/tcl_obj.hpp"

#include <stdexcept>

#include "core/unicode_text.hpp"

namespace tk {

namespace {

Tcl_Encoding utf8_encoding() {
    static Tcl_Encoding enc = Tcl_GetEncoding(nullptr, "utf-8");
    return enc;
}

// True when the bytes can go to Tcl as they are: well-formed UTF-8 with no
// NUL, no surrogate and nothing beyond U+FFFF (Tcl 8.6 stores those as
// surrogate pairs).
bool tcl_ready(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        if (b >= 0x01 && b < 0x80) {
            ++i;
            continue;
        }
        // Leads 80 to C1 match no branch and fail: they are continuation bytes or overlong forms.
        // C3 A9 passes here, as A9 & C0 is 80.
        if (b >= 0xC2 && b <= 0xDF) {
            if (i + 1 >= s.size() || (static_cast<unsigned char>(s[i + 1]) & 0xC0) != 0x80) return false;
            i += 2;
            continue;
        }
        if (b >= 0xE0 && b <= 0xEF) {
            if (i + 2 >= s.size()) return false;
            auto b1 = static_cast<unsigned char>(s[i + 1]);
            auto b2 = static_cast<unsigned char>(s[i + 2]);
            if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return false;
            // E0 followed by less than A0 would encode a value below U+0800 in too many bytes; ED
            // followed by A0 or more would be a surrogate.
            if (b == 0xE0 && b1 < 0xA0) return false;
            if (b == 0xED && b1 >= 0xA0) return false;
            i += 3;
            continue;
        }
        return false;
    }
    return true;
}

// The text with stand-ins and ill-formed bytes as U+FFFD: always standard UTF-8.
std::string well_formed(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 8);
    for (char32_t cp : core::to_code_points(s))
        core::append_utf8(out, (cp >= 0xD800 && cp <= 0xDFFF) ? U'\uFFFD' : cp);
    return out;
}

// Tcl hands back its own form when a value holds NUL (C0 80) or surrogates (ED ..).
bool needs_external(const char* s, int n) {
    for (int i = 0; i < n; ++i) {
        auto b = static_cast<unsigned char>(s[i]);
        // ED also begins ordinary characters such as U+D55C (ED 95 9C); these take the slower
        // conversion and come out unchanged.
        if (b == 0xC0 || b == 0xED) return true;
    }
    return false;
}

}  // namespace

Tcl_Obj* new_string_obj(std::string_view utf8) {
    // The new object has no references yet: the caller must take one or hand it to something that
    // does.
    if (tcl_ready(utf8)) return Tcl_NewStringObj(utf8.data(), static_cast<int>(utf8.size()));
    std::string clean = well_formed(utf8);
    Tcl_DString ds;
    Tcl_DStringInit(&ds);
    Tcl_ExternalToUtfDString(utf8_encoding(), clean.data(), static_cast<int>(clean.size()), &ds);
    Tcl_Obj* obj = Tcl_NewStringObj(Tcl_DStringValue(&ds), Tcl_DStringLength(&ds));
    Tcl_DStringFree(&ds);
    return obj;
}

std::string string_of(Tcl_Obj* obj) {
    int n = 0;
    const char* s = Tcl_GetStringFromObj(obj, &n);
    if (!needs_external(s, n)) return std::string(s, static_cast<std::size_t>(n));
    Tcl_DString ds;
    Tcl_DStringInit(&ds);
    Tcl_UtfToExternalDString(utf8_encoding(), s, n, &ds);
    std::string out(Tcl_DStringValue(&ds), static_cast<std::size_t>(Tcl_DStringLength(&ds)));
    Tcl_DStringFree(&ds);
    return out;
}

Obj::Obj() : Obj(Tcl_NewObj(), true) {}
Obj::Obj(std::string_view text) : Obj(new_string_obj(text), true) {}
Obj::Obj(int value) : Obj(Tcl_NewIntObj(value), true) {}
Obj::Obj(long value) : Obj(Tcl_NewWideIntObj(value), true) {}
Obj::Obj(long long value) : Obj(Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(value)), true) {}
Obj::Obj(double value) : Obj(Tcl_NewDoubleObj(value), true) {}

namespace {

// A list of exactly these items: appending one by one would leave spare room
// in each row a table keeps.
template <class Items>
Tcl_Obj* exact_list(const Items& items) {
    constexpr std::size_t kOnStack = 8;
    Tcl_Obj* on_stack[kOnStack];
    std::vector<Tcl_Obj*> on_heap;
    Tcl_Obj** raw = on_stack;
    // Up to eight items need no allocation for the pointer array; nine go to the heap. Tcl copies
    // the array and takes its own reference to each item, so both arrays may vanish on return.
    if (items.size() > kOnStack) {
        on_heap.resize(items.size());
        raw = on_heap.data();
    }
    std::size_t n = 0;
    for (const auto& item : items) raw[n++] = item.get();
    return Tcl_NewListObj(static_cast<int>(n), raw);
}

}  // namespace

Obj Obj::list(const std::vector<Obj>& items) { return Obj(exact_list(items), true); }

Obj Obj::list(std::initializer_list<Obj> items) { return Obj(exact_list(items), true); }

Obj Obj::borrow(Tcl_Obj* raw) { return Obj(raw, true); }

Obj::Obj(const Obj& other) : obj_(other.obj_) { Tcl_IncrRefCount(obj_); }
// The source is left null, which the destructor accepts; a moved-from Obj may only be destroyed or
// assigned to.
Obj::Obj(Obj&& other) noexcept : obj_(other.obj_) { other.obj_ = nullptr; }
// Taking the argument by value serves copy and move alike, and the old value is released when
// other goes out of scope.
Obj& Obj::operator=(Obj other) noexcept {
    std::swap(obj_, other.obj_);
    return *this;
}
Obj::~Obj() {
    if (obj_) Tcl_DecrRefCount(obj_);
}

std::string Obj::str() const { return string_of(obj_); }

std::vector<Obj> Obj::elements() const {
    int n = 0;
    Tcl_Obj** items = nullptr;
    // The array belongs to the list itself, so each element gets its own reference below.
    if (Tcl_ListObjGetElements(nullptr, obj_, &n, &items) != TCL_OK)
        throw std::runtime_error("not a Tcl list: " + str());
    std::vector<Obj> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out.push_back(borrow(items[i]));
    return out;
}

std::vector<std::string> Obj::strings() const {
    std::vector<std::string> out;
    for (const auto& e : elements()) out.push_back(e.str());
    return out;
}

long long Obj::as_int() const {
    Tcl_WideInt v = 0;
    // Tcl's own integer spellings count, so 0x10 reads as 16.
    if (Tcl_GetWideIntFromObj(nullptr, obj_, &v) != TCL_OK)
        throw std::runtime_error("not an integer: " + str());
    return static_cast<long long>(v);
}

double Obj::as_double() const {
    double v = 0;
    if (Tcl_GetDoubleFromObj(nullptr, obj_, &v) != TCL_OK)
        throw std::runtime_error("not a number: " + str());
    return v;
}

bool Obj::as_bool() const {
    int v = 0;
    if (Tcl_GetBooleanFromObj(nullptr, obj_, &v) != TCL_OK)
        throw std::runtime_error("not a boolean: " + str());
    return v != 0;
}

ListBuilder::ListBuilder() : list_(Obj::list(std::vector<Obj>{})) {}

ListBuilder& ListBuilder::add(std::string_view text) {
    // The list must have no other holder here, as Tcl aborts on appending to a shared one.
    Tcl_ListObjAppendElement(nullptr, list_.get(), new_string_obj(text));
    return *this;
}

ListBuilder& ListBuilder::add(const Obj& item) {
    Tcl_ListObjAppendElement(nullptr, list_.get(), item.get());
    return *this;
}

}  // namespace tk
