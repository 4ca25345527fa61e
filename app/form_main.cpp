#include "app/form_main.h"

#include "app/form_about.h"
#include "app/form_buttons.h"
#include "app/form_properties.h"
#include "foundation/file_stream.h"
#include "foundation/log.h"
#include "foundation/path.h"
#include "foundation/text.h"
#include "foundation/time_stamp.h"
#include "platform/shell/message_box.h"
#include "platform/system/clock.h"
#include "platform/system/idle_timer.h"
#include "platform/system/system_info.h"
#include "skin/form_impl.h"

#include <algorithm>

using skin::MODE_NORMAL;

const char16_t* FormMain::warning_key(int32_t code) {
    switch (code) {
    case FormMain::UPDATE_WRITE_FAILED:
        return u"Sorry_no_memory";
    case FormMain::UPDATE_QUEUE_FULL:
        return u"Sorry_too_slow_device";
    case FormMain::UPDATE_CARD_MISSING:
        return u"Card_problem";
    default:
        return nullptr;
    }
}

// --- The update's arithmetic ---------------------------------------------

std::u16string format_info_text(int32_t sample_rate, int32_t bits, int32_t bit_rate) {
    std::u16string text;
    append_int(text, sample_rate / 1000);
    text += u"kHz ";
    append_int(text, bits);
    text += u"bit ";
    append_int(text, bit_rate / 1000);
    text += u"kbps";
    return text;
}

int64_t recorded_size(int32_t data_size, int32_t queued_bytes, int32_t bit_rate, int32_t bits, int32_t channels,
                      int32_t sample_rate) {
    const double pcm_rate = double(bits) * double(channels) * double(sample_rate);
    if (pcm_rate <= 0) return data_size;
    return int64_t(data_size) + int64_t(double(queued_bytes) * double(bit_rate) / pcm_rate);
}

double recording_time_left(uint64_t free_bytes, int32_t bit_rate) {
    const int64_t whole = int64_t(free_bytes / uint64_t(int64_t(bit_rate)));
    return -8.0 * double(whole);
}

double clamp_seek_fraction(double fraction) {
    if (!(fraction > 0.0)) return 0.0;  // NaN too
    return std::min(fraction, 1.0);
}

bool is_card_missing(const std::u16string& path) {
    const std::u16string expanded = get_expanded_path(path);
    if (path_starts_with(get_expanded_path(u"%my_documents%"), expanded)) return false;
    return get_total_space(directory_part(expanded)) == 0 || !FileInfo(expanded).exists();
}

std::u16string mail_program() {
    ce::OSVERSIONINFO version{};
    version.dwOSVersionInfoSize = sizeof version;
    ce::GetVersionEx(&version);
    return version.dwMajorVersion > 2 ? u"%windows%/Tmail.exe" : u"%windows%/pmail.exe";
}

bool os_version_at_least_5() {
    ce::OSVERSIONINFO version{};
    version.dwOSVersionInfoSize = sizeof version;
    ce::GetVersionEx(&version);
    return version.dwMajorVersion >= 5;
}

bool is_plain_file_name(const std::u16string& name) {
    if (name.empty() || name == u"." || name.find(u"..") != std::u16string::npos) return false;
    for (char16_t c : name)
        if (is_path_separator(c) || c == u':' || c < 0x20) return false;
    return true;
}

// --- Construction ----------------------------------------------------------

FormMain::FormMain(skin::Properties& properties)
    : Form(nullptr, properties, u"FormMain"), document_(*Document::instance()) {
    construct();
}

FormMain::FormMain(std::unique_ptr<skin::FormImpl> impl, skin::Properties& properties)
    : Form(nullptr, std::move(impl), properties, u"FormMain"), document_(*Document::instance()) {
    construct();
}

void FormMain::construct() {
    menu_main_ = std::make_unique<skin::ControlMenuMain>(*this, u"MenuMain", MODE_NORMAL);
    menu_key_ = std::make_unique<skin::ControlSoftKeyMenu>(*this, u"Menu", u":)", 0, u"#smartphone_menu#");
    record_key_ = std::make_unique<skin::ControlSoftKeyItem>(*this, u"Record", u":)", 1, u"#smartphone_ok#");
    pause_key_ = std::make_unique<skin::ControlSoftKeyItem>(*this, u"Pause", u":)", 1, u"#smartphone_menu#");
    resume_key_ = std::make_unique<skin::ControlSoftKeyItem>(*this, u"Resume", u":)", 1, u"#smartphone_menu#");
    stop_key_ = std::make_unique<skin::ControlSoftKeyItem>(*this, u"Stop", u":)", 0, u"#smartphone_ok#");
    date_label_ = std::make_unique<skin::ControlLabel>(*this, u"frmDate", MODE_NORMAL);
    size_label_ = std::make_unique<skin::ControlLabel>(*this, u"frmSize", MODE_NORMAL);
    play_size_ = std::make_unique<skin::ControlLabel>(*this, u"lstFiles_playsize", MODE_NORMAL);
    record_size_ = std::make_unique<skin::ControlLabel>(*this, u"lstFiles_recordsize", MODE_NORMAL);
    big_size_ = std::make_unique<skin::ControlLabel>(*this, u"lstFiles_bigsize", MODE_NORMAL);
    files_ = std::make_unique<ControlFiles>(*this, u"lstFiles");
    play_panel_ = std::make_unique<PlayPanel>(*this, u"panelPlay");
    record_panel_ = std::make_unique<RecordPanel>(*this, u"panelRecord");
    power_manager_ = create_power_manager(*this);
    voice_gate_ = std::make_unique<VoiceGate>(document_.level_meter, document_.duration_meter);
    exit_chosen_ = false;
    run_buttons = [](FormMain& form, const std::u16string& command) {
        run_buttons_form(form, form.properties(), command);
    };
    run_properties = [](FormMain& form, const std::u16string& path) {
        run_properties_form(form, form.properties(), path);
    };
    run_about = [](FormMain& form) { run_about_form(form); };
    update_timer_ = std::make_unique<Timer>(*this);
    record_key_timer_ = std::make_unique<Timer>(*this);
    stop_key_timer_ = std::make_unique<Timer>(*this);

    fill_boost_choices();
    pause_key_->set_visible(false);
    resume_key_->set_visible(false);
    stop_key_->set_visible(false);
    play_panel_->set_visible(false);
    record_panel_->set_visible(false);

    // A hand-edited Boost beyond the four choices means no boost, never the
    // choice the selector would wrap it to.
    const unsigned boost = document_.boost <= 3 ? document_.boost : 0;
    record_panel_->boost().set_index(int32_t(boost));

    // The bars raise their state only on a change, so the indicators are
    // set here as well: a volume or threshold of 0 would leave them as the
    // skin drew them.
    LevelsPanel& play_levels = play_panel_->levels();
    LevelsPanel& record_levels = record_panel_->levels();
    play_levels.volume().set_position(document_.player.volume());
    record_levels.volume().set_position(document_.level_meter.threshold());
    show_indicators();

    update_timer_->start(update_interval);
}

FormMain::~FormMain() {
    stop_key_timer_.reset();
    record_key_timer_.reset();
    update_timer_.reset();
    voice_gate_.reset();
    power_manager_.reset();
    record_panel_.reset();
    play_panel_.reset();
    files_.reset();
    big_size_.reset();
    record_size_.reset();
    play_size_.reset();
    size_label_.reset();
    date_label_.reset();
    stop_key_.reset();
    resume_key_.reset();
    pause_key_.reset();
    record_key_.reset();
    menu_key_.reset();
    menu_main_.reset();
}

void FormMain::fill_boost_choices() {
    skin::ControlSpin& boost = record_panel_->boost();
    boost.items().clear();
    for (const char16_t* key : {u"Boost_off", u"Boost_on1", u"Boost_on2", u"Boost_on3"})
        boost.items().push_back(properties().translate(key));
    boost.update();
}

void FormMain::reload() {
    Form::reload();
    fill_boost_choices();
    // A reload reads the check boxes' skin state again.
    show_indicators();
}

void FormMain::show_indicators() {
    LevelsPanel& play_levels = play_panel_->levels();
    LevelsPanel& record_levels = record_panel_->levels();
    play_levels.volume_check().set_checked(play_levels.volume().position() > 0);
    record_levels.vas_check().set_checked(record_levels.volume().position() > 0);
}

bool FormMain::can_close() {
    if (exit_chosen_) return true;
    return !document_.is_recording();
}

// --- Layouts -----------------------------------------------------------------

void FormMain::set_screen_off(unsigned level) {
    static constexpr double seconds[] = {0, 10, 30, 60, 120};
    document_.screen_off = level;
    power_manager_->set_interval(level < 5 ? seconds[level] : 0);
    power_manager_->restart_idle();
}

void FormMain::show_idle() {
    power_manager_->set_interval(0);
    files_->set_enabled(true);
    files_->set_design_bounds(big_size_->design_position(), big_size_->design_size());
    play_panel_->set_visible(false);
    record_panel_->set_visible(false);
    record_key_->set_visible(false);
    record_key_timer_->start(key_delay);
    pause_key_->set_visible(false);
    resume_key_->set_visible(false);
    stop_key_->set_visible(false);
    stop_key_timer_->cancel();
    menu_key_->set_visible(true);
    document_.save_settings();
}

void FormMain::show_running(bool playing) {
    skin::ControlLabel& holder = playing ? *play_size_ : *record_size_;
    files_->set_enabled(false);
    files_->set_design_bounds(holder.design_position(), holder.design_size());
    if (playing) {
        record_panel_->set_visible(false);
        play_panel_->set_visible(true);
        play_panel_->levels().take_focus();
    } else {
        play_panel_->set_visible(false);
        record_panel_->set_visible(true);
        record_panel_->levels().take_focus();
    }
    update();
    menu_key_->set_visible(false);
    record_key_->set_visible(false);
    record_key_timer_->cancel();
    resume_key_->set_visible(false);
    stop_key_->set_visible(false);
    stop_key_timer_->start(key_delay);
    pause_key_->set_visible(true);
    set_screen_off(document_.screen_off);
}

void FormMain::show_playing() {
    show_running(true);
}

void FormMain::show_recording() {
    show_running(false);
}

void FormMain::on_document_event(const DocumentEvent& event) {
    switch (event.code) {
    case DocumentEvent::STOPPED:
        show_idle();
        break;
    case DocumentEvent::PLAYING:
        show_playing();
        break;
    case DocumentEvent::RECORDING:
        show_recording();
        break;
    default:
        break;
    }
}

// --- The 0.2 s update --------------------------------------------------------

int32_t FormMain::update() {
    if (document_.is_playing()) {
        get_log() << u"update1\n";
        audio::AudioSourceInfo& info = *document_.reader->info();
        const double current = info.current_time();
        ce::SystemIdleTimerReset();
        if (is_card_missing(document_.current_path)) {
            get_log() << u"card_problem\n";
            return UPDATE_CARD_MISSING;
        }
        if (!info.is_valid()) {
            get_log() << u"!reader->is_valid\n";
            return UPDATE_FINISHED;
        }
        const int32_t rate = info.sample_rate();
        // What is heard lags what was read by the frames still queued.
        const double position =
            rate != 0 ? std::max(0.0, current - double(document_.player.pending_frames()) / rate) : current;
        const double length = info.duration();
        DisplayPanel& display = play_panel_->display();
        display.set_time_text(display.show_elapsed() ? position : length - position);
        display.title().set_text(document_.reader->title());
        display.info().set_text(format_info_text(rate, info.bits(), info.bit_rate()));
        LevelsPanel& levels = play_panel_->levels();
        levels.volume().set_position(document_.player.volume());
        levels.left().set_position(document_.player.level(0));
        levels.right().set_position(document_.player.level(1));
        play_panel_->position().position_bar().set_position_in_range(0, length, position);
        return document_.player.is_finished() ? UPDATE_FINISHED : UPDATE_OK;
    }
    if (document_.is_recording()) {
        get_log() << u"update2\n";
        ce::SystemIdleTimerReset();
        audio::WriterStatus& status = *document_.writer->status();
        if (!status.is_valid()) {
            if (is_card_missing(document_.current_path)) {
                get_log() << u"card_problem\n";
                return UPDATE_CARD_MISSING;
            }
            get_log() << u"!writer->is_valid active_buffer:" << int(document_.queue.queued_bytes()) << u"\n";
            return UPDATE_WRITE_FAILED;
        }
        if (!document_.queue.is_valid()) {
            get_log() << u"!active_buffer.is_valid\n";
            return UPDATE_QUEUE_FULL;
        }
        if (!document_.paused) {
            if (document_.level_meter.is_silence()) get_log() << u"record_levels.is_silence()\n";
            voice_gate_->apply();
        }
        audio::RecorderPCM& recorder = *document_.recorder;
        const int32_t rate = recorder.sample_rate();
        const int32_t bits = recorder.bits();
        const int32_t bit_rate = document_.writer->info()->bit_rate();
        DisplayPanel& display = record_panel_->display();
        display.title().set_text(file_name_part(document_.current_path));
        display.info().set_text(format_info_text(rate, bits, bit_rate));
        const double level = document_.level_meter.level();
        record_panel_->levels().left().set_position(level);
        record_panel_->levels().right().set_position(level);
        size_label_->set_text(size_text(recorded_size(status.data_size(), document_.queue.queued_bytes(), bit_rate,
                                                      bits, recorder.channels(), rate)));
        if (display.show_elapsed()) {
            display.set_time_text(document_.duration_meter.seconds());
        } else {
            if (bit_rate == 0) return UPDATE_OK;
            display.set_time_text(
                recording_time_left(get_free_space(parent_directory(document_.current_path)), bit_rate));
        }
        return UPDATE_OK;
    }
    return UPDATE_OK;
}

void FormMain::warn(int32_t code) {
    if (const char16_t* key = warning_key(code)) warn(key);
}

void FormMain::warn(const char16_t* key) {
    const std::u16string text = properties().translate(key);
    const std::u16string caption = properties().translate_with_default(u"skin_ProgramName", u"QUARN Voxtrel");
    // Nobody reads a warning on a dark screen.
    document_.wake_display();
    if (show_warning)
        show_warning(*this, text, caption);
    else
        ce::MessageBoxW(window(), text.c_str(), caption.c_str(), ce::MB_ICONWARNING);
}

void FormMain::on_timer_event(Timer& timer) {
    if (&timer == update_timer_.get()) {
        const int32_t code = update();
        if (code > 0) {
            get_log() << u"on_timer_event stop\n";
            document_.stop();
            warn(code);
            if (!FileInfo(document_.current_path).exists()) on_menu_item_click_broadcast(u"RefreshList");
        }
        // Re-armed only now, so a warning box never piles up ticks behind it.
        if (update_timer_) update_timer_->start(update_interval);
    } else if (&timer == record_key_timer_.get()) {
        record_key_->set_visible(true);
    } else if (&timer == stop_key_timer_.get()) {
        stop_key_->set_visible(true);
    }
}

// --- Control events ----------------------------------------------------------

void FormMain::on_change_broadcast(skin::Control& source) {
    if (&source == files_.get()) {
        const auto& selection = files_->selection();
        if (selection.size() == 1) {
            const FileRecord& record = files_->file_at(*selection.begin());
            size_label_->set_text(record.size);
            date_label_->set_text(TimeStamp::from_value(record.date).date_text(false));
        } else {
            size_label_->set_text(u"");
            date_label_->set_text(u"");
        }
        return;
    }
    if (&source == &record_panel_->boost()) {
        document_.set_boost(unsigned(record_panel_->boost().index()));
        document_.save_settings();
    }
}

void FormMain::on_state_changed_broadcast(skin::Control& source) {
    LevelsPanel& play_levels = play_panel_->levels();
    LevelsPanel& record_levels = record_panel_->levels();
    if (&source == &play_levels.volume()) {
        const double position = play_levels.volume().position();
        document_.player.set_volume(position);
        play_levels.volume_check().set_checked(position > 0);
    } else if (&source == &record_levels.volume()) {
        const double position = record_levels.volume().position();
        document_.level_meter.set_threshold(position);
        record_levels.vas_check().set_checked(position > 0);
    }
}

void FormMain::on_position_request_broadcast(skin::Control& source, double position) {
    skin::ControlProgress& bar = play_panel_->position().position_bar();
    if (&source != &bar) return;
    const double fraction = clamp_seek_fraction(position);
    if (document_.reader) {
        document_.reader->prepare_seek();
        audio::AudioSourceInfo& info = *document_.reader->info();
        info.seek(int32_t(double(info.size()) * fraction));
    }
    bar.set_position(fraction);
}
