// The recorder's main form, made hidden: the start shows it unless it was
// started for a call.
#pragma once

#include <memory>

namespace skin {
class Form;
class Properties;
}  // namespace skin

namespace program {

std::unique_ptr<skin::Form> make_main_form(skin::Properties& properties);

}  // namespace program
