#include "platform/gdi/gdi_objects.h"

#include "platform/display/display.h"

#include <algorithm>
#include <unordered_map>

namespace ce::gdi {
namespace {

struct HandleTable {
    std::unordered_map<std::uintptr_t, std::unique_ptr<GdiObject>> objects;
    // Handles are never reused within a process, so a stale one stays invalid.
    std::uintptr_t next = 0x10000;
};

HandleTable& table() {
    static HandleTable* t = new HandleTable;  // outlives static destructors
    return *t;
}

}  // namespace

std::recursive_mutex& gdi_mutex() {
    static std::recursive_mutex* m = new std::recursive_mutex;
    return *m;
}

HGDIOBJ add_object(std::unique_ptr<GdiObject> object) {
    std::lock_guard lock(gdi_mutex());
    auto& t = table();
    std::uintptr_t id = t.next;
    t.next += 4;
    t.objects.emplace(id, std::move(object));
    return reinterpret_cast<HGDIOBJ>(id);
}

GdiObject* find_object(HGDIOBJ handle) {
    std::lock_guard lock(gdi_mutex());
    auto& t = table();
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == t.objects.end() ? nullptr : it->second.get();
}

void remove_object(HGDIOBJ handle) {
    std::lock_guard lock(gdi_mutex());
    table().objects.erase(reinterpret_cast<std::uintptr_t>(handle));
}

RECT intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (is_empty(r)) r = RECT{r.left, r.top, r.left, r.top};
    return r;
}

RECT effective_clip(const DcObject& dc) {
    if (!dc.surface) return RECT{};
    RECT r = intersect(dc.bounds, RECT{0, 0, dc.surface->width(), dc.surface->height()});
    if (dc.clip) {
        RECT c{dc.clip->left + dc.origin.x, dc.clip->top + dc.origin.y, dc.clip->right + dc.origin.x,
               dc.clip->bottom + dc.origin.y};
        r = intersect(r, c);
    }
    return r;
}

int screen_bits_per_pixel() {
    return display().config().depth;
}

}  // namespace ce::gdi
