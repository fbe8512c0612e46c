// The base package's base64: where it may start, decoding across calls and
// white space up to the padding or a character it does not have, encoding in
// lines of 76 whatever the pieces it is given.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "../../base/base64.h"

using namespace pixolt;

namespace {

bool mayStart(const std::string &text) {
    return base64MayStart(reinterpret_cast<const unsigned char *>(text.data()), text.size());
}

struct Decoded {
    std::string bytes;
    bool invalid;
};

// Decodes in pieces of `piece` bytes, as ReadBytes is called.
Decoded decodeAll(const std::string &text, size_t piece) {
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    Base64Decoder decoder{p, p + text.size()};
    std::string out;
    std::vector<unsigned char> buffer(piece);
    size_t n;
    while ((n = decoder.read(buffer.data(), piece)) > 0) out.append(buffer.begin(), buffer.begin() + n);
    return {out, decoder.invalid};
}

std::string decode(const std::string &text, size_t piece) { return decodeAll(text, piece).bytes; }

// Each piece gets a fresh buffer of the size maxOutput gives for it, and only the returned count
// of characters is kept. The closing finish call is needed for input whose length is not a
// multiple of three; its room is maxOutput(0), as it takes no new bytes. A piece of 0 would loop
// forever.
std::string encode(const std::string &bytes, size_t piece) {
    Base64Encoder encoder;
    std::string out;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        const size_t n = std::min(piece, bytes.size() - at);
        std::vector<char> room(Base64Encoder::maxOutput(n));
        out.append(room.data(), encoder.write(reinterpret_cast<const unsigned char *>(bytes.data() + at), n, room.data()));
    }
    std::vector<char> room(Base64Encoder::maxOutput(0));
    out.append(room.data(), encoder.finish(room.data()));
    return out;
}

}  // namespace

TEST(Base64, MayStartLooksAtTheFirstCharacterOnly) {
    const std::pair<const char *, bool> cases[] = {
        {"", false},          {"QUJD", true},       {"  \n\tQ!!!", true},  {"!QUJD", false},
        {"\x01\xDA", false},  {"=QUJ", false},      {" \r\n ", false},    {"\x89PNG", false},
    };
    for (const auto &[text, want] : cases) EXPECT_EQ(mayStart(text), want) << text;
}

TEST(Base64, StopsAtPaddingAndAtCharactersItDoesNotHave) {
    struct Case {
        const char *text;
        std::string bytes;
        bool invalid;
    };
    // Bits that do not fill a byte are dropped: QUI carries 18 bits, which give A and B and leave
    // two over. In the same way QU before the bad \x80 still yields A, while the lone R before
    // \x01 yields nothing. Text that ends without padding is not invalid.
    const Case cases[] = {
        {"QUJD", "ABC", false},        {"QUI=", "AB", false},        {"QUI", "AB", false},
        {"QU JD\n\tRA==\r\n", "ABCD", false},
        {"QQ==QUJD", "A", false},      // what follows the padding is not read
        {"QUJD!QUJD", "ABC", true},    {"QU\x80JD", "A", true},       {"QUJDR\x01", "ABC", true},
    };
    for (const Case &c : cases) {
        // Pieces of 1 and 2 split the three bytes that four characters give, so the decoder must
        // carry the rest into the next call; 4096 takes each text at once.
        for (size_t piece : {1u, 2u, 4096u}) {
            const Decoded d = decodeAll(c.text, piece);
            EXPECT_EQ(d.bytes, c.bytes) << c.text << " in pieces of " << piece;
            EXPECT_EQ(d.invalid, c.invalid) << c.text << " in pieces of " << piece;
        }
    }
}

TEST(Base64, DecodesInAnyPiecesAcrossWhiteSpace) {
    const std::string text = "SGVs bG8s\nIHdv\r\ncmxk IQ==";
    for (size_t piece : {1u, 2u, 3u, 5u, 4096u}) EXPECT_EQ(decode(text, piece), "Hello, world!") << piece;
    EXPECT_EQ(decode("QUI", 7), "AB");
}

TEST(Base64, EncodesInLinesOf76WhateverThePieces) {
    std::string bytes;
    // As 7 is odd, the first 256 steps already produce every byte value. 1000 bytes are 333 groups
    // of three and one byte over, so the end is padded too.
    for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<char>(i * 7));
    const std::string whole = encode(bytes, bytes.size());
    // 57 bytes make exactly one line of 76 characters, 1, 2 and 4 cut across the groups of three,
    // and 2048 exceeds the input.
    for (size_t piece : {1u, 2u, 3u, 4u, 57u, 2048u}) EXPECT_EQ(encode(bytes, piece), whole) << piece;
    size_t longest = 0, start = 0;
    // Running i up to the size itself also measures a last line that has no newline after it.
    for (size_t i = 0; i <= whole.size(); ++i)
        if (i == whole.size() || whole[i] == '\n') longest = std::max(longest, i - start), start = i + 1;
    // Equality also catches lines broken too early, which an upper limit would let through.
    EXPECT_EQ(longest, 76u);
    EXPECT_EQ(decode(whole, 100), bytes);
    EXPECT_EQ(encode("A", 1), "QQ==");
    EXPECT_EQ(encode("AB", 1), "QUI=");
    EXPECT_EQ(encode("", 1), "");
}
