#include "app/program/main_form.h"

#include "foundation/log.h"
#include "platform/system/clock.h"
#include "skin/form.h"
#include "skin/form_impl.h"

namespace program {
namespace {

// Until the recorder's own main form is built, the skin's "FormMain" stands
// in for it: a plain form that notes what a second start hands over and
// comes to the front.
class StandInMainForm : public skin::Form {
public:
    StandInMainForm(std::unique_ptr<skin::FormImpl> window, skin::Properties& properties)
        : Form(nullptr, std::move(window), properties, u"FormMain") {}
    void on_other_instance_started(const std::u16string& command_line) override {
        get_log() << u"on_other_instance_started " << command_line << u" " << unsigned(ce::GetTickCount()) << u"\n";
        show(true);
        Form::on_other_instance_started(command_line);
    }
};

}  // namespace

std::unique_ptr<skin::Form> make_main_form(skin::Properties& properties) {
    return std::make_unique<StandInMainForm>(skin::FormImpl::create(nullptr, properties, u"FormMain", false),
                                             properties);
}

}  // namespace program
