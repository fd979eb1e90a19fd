#include "exchange/Sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The digests FIPS 180-4's examples give, and the same bytes fed in pieces of every size that
// crosses a 64-byte block: the digest cannot depend on how the file was read, nor on whether the
// processor's SHA instructions did the work.
TEST(Sha256, KnownDigestsWhateverThePieces) {
    struct Case { std::string bytes; const char* digest; };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",  // 56 bytes: the length needs a block of its own
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto engine : {exchange::Sha256::Engine::Fastest, exchange::Sha256::Engine::Portable}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(engine == exchange::Sha256::Engine::Fastest ? "fastest" : "portable");
            SCOPED_TRACE(c.bytes.substr(0, 60));
            for (const std::size_t piece : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{65536}}) {
                SCOPED_TRACE(piece);
                exchange::Sha256 digest(engine);
                for (std::size_t at = 0; at < c.bytes.size(); at += piece)
                    digest.add(std::string_view(c.bytes).substr(at, piece));
                EXPECT_EQ(digest.hex(), c.digest);
                if (c.bytes.size() > 100000) break;  // one way suffices for the long one
            }
        }
    }
}

}  // namespace
