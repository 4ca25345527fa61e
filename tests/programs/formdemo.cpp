// formdemo: a device program that shows the test skin's forms as a person
// would use them. The outer form has a button that opens the inner form
// modally over it, a field that shows what is typed, and a Quit button;
// the inner form's Back button (or the Back key) closes it. Both forms have
// a menu bar: the left soft key opens the inner form (or goes back from
// it), the right one's menu has Quit and the language menu, whose choice
// retranslates every open form and is remembered for the next start.
// Started again while it runs, it hands its words to the running one,
// which notes them.
//
//   formdemo SKIN [WORDS...]
//
// SKIN is the compiled tests/skin/data/forms.skinsrc. The language files
// of tests/skin/data/languages are copied into the program folder
// ("\Windows") when it has none. What the forms see is appended to the
// device's "\Temp\formdemo.txt", one line each.
#include "foundation/application.h"
#include "foundation/text.h"
#include "platform/device/device.h"
#include "platform/display/display.h"
#include "platform/kernel/host_text.h"
#include "skin/control_factory.h"
#include "skin/form.h"
#include "skin/form_impl.h"
#include "skin/language.h"
#include "skin/menu_main.h"
#include "skin/menu_manager.h"
#include "skin/properties.h"
#include "skin/screen_metrics.h"
#include "skin/soft_key_item.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Where formdemo remembers its language.
constexpr char16_t registry_subkey[] = u"QUARN FormDemo";

void note(const std::string& line) {
    std::ofstream(ce::device_root() / "Temp" / "formdemo.txt", std::ios::app) << line << "\n";
}

// A box in the skin's colours with a centred text; a focusable one shows a
// frame while it has the focus, and one with "Echo" shows what is typed.
class DemoBox : public skin::Control {
public:
    DemoBox(skin::Container& container, const std::u16string& name, skin::ControlMode mode)
        : Control(container, name, mode) {
        load();
    }
    void reload() override {
        Control::reload();
        load();
    }
    bool focusable() const { return focusable_; }

    void paint(skin::Canvas& canvas, skin::Point area_position, skin::Point area_size) override {
        const skin::Point p = position(), s = size();
        canvas.fill_rect(p, s, pressed_ ? skin::Color{200, 210, 230, 255} : fill_);
        if (has_focus()) {
            const skin::Color frame{30, 60, 160, 255};
            canvas.fill_rect(p, {s.x, 3}, frame);
            canvas.fill_rect({p.x, p.y + s.y - 3}, {s.x, 3}, frame);
            canvas.fill_rect(p, {3, s.y}, frame);
            canvas.fill_rect({p.x + s.x - 3, p.y}, {3, s.y}, frame);
        }
        const std::u16string shown = echo_ ? text_ + u" " + typed_ : text_;
        if (!shown.empty())
            font_.draw_text_ellipsis(canvas, color_, shown, p + skin::Point{6, 0}, s - skin::Point{12, 0},
                                     echo_ ? 0 : 1, 1);
        Control::paint(canvas, area_position, area_size);
    }
    void on_pointer_down(skin::Point, bool) override {
        pressed_ = focusable_;
        invalidate();
    }
    void on_pointer_up(skin::Point point, bool double_click) override {
        const bool was = pressed_;
        pressed_ = false;
        invalidate();
        if (was && hit_test(point)) on_click_broadcast(*this, {double_click, point});
    }
    bool on_keydown(skin::KeyCode key) override {
        if (echo_ && key == skin::KEY_BACKSPACE && !typed_.empty()) {
            typed_.pop_back();
            invalidate();
            return true;
        }
        if (focusable_ && !echo_ && key == skin::action_key()) {
            on_click_broadcast(*this, {0, position() + skin::Point{size().x / 2, size().y / 2}});
            return true;
        }
        return false;
    }
    bool on_text(const std::u16string& text) override {
        if (!echo_) return false;
        typed_ += text;
        invalidate();
        on_text_changed_broadcast(*this);
        return true;
    }
    const std::u16string& typed() const { return typed_; }

private:
    void load() {
        fill_ = get_color(u"Fill", {255, 255, 255, 255});
        color_ = get_color(u"Normal", {0, 0, 0, 255});
        font_ = get_font(u"Normal", skin::FontRef());
        text_ = get_string(u"Text", u"");
        focusable_ = get_int(u"Focusable", 0) != 0;
        echo_ = get_int(u"Echo", 0) != 0;
    }

    skin::Color fill_, color_;
    skin::FontRef font_;
    std::u16string text_, typed_;
    bool focusable_ = false, echo_ = false, pressed_ = false;
};

class DemoForm : public skin::Form {
public:
    DemoForm(Form* parent, skin::Properties& properties, const std::u16string& name)
        : Form(parent, properties, name),
          menu_main_(*this, u"MenuMain", skin::MODE_NORMAL),
          left_(*this, parent ? u"Back" : u"Open", parent ? u"Back" : u"Open", 1, skin::kind_smartphone_ok),
          options_(*this, u"Options", u"Options", 2, skin::kind_smartphone_menu) {
        // The skin's controls are made unfocusable; the demo's buttons want it back.
        for (const auto& control : created_controls())
            if (auto* box = dynamic_cast<DemoBox*>(control.get()); box && box->focusable()) box->set_want_focus(true);
    }

    void on_click_broadcast(skin::Control& sender, const skin::ClickRecord&) override {
        note("click " + ce::to_host_text(sender.name()));
        act(sender.name());
    }
    void on_menu_item_click_broadcast(const std::u16string& id) override {
        note("menu " + ce::to_host_text(id));
        if (skin::switch_language(properties(), registry_subkey, id)) {
            note("language " + ce::to_host_text(skin::language_title(properties().language_file())));
            return;
        }
        act(id);
    }
    void on_menu_build_broadcast(skin::MenuItem& item) override {
        if (item.id != u"Options") return;
        item.children.push_back(skin::MenuItem(u"Quit", properties().translate(u"Quit")));
        skin::add_language_menu(properties(), item);
    }
    void on_text_changed_broadcast(skin::Control& sender) override {
        note("typed " + ce::to_host_text(static_cast<DemoBox&>(sender).typed()));
    }
    bool on_keydown(skin::KeyCode key) override {
        if (Form::on_keydown(key)) return true;
        // The Back key leaves the form.
        if (key != skin::KEY_BACKSPACE) return false;
        note("back " + ce::to_host_text(form_name()));
        close();
        return true;
    }
    void on_other_instance_started(const std::u16string& command_line) override {
        note("command " + ce::to_host_text(command_line));
        Form::on_other_instance_started(command_line);
    }

private:
    void act(const std::u16string& what) {
        if (what == u"Open") {
            DemoForm inner(this, properties(), u"FormInner");
            note("inner shown");
            inner.do_modal();
            note("inner closed");
        } else if (what == u"Back" || what == u"Quit") {
            close();
        }
    }

    skin::ControlMenuMain menu_main_;
    skin::ControlSoftKeyItem left_;
    skin::ControlSoftKeyMenu options_;
};

// The language files come with the program: copied from the test data
// into the program folder unless it has some already.
void install_languages() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = ce::device_root() / "Windows";
    fs::create_directories(folder, ec);
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".lng") return;
    for (const auto& entry : fs::directory_iterator(fs::path(VOXTREL_SOURCE_DIR) / "tests/skin/data/languages", ec))
        if (entry.path().extension() == ".lng") fs::copy_file(entry.path(), folder / entry.path().filename(), ec);
}

std::u16string device_skin_path(const std::string& argument) {
    if (!argument.empty() && argument[0] == '\\') return narrow_to_wide(argument);
    const std::filesystem::path host = std::filesystem::absolute(argument);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(host, ec)) return {};
    const std::filesystem::path folder = ce::device_root() / "Temp" / "formdemo";
    std::filesystem::create_directories(folder, ec);
    std::filesystem::copy_file(host, folder / "forms.skin", std::filesystem::copy_options::overwrite_existing, ec);
    return ec ? std::u16string() : u"\\Temp\\formdemo\\forms.skin";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: formdemo SKIN [WORDS...]\n");
        return 2;
    }
    std::string words;
    for (int i = 2; i < argc; ++i) words += (words.empty() ? "" : " ") + std::string(argv[i]);
    if (Application::show_running_instance_open_bracket(narrow_to_wide(words), u"FormDemo")) {
        std::printf("forwarded\n");
        return 0;
    }
    const std::u16string path = device_skin_path(argv[1]);
    const skin::Point screen = skin::get_screen_size();
    skin::Properties properties(path, screen, {0, 0});
    if (path.empty() || !properties.has_skin() || !properties.check_version(u"", screen)) {
        std::fprintf(stderr, "formdemo: %s holds no skin for this device\n", argv[1]);
        return 1;
    }
    install_languages();
    skin::load_start_language(properties, registry_subkey);
    skin::use_device_menu_managers();
    skin::register_control_kind(u"Demo.Box", [](skin::Container& c, const std::u16string& name, skin::ControlMode m) {
        return std::make_unique<DemoBox>(c, name, m);
    });
    {
        Application application(nullptr, u"FormDemo");
        DemoForm outer(nullptr, properties, u"FormOuter");
        Application::show_running_instance_close_bracket();
        note("outer shown");
        outer.do_modal();
        note("outer closed");
    }
    skin::release_screen_dc();
    return 0;
}
