// Process-wide sharing of decoded pictures: one Picture per (scale, base
// name), kept while some PictureRef uses it. A PictureRef adds the source
// geometry that decides how its picture is drawn and hit-tested.
#pragma once

#include "skin/picture.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace skin {

class Canvas;

// Counts live PictureRefs: the first creates the cache, the last deletes it.
class PictureCacheUser {
protected:
    PictureCacheUser();
    PictureCacheUser(const PictureCacheUser&);
    PictureCacheUser& operator=(const PictureCacheUser&) { return *this; }
    ~PictureCacheUser();
};

class PictureCache {
public:
    struct Entry {
        std::pair<int, std::u16string> key;  // scale, base name
        int use_count = 0;
        std::unique_ptr<Picture> picture;
    };

    // The entry for (scale, base name), loaded on first use; its use count
    // rises by one.
    static Entry* get_or_load(const std::u16string& base, int scale);
    // Lowers the use count; at 0 the picture and its bitmaps go.
    static void release(Entry* entry);

    // Whether the cache exists (some PictureRef lives) and how many entries.
    static bool exists();
    static std::size_t entry_count();

private:
    friend class PictureCacheUser;
    using Map = std::map<std::pair<int, std::u16string>, Entry>;
    static Map* map_;
    static long users_;
};

class PictureRef : public PictureCacheUser {
public:
    // No picture, every point (0, 0), tiled.
    PictureRef() = default;
    PictureRef(const PictureRef& other);
    PictureRef& operator=(const PictureRef& other);
    ~PictureRef();

    // A reference to the picture of base name at scale, loaded on first use,
    // covering the whole picture.
    static PictureRef load(const std::u16string& base, bool stretch, int scale);

    const Picture* picture() const { return entry_ ? entry_->picture.get() : nullptr; }
    // outer max - outer min.
    Point size() const { return outer_max_ - outer_min_; }
    // (left + right border, top + bottom border).
    Point border_size() const { return outer_max_ + inner_min_ - inner_max_ - outer_min_; }

    Point outer_min() const { return outer_min_; }
    Point inner_min() const { return inner_min_; }
    Point inner_max() const { return inner_max_; }
    Point outer_max() const { return outer_max_; }
    bool stretch() const { return stretch_; }
    void set_outer_min(Point p) { outer_min_ = p; }
    void set_inner_min(Point p) { inner_min_ = p; }
    void set_inner_max(Point p) { inner_max_ = p; }
    void set_outer_max(Point p) { outer_max_ = p; }
    void set_stretch(bool stretch) { stretch_ = stretch; }

    // Draws into (position, position + size); false when there is nothing
    // to draw.
    bool draw(Canvas& canvas, Point position, Point size) const;
    // True without a picture, else the picture's hit test for the rectangle.
    bool is_transparent_at(Point point, Point position, Point size) const;

    void release();

private:
    PictureCache::Entry* entry_ = nullptr;
    Point outer_min_, inner_min_, inner_max_, outer_max_;
    bool stretch_ = false;
};

}  // namespace skin
