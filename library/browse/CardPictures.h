#pragma once
// Pictures at the size a grid card shows them. A kept picture stays undecoded in the
// history; when a card first needs it, a copy is decoded, scaled down to the card's pixels
// and kept for the most recently shown cards only, so a long history neither holds every
// picture decoded nor rescales full pictures on every frame.

#include "platform/graphics/Picture.h"

#include <cstddef>
#include <list>

namespace qm {

class CardPictures {
public:
    static constexpr size_t kDefaultCapacity = 64;

    explicit CardPictures(size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

    // `picture` as `pixelWidth` pixels wide (same size in points, aspect kept); the
    // picture itself when it is empty, no wider, or the width is unknown (0).
    Picture forCard(const Picture& picture, int pixelWidth);

    size_t size() const { return entries_.size(); }
    size_t capacity() const { return capacity_; }

    // The scaled copy, made now and not kept.
    static Picture scaled(const Picture& picture, int pixelWidth);

private:
    struct Entry {
        Picture source;
        int pixelWidth;
        Picture card;
    };
    size_t capacity_;
    std::list<Entry> entries_; // most recently used first
};

} // namespace qm
