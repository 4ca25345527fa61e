// The panels of the main form: a display with the title, the format line
// and a clock button; a levels panel with two level bars, a volume bar and
// an indicator; a position panel with a position bar and two seek buttons;
// and the play and record panels built of them. They own no audio logic:
// keys and taps become commands and position requests that climb to the
// main form, and the main form writes into their children as it updates.
#pragma once

#include "skin/button.h"
#include "skin/check.h"
#include "skin/label.h"
#include "skin/panel.h"
#include "skin/seek_button.h"
#include "skin/spin.h"
#include "skin/track.h"

#include <memory>
#include <string>

class DisplayPanel : public skin::ControlPanel {
public:
    DisplayPanel(skin::Container& container, const std::u16string& name);
    ~DisplayPanel() override;

    void on_click_broadcast(skin::Control& sender, const skin::ClickRecord& click) override;
    bool on_keydown(skin::KeyCode key) override;

    // A count-down (show-elapsed clear) marks an exact zero with "-", so the
    // end of a countdown reads -00:00:00 and never looks like a start.
    void set_time_text(double seconds);

    bool show_elapsed() const { return show_elapsed_; }
    void set_show_elapsed(bool flag) { show_elapsed_ = flag; }
    void toggle_show_elapsed() { show_elapsed_ = !show_elapsed_; }

    skin::ControlLabel& title() { return *title_; }
    skin::ControlLabel& info() { return *info_; }
    skin::ControlButton& clock() { return *clock_; }

private:
    std::unique_ptr<skin::ControlLabel> title_;
    std::unique_ptr<skin::ControlLabel> info_;
    std::unique_ptr<skin::ControlButton> clock_;
    bool show_elapsed_ = true;
};

// In the play panel "pbVolume" is the playback volume and "chkVolume" its
// indicator; in the record panel (the recording kind) it is the
// voice-activation threshold and "chkVAS" shows whether that is on.
class LevelsPanel : public skin::ControlPanel {
public:
    LevelsPanel(skin::Container& container, const std::u16string& name, bool recording);
    ~LevelsPanel() override;

    void on_position_request_broadcast(skin::Control& sender, double position) override;
    bool on_keydown(skin::KeyCode key) override;
    // Visibility is never read from the skin, so a reload keeps the kind's.
    void reload() override;

    bool recording() const { return recording_; }
    skin::ControlProgress& left() { return *left_; }
    skin::ControlProgress& right() { return *right_; }
    skin::ControlProgress& volume() { return *volume_; }
    skin::ControlCheck& volume_check() { return *volume_check_; }
    skin::ControlCheck& vas_check() { return *vas_check_; }

    static constexpr double key_step = 0.05;

private:
    void show_kind();

    bool recording_;
    std::unique_ptr<skin::ControlProgress> left_;
    std::unique_ptr<skin::ControlProgress> right_;
    std::unique_ptr<skin::ControlProgress> volume_;
    std::unique_ptr<skin::ControlCheck> volume_check_;
    std::unique_ptr<skin::ControlCheck> vas_check_;
};

// The seek buttons ask for the bar's position +/- 0.05 as a request of the
// bar; Left and Right hold the buttons as if pressed, so a held key repeats.
class PositionPanel : public skin::ControlPanel {
public:
    PositionPanel(skin::Container& container, const std::u16string& name);
    ~PositionPanel() override;

    void on_click_broadcast(skin::Control& sender, const skin::ClickRecord& click) override;
    void on_focus_lost() override;
    bool on_keydown(skin::KeyCode key) override;
    bool on_keyup(skin::KeyCode key) override;

    skin::SeekButton& back() { return *back_; }
    skin::SeekButton& forward() { return *forward_; }
    skin::ControlProgress& position_bar() { return *position_; }

    static constexpr double seek_step = 0.05;

private:
    std::unique_ptr<skin::SeekButton> back_;
    std::unique_ptr<skin::SeekButton> forward_;
    std::unique_ptr<skin::ControlProgress> position_;
};

class PlayPanel : public skin::ControlPanel {
public:
    PlayPanel(skin::Container& container, const std::u16string& name);
    ~PlayPanel() override;

    DisplayPanel& display() { return *display_; }
    LevelsPanel& levels() { return *levels_; }
    PositionPanel& position() { return *position_; }

private:
    std::unique_ptr<DisplayPanel> display_;
    std::unique_ptr<LevelsPanel> levels_;
    std::unique_ptr<PositionPanel> position_;
};

class RecordPanel : public skin::ControlPanel {
public:
    RecordPanel(skin::Container& container, const std::u16string& name);
    ~RecordPanel() override;

    DisplayPanel& display() { return *display_; }
    LevelsPanel& levels() { return *levels_; }
    skin::ControlSpin& boost() { return *boost_; }

private:
    std::unique_ptr<DisplayPanel> display_;
    std::unique_ptr<LevelsPanel> levels_;
    std::unique_ptr<skin::ControlSpin> boost_;
};
