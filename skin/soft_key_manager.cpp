#include "skin/soft_key_manager.h"

#include "skin/control.h"
#include "skin/form.h"
#include "skin/form_impl.h"
#include "skin/properties.h"

#include <algorithm>

namespace skin {

namespace {

void give_owner(MenuItem& item, Control* owner) {
    for (MenuItem& child : item.children) {
        if (!child.owner) child.owner = owner;
        give_owner(child, owner);
    }
}

// Adds what one client contributes to a key's root: its item as it stands,
// or the children its owner fills in on demand (spread out, or kept as one
// submenu entry when whole is set).
void add_client(MenuItem& root, SoftKeyClient& client, bool whole) {
    MenuItem item = client.menu_item();
    if (!client.is_submenu()) {
        root.children.push_back(item);
    } else {
        if (item.owner) item.owner->on_menu_build_broadcast(item);
        if (whole) {
            root.children.push_back(item);
        } else {
            for (const MenuItem& child : item.children) root.children.push_back(child);
            if (root.caption.empty()) root.caption = item.caption;
        }
    }
    give_owner(root, item.owner);
}

bool is_token(const std::u16string& kind) {
    return kind == kind_smartphone_ok || kind == kind_smartphone_menu || kind == kind_smartphone_tab;
}

// One command runs directly from the key; several open as a menu under the
// key's caption.
void finish_key(MenuItem& root, Form& form, const char16_t* caption_key, const char16_t* caption_default) {
    if (root.children.size() == 1) {
        const MenuItem only = root.children[0];
        root = only;
    } else if (root.children.size() > 1 && root.caption.empty()) {
        root.caption = form.properties().translate_with_default(caption_key, caption_default);
    }
}

}  // namespace

void SoftKeyManager::register_client(SoftKeyClient& client) {
    if (std::find(clients_.begin(), clients_.end(), &client) == clients_.end()) {
        // After every client of the same priority, so equal priorities keep
        // the order in which they came.
        const int32_t priority = client.priority();
        const auto at = std::find_if(clients_.begin(), clients_.end(),
                                     [priority](SoftKeyClient* c) { return c->priority() > priority; });
        owners_.insert(owners_.begin() + (at - clients_.begin()), client.menu_item().owner);
        clients_.insert(at, &client);
    }
    refresh();
}

void SoftKeyManager::unregister_client(SoftKeyClient& client) {
    for (size_t i = clients_.size(); i-- > 0;) {
        if (clients_[i] != &client) continue;
        Control* owner = owners_[i];
        clients_.erase(clients_.begin() + std::ptrdiff_t(i));
        owners_.erase(owners_.begin() + std::ptrdiff_t(i));
        // The bar's commands for this client must not reach its owner once
        // it has left (it may be going away), even before the next rebuild.
        if (!owner) continue;
        if (FormImpl* impl = FormImpl::from_window(form_.window()))
            if (MenuManager* menus = impl->menu_manager()) menus->forget_owner(*owner);
    }
    refresh();
}

void SoftKeyManager::refresh() {
    form_.update_soft_keys();
}

void SoftKeyManager::left_key(MenuItem& root) {
    // A client may unregister itself while its owner fills its menu; walk a
    // copy.
    const std::vector<SoftKeyClient*> clients = clients_;
    for (SoftKeyClient* client : clients)
        if (client->kind() == kind_smartphone_ok) add_client(root, *client, false);
    finish_key(root, form_, u"menuSoftButtonOk", u"Action");
}

void SoftKeyManager::right_key(MenuItem& root) {
    const std::vector<SoftKeyClient*> clients = clients_;
    for (SoftKeyClient* client : clients)
        if (!is_token(client->kind())) add_client(root, *client, true);
    for (SoftKeyClient* client : clients)
        if (client->kind() == kind_smartphone_menu) add_client(root, *client, false);
    for (SoftKeyClient* client : clients) {
        if (client->kind() != kind_smartphone_tab) continue;
        root.children.add_separator();
        add_client(root, *client, false);
        root.children.add_separator();
    }
    finish_key(root, form_, u"menuSoftButtonMenu", u"Menu");
}

void SoftKeyManager::build_submenu(MenuItem& root) {
    const std::vector<SoftKeyClient*> clients = clients_;
    for (SoftKeyClient* client : clients) {
        MenuItem item = client->menu_item();
        if (item.id != root.id) continue;
        if (item.owner) item.owner->on_menu_build_broadcast(root);
        give_owner(root, item.owner);
    }
}

}  // namespace skin
