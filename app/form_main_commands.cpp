#include "app/form_main.h"

#include "foundation/file_stream.h"
#include "foundation/hardware_key.h"
#include "foundation/log.h"
#include "foundation/path.h"
#include "foundation/platform_detection.h"
#include "foundation/shell_actions.h"
#include "foundation/text.h"
#include "platform/system/clock.h"
#include "skin/form_impl.h"
#include "skin/language.h"
#include "skin/menu_item.h"

namespace {

bool starts_with(const std::u16string& text, const std::u16string& prefix, std::u16string* rest = nullptr) {
    if (text.compare(0, prefix.size(), prefix) != 0) return false;
    if (rest) *rest = text.substr(prefix.size());
    return true;
}

const char16_t* const screen_off_suffixes[] = {u"never", u"10sec", u"30sec", u"1min", u"2min"};
const char16_t* const format_suffixes[] = {u"MP3_low", u"MP3_middle", u"MP3_high",
                                           u"WAV_low", u"WAV_middle", u"WAV_high"};

}  // namespace

void FormMain::on_menu_item_click_broadcast(const std::u16string& command) {
    get_log() << u"on_menu_item_click_broadcast " << command << u" ==== " << unsigned(ce::GetTickCount()) << u"\n";
    if (switch_language(properties(), program_key, command)) return;
    execute(command);
}

void FormMain::execute(const std::u16string& command) {
    std::u16string rest;
    bool save = false;
    if (command == u"Play" && record_key_->is_visible()) {
        play(files_->selected_path(), 0);
    } else if (command == u"ResumePlay") {
        play(files_->selected_path(), int32_t(document_.resume_position));
    } else if (command == u"Record" && record_key_->is_visible()) {
        document_.start_record(false, u"", 0);
    } else if (command == u"Append") {
        document_.append(files_->selected_path());
    } else if (command == u"ResumeRecord") {
        resume_record_command();
    } else if (command == u"Pause" || command == u"Resume") {
        pause_or_resume(command == u"Pause");
    } else if (command == u"Stop" && stop_key_->is_visible()) {
        stop_command();
    } else if (command == u"DisplayLeft" || command == u"DisplayRight") {
        if (document_.is_playing()) display_step(command == u"DisplayLeft" ? -1 : 1);
    } else if (command == u"DisplayEnter") {
        display_enter();
    } else if (command == u"Rename") {
        files_->start_rename();
    } else if (command == u"Send") {
        send_command();
    } else if (command == u"Delete") {
        files_->delete_selected();
    } else if (command == u"SelectAll") {
        select_all();
    } else if (command == u"RefreshList") {
        refresh_list();
    } else if (command == u"AutoRecord") {
        document_.set_auto_record(!document_.auto_record);
        save = true;
    } else if (command == u"Speaker") {
        document_.speaker = !document_.speaker;
        save = true;
    } else if (starts_with(command, u"ScreenOff_", &rest)) {
        screen_off_command(rest);
        save = true;
    } else if (starts_with(command, u"Format_", &rest)) {
        format_command(rest);
        save = true;
    } else if (command == u"Buttons") {
        buttons_command();
    } else if (command == u"Help") {
        help_command();
    } else if (command == u"About") {
        if (run_about) run_about(*this);
    } else if (command == u"Exit") {
        exit_chosen_ = true;
        close();
    } else if (command == u"Properties") {
        if (run_properties) run_properties(*this, files_->selected_path());
    } else if (starts_with(command, u"Store_", &rest)) {
        document_.store_path = rest;
        save = true;
    } else if (starts_with(command, u"Location_", &rest)) {
        location_command(rest);
    }
    if (save) document_.save_settings();
}

void FormMain::resume_record_command() {
    // The document cuts the file at the resume position only once a writer
    // for it is known to be valid; it records on the resume file, which the
    // list offers this command for alone.
    const std::u16string selected = files_->selected_path();
    if (selected.empty() || !paths_equal(selected, document_.resume_path)) {
        get_log() << u"ResumeRecord: the selection is not the resume file\n";
        return;
    }
    document_.resume_record();
}

void FormMain::pause_or_resume(bool pause) {
    const bool playing = document_.is_playing();
    const bool recording = document_.is_recording();
    if (!playing && !recording) return;
    document_.paused = pause;
    pause_key_->set_visible(!pause);
    resume_key_->set_visible(pause);
    if (playing) {
        if (pause)
            document_.player.pause();
        else
            document_.player.play();
    } else {
        // A paused recording keeps its device running but stores nothing,
        // and its time stands still.
        audio::connect(&document_.level_meter, pause ? nullptr : &document_.duration_meter);
    }
}

void FormMain::stop_command() {
    record_key_->set_visible(false);
    stop_key_->set_visible(false);
    if (document_.is_playing()) {
        audio::AudioSourceInfo& info = *document_.reader->info();
        const int32_t position = info.position();
        if (position < info.size()) {
            document_.resume_path = document_.current_path;
            document_.resume_position = uint32_t(position);
        }
    }
    get_log() << u"on_menu_item_click_broadcast stop1\n";
    document_.stop();
}

void FormMain::play(const std::u16string& path, int32_t position) {
    document_.play(path, position);
    if (!path.empty() && !document_.is_playing()) warn(u"Sorry_cannot_play");
}

void FormMain::display_step(int32_t by) {
    const auto& selection = files_->selection();
    if (selection.size() == 1) {
        const int32_t old_row = *selection.begin();
        const int32_t new_row = old_row + by;
        const std::u16string path = files_->file_at(new_row).full_path;
        if (new_row >= 0 && !path.empty()) {
            files_->set_selected(old_row, false);
            files_->set_selected(new_row, true);
            files_->scroll_to_row(new_row + 1);
            files_->scroll_to_row(new_row);
            play(path, 0);
            return;
        }
    }
    get_log() << u"on_menu_item_click_broadcast stop2\n";
    document_.stop();
}

void FormMain::display_enter() {
    if (document_.is_playing())
        play_panel_->display().toggle_show_elapsed();
    else if (document_.is_recording())
        record_panel_->display().toggle_show_elapsed();
    update();
}

void FormMain::select_all() {
    const int32_t n = int32_t(document_.records.size());
    for (int32_t row = 0; row < n && row < files_->row_count(); ++row) files_->set_selected(row, true);
}

void FormMain::refresh_list() {
    SelectionKeeper keeper(*files_, true);
    document_.refresh_files();
}

void FormMain::screen_off_command(const std::u16string& suffix) {
    static constexpr double seconds[] = {0, 10, 30, 60, 120};
    for (unsigned level = 0; level < 5; ++level) {
        if (suffix != screen_off_suffixes[level]) continue;
        document_.screen_off = level;
        // Acts at once, also when idle, until the next layout sets it again.
        power_manager_->set_interval(seconds[level]);
        power_manager_->restart_idle();
        return;
    }
}

void FormMain::format_command(const std::u16string& suffix) {
    for (unsigned format = 0; format < 6; ++format)
        if (suffix == format_suffixes[format]) document_.format = format;
}

void FormMain::buttons_command() {
    const std::u16string command = u"\"" + get_expanded_path(u"%app_path%/VoxtrelCommands.exe") + u"\" record";
    if (run_buttons) run_buttons(*this, command);
}

void FormMain::help_command() {
    // The link comes from a language file: one plain name in the program's
    // folder, never a way out of it.
    const std::u16string link = properties().translate(u"Help_link");
    if (!is_plain_file_name(link)) {
        get_log() << u"Help refused: " << link << u"\n";
        return;
    }
    execute_file(u"%app_path%/" + link, u"");
}

void FormMain::send_command() {
    // The mail program receives -attach and the quoted path as one
    // argument; a path that holds a quote could not stay one name in it.
    const std::u16string path = files_->selected_path();
    for (char16_t c : path) {
        if (c == u'"' || c < 0x20) {
            get_log() << u"Send refused: " << path << u"\n";
            return;
        }
    }
    execute_file(mail_program(), u"-attach \"" + path + u"\"");
}

void FormMain::location_command(const std::u16string& rest) {
    int n = 0;
    if (parse_int(rest, n)) files_->move_selected(n);
}

void FormMain::on_other_instance_started(const std::u16string& command_line) {
    get_log() << u"on_other_instance_started " << command_line << u" " << unsigned(ce::GetTickCount()) << u"\n";
    if (starts_with(command_line, u"call")) {
        document_.start_record(true, u"", 0);
        return;
    }
    if (starts_with(command_line, u"record")) {
        if (document_.is_recording())
            on_menu_item_click_broadcast(document_.paused ? u"Resume" : u"Pause");
        else
            document_.start_record(false, u"", 0);
    } else if (starts_with(command_line, u"stop")) {
        on_menu_item_click_broadcast(u"Stop");
    }
    show(true);
    impl().bring_to_front();
}

// --- The menu of the "Menu" soft key -------------------------------------------

void FormMain::on_menu_build_broadcast(skin::MenuItem& item) {
    if (item.id != u"Menu") return;
    build_menu(item);
}

void FormMain::build_menu(skin::MenuItem& root) {
    const auto text = [this](const char16_t* key) { return properties().translate(key); };
    const auto entry = [&](const char16_t* id, const char16_t* key, bool checked = false) {
        skin::MenuItem item(id, text(key));
        item.checked = checked;
        return item;
    };

    root.children.push_back(entry(u"RefreshList", u"Menu_RefreshList"));
    if (int32_t(files_->selection().size()) < files_->row_count())
        root.children.push_back(entry(u"SelectAll", u"Menu_SelectAll"));
    root.children.add_separator();

    if (!is_smartphone()) {
        skin::MenuItem screen_off(u"ScreenOff", text(u"Menu_ScreenOff"));
        const char16_t* const keys[] = {u"Menu_ScreenOff_never", u"Menu_ScreenOff_10sec", u"Menu_ScreenOff_30sec",
                                        u"Menu_ScreenOff_1min", u"Menu_ScreenOff_2min"};
        for (unsigned level = 0; level < 5; ++level)
            screen_off.children.push_back(entry((u"ScreenOff_" + std::u16string(screen_off_suffixes[level])).c_str(),
                                                keys[level], document_.screen_off == level));
        root.children.push_back(screen_off);
    }

    skin::MenuItem recording(u"Recording", text(u"Menu_Recording"));
    if (os_version_at_least_5()) {
        recording.children.push_back(entry(u"AutoRecord", u"Menu_AutoRecord", document_.auto_record));
        if (document_.speaker_phone.is_ready())
            recording.children.push_back(entry(u"Speaker", u"Menu_Speaker", document_.speaker));
        recording.children.add_separator();
    }
    skin::MenuItem formats(u"RecordingFormat", text(u"Menu_RecordingFormat"));
    const char16_t* const format_keys[] = {u"Menu_MP3_low", u"Menu_MP3_middle", u"Menu_MP3_high",
                                           u"Menu_WAV_low", u"Menu_WAV_middle", u"Menu_WAV_high"};
    for (unsigned format = 0; format < 6; ++format)
        formats.children.push_back(entry((u"Format_" + std::u16string(format_suffixes[format])).c_str(),
                                         format_keys[format], document_.format == format));
    recording.children.push_back(formats);

    document_.refresh_locations();
    if (!document_.locations.empty()) {
        skin::MenuItem store(u"Store", text(u"Menu_Store"));
        for (const Location& location : document_.locations) {
            skin::MenuItem place(u"Store_" + location.folder, properties().translate(location.name));
            place.checked = paths_equal(location.folder, document_.store_path);
            store.children.push_back(place);
        }
        recording.children.push_back(store);
    }
    if (count_hardware_keys() > 0) recording.children.push_back(entry(u"Buttons", u"Menu_Buttons"));
    root.children.push_back(recording);

    add_language_menu(properties(), root);
    root.children.add_separator();
    root.children.push_back(entry(u"Help", u"Help"));
    root.children.push_back(entry(u"About", u"About"));
    root.children.push_back(entry(u"Exit", u"Exit"));
}
