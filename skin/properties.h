// Typed lookup in one compiled skin by form name, control name and property
// name, always with a default, with texts passed through the language of
// this Properties. Behind it, PropertiesImpl holds the skin file whole in
// memory, chooses the scale from the design resolutions, loads the skin's
// pictures and fonts and picks, per requested form, the variant that fits.
// A missing skin, form, control or kind is a fault of the skin and ends the
// process; a missing property gives the caller's default.
#pragma once

#include "foundation/text_map.h"
#include "skin/cursor.h"
#include "skin/font.h"
#include "skin/geometry.h"
#include "skin/picture_cache.h"
#include "skin/skin_file.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace skin {

// Whether a skin admits the device and, from its design resolutions, at
// which scale (1 or 2) it fits a w x h screen with the least waste; a 0 x 0
// screen fits at scale 1 without looking at the resolutions. scale is set
// to 1 first and stays 1 unless a resolution fits.
bool match_skin_header(const SkinFile* header, const std::u16string& tag, int w, int h, int& scale);

// Whether platform letters admit this device: empty admits all, else "S"
// on a Smartphone and "P" elsewhere.
bool letters_admit_device(const std::u16string& letters);

class PropertiesImpl {
public:
    // No skin, scale 1.
    PropertiesImpl();
    // Reads the skin at path (a device path). A work area of 0 x 0 is
    // measured (input panel not considered).
    PropertiesImpl(const std::u16string& path, Point screen_size, Point work_area);
    virtual ~PropertiesImpl() = default;
    PropertiesImpl(const PropertiesImpl&) = delete;
    PropertiesImpl& operator=(const PropertiesImpl&) = delete;

    bool has_skin() const { return header_ != nullptr; }
    const SkinFile* header() const { return header_; }
    const std::u16string& path() const { return path_; }
    int scale() const { return scale_; }
    Point screen_size() const { return screen_; }
    Point work_area() const { return work_area_; }
    const std::vector<PictureRef>& pictures() const { return pictures_; }
    const std::vector<FontRef>& fonts() const { return fonts_; }

    // The node whose tables a getter reads: a control of the chosen variant
    // of form, or, with an empty form name, the kind named control (none
    // for an empty name). Fatal when the skin, variant, control or kind is
    // missing.
    SkinNode find_property_node(const std::u16string& form, const std::u16string& control);
    // The chosen variant of form; fatal when there is none.
    SkinNode find_form_node(const std::u16string& form);
    // Chooses (once per requested name) and caches the variant of form.
    bool select_form(const std::u16string& form);
    SkinNode find_control(const std::u16string& form, const std::u16string& control);
    SkinNode find_kind(const std::u16string& kind);

    // What the last variant choice saw, one line per form node.
    const std::u16string& form_choice_log() const { return form_choice_log_; }
    // How many times the form tree has been walked.
    int form_walks() const { return form_walks_; }

    [[noreturn]] void report_no_skin() const;
    [[noreturn]] void report_no_kind(const std::u16string& kind) const;
    [[noreturn]] void report_no_control(const std::u16string& form, const std::u16string& control) const;
    [[noreturn]] void report_no_form(const std::u16string& form) const;

private:
    void choose_form_variant(const std::u16string& form, SkinNode& chosen);

    std::u16string path_;
    std::vector<uint8_t> buffer_;
    SkinFile file_;
    const SkinFile* header_ = nullptr;
    std::vector<PictureRef> pictures_;
    std::vector<FontRef> fonts_;
    Point screen_;
    Point work_area_;
    int scale_ = 1;

    std::u16string cached_form_;
    SkinNode cached_variant_;
    std::u16string cached_control_;
    SkinNode cached_control_node_;
    std::u16string cached_kind_;
    SkinNode cached_kind_node_;
    std::u16string form_choice_log_;
    int form_walks_ = 0;
};

class Properties {
public:
    // No skin and an empty language.
    Properties();
    Properties(const std::u16string& path, Point screen_size, Point work_area);
    ~Properties();
    Properties(const Properties&) = delete;
    Properties& operator=(const Properties&) = delete;

    // Replaces the skin with the one at path and reloads every form built on
    // this Properties; the language stays.
    void load(const std::u16string& path, Point screen_size, Point work_area);
    // A skin is present, its letters admit the device, its tag is tag (not
    // checked when empty) and a design resolution fits the screen.
    bool check_version(const std::u16string& tag, Point screen_size) const;
    bool has_skin() const { return impl_->has_skin(); }
    void refresh_forms();

    std::u16string translate(const std::u16string& key) const;
    std::u16string translate_with_default(const std::u16string& key, const std::u16string& fallback) const;
    // Reads a language file; only when it could be read does it replace the
    // language (and reload the forms).
    bool load_language(const std::u16string& path);
    const std::u16string& language_file() const { return language_file_; }

    Color get_color(const std::u16string& form, const std::u16string& control, const std::u16string& name,
                    Color fallback);
    std::u16string get_string(const std::u16string& form, const std::u16string& control, const std::u16string& name,
                              const std::u16string& fallback);
    int32_t get_int(const std::u16string& form, const std::u16string& control, const std::u16string& name,
                    int32_t fallback);
    int32_t get_scaled_int(const std::u16string& form, const std::u16string& control, const std::u16string& name,
                           int32_t fallback);
    Point get_point(const std::u16string& form, const std::u16string& control, const std::u16string& name,
                    Point fallback);
    CursorRep get_cursor(const std::u16string& form, const std::u16string& control, const std::u16string& name,
                         CursorRep fallback);
    PictureRef get_picture(const std::u16string& form, const std::u16string& control, const std::u16string& name,
                           const PictureRef& fallback);
    FontRef get_font(const std::u16string& form, const std::u16string& control, const std::u16string& name,
                     const FontRef& fallback);

    int32_t get_form_int(const std::u16string& form, const std::u16string& name, int32_t fallback);
    Point get_form_point(const std::u16string& form, const std::u16string& name, Point fallback);
    PictureRef get_form_picture(const std::u16string& form, const std::u16string& name, const PictureRef& fallback);

    int get_control_count(const std::u16string& form);
    // Entry i (0 <= i < get_control_count(form)) in creation order.
    ControlEntry get_control_entry(const std::u16string& form, int i);

    PropertiesImpl& impl() { return *impl_; }
    const PropertiesImpl& impl() const { return *impl_; }

private:
    PictureRef picture_of(const SkinNode& node, const std::u16string& name, const PictureRef& fallback) const;

    std::unique_ptr<PropertiesImpl> impl_;
    std::unique_ptr<TextMap> language_;
    std::u16string language_file_;
};

// The form layer installs the operation that reloads every live form built
// on a Properties (in the order of its form list); until then a refresh
// reloads nothing.
void set_form_reloader(std::function<void(Properties&)> reloader);

}  // namespace skin
