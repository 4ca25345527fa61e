#include "tools/skinc/skin_source.h"

#include "tools/skinc/button_checks.h"
#include "tools/skinc/label_checks.h"
#include "tools/skinc/scroll_checks.h"

#include "platform/kernel/host_text.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <map>
#include <optional>

namespace skinc {

using skin::format::Table;

void Diagnostics::error(int line, const std::string& message) {
    errors.push_back(file + ":" + std::to_string(line) + ": error: " + message);
}

void Diagnostics::warning(int line, const std::string& message) {
    warnings.push_back(file + ":" + std::to_string(line) + ": warning: " + message);
}

namespace {

// UTF-8 to UTF-16; nullopt for malformed input, which a source must not
// hold. The host conversion alone would quietly replace it with U+FFFD;
// well-formed UTF-8 is exactly the text that comes back from UTF-16
// unchanged.
std::optional<std::u16string> from_utf8(const std::string& s) {
    std::u16string text = ce::from_host_text(s);
    if (ce::to_host_text(text) != s) return std::nullopt;
    return text;
}

struct Token {
    enum Kind { Word, Quoted, Punct } kind = Word;
    std::string text;  // UTF-8; for Punct one of { } = :
};

bool is_punct(char c) {
    return c == '{' || c == '}' || c == '=' || c == ':';
}

// Splits one line into tokens; "//" outside quotes starts a comment.
bool tokenize(const std::string& line, std::vector<Token>& tokens, std::string& problem) {
    std::size_t i = 0;
    for (char c : line) {
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r') {
            problem = "control character in the source (write it as \\uXXXX)";
            return false;
        }
    }
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
            break;
        } else if (is_punct(c)) {
            tokens.push_back({Token::Punct, std::string(1, c)});
            ++i;
        } else if (c == '"') {
            std::string text;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d != '\\') {
                    text += d;
                    continue;
                }
                if (i >= line.size()) break;
                const char e = line[i++];
                if (e == '"' || e == '\\') {
                    text += e;
                } else if (e == 'n') {
                    text += '\n';
                } else if (e == 't') {
                    text += '\t';
                } else if (e == 'u') {
                    if (i + 4 > line.size()) {
                        problem = "\\u needs four hexadecimal digits";
                        return false;
                    }
                    unsigned value = 0;
                    auto [end, ec] = std::from_chars(line.data() + i, line.data() + i + 4, value, 16);
                    if (ec != std::errc() || end != line.data() + i + 4 || value == 0) {
                        problem = "\\u needs four hexadecimal digits (not 0000)";
                        return false;
                    }
                    // Kept as a marker (control characters cannot occur in
                    // the source), turned into one UTF-16 unit after decoding.
                    text += "\x01" + line.substr(i, 4);
                    i += 4;
                } else {
                    problem = std::string("unknown escape \\") + e;
                    return false;
                }
            }
            if (!closed) {
                problem = "text not closed by \"";
                return false;
            }
            tokens.push_back({Token::Quoted, text});
        } else {
            std::size_t j = i;
            while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r' && line[j] != '"' &&
                   !is_punct(line[j]) && !(line[j] == '/' && j + 1 < line.size() && line[j + 1] == '/'))
                ++j;
            tokens.push_back({Token::Word, line.substr(i, j - i)});
            i = j;
        }
    }
    return true;
}

// Decodes a token's UTF-8 text, expanding the \u markers.
std::optional<std::u16string> decode(const std::string& s) {
    std::u16string out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == '\x01') {
            auto part = from_utf8(s.substr(start, i - start));
            if (!part) return std::nullopt;
            out += *part;
            if (i == s.size()) break;
            out += static_cast<char16_t>(std::stoul(s.substr(i + 1, 4), nullptr, 16));
            i += 4;
            start = i + 1;
        }
    }
    return out;
}

std::optional<int64_t> parse_integer(const Token& t) {
    if (t.kind != Token::Word || t.text.empty()) return std::nullopt;
    std::string s = t.text;
    bool negative = false;
    if (s[0] == '-' || s[0] == '+') {
        negative = s[0] == '-';
        s.erase(0, 1);
    }
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.erase(0, 2);
    }
    if (s.empty() || s.size() > 12) return std::nullopt;
    int64_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return negative ? -value : value;
}

class Parser {
public:
    Parser(Diagnostics& diag) : diag_(diag) {}

    SkinSource run(const std::string& text) {
        // A byte-order mark that editors put in front of UTF-8 says nothing
        // more than the format already does.
        std::size_t pos = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
        int line_number = 0;
        while (pos <= text.size()) {
            std::size_t end = text.find('\n', pos);
            if (end == std::string::npos) end = text.size();
            ++line_number;
            line(text.substr(pos, end - pos), line_number);
            pos = end + 1;
            if (diag_.errors.size() >= 20) return {};
        }
        if (!stack_.empty()) diag_.error(stack_.back().line, "block not closed by }");
        resolve();
        return std::move(skin_);
    }

private:
    struct Open {
        int line;
        Node* node;
        bool form;  // controls may be opened inside
    };

    void line(const std::string& text, int n) {
        std::vector<Token> t;
        std::string problem;
        if (!tokenize(text, t, problem)) return diag_.error(n, problem);
        if (t.empty()) return;
        line_ = n;
        tokens_ = std::move(t);
        if (tokens_[0].kind == Token::Punct && tokens_[0].text == "}") {
            if (tokens_.size() > 1) return diag_.error(n, "nothing may follow } on its line");
            if (stack_.empty()) return diag_.error(n, "} without an open block");
            stack_.pop_back();
            return;
        }
        if (tokens_[0].kind != Token::Word) return diag_.error(n, "a line begins with a keyword");
        const std::string& keyword = tokens_[0].text;
        if (stack_.empty())
            top_level(keyword);
        else
            in_block(keyword);
    }

    // name at index i: a bare word or a quoted text.
    std::optional<std::u16string> name_at(std::size_t i, const char* what) {
        if (i >= tokens_.size() || tokens_[i].kind == Token::Punct) {
            diag_.error(line_, std::string("expected ") + what);
            return std::nullopt;
        }
        auto text = decode(tokens_[i].text);
        if (!text) {
            diag_.error(line_, "malformed UTF-8");
            return std::nullopt;
        }
        if (text->empty()) {
            diag_.error(line_, std::string(what) + " must not be empty");
            return std::nullopt;
        }
        return text;
    }

    std::optional<std::u16string> text_at(std::size_t i, const char* what) {
        if (i >= tokens_.size() || tokens_[i].kind == Token::Punct) {
            diag_.error(line_, std::string("expected ") + what);
            return std::nullopt;
        }
        auto text = decode(tokens_[i].text);
        if (!text) diag_.error(line_, "malformed UTF-8");
        return text;
    }

    bool punct_at(std::size_t i, const char* p) const {
        return i < tokens_.size() && tokens_[i].kind == Token::Punct && tokens_[i].text == p;
    }

    bool expect_punct(std::size_t i, const char* p) {
        if (punct_at(i, p)) return true;
        diag_.error(line_, std::string("expected ") + p);
        return false;
    }

    bool expect_end(std::size_t i) {
        if (i >= tokens_.size()) return true;
        diag_.error(line_, "unexpected \"" + tokens_[i].text + "\" at the end of the line");
        return false;
    }

    std::optional<int64_t> integer_at(std::size_t i, int64_t lo, int64_t hi, const char* what) {
        if (i >= tokens_.size()) {
            diag_.error(line_, std::string("expected ") + what);
            return std::nullopt;
        }
        auto v = parse_integer(tokens_[i]);
        if (!v) {
            diag_.error(line_, std::string("expected ") + what + ", found \"" + tokens_[i].text + "\"");
            return std::nullopt;
        }
        if (*v < lo || *v > hi) {
            diag_.error(line_, std::string(what) + " " + std::to_string(*v) + " is outside " + std::to_string(lo) +
                                   " to " + std::to_string(hi));
            return std::nullopt;
        }
        return v;
    }

    void header_text(std::u16string& field, bool& seen, const char* what) {
        if (seen) return diag_.error(line_, std::string(what) + " given twice");
        seen = true;
        auto text = text_at(1, what);
        if (!text || !expect_end(2)) return;
        if (text->size() > skin::format::kHeaderTextMaxLength)
            return diag_.error(line_, std::string(what) + " is longer than 31 units");
        if (text->find(u'\0') != std::u16string::npos) return diag_.error(line_, std::string(what) + " holds a NUL");
        field = *text;
    }

    void top_level(const std::string& keyword) {
        if (keyword == "version") {
            header_text(skin_.version, version_seen_, "version tag");
        } else if (keyword == "platforms") {
            header_text(skin_.platforms, platforms_seen_, "platform letters");
            if (std::any_of(skin_.platforms.begin(), skin_.platforms.end(),
                            [](char16_t c) { return c != u'S' && c != u'P'; }))
                diag_.error(line_, "platform letters may only be S (Smartphone) and P (Pocket PC)");
        } else if (keyword == "layout") {
            auto w = integer_at(1, 0, INT32_MAX, "layout width");
            auto h = w ? integer_at(2, 0, INT32_MAX, "layout height") : std::nullopt;
            if (!w || !h || !expect_end(3)) return;
            if (skin_.layouts.size() == skin::format::kLayoutCount) return diag_.error(line_, "at most 32 layouts");
            skin_.layouts.push_back({static_cast<int32_t>(*w), static_cast<int32_t>(*h)});
        } else if (keyword == "picture" || keyword == "font") {
            list_entry(keyword == "picture");
        } else if (keyword == "form" || keyword == "kind") {
            const bool form = keyword == "form";
            auto name = name_at(1, form ? "form name" : "kind name");
            if (!name || !expect_punct(2, "{") || !expect_end(3)) return open_scratch(form);
            auto& list = form ? skin_.forms : skin_.kinds;
            for (const auto& other : list) {
                if (other.name == *name) {
                    diag_.error(line_, keyword + " " + ce::to_host_text(*name) + " already defined on line " +
                                           std::to_string(other.line));
                    return open_scratch(form);
                }
            }
            list.push_back(Node{*name, {}, line_, {}, {}});
            stack_.push_back({line_, &list.back(), form});
        } else {
            diag_.error(line_, "unknown keyword \"" + keyword +
                                   "\" (expected version, platforms, layout, picture, font, form or kind)");
        }
    }

    // After a bad block opener, its body is still read (and checked) into a
    // node that is thrown away, so that its closing brace matches.
    void open_scratch(bool form) {
        if (!punct_at(tokens_.size() - 1, "{")) return;
        scratch_.emplace_back();
        stack_.push_back({line_, &scratch_.back(), form});
    }

    void list_entry(bool picture) {
        if (tokens_.size() < 2 || tokens_[1].kind != Token::Word)
            return diag_.error(line_, picture ? "expected picture id" : "expected font id");
        const std::string id = tokens_[1].text;
        if (!expect_punct(2, "=")) return;
        auto text = text_at(3, picture ? "picture path" : "font description");
        if (!text || !expect_end(4)) return;
        auto& list = picture ? skin_.pictures : skin_.fonts;
        for (const auto& entry : list) {
            if (entry.id == id)
                return diag_.error(line_, (picture ? "picture " : "font ") + id + " already declared on line " +
                                              std::to_string(entry.line));
        }
        if (picture) {
            if (text->empty()) return diag_.error(line_, "picture path must not be empty");
            if (text->find(u'\0') != std::u16string::npos) return diag_.error(line_, "picture path holds a NUL");
        } else {
            const std::string problem = check_font_description(*text);
            if (!problem.empty()) return diag_.error(line_, problem);
        }
        list.push_back({id, *text, line_});
    }

    void in_block(const std::string& keyword) {
        Open& open = stack_.back();
        if (keyword == "control") {
            if (!open.form) {
                diag_.error(line_, "controls belong directly in a form");
                return open_scratch(false);
            }
            auto name = name_at(1, "control name");
            if (!name) return open_scratch(false);
            std::u16string kind;
            std::size_t i = 2;
            if (punct_at(i, ":")) {
                auto k = name_at(i + 1, "kind name");
                if (!k) return open_scratch(false);
                kind = *k;
                i += 2;
            }
            if (!expect_punct(i, "{") || !expect_end(i + 1)) return open_scratch(false);
            for (const auto& c : open.node->controls) {
                if (c.name == *name) {
                    diag_.error(line_, "control " + ce::to_host_text(*name) + " already defined on line " +
                                           std::to_string(c.line));
                    return open_scratch(false);
                }
            }
            open.node->controls.push_back(Node{*name, kind, line_, {}, {}});
            Node* control = &open.node->controls.back();
            stack_.push_back({line_, control, false});
            return;
        }
        static const std::map<std::string, Table> kTables = {
            {"int", Table::Integer},     {"point", Table::Point}, {"string", Table::String},
            {"picture", Table::Picture}, {"color", Table::Color}, {"font", Table::Font},
        };
        auto it = kTables.find(keyword);
        if (it == kTables.end())
            return diag_.error(line_, "unknown keyword \"" + keyword +
                                          "\" (expected int, point, string, color, picture, font" +
                                          (open.form ? ", control" : "") + " or })");
        Property p;
        p.table = it->second;
        p.line = line_;
        auto name = name_at(1, "property name");
        if (!name || !expect_punct(2, "=")) return;
        p.name = *name;
        for (const auto& q : open.node->properties) {
            if (q.table == p.table && q.name == p.name)
                return diag_.error(line_, keyword + " property " + ce::to_host_text(p.name) + " already set on line " +
                                              std::to_string(q.line));
        }
        if (!value(p, 3)) return;
        open.node->properties.push_back(std::move(p));
    }

    bool value(Property& p, std::size_t i) {
        switch (p.table) {
        case Table::Integer: {
            auto v = integer_at(i, INT32_MIN, INT32_MAX, "integer");
            if (!v || !expect_end(i + 1)) return false;
            p.integer = static_cast<int32_t>(*v);
            return true;
        }
        case Table::Point: {
            auto x = integer_at(i, INT16_MIN, INT16_MAX, "x");
            auto y = x ? integer_at(i + 1, INT16_MIN, INT16_MAX, "y") : std::nullopt;
            if (!y || !expect_end(i + 2)) return false;
            p.point = {static_cast<int32_t>(*x), static_cast<int32_t>(*y)};
            return true;
        }
        case Table::String: {
            auto text = text_at(i, "text");
            if (!text || !expect_end(i + 1)) return false;
            if (text->find(u'\0') != std::u16string::npos) {
                diag_.error(line_, "text holds a NUL");
                return false;
            }
            p.text = *text;
            return true;
        }
        case Table::Color: {
            int64_t c[4] = {0, 0, 0, 255};
            std::size_t n = 0;
            for (; n < 4 && i + n < tokens_.size(); ++n) {
                auto v = integer_at(i + n, 0, 255, n == 3 ? "alpha" : "colour component");
                if (!v) return false;
                c[n] = *v;
            }
            if (n < 3) {
                diag_.error(line_, "a colour is RED GREEN BLUE [ALPHA], each 0 to 255");
                return false;
            }
            if (!expect_end(i + n)) return false;
            p.color = {static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2]),
                       static_cast<uint8_t>(c[3])};
            return true;
        }
        case Table::Font:
            if (i >= tokens_.size() || tokens_[i].kind != Token::Word) {
                diag_.error(line_, "expected font id");
                return false;
            }
            if (!expect_end(i + 1)) return false;
            p.list_id = tokens_[i].text;
            return true;
        case Table::Picture: {
            if (i >= tokens_.size() || tokens_[i].kind != Token::Word) {
                diag_.error(line_, "expected picture id");
                return false;
            }
            const std::string id = tokens_[i].text;
            int64_t v[8];
            std::size_t n = 0;
            for (; n < 8 && i + 1 + n < tokens_.size() && tokens_[i + 1 + n].kind == Token::Word &&
                   parse_integer(tokens_[i + 1 + n]);
                 ++n) {
                auto c = integer_at(i + 1 + n, 0, UINT16_MAX, "picture coordinate");
                if (!c) return false;
                v[n] = *c;
            }
            if (n != 4 && n != 8) {
                diag_.error(line_, "a picture is ID X0 Y0 X1 Y1 [CX0 CY0 CX1 CY1] [stretch|tile]");
                return false;
            }
            std::size_t k = i + 1 + n;
            bool stretch = false;
            if (k < tokens_.size() && tokens_[k].kind == Token::Word &&
                (tokens_[k].text == "stretch" || tokens_[k].text == "tile")) {
                stretch = tokens_[k].text == "stretch";
                ++k;
            }
            if (!expect_end(k)) return false;
            auto at = [&](int j) { return static_cast<int32_t>(v[j]); };
            p.picture.outer_min = {at(0), at(1)};
            p.picture.outer_max = {at(2), at(3)};
            p.picture.inner_min = n == 8 ? skin::SkinPoint{at(4), at(5)} : p.picture.outer_min;
            p.picture.inner_max = n == 8 ? skin::SkinPoint{at(6), at(7)} : p.picture.outer_max;
            p.picture.stretch = stretch;
            if (p.picture.outer_max.x < p.picture.outer_min.x || p.picture.outer_max.y < p.picture.outer_min.y) {
                diag_.error(line_, "the picture's rectangle ends before it begins");
                return false;
            }
            if (n == 8 &&
                (p.picture.inner_min.x < p.picture.outer_min.x || p.picture.inner_min.y < p.picture.outer_min.y ||
                 p.picture.inner_max.x > p.picture.outer_max.x || p.picture.inner_max.y > p.picture.outer_max.y ||
                 p.picture.inner_max.x < p.picture.inner_min.x || p.picture.inner_max.y < p.picture.inner_min.y)) {
                diag_.error(line_, "the centre part must lie inside the picture's rectangle");
                return false;
            }
            p.list_id = id;
            return true;
        }
        }
        return false;
    }

    // Picture and font properties name list entries that may be declared
    // anywhere in the file; they are resolved once everything is read.
    void resolve(Node& node) {
        for (auto& p : node.properties) {
            if (p.table != Table::Picture && p.table != Table::Font) continue;
            const bool picture = p.table == Table::Picture;
            const auto& list = picture ? skin_.pictures : skin_.fonts;
            auto it = std::find_if(list.begin(), list.end(), [&](const NamedText& e) { return e.id == p.list_id; });
            if (it == list.end()) {
                diag_.error(p.line, (picture ? "no picture named " : "no font named ") + p.list_id);
                continue;
            }
            const auto index = static_cast<int32_t>(it - list.begin());
            if (!picture) {
                p.integer = index;
            } else if (index > 255) {
                diag_.error(p.line, "picture " + p.list_id + " is entry " + std::to_string(index) +
                                        " of the picture list; only the first 256 can be named");
            } else {
                p.picture.picture_index = index;
            }
        }
        for (auto& c : node.controls) resolve(c);
    }

    const Property* find(const Node& node, const char16_t* name) const {
        for (const Property& p : node.properties)
            if (p.name == name) return &p;
        return nullptr;
    }

    // A property the forms read as one kind of value but that was written
    // as another is not seen at all.
    void expect_table(const Node& node, const char16_t* name, skin::format::Table table, const char* kind) {
        const Property* p = find(node, name);
        if (p && p->table != table)
            diag_.warning(p->line, ce::to_host_text(name) + " of " + ce::to_host_text(node.name) + " is read as " +
                                       kind + "; written as another kind it is not seen");
    }

    // What the form layer reads of every control (and of every kind, whose
    // template instances read the same).
    void check_control(const Node& node) {
        using skin::format::Table;
        for (const char16_t* name : {u"AnchorX", u"AnchorY"}) {
            expect_table(node, name, Table::String, "a string");
            const Property* p = find(node, name);
            if (!p || p->table != Table::String) continue;
            static const char16_t* const anchors[] = {u"MIN_SIDE", u"BOTH_SIDE", u"MAX_SIDE", u"RATIO", u"CENTER"};
            if (std::find(std::begin(anchors), std::end(anchors), p->text) == std::end(anchors))
                diag_.warning(p->line, ce::to_host_text(name) + " \"" + ce::to_host_text(p->text) +
                                           "\" is no anchor (MIN_SIDE, BOTH_SIDE, MAX_SIDE, RATIO, CENTER; case "
                                           "counts): the control keeps MIN_SIDE");
        }
        for (const char16_t* name : {u"TabOrder", u"ZOrder"}) expect_table(node, name, Table::Integer, "an integer");
        for (const char16_t* name : {u"Position", u"Size"}) expect_table(node, name, Table::Point, "a point");
        for (const char16_t* name : {u"Visible", u"Enabled", u"Gestures", u"WantFocus"}) {
            const Property* p = find(node, name);
            if (p && p->table == Table::Integer && p->integer != 199901)
                diag_.warning(p->line, ce::to_host_text(name) +
                                           " is the program's to set: it shows an \"Unsupported\" "
                                           "box for it and ignores it");
        }
        check_scrolling(node, skin_, diag_);
    }

    void check_form(const Node& form) {
        using skin::format::Table;
        for (const char16_t* name : {u"StartPosition", u"StartPositionX", u"StartPositionY"}) {
            expect_table(form, name, Table::Integer, "an integer");
            const Property* p = find(form, name);
            if (p && p->table == Table::Integer && (p->integer < 0 || p->integer > 6))
                diag_.warning(p->line, ce::to_host_text(name) + " " + std::to_string(p->integer) +
                                           " is no placement (0 to 6): the window keeps its place and grows to fit");
        }
        for (const char16_t* name : {u"Size", u"SizeNoButtons", u"Position"})
            expect_table(form, name, Table::Point, "a point");
        for (const Node& control : form.controls) {
            check_control(control);
            check_automatic_control(control, skin_, diag_);
        }
    }

    void resolve() {
        for (auto& f : skin_.forms) resolve(f);
        for (auto& k : skin_.kinds) resolve(k);
        for (const auto& f : skin_.forms) check_form(f);
        for (const auto& k : skin_.kinds) check_control(k);
        for (const auto& f : skin_.forms)
            for (const Node& c : f.controls)
                if (c.kind == u"Auto.Frame") check_label(c, diag_);
        for (const auto& k : skin_.kinds)
            if (k.name == u"Auto.Frame") check_label(k, diag_);
        // The program takes every form whose name begins with the one it asks
        // for as a variant of it, which is rarely meant for two unrelated forms.
        // A name that goes on with '_' (FormMain_wide) says that it is meant.
        for (const Node& shorter : skin_.forms) {
            for (const Node& longer : skin_.forms) {
                if (longer.name.size() > shorter.name.size() && longer.name.starts_with(shorter.name) &&
                    longer.name[shorter.name.size()] != u'_')
                    diag_.warning(longer.line, "form " + ce::to_host_text(longer.name) +
                                                   " begins with the name of form " + ce::to_host_text(shorter.name) +
                                                   " (line " + std::to_string(shorter.line) +
                                                   "), so it is a variant of " + ce::to_host_text(shorter.name));
            }
        }
    }

    Diagnostics& diag_;
    SkinSource skin_;
    std::vector<Open> stack_;
    std::deque<Node> scratch_;
    std::vector<Token> tokens_;
    int line_ = 0;
    bool version_seen_ = false;
    bool platforms_seen_ = false;
};

bool blank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

}  // namespace

std::string check_font_description(const std::u16string& d) {
    static const char* kShape = "a font description is SIZE BOLD ITALIC UNDERLINE FACE, e.g. \"9 1 0 0 Courier New\"";
    std::size_t i = 0;
    int64_t fields[4] = {};
    for (int f = 0; f < 4; ++f) {
        const std::size_t before = i;
        while (i < d.size() && blank(d[i])) ++i;
        if (f > 0 && i == before) return std::string(kShape) + " (fields separated by blanks)";
        bool negative = false;
        if (i < d.size() && (d[i] == u'-' || d[i] == u'+')) negative = d[i++] == u'-';
        const std::size_t digits = i;
        int64_t v = 0;
        while (i < d.size() && d[i] >= u'0' && d[i] <= u'9' && v < 1000000) v = v * 10 + (d[i++] - u'0');
        if (i == digits) return kShape;
        fields[f] = negative ? -v : v;
    }
    if (fields[0] <= 0 || fields[0] > 1000) return "font size must be 1 to 1000 points";
    for (int f = 1; f < 4; ++f) {
        if (fields[f] != 0 && fields[f] != 1) return "bold, italic and underline are 0 or 1";
    }
    const std::size_t before = i;
    while (i < d.size() && blank(d[i])) ++i;
    if (i == before || i == d.size()) return std::string(kShape) + " (the face is missing)";
    if (d.size() - i > 31) return "the face name is longer than 31 characters and would be cut";
    return {};
}

SkinSource parse_skin_source(const std::string& text, Diagnostics& diag) {
    Parser parser(diag);
    return parser.run(text);
}

}  // namespace skinc
