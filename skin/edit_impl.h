// What differs between the edit field of a Pocket PC, which edits and
// draws by itself, and that of a Smartphone, which lays the platform's
// native "edit" window over its rectangle and leaves the editing to it.
#pragma once

#include "skin/geometry.h"
#include "skin/subclassed_window.h"

#include <memory>
#include <string>

namespace skin {

class ControlEdit;

class ControlEditImpl {
public:
    explicit ControlEditImpl(bool self_editing) : self_editing_(self_editing) {}
    virtual ~ControlEditImpl() = default;
    ControlEditImpl(const ControlEditImpl&) = delete;
    ControlEditImpl& operator=(const ControlEditImpl&) = delete;

    virtual void set_input_mode(const std::u16string&) {}
    virtual void set_text(const std::u16string&) {}
    virtual bool take_focus() { return false; }
    virtual void select(int32_t /*anchor*/, int32_t /*caret*/) {}
    virtual void set_readonly(bool) {}
    virtual void show(bool) {}
    virtual void on_focus_gained() {}
    virtual void on_focus_lost() {}
    virtual void move(Point /*position*/, Point /*size*/) {}
    // 0 shows every character as it is.
    virtual void set_password_char(char16_t) {}

    bool self_editing() const { return self_editing_; }

private:
    bool self_editing_;
};

class ControlEditNativeImpl : public ControlEditImpl {
public:
    explicit ControlEditNativeImpl(ControlEdit& field);
    ~ControlEditNativeImpl() override;

    void set_input_mode(const std::u16string& text) override;
    void set_text(const std::u16string& text) override;
    bool take_focus() override;
    void select(int32_t anchor, int32_t caret) override;
    void set_readonly(bool flag) override;
    void show(bool flag) override;
    void on_focus_gained() override;
    void on_focus_lost() override;
    void move(Point position, Point size) override;
    void set_password_char(char16_t c) override;

    ce::HWND window() const { return native_.hwnd(); }
    // The native window's text changed: the field follows it.
    void on_en_change();

private:
    // Messages of the native window.
    ce::LRESULT hook(ce::UINT message, ce::WPARAM wparam, ce::LPARAM lparam);

    class NativeHook : public SubclassedWindow {
    public:
        explicit NativeHook(ControlEditNativeImpl& owner) : owner_(owner) {}
        ce::LRESULT window_proc(ce::UINT message, ce::WPARAM wparam, ce::LPARAM lparam, bool& pass_on) override;

    private:
        ControlEditNativeImpl& owner_;
    };
    // The form window's change notifications from the native window.
    class FormHook : public SubclassedWindow {
    public:
        explicit FormHook(ControlEditNativeImpl& owner) : owner_(owner) {}
        ce::LRESULT window_proc(ce::UINT message, ce::WPARAM wparam, ce::LPARAM lparam, bool& pass_on) override;

    private:
        ControlEditNativeImpl& owner_;
    };

    ControlEdit& field_;
    NativeHook native_;
    FormHook form_hook_;
};

// The native implementation on a Smartphone, else the self-editing one.
std::unique_ptr<ControlEditImpl> create_edit_impl(ControlEdit& field);

}  // namespace skin
