#include "skin/picture_cache.h"

namespace skin {

PictureCache::Map* PictureCache::map_ = nullptr;
long PictureCache::users_ = 0;

PictureCacheUser::PictureCacheUser() {
    if (PictureCache::users_++ == 0) PictureCache::map_ = new PictureCache::Map;
}

PictureCacheUser::PictureCacheUser(const PictureCacheUser&) : PictureCacheUser() {}

PictureCacheUser::~PictureCacheUser() {
    if (--PictureCache::users_ == 0) {
        delete PictureCache::map_;
        PictureCache::map_ = nullptr;
    }
}

PictureCache::Entry* PictureCache::get_or_load(const std::u16string& base, int scale) {
    auto key = std::make_pair(scale, base);
    auto it = map_->find(key);
    if (it == map_->end()) {
        it = map_->emplace(key, Entry{key, 0, nullptr}).first;
        it->second.picture = std::make_unique<Picture>(base, scale);
    }
    ++it->second.use_count;
    return &it->second;
}

void PictureCache::release(Entry* entry) {
    if (!entry || --entry->use_count > 0) return;
    const auto key = entry->key;  // the entry goes with its own key
    map_->erase(key);
}

bool PictureCache::exists() {
    return map_ != nullptr;
}

std::size_t PictureCache::entry_count() {
    return map_ ? map_->size() : 0;
}

PictureRef::PictureRef(const PictureRef& other)
    : PictureCacheUser(other),
      entry_(other.entry_),
      outer_min_(other.outer_min_),
      inner_min_(other.inner_min_),
      inner_max_(other.inner_max_),
      outer_max_(other.outer_max_),
      stretch_(other.stretch_) {
    if (entry_) ++entry_->use_count;
}

PictureRef& PictureRef::operator=(const PictureRef& other) {
    if (entry_ != other.entry_) {
        if (other.entry_) ++other.entry_->use_count;
        PictureCache::release(entry_);
        entry_ = other.entry_;
    }
    outer_min_ = other.outer_min_;
    inner_min_ = other.inner_min_;
    inner_max_ = other.inner_max_;
    outer_max_ = other.outer_max_;
    stretch_ = other.stretch_;
    return *this;
}

PictureRef::~PictureRef() {
    release();
}

PictureRef PictureRef::load(const std::u16string& base, bool stretch, int scale) {
    PictureRef ref;
    ref.entry_ = PictureCache::get_or_load(base, scale);
    const Picture& picture = *ref.entry_->picture;
    ref.outer_max_ = ref.inner_max_ = {picture.width(), picture.height()};
    ref.stretch_ = stretch;
    return ref;
}

bool PictureRef::draw(Canvas& canvas, Point position, Point size) const {
    const Picture* p = picture();
    if (!p) return false;
    return p->draw(canvas, position, position + size, *this);
}

bool PictureRef::is_transparent_at(Point point, Point position, Point size) const {
    const Picture* p = picture();
    if (!p) return true;
    return p->is_transparent_at(point, position, position + size, *this);
}

void PictureRef::release() {
    PictureCache::release(entry_);
    entry_ = nullptr;
}

}  // namespace skin
