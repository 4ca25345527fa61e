#include "app/panels.h"

#include "foundation/text.h"

using skin::KeyCode;
using skin::MODE_NORMAL;

// --- DisplayPanel -------------------------------------------------------

DisplayPanel::DisplayPanel(skin::Container& container, const std::u16string& name)
    : ControlPanel(container, name, MODE_NORMAL) {
    skin::Container& inner = *embedded();
    title_ = std::make_unique<skin::ControlLabel>(inner, u"frmTitle", MODE_NORMAL);
    info_ = std::make_unique<skin::ControlLabel>(inner, u"frmInfo", MODE_NORMAL);
    clock_ = std::make_unique<skin::ControlButton>(inner, u"btnClock", MODE_NORMAL);
    clock_->set_want_focus(false);
}

DisplayPanel::~DisplayPanel() {
    clock_.reset();
    info_.reset();
    title_.reset();
}

void DisplayPanel::on_click_broadcast(skin::Control& sender, const skin::ClickRecord& click) {
    if (&sender == clock_.get()) {
        on_menu_item_click_broadcast(u"DisplayEnter");
        return;
    }
    ControlPanel::on_click_broadcast(sender, click);
}

bool DisplayPanel::on_keydown(KeyCode key) {
    switch (key) {
    case skin::KEY_ENTER:
        on_menu_item_click_broadcast(u"DisplayEnter");
        return true;
    case skin::KEY_LEFT:
        on_menu_item_click_broadcast(u"DisplayLeft");
        return true;
    case skin::KEY_RIGHT:
        on_menu_item_click_broadcast(u"DisplayRight");
        return true;
    default:
        return false;
    }
}

void DisplayPanel::set_time_text(double seconds) {
    clock_->set_text(duration_text(seconds, !show_elapsed_));
}

// --- LevelsPanel --------------------------------------------------------

LevelsPanel::LevelsPanel(skin::Container& container, const std::u16string& name, bool recording)
    : ControlPanel(container, name, MODE_NORMAL), recording_(recording) {
    skin::Container& inner = *embedded();
    left_ = std::make_unique<skin::ControlProgress>(inner, u"pbLeft", MODE_NORMAL);
    right_ = std::make_unique<skin::ControlProgress>(inner, u"pbRight", MODE_NORMAL);
    volume_ = std::make_unique<skin::ControlProgress>(inner, u"pbVolume", MODE_NORMAL);
    volume_check_ = std::make_unique<skin::ControlCheck>(inner, u"chkVolume", MODE_NORMAL);
    vas_check_ = std::make_unique<skin::ControlCheck>(inner, u"chkVAS", MODE_NORMAL);
    for (skin::Control* c : {static_cast<skin::Control*>(left_.get()), static_cast<skin::Control*>(right_.get()),
                             static_cast<skin::Control*>(volume_.get())})
        c->set_want_focus(false);
    for (skin::ControlCheck* c : {volume_check_.get(), vas_check_.get()}) {
        c->set_enabled(false);
        c->set_want_focus(false);
    }
    show_kind();
}

LevelsPanel::~LevelsPanel() {
    vas_check_.reset();
    volume_check_.reset();
    volume_.reset();
    right_.reset();
    left_.reset();
}

void LevelsPanel::show_kind() {
    volume_check_->set_visible(!recording_);
    vas_check_->set_visible(recording_);
}

void LevelsPanel::reload() {
    ControlPanel::reload();
    show_kind();
}

void LevelsPanel::on_position_request_broadcast(skin::Control& sender, double position) {
    // The level bars show what the audio does; only the volume is the user's.
    if (&sender == volume_.get()) volume_->set_position(position);
}

bool LevelsPanel::on_keydown(KeyCode key) {
    if (key == skin::KEY_LEFT) {
        volume_->set_position(volume_->position() - key_step);
        return true;
    }
    if (key == skin::KEY_RIGHT) {
        volume_->set_position(volume_->position() + key_step);
        return true;
    }
    return false;
}

// --- PositionPanel ------------------------------------------------------

PositionPanel::PositionPanel(skin::Container& container, const std::u16string& name)
    : ControlPanel(container, name, MODE_NORMAL) {
    skin::Container& inner = *embedded();
    back_ = std::make_unique<skin::SeekButton>(inner, u"btnLeft", MODE_NORMAL);
    forward_ = std::make_unique<skin::SeekButton>(inner, u"btnRight", MODE_NORMAL);
    position_ = std::make_unique<skin::ControlProgress>(inner, u"pbPosition", MODE_NORMAL);
    back_->set_want_focus(false);
    forward_->set_want_focus(false);
    position_->set_want_focus(false);
}

PositionPanel::~PositionPanel() {
    position_.reset();
    forward_.reset();
    back_.reset();
}

void PositionPanel::on_click_broadcast(skin::Control& sender, const skin::ClickRecord& click) {
    // Not clamped here: the main form keeps the fraction inside the file.
    if (&sender == back_.get()) {
        on_position_request_broadcast(*position_, position_->position() - seek_step);
        return;
    }
    if (&sender == forward_.get()) {
        on_position_request_broadcast(*position_, position_->position() + seek_step);
        return;
    }
    ControlPanel::on_click_broadcast(sender, click);
}

void PositionPanel::on_focus_lost() {
    back_->set_key_pressed(false);
    forward_->set_key_pressed(false);
    ControlPanel::on_focus_lost();
}

bool PositionPanel::on_keydown(KeyCode key) {
    if (key == skin::KEY_LEFT) {
        back_->set_key_pressed(true);
        return true;
    }
    if (key == skin::KEY_RIGHT) {
        forward_->set_key_pressed(true);
        return true;
    }
    return false;
}

bool PositionPanel::on_keyup(KeyCode key) {
    if (key == skin::KEY_LEFT) {
        back_->set_key_pressed(false);
        return true;
    }
    if (key == skin::KEY_RIGHT) {
        forward_->set_key_pressed(false);
        return true;
    }
    return false;
}

// --- PlayPanel, RecordPanel ---------------------------------------------

PlayPanel::PlayPanel(skin::Container& container, const std::u16string& name)
    : ControlPanel(container, name, MODE_NORMAL) {
    skin::Container& inner = *embedded();
    display_ = std::make_unique<DisplayPanel>(inner, u"panelDisplay");
    levels_ = std::make_unique<LevelsPanel>(inner, u"panelLevels", false);
    position_ = std::make_unique<PositionPanel>(inner, u"panelPosition");
}

PlayPanel::~PlayPanel() {
    position_.reset();
    levels_.reset();
    display_.reset();
}

RecordPanel::RecordPanel(skin::Container& container, const std::u16string& name)
    : ControlPanel(container, name, MODE_NORMAL) {
    skin::Container& inner = *embedded();
    display_ = std::make_unique<DisplayPanel>(inner, u"panelDisplay");
    levels_ = std::make_unique<LevelsPanel>(inner, u"panelLevels", true);
    boost_ = std::make_unique<skin::ControlSpin>(inner, u"panelBoost", MODE_NORMAL);
}

RecordPanel::~RecordPanel() {
    boost_.reset();
    levels_.reset();
    display_.reset();
}
