#include "output/exact_decimal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace zuq {
namespace {

constexpr int kBias = 16383 + 63;   // |x| = significand * 2^(exponent field - kBias)

// |x| 10^s for kMaxSignificantDigits digits has at most about 38650 bits.
constexpr size_t kWords = 1280;

// A natural number, least significant 32-bit word first; `size` words in use, the top one not 0.
struct Natural {
    uint32_t word[kWords];
    size_t size = 0;
};

constexpr uint32_t kPowersOfFive[] = {1,       5,        25,        125,        625,       3125,      15625,
                                      78125,   390625,   1953125,   9765625,    48828125,  244140625, 1220703125};
constexpr int kLargestFivePower = 13;   // 5^13 is the largest power of five in a word
constexpr uint32_t kBillion = 1000000000;

void Set(Natural& n, uint64_t value) {
    n.word[0] = static_cast<uint32_t>(value);
    n.word[1] = static_cast<uint32_t>(value >> 32);
    n.size = n.word[1] ? 2 : n.word[0] ? 1 : 0;
}

void Multiply(Natural& n, uint32_t factor) {
    uint64_t carry = 0;
    for (size_t i = 0; i < n.size; ++i) {
        const uint64_t t = uint64_t{n.word[i]} * factor + carry;
        n.word[i] = static_cast<uint32_t>(t);
        carry = t >> 32;
    }
    if (carry) n.word[n.size++] = static_cast<uint32_t>(carry);
}

// n := n div divisor; returns the remainder.
uint32_t Divide(Natural& n, uint32_t divisor) {
    uint64_t rest = 0;
    for (size_t i = n.size; i-- > 0;) {
        const uint64_t t = rest << 32 | n.word[i];
        n.word[i] = static_cast<uint32_t>(t / divisor);
        rest = t % divisor;
    }
    while (n.size && n.word[n.size - 1] == 0) --n.size;
    return static_cast<uint32_t>(rest);
}

void ShiftLeft(Natural& n, unsigned bits) {
    if (n.size == 0) return;
    const size_t words = bits / 32;
    const unsigned part = bits % 32;
    n.word[n.size + words] = 0;
    for (size_t i = n.size; i-- > 0;) {
        const uint64_t t = uint64_t{n.word[i]} << part;
        n.word[i + words + 1] |= static_cast<uint32_t>(t >> 32);
        n.word[i + words] = static_cast<uint32_t>(t);
    }
    std::fill(n.word, n.word + words, 0u);
    n.size += words + 1;
    while (n.size && n.word[n.size - 1] == 0) --n.size;
}

// n := n div 2^bits; true when a 1 bit was dropped.
bool ShiftRight(Natural& n, unsigned bits) {
    const size_t words = bits / 32;
    const unsigned part = bits % 32;
    if (words >= n.size) {
        const bool dropped = n.size != 0;
        n.size = 0;
        return dropped;
    }
    bool dropped = (n.word[words] & ((uint32_t{1} << part) - 1)) != 0;
    for (size_t i = 0; i < words; ++i) dropped |= n.word[i] != 0;
    for (size_t i = words; i < n.size; ++i) {
        const uint64_t pair = (i + 1 < n.size ? uint64_t{n.word[i + 1]} << 32 : 0) | n.word[i];
        n.word[i - words] = static_cast<uint32_t>(pair >> part);
    }
    n.size -= words;
    while (n.size && n.word[n.size - 1] == 0) --n.size;
    return dropped;
}

void MultiplyByPowerOfFive(Natural& n, int power) {
    for (; power >= kLargestFivePower; power -= kLargestFivePower) Multiply(n, kPowersOfFive[kLargestFivePower]);
    Multiply(n, kPowersOfFive[power]);
}

// n := n div 5^power; true when the division left a remainder.
bool DivideByPowerOfFive(Natural& n, int power) {
    bool rest = false;
    for (; power >= kLargestFivePower; power -= kLargestFivePower) rest |= Divide(n, kPowersOfFive[kLargestFivePower]) != 0;
    return Divide(n, kPowersOfFive[power]) != 0 || rest;
}

// The decimal digits of n, without leading zeros, into `digits` (room for `room` characters);
// returns how many. n is used up.
size_t ToDecimal(Natural& n, char* digits, size_t room) {
    char* p = digits + room;
    while (n.size) {
        uint32_t chunk = Divide(n, kBillion);
        for (int i = 0; i < 9; ++i, chunk /= 10) *--p = static_cast<char>('0' + chunk % 10);
    }
    while (p < digits + room && *p == '0') ++p;
    const size_t length = static_cast<size_t>(digits + room - p);
    std::memmove(digits, p, length);
    return length;
}

// Keeps the first `count` of the `length` digits (length > count), rounded to nearest with ties to
// even; `inexact` tells that non-zero digits follow the last one. True when 9...9 became 10...0.
bool RoundToNearestEven(char* digits, size_t length, size_t count, bool inexact) {
    const bool beyondHalf = inexact || std::any_of(digits + count + 1, digits + length, [](char c) { return c != '0'; });
    const char next = digits[count];
    const bool odd = (digits[count - 1] - '0') % 2 != 0;
    if (next < '5' || (next == '5' && !beyondHalf && !odd)) return false;
    size_t i = count;
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) return digits[0] = '1', true;
    ++digits[i - 1];
    return false;
}

}  // namespace

int SignificantDigits(const Extended& x, int count, char* digits) {
    count = std::clamp(count, 1, kMaxSignificantDigits);
    const int exponent2 = std::max<int>(x.exponent(), 1) - kBias;   // denormals share the smallest
    const int bits = 64 - __builtin_clzll(x.significand) + exponent2;   // 2^(bits-1) <= |x| < 2^bits
    // Below floor(log10 |x|) by one or two, so |x| 10^scale has count + 2 digits or more.
    const int low = static_cast<int>(std::floor((bits - 1) * 0.30102999566398120)) - 1;
    const int scale = count - low;

    // |x| 10^scale = significand * 5^scale * 2^(exponent2 + scale), cut to a whole number.
    Natural n;
    Set(n, x.significand);
    if (scale > 0) MultiplyByPowerOfFive(n, scale);
    const int shift = exponent2 + scale;
    bool inexact = shift < 0 && ShiftRight(n, static_cast<unsigned>(-shift));
    if (shift > 0) ShiftLeft(n, static_cast<unsigned>(shift));
    if (scale < 0) inexact = DivideByPowerOfFive(n, -scale) || inexact;

    char whole[kMaxSignificantDigits + 16];   // count + 4 digits at most, in chunks of nine
    const size_t length = ToDecimal(n, whole, sizeof whole);
    int exponent = static_cast<int>(length) - 1 - scale;
    if (RoundToNearestEven(whole, length, static_cast<size_t>(count), inexact)) ++exponent;
    std::memcpy(digits, whole, static_cast<size_t>(count));
    return exponent;
}

}  // namespace zuq
