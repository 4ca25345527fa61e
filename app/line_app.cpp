#include "app/line_app.h"

#include <cstring>
#include <vector>

namespace {

constexpr ce::DWORD line_api_version = 0x20000;
constexpr std::size_t call_text_limit = 255;

void ignore_line_message(ce::DWORD, ce::DWORD, ce::DWORD_PTR, ce::DWORD_PTR, ce::DWORD_PTR, ce::DWORD_PTR) {}

// A variable-sized answer: asked first into `first_size` bytes to learn
// what it needs, then again into a buffer of that size. Empty on failure.
template <typename S, typename Ask>
std::vector<ce::BYTE> ask_sized(ce::DWORD first_size, Ask ask) {
    std::vector<ce::BYTE> buffer(first_size < sizeof(S) ? sizeof(S) : first_size, 0);
    auto* s = reinterpret_cast<S*>(buffer.data());
    s->dwTotalSize = ce::DWORD(buffer.size());
    if (ask(s) != 0) return {};
    if (s->dwNeededSize > s->dwTotalSize) {
        const ce::DWORD needed = s->dwNeededSize;
        buffer.assign(needed, 0);
        s = reinterpret_cast<S*>(buffer.data());
        s->dwTotalSize = needed;
        if (ask(s) != 0 || s->dwNeededSize > s->dwTotalSize) return {};
    }
    return buffer;
}

// A text of the answer, checked against the buffer, up to its zero and
// at most 255 characters.
std::u16string text_at(const std::vector<ce::BYTE>& buffer, ce::DWORD offset, ce::DWORD size) {
    if (size < 2 || offset > buffer.size() || size > buffer.size() - offset) return {};
    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), buffer.data() + offset, (size / 2) * 2);
    const std::size_t zero = text.find(u'\0');
    if (zero != std::u16string::npos) text.resize(zero);
    if (text.size() > call_text_limit) text.resize(call_text_limit);
    return text;
}

}  // namespace

LineApp::LineApp(const std::u16string& app_name) {
    ce::DWORD devices = 0;
    if (ce::lineInitialize(&app_, nullptr, ignore_line_message, app_name.c_str(), &devices) != 0) {
        app_ = nullptr;
        return;
    }
    for (ce::DWORD d = 0; d < devices; ++d) {
        ce::DWORD version = 0;
        ce::LINEEXTENSIONID extension{};
        if (ce::lineNegotiateAPIVersion(app_, d, line_api_version, line_api_version, &version, &extension) != 0)
            continue;
        const auto caps = ask_sized<ce::LINEDEVCAPS>(
            292, [&](ce::LINEDEVCAPS* c) { return ce::lineGetDevCaps(app_, d, version, 0, c); });
        if (caps.empty()) continue;
        const auto* c = reinterpret_cast<const ce::LINEDEVCAPS*>(caps.data());
        if (text_at(caps, c->dwLineNameOffset, c->dwLineNameSize) == u"Cellular Line") {
            device_ = int32_t(d);
            break;
        }
    }
    if (device_ >= 0 && ce::lineOpen(app_, ce::DWORD(device_), &line_, line_api_version, 0, 0,
                                     ce::LINECALLPRIVILEGE_MONITOR, 0, nullptr) != 0)
        line_ = nullptr;
}

LineApp::~LineApp() {
    if (line_) ce::lineClose(line_);
    if (app_) ce::lineShutdown(app_);
}

int32_t LineApp::get_current_call(std::u16string& name, std::u16string& number) {
    if (!line_) return 0;
    const auto list = ask_sized<ce::LINECALLLIST>(
        24, [&](ce::LINECALLLIST* l) { return ce::lineGetNewCalls(line_, 0, ce::LINECALLSELECT_LINE, l); });
    if (list.empty()) return 0;
    const auto* l = reinterpret_cast<const ce::LINECALLLIST*>(list.data());
    if (l->dwCallsNumEntries == 0 || l->dwCallsSize < sizeof(ce::HCALL) || l->dwCallsOffset > list.size() ||
        list.size() - l->dwCallsOffset < sizeof(ce::HCALL))
        return 0;
    ce::HCALL call = nullptr;
    std::memcpy(&call, list.data() + l->dwCallsOffset, sizeof call);
    const auto status =
        ask_sized<ce::LINECALLSTATUS>(56, [&](ce::LINECALLSTATUS* s) { return ce::lineGetCallStatus(call, s); });
    if (status.empty()) return 0;
    if (reinterpret_cast<const ce::LINECALLSTATUS*>(status.data())->dwCallState != ce::LINECALLSTATE_CONNECTED)
        return 0;
    return get_call_info(call, name, number);
}

int32_t LineApp::get_call_info(ce::HCALL call, std::u16string& name, std::u16string& number) {
    const auto info =
        ask_sized<ce::LINECALLINFO>(356, [&](ce::LINECALLINFO* i) { return ce::lineGetCallInfo(call, i); });
    if (info.empty()) return 0;
    const auto* i = reinterpret_cast<const ce::LINECALLINFO*>(info.data());
    if (i->dwMediaMode != ce::LINEMEDIAMODE_INTERACTIVEVOICE && i->dwMediaMode != ce::LINEMEDIAMODE_AUTOMATEDVOICE)
        return 0;
    switch (i->dwOrigin) {
    case ce::LINECALLORIGIN_OUTBOUND:
        name = text_at(info, i->dwCalledIDNameOffset, i->dwCalledIDNameSize);
        number = text_at(info, i->dwCalledIDOffset, i->dwCalledIDSize);
        return 2;
    case ce::LINECALLORIGIN_INTERNAL:
    case ce::LINECALLORIGIN_EXTERNAL:
    case ce::LINECALLORIGIN_INBOUND:
        name = text_at(info, i->dwCallerIDNameOffset, i->dwCallerIDNameSize);
        number = text_at(info, i->dwCallerIDOffset, i->dwCallerIDSize);
        return 1;
    default:
        return 0;
    }
}

int32_t get_current_call_info(std::u16string& name, std::u16string& number) {
    LineApp line(u"LineApp_GetCurrCallInfo");
    return line.get_current_call(name, number);
}
