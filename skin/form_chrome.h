// The form chrome: how a button's Action and the platform decide what the
// button becomes. On a Pocket PC most buttons are drawn in the skin; a
// Caption button titles the window, an OK button is the title bar's OK
// (and, on the new shell, the left soft key), a close button sends the
// window its close request. On a Smartphone the form's buttons become soft
// keys and items of the soft-key menus instead of being drawn.
#pragma once

#include "skin/button.h"
#include "skin/button_soft_key.h"
#include "skin/form_impl.h"

#include <memory>

namespace skin {

class ControlButton;

// The implementation for the button's Action on this platform.
std::unique_ptr<ControlButtonImpl> create_button_impl(ControlButton& button);

// The window title is the button's text.
class ControlButtonImplCaption : public ControlButtonImpl {
public:
    explicit ControlButtonImplCaption(ControlButtonBase& button);
    void set_text(const std::u16string& text) override;
};

// As ControlButtonImplCaption, and the shell's title bar ("tray") is told to
// show the new title.
class ControlButtonImplCaptionSmartphone : public ControlButtonImpl {
public:
    explicit ControlButtonImplCaptionSmartphone(ControlButtonBase& button);
    void set_text(const std::u16string& text) override;
};

// The title bar's OK button clicks this button while it lives; solid: the
// button is also drawn and focusable in the skin.
class ControlButtonImplOKPocket : public ControlButtonImpl, public OkButton {
public:
    ControlButtonImplOKPocket(ControlButtonBase& button, bool solid);
    ~ControlButtonImplOKPocket() override;
    Control& ok_control() override;
    void click() override;
};

// A click asks the form window to close.
class ControlButtonImplClosePocket : public ControlButtonImpl {
public:
    explicit ControlButtonImplClosePocket(ControlButtonBase& button) : ControlButtonImpl(button, true, true) {}
    void on_click(const ClickRecord& click) override;
};

// The left soft key that is also the title bar's OK button.
class ControlButtonImplOKSoftKey : public ControlButtonImplSoftKey, public OkButton {
public:
    ControlButtonImplOKSoftKey(ControlButtonBase& button, bool solid);
    // Leaves the title bar before the soft keys.
    ~ControlButtonImplOKSoftKey() override;
    Control& ok_control() override;
    void click() override;
};

// A soft key whose click asks the form window to close.
class ControlButtonCloseSmartphone : public ControlButtonImplSoftKey {
public:
    explicit ControlButtonCloseSmartphone(ControlButtonBase& button);
    void on_click(const ClickRecord& click) override;
};

}  // namespace skin
