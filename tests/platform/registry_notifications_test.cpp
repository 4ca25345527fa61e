// Persistent registry notifications: kept in the registry database, started
// once each time their condition becomes true, by whichever process wrote.
#include "platform/device/device.h"
#include "platform/device/device_path.h"
#include "platform/process/module.h"
#include "platform/registry/notifications.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace ce;

class Notifications : public ::testing::Test {
protected:
    void SetUp() override {
        HMODULE shell = LoadLibrary(u"aygshell.dll");
        ASSERT_NE(shell, nullptr);
        notify_ = reinterpret_cast<RegistryNotifyAppFn>(GetProcAddress(shell, "RegistryNotifyApp"));
        stop_ = reinterpret_cast<RegistryStopNotificationFn>(GetProcAddress(shell, "RegistryStopNotification"));
        ASSERT_NE(notify_, nullptr);
        ASSERT_NE(stop_, nullptr);
        ASSERT_EQ(
            RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", 0, nullptr, 0, 0, nullptr, &phone_, nullptr),
            LONG(ERROR_SUCCESS));
    }
    void TearDown() override { RegCloseKey(phone_); }

    HRESULT register_call(const char16_t* name, DWORD flags = RNAF_NONAMEONCMDLINE) {
        NOTIFICATIONCONDITION c{};
        c.ctComparisonType = REG_CT_EQUAL;
        c.dwMask = 0x20000000;
        c.TargetValue.dw = 0x20000000;
        return notify_(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", name,
                       u"\"\\Windows\\Missing Launcher.exe\" call", nullptr, nullptr, 0, flags, &c);
    }
    void status(DWORD v) {
        ASSERT_EQ(RegSetValueEx(phone_, u"Status", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
                  LONG(ERROR_SUCCESS));
    }
    // The starts the shell attempted, one line each.
    std::vector<std::string> starts() {
        std::ifstream in(device_state_dir() / "shell.log");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }

    testing_support::TempDevice device_;
    RegistryNotifyAppFn notify_ = nullptr;
    RegistryStopNotificationFn stop_ = nullptr;
    HKEY phone_ = nullptr;
};

TEST_F(Notifications, RegisteringTwiceAnswersAlreadyExistsAndKeepsOne) {
    EXPECT_EQ(register_call(u"QuarnVoxtrel.Call"), S_OK);
    EXPECT_EQ(register_call(u"quarnvoxtrel.call"), HRESULT(0x800704DA));
    const auto all = list_persistent_notifications();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].name, u"QuarnVoxtrel.Call");
    // The watched value is kept as the registry compares it: without case.
    EXPECT_TRUE(names_equal_ignoring_case(all[0].watched, u"HKEY_LOCAL_MACHINE\\System\\State\\Phone \"Status\""));
}

TEST_F(Notifications, StartsItsCommandOnceEachTimeTheConditionBecomesTrue) {
    ASSERT_EQ(register_call(u"QuarnVoxtrel.Call"), S_OK);
    const std::string start = "ShellExecuteEx \\Windows\\Missing Launcher.exe call -> not found";
    status(0x00010000);  // ringing: not yet
    EXPECT_TRUE(starts().empty());
    status(0x20000000);
    EXPECT_EQ(starts(), std::vector<std::string>{start});
    status(0x20010000);  // still talking
    EXPECT_EQ(starts().size(), 1u);
    status(0);
    status(0x20000000);
    EXPECT_EQ(starts(), (std::vector<std::string>{start, start}));
}

TEST_F(Notifications, AConditionAlreadyTrueAtRegistrationWaitsForTheNextCall) {
    status(0x20000000);
    ASSERT_EQ(register_call(u"QuarnVoxtrel.Call"), S_OK);
    status(0x20000000);
    EXPECT_TRUE(starts().empty());
    status(0);
    status(0x20000000);
    EXPECT_EQ(starts().size(), 1u);
}

TEST_F(Notifications, WithoutTheFlagTheNameGoesOnTheCommandLine) {
    ASSERT_EQ(register_call(u"Named", 0), S_OK);
    status(0x20000000);
    EXPECT_EQ(starts(),
              std::vector<std::string>{"ShellExecuteEx \\Windows\\Missing Launcher.exe call Named -> not found"});
}

TEST_F(Notifications, StoppedNotificationsStartNothing) {
    ASSERT_EQ(register_call(u"QuarnVoxtrel.Call"), S_OK);
    EXPECT_EQ(stop_(u"QuarnVoxtrel.Call"), S_OK);
    EXPECT_EQ(stop_(u"QuarnVoxtrel.Call"), HRESULT(0x80070002));
    status(0x20000000);
    EXPECT_TRUE(starts().empty());
    EXPECT_TRUE(list_persistent_notifications().empty());
}

TEST_F(Notifications, BadArgumentsAreRefused) {
    NOTIFICATIONCONDITION c{};
    c.ctComparisonType = REG_CT_EQUAL;
    EXPECT_EQ(notify_(HKEY_LOCAL_MACHINE, u"K", u"V", nullptr, u"a.exe", nullptr, nullptr, 0, 0, &c), E_INVALIDARG);
    EXPECT_EQ(notify_(HKEY_LOCAL_MACHINE, u"K", u"V", u"n", nullptr, nullptr, nullptr, 0, 0, &c), E_INVALIDARG);
    EXPECT_EQ(notify_(HKEY_LOCAL_MACHINE, u"K", u"V", u"n", u"a.exe", nullptr, nullptr, 0, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(notify_(reinterpret_cast<HKEY>(std::uintptr_t(0x80000005)), u"K", u"V", u"n", u"a.exe", nullptr, nullptr,
                      0, 0, &c),
              E_INVALIDARG);
}

TEST_F(Notifications, AProfileWithoutNotificationsOffersNoFunctions) {
    auto p = device_profile();
    p.set("no_notifications", "1");
    ASSERT_TRUE(p.save(device_profile_path()));
    HMODULE shell = LoadLibrary(u"aygshell.dll");
    EXPECT_EQ(GetProcAddress(shell, "RegistryNotifyApp"), nullptr);
    EXPECT_EQ(GetProcAddress(shell, "RegistryStopNotification"), nullptr);
    FreeLibrary(shell);
}

TEST(NotificationCondition, ComparesMaskedDwordsAndTexts) {
    auto dword = [](DWORD v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto text = [](const std::u16string& t) {
        return std::string(reinterpret_cast<const char*>(t.c_str()), (t.size() + 1) * 2);
    };
    struct Case {
        DWORD kind, mask;
        std::string target;
        bool present;
        DWORD type;
        std::string data;
        bool met;
    };
    const Case cases[] = {
        {REG_CT_EQUAL, 0x20000000, dword(0x20000000), true, REG_DWORD, dword(0x20010000), true},
        {REG_CT_EQUAL, 0x20000000, dword(0x20000000), true, REG_DWORD, dword(0x00010000), false},
        {REG_CT_EQUAL, 0x20000000, dword(0x20000000), false, REG_NONE, "", false},
        {REG_CT_EQUAL, 0x20000000, dword(0x20000000), true, REG_SZ, text(u"x"), false},
        {REG_CT_GREATER, 0xFFFFFFFF, dword(2), true, REG_DWORD, dword(3), true},
        {REG_CT_LESS_OR_EQUAL, 0xFFFFFFFF, dword(2), true, REG_DWORD, dword(3), false},
        {REG_CT_EQUAL, 0, text(u"On"), true, REG_SZ, text(u"ON"), true},
        {REG_CT_CONTAINS, 0, text(u"all"), true, REG_SZ, text(u"A CALL"), true},
        {REG_CT_ANYCHANGE, 0, "", false, REG_NONE, "", true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(notification_condition_met(c.kind, c.mask, c.target, c.present, c.type, c.data), c.met) << i;
    }
}

TEST(CommandLine, SplitsProgramAndParameters) {
    struct Case {
        const char16_t *line, *program, *parameters;
    };
    const Case cases[] = {
        {u"\"\\Program Files\\Voxtrel\\VoxtrelCommands.exe\" call", u"\\Program Files\\Voxtrel\\VoxtrelCommands.exe",
         u"call"},
        {u"\\Windows\\a.exe -x y", u"\\Windows\\a.exe", u"-x y"},
        {u"\\Windows\\a.exe", u"\\Windows\\a.exe", u""},
        {u"\"\\Windows\\unclosed", u"\\Windows\\unclosed", u""},
    };
    for (const auto& c : cases) {
        std::u16string program, parameters;
        split_command_line(c.line, &program, &parameters);
        EXPECT_EQ(program, c.program);
        EXPECT_EQ(parameters, c.parameters);
    }
}

}  // namespace
