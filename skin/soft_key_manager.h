// The soft-key side of a form: the clients that give the commands of its
// two soft keys (or its toolbar), kept in priority order, and the content
// of each key built from them. Whenever the clients change, the form's menu
// bar is marked for a rebuild.
#pragma once

#include "skin/menu_item.h"
#include "skin/soft_key_client.h"

#include <vector>

namespace skin {

class Control;
class Form;

class SoftKeyManager {
public:
    explicit SoftKeyManager(Form& form) : form_(form) {}
    SoftKeyManager(const SoftKeyManager&) = delete;
    SoftKeyManager& operator=(const SoftKeyManager&) = delete;

    Form& form() const { return form_; }

    // Adds the client (once) in priority order, equal priorities in the
    // order of registration, and refreshes.
    void register_client(SoftKeyClient& client);
    // Removes every entry of the client and refreshes.
    void unregister_client(SoftKeyClient& client);
    // Marks the form's menu bar for a rebuild.
    void refresh();

    // Fill a root item with the content of the left or the right soft key.
    void left_key(MenuItem& root);
    void right_key(MenuItem& root);
    // Lets every client whose item has the root's id fill the root.
    void build_submenu(MenuItem& root);

    const std::vector<SoftKeyClient*>& clients() const { return clients_; }

private:
    Form& form_;
    std::vector<SoftKeyClient*> clients_;
    // The owner each client's items name, taken while it registered: a
    // client that leaves may be half destroyed and is not asked again.
    std::vector<Control*> owners_;
};

}  // namespace skin
