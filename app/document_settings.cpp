// The document's eight settings in the settings file.
#include "app/document.h"

#include "app/settings_file.h"
#include "foundation/path.h"

namespace {

int32_t boost_factor(unsigned level) {
    switch (level) {
    case 1:
        return 2;
    case 2:
        return 4;
    case 3:
        return 8;
    default:
        return 1;
    }
}

}  // namespace

void Document::load_settings() {
    SettingsFile file(settings_path());
    const bool stored_auto_record = file.read_bool(u"AutoRecord", false);
    speaker = file.read_bool(u"Speaker", false);
    screen_off = file.read_unsigned(u"ScreenOff", 0);
    format = file.read_unsigned(u"Format", 1);
    boost = file.read_unsigned(u"Boost", 0);
    const double volume = file.read_double(u"Volume", 1.0);
    const double vas_level = file.read_double(u"VasLevel", 0.0);
    store_path = file.read_string(u"StorePath", get_expanded_path(u"%my_documents%/My Voxtrel"));

    set_boost(boost);
    // On only when the notification could be registered: a switch shown on
    // while no call would be recorded is worse than one shown off.
    auto_record = false;
    set_auto_record(stored_auto_record);
    player.set_volume(volume);
    level_meter.set_threshold(vas_level);
}

void Document::save_settings() {
    SettingsFile file(settings_path());
    file.write_bool(u"AutoRecord", auto_record);
    file.write_bool(u"Speaker", speaker);
    file.write_unsigned(u"ScreenOff", screen_off);
    file.write_unsigned(u"Format", format);
    file.write_unsigned(u"Boost", boost);
    file.write_double(u"Volume", player.volume());
    file.write_double(u"VasLevel", level_meter.threshold());
    file.write_string(u"StorePath", store_path);
}

void Document::set_boost(unsigned level) {
    boost = level;
    boost_filter.set_factor(boost_factor(level));
}
