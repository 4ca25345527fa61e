// A session with the telephony service's line device "Cellular Line", to
// learn who is on the connected call. Each query opens and closes its own
// session.
#pragma once

#include "platform/phone/tapi.h"

#include <cstdint>
#include <string>

class LineApp {
public:
    // Initialises the service under the application name and opens the
    // "Cellular Line" device to monitor its calls; any failure leaves the
    // session unopened (every query then gives 0).
    explicit LineApp(const std::u16string& app_name);
    // lineClose and lineShutdown.
    ~LineApp();
    LineApp(const LineApp&) = delete;
    LineApp& operator=(const LineApp&) = delete;

    // The first call on the line when it is connected: 1 incoming (caller's
    // name and number), 2 outgoing (called party's), else 0 with the texts
    // untouched. Texts are cut to 255 characters.
    int32_t get_current_call(std::u16string& name, std::u16string& number);

    int32_t device_index() const { return device_; }
    bool is_open() const { return line_ != nullptr; }

private:
    int32_t get_call_info(ce::HCALL call, std::u16string& name, std::u16string& number);

    ce::HLINEAPP app_ = nullptr;
    ce::HLINE line_ = nullptr;
    int32_t device_ = -1;
};

// A LineApp named "LineApp_GetCurrCallInfo" asked once.
int32_t get_current_call_info(std::u16string& name, std::u16string& number);
