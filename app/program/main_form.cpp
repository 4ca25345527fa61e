#include "app/program/main_form.h"

#include "app/form_main.h"
#include "skin/form_impl.h"

namespace program {

std::unique_ptr<skin::Form> make_main_form(skin::Properties& properties) {
    return std::make_unique<FormMain>(skin::FormImpl::create(nullptr, properties, u"FormMain", false), properties);
}

}  // namespace program
