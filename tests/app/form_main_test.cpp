// The main form: its layouts on the document's events, the soft keys and
// their 1.0 s delays, the 0.2 s update's texts and warnings, seeking, the
// command words, a second start's command line and the "Menu" soft key's
// menu.
#include "tests/app/form_main_fixture.h"

#include "foundation/file_stream.h"
#include "foundation/text.h"
#include "skin/menu_item.h"

#include <unistd.h>

#include <fstream>
#include <functional>
#include <thread>

namespace {

using namespace mainform_testing;

// --- Layouts and soft keys ----------------------------------------------------

struct LayoutRow {
    const char* what;
    int32_t event;
    bool list_enabled;
    skin::Point list_size;
    bool play_panel, record_panel;
    // The keys at once, then 1.0 s later: menu, record, pause, resume, stop.
    std::vector<bool> keys_now, keys_later;
    double interval;
};

class Layouts : public MainFormTest {};

TEST_F(Layouts, EachEventShowsItsLayoutAndKeys) {
    make_form();
    document_->screen_off = 2;
    const auto keys = [&] {
        return std::vector<bool>{form_->menu_key().own_visible(), form_->record_key().own_visible(),
                                 form_->pause_key().own_visible(), form_->resume_key().own_visible(),
                                 form_->stop_key().own_visible()};
    };
    // Before the first event the skin's own layout: the list's own bounds,
    // the menu and record keys.
    EXPECT_EQ(form_->files().size(), (skin::Point{240, 200}));
    EXPECT_EQ(keys(), (std::vector<bool>{true, true, false, false, false}));
    EXPECT_FALSE(form_->play_panel().own_visible());
    EXPECT_FALSE(form_->record_panel().own_visible());

    const LayoutRow rows[] = {
        {"idle",
         DocumentEvent::STOPPED,
         true,
         {240, 250},
         false,
         false,
         {true, false, false, false, false},
         {true, true, false, false, false},
         0},
        {"playing",
         DocumentEvent::PLAYING,
         false,
         {240, 150},
         true,
         false,
         {false, false, true, false, false},
         {false, false, true, false, true},
         30},
        {"idle again",
         DocumentEvent::STOPPED,
         true,
         {240, 250},
         false,
         false,
         {true, false, false, false, false},
         {true, true, false, false, false},
         0},
        {"recording",
         DocumentEvent::RECORDING,
         false,
         {240, 120},
         false,
         true,
         {false, false, true, false, false},
         {false, false, true, false, true},
         30},
        {"a list event changes nothing",
         DocumentEvent::FILES_CHANGED,
         false,
         {240, 120},
         false,
         true,
         {false, false, true, false, true},
         {false, false, true, false, true},
         30},
    };
    for (const LayoutRow& r : rows) {
        SCOPED_TRACE(r.what);
        document_->notify(r.event);
        EXPECT_EQ(form_->files().own_enabled(), r.list_enabled);
        EXPECT_EQ(form_->files().size(), r.list_size);
        EXPECT_EQ(form_->play_panel().own_visible(), r.play_panel);
        EXPECT_EQ(form_->record_panel().own_visible(), r.record_panel);
        EXPECT_EQ(keys(), r.keys_now);
        EXPECT_EQ(form_->power_manager().interval(), r.interval);
        wait(950);
        EXPECT_EQ(keys(), r.keys_now) << "still within the second";
        wait(100);
        EXPECT_EQ(keys(), r.keys_later);
    }
    // The focus goes to the shown panel's levels panel.
    document_->notify(DocumentEvent::PLAYING);
    EXPECT_TRUE(form_->play_panel().levels().has_focus());
}

TEST_F(Layouts, TheIdleLayoutSavesTheSettings) {
    make_form();
    fs::remove(settings_file());
    document_->notify(DocumentEvent::STOPPED);
    EXPECT_TRUE(fs::exists(settings_file()));
}

TEST_F(Layouts, ClosingIsRefusedWhileRecordingUnlessExitWasChosen) {
    make_form();
    EXPECT_TRUE(form_->can_close());
    stand_in_recording(u"\\My Documents\\My Voxtrel\\a.mp3");
    EXPECT_FALSE(form_->can_close());
    stand_in_playback(u"\\My Documents\\My Voxtrel\\b.mp3");
    document_->writer.reset();
    EXPECT_TRUE(form_->can_close()) << "only a recording holds the form";
    stand_in_recording(u"\\My Documents\\My Voxtrel\\a.mp3");
    form_->on_menu_item_click_broadcast(u"Exit");
    EXPECT_TRUE(form_->exit_chosen());
    EXPECT_TRUE(form_->can_close());
}

TEST_F(Layouts, TheIndicatorsFollowTheBarsFromTheStart) {
    // The skin draws chkVAS checked; a threshold of 0 raises no bar event,
    // and the indicator must still read off.
    document_->level_meter.set_threshold(0.0);
    document_->player.set_volume(0.5);
    make_form();
    EXPECT_FALSE(form_->record_panel().levels().vas_check().is_checked());
    EXPECT_TRUE(form_->play_panel().levels().volume_check().is_checked());
    EXPECT_FALSE(form_->play_panel().levels().vas_check().own_visible());
    EXPECT_TRUE(form_->record_panel().levels().vas_check().own_visible());

    const struct {
        bool play;
        double to;
        bool checked;
    } drags[] = {{true, 0.0, false}, {true, 0.3, true}, {false, 0.1, true}, {false, 0.0, false}};
    for (const auto& d : drags) {
        SCOPED_TRACE(std::to_string(d.to));
        LevelsPanel& levels = d.play ? form_->play_panel().levels() : form_->record_panel().levels();
        levels.on_position_request_broadcast(levels.volume(), d.to);
        if (d.play) {
            EXPECT_DOUBLE_EQ(document_->player.volume(), d.to);
            EXPECT_EQ(levels.volume_check().is_checked(), d.checked);
        } else {
            EXPECT_DOUBLE_EQ(document_->level_meter.threshold(), d.to);
            EXPECT_EQ(levels.vas_check().is_checked(), d.checked);
        }
    }
}

TEST_F(Layouts, TheBoostSelectorHoldsTheSettingAndSavesAChange) {
    const struct {
        unsigned stored;
        int32_t index;
    } rows[] = {{0, 0}, {2, 2}, {3, 3}, {7, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.stored);
        document_->boost = r.stored;
        make_form();
        EXPECT_EQ(form_->record_panel().boost().index(), r.index);
        EXPECT_EQ(form_->record_panel().boost().items(),
                  (std::vector<std::u16string>{u"Boost_off", u"Boost_on1", u"Boost_on2", u"Boost_on3"}));
        form_.reset();
    }
    make_form();
    fs::remove(settings_file());
    form_->record_panel().boost().right_button().click();
    EXPECT_EQ(document_->boost, 1u);
    EXPECT_TRUE(fs::exists(settings_file()));
}

TEST_F(Layouts, TheLabelsShowOneSelectedRecording) {
    make_files({"a.wav", "b.wav"});
    make_form();
    select_only(0);
    EXPECT_EQ(narrow(form_->size_label().text()), narrow(document_->records[0].size));
    EXPECT_EQ(form_->date_label().text(), TimeStamp::from_value(document_->records[0].date).date_text(false));
    EXPECT_FALSE(form_->date_label().text().empty());
    form_->files().set_selected(1, true);
    form_->on_change_broadcast(form_->files());
    EXPECT_EQ(form_->size_label().text(), u"");
    EXPECT_EQ(form_->date_label().text(), u"");
}

// --- The update -----------------------------------------------------------------

TEST(UpdateFigures, InfoSizeAndTimeLeft) {
    const struct {
        int32_t rate, bits, bit_rate;
        const char* info;
    } infos[] = {
        {44100, 16, 128000, "44kHz 16bit 128kbps"},
        {8000, 16, 128000, "8kHz 16bit 128kbps"},
        {22050, 16, 32000, "22kHz 16bit 32kbps"},
        {0, 0, 0, "0kHz 0bit 0kbps"},
    };
    for (const auto& i : infos) EXPECT_EQ(narrow(format_info_text(i.rate, i.bits, i.bit_rate)), i.info);

    // Mono 16-bit 44100 Hz into MP3 at 64000 bit/s: 88,200 queued bytes are
    // 8,000 file bytes.
    EXPECT_EQ(recorded_size(100000, 88200, 64000, 16, 1, 44100), 108000);
    EXPECT_EQ(narrow(size_text(recorded_size(100000, 88200, 64000, 16, 1, 44100))), "105K");
    EXPECT_EQ(recorded_size(5000, 0, 64000, 16, 1, 44100), 5000);
    EXPECT_EQ(recorded_size(5000, 1000, 64000, 0, 0, 0), 5000) << "no format: the file alone";

    const struct {
        uint64_t free;
        int32_t bit_rate;
        const char* shown;
    } lefts[] = {
        {8000000, 64000, "-00:16:40"},
        {8000000 + 63999, 64000, "-00:16:40"},  // whole bytes-per-second steps first
        {0, 64000, "-00:00:00"},
    };
    for (const auto& l : lefts) {
        SCOPED_TRACE(l.shown);
        EXPECT_EQ(narrow(duration_text(recording_time_left(l.free, l.bit_rate), true)), l.shown);
    }
    // Beyond 32 bits of free bytes.
    EXPECT_EQ(recording_time_left((uint64_t(1) << 32) + 640000, 64000), -8.0 * (67108 + 10));
}

class Update : public MainFormTest {};

TEST_F(Update, PlaybackTextsAndBars) {
    make_form();
    StandInReader& reader = stand_in_playback(u"\\My Documents\\My Voxtrel\\a.wav");
    app_testing::write_bytes(device_.host(std::string(main_folder) + "/a.wav"), "x");
    reader.rate = 8000;
    reader.size_value = 100;
    reader.position_value = 30;
    DisplayPanel& display = form_->play_panel().display();
    const struct {
        bool elapsed;
        int32_t position;
        const char* clock;
    } rows[] = {{true, 30, "00:00:30"}, {false, 30, "00:01:10"}, {false, 100, "-00:00:00"}, {true, 0, "00:00:00"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.clock);
        display.set_show_elapsed(r.elapsed);
        reader.position_value = r.position;
        form_->update();
        EXPECT_EQ(narrow(display.clock().text()), r.clock);
        EXPECT_EQ(narrow(display.title().text()), "A title");
        EXPECT_EQ(narrow(display.info().text()), "8kHz 16bit 128kbps");
        EXPECT_DOUBLE_EQ(form_->play_panel().position().position_bar().position(), r.position / 100.0);
    }
}

TEST_F(Update, RecordingTextsSizeAndTimeLeft) {
    make_form();
    StandInWriter& writer = stand_in_recording(u"\\Storage Card\\My Voxtrel\\Rec 1.mp3");
    app_testing::write_bytes(device_.host("Storage Card/My Voxtrel/Rec 1.mp3"), "x");
    writer.data = 100000;
    RecordPanel& panel = form_->record_panel();
    EXPECT_EQ(form_->update(), FormMain::UPDATE_OK);
    EXPECT_EQ(narrow(panel.display().title().text()), "Rec 1.mp3");
    EXPECT_EQ(narrow(panel.display().info().text()), "44kHz 16bit 64kbps");
    EXPECT_EQ(narrow(form_->size_label().text()), narrow(size_text(100000)));
    EXPECT_EQ(narrow(panel.display().clock().text()), "00:00:00") << "elapsed: the recorded time";

    form_->on_menu_item_click_broadcast(u"DisplayEnter");
    EXPECT_FALSE(panel.display().show_elapsed());
    const uint64_t free = get_free_space(u"\\Storage Card\\My Voxtrel\\");
    ASSERT_GT(free, 0u);
    EXPECT_EQ(panel.display().clock().text(), duration_text(-8.0 * double(free / 64000), true));
    EXPECT_EQ(panel.display().clock().text()[0], u'-');

    // Without a bit rate the clock is left as it was.
    writer.bit_rate_value = 0;
    panel.display().clock().set_text(u"kept");
    EXPECT_EQ(form_->update(), FormMain::UPDATE_OK);
    EXPECT_EQ(narrow(panel.display().clock().text()), "kept");
}

struct WarningRow {
    const char* what;
    bool recording;
    const char* path;  // device path under the root, created when `exists`
    bool exists;
    std::function<void(StandInReader*, StandInWriter*)> fail;
    int32_t code;
    std::vector<std::string> warnings;
};

class Warnings : public MainFormTest, public ::testing::WithParamInterface<WarningRow> {};

TEST_P(Warnings, TheTickStopsWarnsAndRefreshes) {
    const WarningRow& r = GetParam();
    make_files({"kept.wav"});
    make_form();
    document_->notify(DocumentEvent::STOPPED);
    std::string relative;
    for (const char* c = r.path + 1; *c; ++c) relative += *c == '\\' ? '/' : *c;
    if (r.exists) app_testing::write_bytes(device_.host(relative), "x");
    StandInReader* reader = nullptr;
    StandInWriter* writer = nullptr;
    if (r.recording)
        writer = &stand_in_recording(widen(r.path));
    else
        reader = &stand_in_playback(widen(r.path));
    r.fail(reader, writer);
    EXPECT_EQ(form_->update(), r.code);

    // An extra file that the refresh brings into the list, to see it ran.
    app_testing::write_bytes(device_.host(std::string(main_folder) + "/new.wav"), "x");
    wait(200);
    EXPECT_EQ(warnings, r.warnings);
    EXPECT_FALSE(document_->is_playing() || document_->is_recording()) << "the document stopped";
    EXPECT_TRUE(form_->files().own_enabled()) << "back to the idle layout";
    EXPECT_EQ(document_->find_file(get_expanded_path(u"\\My Documents\\My Voxtrel\\new.wav")), !r.exists)
        << "a file that is gone refreshes the list";
    // The update goes on ticking.
    warnings.clear();
    wait(400);
    EXPECT_TRUE(warnings.empty());
}

const auto noop = [](StandInReader*, StandInWriter*) {};

INSTANTIATE_TEST_SUITE_P(All, Warnings,
                         ::testing::Values(WarningRow{"a failed write",
                                                      true,
                                                      "\\My Documents\\My Voxtrel\\w.mp3",
                                                      true,
                                                      [](StandInReader*, StandInWriter* w) { w->valid = false; },
                                                      FormMain::UPDATE_WRITE_FAILED,
                                                      {"QUARN Voxtrel|Sorry_no_memory"}},
                                           WarningRow{"a failed write on a card that is gone",
                                                      true,
                                                      "\\Storage Card\\My Voxtrel\\w.mp3",
                                                      false,
                                                      [](StandInReader*, StandInWriter* w) { w->valid = false; },
                                                      FormMain::UPDATE_CARD_MISSING,
                                                      {"QUARN Voxtrel|Card_problem"}},
                                           WarningRow{"a failed write on a card still there",
                                                      true,
                                                      "\\Storage Card\\My Voxtrel\\w.mp3",
                                                      true,
                                                      [](StandInReader*, StandInWriter* w) { w->valid = false; },
                                                      FormMain::UPDATE_WRITE_FAILED,
                                                      {"QUARN Voxtrel|Sorry_no_memory"}},
                                           WarningRow{"a playback from a card that is gone",
                                                      false,
                                                      "\\Storage Card\\My Voxtrel\\p.wav",
                                                      false,
                                                      noop,
                                                      FormMain::UPDATE_CARD_MISSING,
                                                      {"QUARN Voxtrel|Card_problem"}},
                                           WarningRow{"a reader that failed stops silently",
                                                      false,
                                                      "\\My Documents\\My Voxtrel\\p.wav",
                                                      true,
                                                      [](StandInReader* r, StandInWriter*) { r->valid = false; },
                                                      FormMain::UPDATE_FINISHED,
                                                      {}}),
                         [](const ::testing::TestParamInfo<WarningRow>& row) {
                             return "Row" + std::to_string(row.index);
                         });

TEST(WarningKeys, EachCodeHasItsText) {
    const struct {
        int32_t code;
        const char* key;
    } rows[] = {{0, nullptr}, {1, nullptr}, {3, "Sorry_no_memory"}, {4, "Sorry_too_slow_device"}, {5, "Card_problem"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.code);
        const char16_t* key = FormMain::warning_key(r.code);
        if (!r.key) {
            EXPECT_EQ(key, nullptr);
        } else {
            ASSERT_NE(key, nullptr);
            EXPECT_EQ(narrow(key), r.key);
        }
    }
}

TEST_F(Update, AFinishedPlaybackReturnsToIdleWithoutABox) {
    make_form();
    app_testing::write_bytes(device_.host(std::string(main_folder) + "/p.wav"), "x");
    stand_in_playback(u"\\My Documents\\My Voxtrel\\p.wav");
    document_->notify(DocumentEvent::PLAYING);
    // The stand-in's player never started, so it counts as finished.
    ASSERT_TRUE(document_->player.is_finished());
    wait(200);
    EXPECT_FALSE(document_->is_playing());
    EXPECT_TRUE(warnings.empty());
    EXPECT_FALSE(form_->record_key().own_visible());
    wait(1000);
    EXPECT_TRUE(form_->record_key().own_visible());
}

// --- Seeking --------------------------------------------------------------------------

TEST_F(Update, SeeksStayInsideTheFile) {
    make_form();
    StandInReader& reader = stand_in_playback(u"\\My Documents\\My Voxtrel\\a.wav");
    reader.size_value = 1000;
    skin::ControlProgress& bar = form_->play_panel().position().position_bar();
    const struct {
        double requested;
        int32_t byte;
        double bar;
    } rows[] = {{0.5, 500, 0.5}, {-0.05, 0, 0.0}, {1.05, 1000, 1.0}, {0.0333, 33, 0.0333}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.requested);
        reader.seeks.clear();
        form_->on_position_request_broadcast(bar, r.requested);
        EXPECT_EQ(reader.seeks, std::vector<int32_t>{r.byte});
        EXPECT_DOUBLE_EQ(bar.position(), r.bar);
    }
    EXPECT_EQ(reader.prepared, 4);
    // The volume bar's requests never seek.
    reader.seeks.clear();
    form_->on_position_request_broadcast(form_->play_panel().levels().volume(), 0.5);
    EXPECT_TRUE(reader.seeks.empty());
    // A seek button near the start asks for a little before it.
    bar.set_position(0.02);
    form_->play_panel().position().back().click();
    EXPECT_EQ(reader.seeks, std::vector<int32_t>{0});
}

// --- Commands ------------------------------------------------------------------------

class Commands : public MainFormTest {};

TEST_F(Commands, SettingsCommandsChangeAndSave) {
    make_form();
    const struct {
        const char* command;
        std::function<std::string()> value;
        const char* expected;
        bool saved;
    } rows[] = {
        {"Speaker", [&] { return std::to_string(document_->speaker); }, "1", true},
        {"Speaker", [&] { return std::to_string(document_->speaker); }, "0", true},
        {"ScreenOff_30sec", [&] { return std::to_string(document_->screen_off); }, "2", true},
        {"ScreenOff_30sec", [&] { return std::to_string(int(form_->power_manager().interval())); }, "30", true},
        {"ScreenOff_2min", [&] { return std::to_string(int(form_->power_manager().interval())); }, "120", true},
        {"ScreenOff_never", [&] { return std::to_string(document_->screen_off); }, "0", true},
        {"ScreenOff_5min", [&] { return std::to_string(document_->screen_off); }, "0", true},
        {"Format_MP3_high", [&] { return std::to_string(document_->format); }, "2", true},
        {"Format_WAV_low", [&] { return std::to_string(document_->format); }, "3", true},
        {"Format_OGG", [&] { return std::to_string(document_->format); }, "3", true},
        {"Store_\\Storage Card\\My Voxtrel", [&] { return narrow(document_->store_path); },
         "\\Storage Card\\My Voxtrel", true},
        {"format_MP3_low", [&] { return std::to_string(document_->format); }, "3", false},
        {"Nonsense", [&] { return std::to_string(document_->format); }, "3", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.command);
        fs::remove(settings_file());
        form_->on_menu_item_click_broadcast(widen(r.command));
        EXPECT_EQ(r.value(), r.expected);
        EXPECT_EQ(fs::exists(settings_file()), r.saved);
    }
}

TEST_F(Commands, FormsAreOpenedWithWhatTheyNeed) {
    make_files({"a.wav", "b.wav"});
    make_form();
    select_only(1);
    const std::string selected = narrow(form_->files().selected_path());
    const struct {
        const char* command;
        std::string opened;
    } rows[] = {
        {"About", "About"},
        {"Properties", "Properties " + selected},
        {"Buttons", "Buttons \"\\Windows\\VoxtrelCommands.exe\" record"},
        {"Location_x", ""},
        {"Location_1 and more", "MessageYesNo|Change_location|Confirm_change_location"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.command);
        opened.clear();
        form_->on_menu_item_click_broadcast(widen(r.command));
        if (r.opened.empty()) {
            EXPECT_TRUE(opened.empty());
        } else {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0].substr(0, r.opened.size()), r.opened);
        }
    }
}

TEST_F(Commands, SelectAllAndRefreshKeepTheList) {
    make_files({"a.wav", "b.wav", "c.wav"});
    make_form();
    form_->on_menu_item_click_broadcast(u"SelectAll");
    EXPECT_EQ(form_->files().selection().size(), 3u);
    select_only(1);
    const std::string name = narrow(form_->files().file_at(1).file_name);
    app_testing::write_bytes(device_.host(std::string(main_folder) + "/new.wav"), "x");
    form_->on_menu_item_click_broadcast(u"RefreshList");
    EXPECT_EQ(document_->records.size(), 4u);
    ASSERT_EQ(form_->files().selection().size(), 1u);
    EXPECT_EQ(narrow(form_->files().file_at(*form_->files().selection().begin()).file_name), name);
}

TEST_F(Commands, SendAndHelpStartTheirProgramWithOneArgument) {
    make_files({"a.wav"});
    // Such a name comes only from outside the recorder.
    document_->add_file(FileRecord(u"\\My Documents\\My Voxtrel\\say \"hi\".wav"));
    make_form();
    const auto row_of = [&](const std::string& name) {
        for (int32_t r = 0; r < form_->files().row_count(); ++r)
            if (narrow(form_->files().file_at(r).file_name) == name) return r;
        return -1;
    };
    select_only(row_of("a.wav"));
    form_->on_menu_item_click_broadcast(u"Send");
    const std::string log = shell_log();
    EXPECT_NE(log.find("\\Windows\\Tmail.exe"), std::string::npos) << log;
    EXPECT_NE(log.find("-attach \"\\My Documents\\My Voxtrel\\a.wav\""), std::string::npos) << log;

    // A quote in the name would end the quoted argument early.
    select_only(row_of("say \"hi\".wav"));
    form_->on_menu_item_click_broadcast(u"Send");
    EXPECT_EQ(shell_log(), log);

    // The help link is one name in the program's folder.
    const fs::path language = device_.host("Temp/help.lng");
    const struct {
        const char* link;
        bool started;
    } links[] = {
        {"Voxtrel.htm", true},  {"..\\secret.htm", false}, {"sub\\help.htm", false},
        {"/etc/passwd", false}, {"x..htm", false},         {"", false},
    };
    for (const auto& l : links) {
        SCOPED_TRACE(l.link);
        std::ofstream(language) << "Help_link=" << l.link << "\n";
        ASSERT_TRUE(properties_->load_language(u"\\Temp\\help.lng"));
        ASSERT_EQ(narrow(properties_->translate(u"Help_link")), l.link);
        const std::string before = shell_log();
        form_->on_menu_item_click_broadcast(u"Help");
        const std::string added = shell_log().substr(before.size());
        if (l.started) {
            EXPECT_NE(added.find(std::string("\\Windows\\") + l.link), std::string::npos) << added;
        } else {
            EXPECT_EQ(added, "");
        }
    }
}

TEST(HelpLinks, APlainNameOnly) {
    const struct {
        const char16_t* name;
        bool plain;
    } rows[] = {{u"Voxtrel.htm", true}, {u"help file.html", true}, {u"..", false},      {u"a\\b.htm", false},
                {u"a/b.htm", false},    {u"..\\x.htm", false},     {u"C:x.htm", false}, {u"", false},
                {u".", false},          {u"a\tb", false}};
    for (const auto& r : rows) EXPECT_EQ(is_plain_file_name(r.name), r.plain) << narrow(r.name);
}

TEST_F(Commands, PlayRecordAndStopWaitForTheirKeys) {
    make_form();
    document_->notify(DocumentEvent::STOPPED);
    // Within a second of a stop, neither "Record" nor "Play" acts.
    form_->on_menu_item_click_broadcast(u"Record");
    EXPECT_FALSE(document_->is_recording());
    wait(1050);
    ASSERT_TRUE(form_->record_key().own_visible());
    form_->on_menu_item_click_broadcast(u"Record");
    ASSERT_TRUE(document_->is_recording());
    // The same press again finds no record key.
    form_->on_menu_item_click_broadcast(u"Record");
    EXPECT_FALSE(form_->record_key().own_visible());
    form_->on_menu_item_click_broadcast(u"Stop");
    EXPECT_TRUE(document_->is_recording()) << "the stop key shows only a second after the start";
    wait(1050);
    ASSERT_TRUE(form_->stop_key().own_visible());

    // Pause and Resume swap their keys and stop the recorded time.
    form_->on_menu_item_click_broadcast(u"Pause");
    EXPECT_TRUE(document_->paused);
    EXPECT_FALSE(form_->pause_key().own_visible());
    EXPECT_TRUE(form_->resume_key().own_visible());
    EXPECT_EQ(document_->level_meter.sink(), nullptr);
    form_->on_menu_item_click_broadcast(u"Resume");
    EXPECT_FALSE(document_->paused);
    EXPECT_TRUE(form_->pause_key().own_visible());
    EXPECT_FALSE(form_->resume_key().own_visible());
    EXPECT_EQ(document_->level_meter.sink(), &document_->duration_meter);

    form_->on_menu_item_click_broadcast(u"Stop");
    EXPECT_FALSE(document_->is_recording());
    EXPECT_FALSE(form_->stop_key().own_visible());
}

// Play on a file no reader takes says so instead of doing nothing; a
// playable neighbour warns of nothing.
TEST_F(Commands, AFileThatCannotBePlayedIsAWarning) {
    make_files({"damaged.mp3"});
    make_form();
    document_->notify(DocumentEvent::STOPPED);
    wait(1050);
    select_only(0);
    form_->on_menu_item_click_broadcast(u"Play");
    EXPECT_FALSE(document_->is_playing());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Sorry_cannot_play"), std::string::npos) << warnings[0];
    // Nothing selected: nothing to say.
    form_->files().clear();
    form_->on_menu_item_click_broadcast(u"Play");
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(Commands, ForwardedCommandLines) {
    make_form();
    document_->notify(DocumentEvent::STOPPED);
    // A call never shows the form; every other line does.
    form_->show(false);
    form_->on_other_instance_started(u"call");
    EXPECT_FALSE(ce::IsWindowVisible(form_->window()));
    document_->stop();
    form_->on_other_instance_started(u"whatever");
    EXPECT_TRUE(ce::IsWindowVisible(form_->window()));
    EXPECT_FALSE(document_->is_recording());
    wait(1050);
    const struct {
        const char* line;
        std::function<bool()> check;
    } rows[] = {
        {"record", [&] { return document_->is_recording() && !document_->paused; }},
        {"record", [&] { return document_->is_recording() && document_->paused; }},
        {"recording", [&] { return document_->is_recording() && !document_->paused; }},
        {"stop", [&] { return document_->is_recording(); }},  // within the first second
        {"%CommandLineEmpty%", [&] { return document_->is_recording(); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line);
        form_->on_other_instance_started(widen(r.line));
        EXPECT_TRUE(r.check());
    }
    wait(1050);
    form_->on_other_instance_started(u"stop");
    EXPECT_FALSE(document_->is_recording());
}

TEST_F(Commands, StoppingAPlaybackHalfWayKeepsItsPlace) {
    make_form();
    const struct {
        int32_t position;
        bool kept;
    } rows[] = {{40, true}, {100, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.position);
        document_->resume_path.clear();
        document_->resume_position = 0;
        StandInReader& reader = stand_in_playback(u"\\My Documents\\My Voxtrel\\p.wav");
        document_->notify(DocumentEvent::PLAYING);
        // The stand-in's player never runs, so the update would end the
        // playback: the stop key is shown by hand.
        form_->stop_key().set_visible(true);
        reader.position_value = r.position;
        reader.size_value = 100;
        form_->on_menu_item_click_broadcast(u"Stop");
        EXPECT_FALSE(document_->is_playing());
        EXPECT_EQ(narrow(document_->resume_path), r.kept ? "\\My Documents\\My Voxtrel\\p.wav" : "");
        EXPECT_EQ(document_->resume_position, r.kept ? 40u : 0u);
    }
}

TEST_F(Commands, DisplayLeftAndRightPlayTheNeighboursOrStop) {
    make_wavs({"a.wav", "b.wav", "c.wav"});
    make_form();
    const struct {
        const char* what;
        int32_t selected;  // -1: none
        const char* command;
        bool plays;
        int32_t now_selected;
    } rows[] = {
        {"right from the first", 0, "DisplayRight", true, 1}, {"left from the last", 2, "DisplayLeft", true, 1},
        {"left from the first", 0, "DisplayLeft", false, 0},  {"right from the last", 2, "DisplayRight", false, 2},
        {"nothing selected", -1, "DisplayRight", false, -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        form_->files().clear();
        if (r.selected >= 0) form_->files().set_selected(r.selected, true);
        StandInReader& reader = stand_in_playback(u"\\My Documents\\My Voxtrel\\x.wav");
        (void)reader;
        form_->on_menu_item_click_broadcast(widen(r.command));
        const auto& selection = form_->files().selection();
        if (r.plays) {
            ASSERT_EQ(selection.size(), 1u);
            EXPECT_EQ(*selection.begin(), r.now_selected);
            EXPECT_EQ(document_->current_path, form_->files().file_at(r.now_selected).full_path)
                << "the neighbour is played";
        } else {
            EXPECT_FALSE(document_->is_playing());
        }
        document_->stop();
    }
    // Not while idle.
    form_->files().clear();
    form_->files().set_selected(0, true);
    form_->on_menu_item_click_broadcast(u"DisplayRight");
    EXPECT_EQ(*form_->files().selection().begin(), 0);
}

// --- The menu -------------------------------------------------------------------------

// The tree as "id" lines, children indented, "*" for a check mark and "-"
// after an item followed by a separator.
void describe(const skin::MenuItem& item, int depth, std::vector<std::string>& out) {
    for (const skin::MenuItem& child : item.children) {
        out.push_back(std::string(size_t(depth) * 2, ' ') + narrow(child.id) + (child.checked ? "*" : "") +
                      (child.separator_after ? " -" : ""));
        describe(child, depth + 1, out);
    }
}

std::vector<std::string> menu_of(FormMain& form, const char16_t* id = u"Menu") {
    skin::MenuItem root(id, u"");
    form.on_menu_build_broadcast(root);
    std::vector<std::string> out;
    describe(root, 0, out);
    return out;
}

class Menu : public MainFormTest {
protected:
    explicit Menu(const std::string& platform = "PocketPC", const std::map<std::string, std::string>& extra = {})
        : MainFormTest(platform, extra) {}
};

TEST_F(Menu, TheWholeTree) {
    make_files({"a.wav", "b.wav"});
    make_form();
    document_->screen_off = 3;
    document_->format = 4;
    document_->store_path = get_expanded_path(u"%my_documents%/My Voxtrel");
    const std::vector<std::string> menu = menu_of(*form_);
    std::vector<std::string> expected = {
        "RefreshList",
        "SelectAll -",
        "ScreenOff",
        "  ScreenOff_never",
        "  ScreenOff_10sec",
        "  ScreenOff_30sec",
        "  ScreenOff_1min*",
        "  ScreenOff_2min",
        "Recording -",  // no language files: the separator before Help
        "  AutoRecord",
        "  Speaker -",  // the device's phone session is ready
        "  RecordingFormat",
        "    Format_MP3_low",
        "    Format_MP3_middle",
        "    Format_MP3_high",
        "    Format_WAV_low",
        "    Format_WAV_middle*",
        "    Format_WAV_high",
        "  Store",
        "    Store_" + narrow(document_->locations[0].folder) + "*",
        "    Store_" + narrow(document_->locations[1].folder),
    };
    ASSERT_EQ(document_->locations.size(), 2u) << "main memory and the card";
    // The language entries and what follows them.
    ASSERT_GE(menu.size(), expected.size() + 3);
    EXPECT_EQ(std::vector<std::string>(menu.begin(), menu.begin() + std::ptrdiff_t(expected.size())), expected);
    EXPECT_EQ(std::vector<std::string>(menu.end() - 3, menu.end()),
              (std::vector<std::string>{"Help", "About", "Exit"}));
    // A separator before Help (with no language files, after Recording).
    skin::MenuItem top(u"Menu", u"");
    form_->on_menu_build_broadcast(top);
    ASSERT_GE(top.children.size(), 4);
    EXPECT_EQ(narrow(top.children[top.children.size() - 3].id), "Help");
    EXPECT_TRUE(top.children[top.children.size() - 4].separator_after);

    // The captions are the language texts of their keys.
    skin::MenuItem root(u"Menu", u"");
    form_->on_menu_build_broadcast(root);
    EXPECT_EQ(narrow(root.children[0].caption), "Menu_RefreshList");
    EXPECT_EQ(narrow(root.children[2].children[3].caption), "Menu_ScreenOff_1min");

    // Only the "Menu" item is filled.
    EXPECT_TRUE(menu_of(*form_, u"Other").empty());
    // With every row selected there is nothing more to select.
    form_->on_menu_item_click_broadcast(u"SelectAll");
    const auto all = menu_of(*form_);
    EXPECT_EQ(all[0], "RefreshList -");
    EXPECT_EQ(all[1], "ScreenOff");
}

class MenuSmartphone : public Menu {
protected:
    MenuSmartphone() : Menu("Smartphone") {}
};

TEST_F(MenuSmartphone, HasNoScreenOff) {
    make_form();
    const auto menu = menu_of(*form_);
    for (const std::string& line : menu) EXPECT_EQ(line.find("ScreenOff"), std::string::npos) << line;
    EXPECT_EQ(menu[0], "RefreshList -") << "an empty list has nothing to select";
    EXPECT_EQ(menu[1], "Recording -");
}

class MenuOldSystem : public Menu {
protected:
    MenuOldSystem() : Menu("PocketPC", {{"os_major", "4"}}) {}
};

TEST_F(MenuOldSystem, HasNoCallRecording) {
    make_form();
    const auto menu = menu_of(*form_);
    const auto at = std::find(menu.begin(), menu.end(), "Recording -");
    ASSERT_NE(at, menu.end());
    EXPECT_EQ(*(at + 1), "  RecordingFormat") << "no AutoRecord, no Speaker, no separator";
}

}  // namespace

// --- Voice activation on a real recording -----------------------------------------

// 8000 Hz mono 16-bit: 3 s of silence, 1 s of a loud square wave, 0.5 s of
// silence.
std::string speech_after_silence() {
    std::string samples;
    const auto put = [&](int16_t v) {
        samples += char(v & 0xFF);
        samples += char((v >> 8) & 0xFF);
    };
    for (int i = 0; i < 3 * 8000; ++i) put(0);
    for (int i = 0; i < 8000; ++i) put((i / 9) % 2 ? 16000 : -16000);
    for (int i = 0; i < 4000; ++i) put(0);
    return pcm_wav(samples);
}

fs::path mic_path() {
    return fs::temp_directory_path() / ("voxtrel-speech-" + std::to_string(::getpid()) + ".wav");
}

// Made before the device, whose profile names it as the microphone.
std::string mic_file() {
    std::ofstream(mic_path(), std::ios::binary) << speech_after_silence();
    return mic_path().string();
}

class VoiceActivation : public MainFormTest {
protected:
    VoiceActivation() : MainFormTest("PocketPC", {{"mic", mic_file()}, {"mic_loop", "0"}}) {}
    ~VoiceActivation() override { fs::remove(mic_path()); }
};

TEST_F(VoiceActivation, TheSpeechThatEndsASilenceIsRecordedWhole) {
    make_form();
    document_->notify(DocumentEvent::STOPPED);
    document_->format = 3;  // PCM WAV at 8000 Hz: the samples come back as they went in
    form_->record_panel().levels().on_position_request_broadcast(form_->record_panel().levels().volume(), 0.1);
    wait(1050);
    form_->on_menu_item_click_broadcast(u"Record");
    ASSERT_TRUE(document_->is_recording());
    // The device plays the microphone at four times real time; the update
    // ticks every 0.2 s of device time.
    for (int i = 0; i < 40; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        clock_.advance(200);
        pump();
    }
    const std::u16string path = document_->current_path;
    form_->on_menu_item_click_broadcast(u"Stop");
    ASSERT_FALSE(document_->is_recording());

    std::ifstream in(app_testing::host_of(device_, path), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 44u);
    int loud = 0;
    for (std::size_t at = 44; at + 1 < bytes.size(); at += 2) {
        const int16_t v = int16_t(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8));
        if (v > 3277 || v < -3277) ++loud;
    }
    const double seconds = double(bytes.size() - 44) / 16000;
    // Unlinking the meter at the tick dropped the buffer that ended the
    // silence: 0.2 s of the speech went missing.
    EXPECT_EQ(loud, 8000) << "every sample of the speech is kept";
    EXPECT_LT(seconds, 4.5) << "the silence beyond two seconds is left out";
    EXPECT_GT(seconds, 3.0);
}
