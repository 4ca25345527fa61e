#include "app/form_message.h"

FormMessage::FormMessage(skin::Form* parent, skin::Properties& properties, const std::u16string& caption,
                         const std::u16string& text, const std::u16string& form_name)
    : Form(parent, properties, form_name),
      menu_main_(*this, u"MenuMain", skin::MODE_NORMAL),
      caption_(*this, u"btnCaption", skin::MODE_NORMAL),
      text_(*this, u"frmText", skin::MODE_NORMAL) {
    // The caption is a heading, not an answer: it must not take the focus
    // from the buttons that answer.
    caption_.set_want_focus(false);
    caption_.set_text(caption);
    text_.set_text(text);
}

FormMessage::~FormMessage() = default;

void FormMessage::on_click_broadcast(skin::Control& sender, const skin::ClickRecord&) {
    if (&sender == &caption_) return;
    result_ = sender.name();
    close();
}

std::u16string show_message(FormMessage& form) {
    form.do_modal();
    return form.result();
}
