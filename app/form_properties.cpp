#include "app/form_properties.h"

#include "app/recordings.h"
#include "audio/codec_registry.h"
#include "foundation/file_stream.h"
#include "foundation/path.h"
#include "foundation/text.h"

namespace {

std::u16string decimal(std::int64_t value) {
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

}  // namespace

void run_properties_form(skin::Form& parent, skin::Properties& properties, const std::u16string& path) {
    FormProperties form(&parent, properties, path);
    form.do_modal();
}

FormProperties::FormProperties(skin::Form* parent, skin::Properties& properties, const std::u16string& path)
    : Form(parent, properties, u"FormProperties"),
      menu_main_(*this, u"MenuMain", skin::MODE_NORMAL),
      file_name_(*this, u"frmFileName", skin::MODE_NORMAL),
      format_(*this, u"frmFormat", skin::MODE_NORMAL),
      duration_(*this, u"frmDuration", skin::MODE_NORMAL),
      channels_(*this, u"frmChannels", skin::MODE_NORMAL),
      sample_rate_(*this, u"frmSampleRate", skin::MODE_NORMAL),
      bit_rate_(*this, u"frmBitRate", skin::MODE_NORMAL),
      bits_(*this, u"frmBits", skin::MODE_NORMAL),
      size_(*this, u"frmSize", skin::MODE_NORMAL),
      time_(*this, u"frmTime", skin::MODE_NORMAL),
      ok_(*this, u"btnOk", skin::MODE_NORMAL) {
    fill(path);
}

// The members go in reverse order, before the form.
FormProperties::~FormProperties() = default;

void FormProperties::fill(const std::u16string& path) {
    file_name_.set_text(file_name_part(path));
    const std::unique_ptr<audio::AudioFileReader> reader = audio::open_reader(path);
    // A file no reader takes (a damaged one) shows only its name; the other
    // labels keep the skin's texts.
    if (!reader) return;
    const FileInfo file(path);
    size_.set_text(size_text(static_cast<std::int64_t>(file.size())));
    const TimeStamp& created = file.creation_time();
    const TimeStamp& written = file.last_write_time();
    time_.set_text(format_file_time((written < created ? written : created).value()));
    audio::AudioSourceInfo& info = *reader->info();
    format_.set_text(reader->codec_name());
    duration_.set_text(duration_text(info.duration(), false));
    channels_.set_text(decimal(info.channels()));
    sample_rate_.set_text(decimal(info.sample_rate()));
    bit_rate_.set_text(decimal(info.bit_rate()));
    bits_.set_text(decimal(info.bits()));
}

void FormProperties::on_click_broadcast(skin::Control& sender, const skin::ClickRecord&) {
    if (&sender == &ok_) close();
}
