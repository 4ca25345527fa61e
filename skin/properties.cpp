#include "skin/properties.h"

#include "foundation/file_stream.h"
#include "foundation/log.h"
#include "foundation/path.h"
#include "foundation/text.h"
#include "skin/device_kind.h"
#include "skin/screen_metrics.h"

#include <cstdint>

namespace skin {

namespace {

std::function<void(Properties&)>& form_reloader() {
    static std::function<void(Properties&)> reloader;
    return reloader;
}

void log_record_sizes() {
    struct Line {
        const char* label;
        int size;
    };
    static const Line lines[] = {
        {"sizeof(IntegerNode)=", 8},  {"IntegerNode::Size=", 8},  {"sizeof(PointNode)=", 6},  {"PointNode::Size=", 6},
        {"sizeof(ColorNode)=", 6},    {"ColorNode::Size=", 6},    {"sizeof(StringNode)=", 4}, {"StringNode::Size=", 4},
        {"sizeof(PictureNode)=", 20}, {"PictureNode::Size=", 20},
    };
    LogStream& log = get_log();
    for (const Line& line : lines) log << line.label << line.size << "\n";
}

std::u16string number_text(std::int64_t value) {
    std::u16string text;
    append_int64(text, value);
    return text;
}

}  // namespace

void set_form_reloader(std::function<void(Properties&)> reloader) {
    form_reloader() = std::move(reloader);
}

bool letters_admit_device(const std::u16string& letters) {
    if (letters.empty()) return true;
    return letters.find(device_is_smartphone() ? u'S' : u'P') != std::u16string::npos;
}

bool match_skin_header(const SkinFile* header, const std::u16string& tag, int w, int h, int& scale) {
    scale = 1;
    if (!header || !header->has_skin()) return false;
    if (!letters_admit_device(header->platform_letters())) return false;
    if (!tag.empty() && header->version_tag() != tag) return false;
    if (w == 0 && h == 0) return true;
    // 64-bit: the waste of a large screen does not fit in 32 bits.
    std::int64_t best = std::int64_t(h) * (std::int64_t(w) + 1);
    bool fitted = false;
    for (int s = 1; s <= 2; ++s) {
        for (std::size_t i = 0; i < format::kLayoutCount; ++i) {
            const LayoutSize layout = header->layout(i);
            const std::int64_t a = std::int64_t(h) * (std::int64_t(w) - std::int64_t(s) * layout.width);
            const std::int64_t b = std::int64_t(h) - std::int64_t(s) * layout.height;
            if (a >= 0 && b >= 0 && a + b < best) {
                best = a + b;
                scale = s;
                fitted = true;
            }
        }
    }
    return fitted;
}

PropertiesImpl::PropertiesImpl() {
    log_record_sizes();
}

PropertiesImpl::PropertiesImpl(const std::u16string& path, Point screen_size, Point work_area)
    : path_(path), screen_(screen_size), work_area_(work_area) {
    if (work_area_.x == 0 && work_area_.y == 0) work_area_ = get_work_area().size;
    log_record_sizes();

    FileStream file(path, FileStream::mode_read);
    if (file.is_open()) {
        const std::uint32_t size = file.size();
        // What a short read leaves unfilled reads as zeros.
        buffer_.assign(size, 0);
        std::uint32_t done = 0;
        while (done < size) {
            const int n = file.read(buffer_.data() + done, int(std::min<std::uint32_t>(size - done, 1u << 30)));
            if (n <= 0) break;
            done += std::uint32_t(n);
        }
        if (done < size) get_log() << u"Error: skin [" << path << u"] failed to load\n";
    }
    file_ = SkinFile(std::span<const uint8_t>(buffer_));
    if (!file_.has_skin()) return;
    header_ = &file_;

    match_skin_header(header_, u"", screen_.x, screen_.y, scale_);

    const std::u16string folder = strip_trailing_separator(directory_part(path));
    for (std::size_t i = 0; i < file_.picture_count(); ++i) {
        const std::u16string name = file_.picture_name(i);
        pictures_.push_back(PictureRef::load(folder + u"\\" + name, false, scale_));
        const Picture* picture = pictures_.back().picture();
        if (picture && !picture->is_loaded()) {
            get_log() << u"PropertiesImpl::PropertiesImpl picture failed to load {" << name << u"}\n";
            header_ = nullptr;
            return;
        }
    }
    for (std::size_t i = 0; i < file_.font_count(); ++i) {
        FontDescription description(scale_);
        description.parse(file_.font_description(i));
        fonts_.emplace_back(description);
    }
}

bool PropertiesImpl::select_form(const std::u16string& form) {
    if (cached_variant_ && form == cached_form_) return true;
    cached_form_.clear();
    cached_variant_ = {};
    cached_control_.clear();
    cached_control_node_ = {};
    if (form.empty()) return false;
    form_choice_log_.clear();
    SkinNode chosen;
    choose_form_variant(form, chosen);
    if (!chosen) return false;
    cached_form_ = form;
    cached_variant_ = chosen;
    return true;
}

void PropertiesImpl::choose_form_variant(const std::u16string& form, SkinNode& chosen) {
    ++form_walks_;
    Point best{0, 0};
    header_->visit_forms([&](const SkinNode& node) {
        const std::u16string name = node.name();
        if (name.compare(0, form.size(), form) != 0 || name.size() < form.size()) {
            form_choice_log_ += u"-" + name + u"\n";
            return;
        }
        const SkinPoint stored = node.find_point(u"Size").value_or(SkinPoint{0, 0});
        const Point size = stored * scale_;
        const std::u16string devices = node.find_string(u"Devices").value_or(u"");
        const bool fullscreen = node.find_int(u"Fullscreen").value_or(0) != 0;
        form_choice_log_ +=
            u"+" + name + u" Size=" + number_text(size.x) + u" " + number_text(size.y) + u" Devices=" + devices;
        const Point room = fullscreen ? screen_ : work_area_;
        if (letters_admit_device(devices)) {
            form_choice_log_ += u" good_for_device";
            // best starts at 0 x 0, so a Size with a negative coordinate never wins.
            if (size.x <= room.x && size.y <= room.y && (size.x > best.x || (size.x == best.x && size.y >= best.y))) {
                chosen = node;
                best = size;
            }
        }
        form_choice_log_ += u"\n";
    });
}

SkinNode PropertiesImpl::find_control(const std::u16string& form, const std::u16string& control) {
    if (!select_form(form)) report_no_control(form, control);
    if (cached_control_node_ && control == cached_control_) return cached_control_node_;
    SkinNode node = cached_variant_.find_control(control);
    if (!node) report_no_control(form, control);
    cached_control_ = control;
    cached_control_node_ = node;
    return node;
}

SkinNode PropertiesImpl::find_kind(const std::u16string& kind) {
    if (cached_kind_node_ && kind == cached_kind_) return cached_kind_node_;
    SkinNode node = header_->find_kind(kind);
    if (node) {
        cached_kind_ = kind;
        cached_kind_node_ = node;
    }
    return node;
}

SkinNode PropertiesImpl::find_property_node(const std::u16string& form, const std::u16string& control) {
    if (!header_) report_no_skin();
    if (!form.empty()) return find_control(form, control);
    SkinNode node = find_kind(control);
    if (!node && !control.empty()) report_no_kind(control);
    return node;
}

SkinNode PropertiesImpl::find_form_node(const std::u16string& form) {
    if (!header_) report_no_skin();
    if (!select_form(form)) report_no_form(form);
    return cached_variant_;
}

void PropertiesImpl::report_no_skin() const {
    fatal_error(u"report_no_skin", u"Skin file {" + path_ + u"} was invalid, but no check_version performed");
}

void PropertiesImpl::report_no_kind(const std::u16string& kind) const {
    fatal_error(u"report_no_kind", u"Skin file {" + path_ + u"} has no kind {" + kind + u"}");
}

void PropertiesImpl::report_no_control(const std::u16string& form, const std::u16string& control) const {
    fatal_error(u"report_no_control",
                u"Skin file {" + path_ + u"} form {" + form + u"} has no control {" + control + u"}");
}

void PropertiesImpl::report_no_form(const std::u16string& form) const {
    fatal_error(u"report_no_form", u"Skin file {" + path_ + u"} has no form {" + form + u"} for workarea_size=" +
                                       number_text(work_area_.x) + u" " + number_text(work_area_.y) +
                                       u". list of all forms:\n" + form_choice_log_);
}

Properties::Properties() : impl_(std::make_unique<PropertiesImpl>()), language_(std::make_unique<TextMap>()) {}

Properties::Properties(const std::u16string& path, Point screen_size, Point work_area)
    : impl_(std::make_unique<PropertiesImpl>(path, screen_size, work_area)), language_(std::make_unique<TextMap>()) {}

Properties::~Properties() {
    language_.reset();
    impl_.reset();
}

void Properties::load(const std::u16string& path, Point screen_size, Point work_area) {
    auto fresh = std::make_unique<PropertiesImpl>(path, screen_size, work_area);
    impl_ = std::move(fresh);
    refresh_forms();
}

bool Properties::check_version(const std::u16string& tag, Point screen_size) const {
    // The scale of the loaded skin was fixed when it loaded.
    int scale = 1;
    return match_skin_header(impl_->header(), tag, screen_size.x, screen_size.y, scale);
}

void Properties::refresh_forms() {
    if (form_reloader()) form_reloader()(*this);
}

std::u16string Properties::translate(const std::u16string& key) const {
    return language_->get(key, key);
}

std::u16string Properties::translate_with_default(const std::u16string& key, const std::u16string& fallback) const {
    return language_->get(key, fallback);
}

bool Properties::load_language(const std::u16string& path) {
    auto fresh = std::make_unique<TextMap>();
    if (!fresh->parse_file(path)) return false;
    language_ = std::move(fresh);
    language_file_ = path;
    refresh_forms();
    return true;
}

Color Properties::get_color(const std::u16string& form, const std::u16string& control, const std::u16string& name,
                            Color fallback) {
    const SkinNode node = impl_->find_property_node(form, control);
    return node.find_color(name).value_or(fallback);
}

std::u16string Properties::get_string(const std::u16string& form, const std::u16string& control,
                                      const std::u16string& name, const std::u16string& fallback) {
    const SkinNode node = impl_->find_property_node(form, control);
    const auto value = node.find_string(name);
    return value ? translate(*value) : fallback;
}

int32_t Properties::get_int(const std::u16string& form, const std::u16string& control, const std::u16string& name,
                            int32_t fallback) {
    const SkinNode node = impl_->find_property_node(form, control);
    return node.find_int(name).value_or(fallback);
}

int32_t Properties::get_scaled_int(const std::u16string& form, const std::u16string& control,
                                   const std::u16string& name, int32_t fallback) {
    const SkinNode node = impl_->find_property_node(form, control);
    const auto value = node.find_int(name);
    return value ? int32_t(std::int64_t(*value) * impl_->scale()) : fallback;
}

Point Properties::get_point(const std::u16string& form, const std::u16string& control, const std::u16string& name,
                            Point fallback) {
    const SkinNode node = impl_->find_property_node(form, control);
    const auto value = node.find_point(name);
    return value ? *value * impl_->scale() : fallback;
}

CursorRep Properties::get_cursor(const std::u16string& form, const std::u16string& control, const std::u16string& name,
                                 CursorRep fallback) {
    const SkinNode node = impl_->find_property_node(form, control);
    const auto value = node.find_string(name);
    CursorRep cursor;
    if (value && cursor.parse(*value)) return cursor;
    return fallback;
}

PictureRef Properties::picture_of(const SkinNode& node, const std::u16string& name, const PictureRef& fallback) const {
    const auto record = node.find_picture(name);
    if (!record) return fallback;
    const auto& pictures = impl_->pictures();
    if (record->picture_index < 0 || std::size_t(record->picture_index) >= pictures.size()) return fallback;
    const int k = impl_->scale();
    PictureRef ref = pictures[std::size_t(record->picture_index)];
    ref.set_outer_min(record->outer_min * k);
    ref.set_inner_min(record->inner_min * k);
    ref.set_inner_max(record->inner_max * k);
    ref.set_outer_max(record->outer_max * k);
    ref.set_stretch(record->stretch);
    return ref;
}

PictureRef Properties::get_picture(const std::u16string& form, const std::u16string& control,
                                   const std::u16string& name, const PictureRef& fallback) {
    return picture_of(impl_->find_property_node(form, control), name, fallback);
}

FontRef Properties::get_font(const std::u16string& form, const std::u16string& control, const std::u16string& name,
                             const FontRef& fallback) {
    const SkinNode node = impl_->find_property_node(form, control);
    const auto index = node.find_font(name);
    const auto& fonts = impl_->fonts();
    if (!index || *index < 0 || std::size_t(*index) >= fonts.size()) return fallback;
    return fonts[std::size_t(*index)];
}

int32_t Properties::get_form_int(const std::u16string& form, const std::u16string& name, int32_t fallback) {
    return impl_->find_form_node(form).find_int(name).value_or(fallback);
}

Point Properties::get_form_point(const std::u16string& form, const std::u16string& name, Point fallback) {
    const auto value = impl_->find_form_node(form).find_point(name);
    return value ? *value * impl_->scale() : fallback;
}

PictureRef Properties::get_form_picture(const std::u16string& form, const std::u16string& name,
                                        const PictureRef& fallback) {
    return picture_of(impl_->find_form_node(form), name, fallback);
}

int Properties::get_control_count(const std::u16string& form) {
    return int(impl_->find_form_node(form).control_count());
}

ControlEntry Properties::get_control_entry(const std::u16string& form, int i) {
    return impl_->find_form_node(form).control_entry(std::size_t(i));
}

}  // namespace skin
