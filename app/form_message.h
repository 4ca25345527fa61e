// The skinned message box of the file operations: a caption and a text on
// a form of the dialogs skin ("MessageOk" or "MessageYesNo"). The answering
// buttons are the skin's own; the caller learns which one closed the form
// by its name, and an empty name when the form closed any other way.
#pragma once

#include "skin/button.h"
#include "skin/form.h"
#include "skin/label.h"
#include "skin/menu_main.h"

#include <string>

class FormMessage : public skin::Form {
public:
    FormMessage(skin::Form* parent, skin::Properties& properties, const std::u16string& caption,
                const std::u16string& text, const std::u16string& form_name);
    ~FormMessage() override;

    void on_click_broadcast(skin::Control& sender, const skin::ClickRecord& click) override;

    // The name of the control that closed the form; empty until then.
    const std::u16string& result() const { return result_; }

private:
    skin::ControlMenuMain menu_main_;
    skin::ControlButton caption_;
    skin::ControlLabel text_;
    std::u16string result_;
};

// Runs the form modally and gives its result; the caller destroys the form.
std::u16string show_message(FormMessage& form);
