// A top-level skinned window: a Container that is its own form, built from
// the skin form of its name, with a platform window (FormImpl), soft keys,
// an optional main-menu control, a background and a placement rule. It
// runs modally in a nested message loop; the main form's run is the
// program's message loop. GUI thread only.
#pragma once

#include "skin/container.h"
#include "skin/soft_key_manager.h"

#include <memory>
#include <vector>

namespace skin {

class FormImpl;

class Form : public Container {
public:
    // A new, visible window owned by the parent form's window.
    Form(Form* parent, Properties& properties, const std::u16string& name, Control* owner = nullptr);
    // A window made beforehand (FormImpl::create), as the main form's is.
    Form(Form* parent, std::unique_ptr<FormImpl> impl, Properties& properties, const std::u16string& name,
         Control* owner = nullptr);
    ~Form() override;

    void reload() override;
    virtual void layout();
    virtual bool can_close() { return true; }
    // A second start of the program handed its command line over.
    virtual void on_other_instance_started(const std::u16string& command_line);

    void do_modal();
    void show(bool flag);
    void close();
    void register_menu_main(Control& control);
    void unregister_menu_main(Control& control);
    void update_soft_keys();
    // A periodic timer of the form's window; ids count up from 1 for the
    // whole program.
    int32_t set_timer(double seconds);
    void kill_timer(int32_t id);
    bool is_modifier_down(KeyCode key);
    void invalidate_rect(Point position, Point size);
    void reset_paint_buffer();
    void load_properties();

    FormImpl& impl() { return *impl_; }
    ce::HWND window() const;
    SoftKeyManager& soft_keys() { return soft_keys_; }
    Form* parent() const { return parent_; }
    Control* menu_main() const { return menu_main_; }
    bool in_modal() const { return in_modal_; }
    const PictureRef& background() const { return background_; }
    int32_t start_position_x() const { return start_x_; }
    int32_t start_position_y() const { return start_y_; }

private:
    void construct();
    void take_the_front();

    std::unique_ptr<FormImpl> impl_;
    SoftKeyManager soft_keys_;
    bool in_modal_ = false;
    Form* parent_;
    Control* menu_main_ = nullptr;
    PictureRef background_;
    int32_t start_ = 0;
    int32_t start_x_ = 0;
    int32_t start_y_ = 0;
};

// Every live form in construction order.
const std::vector<Form*>& all_forms();
Form* current_modal_form();

}  // namespace skin
