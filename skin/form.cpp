#include "skin/form.h"

#include "foundation/log.h"
#include "foundation/time_stamp.h"
#include "platform/display/virtual_keys.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"
#include "skin/form_impl.h"
#include "skin/properties.h"
#include "skin/shell_calls.h"

#include <algorithm>

namespace skin {

namespace {

std::vector<Form*> forms;
Form* modal_form = nullptr;
int32_t next_timer_id = 1;

// A text no language holds, to tell a missing key from a present one.
const std::u16string missing_text = u"\uFFFF#missing#";

// One axis of the placement rule: mode, what is needed, the window's
// current place and extent, the work area's and the reference's.
void place(int32_t mode, int32_t needed, int32_t skin_position, int32_t current_position, int32_t current_extent,
           int32_t area_origin, int32_t area_extent, int32_t reference_origin, int32_t reference_extent,
           int32_t& position, int32_t& extent) {
    extent = needed;
    switch (mode) {
    case 0:
        position = skin_position;
        break;
    case 1:
        position = area_origin + (area_extent - extent) / 2;
        break;
    case 2:
        position = reference_origin + (reference_extent - extent) / 2;
        break;
    case 3:
        extent = std::max(needed, area_extent);
        position = area_origin;
        break;
    case 4:
        position = area_origin;
        break;
    case 5:
        position = area_origin + area_extent - extent;
        break;
    default:
        extent = std::max(current_extent, needed);
        position = current_position;
        break;
    }
}

// Set again by every new form, so that a reloader put in its place (as
// tests do) never leaves later forms unreloaded.
void install_reloader() {
    set_form_reloader([](Properties& properties) {
        const std::vector<Form*> live = forms;
        for (Form* form : live)
            if (std::find(forms.begin(), forms.end(), form) != forms.end() && &form->properties() == &properties)
                form->reload();
    });
}

}  // namespace

const std::vector<Form*>& all_forms() {
    return forms;
}
Form* current_modal_form() {
    return modal_form;
}

Form::Form(Form* parent, Properties& properties, const std::u16string& name, Control* owner)
    : Container(this, properties, name, MODE_NORMAL, owner), soft_keys_(*this), parent_(parent) {
    impl_ = FormImpl::create_for_form(parent, *this, properties, name);
    construct();
}

Form::Form(Form* parent, std::unique_ptr<FormImpl> impl, Properties& properties, const std::u16string& name,
           Control* owner)
    : Container(this, properties, name, MODE_NORMAL, owner),
      impl_(std::move(impl)),
      soft_keys_(*this),
      parent_(parent) {
    impl_->bind(*this);
    construct();
}

void Form::construct() {
    install_reloader();
    forms.push_back(this);
    load_properties();
    create_controls();
}

Form::~Form() {
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    if (modal_form == this) modal_form = nullptr;
    // The skin's controls go while the window, its menu bar and the soft
    // keys they unregister from still exist.
    delete_created_controls();
    background_.release();
    impl_.reset();
}

ce::HWND Form::window() const {
    return impl_ ? impl_->hwnd() : nullptr;
}

void Form::load_properties() {
    background_ = get_form_picture(u"Background", PictureRef());
    start_ = get_form_int(u"StartPosition", 0);
    start_x_ = get_form_int(u"StartPositionX", start_);
    start_y_ = get_form_int(u"StartPositionY", start_);
    layout();
    reset_paint_buffer();
    soft_keys_.refresh();
}

void Form::layout() {
    const Point needed = minimum_size();
    if (start_x_ == 6 || start_y_ == 6) return;
    if (size().x == 0 && size().y == 0) return;
    const WorkArea area = get_work_area(true);
    ce::RECT own{};
    ce::GetWindowRect(window(), &own);
    WorkArea reference = area;
    if (parent_) {
        ce::RECT parent_rect{};
        ce::GetWindowRect(parent_->window(), &parent_rect);
        reference = {{parent_rect.left, parent_rect.top}, parent_->size()};
    }
    const Point skin_position = get_form_point(u"Position", {0, 0});
    Point position, extent;
    place(start_x_, needed.x, skin_position.x, own.left, size().x, area.origin.x, area.size.x, reference.origin.x,
          reference.size.x, position.x, extent.x);
    place(start_y_, needed.y, skin_position.y, own.top, size().y, area.origin.y, area.size.y, reference.origin.y,
          reference.size.y, position.y, extent.y);
    ce::MoveWindow(window(), position.x, position.y, extent.x, extent.y, TRUE);
}

void Form::reload() {
    Container::reload();
    load_properties();
    relayout();
    std::u16string title = properties().translate_with_default(form_name() + u"_caption", missing_text);
    if (title == missing_text) title = properties().translate_with_default(u"skin_ProgramName", missing_text);
    if (title != missing_text) ce::SetWindowText(window(), title.c_str());
}

void Form::on_other_instance_started(const std::u16string&) {
    impl_->bring_to_front();
}

void Form::do_modal() {
    Form* previous = modal_form;
    modal_form = this;
    in_modal_ = true;
    get_log() << seconds_since_start() << u" Form::do_modal: 1\n";
    get_log() << seconds_since_start() << u" Form::do_modal: 2\n";
    take_the_front();
    set_active(true);
    get_log() << seconds_since_start() << u" Form::do_modal: 3\n";
    run_message_loop(*this);
    set_active(false);
    in_modal_ = false;
    modal_form = previous;
    if (previous) previous->update_soft_keys();
}

// A modal form is what the person answers next, so keys and the soft keys
// must reach it rather than the form it covers. It takes the device's front
// only from a window of this program (or when nothing is in front): a
// program started behind another one's window does not steal the front.
void Form::take_the_front() {
    if (!ce::IsWindowVisible(window())) return;
    const ce::HWND front = ce::GetForegroundWindow();
    if (front == window()) return;
    ce::DWORD process = 0;
    if (front) ce::GetWindowThreadProcessId(front, &process);
    if (!front || process == ce::GetCurrentProcessId()) ce::SetForegroundWindow(window());
}

void Form::show(bool flag) {
    if (bool(ce::IsWindowVisible(window())) == flag) return;
    ce::ShowWindow(window(), flag ? ce::SW_SHOW : ce::SW_HIDE);
    invalidate_rect({0, 0}, size());
    if (MenuManager* menus = impl_->menu_manager()) menus->set_visible(*this, flag);
}

void Form::close() {
    get_log() << u"Form WM_CLOSE sent\n";
    ce::SendMessage(window(), ce::WM_CLOSE, 0, 0);
}

void Form::register_menu_main(Control& control) {
    if (menu_main_) fatal_error(u"Form::register_menu_main", u"Menu main is already exists");
    menu_main_ = &control;
    soft_keys_.refresh();
}

void Form::unregister_menu_main(Control& control) {
    if (menu_main_ != &control) fatal_error(u"Form::unregister_menu_main", u"Menus do not match");
    menu_main_ = nullptr;
    soft_keys_.refresh();
}

void Form::update_soft_keys() {
    if (!menu_main_) return;
    if (MenuManager* menus = impl_->menu_manager()) menus->invalidate();
    menu_main_->invalidate();
}

int32_t Form::set_timer(double seconds) {
    const int32_t id = next_timer_id++;
    ce::SetTimer(window(), ce::UINT_PTR(id), ce::UINT(seconds * 1000), nullptr);
    return id;
}

void Form::kill_timer(int32_t id) {
    if (id != 0) ce::KillTimer(window(), ce::UINT_PTR(id));
}

bool Form::is_modifier_down(KeyCode key) {
    switch (key) {
    case KEY_SHIFT:
        return key_is_held(ce::VK_SHIFT);
    case KEY_CTRL:
        return key_is_held(ce::VK_CONTROL);
    case KEY_ALT:
        return key_is_held(ce::VK_MENU);
    default:
        return false;
    }
}

void Form::invalidate_rect(Point position, Point size) {
    if (impl_) impl_->invalidate_rect(position, size);
}

void Form::reset_paint_buffer() {
    if (impl_) impl_->reset_paint_buffer();
}

}  // namespace skin
