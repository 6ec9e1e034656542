// Spells out LZMA streams symbol by symbol, including ones that no real encoder would write.
#pragma once

#include "startup/host/places.h"

#include <map>
#include <string>
#include <tuple>

// A 13-byte header.
bytes stream_header(uint8_t properties, uint64_t size, uint32_t dictionary = 1 << 16);

class crafted_stream {
public:
    explicit crafted_stream(unsigned lc = 1, unsigned lp = 2, unsigned pb = 2)
        : lc_(lc), lp_(lp), pb_(pb) {}

    // Distance 1 is the byte produced last. Lengths run from 2 to 273.
    crafted_stream& literals(const std::string& text);
    crafted_stream& match(uint32_t distance, unsigned length);
    crafted_stream& long_repeat(unsigned kept, unsigned length); // kept distance 0 to 3
    crafted_stream& short_repeat();
    crafted_stream& end_marker();

    // The whole stream. Its coded data is exactly as long as decoding every symbol requires.
    bytes declaring(uint64_t size, uint32_t dictionary = 1 << 16) const;
    bytes whole() const { return declaring(text_.size()); }

    // What the symbols stand for.
    const std::string& text() const { return text_; }

    // True if the last coded byte is there only because the last symbol left the range low.
    bool ends_with_low_range() const { return range_was_low_; }

private:
    // A probability is found by the name of its table and up to two indices.
    using context = std::tuple<std::string, unsigned, unsigned>;

    void narrow(uint32_t skipped, uint32_t range);
    void bit(const context& where, bool value);
    void tree(const std::string& table, unsigned row, unsigned bits, unsigned value,
              bool low_first = false);
    void start_copy(bool repeat);
    void coded_length(const std::string& table, unsigned length);
    void coded_distance(uint32_t distance, unsigned length);
    void copy(unsigned length);
    uint8_t byte_back(uint32_t distance) const;
    unsigned position(unsigned bits) const;

    unsigned lc_, lp_, pb_;
    unsigned state_ = 0;
    uint32_t kept_[4] = {1, 1, 1, 1};
    std::string text_;

    std::map<context, uint32_t> probabilities_;
    bytes low_ = bytes(5); // the interval's lower end as one big-endian number: the coded data
    uint32_t range_ = 0xffffffff;
    bool range_was_low_ = false;
};
