// The facts of one recording on the main skin: name, size, date, format,
// duration, channels, sample rate, bit rate and bits per sample. The file
// is read once while the form is built and not kept open while it shows.
#pragma once

#include "skin/button.h"
#include "skin/form.h"
#include "skin/label.h"
#include "skin/menu_main.h"

#include <string>

// The Properties command: the recording's facts in a form over the
// parent, run modally, then deleted.
void run_properties_form(skin::Form& parent, skin::Properties& properties, const std::u16string& path);

class FormProperties : public skin::Form {
public:
    FormProperties(skin::Form* parent, skin::Properties& properties, const std::u16string& path);
    ~FormProperties() override;

    void on_click_broadcast(skin::Control& sender, const skin::ClickRecord& click) override;

private:
    void fill(const std::u16string& path);

    skin::ControlMenuMain menu_main_;
    skin::ControlLabel file_name_;
    skin::ControlLabel format_;
    skin::ControlLabel duration_;
    skin::ControlLabel channels_;
    skin::ControlLabel sample_rate_;
    skin::ControlLabel bit_rate_;
    skin::ControlLabel bits_;
    skin::ControlLabel size_;
    skin::ControlLabel time_;
    skin::ControlButton ok_;
};
