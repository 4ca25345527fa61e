// Building, starting and tearing down the audio chains: a new recording, an
// append, a playback, a resume, and the stop that ends them.
#include "app/document.h"

#include "audio/codec_registry.h"
#include "foundation/file_stream.h"
#include "foundation/log.h"
#include "foundation/path.h"
#include "foundation/shell_actions.h"
#include "foundation/thread.h"
#include "platform/fs/files.h"
#include "platform/kernel/handles.h"
#include "platform/wave/mmsystem.h"

#include <cstring>

namespace {

constexpr int max_name_clashes = 1000;

bool folder_exists(const std::u16string& folder) {
    const FileInfo info(folder);
    return info.exists() && info.is_directory();
}

// Creates the file only when the name is free. ERROR_FILE_EXISTS when it
// is taken, another error when it cannot be made at all.
ce::DWORD create_new_file(const std::u16string& path) {
    ce::HANDLE file = ce::CreateFileW(path, ce::GENERIC_WRITE, 0, ce::CREATE_NEW, 0);
    if (file == ce::INVALID_HANDLE_VALUE) {
        const ce::DWORD error = ce::GetLastError();
        return error ? error : ce::ERROR_FILE_EXISTS + 1;
    }
    ce::CloseHandle(file);
    return 0;
}

}  // namespace

void Document::play_sound(const char16_t* name) {
    const std::u16string path = get_expanded_path(std::u16string(u"%app_path%") + name);
    ce::sndPlaySound(path.c_str(), ce::SND_SYNC);
}

void Document::create_record_folder(const std::u16string& folder) {
    std::vector<std::u16string> missing;
    for (std::u16string f = strip_trailing_separator(folder); !f.empty() && !FileInfo(f).exists();
         f = strip_trailing_separator(parent_directory(f)))
        missing.push_back(f);
    create_directory_path(folder);
    for (auto f = missing.rbegin(); f != missing.rend(); ++f)
        if (folder_exists(*f)) created_folders_.push_back(*f);
}

void Document::remove_created_folders() {
    for (auto f = created_folders_.rbegin(); f != created_folders_.rend(); ++f) ce::RemoveDirectoryW(*f);
    created_folders_.clear();
}

void Document::start_record(bool call_request, const std::u16string& given_prefix, int32_t direction) {
    if (is_recording()) return;
    if (call_request && !auto_record) return;
    created_folders_.clear();

    std::u16string prefix = given_prefix;
    if (prefix.empty()) {
        std::u16string name, number;
        direction = current_call_state(name, number);
        prefix = caller_prefix(name.empty() ? number : name);
    }
    if (prefix.empty()) prefix = text(u"Record_prefix");

    std::u16string subfolder;
    if (direction == 1)
        subfolder = u"Incoming";
    else if (direction == 2)
        subfolder = u"Outgoing";
    else if (direction == 0 && call_request)
        return;
    get_log() << u"record prefix:" << prefix << u" subfolder:" << subfolder << u"\n";

    // Checked before any folder is made: a quality no row describes records
    // nothing and leaves nothing behind.
    if (format >= recording_format_count) {
        get_log() << u"record refused: format " << format << u" out of range\n";
        return;
    }

    std::u16string folder = join_path(store_path, subfolder);
    if (!folder_exists(folder)) {
        refresh_locations();
        if (find_location(store_path)) create_record_folder(folder);
    }
    if (!folder_exists(folder) && !locations.empty()) {
        folder = join_path(locations.front().folder, subfolder);
        if (!folder_exists(folder)) create_record_folder(folder);
    }
    if (!folder_exists(folder)) {
        get_log() << u"record refused: no folder\n";
        remove_created_folders();
        return;
    }
    get_log() << u"record folder:" << folder << u" store_path:" << store_path << u"\n";
    call_recording = call_request;

    const RecordingFormat& f = recording_formats[format];
    record(make_record_path(folder, prefix, f.extension, clock()), f.codec, f.sample_rate, f.bit_rate);
}

void Document::record(const std::u16string& path, const std::u16string& codec, int32_t sample_rate, int32_t bit_rate) {
    // The flag belongs to the recording starting now, not to what runs.
    const bool for_call = call_recording;
    get_log() << u"Document::record stop1\n";
    stop();

    // The device first: a microphone that cannot open must not leave a file.
    recorder = std::make_unique<audio::RecorderPCM>(1, sample_rate, 16);
    if (!recorder->is_ok()) return abandon_record(u"the recording device did not open");

    const std::u16string folder = strip_trailing_separator(directory_part(path));
    if (!folder.empty() && !folder_exists(folder)) create_record_folder(folder);
    // Two recordings of one prefix within one second would get one name: the
    // later one takes " (2)", " (3)" ... and never empties the earlier.
    std::u16string free_path;
    for (int n = 1; n <= max_name_clashes && free_path.empty(); ++n) {
        const std::u16string candidate = n == 1 ? path : numbered_record_path(path, n);
        const ce::DWORD error = create_new_file(candidate);
        if (error == 0)
            free_path = candidate;
        else if (error != ce::ERROR_FILE_EXISTS)
            break;
    }
    if (free_path.empty()) return abandon_record(u"the file cannot be created");
    created_file_ = free_path;
    current_path = free_path;

    writer = audio::create_writer(free_path, codec, 1, 16, sample_rate, bit_rate, false);
    if (!writer || !writer->status()->is_valid()) return abandon_record(u"no writer for the codec");

    add_file(FileRecord(free_path));
    sort_files();

    duration_meter.reset();
    audio::connect(recorder.get(), &boost_filter);
    audio::connect(&level_meter, &duration_meter);
    audio::connect(&queue, writer->consumer());
    paused = false;

    play_sound(u"/Voicbeep.wav");
    if (speaker) switch_speaker(true);
    if (!recorder->start()) return abandon_record(u"the recording device did not start");

    call_recording = for_call;
    created_file_.clear();
    created_folders_.clear();
    notify(DocumentEvent::RECORDING);
}

void Document::abandon_record(const char16_t* why) {
    get_log() << u"Document::record stop2 " << why << u"\n";
    if (recorder) audio::connect(recorder.get(), nullptr);
    recorder.reset();
    queue.reset();
    boost_filter.reset();
    audio::connect(&queue, nullptr);
    writer.reset();
    if (speaker_switched_) switch_speaker(false);
    if (!created_file_.empty()) {
        ::remove_file(created_file_);
        remove_file(created_file_);
        created_file_.clear();
    }
    remove_created_folders();
    call_recording = false;
    wake_display();
    notify(DocumentEvent::STOPPED);
}

void Document::play(const std::u16string& path, int32_t position) {
    std::unique_ptr<audio::AudioFileReader> opened = audio::open_reader(path);
    if (!opened) {
        get_log() << u"Document::play stop2\n";
        stop();
        return;
    }
    get_log() << u"Document::play stop1\n";
    stop();
    current_path = path;
    reader = std::move(opened);
    audio::connect(reader->producer(), &player);
    if (position > 0) {
        reader->prepare_seek();
        reader->info()->seek(position);
    }
    paused = false;
    if (player.play()) {
        notify(DocumentEvent::PLAYING);
        return;
    }
    get_log() << u"Document::play stop2\n";
    stop();
}

namespace {

std::unique_ptr<audio::RecorderPCM> open_append_source(const std::u16string& path) {
    auto reader = audio::open_reader(path);
    if (!reader) return nullptr;
    audio::AudioSourceInfo* info = reader->info();
    auto recorder = std::make_unique<audio::RecorderPCM>(info->channels(), info->sample_rate(), info->bits());
    reader.reset();
    if (!recorder->is_ok()) return nullptr;
    return recorder;
}

std::unique_ptr<audio::AudioFileWriter> open_append_writer(const std::u16string& path) {
    auto reader = audio::open_reader(path);
    if (!reader) return nullptr;
    const std::u16string codec = reader->codec_name();
    const int32_t bit_rate = reader->info()->bit_rate();
    reader.reset();
    auto writer = audio::create_writer(path, codec, 0, 0, 0, bit_rate, true);
    if (!writer || !writer->status()->is_valid()) return nullptr;
    return writer;
}

}  // namespace

void Document::append(const std::u16string& path) {
    get_log() << u"Document::append stop1\n";
    stop();
    current_path = path;
    recorder = open_append_source(path);
    if (recorder) writer = open_append_writer(path);
    if (recorder && writer) {
        duration_meter.reset();
        audio::connect(recorder.get(), &boost_filter);
        audio::connect(&level_meter, &duration_meter);
        audio::connect(&queue, writer->consumer());
        paused = false;
        play_sound(u"/Voicbeep.wav");
        if (recorder->start()) {
            notify(DocumentEvent::RECORDING);
            return;
        }
    }
    get_log() << u"Document::append stop2\n";
    // Nothing was recorded: no end sound, the file stays as the writer left
    // it.
    if (recorder) audio::connect(recorder.get(), nullptr);
    recorder.reset();
    queue.reset();
    audio::connect(&queue, nullptr);
    writer.reset();
    stop();
}

void Document::stop() {
    get_log() << u"Document::stop\n";
    if (reader) {
        player.stop();
        {
            audio::Producer* producer = reader->producer();
            if (audio::Consumer* sink = producer->sink()) {
                Lock lock(sink->lock());
                audio::connect(producer, nullptr);
            }
        }
        reader.reset();
    }
    if (recorder) {
        audio::connect(recorder.get(), nullptr);
        recorder.reset();
        play_sound(u"/RecEnd.wav");
        {
            WaitCursor wait;
            while (queue.queued_count() > 0) sleep_seconds(0.01);
            boost_filter.reset();
            queue.reset();
            audio::connect(&queue, nullptr);
            writer.reset();
            if (speaker_switched_) switch_speaker(false);
        }
        // An MP3 writer that got no audio takes its empty file away: then
        // the list loses the entry instead of showing a file that is gone.
        if (FileInfo(current_path).exists()) {
            get_log() << u"stop add " << current_path << u"\n";
            add_file(FileRecord(current_path));
        } else {
            get_log() << u"stop remove " << current_path << u"\n";
            remove_file(current_path);
        }
    }
    writer.reset();
    call_recording = false;
    wake_display();
    notify(DocumentEvent::STOPPED);
}
