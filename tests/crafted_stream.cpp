/*
 * Encodes LZMA symbols chosen by the caller with an adaptive range coder. Each symbol method
 * breaks its symbol into yes-or-no decisions, which bit weighs and narrow adds to low_. Apart from
 * the end marker, symbols then update state_, kept_ and text_ as a decoder would, because the
 * contexts of the next symbol depend on them; coding has to come before those updates. Distances
 * are not checked against the text.
 */
#include "tests/crafted_stream.h"

#include <algorithm>
#include <bit>

namespace {

constexpr unsigned first_state_after_copy = 7;

} // namespace

bytes stream_header(uint8_t properties, uint64_t size, uint32_t dictionary) {
    bytes header = {properties};
    for (int shift = 0; shift < 32; shift += 8)
        header.push_back(static_cast<uint8_t>(dictionary >> shift));
    for (int shift = 0; shift < 64; shift += 8)
        header.push_back(static_cast<uint8_t>(size >> shift));
    return header;
}

bytes crafted_stream::declaring(uint64_t size, uint32_t dictionary) const {
    // The defaults lc 1, lp 2 and pb 2 give (2 * 5 + 2) * 9 + 1 = 109.
    bytes stream = stream_header(static_cast<uint8_t>((pb_ * 5 + lp_) * 9 + lc_), size, dictionary);
    stream.insert(stream.end(), low_.begin(), low_.end());
    return stream;
}

crafted_stream& crafted_stream::literals(const std::string& text) {
    for (const uint8_t byte : text) {
        bit({"is copy", state_, position(pb_)}, false);
        // With lc 1 and lp 2, position 5 after the byte 0x80 gives 1 << 1 | 1, so row 3.
        const unsigned row = position(lp_) << lc_ | byte_back(1) >> (8 - lc_);
        // Straight after a copy, the byte that would have come next guides the bits until one
        // differs from it.
        bool guided = state_ >= first_state_after_copy;
        // The leading 1 marks the depth, so prefixes such as 0 and 00 get different nodes, 2 and
        // 4.
        unsigned node = 1;
        for (int i = 7; i >= 0; --i) {
            const bool value = byte >> i & 1, guide = byte_back(kept_[0]) >> i & 1;
            bit({!guided ? "literal"
                 : guide ? "literal, guide 1"
                         : "literal, guide 0",
                 row, node},
                value);
            guided = guided && guide == value;
            node = node * 2 + value;
        }
        // The result is below 7 from every state, so a literal after a literal is unguided.
        state_ = state_ < 4 ? 0 : state_ < 10 ? state_ - 3 : state_ - 6;
        text_ += static_cast<char>(byte);
    }
    return *this;
}

crafted_stream& crafted_stream::match(uint32_t distance, unsigned length) {
    start_copy(false);
    coded_length("match", length);
    coded_distance(distance - 1, length);
    // The newest distance goes in front and the oldest of the four drops out.
    std::shift_right(kept_, kept_ + 4, 1);
    kept_[0] = distance;
    state_ = state_ < first_state_after_copy ? 7 : 10;
    copy(length);
    return *this;
}

crafted_stream& crafted_stream::long_repeat(unsigned kept, unsigned length) {
    start_copy(true);
    // Kept distances 0, 1, 2 and 3 are spelled 0, 10, 110 and 111.
    for (unsigned i = 0; i <= std::min(kept, 2u); ++i)
        bit({"older than", state_, i}, kept > i);
    if (kept == 0)
        bit({"is long", state_, position(pb_)}, true);
    coded_length("repeat", length);
    // Moves the chosen distance to the front and keeps the others in order: with kept 2, a b c d
    // becomes c a b d.
    std::rotate(kept_, kept_ + kept, kept_ + kept + 1);
    state_ = state_ < first_state_after_copy ? 8 : 11;
    copy(length);
    return *this;
}

crafted_stream& crafted_stream::short_repeat() {
    start_copy(true);
    bit({"older than", state_, 0}, false);
    bit({"is long", state_, position(pb_)}, false);
    state_ = state_ < first_state_after_copy ? 9 : 11;
    copy(1);
    return *this;
}

crafted_stream& crafted_stream::end_marker() {
    // The coded distance 0xffffffff is what marks the end; no bytes are copied and the state stays
    // as it was.
    start_copy(false);
    coded_length("match", 2);
    coded_distance(0xffffffff, 2);
    return *this;
}

void crafted_stream::start_copy(bool repeat) {
    bit({"is copy", state_, position(pb_)}, true);
    bit({"is repeat", state_, 0}, repeat);
}

void crafted_stream::coded_length(const std::string& table, unsigned length) {
    // Lengths 2 to 9 and 10 to 17 take three bits, 18 to 273 take eight. Length 20 sends 1, 1 and
    // then the value 2.
    bit({table + " length over", 9, 0}, length > 9);
    if (length <= 9)
        return tree(table + " length from 2", position(pb_), 3, length - 2);
    bit({table + " length over", 17, 0}, length > 17);
    if (length <= 17)
        return tree(table + " length from 10", position(pb_), 3, length - 10);
    tree(table + " length from 18", 0, 8, length - 18);
}

// `distance` counts from 0 here. Its slot gives its top two bits and how many more follow.
void crafted_stream::coded_distance(uint32_t distance, unsigned length) {
    // For distance 100, seven bits wide, more is 5 and the slot is 2 * 5 + 3 = 13. Distances below
    // 4 are their own slot and need no further bits.
    const unsigned more = distance < 4 ? 0 : std::bit_width(distance) - 2;
    const unsigned slot = 2 * more + (distance >> more);
    tree("slot", std::min(length - 2, 3u), 6, slot);
    if (slot < 14)
        return tree("near distance", slot, more, distance, true);
    // Middle bits are coded at even odds, highest first; the last four go through the tree, lowest
    // first.
    for (unsigned i = more - 1; i >= 4; --i)
        narrow(distance >> i & 1 ? range_ / 2 : 0, range_ / 2);
    tree("far distance", 0, 4, distance, true);
}

void crafted_stream::tree(const std::string& table, unsigned row, unsigned bits, unsigned value,
                          bool low_first) {
    for (unsigned i = 0, node = 1; i < bits; ++i) {
        const bool next = value >> (low_first ? i : bits - 1 - i) & 1;
        bit({table, row, node}, next);
        node = node * 2 + next;
    }
}

void crafted_stream::bit(const context& where, bool value) {
    // A context starts at 1024 of 2048, so at even odds, and moves by 1/32 of the way: to 992
    // after a 1, to 1056 after a 0. Rounding stops it at 31 and 2017, so neither value ever
    // becomes impossible.
    uint32_t& chance_of_0 = probabilities_.try_emplace(where, 1024).first->second;
    const uint32_t split = range_ / 2048 * chance_of_0;
    if (value) {
        narrow(split, range_ - split);
        chance_of_0 -= chance_of_0 / 32;
    } else {
        narrow(0, split);
        chance_of_0 += (2048 - chance_of_0) / 32;
    }
}

void crafted_stream::narrow(uint32_t skipped, uint32_t range) {
    uint64_t carry = skipped;
    // The carry ends before the first digit because low_ plus range_ never grows past its starting
    // bound.
    for (auto digit = low_.rbegin(); carry != 0; ++digit, carry >>= 8) {
        carry += *digit;
        *digit = static_cast<uint8_t>(carry);
    }
    range_was_low_ = range < 1 << 24;
    range_ = range_was_low_ ? range << 8 : range;
    // The extra digit scales low_ by 256 along with the range. One step is enough, since neither
    // part of a split falls below 1 << 16.
    if (range_was_low_)
        low_.push_back(0);
}

void crafted_stream::copy(unsigned length) {
    // Going byte by byte lets a copy overlap itself: distance 1 and length 3 after "a" append
    // "aaa".
    while (length-- > 0)
        text_ += static_cast<char>(byte_back(kept_[0]));
}

uint8_t crafted_stream::byte_back(uint32_t distance) const {
    // Distances before the start read as 0, which the very first literal relies on.
    return distance <= text_.size() ? static_cast<uint8_t>(text_[text_.size() - distance]) : 0;
}

unsigned crafted_stream::position(unsigned bits) const {
    return static_cast<unsigned>(text_.size() % (1u << bits));
}
