#include "app/document.h"

#include "skin/language.h"

#include "app/power_manager.h"

#include "foundation/directory_walk.h"
#include "foundation/log.h"
#include "foundation/path.h"
#include "foundation/shell_actions.h"
#include "platform/shell/message_box.h"
#include "skin/form.h"
#include "skin/screen_metrics.h"

#include <algorithm>

DocumentListener::DocumentListener() {
    Document* document = Document::instance();
    if (!document) fatal_error(u"DocumentListener::DocumentListener()", u"no document");
    document->listeners.push_back(this);
}

DocumentListener::~DocumentListener() {
    if (Document* document = Document::instance()) std::erase(document->listeners, this);
}

void DocumentListener::on_document_event(const DocumentEvent&) {}

bool is_files_changed_count(std::size_t n) {
    if (n == 0) return false;
    if (n <= 3) return true;
    if (n <= 7) return n % 2 == 0;
    if (n <= 15) return n % 4 == 0;
    if (n < 32) return n % 8 == 0;
    if (n < 64) return n % 16 == 0;
    if (n < 128) return n % 32 == 0;
    if (n < 256) return n % 64 == 0;
    return n % 128 == 0;
}

Document::Document() : store_path(get_expanded_path(u"%my_documents%/My Voxtrel")), scanner(*this), start_timer(*this) {
    level_meter.set_threshold(0.0);
    // The phone's talking-sleep time-outs are changed only while automatic
    // call recording is on (set_auto_record), never behind the user's back.
    audio::connect(&boost_filter, &level_meter);
    audio::connect(&duration_meter, &queue);
}

Document::~Document() {
    get_log() << u"~Document\n";
    stop();
    wake_display();
    start_timer.cancel();
    // The notification stays registered: a call still starts the program.
    call_monitor.reset();
}

void Document::start() {
    start_timer.start(start_delay);
}

void Document::notify(int32_t code) {
    const DocumentEvent event{code};
    // A listener may go away while it is told: walk a copy and skip the gone.
    const std::vector<DocumentListener*> told = listeners;
    for (DocumentListener* listener : told)
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->on_document_event(event);
}

std::u16string Document::text(const std::u16string& key) const {
    return main_properties.translate(key);
}

bool Document::load_dialogs_skin(skin::Form* owner) {
    if (!dialogs_properties) {
        dialogs_properties = std::make_unique<skin::Properties>(
            get_expanded_path(u"%app_path%/skins/settings/dialogs.skin"), skin::get_screen_size(), skin::Point{});
    }
    if (dialogs_properties->has_skin()) {
        skin::load_start_language(*dialogs_properties, u"QUARN Voxtrel");
        return true;
    }
    wake_display();
    ce::MessageBox(owner ? owner->window() : nullptr, u"Skin failed to load, because memory is low", u"QUARN Voxtrel",
                   ce::MB_ICONWARNING);
    return false;
}

void Document::wake_display() {
    switch_display_on();
}

// --- locations and the list -------------------------------------------------

void Document::refresh_locations() {
    locations.clear();
    for (const Location& l : find_locations()) add_location(l);
}

namespace {

// Every listed file of a folder tree; the callback walks the subfolders
// itself.
class RecordingCollector : public DirectoryWalkCallback {
public:
    explicit RecordingCollector(Document& document) : document_(document) {}
    // The list was emptied and a walk reports each path once: no entry can
    // be replaced, so none is looked for.
    bool on_file(const std::u16string& path) override {
        if (is_audio_file(path)) document_.records.emplace_back(path);
        return true;
    }
    bool on_directory(const std::u16string& path) override {
        walk_directory(*this, path, u"*", u"*", false);
        return true;
    }

private:
    Document& document_;
};

}  // namespace

void Document::refresh_files() {
    WaitCursor wait;
    refresh_locations();
    records.clear();
    listed_hashes_.clear();
    RecordingCollector collector(*this);
    for (const Location& l : locations) walk_directory(collector, l.folder, u"*", u"*", false);
    sort_files();
    notify(DocumentEvent::FILES_CHANGED);
}

void Document::sort_files() {
    std::sort(records.begin(), records.end(), compare_file_dates);
}

namespace {

std::size_t path_hash(const std::u16string& path) {
    return std::hash<std::u16string>{}(path);
}

}  // namespace

void Document::add_file(const FileRecord& record) {
    if (listed_hashes_.size() != records.size()) {
        listed_hashes_.clear();
        for (const FileRecord& r : records) listed_hashes_.insert(path_hash(r.full_path));
    }
    const std::size_t hash = path_hash(record.full_path);
    if (listed_hashes_.count(hash)) {
        for (FileRecord& r : records)
            if (r.full_path == record.full_path) {
                r = record;
                return;
            }
    }
    records.push_back(record);
    listed_hashes_.insert(hash);
}

void Document::remove_file(const std::u16string& path) {
    const std::size_t before = records.size();
    std::erase_if(records, [&](const FileRecord& r) { return r.full_path == path; });
    // One hash for each copy taken.
    for (std::size_t n = before - records.size(); n > 0; --n) {
        const auto at = listed_hashes_.find(path_hash(path));
        if (at == listed_hashes_.end()) break;
        listed_hashes_.erase(at);
    }
}

bool Document::find_file(const std::u16string& path, std::size_t* index) const {
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].full_path == path) {
            if (index) *index = i;
            return true;
        }
    return false;
}

bool Document::find_location(const std::u16string& folder, std::size_t* index) const {
    for (std::size_t i = 0; i < locations.size(); ++i)
        if (locations[i].folder == folder) {
            if (index) *index = i;
            return true;
        }
    return false;
}

void Document::add_location(const Location& location) {
    ::add_location(locations, location);
}

void Document::on_timer_event(Timer& timer) {
    if (&timer != &start_timer) return;
    refresh_locations();
    for (const Location& l : locations) scanner.start(l.folder, true);
}

void Document::on_file(DirectoryScanner&, const std::u16string& path) {
    if (!is_audio_file(path)) return;
    add_file(FileRecord(path));
    if (is_files_changed_count(records.size())) {
        sort_files();
        notify(DocumentEvent::FILES_CHANGED);
    }
}

void Document::on_finished(DirectoryScanner&) {
    sort_files();
    notify(DocumentEvent::SCAN_FINISHED);
}
