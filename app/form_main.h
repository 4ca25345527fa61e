// The recorder's one top-level form: the recordings list and, below it,
// nothing (idle), the play panel or the record panel, following the
// document's events; the soft keys of each layout; the 0.2 s update that
// shows levels, sizes and times, applies voice activation and stops a
// failing recording with its warning; and every command word the soft keys,
// menus, panels, list and a second start of the program give it.
#pragma once

#include "app/control_files.h"
#include "app/document.h"
#include "app/form_main_voice.h"
#include "app/panels.h"
#include "app/power_manager.h"
#include "foundation/active.h"
#include "skin/form.h"
#include "skin/label.h"
#include "skin/menu_main.h"
#include "skin/soft_key_item.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class FormMain : public skin::Form, public TimerListener, public DocumentListener {
public:
    // What the update found (FormMain::update).
    enum UpdateResult : int32_t {
        UPDATE_OK = 0,
        UPDATE_FINISHED = 1,      // the reader is no longer valid, or playback has finished
        UPDATE_WRITE_FAILED = 3,  // "Sorry_no_memory"
        UPDATE_QUEUE_FULL = 4,    // "Sorry_too_slow_device"
        UPDATE_CARD_MISSING = 5,  // "Card_problem"
    };

    explicit FormMain(skin::Properties& properties);
    // With a window made beforehand, as the program's start makes it.
    FormMain(std::unique_ptr<skin::FormImpl> impl, skin::Properties& properties);
    ~FormMain() override;

    // --- The event interface and Form.
    void on_menu_item_click_broadcast(const std::u16string& command) override;
    void on_position_request_broadcast(skin::Control& source, double position) override;
    void on_state_changed_broadcast(skin::Control& source) override;
    void on_change_broadcast(skin::Control& source) override;
    void on_menu_build_broadcast(skin::MenuItem& item) override;
    void reload() override;
    bool can_close() override;
    void on_other_instance_started(const std::u16string& command_line) override;

    void on_timer_event(Timer& timer) override;
    void on_document_event(const DocumentEvent& event) override;

    int32_t update();
    void show_idle();
    void show_playing();
    void show_recording();
    void set_screen_off(unsigned level);
    void fill_boost_choices();

    // --- The forms that commands open (the hardware-button, properties and
    // About forms), replaceable for tests. Each runs modally over this form
    // and returns when it closes.
    std::function<void(FormMain& form, const std::u16string& record_command)> run_buttons;
    std::function<void(FormMain& form, const std::u16string& path)> run_properties;
    std::function<void(FormMain& form)> run_about;
    // The warning of a failure while audio ran; a system box by default.
    std::function<void(FormMain& form, const std::u16string& text, const std::u16string& caption)> show_warning;

    // --- Members, for the program and its tests.
    skin::ControlSoftKeyMenu& menu_key() { return *menu_key_; }
    skin::ControlSoftKeyItem& record_key() { return *record_key_; }
    skin::ControlSoftKeyItem& pause_key() { return *pause_key_; }
    skin::ControlSoftKeyItem& resume_key() { return *resume_key_; }
    skin::ControlSoftKeyItem& stop_key() { return *stop_key_; }
    skin::ControlLabel& date_label() { return *date_label_; }
    skin::ControlLabel& size_label() { return *size_label_; }
    ControlFiles& files() { return *files_; }
    PlayPanel& play_panel() { return *play_panel_; }
    RecordPanel& record_panel() { return *record_panel_; }
    PowerManager& power_manager() { return *power_manager_; }
    VoiceGate& voice_gate() { return *voice_gate_; }
    bool exit_chosen() const { return exit_chosen_; }

    // The language key of the warning for an update result; null for none.
    static const char16_t* warning_key(int32_t code);

    static constexpr double update_interval = 0.2;
    static constexpr double key_delay = 1.0;
    // The launcher's lock and the language choice live under this name.
    static constexpr char16_t program_key[] = u"QUARN Voxtrel";

private:
    void construct();
    void show_indicators();
    void show_running(bool playing);
    void execute(const std::u16string& command);
    void pause_or_resume(bool pause);
    void stop_command();
    void display_step(int32_t by);
    void display_enter();
    void select_all();
    void refresh_list();
    void screen_off_command(const std::u16string& suffix);
    void format_command(const std::u16string& suffix);
    void buttons_command();
    void help_command();
    void send_command();
    void resume_record_command();
    void location_command(const std::u16string& rest);
    void build_menu(skin::MenuItem& root);
    void warn(int32_t code);
    void warn(const char16_t* key);
    // Plays path from position; a file no reader takes gets a warning
    // rather than nothing at all.
    void play(const std::u16string& path, int32_t position);

    Document& document_;
    std::unique_ptr<skin::ControlMenuMain> menu_main_;
    std::unique_ptr<skin::ControlSoftKeyMenu> menu_key_;
    std::unique_ptr<skin::ControlSoftKeyItem> record_key_;
    std::unique_ptr<skin::ControlSoftKeyItem> pause_key_;
    std::unique_ptr<skin::ControlSoftKeyItem> resume_key_;
    std::unique_ptr<skin::ControlSoftKeyItem> stop_key_;
    std::unique_ptr<skin::ControlLabel> date_label_;
    std::unique_ptr<skin::ControlLabel> size_label_;
    std::unique_ptr<skin::ControlLabel> play_size_;
    std::unique_ptr<skin::ControlLabel> record_size_;
    std::unique_ptr<skin::ControlLabel> big_size_;
    std::unique_ptr<ControlFiles> files_;
    std::unique_ptr<PlayPanel> play_panel_;
    std::unique_ptr<RecordPanel> record_panel_;
    std::unique_ptr<PowerManager> power_manager_;
    std::unique_ptr<VoiceGate> voice_gate_;
    bool exit_chosen_ = false;
    std::unique_ptr<Timer> update_timer_;
    std::unique_ptr<Timer> record_key_timer_;
    std::unique_ptr<Timer> stop_key_timer_;
};

// --- The update's arithmetic, on its own so that the figures can be checked.

// "44kHz 16bit 128kbps": the rates in whole thousands, rounded down.
std::u16string format_info_text(int32_t sample_rate, int32_t bits, int32_t bit_rate);
// The bytes in the file plus the queued PCM bytes at the writer's rate.
int64_t recorded_size(int32_t data_size, int32_t queued_bytes, int32_t bit_rate, int32_t bits, int32_t channels,
                      int32_t sample_rate);
// Seconds of recording that the free bytes hold, negative (a count-down);
// the bytes are divided by the bit rate first, in whole numbers, as the
// display has always counted. bit_rate must not be 0.
double recording_time_left(uint64_t free_bytes, int32_t bit_rate);
// A fraction of the file kept inside it: a seek button pressed near either
// end asks for a little before the start or past the end.
double clamp_seek_fraction(double fraction);
// Outside My Documents, a path whose volume reads no size or whose file is
// gone lies on a storage card that was taken out.
bool is_card_missing(const std::u16string& path);
// "%windows%/Tmail.exe" from major version 3 on, else "%windows%/pmail.exe".
std::u16string mail_program();
// The system's major version is 5 or higher.
bool os_version_at_least_5();
// A help file name is one plain name inside the program's folder.
bool is_plain_file_name(const std::u16string& name);
