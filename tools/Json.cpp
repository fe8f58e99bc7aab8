/*
 * Writes a JSON value as compact text by visiting the variant it holds. Arrays and objects call
 * Text on their children, so each nested value builds its own string, which the parent appends.
 * Strings and object keys both go through Quote, which keeps the output plain ASCII. Members are
 * written in stored order and equal keys are not merged.
 */
#include "tools/Json.h"

#include <cstdio>

namespace velmora {

namespace {

void Quote(const std::string& text, std::string& out) {
    out.push_back('"');
    for (const char c : text) {
        // Where plain char is signed, high bytes would be negative and fail the range tests below.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (u < 0x20 || u >= 0x7F) {
            // Map names are DOS text: bytes above 127 are written as the
            // Latin-1 characters of the same number, so the output stays UTF-8.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

} // namespace

std::string Json::Text() const {
    std::string out;
    struct Visitor {
        std::string& out;
        void operator()(std::nullptr_t) const { out += "null"; }
        void operator()(bool value) const { out += value ? "true" : "false"; }
        void operator()(std::int64_t value) const { out += std::to_string(value); }
        void operator()(const std::string& value) const { Quote(value, out); }
        void operator()(const Array& values) const {
            out.push_back('[');
            for (std::size_t i = 0; i < values.size(); ++i) {
                if (i > 0)
                    out.push_back(',');
                out += values[i].Text();
            }
            out.push_back(']');
        }
        void operator()(const Object& members) const {
            out.push_back('{');
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (i > 0)
                    out.push_back(',');
                Quote(members[i].first, out);
                out.push_back(':');
                out += members[i].second.Text();
            }
            out.push_back('}');
        }
    };
    std::visit(Visitor{out}, value_);
    return out;
}

} // namespace velmora
