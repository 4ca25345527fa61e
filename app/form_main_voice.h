// Voice activation: while the level meter hears silence, what it passes on
// goes to the gate instead of the duration meter, and the gate drops it. The
// first buffer that is loud again links the meter straight back and goes on
// itself, so the speech that ends a silence is never lost; the periodic
// update only closes the gate and opens it when it was left closed.
#pragma once

#include "audio/chain.h"
#include "audio/meters.h"

class VoiceGate : public audio::Consumer {
public:
    VoiceGate(audio::LevelMeter& meter, audio::DurationMeter& next);
    // Gives the meter its direct link back when the gate still holds it.
    ~VoiceGate() override;

    // On the recorder's thread, under the meter's and the gate's locks.
    void on_data(const audio::AudioBuffer& buffer) override;
    // The update's step, on the GUI thread; true when it closed the gate.
    bool apply();
    bool is_closed() const { return meter_.sink() == this; }

private:
    audio::LevelMeter& meter_;
    audio::DurationMeter& next_;
};
