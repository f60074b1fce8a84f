// The parsing and writing primitives of the JSON codec: nlohmann/json's SAX parser builds our own
// value tree (keeping each number's literal text), and the writer follows the web client's
// conventions (HTML-safe escapes, shortest numbers).
#include "model/json.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <system_error>

#include "model/utf8.hpp"

namespace vesk::model::json::detail {
namespace {

/// Deeper documents are refused rather than risking the stack in the recursive walks.
constexpr std::size_t kMaxDepth = 10000;

/// Builds the value tree. With a list of member names, only the root object's members of those
/// names (as FindKey matches them) are kept: the values of other members, and a root that is not
/// an object, are parsed but not stored, so that memory and time follow what the record takes
/// rather than the body's size.
class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
  public:
    TreeBuilder(const char* const* names, std::size_t count) : names_(names), count_(count) {}

    bool null() override {
        Add(Value::Kind::kNull);
        return true;
    }
    bool boolean(bool val) override {
        Add(val ? Value::Kind::kTrue : Value::Kind::kFalse);
        return true;
    }
    bool number_integer(number_integer_t val) override { return AddNumber(val); }
    bool number_unsigned(number_unsigned_t val) override { return AddNumber(val); }
    bool number_float(number_float_t, const string_t& literal) override {
        if (Value* v = Add(Value::Kind::kNumber)) v->text = literal;
        return true;
    }
    bool string(string_t& val) override {
        if (Value* v = Add(Value::Kind::kString)) v->text = std::move(val);
        return true;
    }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return Open(Value::Kind::kObject); }
    bool key(string_t& val) override {
        if (skip_depth_ > 0) return true;
        if (names_ && stack_.size() == 1 && FindKey(names_, count_, val) == count_) {
            skip_next_ = true;
            return true;
        }
        key_ = std::move(val);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(Value::Kind::kArray); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    std::optional<Value>& Root() { return root_; }

  private:
    /// The slot of a new value, or null when the value is not kept.
    Value* Add(Value::Kind kind) {
        if (skip_depth_ > 0) return nullptr;
        if (skip_next_) {
            skip_next_ = false;
            return nullptr;
        }
        Value* slot = nullptr;
        if (stack_.empty()) {
            slot = &root_.emplace();
        } else {
            Value& parent = *stack_.back();
            if (parent.kind == Value::Kind::kObject) parent.keys.push_back(std::move(key_));
            slot = &parent.items.emplace_back();
        }
        slot->kind = kind;
        return slot;
    }

    template <class N>
    bool AddNumber(N val) {
        if (Value* v = Add(Value::Kind::kNumber)) {
            char buf[24];
            const auto res = std::to_chars(buf, buf + sizeof buf, val);
            v->text.assign(buf, res.ptr);
        }
        return true;
    }

    bool Open(Value::Kind kind) {
        if (stack_.size() + skip_depth_ >= kMaxDepth) return false;
        if (skip_depth_ > 0 || skip_next_) {
            skip_next_ = false;
            ++skip_depth_;
            return true;
        }
        if (names_ && stack_.empty() && kind != Value::Kind::kObject) {
            // A record is decoded from an object only: an empty root of the same kind stands in.
            root_.emplace().kind = kind;
            skip_depth_ = 1;
            return true;
        }
        stack_.push_back(Add(kind));
        return true;
    }

    bool Close() {
        if (skip_depth_ > 0) {
            --skip_depth_;
            return true;
        }
        stack_.pop_back();
        return true;
    }

    const char* const* names_;
    std::size_t count_;
    std::optional<Value> root_;
    std::vector<Value*> stack_;  // the open containers; only the innermost grows
    std::string key_;
    bool skip_next_ = false;      // the value of the member just named is not kept
    std::size_t skip_depth_ = 0;  // inside a value that is not kept: its open containers
};

/// Whether a number literal that the reader found out of range lies below 1 in magnitude (an
/// underflow, which reads as zero) rather than beyond the largest value.
bool IsBelowOne(std::string_view literal) {
    std::size_t i = 0;
    if (i < literal.size() && literal[i] == '-') ++i;
    long long order = -1;  // decimal exponent of the first significant digit
    bool seen = false;
    long long int_digits = 0;
    for (; i < literal.size() && literal[i] >= '0' && literal[i] <= '9'; ++i) {
        if (seen || literal[i] != '0') {
            seen = true;
            ++int_digits;
        }
    }
    if (seen) order = int_digits - 1;
    if (i < literal.size() && literal[i] == '.') {
        ++i;
        long long pos = -1;
        for (; i < literal.size() && literal[i] >= '0' && literal[i] <= '9'; ++i, --pos) {
            if (!seen && literal[i] != '0') {
                seen = true;
                order = pos;
            }
        }
    }
    long long exponent = 0;
    if (i < literal.size() && (literal[i] == 'e' || literal[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < literal.size() && (literal[i] == '+' || literal[i] == '-')) negative = literal[i++] == '-';
        for (; i < literal.size() && literal[i] >= '0' && literal[i] <= '9'; ++i) {
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (literal[i] - '0');
        }
        if (negative) exponent = -exponent;
    }
    return order + exponent < 0;
}

template <class F>
bool ParseFloating(std::string_view literal, F& out) {
    F value{};
    const auto res = std::from_chars(literal.data(), literal.data() + literal.size(), value);
    if (res.ptr != literal.data() + literal.size()) return false;
    if (res.ec == std::errc::result_out_of_range) {
        if (!IsBelowOne(literal)) return false;
        value = literal.starts_with('-') ? -F{0} : F{0};
    } else if (res.ec != std::errc{}) {
        return false;
    }
    out = value;
    return true;
}

/// Shortest round-trip form: the fewest significant digits that read back to the same value,
/// in plain notation (padded with zeros, never with the binary value's further digits), or in
/// exponent notation below 1e-6 and from 1e21 on, written with a two-digit exponent only when
/// it needs two ("1e-7", "1e+21", "1.5e-10").
template <class F>
void AppendFloating(std::string& out, F value, F small, F large) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    const F abs = std::fabs(value);
    if (abs != 0 && (abs < small || abs >= large)) {
        const std::size_t n = sci.size();
        if (n >= 4 && sci[n - 4] == 'e' && sci[n - 3] == '-' && sci[n - 2] == '0') {
            out.append(sci.substr(0, n - 2));
            out += sci[n - 1];
        } else {
            out.append(sci);
        }
        return;
    }
    if (sci.front() == '-') {
        out += '-';
        sci.remove_prefix(1);
    }
    const std::size_t e = sci.find('e');
    std::string digits;
    for (const char c : sci.substr(0, e)) {
        if (c != '.') digits += c;
    }
    int exponent = 0;
    std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    } else if (static_cast<std::size_t>(exponent) + 1 >= digits.size()) {
        out += digits;
        out.append(static_cast<std::size_t>(exponent) + 1 - digits.size(), '0');
    } else {
        out.append(digits, 0, static_cast<std::size_t>(exponent) + 1);
        out += '.';
        out.append(digits, static_cast<std::size_t>(exponent) + 1);
    }
}

/// The UTF-16 unit that the escape `\uHHHH` at `i` stands for (hex digits in either case), or -1
/// when no such escape begins there.
int EscapedUnit(std::string_view text, std::size_t i) {
    if (text.size() < i + 6 || text[i] != '\\' || text[i + 1] != 'u') return -1;
    int unit = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        const char c = text[k];
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return -1;
        }
        unit = unit * 16 + digit;
    }
    return unit;
}

bool IsHighSurrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

bool EqualFold(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::optional<Value> Parse(std::string_view body) { return Parse(body, nullptr, 0); }

std::optional<Value> Parse(std::string_view body, const char* const* names, std::size_t count) {
    // A leading byte order mark is not JSON.
    if (body.starts_with("\xEF\xBB\xBF")) return std::nullopt;
    std::string repaired;
    if (!IsValidUtf8(body)) {
        repaired = ReplaceInvalidUtf8(body);
        body = repaired;
    }
    std::string rewritten;
    body = ReplaceLoneSurrogateEscapes(body, rewritten);
    TreeBuilder builder(names, count);
    if (!nlohmann::json::sax_parse(body.begin(), body.end(), &builder)) return std::nullopt;
    return std::move(builder.Root());
}

bool ParseInt(std::string_view literal, std::int64_t& out) {
    const auto res = std::from_chars(literal.data(), literal.data() + literal.size(), out);
    return res.ec == std::errc{} && res.ptr == literal.data() + literal.size();
}

bool ParseUint(std::string_view literal, std::uint64_t& out) {
    const auto res = std::from_chars(literal.data(), literal.data() + literal.size(), out);
    return res.ec == std::errc{} && res.ptr == literal.data() + literal.size();
}

bool ParseFloat(std::string_view literal, float& out) { return ParseFloating(literal, out); }

bool ParseDouble(std::string_view literal, double& out) { return ParseFloating(literal, out); }

std::size_t FindKey(const char* const* names, std::size_t count, std::string_view key) {
    for (std::size_t i = 0; i < count; ++i) {
        if (key == names[i]) return i;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (EqualFold(key, names[i])) return i;
    }
    return count;
}

void AppendString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\b':
                    out += "\\b";
                    break;
                case '\f':
                    out += "\\f";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                default:
                    if (c < 0x20 || c == '<' || c == '>' || c == '&') {
                        out += "\\u00";
                        out += kHex[c >> 4];
                        out += kHex[c & 0xF];
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        const std::size_t len = Utf8Length(text.substr(i));
        if (len == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        // U+2028 and U+2029 end lines in JavaScript; they are escaped like control characters.
        if (len == 3 && c == 0xE2 && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xA8) {
            out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
        } else {
            out.append(text, i, len);
        }
        i += len;
    }
    out += '"';
}

void AppendFloat(std::string& out, float value) { AppendFloating(out, value, 1e-6f, 1e21f); }

void AppendDouble(std::string& out, double value) { AppendFloating(out, value, 1e-6, 1e21); }

void AppendValue(std::string& out, const Value& value) {
    switch (value.kind) {
        case Value::Kind::kNull:
            out += "null";
            break;
        case Value::Kind::kFalse:
            out += "false";
            break;
        case Value::Kind::kTrue:
            out += "true";
            break;
        case Value::Kind::kNumber:
            out += value.text;
            break;
        case Value::Kind::kString:
            AppendString(out, value.text);
            break;
        case Value::Kind::kArray:
            out += '[';
            for (std::size_t i = 0; i < value.items.size(); ++i) {
                if (i > 0) out += ',';
                AppendValue(out, value.items[i]);
            }
            out += ']';
            break;
        case Value::Kind::kObject:
            out += '{';
            for (std::size_t i = 0; i < value.items.size(); ++i) {
                if (i > 0) out += ',';
                AppendString(out, value.keys[i]);
                out += ':';
                AppendValue(out, value.items[i]);
            }
            out += '}';
            break;
    }
}

}  // namespace vesk::model::json::detail

namespace vesk::model {

std::string_view ReplaceLoneSurrogateEscapes(std::string_view text, std::string& storage) {
    using json::detail::EscapedUnit;
    using json::detail::IsHighSurrogate;
    using json::detail::IsLowSurrogate;
    bool copied = false;
    for (std::size_t i = text.find('\\'); i != std::string_view::npos; i = text.find('\\', i)) {
        const int unit = EscapedUnit(text, i);
        if (!IsHighSurrogate(unit) && !IsLowSurrogate(unit)) {
            i += unit < 0 ? 2 : 6;  // any other escape as a whole, so the second backslash of `\\` starts none
            continue;
        }
        if (IsHighSurrogate(unit) && IsLowSurrogate(EscapedUnit(text, i + 6))) {
            i += 12;
            continue;
        }
        if (!copied) {
            storage.assign(text);
            copied = true;
        }
        storage.replace(i, 6, "\\ufffd");
        i += 6;
    }
    return copied ? std::string_view(storage) : text;
}

}  // namespace vesk::model
