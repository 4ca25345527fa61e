// reg get|set|del: reading and writing the device's registry.
#include "platform/kernel/host_text.h"
#include "platform/registry/registry.h"
#include "tools/devicectl/verbs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace devicectl {
namespace {

using namespace ce;

struct OpenedKey {
    HKEY key = nullptr;
    ~OpenedKey() {
        if (key) RegCloseKey(key);
    }
};

std::string hex_of(const std::string& data) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : data) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

bool parse_hex(const std::string& text, std::string& out) {
    std::string digits;
    for (char c : text)
        if (c != ' ' && c != ':' && c != ',') digits += c;
    if (digits.size() % 2) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // Digits only: strtol would also take a sign ("-1" as ff).
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = nibble(digits[i]), low = nibble(digits[i + 1]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high << 4 | low);
    }
    return true;
}

// "dword 1", "sz text", "binary 00ff": the same form reg set takes.
std::string value_text(DWORD type, const std::string& data) {
    switch (type) {
    case REG_DWORD:
        if (data.size() == 4) {
            DWORD v = 0;
            for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(data[i]);
            return "dword " + std::to_string(v);
        }
        break;
    case REG_SZ:
    case REG_EXPAND_SZ: {
        std::u16string text;
        for (std::size_t i = 0; i + 1 < data.size(); i += 2)
            text += static_cast<char16_t>(static_cast<unsigned char>(data[i]) |
                                          (static_cast<unsigned char>(data[i + 1]) << 8));
        if (auto zero = text.find(u'\0'); zero != std::u16string::npos) text.resize(zero);
        return "sz " + to_host_text(text);
    }
    default:
        break;
    }
    return (type == REG_BINARY ? "binary " : "type" + std::to_string(type) + " ") + hex_of(data);
}

LONG open_key(const std::string& path, bool create, OpenedKey& out) {
    HKEY root = nullptr;
    std::u16string sub;
    if (!parse_registry_path(from_host_text(path), &root, &sub)) return -1;
    if (create) return RegCreateKeyEx(root, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out.key, nullptr);
    return RegOpenKeyEx(root, sub.c_str(), 0, KEY_READ, &out.key);
}

int key_failure(const std::string& path, LONG rc) {
    if (rc == -1) return fail("'" + path + "' does not start with HKCR, HKCU, HKLM or HKU");
    if (rc == static_cast<LONG>(ERROR_FILE_NOT_FOUND)) return fail("no key " + path);
    return fail("registry error " + std::to_string(rc) + " on " + path);
}

int get(const std::vector<std::string>& args) {
    if (args.size() < 2 || args.size() > 3) return fail("usage: reg get KEY [NAME]");
    OpenedKey key;
    if (LONG rc = open_key(args[1], false, key)) return key_failure(args[1], rc);
    if (args.size() == 3) {
        std::u16string name = args[2] == "@" ? std::u16string() : from_host_text(args[2]);
        DWORD type = 0, size = 0;
        LONG rc = RegQueryValueEx(key.key, name.c_str(), nullptr, &type, nullptr, &size);
        if (rc)
            return rc == static_cast<LONG>(ERROR_FILE_NOT_FOUND) ? fail("no value " + args[2])
                                                                 : key_failure(args[1], rc);
        std::string data(size, '\0');
        if ((rc = RegQueryValueEx(key.key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size)))
            return key_failure(args[1], rc);
        data.resize(size);
        std::printf("%s\n", value_text(type, data).c_str());
        return 0;
    }
    WCHAR name[MAX_REGISTRY_NAME + 1];
    for (DWORD i = 0;; ++i) {
        DWORD chars = MAX_REGISTRY_NAME + 1;
        if (RegEnumKeyEx(key.key, i, name, &chars, nullptr, nullptr, nullptr, nullptr)) break;
        std::printf("%s\\\n", to_host_text(std::u16string(name, chars)).c_str());
    }
    for (DWORD i = 0;; ++i) {
        DWORD chars = MAX_REGISTRY_NAME + 1, type = 0, size = 0;
        if (RegEnumValue(key.key, i, name, &chars, nullptr, &type, nullptr, &size)) break;
        std::u16string value_name(name, chars);
        std::string data(size, '\0');
        RegQueryValueEx(key.key, value_name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
        data.resize(size);
        std::printf("%s = %s\n", value_name.empty() ? "@" : to_host_text(value_name).c_str(),
                    value_text(type, data).c_str());
    }
    return 0;
}

int set(const std::vector<std::string>& args) {
    if (args.size() != 5) return fail("usage: reg set KEY NAME sz|dword|binary VALUE");
    const std::string& type_name = args[3];
    const std::string& value = args[4];
    DWORD type;
    std::string data;
    if (type_name == "dword") {
        errno = 0;
        char* end = nullptr;
        unsigned long long v = std::strtoull(value.c_str(), &end, 0);
        if (value.empty() || *end || errno || v > 0xFFFFFFFFull || value[0] == '-')
            return fail("not a 32-bit number: " + value);
        type = REG_DWORD;
        for (int i = 0; i < 4; ++i) data += static_cast<char>((v >> (8 * i)) & 0xFF);
    } else if (type_name == "sz") {
        type = REG_SZ;
        std::u16string text = from_host_text(value);
        for (char16_t c : text + u'\0') {
            data += static_cast<char>(c & 0xFF);
            data += static_cast<char>(c >> 8);
        }
    } else if (type_name == "binary") {
        type = REG_BINARY;
        if (!parse_hex(value, data)) return fail("not hex bytes: " + value);
    } else {
        return fail("unknown type '" + type_name + "' (sz, dword, binary)");
    }
    OpenedKey key;
    if (LONG rc = open_key(args[1], true, key)) return key_failure(args[1], rc);
    std::u16string name = args[2] == "@" ? std::u16string() : from_host_text(args[2]);
    LONG rc = RegSetValueEx(key.key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                            static_cast<DWORD>(data.size()));
    return rc ? key_failure(args[1], rc) : 0;
}

int del(const std::vector<std::string>& args) {
    if (args.size() < 2 || args.size() > 3) return fail("usage: reg del KEY [NAME]");
    if (args.size() == 3) {
        OpenedKey key;
        if (LONG rc = open_key(args[1], false, key)) return key_failure(args[1], rc);
        std::u16string name = args[2] == "@" ? std::u16string() : from_host_text(args[2]);
        LONG rc = RegDeleteValue(key.key, name.c_str());
        if (rc == static_cast<LONG>(ERROR_FILE_NOT_FOUND)) return fail("no value " + args[2]);
        return rc ? key_failure(args[1], rc) : 0;
    }
    HKEY root = nullptr;
    std::u16string sub;
    if (!parse_registry_path(from_host_text(args[1]), &root, &sub)) return key_failure(args[1], -1);
    if (sub.empty()) return fail("a root cannot be deleted");
    LONG rc = RegDeleteKey(root, sub.c_str());
    return rc ? key_failure(args[1], rc) : 0;
}

int reg(const std::vector<std::string>& args) {
    std::vector<std::string> rest(args.begin() + (args.size() > 1 ? 1 : 0), args.end());
    if (args.size() < 2) return fail("usage: reg get|set|del ...");
    if (args[1] == "get") return get(rest);
    if (args[1] == "set") return set(rest);
    if (args[1] == "del") return del(rest);
    return fail("unknown reg command '" + args[1] + "' (get, set, del)");
}

VerbRegistration reg_verb(
    {"reg",
     "  reg get KEY [NAME]            print a value, or a key's sub-keys and values\n"
     "  reg set KEY NAME TYPE VALUE   write a value (TYPE sz, dword, binary hex; NAME @ is the default)\n"
     "  reg del KEY [NAME]            delete a value, or a key with its sub-keys",
     reg});

}  // namespace
}  // namespace devicectl
