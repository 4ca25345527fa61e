#include "platform/registry/notifications.h"

#include "platform/registry/database_internal.h"

#include <cstring>

namespace ce {

using namespace registry_detail;

namespace {

std::u16string text_of(const std::string& bytes) {
    std::u16string t(bytes.size() / 2, u'\0');
    std::memcpy(t.data(), bytes.data(), t.size() * 2);
    if (auto z = t.find(u'\0'); z != std::u16string::npos) t.resize(z);
    return t;
}

int compare_folded(const std::u16string& a, const std::u16string& b) {
    const auto fa = fold(a), fb = fold(b);
    return fa < fb ? -1 : (fa == fb ? 0 : 1);
}

}  // namespace

bool notification_condition_met(DWORD kind, DWORD mask, const std::string& target, bool present, DWORD type,
                                const std::string& data) {
    if (kind == REG_CT_ANYCHANGE) return true;
    if (!present) return false;
    if (type == REG_DWORD && data.size() == 4) {
        DWORD value = 0, wanted = 0;
        std::memcpy(&value, data.data(), 4);
        if (target.size() == 4) std::memcpy(&wanted, target.data(), 4);
        value &= mask;
        switch (kind) {
        case REG_CT_EQUAL:
            return value == wanted;
        case REG_CT_NOT_EQUAL:
            return value != wanted;
        case REG_CT_GREATER:
            return value > wanted;
        case REG_CT_GREATER_OR_EQUAL:
            return value >= wanted;
        case REG_CT_LESS:
            return value < wanted;
        case REG_CT_LESS_OR_EQUAL:
            return value <= wanted;
        default:
            return false;
        }
    }
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        const std::u16string value = text_of(data), wanted = text_of(target);
        const int c = compare_folded(value, wanted);
        switch (kind) {
        case REG_CT_EQUAL:
            return c == 0;
        case REG_CT_NOT_EQUAL:
            return c != 0;
        case REG_CT_GREATER:
            return c > 0;
        case REG_CT_GREATER_OR_EQUAL:
            return c >= 0;
        case REG_CT_LESS:
            return c < 0;
        case REG_CT_LESS_OR_EQUAL:
            return c <= 0;
        case REG_CT_CONTAINS:
            return fold(value).find(fold(wanted)) != std::u16string::npos;
        case REG_CT_STARTS_WITH:
            return fold(value).rfind(fold(wanted), 0) == 0;
        case REG_CT_ENDS_WITH: {
            const auto fv = fold(value), fw = fold(wanted);
            return fv.size() >= fw.size() && fv.compare(fv.size() - fw.size(), fw.size(), fw) == 0;
        }
        default:
            return false;
        }
    }
    return false;
}

}  // namespace ce
