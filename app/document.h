// The recorder's model: the settings values, the skins, the places where
// recordings are kept, the list of recordings with its background scan, the
// audio chains and the play/record state. One object a run, built before the
// first form and destroyed after the last; forms read its members and are
// told of changes through DocumentListener.
#pragma once

#include "app/call_monitor.h"
#include "app/locations.h"
#include "app/recordings.h"
#include "app/speaker_phone.h"
#include "audio/boost_filter.h"
#include "audio/codec_interfaces.h"
#include "audio/meters.h"
#include "audio/player_pcm.h"
#include "audio/recorder_pcm.h"
#include "audio/recording_queue.h"
#include "foundation/active.h"
#include "foundation/directory_scanner.h"
#include "foundation/singleton.h"
#include "skin/properties.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace skin {
class Form;
}

struct DocumentEvent {
    enum Code : int32_t {
        FILES_CHANGED = 0,  // the list was rebuilt or grew during the scan; sorted
        SCAN_FINISHED = 1,  // the start scan is over; sorted
        STOPPED = 2,        // every stop, also when nothing ran
        PLAYING = 3,
        RECORDING = 4,  // a recording or an append started
    };
    int32_t code;
};

// A client of the document. It registers itself while it lives, so one may
// only be made while the document exists.
class DocumentListener {
public:
    DocumentListener();
    virtual ~DocumentListener();
    DocumentListener(const DocumentListener&) = delete;
    DocumentListener& operator=(const DocumentListener&) = delete;
    virtual void on_document_event(const DocumentEvent& event);
};

class Document : public CallMonitorListener,
                 public TimerListener,
                 public DirectoryScannerListener,
                 public Singleton<Document> {
public:
    Document();
    ~Document() override;

    // The start scan, 0.7 s from now.
    void start();
    void notify(int32_t code);
    // The translation of a language-text key; the key itself when missing.
    std::u16string text(const std::u16string& key) const;
    // The dialogs skin, read once a run; false (after a warning box owned by
    // the form's window) when it is unusable.
    bool load_dialogs_skin(skin::Form* owner);

    // --- locations and the list --------------------------------------------
    void refresh_locations();
    void refresh_files();
    void add_file(const FileRecord& record);
    void remove_file(const std::u16string& path);
    bool find_file(const std::u16string& path, std::size_t* index = nullptr) const;
    bool find_location(const std::u16string& folder, std::size_t* index = nullptr) const;
    void add_location(const Location& location);
    void sort_files();

    // --- recording, playback, stop ------------------------------------------
    bool is_playing() const { return reader != nullptr; }
    bool is_recording() const { return writer != nullptr && recorder != nullptr; }
    // direction: 0 none known, 1 incoming, 2 outgoing, 3 a call of unknown
    // direction.
    void start_record(bool call_request, const std::u16string& prefix, int32_t direction);
    void record(const std::u16string& path, const std::u16string& codec, int32_t sample_rate, int32_t bit_rate);
    // position in the reader's own unit; 0 from the start.
    void play(const std::u16string& path, int32_t position);
    void append(const std::u16string& path);
    void stop();
    // Records on from the resume position of the resume path, in the file's
    // own format. The file is cut there only once a writer for it is known
    // to be valid, so a refused resume leaves it byte for byte as it was.
    void resume_record();
    void resume_play();
    // Whether the resume path's format has a writer (the only ones that can
    // be resumed by recording).
    bool can_resume_record() const;

    // --- settings -----------------------------------------------------------
    void load_settings();
    void save_settings();
    void set_boost(unsigned level);

    // --- automatic call recording --------------------------------------------
    // On registers the notification that starts the program for a call and
    // starts the call monitor; off stops both. Nothing changes when the
    // notification cannot be registered (or stopped).
    void set_auto_record(bool on);
    // A call began talking: a call recording named after the caller (the
    // name, else the number).
    void on_call_start(const std::u16string& name, const std::u16string& number, int32_t direction) override;
    // Ends the running recording only when it was made for a call.
    void on_call_stop() override;

    // Switches the display on: the program went idle, a message box is
    // about to show, or the program ends; nobody is left with a dark screen.
    void wake_display();

    // The local time a new recording's name is made of (replaceable so that
    // two recordings can start within one second on purpose).
    std::function<TimeStamp()> clock = [] { return TimeStamp::now(); };

    // TimerListener, DirectoryScannerListener
    void on_timer_event(Timer& timer) override;
    void on_file(DirectoryScanner& scanner, const std::u16string& path) override;
    void on_finished(DirectoryScanner& scanner) override;

    // Members, read directly by the forms.
    std::vector<DocumentListener*> listeners;
    skin::Properties main_properties;
    std::unique_ptr<skin::Properties> dialogs_properties;
    bool auto_record = false;
    bool speaker = false;
    unsigned screen_off = 0;
    unsigned format = 1;
    unsigned boost = 0;
    std::u16string store_path;
    std::u16string current_path;
    std::u16string resume_path;
    std::uint32_t resume_position = 0;
    std::unique_ptr<CallMonitor> call_monitor;  // while AutoRecord is on
    DirectoryScanner scanner;
    std::vector<Location> locations;
    std::vector<FileRecord> records;
    SpeakerPhone speaker_phone;
    Timer start_timer;
    std::unique_ptr<audio::AudioFileReader> reader;
    audio::PlayerPCM player;
    std::unique_ptr<audio::RecorderPCM> recorder;
    audio::ActiveBuffer queue;
    std::unique_ptr<audio::AudioFileWriter> writer;
    audio::DurationMeter duration_meter;
    audio::BoostFilter boost_filter;
    audio::LevelMeter level_meter{2.0};
    bool paused = false;
    bool call_recording = false;

    static constexpr double start_delay = 0.7;

private:
    // Gives up a recording that could not start: nothing it made is left.
    void abandon_record(const char16_t* why);
    void play_sound(const char16_t* name);
    // Creates the folder with its missing parents, remembering those it made
    // so that a recording that does not start can take them away again.
    void create_record_folder(const std::u16string& folder);
    void remove_created_folders();

    // The telephony side: the call state a new recording is named after,
    // and the loudspeaker switch.
    int32_t current_call_state(std::u16string& name, std::u16string& number);
    static std::u16string caller_prefix(const std::u16string& caller);
    void switch_speaker(bool on);

    bool speaker_switched_ = false;                // switched on by this program's recording
    std::vector<std::u16string> created_folders_;  // innermost last
    std::u16string created_file_;                  // made by the recording starting now
    // Hashes of the records' paths, so that a scan of thousands of files
    // compares a new one with the list only when its hash is there (and
    // costs a few dozen bytes a recording, not a second copy of each path).
    // A count that differs from the list's means the list changed behind
    // it: the set is made again before it is asked.
    std::unordered_multiset<std::size_t> listed_hashes_;
};

// The document's scan re-sorts and redraws at these record counts only.
bool is_files_changed_count(std::size_t n);
