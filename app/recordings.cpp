#include "app/recordings.h"

#include "foundation/file_stream.h"
#include "foundation/path.h"
#include "foundation/text.h"

#include <algorithm>

namespace {

std::u16string expanded_my_documents() {
    return strip_trailing_separator(get_expanded_path(u"%my_documents%"));
}

}  // namespace

FileRecord::FileRecord(const std::u16string& path) {
    full_path = get_expanded_path(strip_trailing_separator(path));
    const std::size_t cut = path.find_last_of(u"\\/");
    file_name = cut == std::u16string::npos ? path : path.substr(cut + 1);
    kind = recording_kind(full_path);
    const FileInfo info(full_path);
    if (info.exists()) {
        size = size_text(static_cast<std::int64_t>(info.size()));
        const TimeStamp& created = info.creation_time();
        const TimeStamp& written = info.last_write_time();
        date = (written < created ? written : created).value();
    } else {
        size = size_text(0);
    }
}

const FileRecord& empty_file_record() {
    static const FileRecord empty;
    return empty;
}

int32_t recording_kind(const std::u16string& path) {
    const std::u16string trimmed = strip_trailing_separator(path);
    const std::size_t cut = trimmed.find_last_of(u"\\/");
    const std::u16string parent = cut == std::u16string::npos ? std::u16string() : trimmed.substr(0, cut);
    if (parent.size() >= 8) {
        const std::u16string tail = parent.substr(parent.size() - 8);
        if (tail == u"Incoming") return kind_incoming_call;
        if (tail == u"Outgoing") return kind_outgoing_call;
    }
    return path_starts_with(expanded_my_documents(), trimmed) ? kind_main_memory : kind_storage_card;
}

bool is_audio_file(const std::u16string& path) {
    if (path.size() < 5) return false;
    const std::u16string tail = to_lower(path.substr(path.size() - 4));
    return tail == u".mp3" || tail == u".wav" || tail == u".ogg" || tail == u".mpc";
}

bool compare_file_dates(const FileRecord& a, const FileRecord& b) {
    return a.date > b.date;
}

std::u16string format_file_time(std::uint64_t file_time) {
    const TimeStamp stamp = TimeStamp::from_value(file_time);
    return stamp.date_text(false) + u" " + stamp.time_text();
}

std::u16string make_record_path(const std::u16string& folder, const std::u16string& prefix,
                                const std::u16string& extension, const TimeStamp& when) {
    std::u16string path = strip_trailing_separator(folder) + u"/";
    if (!prefix.empty()) path += sanitize_file_name(prefix) + u" ";
    path += time_stamp_text(when) + u"." + extension;
    return get_expanded_path(path);
}

std::u16string numbered_record_path(const std::u16string& path, int n) {
    std::u16string number;
    append_int(number, n);
    const int dot = extension_dot_position(path);
    if (dot < 0) return path + u" (" + number + u")";
    return path.substr(0, std::size_t(dot)) + u" (" + number + u")" + path.substr(std::size_t(dot));
}
