#include "platform/registry/registry.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ce;

class Registry : public ::testing::Test {
protected:
    testing_support::TempDevice device;

    HKEY create(HKEY root, const char16_t* path) {
        HKEY key = nullptr;
        DWORD disposition = 0;
        EXPECT_EQ(RegCreateKeyEx(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition), 0);
        return key;
    }
    static LONG set_dword(HKEY key, const char16_t* name, DWORD v) {
        return RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
    }
    static LONG set_sz(HKEY key, const char16_t* name, std::u16string_view text) {
        return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                             static_cast<DWORD>((text.size() + 1) * 2));
    }
};

TEST_F(Registry, CreateOpenAndNamesIgnoreCase) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\QUARN", 0, nullptr, 0, 0, nullptr, &key, &disposition), 0);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_EQ(set_dword(key, u"Log", 1), 0);
    EXPECT_EQ(RegCloseKey(key), 0);
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"SOFTWARE\\quarn", 0, nullptr, 0, 0, nullptr, &key, &disposition), 0);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);

    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"software\\Quarn", 0, KEY_READ, &key), 0);
    DWORD type = 0, value = 0, size = 4;
    EXPECT_EQ(RegQueryValueEx(key, u"LOG", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), 0);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 1u);
    RegCloseKey(key);

    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\QUARN", 0, 0, &key), 2) << "roots are apart";
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Missing", 0, 0, &key), 2);
    EXPECT_EQ(key, nullptr);
    HKEY enumerated = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software", 0, 0, &enumerated), 0);
    WCHAR name[256];
    DWORD chars = 256;
    ASSERT_EQ(RegEnumKeyEx(enumerated, 0, name, &chars, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(std::u16string(name), u"QUARN") << "the case it was created with";
    EXPECT_EQ(chars, 5u);
    RegCloseKey(enumerated);
}

TEST_F(Registry, QueryProbesSizeAndReportsMoreData) {
    HKEY key = create(HKEY_CURRENT_USER, u"Software\\QUARN\\QUARN Voxtrel");
    ASSERT_EQ(set_sz(key, u"Language", u"english"), 0);
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueEx(key, u"Language", nullptr, &type, nullptr, &size), 0) << "the probe";
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(type, REG_SZ);
    BYTE one[1] = {0x5A};
    size = 1;
    EXPECT_EQ(RegQueryValueEx(key, u"Language", nullptr, &type, one, &size), 234) << "ERROR_MORE_DATA";
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(one[0], 0x5A) << "the short buffer is left alone";
    char16_t text[8];
    size = sizeof text;
    ASSERT_EQ(RegQueryValueEx(key, u"Language", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), 0);
    EXPECT_EQ(std::u16string(text), u"english");
    EXPECT_EQ(RegQueryValueEx(key, u"Missing", nullptr, &type, nullptr, &size), 2);

    const BYTE blob[] = {0, 1, 2, 0xFF};
    ASSERT_EQ(RegSetValueEx(key, u"Blob", 0, REG_BINARY, blob, 4), 0);
    BYTE out[8] = {};
    size = 8;
    ASSERT_EQ(RegQueryValueEx(key, u"blob", nullptr, &type, out, &size), 0);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(out, blob, 4), 0);
    ASSERT_EQ(RegSetValueEx(key, u"Blob", 0, REG_DWORD, blob, 4), 0) << "a write replaces type and data";
    EXPECT_EQ(RegQueryValueEx(key, u"Blob", nullptr, &type, nullptr, &size), 0);
    EXPECT_EQ(type, REG_DWORD);
    ASSERT_EQ(RegSetValueEx(key, u"Empty", 0, REG_SZ, nullptr, 0), 0);
    EXPECT_EQ(RegQueryValueEx(key, u"Empty", nullptr, &type, nullptr, &size), 0);
    EXPECT_EQ(size, 0u);
    RegCloseKey(key);
}

TEST_F(Registry, EnumerationAndDeletion) {
    HKEY keys = create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Shell\\Keys");
    for (const char16_t* k : {u"40C5", u"40C1", u"40c3\\deeper"}) RegCloseKey(create(keys, k));
    std::vector<std::u16string> names;
    WCHAR name[256];
    for (DWORD i = 0;; ++i) {
        DWORD chars = 256;
        LONG rc = RegEnumKeyEx(keys, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
        if (rc == 259) break;  // ERROR_NO_MORE_ITEMS
        ASSERT_EQ(rc, 0);
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"40C1", u"40c3", u"40C5"}));
    DWORD small = 4;
    EXPECT_EQ(RegEnumKeyEx(keys, 0, name, &small, nullptr, nullptr, nullptr, nullptr), 234) << "4 chars + zero";

    HKEY held = nullptr;
    ASSERT_EQ(RegOpenKeyEx(keys, u"40C3\\deeper", 0, 0, &held), 0);
    EXPECT_EQ(RegDeleteKey(keys, u"40c3"), 0) << "with its sub-keys";
    EXPECT_EQ(RegOpenKeyEx(keys, u"40C3\\deeper", 0, 0, &held), 2);
    EXPECT_EQ(RegDeleteKey(keys, u"40c3"), 2);
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, nullptr), 5) << "a root stays";

    ASSERT_EQ(set_dword(keys, u"x", 7), 0);
    EXPECT_EQ(RegDeleteValue(keys, u"X"), 0);
    EXPECT_EQ(RegDeleteValue(keys, u"X"), 2);
    EXPECT_EQ(RegFlushKey(HKEY_CURRENT_USER), 0);
    RegCloseKey(keys);
}

TEST_F(Registry, DeletedKeyAndBadHandles) {
    HKEY key = create(HKEY_CURRENT_USER, u"Gone");
    ASSERT_EQ(RegDeleteKey(HKEY_CURRENT_USER, u"GONE"), 0);
    EXPECT_EQ(set_dword(key, u"v", 1), 1018) << "ERROR_KEY_DELETED";
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key, u"v", nullptr, nullptr, nullptr, &size), 1018);
    EXPECT_EQ(RegCloseKey(key), 0);
    EXPECT_EQ(RegCloseKey(key), 6) << "closed twice";
    EXPECT_EQ(RegQueryValueEx(key, u"v", nullptr, nullptr, nullptr, &size), 6);
    HKEY bogus = reinterpret_cast<HKEY>(std::uintptr_t{0x80000005});
    EXPECT_EQ(RegOpenKeyEx(bogus, u"x", 0, 0, &key), 6) << "HKEY_CURRENT_CONFIG is not a root here";
}

TEST_F(Registry, ObserverSeesCommittedWrites) {
    std::vector<std::u16string> seen;
    set_registry_write_observer([&](HKEY root, std::u16string_view path, std::u16string_view name) {
        seen.push_back(registry_root_name(root) + u"|" + std::u16string(path) + u"|" + std::u16string(name));
    });
    HKEY key = create(HKEY_LOCAL_MACHINE, u"System\\State\\Phone");
    set_dword(key, u"Status", 0x20000000);
    RegDeleteValue(key, u"status");
    RegDeleteValue(key, u"status");  // nothing deleted, nothing told
    set_registry_write_observer(nullptr);
    set_dword(key, u"Status", 0);
    RegCloseKey(key);
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"HKEY_LOCAL_MACHINE|System\\State\\Phone|Status",
                                                 u"HKEY_LOCAL_MACHINE|System\\State\\Phone|status"}));
}

TEST(RegistryPath, RootNames) {
    struct Row {
        const char16_t* path;
        bool ok;
        HKEY root;
        const char16_t* sub;
    } rows[] = {
        {u"HKEY_CURRENT_USER\\Software\\QUARN", true, HKEY_CURRENT_USER, u"Software\\QUARN"},
        {u"hkcu\\Software", true, HKEY_CURRENT_USER, u"Software"},
        {u"HKLM", true, HKEY_LOCAL_MACHINE, u""},
        {u"HKEY_USERS\\x", true, HKEY_USERS, u"x"},
        {u"HKCR\\.mp3", true, HKEY_CLASSES_ROOT, u".mp3"},
        {u"HKEY_CURRENT_CONFIG\\x", false, nullptr, u""},
        {u"Software\\QUARN", false, nullptr, u""},
    };
    for (const auto& r : rows) {
        HKEY root = nullptr;
        std::u16string sub;
        EXPECT_EQ(parse_registry_path(r.path, &root, &sub), r.ok);
        if (r.ok) {
            EXPECT_EQ(root, r.root);
            EXPECT_EQ(sub, r.sub);
        }
    }
}

// Two writer processes and a reader at once: every write lands, and the
// reader never sees a value half written.
TEST(RegistryProcesses, ConcurrentWritersLoseNothing) {
    testing_support::TempDevice device;
    constexpr int writes = 150;
    auto writer = [](int who) {
        for (int i = 0; i < writes; ++i) {
            HKEY key = nullptr;
            if (RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Race\\Shared", 0, nullptr, 0, 0, nullptr, &key, nullptr))
                return 1;
            std::u16string name = u"w" + std::u16string(1, char16_t(u'0' + who)) + u"_";
            for (char c : std::to_string(i)) name += char16_t(c);
            std::u16string text(64, char16_t(u'a' + who));
            if (RegSetValueEx(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>((text.size() + 1) * 2)))
                return 2;
            DWORD v = static_cast<DWORD>(i);
            if (RegSetValueEx(key, who ? u"last1" : u"last0", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4))
                return 3;
            RegCloseKey(key);
        }
        return 0;
    };
    auto reader = []() {
        DWORD previous[2] = {0, 0};
        for (int round = 0; round < 400; ++round) {
            HKEY key = nullptr;
            if (RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Race\\Shared", 0, 0, &key)) continue;
            for (int who = 0; who < 2; ++who) {
                DWORD v = 0, size = 4, type = 0;
                LONG rc =
                    RegQueryValueEx(key, who ? u"last1" : u"last0", nullptr, &type, reinterpret_cast<BYTE*>(&v), &size);
                if (rc == 2) continue;
                if (rc || type != REG_DWORD || size != 4 || v < previous[who]) return 4;
                previous[who] = v;
            }
            RegCloseKey(key);
        }
        return 0;
    };
    std::vector<pid_t> children;
    for (int who = 0; who < 3; ++who) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) ::_exit(who < 2 ? writer(who) : reader());
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child failed with " << WEXITSTATUS(status);
    }
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Race\\Shared", 0, 0, &key), 0);
    int count = 0;
    WCHAR name[256];
    for (DWORD i = 0;; ++i) {
        DWORD chars = 256;
        if (RegEnumValue(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr)) break;
        ++count;
    }
    EXPECT_EQ(count, 2 * writes + 2);
    DWORD v = 0, size = 4;
    ASSERT_EQ(RegQueryValueEx(key, u"last1", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size), 0);
    EXPECT_EQ(v, static_cast<DWORD>(writes - 1));
    RegCloseKey(key);
}

}  // namespace

#include <fcntl.h>
#include <sqlite3.h>

namespace {

// A writer that died after its commit, before it could bump the shared change
// counter, leaves its "writing" mark behind: readers must not trust what they
// remember then.
TEST(RegistryProcesses, WriterThatDiedMidWriteIsStillSeen) {
    testing_support::TempDevice device;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\QUARN", 0, nullptr, 0, 0, nullptr, &key, nullptr), 0);
    DWORD v = 0, size = 4;
    ASSERT_EQ(RegSetValueEx(key, u"Log", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), 0);
    ASSERT_EQ(RegQueryValueEx(key, u"Log", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size), 0);

    // The dead writer's work: the value changed under SQLite, the mark set.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(registry_database_path().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db, "UPDATE reg_values SET data = x'01000000' WHERE folded = 'log'", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    int fd = ::open((ce::device_state_dir() / "registry.changes").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    const std::uint64_t mark = 1;
    ASSERT_EQ(::pwrite(fd, &mark, 8, 8), 8);
    ::close(fd);

    size = 4;
    ASSERT_EQ(RegQueryValueEx(key, u"Log", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size), 0);
    EXPECT_EQ(v, 1u);
    RegCloseKey(key);
}

}  // namespace

#include <signal.h>

namespace {

std::u16string numbered(const char16_t* prefix, int i) {
    std::u16string s = prefix;
    for (char c : std::to_string(i)) s += char16_t(c);
    return s;
}

// A writer killed at any moment leaves a sound database with every write it
// finished, and the registry goes on working for everyone else.
TEST(RegistryProcesses, KilledWriterLosesOnlyItsUnfinishedWrite) {
    testing_support::TempDevice device;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Crash", 0, nullptr, 0, 0, nullptr, &key, nullptr), 0);
    // The writer tells through a pipe when its first pair of writes is done,
    // so that even a slow machine kills it with something written.
    int started[2];
    ASSERT_EQ(::pipe(started), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(started[0]);
        for (int i = 0;; ++i) {
            DWORD v = static_cast<DWORD>(i);
            RegSetValueEx(key, numbered(u"v", i).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
            v = static_cast<DWORD>(i + 1);
            RegSetValueEx(key, u"count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
            if (i == 0) {
                const char one = 1;
                if (::write(started[1], &one, 1) != 1) ::_exit(1);
                ::close(started[1]);
            }
        }
    }
    ::close(started[1]);
    pollfd ready{started[0], POLLIN, 0};
    EXPECT_EQ(::poll(&ready, 1, 20000), 1) << "the writer did not finish its first writes";
    ::close(started[0]);
    ::usleep(100000);  // more writes, and a kill at whatever moment that is
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);

    DWORD count = 0, size = 4;
    ASSERT_EQ(RegQueryValueEx(key, u"count", nullptr, nullptr, reinterpret_cast<BYTE*>(&count), &size), 0);
    ASSERT_GT(count, 0u);
    for (DWORD i = 0; i < count; ++i) {
        DWORD v = 0;
        size = 4;
        ASSERT_EQ(RegQueryValueEx(key, numbered(u"v", static_cast<int>(i)).c_str(), nullptr, nullptr,
                                  reinterpret_cast<BYTE*>(&v), &size),
                  0)
            << i;
        EXPECT_EQ(v, i);
    }
    size = 0;
    EXPECT_EQ(
        RegQueryValueEx(key, numbered(u"v", static_cast<int>(count) + 1).c_str(), nullptr, nullptr, nullptr, &size), 2);
    DWORD after = 99;
    EXPECT_EQ(RegSetValueEx(key, u"after", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&after), 4), 0);
    RegCloseKey(key);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(registry_database_path().c_str(), &db), SQLITE_OK);
    std::string verdict;
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) = values[0] ? values[0] : "";
            return 0;
        },
        &verdict, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(verdict, "ok");
}

// Another process holds the registry's write lock and stops there (the
// sqlite3 shell in the middle of a transaction); devicectl, a process of
// its own, then makes its first registry access.
struct HeldLockCase {
    const char* name;
    bool schema_exists;
    std::vector<std::string> args;  // devicectl's
    int status;
    const char* out;  // prefix of its output
};

void PrintTo(const HeldLockCase& c, std::ostream* os) {
    *os << c.name;
}

class RegistryBehindAStoppedWriter : public ::testing::TestWithParam<HeldLockCase> {};

TEST_P(RegistryBehindAStoppedWriter, ReadsAtOnceOrFailsInBoundedTime) {
    testing_support::TempDevice device;
    const std::string devicectl = std::string(VOXTREL_BIN_DIR) + "/devicectl";
    if (GetParam().schema_exists) {
        const auto set =
            testing_support::run_tool({devicectl, "reg", "set", "HKCU\\Software\\QUARN", "Log", "dword", "1"});
        ASSERT_EQ(set.status, 0) << set.out;
    }
    testing_support::ToolProcess writer({"sqlite3", (device.root() / ".device/registry.db").string()});
    ASSERT_TRUE(writer.started());
    writer.write("PRAGMA journal_mode = WAL;\nBEGIN IMMEDIATE;\nCREATE TABLE held(x);\nSELECT 'held';\n");
    ASSERT_TRUE(writer.read_until("held\n", 10000)) << writer.output();

    std::vector<std::string> argv{devicectl};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    testing_support::ToolOptions options;
    options.timeout_ms = 20000;  // far beyond the registry's own bound
    const auto got = testing_support::run_tool(argv, options);
    EXPECT_FALSE(got.timed_out) << "still waiting for the stopped writer";
    EXPECT_EQ(got.status, GetParam().status) << got.out;
    EXPECT_EQ(got.out.rfind(GetParam().out, 0), 0u) << got.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryBehindAStoppedWriter,
    ::testing::Values(HeldLockCase{"read", true, {"reg", "get", "HKCU\\Software\\QUARN", "Log"}, 0, "dword 1\n"},
                      HeldLockCase{
                          "write", true, {"reg", "set", "HKCU\\x", "N", "dword", "2"}, 1, "devicectl: registry error"},
                      HeldLockCase{"new_registry", false, {"reg", "get", "HKCU"}, 1, "devicectl: registry error"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
