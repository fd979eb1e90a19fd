// SHA-256 of a run of bytes, fed in pieces: what tells two school documents apart by their
// content, whatever their names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace exchange {

class Sha256 {
public:
    // Fastest: the processor's SHA instructions where it has them; Portable: plain C++ always
    // (what a processor without them runs, so that the tests check both on any machine).
    enum class Engine { Fastest, Portable };

    explicit Sha256(Engine engine = Engine::Fastest);
    void add(const char* data, std::size_t size);
    void add(std::string_view bytes) { add(bytes.data(), bytes.size()); }
    // The digest as 64 lower-case hexadecimal digits. The object is used up.
    std::string hex();

private:
    // `count` whole 64-byte blocks, with the processor's SHA instructions where it has them.
    void blocks(const std::uint8_t* data, std::size_t count);
    void block(const std::uint8_t* data);

    std::array<std::uint32_t, 8> m_state;
    std::array<std::uint8_t, 64> m_pending{};
    std::size_t m_pendingSize = 0;
    std::uint64_t m_length = 0;  // bytes added
    Engine m_engine;
};

}  // namespace exchange
