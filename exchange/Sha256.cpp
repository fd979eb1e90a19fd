// SHA-256 as FIPS 180-4 defines it.
#include "exchange/Sha256.h"

#include <algorithm>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
// Defined only for x86 builds with GCC or Clang, where cpuid.h and the SHA intrinsics exist; every
// other build hashes with block() alone.
#define CONVERTER_SHA_INSTRUCTIONS 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace exchange {
namespace {

// One constant per round: block() adds kRound[i] in round i, and shaInstructionBlocks adds them
// four at a time.
constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// Every call here uses an n between 2 and 25, so the shift by 32 - n always stays below 32.
constexpr std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

#ifdef CONVERTER_SHA_INSTRUCTIONS
// The SHA extensions (and the SSSE3 and SSE4.1 shuffles and blends the state needs), as the
// processor reports them: a document of megabytes is then hashed several times faster.
bool hasShaInstructions() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Leaf 7 reports the SHA extensions in EBX bit 29, and leaf 1 reports SSSE3 and SSE4.1 in ECX;
    // a leaf the processor does not report makes the check fail.
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0 || (b & (1u << 29)) == 0) return false;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
    return (c & bit_SSSE3) != 0 && (c & bit_SSE4_1) != 0;
}

// Each group of four rounds adds its constants to four words of the schedule; the schedule's
// next words are made two groups ahead (sha256msg1) and one group ahead (sha256msg2).
__attribute__((target("sha,ssse3,sse4.1"))) void shaInstructionBlocks(std::uint32_t* state, const std::uint8_t* data,
                                                                      std::size_t count) {
    // This shuffle is applied to each 16-byte load so that its four words match the big-endian
    // words block() builds with shifts.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    // The instructions keep the state as ABEF and CDGH.
    const __m128i dcba = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
    const __m128i hgfe = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
    __m128i abef = _mm_alignr_epi8(dcba, hgfe, 8);
    __m128i cdgh = _mm_blend_epi16(hgfe, dcba, 0xF0);
    for (; count > 0; --count, data += 64) {
        // These values are added back after the 64 rounds, just as block() adds its worked values
        // to m_state.
        const __m128i abefBefore = abef;
        const __m128i cdghBefore = cdgh;
        __m128i w[4];
        // The loop runs sixteen groups of four rounds. w is a ring of four vectors, each holding
        // four schedule words, and a vector is reused once its words are spent.
        for (int g = 0; g < 16; ++g) {
            if (g < 4) w[g] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * g)), byteSwap);
            __m128i message = _mm_add_epi32(w[g % 4], _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRound + 4 * g)));
            // Each sha256rnds2 runs two rounds with the low two words of message; the shuffle
            // below brings the high two words down for the next two rounds.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
            // Groups 3 to 14 finish the words that group g + 1 uses, by adding the words seven
            // back and then applying sha256msg2.
            if (g >= 3 && g <= 14) {
                __m128i& next = w[(g + 1) % 4];
                next = _mm_add_epi32(next, _mm_alignr_epi8(w[g % 4], w[(g + 3) % 4], 4));
                next = _mm_sha256msg2_epu32(next, w[g % 4]);
            }
            message = _mm_shuffle_epi32(message, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, message);
            // Groups 1 to 12 start, with sha256msg1, the words of group g + 3, in the vector that
            // group g - 1 has finished with.
            if (g >= 1 && g <= 12) w[(g + 3) % 4] = _mm_sha256msg1_epu32(w[(g + 3) % 4], w[g % 4]);
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}
#endif

}  // namespace

Sha256::Sha256(Engine engine)
    : m_state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19},
      m_engine(engine) {}

// The portable compression of one 64-byte block, run by the Portable engine and on processors
// without the instructions.
void Sha256::block(const std::uint8_t* data) {
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = (std::uint32_t{data[4 * i]} << 24) | (std::uint32_t{data[4 * i + 1]} << 16) |
               (std::uint32_t{data[4 * i + 2]} << 8) | std::uint32_t{data[4 * i + 3]};
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    auto [a, b, c, d, e, f, g, h] = m_state;
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
        const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    const std::uint32_t worked[8] = {a, b, c, d, e, f, g, h};
    // The worked values are added to the state rather than replacing it.
    for (int i = 0; i < 8; ++i) m_state[i] += worked[i];
}

void Sha256::blocks(const std::uint8_t* data, std::size_t count) {
#ifdef CONVERTER_SHA_INSTRUCTIONS
    // cpuid is queried once per process; a Portable engine skips the instructions even where the
    // processor has them.
    static const bool instructions = hasShaInstructions();
    if (instructions && m_engine == Engine::Fastest) {
        shaInstructionBlocks(m_state.data(), data, count);
        return;
    }
#endif
    for (; count > 0; --count, data += 64) block(data);
}

void Sha256::add(const char* data, std::size_t size) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    m_length += size;
    while (size > 0) {
        // With nothing buffered, whole blocks are hashed straight from the caller's bytes. Adding
        // 150 bytes to an empty hash hashes 128 directly and buffers 22; adding 50 more fills the
        // buffer with 42 of them, hashes it and buffers the last 8.
        if (m_pendingSize == 0 && size >= 64) {
            const std::size_t whole = size / 64;
            blocks(bytes, whole);
            bytes += whole * 64;
            size -= whole * 64;
            continue;
        }
        const std::size_t taken = std::min(size, 64 - m_pendingSize);
        std::memcpy(m_pending.data() + m_pendingSize, bytes, taken);
        m_pendingSize += taken;
        bytes += taken;
        size -= taken;
        if (m_pendingSize == 64) {
            blocks(m_pending.data(), 1);
            m_pendingSize = 0;
        }
    }
}

std::string Sha256::hex() {
    // The bit length is taken before padding, because the padding goes through add() and raises
    // m_length.
    const std::uint64_t bits = m_length * 8;
    const char one = static_cast<char>(0x80);
    add(&one, 1);
    const char zero = 0;
    while (m_pendingSize != 56) add(&zero, 1);
    char length[8];
    // The bit length is stored most significant byte first.
    for (int i = 0; i < 8; ++i) length[i] = static_cast<char>(bits >> (56 - 8 * i));
    add(length, 8);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    // Each word becomes 8 hex digits, high nibble first, 64 digits in all.
    for (const std::uint32_t word : m_state)
        for (int shift = 28; shift >= 0; shift -= 4) text += kDigits[(word >> shift) & 0xf];
    return text;
}

}  // namespace exchange
