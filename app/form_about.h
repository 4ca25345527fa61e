// The About form of the dialogs skin: the product title, the logo and two
// links that open web pages in the device's browser. Its close and exit
// buttons close this form only; the program goes on.
#pragma once

#include "skin/button.h"
#include "skin/form.h"
#include "skin/label.h"
#include "skin/menu_main.h"
#include "skin/picture_control.h"

#include <optional>
#include <string>

// What the About form shows as the product: the title and the version.
std::u16string about_product_text();

// Opens the address in the device's browser: the browser gets the address
// as its one argument, whatever characters it holds; nothing is waited for
// and nothing is reported.
void open_url(const std::u16string& address);

class FormAbout;

// The About command: loads the document's dialogs skin (a warning box and
// no form when it is unusable), runs the About form over the parent and
// deletes it.
void run_about_form(skin::Form& parent);

// The content of the About form: the product label, the logo and the two
// links. Not a control itself; the form hands it every click.
class AboutContainer {
public:
    AboutContainer(FormAbout& form, const std::u16string& product_text);
    ~AboutContainer();

    void on_click(skin::Control& control);

private:
    FormAbout& form_;
    skin::ControlLabel product_;
    skin::ControlPicture logo_;
    skin::ControlButton logo_link_;
    skin::ControlButton company_link_;
    std::u16string product_text_;
};

class FormAbout : public skin::Form {
public:
    FormAbout(skin::Form* parent, skin::Properties& properties, const std::u16string& form_name,
              const std::u16string& product_text);
    ~FormAbout() override;

    void on_click_broadcast(skin::Control& sender, const skin::ClickRecord& click) override;

private:
    AboutContainer content_;
    skin::ControlMenuMain menu_main_;
    // Made in the body, so that the log shows how far construction came.
    std::optional<skin::ControlButton> close_;
    std::optional<skin::ControlButton> exit_;
};
