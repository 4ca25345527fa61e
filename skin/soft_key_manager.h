// The soft-key side of a form: what its menu bar shows is rebuilt whenever
// the commands of its soft keys change. The clients that give those
// commands register here.
#pragma once

namespace skin {

class Form;

class SoftKeyManager {
public:
    explicit SoftKeyManager(Form& form) : form_(form) {}
    SoftKeyManager(const SoftKeyManager&) = delete;
    SoftKeyManager& operator=(const SoftKeyManager&) = delete;

    Form& form() const { return form_; }
    // Marks the form's menu bar for a rebuild.
    void refresh();

private:
    Form& form_;
};

}  // namespace skin
