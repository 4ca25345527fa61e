// The file list on a form of its test skin (data/filelist/filelist.skinsrc)
// over a document on a headless temporary device with a storage card: the
// skin compiled there with its pictures, recordings made with known ages,
// the form noting the commands that reach it, and the message forms
// answered from a script and noted.
#pragma once

#include "app/control_files.h"
#include "foundation/path.h"
#include "platform/device/storage_cards.h"
#include "platform/system/clock.h"
#include "skin/form_impl.h"
#include "tests/app/support/document_fixture.h"
#include "tests/skin/form_fixture.h"
#include "tests/support/run_tool.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace filelist_testing {

using app_testing::narrow;
namespace fs = std::filesystem;

// Notes every command that reaches it.
class CommandForm : public skin::Form {
public:
    CommandForm(skin::Properties& properties, const std::u16string& name) : Form(nullptr, properties, name) {}
    void on_menu_item_click_broadcast(const std::u16string& id) override { commands.push_back(narrow(id)); }
    std::vector<std::string> commands;
};

inline std::u16string widen(const std::string& s) {
    std::u16string out;
    for (unsigned char c : s) out += char16_t(c);
    return out;
}

// UTF-8 to UTF-16 for the names of the tests' tables (no surrogates).
inline std::u16string from_utf8(const std::string& s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            out += char16_t(c);
            i += 1;
        } else if ((c & 0xE0) == 0xC0) {
            out += char16_t(((c & 0x1F) << 6) | (s[i + 1] & 0x3F));
            i += 2;
        } else {
            out += char16_t(((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F));
            i += 3;
        }
    }
    return out;
}

inline const char main_folder[] = "My Documents/My Voxtrel";
inline const char card_folder[] = "Storage Card/My Documents/My Voxtrel";

class FileListTest : public ::testing::Test {
protected:
    explicit FileListTest(const std::string& platform = "PocketPC", const std::string& cards = "Storage Card:64")
        : device_(profile(platform, cards)) {
        ce::set_clock(&clock_);
        ce::shutdown_display();
        forget_platform_detection_for_testing();
        for (const ce::StorageCard& card : ce::parse_storage_cards(cards))
            fs::create_directories(device_.host(narrow(card.name)));
        fs::create_directories(device_.host(main_folder));
        compile_skin();
        app_ = std::make_unique<Application>(nullptr, u"FileListTest");
        properties_ =
            std::make_unique<skin::Properties>(u"\\Temp\\filelist.skin", skin::get_screen_size(), skin::Point{0, 0});
        document_ = std::make_unique<Document>();
        form_ = std::make_unique<CommandForm>(*properties_, u"FormFiles");
        list_ = std::make_unique<ControlFiles>(*form_, u"lstFiles");
        list_->run_message = [this](skin::Form&, skin::Properties&, const std::u16string& form,
                                    const std::u16string& caption, const std::u16string& text) {
            messages.push_back(narrow(form) + "|" + narrow(caption) + "|" + narrow(text));
            if (answers.empty()) return std::u16string(u"btnNo");
            const std::u16string answer = answers.front();
            answers.pop_front();
            return answer;
        };
        form_->relayout();
        form_->set_active(true);
        list_->refresh();
    }
    ~FileListTest() override {
        pump();
        list_.reset();
        form_.reset();
        document_.reset();
        properties_.reset();
        app_.reset();
        ce::shutdown_display();
        forget_platform_detection_for_testing();
        ce::set_clock(nullptr);
    }

    static ce::DeviceProfile profile(const std::string& platform, const std::string& cards) {
        ce::DeviceProfile p = form_testing::headless_profile(platform);
        p.set("storage_cards", cards);
        return p;
    }

    void compile_skin() {
        const fs::path dir = device_.host("Temp");
        fs::create_directories(dir);
        const fs::path source = dir / "filelist.skinsrc";
        fs::copy_file(std::string(VOXTREL_SOURCE_DIR) + "/tests/app/data/filelist/filelist.skinsrc", source,
                      fs::copy_options::overwrite_existing);
        const std::vector<form_testing::SolidPicture> pictures = {
            {"iconmain", "red"},    {"iconcard", "lime"}, {"iconin", "blue"},
            {"iconout", "magenta"}, {"band", "yellow"},   {"parts", "gray50"},
        };
        form_testing::make_solid_pictures(dir, pictures);
        form_testing::compile_into(device_, source.string(), "filelist");
        // The file operations need a usable dialogs skin; its forms are
        // never shown here (the messages are answered by the script).
        app_testing::install_as_dialogs_skin(device_, dir / "filelist.skin", pictures);
    }

    static void pump() {
        ce::MSG m;
        while (ce::PeekMessage(&m, nullptr, 0, 0, ce::PM_REMOVE)) skin::pretranslate_message(m);
    }

    // A recording `age` seconds old, so that the list's order is known.
    fs::path make_file(const std::string& relative, int age, const std::string& bytes = "x") {
        const fs::path path = device_.host(relative);
        app_testing::write_bytes(path, bytes);
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(age));
        return path;
    }
    // Recordings in main memory named by the list, the first the newest.
    void make_files(const std::vector<std::string>& names, const std::string& folder = main_folder) {
        int age = 100;
        for (const std::string& name : names) make_file(folder + "/" + name, age++);
    }
    void refresh() { document_->refresh_files(); }

    std::vector<std::string> row_names() {
        std::vector<std::string> out;
        for (int32_t r = 0; r < list_->row_count(); ++r) out.push_back(narrow(list_->file_at(r).file_name));
        return out;
    }
    std::vector<int32_t> selected() const {
        return std::vector<int32_t>(list_->selection().begin(), list_->selection().end());
    }
    std::vector<std::string> selected_names() {
        std::vector<std::string> out;
        for (int32_t r : list_->selection()) out.push_back(narrow(list_->file_at(r).file_name));
        return out;
    }
    int32_t top_row() { return list_->vertical_bar().position(); }
    int32_t page() { return list_->vertical_bar().page(); }
    int row_of(const std::string& name) {
        for (int32_t r = 0; r < list_->row_count(); ++r)
            if (narrow(list_->file_at(r).file_name) == name) return r;
        return -1;
    }
    // The device path of a host-relative path.
    static std::u16string device_path(const std::string& relative) {
        std::u16string out = u"\\";
        for (char c : relative) out += c == '/' ? u'\\' : char16_t(c);
        return get_expanded_path(out);
    }
    bool host_exists(const std::string& relative) { return fs::exists(device_.host(relative)); }

    testing_support::TempDevice device_;
    ce::StepClock clock_{1000};
    std::unique_ptr<Application> app_;
    std::unique_ptr<skin::Properties> properties_;
    std::unique_ptr<Document> document_;
    std::unique_ptr<CommandForm> form_;
    std::unique_ptr<ControlFiles> list_;
    std::vector<std::string> messages;
    std::deque<std::u16string> answers;
};

}  // namespace filelist_testing
