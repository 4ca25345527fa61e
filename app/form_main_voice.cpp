#include "app/form_main_voice.h"

VoiceGate::VoiceGate(audio::LevelMeter& meter, audio::DurationMeter& next) : meter_(meter), next_(next) {}

VoiceGate::~VoiceGate() {
    if (is_closed()) audio::connect(&meter_, &next_);
}

void VoiceGate::on_data(const audio::AudioBuffer& buffer) {
    // The meter measured this buffer before handing it over: still silent
    // means it is part of the pause that is left out.
    if (meter_.is_silence()) return;
    audio::connect(&meter_, &next_);
    next_.on_data(buffer);
}

bool VoiceGate::apply() {
    if (meter_.is_silence()) {
        if (meter_.sink() == &next_) {
            audio::connect(&meter_, this);
            return true;
        }
        return false;
    }
    if (meter_.sink() != &next_) audio::connect(&meter_, &next_);
    return false;
}
