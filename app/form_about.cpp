#include "app/form_about.h"

#include "app/document.h"
#include "foundation/log.h"
#include "platform/kernel/handles.h"
#include "platform/process/shell_execute.h"
#include "skin/properties.h"

namespace {

void log_step(const char16_t* line) {
    get_log() << line;
    get_log().flush();
}

}  // namespace

std::u16string about_product_text() {
    return u"QUARN Voxtrel 1.01";
}

void open_url(const std::u16string& address) {
    ce::SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.fMask = ce::SEE_MASK_NOCLOSEPROCESS;
    info.hwnd = nullptr;
    info.lpVerb = u"open";
    info.lpFile = u"iexplore.exe";
    info.lpParameters = address.c_str();
    info.nShow = 1;
    ce::ShellExecuteEx(&info);
    // The browser runs on its own; the handle is of no use here, and kept
    // it would pile up one per tap on a link.
    if (info.hProcess) ce::CloseHandle(info.hProcess);
}

void run_about_form(skin::Form& parent) {
    Document& document = *Document::instance();
    if (!document.load_dialogs_skin(&parent)) return;
    FormAbout form(&parent, *document.dialogs_properties, u"FormAbout", about_product_text());
    form.do_modal();
}

AboutContainer::AboutContainer(FormAbout& form, const std::u16string& product_text)
    : form_(form),
      product_(form, u"frmProduct", skin::MODE_NORMAL),
      logo_(form, u"frmLOGO", skin::MODE_NORMAL),
      logo_link_(form, u"btnLOGO", skin::MODE_NORMAL),
      company_link_(form, u"btnQUARN", skin::MODE_NORMAL),
      product_text_(product_text) {
    logo_link_.set_want_focus(false);
    company_link_.set_want_focus(false);
    product_.set_text(product_text_);
    log_step(u"FormAbout 111\n");
}

AboutContainer::~AboutContainer() = default;

void AboutContainer::on_click(skin::Control& control) {
    if (&control == &logo_link_)
        open_url(form_.properties().translate(u"LOGO_URL"));
    else if (&control == &company_link_)
        open_url(form_.properties().translate(u"QUARN_URL"));
}

FormAbout::FormAbout(skin::Form* parent, skin::Properties& properties, const std::u16string& form_name,
                     const std::u16string& product_text)
    : Form(parent, properties, form_name),
      content_(*this, product_text),
      menu_main_(*this, u"MenuMain", skin::MODE_NORMAL) {
    log_step(u"FormAbout 1\n");
    close_.emplace(*this, u"btnClose", skin::MODE_NORMAL);
    exit_.emplace(*this, u"btnExit", skin::MODE_NORMAL);
    close_->set_want_focus(false);
    exit_->set_want_focus(false);
    log_step(u"FormAbout 2\n");
    log_step(u"FormAbout 3\n");
}

FormAbout::~FormAbout() = default;

void FormAbout::on_click_broadcast(skin::Control& sender, const skin::ClickRecord&) {
    if (&sender == &*close_ || &sender == &*exit_) close();
    content_.on_click(sender);
}
